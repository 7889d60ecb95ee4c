/*
 * Checks the module's plan geometry helpers, its conversions to and from ads_point, and its change
 * from UCS to world coordinates. The plan helpers work in x and y and leave z out of angles and
 * distances. The UCS tests set the host's current coordinate system, which outlasts a test, so
 * their fixture restores it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/constants.h"
#include "host/geometry_utils.h"
#include "platform/host/ucs.h"

namespace {

// Angles run counterclockwise from +x, from 0 up to 2 pi, and coinciding points give 0.
TEST(PlanGeometry, AnglesDistancesAndPolarPoints) {
    const struct {
        double x1, y1, x2, y2, angle;
    } angles[] = {
        {0, 0, 1, 0, 0.0},           {0, 0, 0, 1, std::numbers::pi / 2}, {0, 0, -1, 0, std::numbers::pi},
        {0, 0, 0, -1, 3 * std::numbers::pi / 2}, {5, 5, 5, 5, 0.0}, {1, 1, 0, 0, 5 * std::numbers::pi / 4},
    };
    for (const auto& c : angles) {
        EXPECT_NEAR(angleFromToXY(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-12) << c.x2 << "," << c.y2;
    }
    EXPECT_NEAR(angleFromTo(makePoint3d(0, 0, 5), makePoint3d(-1, -1, -9)), 5 * std::numbers::pi / 4, 1e-12);
    // The heights 100 and 0 do not count: offsets 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(distanceXY(makePoint3d(1, 1, 100), makePoint3dXY(4, 5)), 5.0);

    AcGePoint3d p = polarPoint3d(makePoint3d(1, 2, 7), std::numbers::pi / 2, 3);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 5, 1e-12);
    EXPECT_EQ(p.z, 7);
    AcGePoint2d q = polarPoint2d(makePoint2d(1, 2), std::numbers::pi, 2);
    EXPECT_NEAR(q.x, -1, 1e-12);
    EXPECT_NEAR(q.y, 2, 1e-12);
}

TEST(PlanGeometry, AngleUnitsUseTheModulePi) {
    EXPECT_DOUBLE_EQ(degreesToRadians(180), PI);
    // The module's PI is not the double nearest to pi, so angles built from the two constants must
    // not be compared exactly.
    EXPECT_NE(degreesToRadians(180), std::numbers::pi);
    EXPECT_DOUBLE_EQ(radiansToDegrees(PI), 180.0);
    EXPECT_DOUBLE_EQ(degreesToRadians(90), 90 * PI * (1.0 / 180.0));
    // The limit itself is excluded: a difference of exactly 0.5 is not within 0.5.
    EXPECT_FALSE(isEqualWithin(1.0, 1.5, 0.5));
    EXPECT_TRUE(isEqualWithin(1.0, 1.25, 0.5));
    EXPECT_TRUE(isEqualWithin(-1.0, -1.25, 0.5));
}

TEST(LispPoints, CopyBothWays) {
    ads_point out = {0, 0, 0};
    EXPECT_EQ(pointToAds(makePoint3d(1, 2, 3), out), RTNORM);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    AcGePoint3d back;
    EXPECT_EQ(adsToPoint(out, back), RTNORM);
    EXPECT_EQ(back, makePoint3d(1, 2, 3));
}

class Ucs : public ::testing::Test {
protected:
    // Without this, a UCS or refusal set by one test would reach the next.
    void TearDown() override {
        qv::ucs::setCurrent(AcGeMatrix3d::kIdentity);
        qv::ucs::setRefused(false);
    }
};

TEST_F(Ucs, IdentityByDefaultThenTheCurrentUcs) {
    AcGePoint3d p = makePoint3d(1, 2, 3);
    ASSERT_TRUE(ucsToWcs(p));
    EXPECT_EQ(p, makePoint3d(1, 2, 3));

    // A UCS with its origin at (100, 0, 0), turned a quarter about z.
    qv::ucs::setCurrent(AcGeMatrix3d::translation({100, 0, 0}) *
                        AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kZAxis));
    ASSERT_TRUE(ucsToWcs(p));
    // The quarter turn takes (1, 2) to (-2, 1), and the origin adds 100 to x.
    EXPECT_TRUE(p.isEqualTo(makePoint3d(98, 1, 3)));

    ads_point world = {98, 1, 3}, ucs;
    // Code 0 stands for world coordinates and 1 for the current UCS; 7 below is refused. The lists
    // belong to the caller, who releases them at the end.
    resbuf* wcsCode = acutBuildList(RTSHORT, 0, 0);
    resbuf* ucsCode = acutBuildList(RTSHORT, 1, 0);
    EXPECT_EQ(acedTrans(world, wcsCode, ucsCode, 0, ucs), RTNORM);
    EXPECT_NEAR(ucs[0], 1, 1e-9);
    EXPECT_NEAR(ucs[1], 2, 1e-9);
    ads_point offset = {1, 0, 0}, moved;
    EXPECT_EQ(acedTrans(offset, ucsCode, wcsCode, 1, moved), RTNORM);
    EXPECT_NEAR(moved[0], 0, 1e-12) << "a displacement is not translated";
    EXPECT_NEAR(moved[1], 1, 1e-12);
    resbuf* unknown = acutBuildList(RTSHORT, 7, 0);
    EXPECT_EQ(acedTrans(world, unknown, wcsCode, 0, moved), RTERROR);
    acutRelRb(wcsCode);
    acutRelRb(ucsCode);
    acutRelRb(unknown);
}

TEST_F(Ucs, RefusalLeavesThePointUnchanged) {
    // A shifted UCS makes a wrongly applied transform visible: the point would become (6, 7, 8).
    qv::ucs::setCurrent(AcGeMatrix3d::translation({5, 5, 5}));
    qv::ucs::setRefused(true);
    AcGePoint3d p = makePoint3d(1, 2, 3);
    EXPECT_FALSE(ucsToWcs(p));
    EXPECT_EQ(p, makePoint3d(1, 2, 3));
    ads_point a = {1, 2, 3};
    EXPECT_FALSE(ucsToWcsAds(a));
    EXPECT_EQ(a[0], 1);
}
}  // namespace
