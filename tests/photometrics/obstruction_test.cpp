// Light paths against walls and solids; gathering the tagged polylines of a drawing.
#include <gtest/gtest.h>

#include <random>

#include "host/plan_outline.h"
#include "photometrics/obstructions.h"

namespace {

// The bounds start at the first vertex and grow over the rest, so the vertex list must not be
// empty. A nan in the first vertex stays in the bounds, because std::min and std::max keep their
// first argument when the comparison is false. The heights are taken as given, z1 being the lower
// one.
ObstructionExtent obstruction(std::vector<AcGePoint2d> vertices, bool closed, double z1,
                              double z2) {
    ObstructionExtent o;
    o.vertices = std::move(vertices);
    o.closed = closed;
    o.z1 = z1;
    o.z2 = z2;
    o.minX = o.maxX = o.vertices[0].x;
    o.minY = o.maxY = o.vertices[0].y;
    for (const AcGePoint2d& p : o.vertices) {
        o.minX = std::min(o.minX, p.x);
        o.maxX = std::max(o.maxX, p.x);
        o.minY = std::min(o.minY, p.y);
        o.maxY = std::max(o.maxY, p.y);
    }
    return o;
}
// One edge along y from -100 to 100. A path near y = 0 crosses it at the given x, so its height
// there decides whether it is blocked.
ObstructionExtent wall(double x, double z1, double z2) {
    return obstruction({{x, -100}, {x, 100}}, false, z1, z2);
}
// Four corners without repeating the first. The closed flag supplies the edge from the last corner
// back to the first, and also gives the shape its top and bottom faces.
ObstructionExtent box(double x1, double y1, double x2, double y2, double z1, double z2) {
    return obstruction({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, true, z1, z2);
}

// With tolerateOne a single crossing is forgiven, so blocked then means at least two crossings.
// Without it one crossing is enough.
struct PathCase {
    const char* name;
    std::vector<ObstructionExtent> obstructions;
    AcGePoint3d source, target;
    bool tolerateOne;
    bool blocked;
};

class Path : public ::testing::TestWithParam<PathCase> {};

TEST_P(Path, IsBlockedAsTheGeometrySays) {
    const PathCase& c = GetParam();
    ObstructionPlan plan(c.obstructions);
    EXPECT_EQ(plan.isPathObstructed(c.source, c.target, c.tolerateOne), c.blocked);
}

// The height over x is 120 - 1.2 x. That gives 84 and 36 at the walls of TwoWalls (x = 30 and 70),
// and 72 and 24 at the sides of the solid from x = 40 to 80, all inside their height ranges.
const AcGePoint3d kS(0, 0, 120), kT(100, 0, 0);  // the path is at z = 60 over x = 50

// SolidTopFace drops straight down, so no side is crossed. It meets z = 50 at 50/80 of its length
// and ends at 20, before the bottom face. In OpenWallHasNoClosingEdge the path passes y = -50 at
// height 50, where an edge from the last vertex to the first would block it.
INSTANTIATE_TEST_SUITE_P(
    Obstructions, Path,
    ::testing::Values(
        PathCase{"Through", {wall(50, 0, 96)}, kS, kT, false, true},
        PathCase{"Above", {wall(50, 0, 40)}, kS, kT, false, false},
        PathCase{"Below", {wall(50, 80, 100)}, kS, kT, false, false},
        PathCase{"BesideTheWall",
                 {obstruction({{50, 10}, {50, 100}}, false, 0, 96)},
                 kS,
                 kT,
                 false,
                 false},
        PathCase{"OneWallTolerated", {wall(50, 0, 96)}, kS, kT, true, false},
        PathCase{"TwoWalls", {wall(30, 0, 120), wall(70, 0, 120)}, kS, kT, true, true},
        PathCase{"SharedVertexCountsOnce",
                 {obstruction({{40, -100}, {50, 0}, {40, 100}}, false, 0, 120)},
                 kS,
                 kT,
                 true,
                 false},
        PathCase{"SharedVertexStillBlocks",
                 {obstruction({{40, -100}, {50, 0}, {40, 100}}, false, 0, 120)},
                 kS,
                 kT,
                 false,
                 true},
        PathCase{"OpenWallHasNoClosingEdge",
                 {obstruction({{20, -50}, {20, 50}, {80, 50}, {80, -50}}, false, 0, 120)},
                 {50, -100, 100},
                 {50, 0, 0},
                 false,
                 false},
        PathCase{
            "SolidTopFace", {box(40, -20, 80, 20, 0, 50)}, {60, 0, 100}, {60, 0, 20}, false, true},
        PathCase{
            "OverTheSolid", {box(40, -20, 80, 20, 0, 50)}, {0, 0, 100}, {120, 0, 90}, false, false},
        PathCase{"ThroughTheSolidsSides", {box(40, -20, 80, 20, 0, 120)}, kS, kT, true, true},
        // The later solid's top is hit inside its own outline, although the earlier one's
        // outline holds the point too.
        PathCase{"OverlappingSolids",
                 {box(20, -20, 70, 20, 0, 50), box(40, -20, 80, 20, 0, 100)},
                 {60, 0, 200},
                 {60, 0, 80},
                 false,
                 true},
        PathCase{"NoObstructions", {}, kS, kT, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The plan grid finds what testing every edge and face finds.
TEST(Plan, AgreesWithTestingEverything) {
    // The fixed seed repeats the same obstructions and paths on each run with the same library, so
    // the index printed by a failed assertion can be traced again.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 1000), height(0, 120);
    std::vector<ObstructionExtent> list;
    for (int k = 0; k < 60; ++k) {
        AcGePoint2d a(coordinate(random), coordinate(random));
        // The second point lies between -60 and +65 from the first on each axis, which keeps the
        // edges short against the 1000-wide field, so many paths miss.
        AcGePoint2d b(a.x + coordinate(random) / 8 - 60, a.y + coordinate(random) / 8 - 60);
        double z1 = height(random), z2 = z1 + height(random);
        // Every sixth obstruction is a solid, ten of the sixty, so faces are tested along with
        // edges.
        if (k % 6 == 0)
            list.push_back(box(a.x, a.y, a.x + 40, a.y + 30, z1, z2));
        else
            list.push_back(obstruction({a, b, {b.x + 30, b.y - 10}}, false, z1, z2));
    }
    ObstructionPlan plan(list);
    // The reference count: each edge and each face of each obstruction is tested directly, without
    // bounds or grid. It shares only isInsideOutline with the tested code's header, and that
    // function has its own cases below.
    auto count = [&](const AcGePoint3d& S, const AcGePoint3d& T) {
        int hits = 0;
        for (const ObstructionExtent& o : list) {
            std::size_t n = o.vertices.size();
            // A closed outline has n edges and an open one n - 1: four for a box, two for the
            // three-vertex walls. Adding 1 to i instead of subtracting it from n avoids wrapping
            // the unsigned count.
            for (std::size_t i = 0; i + (o.closed ? 0 : 1) < n; ++i) {
                AcGePoint2d a = o.vertices[i], b = o.vertices[(i + 1) % n];
                double rx = T.x - S.x, ry = T.y - S.y;
                // Cross products that tell on which side of the line through S and T each end of
                // the edge lies.
                double sa = rx * (a.y - S.y) - ry * (a.x - S.x),
                       sb = rx * (b.y - S.y) - ry * (b.x - S.x);
                // A point exactly on the line counts as the positive side. A vertex on the path
                // shared by two edges that continue across it therefore gives one hit, not two.
                // Ends on different sides also mean sa and sb differ, and den below equals sb -
                // sa, so the division has a divisor other than zero.
                if ((sa >= 0) == (sb >= 0))
                    continue;
                double qx = b.x - a.x, qy = b.y - a.y, den = rx * qy - ry * qx;
                // The position of the crossing along the path, 0 at S and 1 at T. The edge's own
                // range needs no check, since its ends are already known to lie on different
                // sides.
                double t = ((a.x - S.x) * qy - (a.y - S.y) * qx) / den;
                double z = S.z + t * (T.z - S.z);
                if (t >= 0 && t <= 1 && z >= o.z1 && z <= o.z2)
                    ++hits;
            }
            if (!o.closed)
                continue;
            // Top and bottom faces count as separate hits, so a path through both scores two. The
            // divisor is never zero here because the paths run from height 130 to height 30.
            for (double z : {o.z2, o.z1}) {
                double t = (z - S.z) / (T.z - S.z);
                AcGePoint2d p(S.x + t * (T.x - S.x), S.y + t * (T.y - S.y));
                if (t >= 0 && t <= 1 && isInsideOutline(o.vertices.data(), n, p))
                    ++hits;
            }
        }
        return hits;
    };
    int blocked = 0;
    for (int k = 0; k < 2000; ++k) {
        // Ends range from -100 to 1100, beyond the 0 to 1000 where the obstructions start, so
        // paths that begin, end or run outside the plan's extent are covered too.
        AcGePoint3d S(coordinate(random) * 1.2 - 100, coordinate(random) * 1.2 - 100, 130);
        AcGePoint3d T(coordinate(random) * 1.2 - 100, coordinate(random) * 1.2 - 100, 30);
        int hits = count(S, T);
        blocked += hits > 0;
        // Both modes are compared with one count: any hit blocks the strict path, while the
        // tolerant path needs a second one. The grid must therefore neither miss an edge nor count
        // one twice when it spans several cells.
        ASSERT_EQ(plan.isPathObstructed(S, T, false), hits > 0) << k;
        ASSERT_EQ(plan.isPathObstructed(S, T, true), hits > 1) << k;
    }
    EXPECT_GT(blocked, 200);  // the sample holds both kinds
}

// The two boxes overlap between 20 and 40 on both axes. At (30, 30) both hold the point and the
// earlier entry of the list wins, so the order of the list matters.
TEST(FindObstruction, EachOutlineOnItsOwn) {
    ObstructionList list{obstruction({{20, -50}, {20, 50}, {80, 50}, {80, -50}}, false, 0, 120),
                         box(0, 0, 40, 40, 0, 10), box(20, 20, 60, 60, 0, 10)};
    // The addresses serve as distinct non-null marks with no object behind them. These ids may be
    // compared but not opened.
    list[1].id = AcDbObjectId(reinterpret_cast<qv::db::ObjectSlot*>(0x10));
    list[2].id = AcDbObjectId(reinterpret_cast<qv::db::ObjectSlot*>(0x20));
    EXPECT_EQ(findObstructionAtPoint({50, 0}, list), AcDbObjectId::kNull)
        << "an open wall holds nothing";
    EXPECT_EQ(findObstructionAtPoint({10, 10}, list), list[1].id);
    EXPECT_EQ(findObstructionAtPoint({30, 30}, list), list[1].id);
    EXPECT_EQ(findObstructionAtPoint({50, 50}, list), list[2].id);
    EXPECT_EQ(findObstructionAtPoint({70, 10}, list), AcDbObjectId::kNull);
}

// The expected value says whether the point is in either of the two shapes used by the test.
struct OutlineCase {
    const char* name;
    AcGePoint2d p;
    bool inside;
};
class Outline : public ::testing::TestWithParam<OutlineCase> {};

// A diamond whose top and bottom vertices lie on the ray from the probe points, and a square.
TEST_P(Outline, HalfOpenCrossingRule) {
    // For the diamond a point is inside when |x| + |y| is below 10: (-0.001, 9) gives 9.001 and is
    // in, while (-10, 0.5) gives 10.5 and is out.
    const AcGePoint2d diamond[] = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    const AcGePoint2d square[] = {{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    const OutlineCase& c = GetParam();
    // The shapes lie apart, the diamond ending at x = 10 and the square starting at x = 20, so one
    // table of points can serve both without one hiding the other's answer.
    EXPECT_EQ(isInsideOutline(diamond, 4, c.p) || isInsideOutline(square, 4, c.p), c.inside);
}
// The square holds its bottom and left edges but not its top and right ones. With this rule a
// point on the common edge of two adjoining squares belongs to just one of them.
INSTANTIATE_TEST_SUITE_P(Points, Outline,
                         ::testing::Values(OutlineCase{"Centre", {0, 0}, true},
                                           OutlineCase{"UnderTheBottomVertex", {0, -11}, false},
                                           OutlineCase{"BesideTheSideVertex", {-10, 0.5}, false},
                                           OutlineCase{"LeftOfTheTopVertex", {-0.001, 9}, true},
                                           OutlineCase{"SquareBottomEdge", {25, 0}, true},
                                           OutlineCase{"SquareTopEdge", {25, 10}, false},
                                           OutlineCase{"SquareLeftEdge", {20, 5}, true},
                                           OutlineCase{"SquareRightEdge", {30, 5}, false},
                                           OutlineCase{"Outside", {40, 5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Coordinates that are not numbers, or infinite, neither block nor break the plan.
TEST(Plan, CoordinatesOutsideThePlan) {
    // The ordinary wall stands in the same plan as the two broken outlines, so the first
    // expectation shows that they do not disturb it: the path passes x = 50 at height 60, within 0
    // to 96.
    const double nan = std::nan(""), inf = HUGE_VAL;
    ObstructionPlan plan({obstruction({{50, -100}, {50, 100}}, false, 0, 96),
                          obstruction({{nan, 0}, {10, 10}}, false, 0, 96),
                          obstruction({{inf, 0}, {10, 10}, {0, 20}}, true, 0, 96)});
    EXPECT_TRUE(plan.isPathObstructed({0, 0, 120}, {100, 0, 0}, false));
    // A path with an end that is not finite has no usable crossing, and the expected answer is
    // unobstructed, even with a wall in the plan.
    EXPECT_FALSE(plan.isPathObstructed({nan, 0, 120}, {100, 0, 0}, false));
    EXPECT_FALSE(plan.isPathObstructed({0, 0, 120}, {inf, 0, 0}, false));
}

}  // namespace
