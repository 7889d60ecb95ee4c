/*
 * Computes the direct illuminance of one fixture at many points from its candela table. Each
 * point's offset is turned into the fixture's own frame, giving a vertical and a horizontal angle
 * and a distance factor; the table is interpolated at those angles, and the product is scaled and
 * then zeroed where an obstruction blocks the path. CandelaLookup prepares the table once and
 * DirectIlluminance the frame, so both are built before points are run through them. Large sets
 * are split into ranges, each using vector forms where the processor allows and scalar blocks for
 * what remains.
 */
#include "photometrics/photometric_calc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "photometrics/obstructions.h"
#include "photometrics/parallel_ranges.h"
#include "photometrics/photometric_blocks.h"

namespace {

// Radians in one degree: multiplying converts to radians, dividing converts back.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kInchesPerFoot = 12.0;

// The horizontal fold of a type C table, or of the type A and B classes as listed.
double foldHorizontal(int symmetry, double g, double& V) {
    // Brings an angle in [0, 360] into the part of the circle the table lists. V is passed by
    // reference because classes 5 and 6 also change its sign, so the caller must use V only after
    // this call.
    switch (symmetry) {
        case 0:
            return 0.0;
        case 1:
        case 7:
            // A quarter table serves all four quadrants: 100 reads 80, 200 reads 20 and 300 reads
            // 60.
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
            // The results lie between 90 and 270, mirrored about the line through 90 and 270: 30
            // reads 150 and 300 reads 240.
            if (g < 90.0)
                return 180.0 - g;
            if (g <= 270.0)
                return g;
            return 540.0 - g;
        case 5:
            // Behind the fixture the vertical angle changes sign as well: H = 120 with V = 10
            // reads 60 with V = -10.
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
            // Here the table has both signs, so the side is kept: 300 reads -60, and 200 reads 20
            // with V negated.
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
            // The back is mirrored onto the front without touching V: 120 reads 60 and 200 reads
            // -20.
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

// The counts are tested first, because a negative one cast to size_t would become huge. The sizes
// then guarantee that an index pair within the counts stays inside candela; the order of the
// angles is not checked.
bool PhotometricData::isValid() const {
    return verticalCount >= 1 && horizontalCount >= 1 &&
           verticalAngles.size() == static_cast<std::size_t>(verticalCount) &&
           horizontalAngles.size() == static_cast<std::size_t>(horizontalCount) &&
           candela.size() ==
               static_cast<std::size_t>(verticalCount) * static_cast<std::size_t>(horizontalCount);
}

// Chooses the fold from the first and last angles alone, compared exactly: a type 1 table from 0
// to 90 is class 1, but one ending at 89 is class 3 and gets no folding. Empty tables return early
// because front and back need an element.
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

// Keeps a pointer into values, not a copy, so the vector must outlive the axis and not be resized.
// A step of 0 marks uneven angles and sends bracket to the binary search.
void CandelaAxis::prepare(const std::vector<double>& values) {
    angles = values.data();
    count = static_cast<int>(values.size());
    step = 0.0;
    if (count < 2)
        return;
    const double even = (values.back() - values.front()) / (count - 1);
    if (!(even > 0.0))
        return;
    // Each angle is compared with its place counted from the first, so small deviations cannot add
    // up. 0, 5, 12 gives even = 6 and fails at the second angle.
    for (int k = 0; k < count; ++k)
        if (std::fabs(values[k] - (values.front() + k * even)) > 1e-9 * even)
            return;
    step = even;
    inverseStep = 1.0 / even;
}

// Finds the neighbours lo and hi of value and its fraction t between them. Returns false outside
// the listed angles, with the outputs untouched, except above the last one when extendAbove is
// set.
__attribute__((always_inline)) inline bool CandelaAxis::bracket(double value, int& lo, int& hi,
                                                                double& t,
                                                                bool extendAbove) const {
    // A single angle accepts any value; where it must match exactly, as for the vertical axis, the
    // caller checks it.
    if (count == 1) {
        lo = hi = 0;
        t = 0.0;
        return true;
    }
    // Written as a negation so that a value that is not a number is refused too.
    if (!(value >= angles[0]))
        return false;
    if (value > angles[count - 1]) {
        if (!extendAbove)
            return false;
        // The last interval is carried on beyond its end: with angles 85 and 90, 92 gives t = 7 /
        // 5 = 1.4.
        lo = count - 2;
        hi = count - 1;
        const double span = angles[hi] - angles[lo];
        t = span > 0.0 ? (value - angles[lo]) / span : 0.0;
        if (t <= 0.0)
            hi = lo;
        return true;
    }
    int k;
    if (step > 0.0) {
        // The division may land one off at an angle's edge: the comparisons settle it.
        k = std::clamp(static_cast<int>((value - angles[0]) * inverseStep), 0, count - 1);
        while (k + 1 < count && angles[k + 1] <= value) ++k;
        while (k > 0 && angles[k] > value) --k;
    } else {
        // The angle before the first greater one is the last that does not exceed value, so of
        // equal angles the later is taken.
        k = static_cast<int>(std::upper_bound(angles, angles + count, value) - angles) - 1;
        k = std::max(k, 0);
    }
    lo = k;
    hi = std::min(k + 1, count - 1);
    const double span = angles[hi] - angles[lo];
    t = span > 0.0 ? (step > 0.0 ? (value - angles[lo]) * inverseStep : (value - angles[lo]) / span)
                   : 0.0;
    // On a listed angle the neighbour has no weight, so hi joins lo and its candela is not read.
    if (t <= 0.0)
        hi = lo;
    return true;
}

// The axes point into the angle arrays of data, which must therefore outlive the look-up. Invalid
// data leaves them unprepared, and each look-up then returns 0.
CandelaLookup::CandelaLookup(const PhotometricData& data) : data_(data) {
    valid_ = data.isValid();
    if (!valid_)
        return;
    fold_ = classifyCandelaSymmetry(data);
    if (data.photometricType != 1) {
        // A type A or B table that starts at horizontal angle 0 covers one side of a laterally
        // symmetric distribution: the other side mirrors it.
        if (fold_ == 8 && data.horizontalAngles.front() == 0.0)
            fold_ = 5;
        // One that starts at vertical angle 0 covers one half of a distribution symmetric about
        // the horizontal reference plane: negative angles mirror it.
        mirrorVertical_ = data.verticalAngles.front() == 0.0;
    }
    vertical_.prepare(data.verticalAngles);
    horizontal_.prepare(data.horizontalAngles);
}

double CandelaLookup::operator()(double V, double H) const {
    if (!valid_)
        return 0.0;
    const double g = foldHorizontal(fold_, H, V);
    if (mirrorVertical_)
        V = std::fabs(V);
    int hLo = 0, hHi = 0, vLo = 0, vHi = 0;
    double th = 0.0, tv = 0.0;
    // Beyond the vertical angles there is no light, but beyond the last horizontal angle the table
    // is extrapolated.
    if (!vertical_.bracket(V, vLo, vHi, tv, false) || !horizontal_.bracket(g, hLo, hHi, th, true))
        return 0.0;
    // A lone vertical angle describes light in that direction only, and bracket has accepted any.
    if (vertical_.count == 1 && V != vertical_.angles[0])
        return 0.0;
    // Interpolates in H at both vertical neighbours, then in V between the results. With 100 and
    // 200 at vLo, 300 and 400 at vHi, th = 0.5 and tv = 0.25, w1 is 150, w2 is 350 and the value
    // 200.
    const double w1 = data_.at(hLo, vLo) + th * (data_.at(hHi, vLo) - data_.at(hLo, vLo));
    const double w2 = data_.at(hLo, vHi) + th * (data_.at(hHi, vHi) - data_.at(hLo, vHi));
    const double value = w1 + tv * (w2 - w1);
    // Extrapolated beyond the last horizontal angle: an intensity is never negative.
    return horizontal_.count > 1 && g > horizontal_.angles[horizontal_.count - 1]
               ? std::max(value, 0.0)
               : value;
}

// Checks and classifies the table at each call; for many directions one CandelaLookup should be
// kept.
double lookupCandela(double V, double H, const PhotometricData& data) {
    return CandelaLookup(data)(V, H);
}

// The tilts are in degrees. Without tilt, a and b are the plan axes and p0 is (x, y, 0), so the
// nadir is (0, 0, -h); with tilt1 = 90 the nadir becomes (-h, 0, 0).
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

namespace {

// The angles of a direction given in the fixture's own frame.
FixtureAngles anglesInFixtureFrame(const AcGeVector3d& L, int photometricType) {
    FixtureAngles angles;
    const double plan = std::sqrt(L.x * L.x + L.y * L.y);
    if (plan == 0.0 && L.z == 0.0)
        return angles;
    if (photometricType == 2) {
        angles.vertical = std::atan2(L.x, -L.z) / kDegree;
        angles.horizontal = std::atan2(L.y, std::sqrt(L.x * L.x + L.z * L.z)) / kDegree;
    } else {
        // Measured from straight down: 0 is down and 180 up. Type 3 counts from the horizontal
        // instead, so its range is -90 to 90.
        angles.vertical = std::atan2(plan, -L.z) / kDegree;
        angles.horizontal = std::atan2(L.y, L.x) / kDegree;
        if (photometricType == 3)
            angles.vertical -= 90.0;
    }
    // foldHorizontal expects angles from 0 upwards, so -30 becomes 330.
    if (angles.horizontal < 0.0)
        angles.horizontal += 360.0;
    return angles;
}

}  // namespace

// rotation is in radians, while the tilts are in degrees. F = (0, 0, 10) and G = (10, 0, 0)
// without rotation or tilt give the direction (10, 0, -10), so type 1 returns vertical 45 and
// horizontal 0.
FixtureAngles computeFixtureAngles(const AcGePoint3d& F, const AcGePoint3d& G, double rotation,
                                   double tilt1, double tilt2, int photometricType) {
    const double dx = G.x - F.x, dy = G.y - F.y, h = F.z - G.z;
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    const double u = dx * cr + dy * sr, v = -dx * sr + dy * cr;  // in the rotated plan frame
    const AimFrame aim = computeAimPoint(F.x, F.y, h, tilt1, tilt2);
    return anglesInFixtureFrame((aim.p0 - AcGePoint3d(F.x, F.y, h)) + aim.a * u + aim.b * v,
                                photometricType);
}

// theta is in radians from the vertical. I = 1000 at 60 degrees and h = 10 give 0.125 * 1000 / 100
// = 1.25.
double cosineCubedIlluminance(double I, double theta, double h) {
    if (h == 0.0)
        return 0.0;
    const double c = std::cos(theta);
    return c * c * c * I / (h * h);
}

DirectIlluminance::DirectIlluminance(const FixturePlacement& fixture, const PhotometricData& data,
                                     const ObstructionPlan* obstructions, bool tolerateOne,
                                     bool isFoot)
    : fixture_(fixture),
      data_(data),
      lookup_(data),
      obstructions_(obstructions && !obstructions->empty() ? obstructions : nullptr),
      tolerateOne_(tolerateOne),
      scale_(isFoot ? kInchesPerFoot : 1.0),
      cr_(std::cos(fixture.rotation)),
      sr_(std::sin(fixture.rotation)) {
    // Taken at height 1 and the origin, so that n_ is the unit nadir: each point needs only n_
    // times its height plus a_ and b_ times its plan offsets, with no more trigonometry for the
    // tilts. An empty plan was stored as null above, which skips the path tests.
    const AimFrame aim = computeAimPoint(0.0, 0.0, 1.0, fixture.tilt1, fixture.tilt2);
    n_ = aim.p0 - AcGePoint3d(0.0, 0.0, 1.0);
    a_ = aim.a;
    b_ = aim.b;
}

namespace {

// atan2 in radians to about one unit in the last place, about twice as fast as the C library's:
// the ratio of the smaller to the larger magnitude is reduced to within 7.5 degrees
// of a multiple of 15 degrees, where ten terms of the series are exact to double precision.
inline double preciseAtan2(double y, double x) {
    constexpr double kPi = std::numbers::pi;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double big = std::max(ax, ay), small = std::min(ax, ay);
    // When both arguments are zero the divisor becomes 1, so the ratio is 0 and not undefined.
    const double a = small / (big > 0.0 ? big : 1.0);
    const double t15 = 0.26794919243112270, t30 = 0.57735026918962576;
    const double tk = a > 0.76732698797896042
                          ? 1.0
                          : (a > 0.41421356237309503 ? t30 : (a > 0.13165249758739583 ? t15 : 0.0));
    const double ck =
        a > 0.76732698797896042
            ? kPi / 4
            : (a > 0.41421356237309503 ? kPi / 6 : (a > 0.13165249758739583 ? kPi / 12 : 0.0));
    // The tangent of the difference between the angle and ck. For y = 1, x = 2 the ratio 0.5 picks
    // 30 degrees, t is about -0.0600, or -3.435 degrees, and the result 26.565.
    const double t = (a - tk) / (1.0 + a * tk);
    const double t2 = t * t;
    double p = 1.0 / 19;
    p = p * -t2 + 1.0 / 17;
    p = p * -t2 + 1.0 / 15;
    p = p * -t2 + 1.0 / 13;
    p = p * -t2 + 1.0 / 11;
    p = p * -t2 + 1.0 / 9;
    p = p * -t2 + 1.0 / 7;
    p = p * -t2 + 1.0 / 5;
    p = p * -t2 + 1.0 / 3;
    p = p * -t2 + 1.0;
    double r = ck + t * p;
    // The reductions are undone in order: first the swap of the axes, then the left half plane,
    // then the sign of y.
    r = ay > ax ? kPi / 2 - r : r;
    r = x < 0.0 ? kPi - r : r;
    return std::copysign(r, y);
}

// The size of the stack arrays in geometry and computeRange, and so the most points geometry may
// be given at once.
constexpr std::size_t kBlock = 256;

}  // namespace

namespace {

// The loop of DirectIlluminance::geometry for one angle system (0 type C, 2 type B, 3 type A),
// over coordinates laid out one array each.
template <int System>
void fixtureGeometry(const double* x, const double* y, const double* z, std::size_t count,
                     const double* c, double* V, double* H, double* factor) {
    constexpr double kToDegrees = 180.0 / std::numbers::pi;
    // The order must match the one DirectIlluminance::frame writes.
    const double fx = c[0], fy = c[1], fz = c[2], scale = c[3], cr = c[4], sr = c[5];
    const double nx = c[6], ny = c[7], nz = c[8], ax = c[9], ay = c[10], az = c[11], bx = c[12],
                 by = c[13], bz = c[14];
    for (std::size_t k = 0; k < count; ++k) {
        // Heights are taken as they are, in inches; only the plan offsets are scaled to match
        // them.
        const double h = fz - z[k];
        const double dx = (x[k] - fx) * scale, dy = (y[k] - fy) * scale;
        const double u = dx * cr + dy * sr, v = -dx * sr + dy * cr;
        const double lx = nx * h + ax * u + bx * v;
        const double ly = ny * h + ay * u + by * v;
        const double lz = nz * h + az * u + bz * v;
        double vertical, horizontal;
        if constexpr (System == 2) {
            vertical = preciseAtan2(lx, -lz);
            horizontal = preciseAtan2(ly, std::sqrt(lx * lx + lz * lz));
        } else {
            vertical = preciseAtan2(std::sqrt(lx * lx + ly * ly), -lz);
            if constexpr (System == 3)
                vertical -= std::numbers::pi / 2;
            horizontal = preciseAtan2(ly, lx);
        }
        V[k] = vertical * kToDegrees;
        H[k] = horizontal * kToDegrees + (horizontal < 0.0 ? 360.0 : 0.0);
        // Tilting and rotating keep lengths, so the distance can be taken from the untransformed
        // offsets. Straight below at h = 120, the factor is 144 * 120 / 120^3 = 0.01, one over ten
        // feet squared.
        const double d2 = dx * dx + dy * dy + h * h;
        // cos^3(theta) / hFeet^2 = (h / d)^3 / (h / 12)^2 = 144 h / d^3
        const double f = kInchesPerFoot * kInchesPerFoot * h / (d2 * std::sqrt(d2));
        // A point level with the fixture or above it gets 0, which also discards the undefined
        // quotient at the fixture itself.
        factor[k] = h > 0.0 ? f : 0.0;
    }
}

}  // namespace

namespace {

// The block forms are chosen by what the processor has (photometric_lanes.h).
bool hasAvx2() {
#if defined(__x86_64__)
    // Both are required because the block form is built with both; the answer is kept after the
    // first call.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

bool hasAvx512() {
#if defined(__x86_64__)
    static const bool has =
        hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

}  // namespace

// One horizontal angle needs no spacing, but one vertical angle has step 0 and is refused, which
// leaves its exact-match rule to the scalar look-up.
bool CandelaLookup::evenlySpaced() const {
    return valid_ && vertical_.step > 0.0 && (horizontal_.count == 1 || horizontal_.step > 0.0);
}

void DirectIlluminance::frame(double* c) const {
    const double all[15] = {fixture_.position.x, fixture_.position.y, fixture_.position.z,
                            scale_,              cr_,                 sr_,
                            n_.x,                n_.y,                n_.z,
                            a_.x,                a_.y,                a_.z,
                            b_.x,                b_.y,                b_.z};
    std::copy(all, all + 15, c);
}

int DirectIlluminance::angleSystem() const {
    return data_.photometricType == 2 || data_.photometricType == 3 ? data_.photometricType : 1;
}

// count must not exceed kBlock. The points are spread into one array per coordinate for the vector
// form, and the scalar loop finishes from where that form stopped.
void DirectIlluminance::geometry(const PhotometricPoint* points, std::size_t count, double* V,
                                 double* H, double* factor) const {
    double x[kBlock], y[kBlock], z[kBlock];
    for (std::size_t k = 0; k < count; ++k) {
        x[k] = points[k].x;
        y[k] = points[k].y;
        z[k] = points[k].z;
    }
    double c[15];
    frame(c);
    const int system = angleSystem();
    std::size_t done = 0;
    if (hasAvx2())
        done = qv::photometric_blocks::geometryAvx2(system, x, y, z, count, c, V, H, factor);
    const std::size_t rest = count - done;
    switch (system) {
        case 2:
            fixtureGeometry<2>(x + done, y + done, z + done, rest, c, V + done, H + done,
                               factor + done);
            break;
        case 3:
            fixtureGeometry<3>(x + done, y + done, z + done, rest, c, V + done, H + done,
                               factor + done);
            break;
        default:
            fixtureGeometry<1>(x + done, y + done, z + done, rest, c, V + done, H + done,
                               factor + done);
            break;
    }
}

void DirectIlluminance::compute(const PhotometricPoint* points, std::size_t count,
                                double* values) const {
    // Waking a thread costs tens of microseconds: each takes at least this many points. Paths
    // near the fixture cost far more than those far from it (most of those are not tested).
    constexpr std::size_t kPointsPerThread = 10000, kPathsPerThread = 2000;
    // On four cores, 30000 points make 3 ranges without obstructions; with them 30000 / 2000 = 15
    // is capped at 4 and then multiplied to 16.
    const std::size_t parts = obstructions_ ? qv::unevenRangeCount(count, kPathsPerThread)
                                            : qv::rangeCount(count, kPointsPerThread);
    if (parts <= 1) {
        // Null makes the path tests use the plan's own marks, which only one thread at a time may
        // do.
        computeRange(points, count, values, nullptr);
        return;
    }
    qv::runRanges(count, parts, [&](std::size_t begin, std::size_t end) {
        // A plan's marks serve one path test at a time: each range has its own.
        ObstructionPlan::Marks marks;
        if (obstructions_)
            marks = obstructions_->newMarks();
        computeRange(points + begin, end - begin, values + begin, &marks);
    });
}

void DirectIlluminance::computeRange(const PhotometricPoint* points, std::size_t count,
                                     double* values, ObstructionPlan::Marks* marks) const {
    // A product whose second factor is zero is left out, so an infinite a2 or a3 beside it cannot
    // make the sum undefined.
    const double scale =
        data_.multiplier *
        (fixture_.a1 * fixture_.b1 + (fixture_.b2 != 0.0 ? fixture_.a2 * fixture_.b2 : 0.0) +
         (fixture_.b3 != 0.0 ? fixture_.a3 * fixture_.b3 : 0.0));
    // Evenly spaced tables in one pass over the points; the rest (and other tables, and other
    // processors) in blocks: the geometry, the look-ups, the totals.
    std::size_t done = 0;
    if (lookup_.evenlySpaced() && hasAvx2()) {
        double c[15];
        frame(c);
        const int system = angleSystem();
        // The wider form goes first and the narrower takes its remainder: where both are built,
        // 1007 points split into 1000, 4 and 3 for the blocks below.
        if (hasAvx512())
            done = qv::photometric_blocks::directAvx512(system, lookup_, c, scale, points, count,
                                                        values);
        done += qv::photometric_blocks::directAvx2(system, lookup_, c, scale, points + done,
                                                   count - done, values + done);
    }
    double V[kBlock], H[kBlock], factor[kBlock], I[kBlock];
    for (std::size_t start = done; start < count; start += kBlock) {
        const std::size_t n = std::min(kBlock, count - start);
        geometry(points + start, n, V, H, factor);
        for (std::size_t k = 0; k < n; ++k)
            I[k] = factor[k] > 0.0 ? lookup_(V[k], H[k]) : 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const double total = factor[k] > 0.0 ? I[k] * factor[k] * scale : 0.0;
            // Tiny totals become exactly 0, as does one that is not a number, and the path test
            // below then skips them.
            values[start + k] = total > 0.0001 ? total : 0.0;
        }
    }
    if (!obstructions_)
        return;
    // The obstructions are in drawing units, as the plan coordinates of the path.
    for (std::size_t k = 0; k < count; ++k) {
        const PhotometricPoint& p = points[k];
        const AcGePoint3d target(p.x, p.y, p.z);
        // Testing a path costs far more than this comparison, so points already dark are passed
        // over.
        if (values[k] > 0.0 &&
            (marks ? obstructions_->isPathObstructed(fixture_.position, target, tolerateOne_,
                                                     *marks)
                   : obstructions_->isPathObstructed(fixture_.position, target, tolerateOne_)))
            values[k] = 0.0;
    }
}

// Uses the same route as a batch; a count of 1 stays on the calling thread.
double DirectIlluminance::operator()(const PhotometricPoint& point) const {
    double value = 0.0;
    compute(&point, 1, &value);
    return value;
}

// Prepares the table and the frame for a single point; for many points one DirectIlluminance
// should be built and given them together.
double computeDirectIlluminance(const PhotometricPoint& point, const FixturePlacement& fixture,
                                const PhotometricData& data, const ObstructionPlan* obstructions,
                                bool tolerateOne, bool isFoot) {
    return DirectIlluminance(fixture, data, obstructions, tolerateOne, isFoot)(point);
}
