// Direct illuminance and the fixture's angles, against closed-form results.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "photometrics/photometric_blocks.h"
#include "photometrics/photometric_calc.h"
#include "tables.h"

namespace {

constexpr double kStep = 5.0;  // degrees between the vertical angles of the tables below

PhotometricData isotropic() {
    return makeTable(1, angleRange(0, 180, kStep), {0.0}, [](double, double) { return 1000.0; });
}
PhotometricData cosine() {
    return makeTable(1, angleRange(0, 90, kStep), {0.0},
                     [](double, double v) { return 1000.0 * std::cos(radians(v)); });
}

FixturePlacement fixtureAt(double x, double y, double z) {
    FixturePlacement f;
    f.position = AcGePoint3d(x, y, z);
    f.a1 = 1.0;
    f.b1 = 1.0;
    return f;
}

struct AnalyticCase {
    const char* name;
    bool isCosine;
    double height;  // fixture elevation, inches
    double pointZ;  // work plane
    double dx, dy;  // plan offset of the point, inches
};

class Analytic : public ::testing::TestWithParam<AnalyticCase> {};

// E = I cos^3(theta) / h^2 with h in feet; I = 1000 (isotropic) or 1000 cos(theta) (cosine).
// Linear interpolation of the cosine table errs by at most I0 (step in radians)^2 / 8.
TEST_P(Analytic, MatchesTheInverseSquareCosineLaw) {
    const AnalyticCase& c = GetParam();
    const PhotometricData data = c.isCosine ? cosine() : isotropic();
    const FixturePlacement f = fixtureAt(100.0, 200.0, c.height);
    const PhotometricPoint p{100.0 + c.dx, 200.0 + c.dy, c.pointZ, 0.0};
    const double h = c.height - c.pointZ;
    const double d3 = std::sqrt(c.dx * c.dx + c.dy * c.dy + h * h);
    const double cosTheta = h / d3;
    const double I = c.isCosine ? 1000.0 * cosTheta : 1000.0;
    const double hFeet = h / 12.0;
    const double expected = I * std::pow(cosTheta, 3) / (hFeet * hFeet);
    const double interpolation = c.isCosine ? 1000.0 * std::pow(radians(kStep), 2) / 8.0 : 0.0;
    const double tolerance =
        interpolation * std::pow(cosTheta, 3) / (hFeet * hFeet) + 1e-9 * expected;
    EXPECT_NEAR(computeDirectIlluminance(p, f, data, nullptr, false, false), expected, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Distributions, Analytic,
                         ::testing::Values(AnalyticCase{"IsotropicBelow", false, 96, 0, 0, 0},
                                           AnalyticCase{"IsotropicOffset", false, 96, 0, 48, 0},
                                           AnalyticCase{"IsotropicFar", false, 120, 30, -150, 90},
                                           AnalyticCase{"IsotropicHigh", false, 300, 0, 100, -100},
                                           AnalyticCase{"CosineBelow", true, 96, 0, 0, 0},
                                           AnalyticCase{"CosineOffset", true, 96, 30, 37, 11},
                                           AnalyticCase{"CosineFar", true, 120, 0, 200, 0},
                                           AnalyticCase{"CosineHigh", true, 300, 0, -80, 160}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TiltCase {
    const char* name;
    int type;
    double rotation;  // radians
    double tilt1, tilt2;
};

class TiltedBeam : public ::testing::TestWithParam<TiltCase> {};

// The beam axis after the first tilt (about the fixture's y) and then the second (about its
// tilted x) is (sin t1 cos t2, sin t2, -cos t1 cos t2) in the rotated plan frame: a point on it
// sees the fixture at photometric zero, and a narrow beam peaks there.
TEST_P(TiltedBeam, PeaksWhereTheGeometrySays) {
    const TiltCase& c = GetParam();
    const double t1 = radians(c.tilt1), t2 = radians(c.tilt2);
    const double ax = std::sin(t1) * std::cos(t2), ay = std::sin(t2),
                 az = -std::cos(t1) * std::cos(t2);
    const double wx = ax * std::cos(c.rotation) - ay * std::sin(c.rotation);
    const double wy = ax * std::sin(c.rotation) + ay * std::cos(c.rotation);
    const AcGePoint3d F(500.0, 300.0, 120.0);
    const double s = 100.0 / -az;
    const AcGePoint3d G(F.x + wx * s, F.y + wy * s, F.z - 100.0);

    FixtureAngles angles = computeFixtureAngles(F, G, c.rotation, c.tilt1, c.tilt2, c.type);
    const double zero = c.type == 3 ? -90.0 : 0.0;
    EXPECT_NEAR(angles.vertical, zero, 1e-9);
    if (c.type == 2) {
        EXPECT_NEAR(std::fmod(angles.horizontal, 360.0), 0.0, 1e-9);
    }

    if (c.type != 1)
        return;
    // A beam of 1000 cos^20(V): the axis reads the peak, every direction 5 degrees off it less.
    const PhotometricData beam = makeTable(1, angleRange(0, 180, 1.0), {0.0}, [](double, double v) {
        return v <= 90 ? 1000.0 * std::pow(std::cos(radians(v)), 20) : 0.0;
    });
    EXPECT_DOUBLE_EQ(lookupCandela(angles.vertical, angles.horizontal, beam), 1000.0);
    for (double offset : {-5.0, 5.0}) {
        const AcGePoint3d aside(G.x + offset, G.y, G.z), across(G.x, G.y + offset, G.z);
        for (const AcGePoint3d& q : {aside, across}) {
            FixtureAngles off = computeFixtureAngles(F, q, c.rotation, c.tilt1, c.tilt2, 1);
            EXPECT_LT(lookupCandela(off.vertical, off.horizontal, beam), 1000.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tilts, TiltedBeam,
    ::testing::Values(TiltCase{"None", 1, 0.0, 0, 0}, TiltCase{"FirstOnly", 1, 0.0, 30, 0},
                      TiltCase{"FirstRotated", 1, 1.2, 45, 0},
                      TiltCase{"SecondOnly", 1, 0.0, 0, 30}, TiltCase{"SecondSteep", 1, 0.0, 0, 60},
                      TiltCase{"Both", 1, 0.0, 30, 20}, TiltCase{"BothRotated", 1, 2.5, -25, 40},
                      TiltCase{"TypeBBoth", 2, 0.7, 35, 15},
                      TiltCase{"TypeABoth", 3, -0.4, 20, -30}),
    [](const auto& info) { return std::string(info.param.name); });

// Turning the nadir and the fixture's other axis in opposite directions would read 40.9 degrees
// for a point 30 degrees on the far side of nadir under a 30 degree second tilt, and 180 degrees
// (0 cd) on the axis of a 60 degree one.
TEST(SecondTilt, IsOneRotation) {
    const AcGePoint3d F(0, 0, 100);
    const AcGePoint3d farSide(0, -100 * std::tan(radians(30)), 0);
    EXPECT_NEAR(computeFixtureAngles(F, farSide, 0, 0, 30, 1).vertical, 60.0, 1e-9);
    const AcGePoint3d onAxis(0, 100 * std::tan(radians(60)), 0);
    EXPECT_NEAR(computeFixtureAngles(F, onAxis, 0, 0, 60, 1).vertical, 0.0, 1e-9);
    // With both tilts the second one moves the peak: the first tilt's axis is off it.
    const AcGePoint3d firstAxis(100 * std::tan(radians(30)), 0, 0);
    EXPECT_NEAR(computeFixtureAngles(F, firstAxis, 0, 30, 20, 1).vertical, 20.0, 1e-9);
}

// Type A reads elevation from the horizon; type B leaves directions behind a tilted flood
// outside its table instead of mirroring them in front of it.
TEST(AngleSystems, TypeAAndTypeB) {
    const AcGePoint3d F(0, 0, 100);
    EXPECT_NEAR(computeFixtureAngles(F, AcGePoint3d(0, 0, 0), 0, 0, 0, 3).vertical, -90.0, 1e-9);
    EXPECT_NEAR(computeFixtureAngles(F, AcGePoint3d(100, 0, 0), 0, 0, 0, 3).vertical, -45.0, 1e-9);
    EXPECT_NEAR(computeFixtureAngles(F, AcGePoint3d(100, 0, 100), 0, 0, 0, 3).vertical, 0.0, 1e-9);

    const PhotometricData flood = makeTable(2, angleRange(-90, 90, 10), angleRange(0, 90, 10),
                                            [](double, double) { return 1000.0; });
    FixturePlacement f = fixtureAt(0, 0, 100);
    f.tilt1 = 60;
    const PhotometricPoint behind{-100, 0, 0, 0};
    const FixtureAngles back =
        computeFixtureAngles(f.position, AcGePoint3d(-100, 0, 0), 0, 60, 0, 2);
    EXPECT_LT(back.vertical, -90.0);
    EXPECT_EQ(computeDirectIlluminance(behind, f, flood, nullptr, false, false), 0.0);
    const PhotometricPoint ahead{100, 0, 0, 0};
    EXPECT_GT(computeDirectIlluminance(ahead, f, flood, nullptr, false, false), 0.0);
}

struct NoLightCase {
    const char* name;
    double pointZ;
};
class NoDirectLight : public ::testing::TestWithParam<NoLightCase> {};

// A grid faces up: points at or above the fixture get nothing from it.
TEST_P(NoDirectLight, AtOrAboveTheFixture) {
    const PhotometricPoint p{30, 40, GetParam().pointZ, 0};
    EXPECT_EQ(computeDirectIlluminance(p, fixtureAt(0, 0, 100), isotropic(), nullptr, false, false),
              0.0);
}
INSTANTIATE_TEST_SUITE_P(Heights, NoDirectLight,
                         ::testing::Values(NoLightCase{"Level", 100}, NoLightCase{"Above", 150},
                                           NoLightCase{"FarAbove", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// In feet the plan lengths are multiplied by 12 before any angle or distance: 10 ft under 96 in
// is 51.3 degrees off nadir.
TEST(BaseUnit, FeetAreScaledToInches) {
    const PhotometricData data = cosine();
    const PhotometricPoint inFeet{10, 0, 0, 0}, inInches{120, 0, 0, 0};
    const double feet =
        computeDirectIlluminance(inFeet, fixtureAt(0, 0, 96), data, nullptr, false, true);
    const double inches =
        computeDirectIlluminance(inInches, fixtureAt(0, 0, 96), data, nullptr, false, false);
    EXPECT_DOUBLE_EQ(feet, inches);
    const double cosTheta = std::cos(std::atan(120.0 / 96.0));
    EXPECT_NEAR(feet, 1000 * std::pow(cosTheta, 4) / 64.0,
                1000 * std::pow(radians(kStep), 2) / 8 / 64.0);
}

TEST(LampFactors, SecondAndThirdCountOnlyWithTheirFactor) {
    const PhotometricPoint p{0, 0, 0, 0};
    FixturePlacement f = fixtureAt(0, 0, 120);  // 1000 cd at 10 ft: 10 fc
    f.a1 = 2;
    f.b1 = 0.5;
    f.a2 = 7;
    f.a3 = 9;
    PhotometricData data = isotropic();
    data.multiplier = 3;
    EXPECT_NEAR(computeDirectIlluminance(p, f, data, nullptr, false, false), 30.0, 1e-9);
    f.b2 = 1;
    f.b3 = 2;
    EXPECT_NEAR(computeDirectIlluminance(p, f, data, nullptr, false, false), 30.0 * (1 + 7 + 18),
                1e-9);
    data.multiplier = 1e-6;  // 0.00001 fc is nothing
    f.b2 = f.b3 = 0;
    EXPECT_EQ(computeDirectIlluminance(p, f, data, nullptr, false, false), 0.0);
}

// A table whose horizontal angles end below 360 lights the directions beyond its last angle
// from its last two: constant 1,000 cd at 0, 60, ..., 300 gives at H = 330 what it gives at
// H = 30, the same distance away.
TEST(Direct, BeyondTheLastHorizontalAngle) {
    const PhotometricData data = makeTable(1, angleRange(0, 180, kStep), angleRange(0, 300, 60),
                                           [](double, double) { return 1000.0; });
    const FixturePlacement f = fixtureAt(0, 0, 108);
    const double at30 =
        computeDirectIlluminance({34.641016, 20.0, 30.0, 0.0}, f, data, nullptr, false, false);
    const double at330 =
        computeDirectIlluminance({34.641016, -20.0, 30.0, 0.0}, f, data, nullptr, false, false);
    EXPECT_NEAR(at30, 16.675, 0.0005);
    EXPECT_NEAR(at330, at30, 1e-9);
}

}  // namespace

namespace {

struct BlockCase {
    const char* name;
    int type;
    double vFirst, vLast, hFirst, hLast;
    double base = 500, slope = 1;  // the table's value: base + 3 v + slope |h|
};

class BlockAndPoint : public ::testing::TestWithParam<BlockCase> {};

// A block of points (four at a time where the processor allows) gives each point what the
// one-point form gives it, for every angle system, symmetry fold and placement.
TEST_P(BlockAndPoint, Agree) {
    const BlockCase& c = GetParam();
    const PhotometricData data = makeTable(
        c.type, angleRange(c.vFirst, c.vLast, 5),
        c.hFirst == c.hLast ? std::vector<double>{c.hFirst} : angleRange(c.hFirst, c.hLast, 5),
        [&c](double h, double v) { return c.base + 3 * v + c.slope * std::fabs(h); });
    FixturePlacement f = fixtureAt(300, 200, 110);
    f.rotation = 0.7;
    f.tilt1 = 25;
    f.tilt2 = -15;
    std::vector<PhotometricPoint> points;
    for (int k = 0; k < 301; ++k)
        points.push_back(
            {300 + 7.0 * (k % 37) - 120, 200 + 5.0 * (k / 37) - 20, (k % 5) * 30.0, 0});
    points.push_back({300, 200, 0, 0});    // straight below
    points.push_back({300, 200, 110, 0});  // at the fixture
    const DirectIlluminance direct(f, data, nullptr, false, false);
    std::vector<double> block(points.size());
    direct.compute(points.data(), points.size(), block.data());
    // Each block form this processor has, on its own: the rest of the points are left to the
    // narrower forms and the one-point loops.
    double frame[15];
    direct.frame(frame);
    const CandelaLookup lookup(data);
    std::vector<std::pair<const char*, std::vector<double>>> forms;
    using Form = std::size_t (*)(int, const CandelaLookup&, const double*, double,
                                 const PhotometricPoint*, std::size_t, double*);
    auto run = [&](const char* name, Form form) {
        std::vector<double> values(points.size(), NAN);
        const std::size_t done =
            form(c.type, lookup, frame, 1.0, points.data(), points.size(), values.data());
        EXPECT_GE(done, points.size() - 16) << name;
        forms.emplace_back(name, std::move(values));
    };
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        run("AVX2", qv::photometric_blocks::directAvx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        run("AVX-512", qv::photometric_blocks::directAvx512);
#endif
    int lit = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double one = computeDirectIlluminance(points[k], f, data, nullptr, false, false);
        EXPECT_NEAR(block[k], one, 1e-12 * std::max(1.0, one)) << k;
        for (const auto& [name, values] : forms) {
            if (!std::isnan(values[k])) {
                EXPECT_NEAR(values[k], one, 1e-12 * std::max(1.0, one)) << name << " " << k;
            }
        }
        lit += one > 0;
    }
    EXPECT_GT(lit, 50);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BlockAndPoint,
    ::testing::Values(BlockCase{"C0", 1, 0, 90, 0, 0}, BlockCase{"C1", 1, 0, 180, 0, 90},
                      BlockCase{"C2", 1, 0, 180, 0, 180}, BlockCase{"C3", 1, 0, 180, 0, 360},
                      BlockCase{"C4", 1, 0, 180, 90, 270}, BlockCase{"B5", 2, -90, 90, 0, 90},
                      BlockCase{"B6", 2, -90, 90, -90, 90}, BlockCase{"B7", 2, 0, 90, 0, 90},
                      BlockCase{"A8", 3, 0, 90, -90, 90}, BlockCase{"A8Lateral", 3, -90, 60, 0, 90},
                      BlockCase{"A6", 3, -90, 90, -90, 90},
                      BlockCase{"C3EndsBelow360", 1, 0, 180, 0, 300},
                      BlockCase{"C3EndsBelow360Falling", 1, 0, 180, 0, 300, 1500, -5},
                      BlockCase{"C4OneAngle", 1, 0, 180, 90, 90}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Enough points (and paths to test against walls) for the calculation to spread them over the
// cores: every point gets what it gets alone, blocked paths included.
TEST(ManyPoints, SpreadOverTheCoresAgreeWithOnePoint) {
    const PhotometricData data = makeTable(1, angleRange(0, 180, 5), angleRange(0, 360, 5),
                                           [](double h, double v) { return 900 + 2 * v + h; });
    FixturePlacement f = fixtureAt(600, 600, 120);
    f.rotation = 0.3;
    f.tilt1 = 10;
    ObstructionList walls;
    for (int w = 0; w < 6; ++w) {
        ObstructionExtent o;
        const double x = 100.0 + 180.0 * w;
        o.vertices = {{x, 100}, {x + 20, 500}, {x, 900}};
        o.minX = x;
        o.maxX = x + 20;
        o.minY = 100;
        o.maxY = 900;
        o.z1 = 0;
        o.z2 = 96;
        walls.push_back(o);
    }
    const ObstructionPlan plan(walls);
    std::vector<PhotometricPoint> points;
    for (int i = 0; i < 120; ++i)
        for (int j = 0; j < 100; ++j) points.push_back({10.0 * i, 10.0 * j, 30.0, 0});
    for (const ObstructionPlan* obstructions : {static_cast<const ObstructionPlan*>(nullptr),
                                                &plan}) {
        const DirectIlluminance direct(f, data, obstructions, false, false);
        std::vector<double> all(points.size());
        direct.compute(points.data(), points.size(), all.data());
        int lit = 0, blocked = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const double one = direct(points[k]);
            ASSERT_NEAR(all[k], one, 1e-12 * std::max(1.0, one)) << k;
            lit += one > 0;
            blocked += obstructions && one == 0 &&
                       computeDirectIlluminance(points[k], f, data, nullptr, false, false) > 0;
        }
        EXPECT_GT(lit, 1000);
        if (obstructions) {
            EXPECT_GT(blocked, 1000);
        }
    }
}

}  // namespace
