/*
 * Checks segments, unbounded lines, planes, mirrors and extents against coordinates worked out by
 * hand. The 2D crossings run as a parameterized suite that tries each pair in both orders, while
 * the 3D ones loop over a table. Results that went through arithmetic are mostly compared with
 * isEqualTo, which allows a tolerance, and values that should come out unchanged with EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <optional>

#include "platform/geom/extents.h"
#include "platform/geom/linear.h"
#include "platform/geom/matrix3d.h"
#include "platform/geom/plane.h"

namespace {
using P2 = AcGePoint2d;
using P3 = AcGePoint3d;

// One pair of segments; an empty expected means that intersectWith must return false.
struct Crossing2d {
    const char* name;
    AcGeLineSeg2d first;
    AcGeLineSeg2d second;
    std::optional<P2> expected;
};

class SegmentCrossing2d : public ::testing::TestWithParam<Crossing2d> {};

TEST_P(SegmentCrossing2d, MeetsWhereExpectedInBothOrders) {
    const Crossing2d& c = GetParam();
    // No case meets at (99, 99), so a value still there afterwards was not written by the call.
    P2 a(99, 99), b(99, 99);
    EXPECT_EQ(c.first.intersectWith(c.second, a), c.expected.has_value());
    EXPECT_EQ(c.second.intersectWith(c.first, b), c.expected.has_value());
    if (c.expected) {
        EXPECT_TRUE(a.isEqualTo(*c.expected)) << a.x << "," << a.y;
        EXPECT_TRUE(b.isEqualTo(*c.expected)) << b.x << "," << b.y;
    } else {
        EXPECT_EQ(a, P2(99, 99)) << "a failed intersection leaves the result alone";
    }
}

// The near misses fix how far the tolerance reaches: an end 1e-12 short of the other segment still
// touches it, one 0.001 short does not. In linesWouldMeetOutside the carrier lines y = x and y = 3
// - x cross at (1.5, 1.5), past the end of the first segment. A colinear overlap has no single
// crossing point and counts as none, and so does a segment of zero length, even though its point
// (1, 1) lies on the other one.
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentCrossing2d,
    ::testing::Values(Crossing2d{"cross", {{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, P2(1, 1)},
                      Crossing2d{"touchAtEnd", {{0, 0}, {1, 0}}, {{1, -1}, {1, 1}}, P2(1, 0)},
                      Crossing2d{"sharedEndPoint", {{0, 0}, {1, 0}}, {{1, 0}, {1, 5}}, P2(1, 0)},
                      Crossing2d{"endWithinTolerance", {{0, 0}, {1 - 1e-12, 0}}, {{1, -1}, {1, 1}}, P2(1, 0)},
                      Crossing2d{"shortOfTheOther", {{0, 0}, {0.999, 0}}, {{1, -1}, {1, 1}}, std::nullopt},
                      Crossing2d{"linesWouldMeetOutside", {{0, 0}, {1, 1}}, {{3, 0}, {4, -1}}, std::nullopt},
                      Crossing2d{"parallel", {{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, std::nullopt},
                      Crossing2d{"overlappingColinear", {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, std::nullopt},
                      Crossing2d{"degenerate", {{1, 1}, {1, 1}}, {{0, 0}, {2, 2}}, std::nullopt}),
    [](const ::testing::TestParamInfo<Crossing2d>& info) { return std::string(info.param.name); });

TEST(Linear, SegmentAgainstUnboundedLine) {
    AcGeLine2d vertical(P2(5, 0), AcGeVector2d(0, 1));
    P2 x;
    // The segment climbs one unit in y per unit in x, so it is at y = 15 when x = 5. The line is
    // given by a point and a direction of length 1, yet it must reach that far up.
    ASSERT_TRUE(AcGeLineSeg2d(P2(0, 10), P2(10, 20)).intersectWith(vertical, x));
    EXPECT_TRUE(x.isEqualTo(P2(5, 15)));
    // This segment ends at x = 4, one unit before the line: only the line is unbounded.
    EXPECT_FALSE(AcGeLineSeg2d(P2(0, 10), P2(4, 20)).intersectWith(vertical, x));
}

struct Crossing3d {
    const char* name;
    AcGeLineSeg3d first;
    AcGeLineSeg3d second;
    std::optional<P3> expected;
};

TEST(Linear, SegmentsInSpace) {
    // The slope has z = x, so it is at height 4 where x = 4: a vertical reaching up to 8 crosses
    // it, one ending at 3 does not. The skew pair looks crossed from above but stays one unit
    // apart in z.
    const Crossing3d cases[] = {
        {"verticalThroughSlope", {{0, 0, 0}, {10, 0, 10}}, {{4, 0, -1}, {4, 0, 8}}, P3(4, 0, 4)},
        {"verticalBelowSlope", {{0, 0, 0}, {10, 0, 10}}, {{4, 0, -1}, {4, 0, 3}}, std::nullopt},
        {"skew", {{0, 0, 0}, {1, 0, 0}}, {{0.5, -1, 1}, {0.5, 1, 1}}, std::nullopt},
        {"meetAtCorner", {{0, 0, 0}, {1, 1, 1}}, {{1, 1, 1}, {2, 0, 0}}, P3(1, 1, 1)},
    };
    for (const Crossing3d& c : cases) {
        P3 result;
        ASSERT_EQ(c.first.intersectWith(c.second, result), c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_TRUE(result.isEqualTo(*c.expected)) << c.name;
        }
    }
}

TEST(Linear, ClosestPointsParametersAndIsOn) {
    AcGeLineSeg3d seg(P3(0, 0, 0), P3(10, 0, 0));
    AcGeLine3d line(P3(0, 0, 0), P3(10, 0, 0));
    EXPECT_TRUE(seg.closestPointTo(P3(5, 3, 1)).isEqualTo(P3(5, 0, 0)));
    // Before the start or past the end, a segment answers with its nearest end, while the
    // unbounded line below gives the true foot at x = -4.
    EXPECT_TRUE(seg.closestPointTo(P3(-4, 3, 0)).isEqualTo(P3(0, 0, 0)));
    EXPECT_TRUE(seg.closestPointTo(P3(14, -3, 0)).isEqualTo(P3(10, 0, 0)));
    EXPECT_TRUE(line.closestPointTo(P3(-4, 3, 0)).isEqualTo(P3(-4, 0, 0)));
    // The parameter runs from 0 at the start to 1 at the end, and the offset to the side does not
    // count: 2.5 / 10 = 0.25.
    EXPECT_DOUBLE_EQ(seg.paramOf(P3(2.5, 7, 0)), 0.25);
    EXPECT_DOUBLE_EQ(seg.length(), 10.0);
    EXPECT_TRUE(seg.midPoint().isEqualTo(P3(5, 0, 0)));
    EXPECT_TRUE(seg.isOn(P3(10, 0, 0)));
    EXPECT_FALSE(seg.isOn(P3(10.001, 0, 0)));
    EXPECT_TRUE(line.isOn(P3(10.001, 0, 0)));
    // The point lies beyond the end (0, 4), so the distance is taken to that end: offsets 3 and 4
    // give 5.
    EXPECT_DOUBLE_EQ(AcGeLineSeg2d(P2(0, 0), P2(0, 4)).distanceTo(P2(3, 8)), 5.0);
    // Opposite directions still make the same line.
    EXPECT_TRUE(line.isColinearTo(AcGeLine3d(P3(-3, 0, 0), AcGeVector3d(-1, 0, 0))));
}

TEST(Plane, LinesMeetHorizontalPlanes) {
    AcGePlane floor(P3(0, 0, 8), AcGeVector3d::kZAxis);
    AcGeLineSeg3d path(P3(0, 0, 10), P3(10, 10, 0));
    P3 hit;
    ASSERT_TRUE(path.intersectWith(floor, hit));
    // The path drops from z = 10 to 0, so it reaches z = 8 after a fifth of its length, at (2, 2,
    // 8).
    EXPECT_TRUE(hit.isEqualTo(P3(2, 2, 8)));
    ASSERT_TRUE(floor.intersectWith(path, hit));
    EXPECT_TRUE(hit.isEqualTo(P3(2, 2, 8)));
    EXPECT_FALSE(AcGeLineSeg3d(P3(0, 0, 10), P3(1, 1, 9)).intersectWith(floor, hit)) << "ends above";
    EXPECT_FALSE(AcGeLineSeg3d(P3(0, 0, 8), P3(1, 1, 8)).intersectWith(floor, hit)) << "in the plane";
    EXPECT_TRUE(AcGeLine3d(P3(0, 0, 10), AcGeVector3d(1, 1, -1)).intersectWith(AcGePlane::kXYPlane, hit));
    EXPECT_TRUE(hit.isEqualTo(P3(10, 10, 0)));
}

TEST(Plane, DistancesAndClosestPoint) {
    // The normal is given with length 3 and pointing down. It must be normalised, or the distance
    // of a point 3 above the plane would come out as -9 instead of -3.
    AcGePlane p(P3(0, 0, 2), AcGeVector3d(0, 0, -3));
    EXPECT_TRUE(p.normal().isEqualTo({0, 0, -1}));
    EXPECT_DOUBLE_EQ(p.signedDistanceTo(P3(1, 1, 5)), -3.0);
    EXPECT_TRUE(p.closestPointTo(P3(1, 1, 5)).isEqualTo(P3(1, 1, 2)));
    EXPECT_TRUE(p.isOn(P3(9, -9, 2)));
    double a, b, c, d;
    p.getCoefficients(a, b, c, d);
    // With a normal along z, a and b drop out of ax + by + cz + d = 0, and the plane's points have
    // z = 2.
    EXPECT_DOUBLE_EQ(c * 2 + d, 0.0);
    AcGePlane moved = p;
    moved.transformBy(AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kXAxis));
    // A quarter turn about x takes -z to +y and the point (0, 0, 2) to (0, -2, 0), so the plane z
    // = 2 becomes y = -2.
    EXPECT_TRUE(moved.normal().isEqualTo({0, 1, 0}));
    EXPECT_TRUE(moved.isOn(P3(0, -2, 0)));
}

TEST(Mirror, AboutAPlaneAndALine) {
    AcGeMatrix3d plane = AcGeMatrix3d::mirroring(AcGePlane(P3(1, 0, 0), AcGeVector3d::kXAxis));
    EXPECT_TRUE((plane * P3(3, 2, 5)).isEqualTo(P3(-1, 2, 5)));
    // A reflection reverses handedness, hence -1, and doing it twice gives the identity.
    EXPECT_NEAR(plane.det(), -1.0, 1e-12);
    EXPECT_TRUE((plane * plane).isEqualTo(AcGeMatrix3d::kIdentity));

    // A plan flip across the wire from (0, 1) along the x axis.
    AcGeMatrix3d line = AcGeMatrix3d::mirroring(AcGeLine3d(P3(0, 1, 0), P3(10, 1, 0)));
    EXPECT_TRUE((line * P3(4, 3, 0)).isEqualTo(P3(4, -1, 0)));
    EXPECT_TRUE((line * P3(4, 1, 0)).isEqualTo(P3(4, 1, 0)));
    // Mirroring about a line in space is a half turn around it, so z flips too, unlike a mirror
    // about a plane holding the z axis.
    EXPECT_TRUE((line * AcGeVector3d::kZAxis).isEqualTo(-AcGeVector3d::kZAxis));
    AcGeMatrix3d diagonal = AcGeMatrix3d::mirroring(AcGeLine3d(P3(0, 0, 0), AcGeVector3d(1, 1, 0)));
    EXPECT_TRUE((diagonal * P3(2, 0, 0)).isEqualTo(P3(0, 2, 0)));
}

TEST(Extents, GrowAndTransform) {
    AcDbExtents e;
    EXPECT_TRUE(e.isEmpty());
    // Adding an empty box must not pull in any point of its own.
    e.addExt(AcDbExtents());
    EXPECT_TRUE(e.isEmpty());
    e.addPoint(P3(1, 2, 0));
    e.addPoint(P3(-1, 5, 3));
    EXPECT_EQ(e.minPoint(), P3(-1, 2, 0));
    EXPECT_EQ(e.maxPoint(), P3(1, 5, 3));
    e.transformBy(AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kZAxis));
    // The quarter turn maps (x, y) to (-y, x): y from 2 to 5 becomes x from -5 to -2, and x from
    // -1 to 1 becomes y.
    EXPECT_TRUE(e.minPoint().isEqualTo(P3(-5, -1, 0)));
    EXPECT_TRUE(e.maxPoint().isEqualTo(P3(-2, 1, 3)));
    AcDbExtents bad;
    // One reversed axis (x from 1 to 0) is enough for set() to refuse the box and leave it empty;
    // expanding an empty box keeps it empty.
    EXPECT_EQ(bad.set(P3(1, 0, 0), P3(0, 1, 1)), Acad::eInvalidExtents);
    EXPECT_TRUE(bad.isEmpty());
    bad.expandBy({1, -1, 0});
    EXPECT_TRUE(bad.isEmpty());
    AcDbExtents box(P3(0, 0, 0), P3(1, 1, 1));
    // The box grows to cover itself and its copy moved by the vector: a positive component pushes
    // out the maximum (1 + 2 = 3), a negative one the minimum (0 - 3 = -3).
    box.expandBy({2, -3, 0});
    EXPECT_EQ(box.minPoint(), P3(0, -3, 0));
    EXPECT_EQ(box.maxPoint(), P3(3, 1, 1));
}

TEST(Linear, TransformMovesBothEnds) {
    AcGeLineSeg3d seg(P3(1, 0, 0), P3(2, 0, 0));
    // The right-hand factor acts first: x = 1 is scaled to 3, then the move adds 5 in y. The other
    // order would scale the 5 as well.
    seg.transformBy(AcGeMatrix3d::translation({0, 5, 0}) * AcGeMatrix3d::scaling(3.0));
    EXPECT_TRUE(seg.startPoint().isEqualTo(P3(3, 5, 0)));
    EXPECT_TRUE(seg.endPoint().isEqualTo(P3(6, 5, 0)));
}
}  // namespace
