// Two-dimensional vectors and points of the host's geometry library.
#pragma once

#include "platform/geom/acarray.h"
#include "platform/geom/tolerance.h"

// A forward declaration is enough here because point3d.h itself includes this header; including it
// back would form a cycle. convert3d can therefore only be declared in this class and is defined
// where AcGePoint3d is complete.
class AcGePoint3d;

// A displacement with no position. Keeping it apart from AcGePoint2d lets the operators give point
// - point = vector and point + vector = point, while adding two points does not compile.
class AcGeVector2d {
public:
    constexpr AcGeVector2d() = default;
    constexpr AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGeVector2d kIdentity;  // the zero vector
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    double length() const;
    // Saves the square root, so a limit compared with it must be squared too: a length limit of 3
    // becomes 9.
    double lengthSqrd() const { return x * x + y * y; }
    // Counter-clockwise angle from the x axis, in [0, 2 pi); 0 for the zero vector.
    double angle() const;
    // Unsigned angle to another vector, in [0, pi].
    double angleTo(const AcGeVector2d& other) const;
    double dotProduct(const AcGeVector2d& other) const { return x * other.x + y * other.y; }
    // The unit vector of the same direction; the zero vector stays zero.
    AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    // Works in place. A vector no longer than tol.equalVector() is left as it is, so the result is
    // not a unit vector in that case.
    AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol);
    AcGeVector2d& rotateBy(double angle);
    AcGeVector2d& negate();
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const;
    // Opposite directions count as parallel here, but not in isCodirectionalTo. Both tests, and
    // isPerpendicularTo, return false when either vector has zero length within tol.
    bool isParallelTo(const AcGeVector2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isCodirectionalTo(const AcGeVector2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isPerpendicularTo(const AcGeVector2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeVector2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    // Takes its values by copy, so the arguments are worked out from the old x and y before either
    // changes. The compound operators and rotateBy depend on this.
    AcGeVector2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }

    // Index 0 selects x and any other index selects y; no index is rejected.
    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    // A zero s raises no error and yields infinities or NaN, which is why normalize tests the
    // length before dividing.
    AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    AcGeVector2d& operator+=(const AcGeVector2d& v) { return set(x + v.x, y + v.y); }
    AcGeVector2d& operator-=(const AcGeVector2d& v) { return set(x - v.x, y - v.y); }
    AcGeVector2d& operator*=(double s) { return set(x * s, y * s); }
    AcGeVector2d& operator/=(double s) { return set(x / s, y / s); }
    // Exact comparison; use isEqualTo for a tolerant one.
    bool operator==(const AcGeVector2d& v) const = default;

    double x = 0.0;
    double y = 0.0;
};

inline AcGeVector2d operator*(double s, const AcGeVector2d& v) { return v * s; }

// A position. Its tolerant comparison measures distance against equalPoint(), whereas vectors use
// equalVector(), so the two limits can be set separately.
class AcGePoint2d {
public:
    constexpr AcGePoint2d() = default;
    constexpr AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGePoint2d kOrigin;

    double distanceTo(const AcGePoint2d& other) const;
    bool isEqualTo(const AcGePoint2d& other, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector2d asVector() const { return {x, y}; }
    // The point at z (0 by default).
    AcGePoint3d convert3d(double z = 0.0) const;
    // Positive angles, in radians, turn counter-clockwise about wrtPoint.
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = kOrigin);
    // A factor of 0 moves the point onto wrtPoint, and a negative one carries it to the opposite
    // side.
    AcGePoint2d& scaleBy(double factor, const AcGePoint2d& wrtPoint = kOrigin);
    AcGePoint2d& set(double xx, double yy) {
        x = xx;
        y = yy;
        return *this;
    }

    double operator[](int i) const { return i == 0 ? x : y; }
    double& operator[](int i) { return i == 0 ? x : y; }
    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    // Scales about the origin; scaleBy takes another centre.
    AcGePoint2d operator*(double s) const { return {x * s, y * s}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v) { return set(x + v.x, y + v.y); }
    AcGePoint2d& operator-=(const AcGeVector2d& v) { return set(x - v.x, y - v.y); }
    // Exact comparison; use isEqualTo for a tolerant one.
    bool operator==(const AcGePoint2d& p) const = default;

    double x = 0.0;
    double y = 0.0;
};

inline AcGePoint2d operator*(double s, const AcGePoint2d& p) { return p * s; }

using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGeVector2dArray = AcArray<AcGeVector2d>;
