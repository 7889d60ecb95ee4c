// Tolerances of geometric comparisons, and the process-wide default the host starts with.
#pragma once

class AcGeTol {
public:
    AcGeTol() = default;
    // Two points are equal when their distance is at most equalPoint(); two vectors are equal
    // when the length of their difference is at most equalVector().
    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double value) { equalPoint_ = value; }
    void setEqualVector(double value) { equalVector_ = value; }

private:
    double equalPoint_ = 1e-10;
    double equalVector_ = 1e-10;
};

struct AcGeContext {
    // The default tolerance of every comparison that is not given one. Tests may change it, and
    // must put it back.
    static AcGeTol gTol;
};
