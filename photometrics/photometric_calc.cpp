#include "photometrics/photometric_calc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "photometrics/obstructions.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kInchesPerFoot = 12.0;

double clampUnit(double x) {
    return std::clamp(x, -1.0, 1.0);
}

// Index pair around value in an ascending array: lo = hi at an exact angle or a single angle;
// false when value lies outside the array's range.
bool bracket(const std::vector<double>& angles, double value, int& lo, int& hi, double& t) {
    const int n = static_cast<int>(angles.size());
    if (n == 1) {
        lo = hi = 0;
        t = 0.0;
        return true;
    }
    if (!(value >= angles.front() && value <= angles.back()))
        return false;
    int k =
        static_cast<int>(std::upper_bound(angles.begin(), angles.end(), value) - angles.begin());
    lo = std::max(k - 1, 0);
    hi = std::min(lo + 1, n - 1);
    double span = angles[hi] - angles[lo];
    t = span > 0.0 ? (value - angles[lo]) / span : 0.0;
    if (t <= 0.0)
        hi = lo;
    return true;
}

// The horizontal fold of a type C table, or of the type A and B classes as listed.
double foldHorizontal(int symmetry, double g, double& V) {
    switch (symmetry) {
        case 0:
            return 0.0;
        case 1:
        case 7:
            if (g <= 90.0)
                return g;
            if (g <= 180.0)
                return 180.0 - g;
            if (g <= 270.0)
                return g - 180.0;
            if (g <= 360.0)
                return 360.0 - g;
            return g;
        case 2:
            return (g > 180.0 && g <= 360.0) ? 360.0 - g : g;
        case 3:
            return g;
        case 4:
            if (g < 90.0)
                return 180.0 - g;
            if (g <= 270.0)
                return g;
            return 540.0 - g;
        case 5:
            if (g <= 90.0)
                return g;
            if (g <= 180.0) {
                V = -V;
                return 180.0 - g;
            }
            if (g <= 270.0) {
                V = -V;
                return g - 180.0;
            }
            if (g <= 360.0)
                return 360.0 - g;
            return g;
        case 6:
            if (g <= 90.0)
                return g;
            if (g <= 270.0) {
                V = -V;
                return g - 180.0;
            }
            if (g <= 360.0)
                return g - 360.0;
            return g;
        default:  // 8
            if (g <= 90.0)
                return g;
            if (g <= 270.0)
                return 180.0 - g;
            if (g <= 360.0)
                return g - 360.0;
            return g;
    }
}

}  // namespace

bool PhotometricData::isValid() const {
    return verticalCount >= 1 && horizontalCount >= 1 &&
           verticalAngles.size() == static_cast<std::size_t>(verticalCount) &&
           horizontalAngles.size() == static_cast<std::size_t>(horizontalCount) &&
           candela.size() ==
               static_cast<std::size_t>(verticalCount) * static_cast<std::size_t>(horizontalCount);
}

int classifyCandelaSymmetry(const PhotometricData& data) {
    if (data.verticalAngles.empty() || data.horizontalAngles.empty())
        return data.photometricType == 1 ? 0 : 8;
    const double vFirst = data.verticalAngles.front(), vLast = data.verticalAngles.back();
    const double hFirst = data.horizontalAngles.front(), hLast = data.horizontalAngles.back();
    if (data.photometricType == 1) {
        if (hFirst != 0.0)
            return 4;
        if (hLast == 0.0)
            return 0;
        if (hLast == 90.0)
            return 1;
        if (hLast == 180.0)
            return 2;
        return 3;
    }
    if (vFirst == -90.0 && vLast == 90.0 && hFirst == 0.0 && hLast == 90.0)
        return 5;
    if (vFirst == -90.0 && vLast == 90.0 && hFirst == -90.0 && hLast == 90.0)
        return 6;
    if (vFirst == 0.0 && vLast == 90.0 && hFirst == 0.0 && hLast == 90.0)
        return 7;
    return 8;
}

double lookupCandela(double V, double H, const PhotometricData& data) {
    if (!data.isValid())
        return 0.0;
    const int symmetry = classifyCandelaSymmetry(data);
    int fold = symmetry;
    if (data.photometricType != 1) {
        // A type A or B table that starts at horizontal angle 0 covers one side of a laterally
        // symmetric distribution: the other side mirrors it.
        if (fold == 8 && data.horizontalAngles.front() == 0.0)
            fold = 5;
    }
    double g = foldHorizontal(fold, H, V);
    // A type A or B table that starts at vertical angle 0 covers one half of a distribution
    // symmetric about the horizontal reference plane: negative angles mirror it.
    if (data.photometricType != 1 && data.verticalAngles.front() == 0.0)
        V = std::fabs(V);

    int hLo = 0, hHi = 0, vLo = 0, vHi = 0;
    double th = 0.0, tv = 0.0;
    if (V < data.verticalAngles.front() || V > data.verticalAngles.back())
        return 0.0;
    if (!bracket(data.horizontalAngles, g, hLo, hHi, th))
        return 0.0;
    if (!bracket(data.verticalAngles, V, vLo, vHi, tv))
        return 0.0;
    const double w1 = data.at(hLo, vLo) + th * (data.at(hHi, vLo) - data.at(hLo, vLo));
    const double w2 = data.at(hLo, vHi) + th * (data.at(hHi, vHi) - data.at(hLo, vHi));
    return w1 + tv * (w2 - w1);
}

AimFrame computeAimPoint(double x, double y, double h, double tilt1, double tilt2) {
    // The inverse of the fixture's orientation maps a direction of the rotated plan frame into
    // the fixture's own frame: A and B are the images of the plan axes, P0 - (x, y, h) the image
    // of the nadir of length h.
    const double c1 = std::cos(tilt1 * kDegree), s1 = std::sin(tilt1 * kDegree);
    const double c2 = std::cos(tilt2 * kDegree), s2 = std::sin(tilt2 * kDegree);
    AimFrame frame;
    frame.a = AcGeVector3d(c1, -s1 * s2, -s1 * c2);
    frame.b = AcGeVector3d(0.0, c2, -s2);
    frame.p0 = AcGePoint3d(x - h * s1, y - h * c1 * s2, h - h * c1 * c2);
    return frame;
}

FixtureAngles computeFixtureAngles(const AcGePoint3d& F, const AcGePoint3d& G, double rotation,
                                   double tilt1, double tilt2, int photometricType) {
    const double dx = G.x - F.x, dy = G.y - F.y, h = F.z - G.z;
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    const double u = dx * cr + dy * sr, v = -dx * sr + dy * cr;  // in the rotated plan frame
    const AimFrame aim = computeAimPoint(F.x, F.y, h, tilt1, tilt2);
    const AcGeVector3d L = (aim.p0 - AcGePoint3d(F.x, F.y, h)) + aim.a * u + aim.b * v;
    const double length = L.length();

    FixtureAngles angles;
    if (length == 0.0)
        return angles;
    if (photometricType == 2) {
        angles.vertical = std::atan2(L.x, -L.z) / kDegree;
        angles.horizontal = std::asin(clampUnit(L.y / length)) / kDegree;
    } else {
        angles.vertical = std::acos(clampUnit(-L.z / length)) / kDegree;
        angles.horizontal = std::atan2(L.y, L.x) / kDegree;
        if (photometricType == 3)
            angles.vertical -= 90.0;
    }
    if (angles.horizontal < 0.0)
        angles.horizontal += 360.0;
    return angles;
}

double cosineCubedIlluminance(double I, double theta, double h) {
    if (h == 0.0)
        return 0.0;
    const double c = std::cos(theta);
    return c * c * c * I / (h * h);
}

double computeDirectIlluminance(const PhotometricPoint& point, const FixturePlacement& fixture,
                                const PhotometricData& data, const ObstructionPlan* obstructions,
                                bool tolerateOne, bool isFoot) {
    const double scale = isFoot ? kInchesPerFoot : 1.0;
    const AcGePoint3d F(fixture.position.x * scale, fixture.position.y * scale, fixture.position.z);
    const AcGePoint3d G(point.x * scale, point.y * scale, point.z);
    const double hInches = F.z - G.z;
    if (!(hInches > 0.0))
        return 0.0;

    const FixtureAngles angles = computeFixtureAngles(F, G, fixture.rotation, fixture.tilt1,
                                                      fixture.tilt2, data.photometricType);
    const double I = lookupCandela(angles.vertical, angles.horizontal, data);
    const double d3 = F.distanceTo(G);
    const double cosTheta = hInches / d3;
    const double hFeet = hInches / kInchesPerFoot;
    const double E = I * cosTheta * cosTheta * cosTheta / (hFeet * hFeet);

    const double base = E * data.multiplier;
    double total = base * fixture.a1 * fixture.b1;
    if (fixture.b2 != 0.0)
        total += base * fixture.a2 * fixture.b2;
    if (fixture.b3 != 0.0)
        total += base * fixture.a3 * fixture.b3;
    if (!(total > 0.0001))
        return 0.0;
    if (obstructions && obstructions->isPathObstructed(
                            fixture.position, AcGePoint3d(point.x, point.y, point.z), tolerateOne))
        return 0.0;
    return total;
}
