// Candela tables for the photometric tests.
#pragma once

#include <cmath>
#include <functional>
#include <numbers>

#include "photometrics/photometric_calc.h"

// The small allowance keeps the last angle when repeated addition overshoots it slightly. 0 to 90
// by 5 gives 19 angles. The step must be positive, or the loop does not end.
inline std::vector<double> angleRange(double first, double last, double step) {
    std::vector<double> angles;
    for (double a = first; a <= last + 1e-9; a += step) angles.push_back(a);
    return angles;
}

// A table of the given angles whose value at (h, v) is f(h, v).
inline PhotometricData makeTable(int type, std::vector<double> vertical,
                                 std::vector<double> horizontal,
                                 const std::function<double(double h, double v)>& f) {
    PhotometricData data;
    data.photometricType = type;
    data.verticalAngles = std::move(vertical);
    data.horizontalAngles = std::move(horizontal);
    data.verticalCount = static_cast<int>(data.verticalAngles.size());
    data.horizontalCount = static_cast<int>(data.horizontalAngles.size());
    // All vertical angles of one horizontal angle are stored together, so the value at indices (h,
    // v) is at h * verticalCount + v. Swapping the loops would transpose the table.
    for (double h : data.horizontalAngles)
        for (double v : data.verticalAngles) data.candela.push_back(f(h, v));
    return data;
}

inline double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
