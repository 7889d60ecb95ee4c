#include "photometrics/photometric_calc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "photometrics/obstructions.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kInchesPerFoot = 12.0;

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

void CandelaAxis::prepare(const std::vector<double>& values) {
    angles = values.data();
    count = static_cast<int>(values.size());
    step = 0.0;
    if (count < 2)
        return;
    const double even = (values.back() - values.front()) / (count - 1);
    if (!(even > 0.0))
        return;
    for (int k = 0; k < count; ++k)
        if (std::fabs(values[k] - (values.front() + k * even)) > 1e-9 * even)
            return;
    step = even;
    inverseStep = 1.0 / even;
}

__attribute__((always_inline)) inline bool CandelaAxis::bracket(double value, int& lo, int& hi,
                                                                double& t,
                                                                bool extendAbove) const {
    if (count == 1) {
        lo = hi = 0;
        t = 0.0;
        return true;
    }
    if (!(value >= angles[0]))
        return false;
    if (value > angles[count - 1]) {
        if (!extendAbove)
            return false;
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
        k = static_cast<int>(std::upper_bound(angles, angles + count, value) - angles) - 1;
        k = std::max(k, 0);
    }
    lo = k;
    hi = std::min(k + 1, count - 1);
    const double span = angles[hi] - angles[lo];
    t = span > 0.0 ? (step > 0.0 ? (value - angles[lo]) * inverseStep : (value - angles[lo]) / span)
                   : 0.0;
    if (t <= 0.0)
        hi = lo;
    return true;
}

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
    if (!vertical_.bracket(V, vLo, vHi, tv, false) || !horizontal_.bracket(g, hLo, hHi, th, true))
        return 0.0;
    if (vertical_.count == 1 && V != vertical_.angles[0])
        return 0.0;
    const double w1 = data_.at(hLo, vLo) + th * (data_.at(hHi, vLo) - data_.at(hLo, vLo));
    const double w2 = data_.at(hLo, vHi) + th * (data_.at(hHi, vHi) - data_.at(hLo, vHi));
    const double value = w1 + tv * (w2 - w1);
    // Extrapolated beyond the last horizontal angle: an intensity is never negative.
    return horizontal_.count > 1 && g > horizontal_.angles[horizontal_.count - 1]
               ? std::max(value, 0.0)
               : value;
}

double lookupCandela(double V, double H, const PhotometricData& data) {
    return CandelaLookup(data)(V, H);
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
        angles.vertical = std::atan2(plan, -L.z) / kDegree;
        angles.horizontal = std::atan2(L.y, L.x) / kDegree;
        if (photometricType == 3)
            angles.vertical -= 90.0;
    }
    if (angles.horizontal < 0.0)
        angles.horizontal += 360.0;
    return angles;
}

}  // namespace

FixtureAngles computeFixtureAngles(const AcGePoint3d& F, const AcGePoint3d& G, double rotation,
                                   double tilt1, double tilt2, int photometricType) {
    const double dx = G.x - F.x, dy = G.y - F.y, h = F.z - G.z;
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    const double u = dx * cr + dy * sr, v = -dx * sr + dy * cr;  // in the rotated plan frame
    const AimFrame aim = computeAimPoint(F.x, F.y, h, tilt1, tilt2);
    return anglesInFixtureFrame((aim.p0 - AcGePoint3d(F.x, F.y, h)) + aim.a * u + aim.b * v,
                                photometricType);
}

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
    const double a = small / (big > 0.0 ? big : 1.0);
    const double t15 = 0.26794919243112270, t30 = 0.57735026918962576;
    const double tk = a > 0.76732698797896042
                          ? 1.0
                          : (a > 0.41421356237309503 ? t30 : (a > 0.13165249758739583 ? t15 : 0.0));
    const double ck =
        a > 0.76732698797896042
            ? kPi / 4
            : (a > 0.41421356237309503 ? kPi / 6 : (a > 0.13165249758739583 ? kPi / 12 : 0.0));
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
    r = ay > ax ? kPi / 2 - r : r;
    r = x < 0.0 ? kPi - r : r;
    return std::copysign(r, y);
}

constexpr std::size_t kBlock = 256;

}  // namespace

namespace {

// The loop of DirectIlluminance::geometry for one angle system (0 type C, 2 type B, 3 type A),
// over coordinates laid out one array each.
template <int System>
void fixtureGeometry(const double* x, const double* y, const double* z, std::size_t count,
                     const double* c, double* V, double* H, double* factor) {
    constexpr double kToDegrees = 180.0 / std::numbers::pi;
    const double fx = c[0], fy = c[1], fz = c[2], scale = c[3], cr = c[4], sr = c[5];
    const double nx = c[6], ny = c[7], nz = c[8], ax = c[9], ay = c[10], az = c[11], bx = c[12],
                 by = c[13], bz = c[14];
    for (std::size_t k = 0; k < count; ++k) {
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
        const double d2 = dx * dx + dy * dy + h * h;
        // cos^3(theta) / hFeet^2 = (h / d)^3 / (h / 12)^2 = 144 h / d^3
        const double f = kInchesPerFoot * kInchesPerFoot * h / (d2 * std::sqrt(d2));
        factor[k] = h > 0.0 ? f : 0.0;
    }
}

}  // namespace

#if defined(__x86_64__)
// The loop of fixtureGeometry four points at a time, for processors with AVX2 and FMA; the same
// steps and constants as the scalar loop.
namespace {

__attribute__((target("avx2,fma"))) inline __m256d atan2Avx2(__m256d y, __m256d x) {
    const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd(),
                  one = _mm256_set1_pd(1.0);
    const __m256d ax = _mm256_andnot_pd(sign, x), ay = _mm256_andnot_pd(sign, y);
    const __m256d big = _mm256_max_pd(ax, ay), small = _mm256_min_pd(ax, ay);
    const __m256d a =
        _mm256_div_pd(small, _mm256_blendv_pd(one, big, _mm256_cmp_pd(big, zero, _CMP_GT_OQ)));
    const __m256d m1 = _mm256_cmp_pd(a, _mm256_set1_pd(0.13165249758739583), _CMP_GT_OQ);
    const __m256d m2 = _mm256_cmp_pd(a, _mm256_set1_pd(0.41421356237309503), _CMP_GT_OQ);
    const __m256d m3 = _mm256_cmp_pd(a, _mm256_set1_pd(0.76732698797896042), _CMP_GT_OQ);
    constexpr double kPi = std::numbers::pi;
    __m256d tk = _mm256_blendv_pd(zero, _mm256_set1_pd(0.26794919243112270), m1);
    tk = _mm256_blendv_pd(tk, _mm256_set1_pd(0.57735026918962576), m2);
    tk = _mm256_blendv_pd(tk, one, m3);
    __m256d ck = _mm256_blendv_pd(zero, _mm256_set1_pd(kPi / 12), m1);
    ck = _mm256_blendv_pd(ck, _mm256_set1_pd(kPi / 6), m2);
    ck = _mm256_blendv_pd(ck, _mm256_set1_pd(kPi / 4), m3);
    const __m256d t = _mm256_div_pd(_mm256_sub_pd(a, tk), _mm256_fmadd_pd(a, tk, one));
    const __m256d t2 = _mm256_mul_pd(t, t);
    __m256d p = _mm256_set1_pd(1.0 / 19);
    for (double c :
         {1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0})
        p = _mm256_fnmadd_pd(p, t2, _mm256_set1_pd(c));
    __m256d r = _mm256_fmadd_pd(t, p, ck);
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(kPi / 2), r),
                         _mm256_cmp_pd(ay, ax, _CMP_GT_OQ));
    r = _mm256_blendv_pd(r, _mm256_sub_pd(_mm256_set1_pd(kPi), r),
                         _mm256_cmp_pd(x, zero, _CMP_LT_OQ));
    return _mm256_or_pd(_mm256_andnot_pd(sign, r), _mm256_and_pd(sign, y));
}

// The points done; the rest are the scalar loop's.
__attribute__((target("avx2,fma"))) std::size_t geometryAvx2(int system, const double* x,
                                                             const double* y, const double* z,
                                                             std::size_t count, const double* c,
                                                             double* V, double* H, double* factor) {
    const __m256d fx = _mm256_set1_pd(c[0]), fy = _mm256_set1_pd(c[1]), fz = _mm256_set1_pd(c[2]);
    const __m256d scale = _mm256_set1_pd(c[3]), cr = _mm256_set1_pd(c[4]),
                  sr = _mm256_set1_pd(c[5]);
    const __m256d nx = _mm256_set1_pd(c[6]), ny = _mm256_set1_pd(c[7]), nz = _mm256_set1_pd(c[8]);
    const __m256d ax = _mm256_set1_pd(c[9]), ay = _mm256_set1_pd(c[10]), az = _mm256_set1_pd(c[11]);
    const __m256d bx = _mm256_set1_pd(c[12]), by = _mm256_set1_pd(c[13]),
                  bz = _mm256_set1_pd(c[14]);
    const __m256d zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    const __m256d toDegrees = _mm256_set1_pd(180.0 / std::numbers::pi);
    const __m256d full = _mm256_set1_pd(360.0),
                  factor144 = _mm256_set1_pd(kInchesPerFoot * kInchesPerFoot);
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256d h = _mm256_sub_pd(fz, _mm256_loadu_pd(z + k));
        const __m256d dx = _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(x + k), fx), scale);
        const __m256d dy = _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(y + k), fy), scale);
        const __m256d u = _mm256_add_pd(_mm256_mul_pd(dx, cr), _mm256_mul_pd(dy, sr));
        const __m256d v = _mm256_sub_pd(_mm256_mul_pd(dy, cr), _mm256_mul_pd(dx, sr));
        const __m256d lx = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, h), _mm256_mul_pd(ax, u)),
                                         _mm256_mul_pd(bx, v));
        const __m256d ly = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(ny, h), _mm256_mul_pd(ay, u)),
                                         _mm256_mul_pd(by, v));
        const __m256d lz = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nz, h), _mm256_mul_pd(az, u)),
                                         _mm256_mul_pd(bz, v));
        const __m256d minusLz = _mm256_xor_pd(lz, sign);
        __m256d vertical, horizontal;
        if (system == 2) {
            vertical = atan2Avx2(lx, minusLz);
            horizontal = atan2Avx2(
                ly, _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(lx, lx), _mm256_mul_pd(lz, lz))));
        } else {
            vertical = atan2Avx2(
                _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(lx, lx), _mm256_mul_pd(ly, ly))),
                minusLz);
            if (system == 3)
                vertical = _mm256_sub_pd(vertical, _mm256_set1_pd(std::numbers::pi / 2));
            horizontal = atan2Avx2(ly, lx);
        }
        _mm256_storeu_pd(V + k, _mm256_mul_pd(vertical, toDegrees));
        const __m256d wrap = _mm256_and_pd(full, _mm256_cmp_pd(horizontal, zero, _CMP_LT_OQ));
        _mm256_storeu_pd(H + k, _mm256_add_pd(_mm256_mul_pd(horizontal, toDegrees), wrap));
        const __m256d d2 = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(h, h));
        const __m256d f =
            _mm256_div_pd(_mm256_mul_pd(factor144, h), _mm256_mul_pd(d2, _mm256_sqrt_pd(d2)));
        _mm256_storeu_pd(factor + k, _mm256_and_pd(f, _mm256_cmp_pd(h, zero, _CMP_GT_OQ)));
    }
    return k;
}

// Four values of an array by 32-bit indices.
__attribute__((target("avx2,fma"))) inline __m256d gatherLanes(const double* base, __m128i index) {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), base, index, all, 8);
}

// One axis of lookupBlock: the index below each value and the fraction to the next angle, the
// lanes whose value lies on the axis and those beyond its last angle (inside when extendAbove:
// the last two angles extrapolate, as CandelaAxis::bracket says).
struct AxisLanes {
    __m128i index;
    __m256d t;
    __m256d inside;
    __m256d beyond;
};

__attribute__((target("avx2,fma"))) inline AxisLanes axisLanes(const CandelaAxis& axis,
                                                               __m256d value, bool extendAbove) {
    AxisLanes lanes;
    const __m256d first = _mm256_set1_pd(axis.angles[0]);
    lanes.beyond = _mm256_setzero_pd();
    if (axis.count == 1) {
        lanes.index = _mm_setzero_si128();
        lanes.t = _mm256_setzero_pd();
        lanes.inside = extendAbove ? _mm256_castsi256_pd(_mm256_set1_epi64x(-1))
                                   : _mm256_cmp_pd(value, first, _CMP_EQ_OQ);
        return lanes;
    }
    const __m256d last = _mm256_set1_pd(axis.angles[axis.count - 1]);
    lanes.beyond = _mm256_cmp_pd(value, last, _CMP_GT_OQ);
    lanes.inside = _mm256_cmp_pd(value, first, _CMP_GE_OQ);
    if (!extendAbove)
        lanes.inside = _mm256_andnot_pd(lanes.beyond, lanes.inside);
    __m256d k = _mm256_floor_pd(
        _mm256_mul_pd(_mm256_sub_pd(value, first), _mm256_set1_pd(axis.inverseStep)));
    k = _mm256_min_pd(_mm256_max_pd(k, _mm256_setzero_pd()), _mm256_set1_pd(axis.count - 2));
    lanes.index = _mm256_cvttpd_epi32(k);
    const __m256d below = gatherLanes(axis.angles, lanes.index);
    lanes.t = _mm256_mul_pd(_mm256_sub_pd(value, below), _mm256_set1_pd(axis.inverseStep));
    return lanes;
}

// Which of the five ranges of the fold each lane's angle lies in: up to 90, 180, 270, 360.
struct Ranges {
    __m256d le90, le180, le270, le360;
};

// The value in each of the five ranges, chosen from the last range back to the first.
__attribute__((target("avx2,fma"))) inline __m256d pickRange(const Ranges& in, __m256d r0,
                                                             __m256d r1, __m256d r2, __m256d r3,
                                                             __m256d r4) {
    __m256d r = _mm256_blendv_pd(r4, r3, in.le360);
    r = _mm256_blendv_pd(r, r2, in.le270);
    r = _mm256_blendv_pd(r, r1, in.le180);
    return _mm256_blendv_pd(r, r0, in.le90);
}

// The horizontal fold of foldHorizontal for four directions; V negated where the class says.
__attribute__((target("avx2,fma"))) inline __m256d foldLanes(int symmetry, __m256d g, __m256d& V) {
    const __m256d c90 = _mm256_set1_pd(90.0), c180 = _mm256_set1_pd(180.0),
                  c270 = _mm256_set1_pd(270.0), c360 = _mm256_set1_pd(360.0),
                  c540 = _mm256_set1_pd(540.0);
    const __m256d le90 = _mm256_cmp_pd(g, c90, _CMP_LE_OQ),
                  le180 = _mm256_cmp_pd(g, c180, _CMP_LE_OQ),
                  le270 = _mm256_cmp_pd(g, c270, _CMP_LE_OQ),
                  le360 = _mm256_cmp_pd(g, c360, _CMP_LE_OQ);
    const Ranges ranges{le90, le180, le270, le360};
    const __m256d minus180 = _mm256_sub_pd(g, c180), from180 = _mm256_sub_pd(c180, g),
                  from360 = _mm256_sub_pd(c360, g), minus360 = _mm256_sub_pd(g, c360);
    const __m256d flip = _mm256_andnot_pd(le90, le270);  // 90 < g <= 270
    const __m256d sign = _mm256_set1_pd(-0.0);
    switch (symmetry) {
        case 0:
            return _mm256_setzero_pd();
        case 1:
        case 7:
            return pickRange(ranges, g, from180, minus180, from360, g);
        case 2:
            return pickRange(ranges, g, g, from360, from360, g);
        case 3:
            return g;
        case 4: {
            const __m256d r0 = _mm256_blendv_pd(g, from180, _mm256_cmp_pd(g, c90, _CMP_LT_OQ));
            const __m256d beyond = _mm256_sub_pd(c540, g);
            return pickRange(ranges, r0, g, g, beyond, beyond);
        }
        case 5:
            V = _mm256_blendv_pd(V, _mm256_xor_pd(V, sign), flip);
            return pickRange(ranges, g, from180, minus180, from360, g);
        case 6:
            V = _mm256_blendv_pd(V, _mm256_xor_pd(V, sign), flip);
            return pickRange(ranges, g, minus180, minus180, minus360, g);
        default:
            return pickRange(ranges, g, from180, from180, minus360, g);
    }
}

__attribute__((target("avx2,fma"))) std::size_t lookupBlockAvx2(const CandelaLookup& lookup,
                                                                const double* V, const double* H,
                                                                std::size_t count, double* I) {
    const PhotometricData& data = lookup.data();
    const __m128i rowLength = _mm_set1_epi32(data.verticalCount);
    const __m128i lastRow = _mm_set1_epi32(data.horizontalCount - 1);
    const __m128i one = _mm_set1_epi32(1);
    const __m256d sign = _mm256_set1_pd(-0.0);
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        __m256d v = _mm256_loadu_pd(V + k);
        const __m256d g = foldLanes(lookup.fold(), _mm256_loadu_pd(H + k), v);
        if (lookup.mirrorVertical())
            v = _mm256_andnot_pd(sign, v);
        const AxisLanes across = axisLanes(lookup.horizontal(), g, true);
        const AxisLanes up = axisLanes(lookup.vertical(), v, false);
        const __m128i hLo = _mm_mullo_epi32(across.index, rowLength);
        const __m128i hHi =
            _mm_mullo_epi32(_mm_min_epi32(_mm_add_epi32(across.index, one), lastRow), rowLength);
        const __m128i vHi = data.verticalCount > 1 ? _mm_add_epi32(up.index, one) : up.index;
        const double* c = data.candela.data();
        const __m256d c00 = gatherLanes(c, _mm_add_epi32(hLo, up.index));
        const __m256d c10 = gatherLanes(c, _mm_add_epi32(hHi, up.index));
        const __m256d c01 = gatherLanes(c, _mm_add_epi32(hLo, vHi));
        const __m256d c11 = gatherLanes(c, _mm_add_epi32(hHi, vHi));
        const __m256d w1 = _mm256_fmadd_pd(across.t, _mm256_sub_pd(c10, c00), c00);
        const __m256d w2 = _mm256_fmadd_pd(across.t, _mm256_sub_pd(c11, c01), c01);
        __m256d value = _mm256_fmadd_pd(up.t, _mm256_sub_pd(w2, w1), w1);
        value = _mm256_blendv_pd(value, _mm256_max_pd(value, _mm256_setzero_pd()), across.beyond);
        _mm256_storeu_pd(I + k, _mm256_and_pd(value, _mm256_and_pd(across.inside, up.inside)));
    }
    return k;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

}  // namespace
#endif

std::size_t CandelaLookup::lookupBlock(const double* V, const double* H, std::size_t count,
                                       double* I) const {
#if defined(__x86_64__)
    if (!valid_ || !hasAvx2() || (vertical_.count > 1 && vertical_.step <= 0.0) ||
        (horizontal_.count > 1 && horizontal_.step <= 0.0))
        return 0;
    return lookupBlockAvx2(*this, V, H, count, I);
#else
    (void)V, (void)H, (void)count, (void)I;
    return 0;
#endif
}

void DirectIlluminance::geometry(const PhotometricPoint* points, std::size_t count, double* V,
                                 double* H, double* factor) const {
    double x[kBlock], y[kBlock], z[kBlock];
    for (std::size_t k = 0; k < count; ++k) {
        x[k] = points[k].x;
        y[k] = points[k].y;
        z[k] = points[k].z;
    }
    const double c[15] = {fixture_.position.x,
                          fixture_.position.y,
                          fixture_.position.z,
                          scale_,
                          cr_,
                          sr_,
                          n_.x,
                          n_.y,
                          n_.z,
                          a_.x,
                          a_.y,
                          a_.z,
                          b_.x,
                          b_.y,
                          b_.z};
    const int system =
        data_.photometricType == 2 || data_.photometricType == 3 ? data_.photometricType : 1;
    std::size_t done = 0;
#if defined(__x86_64__)
    if (hasAvx2())
        done = geometryAvx2(system, x, y, z, count, c, V, H, factor);
#endif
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
    double V[kBlock], H[kBlock], factor[kBlock];
    const double scale =
        data_.multiplier *
        (fixture_.a1 * fixture_.b1 + (fixture_.b2 != 0.0 ? fixture_.a2 * fixture_.b2 : 0.0) +
         (fixture_.b3 != 0.0 ? fixture_.a3 * fixture_.b3 : 0.0));
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t n = std::min(kBlock, count - start);
        geometry(points + start, n, V, H, factor);
        double I[kBlock];
        const std::size_t done = lookup_.lookupBlock(V, H, n, I);
        for (std::size_t k = done; k < n; ++k) I[k] = factor[k] > 0.0 ? lookup_(V[k], H[k]) : 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            double total = 0.0;
            if (factor[k] > 0.0)
                total = I[k] * factor[k] * scale;
            const PhotometricPoint& p = points[start + k];
            // The obstructions are in drawing units, as the plan coordinates of the path.
            if (total > 0.0001 && obstructions_ &&
                obstructions_->isPathObstructed(fixture_.position, AcGePoint3d(p.x, p.y, p.z),
                                                tolerateOne_))
                total = 0.0;
            values[start + k] = total > 0.0001 ? total : 0.0;
        }
    }
}

double DirectIlluminance::operator()(const PhotometricPoint& point) const {
    double value = 0.0;
    compute(&point, 1, &value);
    return value;
}

double computeDirectIlluminance(const PhotometricPoint& point, const FixturePlacement& fixture,
                                const PhotometricData& data, const ObstructionPlan* obstructions,
                                bool tolerateOne, bool isFoot) {
    return DirectIlluminance(fixture, data, obstructions, tolerateOne, isFoot)(point);
}
