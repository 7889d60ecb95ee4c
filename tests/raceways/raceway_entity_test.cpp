// Cable-tray and conduit centerlines: drawing, snaps, grips, stretch, edits that keep the
// elevations, curve queries, intersections, listing, filing and class registration.
#include <cmath>
#include <vector>

#include "host/constants.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbfiler.h"
#include "raceway_fixture.h"

namespace {

using qv::gi::Primitive;

// Circles are recorded as polylines of 13 points, and the point count is all that tells them from
// lines. A change in how finely circles are divided would have to be followed here and in
// radiusOf.
bool isCircle(const Primitive& p) {
    return p.kind == Primitive::Kind::Polyline && p.points.size() == 13;
}
bool isSegment(const Primitive& p) {
    return p.kind == Primitive::Kind::Polyline && p.points.size() == 2;
}
// Of the 12 equal steps round the circle, 6 lead to the opposite side, so points 0 and 6 span a
// diameter. Elevation is left out, as the circles lie in plan.
double radiusOf(const Primitive& circle) {
    return std::hypot(circle.points[0].x - circle.points[6].x,
                      circle.points[0].y - circle.points[6].y) /
           2;
}

// --- drawing -------------------------------------------------------------------------------------

struct DrawCase {
    const char* name;
    AcGePoint3d start;
    AcGePoint3d end;
    // Multiplies the basic arrow size of 0.125: a scale of 48 gives 6.
    double drawingScale;
    // Distances from the start, measured in plan. A negative one stands at its absolute distance
    // and is drawn as a crossed tick.
    std::vector<double> hangers;
    int segments;                     // two-point polylines
    std::vector<double> circleRadii;  // 13-point polylines, in drawing order
    double arrowSize;                 // 0 for a riser
};
// GoogleTest finds this function by its name and uses it in failure messages, which would
// otherwise show the parameter as raw bytes.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class RacewayDrawing : public RacewayTest, public ::testing::WithParamInterface<DrawCase> {};

// Draws one run into a recorder and sorts the result into lines and circles by point count. Both
// counts must match, and any other shape is a failure.
TEST_P(RacewayDrawing, DrawsLineArrowTicksOrRiserSymbol) {
    const DrawCase& c = GetParam();
    db_->setDimscale(c.drawingScale);
    auto run = makeRun(c.start, c.end);
    for (double d : c.hangers) run->addHangerDistance(d);
    auto prims = qv::gi::record(run.get());
    int segments = 0;
    std::vector<double> radii;
    for (const Primitive& p : prims) {
        if (isSegment(p))
            ++segments;
        else if (isCircle(p))
            radii.push_back(radiusOf(p));
        else
            ADD_FAILURE() << "unexpected primitive";
    }
    EXPECT_EQ(segments, c.segments);
    // Stops the test on a wrong count, since the loop below reads both lists by the same index.
    ASSERT_EQ(radii.size(), c.circleRadii.size());
    for (std::size_t i = 0; i < radii.size(); ++i)
        EXPECT_NEAR(radii[i], c.circleRadii[i], 1e-9) << i;
    // The arrow check reads primitives 1 and 2, so there must be at least three.
    ASSERT_GE(prims.size(), 3u);
    if (c.arrowSize > 0) {
        // Line first, then the two arrowhead lines from the end, in the slope of the run.
        double length = std::hypot(c.end.x - c.start.x, c.end.y - c.start.y);
        for (int i : {1, 2}) {
            const AcGePoint3d& from = prims[i].points[0];
            const AcGePoint3d& tip = prims[i].points[1];
            // Both arrowhead lines are recorded from the end of the run outwards, so point 0 is
            // the end and point 1 the tip.
            EXPECT_TRUE(from.isEqualTo(c.end));
            EXPECT_NEAR(std::hypot(tip.x - c.end.x, tip.y - c.end.y), c.arrowSize, 1e-9);
            // The tip goes back along the slope by the arrow size over the plan length. For the
            // sloped run that is 0.125 / 100 of a rise of 120, so the tip lies 0.15 below the end,
            // at 119.85.
            EXPECT_NEAR(tip.z, c.end.z + c.arrowSize / length * (c.start.z - c.end.z), 1e-9);
            // This holds only because the plan runs among the cases all go in the direction of
            // positive x; a case in another direction would need a different check.
            EXPECT_LT(tip.x, c.end.x);  // the arrow points to the end
        }
    }
}

// The six segments of SlopedPlanRun are the line, two arrow lines, one tick and two strokes of the
// crossed tick. In ShortRunHalvesTheArrow the scale asks for 0.125 x 48 = 6, but half the plan
// length of 2 is 1, so 1 is used. A rising riser has one line and four shrinking circles inside
// the two of radius 3, while a falling or level one has a line and a two-stroke cross.
INSTANTIATE_TEST_SUITE_P(
    Cases, RacewayDrawing,
    ::testing::Values(
        // Line, two arrow lines, a tick at 24, a crossed tick at 48; 100 and 150 lie beyond.
        DrawCase{"SlopedPlanRun", {0, 0, 0}, {100, 0, 120}, 1.0, {24, -48, 100, 150}, 6, {}, 0.125},
        // The arrow is half the plan length when 0.125 x the scale would be longer.
        DrawCase{"ShortRunHalvesTheArrow", {0, 0, 0}, {2, 0, 0}, 48.0, {}, 3, {}, 1.0},
        DrawCase{"ScaledArrow", {0, 0, 0}, {100, 0, 0}, 48.0, {}, 3, {}, 6.0},
        // Plan length 0.05: drawn as a level riser (circles, line, cross).
        DrawCase{"NearRiserDrawsARiser", {0, 0, 0}, {0.05, 0, 0}, 1.0, {}, 3, {3, 3}, 0},
        DrawCase{
            "RisingRiser", {10, 10, 0}, {10, 10, 120}, 1.0, {}, 1, {3, 3, 1.0, 0.7, 0.4, 0.1}, 0},
        DrawCase{"FallingRiser", {10, 10, 120}, {10, 10, 0}, 1.0, {}, 3, {3, 3}, 0},
        DrawCase{"LevelRiser", {10, 10, 50}, {10, 10, 50}, 1.0, {}, 3, {3, 3}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacewayTest, RiserCrossStandsAtTheStartAtFortyFiveDegrees) {
    auto run = makeRun({10, 10, 120}, {10, 10, 0});
    auto prims = qv::gi::record(run.get());
    // Two circles and the line come first, so the strokes of the cross are primitives 3 and 4.
    ASSERT_EQ(prims.size(), 5u);
    const AcGePoint3d a = prims[3].points[0];
    const AcGePoint3d b = prims[3].points[1];
    // The stroke runs across the circle of radius 3, from 45 to 225 degrees. Its ends are
    // therefore near x = 10 + 2.121 = 12.121 and y = 10 - 2.121 = 7.879.
    EXPECT_NEAR(a.x, 10 + 3 * std::cos(ANGLE_45), 1e-9);
    EXPECT_NEAR(b.y, 10 + 3 * std::sin(ANGLE_225), 1e-9);
    // The elevation is that of the start, 120, although the run goes down to 0.
    EXPECT_DOUBLE_EQ(a.z, 120);
}

// --- snaps
// ----------------------------------------------------------------------------------------

enum class Kind { Tray, Conduit };
struct SnapCase {
    const char* name;
    Kind kind;
    AcGePoint3d start;
    AcGePoint3d end;
    AcDb::OsnapMode mode;
    // The pick point matters to the nearest snap; the other cases pass the origin.
    AcGePoint3d pick;
    // The point the user comes from, which the perpendicular snap projects onto the run.
    AcGePoint3d last;
    // The expected points in the order in which the run returns them; the test compares them index
    // by index.
    std::vector<AcGePoint3d> points;
    Acad::ErrorStatus status;
};
void PrintTo(const SnapCase& c, std::ostream* os) {
    *os << c.name;
}

class RacewaySnaps : public RacewayTest, public ::testing::WithParamInterface<SnapCase> {};

// Both classes get the same four hangers, one of them negative, so a difference between the tray
// and the conduit comes from the class alone.
TEST_P(RacewaySnaps, GivesThePointsOfTheMode) {
    const SnapCase& c = GetParam();
    std::unique_ptr<RacewayCenterline> run;
    if (c.kind == Kind::Tray)
        run = makeRun<ElecCableTray>(c.start, c.end, {24, -50, 100, 130});
    else
        run = makeRun<ElecConduit>(c.start, c.end, {24, -50, 100, 130});
    AcGePoint3dArray points;
    AcDbIntArray ids;
    // The status is compared for refused modes too, and a refusal must also leave the point array
    // empty.
    EXPECT_EQ(run->getOsnapPoints(c.mode, 0, c.pick, c.last, AcGeMatrix3d::kIdentity, points, ids),
              c.status);
    // The loop below indexes the expected list by the returned count, so a mismatch has to stop
    // the test here.
    ASSERT_EQ(points.length(), static_cast<int>(c.points.size()));
    for (int i = 0; i < points.length(); ++i)
        EXPECT_TRUE(points[i].isEqualTo(c.points[i]))
            << i << ": " << points[i].x << "," << points[i].y << "," << points[i].z;
}

// The sloped run is 100 long in plan and rises 120, so each unit of plan length adds 1.2 of
// elevation.
constexpr AcGePoint3d kS{0, 0, 0};
constexpr AcGePoint3d kE{100, 0, 120};
// The riser's two ends share one plan position and differ only in elevation.
constexpr AcGePoint3d kR1{10, 10, 0};
constexpr AcGePoint3d kR2{10, 10, 120};
constexpr AcGePoint3d kO{0, 0, 0};

// A hanger at 24 gets the elevation 24 x 1.2 = 28.8, and the one stored as -50 snaps at 50 like a
// plain one. It falls on the midpoint, and the tray returns that point twice rather than merging
// the two. For the nearest snap the pick (30, 10, 500) is dropped onto the run in plan: x = 30
// gives the elevation 36 and the 500 has no effect. The perpendicular from (-10, 5) would meet the
// line before the start, so the start is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, RacewaySnaps,
    ::testing::Values(
        // Hangers at 24 and 50 lie on the run at their sloped elevations; 100 and 130 do not.
        SnapCase{"EndPlanRun",
                 Kind::Tray,
                 kS,
                 kE,
                 AcDb::kOsModeEnd,
                 kO,
                 kO,
                 {kS, kE, {24, 0, 28.8}, {50, 0, 60}},
                 Acad::eOk},
        SnapCase{"MidTrayAddsHangers",
                 Kind::Tray,
                 kS,
                 kE,
                 AcDb::kOsModeMid,
                 kO,
                 kO,
                 {{50, 0, 60}, {24, 0, 28.8}, {50, 0, 60}},
                 Acad::eOk},
        SnapCase{"MidConduitOnly",
                 Kind::Conduit,
                 kS,
                 kE,
                 AcDb::kOsModeMid,
                 kO,
                 kO,
                 {{50, 0, 60}},
                 Acad::eOk},
        SnapCase{"CentreOfPlanRunRefused",
                 Kind::Tray,
                 kS,
                 kE,
                 AcDb::kOsModeCen,
                 kO,
                 kO,
                 {},
                 Acad::eInvalidInput},
        SnapCase{"NearestInPlan",
                 Kind::Conduit,
                 kS,
                 kE,
                 AcDb::kOsModeNear,
                 {30, 10, 500},
                 kO,
                 {{30, 0, 36}},
                 Acad::eOk},
        SnapCase{"PerpendicularNotExtended",
                 Kind::Tray,
                 kS,
                 kE,
                 AcDb::kOsModePerp,
                 kO,
                 {-10, 5, 0},
                 {kS},
                 Acad::eOk},
        SnapCase{"QuadrantRefused",
                 Kind::Tray,
                 kS,
                 kE,
                 AcDb::kOsModeQuad,
                 kO,
                 kO,
                 {},
                 Acad::eInvalidInput},
        SnapCase{
            "EndRiserStartOnly", Kind::Tray, kR1, kR2, AcDb::kOsModeEnd, kO, kO, {kR1}, Acad::eOk},
        SnapCase{
            "CentreOfRiser", Kind::Conduit, kR1, kR2, AcDb::kOsModeCen, kO, kO, {kR1}, Acad::eOk},
        SnapCase{"NearestOnRiser",
                 Kind::Conduit,
                 kR1,
                 kR2,
                 AcDb::kOsModeNear,
                 {50, 50, 0},
                 kO,
                 {kR1},
                 Acad::eOk},
        // Plan length 0.05 draws as a riser but snaps to both ends.
        SnapCase{"EndNearRiser",
                 Kind::Tray,
                 kS,
                 {0.05, 0, 0},
                 AcDb::kOsModeEnd,
                 kO,
                 kO,
                 {kS, {0.05, 0, 0}},
                 Acad::eOk}),
    [](const auto& info) { return std::string(info.param.name); });

// --- grips and stretch
// -----------------------------------------------------------------------------

struct GripCase {
    const char* name;
    AcGePoint3d start;
    AcGePoint3d end;
    // The expected grips in order: midpoint, start and end for a plan run, and a single grip for a
    // riser.
    std::vector<AcGePoint3d> grips;
    // One for a riser, whose ends coincide in plan, and otherwise two.
    int stretchPoints;
    std::vector<int> indices;  // moved by (5, -5, 7)
    AcGePoint3d movedStart;
    AcGePoint3d movedEnd;
};
void PrintTo(const GripCase& c, std::ostream* os) {
    *os << c.name;
}

class RacewayGrips : public RacewayTest, public ::testing::WithParamInterface<GripCase> {};

// Reads the grips and stretch points first, then moves the chosen grips. The grips carry elevation
// 0 whatever the elevations of the run, and the 7 in the move must not reach either end.
TEST_P(RacewayGrips, GripsLieAtZeroAndMovesKeepTheElevations) {
    const GripCase& c = GetParam();
    auto run = makeRun(c.start, c.end);
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    ASSERT_EQ(run->getGripPoints(grips, modes, ids), Acad::eOk);
    // The loop below reads the expected grips by the same index, so the counts have to agree
    // first.
    ASSERT_EQ(grips.length(), static_cast<int>(c.grips.size()));
    for (int i = 0; i < grips.length(); ++i) EXPECT_TRUE(grips[i].isEqualTo(c.grips[i])) << i;
    AcGePoint3dArray stretch;
    ASSERT_EQ(run->getStretchPoints(stretch), Acad::eOk);
    EXPECT_EQ(stretch.length(), c.stretchPoints);
    for (const AcGePoint3d& p : stretch) EXPECT_EQ(p.z, 0.0);

    AcDbIntArray indices;
    for (int i : c.indices) indices.append(i);
    ASSERT_EQ(run->moveGripPointsAt(indices, AcGeVector3d(5, -5, 7)), Acad::eOk);
    EXPECT_TRUE(run->startPoint().isEqualTo(c.movedStart));
    EXPECT_TRUE(run->endPoint().isEqualTo(c.movedEnd));
}

// Index 0 is the midpoint and moves both ends, 1 moves the start and 2 the end. The elevations 10
// and 120 stay as they are in each plan case, and an empty index list succeeds without a change.
// The run of 0.05 still counts as a plan run for grips, so its end alone moves, to 0.05 + 5 =
// 5.05. The one grip of the true riser moves both ends, which keeps it vertical.
INSTANTIATE_TEST_SUITE_P(Cases, RacewayGrips,
                         ::testing::Values(GripCase{"PlanMidpointMovesBoth",
                                                    {0, 0, 10},
                                                    {100, 0, 120},
                                                    {{50, 0, 0}, {0, 0, 0}, {100, 0, 0}},
                                                    2,
                                                    {0},
                                                    {5, -5, 10},
                                                    {105, -5, 120}},
                                           GripCase{"PlanStartGrip",
                                                    {0, 0, 10},
                                                    {100, 0, 120},
                                                    {{50, 0, 0}, {0, 0, 0}, {100, 0, 0}},
                                                    2,
                                                    {1},
                                                    {5, -5, 10},
                                                    {100, 0, 120}},
                                           GripCase{"PlanEndGrip",
                                                    {0, 0, 10},
                                                    {100, 0, 120},
                                                    {{50, 0, 0}, {0, 0, 0}, {100, 0, 0}},
                                                    2,
                                                    {2},
                                                    {0, 0, 10},
                                                    {105, -5, 120}},
                                           GripCase{"NoIndexNoChange",
                                                    {0, 0, 10},
                                                    {100, 0, 120},
                                                    {{50, 0, 0}, {0, 0, 0}, {100, 0, 0}},
                                                    2,
                                                    {},
                                                    {0, 0, 10},
                                                    {100, 0, 120}},
                                           GripCase{"NearRiserHasThreeGrips",
                                                    {0, 0, 0},
                                                    {0.05, 0, 0},
                                                    {{0.025, 0, 0}, {0, 0, 0}, {0.05, 0, 0}},
                                                    2,
                                                    {2},
                                                    {0, 0, 0},
                                                    {5.05, -5, 0}},
                                           GripCase{"RiserOneGrip",
                                                    {10, 10, 0},
                                                    {10, 10, 120},
                                                    {{10, 10, 0}},
                                                    1,
                                                    {0},
                                                    {15, 5, 0},
                                                    {15, 5, 120}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacewayTest, StretchShiftsTheChosenEndsInPlan) {
    auto run = makeRun({0, 0, 10}, {100, 0, 120});
    AcDbIntArray end;
    // Stretch points have no midpoint, so 1 is the end here, whereas among the grips it is the
    // start.
    end.append(1);
    // Of the offset (0, 20, 30) only the 20 in plan is applied; the end stays at elevation 120.
    ASSERT_EQ(run->moveStretchPointsAt(end, AcGeVector3d(0, 20, 30)), Acad::eOk);
    EXPECT_TRUE(run->startPoint().isEqualTo({0, 0, 10}));
    EXPECT_TRUE(run->endPoint().isEqualTo({100, 20, 120}));

    auto riser = makeRun({10, 10, 0}, {10, 10, 120});
    AcDbIntArray first;
    first.append(0);
    // A riser has one stretch point, and moving it carries both ends along. Otherwise the riser
    // would turn into a sloped run.
    ASSERT_EQ(riser->moveStretchPointsAt(first, AcGeVector3d(1, 2, 3)), Acad::eOk);
    EXPECT_TRUE(riser->startPoint().isEqualTo({11, 12, 0}));
    EXPECT_TRUE(riser->endPoint().isEqualTo({11, 12, 120}));
}

TEST_F(RacewayTest, TransformsKeepBothElevations) {
    // A turn about z, a scaling, a turn that tips the run out of plan and a move with a large
    // elevation part. All but the first would change the elevations if applied in full.
    const AcGeMatrix3d transforms[] = {
        AcGeMatrix3d::rotation(ANGLE_90, AcGeVector3d::kZAxis, AcGePoint3d(0, 0, 0)),
        AcGeMatrix3d::scaling(2.0, AcGePoint3d(0, 0, 0)),
        AcGeMatrix3d::rotation(ANGLE_90, AcGeVector3d::kXAxis, AcGePoint3d(0, 0, 0)),
        AcGeMatrix3d::translation(AcGeVector3d(1, 2, 300)),
    };
    for (const AcGeMatrix3d& m : transforms) {
        auto run = makeRun({10, 0, 36}, {100, 0, 120});
        AcGePoint3d expectedStart(10, 0, 36), expectedEnd(100, 0, 120);
        // The expected plan position comes from the full 3D transform, and the old elevation is
        // then put back. The turn about x takes (10, 0, 36) to (10, -36, 0), so the start is
        // expected at (10, -36, 36).
        expectedStart.transformBy(m);
        expectedEnd.transformBy(m);
        ASSERT_EQ(run->transformBy(m), Acad::eOk);
        EXPECT_TRUE(run->startPoint().isEqualTo({expectedStart.x, expectedStart.y, 36}));
        EXPECT_TRUE(run->endPoint().isEqualTo({expectedEnd.x, expectedEnd.y, 120}));
    }
}

// --- curve queries -------------------------------------------------------------------------------

TEST_F(RacewayTest, ParametersAreTheDistanceAlongTheRunIn3d) {
    // The squares 900 + 1600 + 14400 add up to 16900, whose root is 130.
    auto run = makeRun({0, 0, 0}, {30, 40, 120});  // length 130
    double param = 0;
    AcGePoint3d point;
    ASSERT_EQ(run->getEndParam(param), Acad::eOk);
    EXPECT_DOUBLE_EQ(param, 130);
    // 65 is half of 130, so the point is halfway in all three coordinates.
    ASSERT_EQ(run->getPointAtParam(65, point), Acad::eOk);
    EXPECT_TRUE(point.isEqualTo({15, 20, 60}));
    // 260 is twice the length, and the point is found by carrying the line on to twice the end
    // point.
    ASSERT_EQ(run->getPointAtDist(260, point), Acad::eOk);  // beyond the end: not refused
    EXPECT_TRUE(point.isEqualTo({60, 80, 240}));
    ASSERT_EQ(run->getParamAtPoint({30, 40, 0}, param), Acad::eOk);  // off the run: projected
    // The projection is the dot product with the direction of the run: (30 x 30 + 40 x 40) / 130,
    // about 19.23.
    EXPECT_NEAR(param, 50.0 * 50.0 / 130.0, 1e-9);
    // The distance is the straight one from the start to the point, 5. A projection like the one
    // above would give 5 x 120 / 130, about 4.62, so the two queries do not agree for points off
    // the run.
    ASSERT_EQ(run->getDistAtPoint({0, 0, 5}, param), Acad::eOk);
    EXPECT_DOUBLE_EQ(param, 5);
}

TEST_F(RacewayTest, ExtendMovesOneEndInPlanOnly) {
    auto run = makeRun({0, 0, 10}, {100, 0, 20});
    // With true the start is the end that moves. It takes the point's x and y and keeps its own
    // elevation of 10, so the 999 is ignored.
    ASSERT_EQ(run->extend(true, AcGePoint3d(-50, 5, 999)), Acad::eOk);
    EXPECT_TRUE(run->startPoint().isEqualTo({-50, 5, 10}));
    auto other = makeRun({0, 0, 0}, {100, 0, 0});
    // A negative parameter lies before the start, so the start moves back by 10 and the end stays.
    ASSERT_EQ(other->extend(-10.0), Acad::eOk);
    EXPECT_TRUE(other->startPoint().isEqualTo({-10, 0, 0}));
    EXPECT_TRUE(other->endPoint().isEqualTo({100, 0, 0}));
    // The run is now 110 long from x = -10. The parameter 150 lies beyond that, so the end moves
    // to -10 + 150 = 140.
    ASSERT_EQ(other->extend(150.0), Acad::eOk);
    EXPECT_TRUE(other->endPoint().isEqualTo({140, 0, 0}));  // from the new start
}

// With both ends equal there is no direction and the length is 0, so dividing by it would fill the
// results with NaN. Every query has to succeed and fall back to the one point there is.
TEST_F(RacewayTest, ZeroLengthRunGivesNoNaN) {
    auto run = makeRun({5, 6, 7}, {5, 6, 7});
    AcGePoint3d point;
    // Starts at -1 so that the 0 expected later can only have been written by the call.
    double param = -1;
    ASSERT_EQ(run->getPointAtParam(10, point), Acad::eOk);
    EXPECT_TRUE(point.isEqualTo({5, 6, 7}));
    ASSERT_EQ(run->getPointAtDist(-3, point), Acad::eOk);
    EXPECT_TRUE(point.isEqualTo({5, 6, 7}));
    ASSERT_EQ(run->getParamAtPoint({50, 0, 0}, param), Acad::eOk);
    EXPECT_EQ(param, 0.0);
    // Without a direction there is nowhere to extend to, so both calls succeed and leave the ends
    // in place.
    ASSERT_EQ(run->extend(25.0), Acad::eOk);
    ASSERT_EQ(run->extend(-25.0), Acad::eOk);
    for (const AcGePoint3d& p : {run->startPoint(), run->endPoint()})
        EXPECT_TRUE(p.isEqualTo({5, 6, 7}));
}

TEST_F(RacewayTest, IntersectsAsItsCenterline) {
    auto run = makeRun({0, 0, 0}, {100, 0, 0});
    AcDbLine crossing(AcGePoint3d(50, -10, 0), AcGePoint3d(50, 10, 0));
    // Ends at y = -1, one unit short of the run's axis, and stands at x = 150, beyond the run's
    // end at 100.
    AcDbLine shortLine(AcGePoint3d(150, -10, 0), AcGePoint3d(150, -1, 0));
    AcGePoint3dArray points;
    ASSERT_EQ(run->intersectWith(&crossing, AcDb::kOnBothOperands, points), Acad::eOk);
    ASSERT_EQ(points.length(), 1);
    EXPECT_TRUE(points[0].isEqualTo({50, 0, 0}));
    // Extending this run reaches the short line's extension only when both extend.
    points.removeAll();
    // Extending the run alone takes it to x = 150, but the line still stops at y = -1. No
    // intersection is a success with an empty array, not an error.
    ASSERT_EQ(run->intersectWith(&shortLine, AcDb::kExtendThis, points), Acad::eOk);
    EXPECT_EQ(points.length(), 0);
    ASSERT_EQ(run->intersectWith(&shortLine, AcDb::kExtendBoth, points), Acad::eOk);
    ASSERT_EQ(points.length(), 1);
    EXPECT_TRUE(points[0].isEqualTo({150, 0, 0}));
    points.removeAll();
    // This line crosses the axis at x = 150, so extending the run alone is enough to meet it.
    AcDbLine reachesRun(AcGePoint3d(150, -10, 0), AcGePoint3d(150, 10, 0));
    ASSERT_EQ(run->intersectWith(&reachesRun, AcDb::kExtendThis, points), Acad::eOk);
    ASSERT_EQ(points.length(), 1);
}

// Elevations are listed with at most two decimals and without trailing zeros: 0.126 becomes 0.13,
// 96.5 stays and 120 has no decimal point. The last argument of makeRun is the number listed as
// the ID.
TEST_F(RacewayTest, ListsIdAndElevations) {
    auto tray = makeRun<ElecCableTray>({0, 0, 96.5}, {10, 0, 120}, {}, 12);
    auto conduit = makeRun<ElecConduit>({0, 0, 0.126}, {10, 0, -3}, {}, 7);
    qv::cmdline::clear();
    tray->list();
    EXPECT_NE(qv::cmdline::text().find("                   Cable Tray ID = 12\n"
                                       "                   Starting elevation = 96.5\n"
                                       "                   Ending elevation = 120\n"),
              std::string::npos)
        << qv::cmdline::text();
    // The command line text accumulates, so it is emptied between the two listings to keep the
    // tray's lines out of the conduit's check.
    qv::cmdline::clear();
    conduit->list();
    EXPECT_NE(qv::cmdline::text().find("                   Conduit ID = 7\n"
                                       "                   Starting elevation = 0.13\n"
                                       "                   Ending elevation = -3\n"),
              std::string::npos)
        << qv::cmdline::text();
}

// A refused explode must add nothing to the caller's array. The graphics saved for a proxy are the
// plain line of two points, without the arrow that the normal drawing of a plan run adds.
TEST_F(RacewayTest, ExplodeRefusedAndProxyGraphicsAreTheCenterline) {
    auto run = makeRun({0, 0, 0}, {10, 10, 10});
    AcDbVoidPtrArray parts;
    EXPECT_EQ(run->explode(parts), Acad::eNotApplicable);
    EXPECT_EQ(parts.length(), 0);
    qv::gi::RecordingWorldDraw draw;
    EXPECT_TRUE(run->saveAs(&draw));
    ASSERT_EQ(draw.primitives().size(), 1u);
    EXPECT_EQ(draw.primitives()[0].points.size(), 2u);
    // The extents reach the end's full elevation of 10, so they are not flattened to plan.
    AcDbExtents extents;
    ASSERT_EQ(run->getGeomExtents(extents), Acad::eOk);
    EXPECT_TRUE(extents.maxPoint().isEqualTo({10, 10, 10}));
}

// --- filing
// -----------------------------------------------------------------------------------------

qv::db::IdTranslation noIds() {
    // Each object id is written as 0 and read back as null, so references do not survive these
    // records. That is enough here, as the tests look at the raceway's own fields.
    return {[](const AcDbObjectId&) -> std::uint64_t { return 0; },
            [](std::uint64_t) { return AcDbObjectId::kNull; }};
}

// Files a run into memory without a database and returns the bytes, which readRecord and versionOf
// can take in again.
std::vector<std::uint8_t> record(const RacewayCenterline& run) {
    qv::db::BinaryDwgFiler out(AcDb::kFileFiler, nullptr, noIds());
    EXPECT_EQ(run.dwgOutFields(&out), Acad::eOk);
    return out.takeBytes();
}

// Takes the bytes by value and moves that copy into the filer, so a caller can go on using its own
// vector.
Acad::ErrorStatus readRecord(RacewayCenterline& run, std::vector<std::uint8_t> bytes) {
    qv::db::BinaryDwgFiler in(AcDb::kFileFiler, nullptr, noIds(), std::move(bytes));
    return run.dwgInFields(&in);
}

// A record written by hand: the entity's own fields, then the given version and body.
template <class Body>
std::vector<std::uint8_t> handRecord(Adesk::Int32 version, Body body) {
    ElecCableTray header;
    qv::db::BinaryDwgFiler out(AcDb::kFileFiler, nullptr, noIds());
    // The qualified call bypasses the cable tray's own override and writes the base class fields
    // alone. The version and body that follow are then entirely the caller's choice.
    header.AcDbEntity::dwgOutFields(&out);
    out.writeInt32(version);
    body(out);
    return out.takeBytes();
}

// The version field of a record: the first Int32 after the entity's own fields.
Adesk::Int32 versionOf(std::vector<std::uint8_t> bytes) {
    qv::db::BinaryDwgFiler in(AcDb::kFileFiler, nullptr, noIds(), std::move(bytes));
    ElecCableTray header;
    // Reads past the base class fields to the place where the version stands. The fields must be
    // read by the same class that wrote them, or the position would be wrong.
    header.AcDbEntity::dwgInFields(&in);
    // Stays -1 if the read fails, so a record that is too short cannot pass for a valid version.
    Adesk::Int32 version = -1;
    in.readInt32(&version);
    return version;
}

struct HangerCountCase {
    const char* name;
    int hangers;
    // The record version expected for this number of hangers.
    Adesk::Int32 version;
};
void PrintTo(const HangerCountCase& c, std::ostream* os) {
    *os << c.name;
}

class RacewayFiling : public RacewayTest, public ::testing::WithParamInterface<HangerCountCase> {};

TEST_P(RacewayFiling, RoundTripKeepsEveryHanger) {
    const HangerCountCase& c = GetParam();
    auto run = makeRun<ElecConduit>({1, 2, 3}, {400, 5, 96}, {}, 42);
    // Odd distances are stored as negative, giving 0, -1, 2, -3 and so on, so the round trip also
    // has to keep the signs.
    for (int i = 0; i < c.hangers; ++i) run->addHangerDistance(i % 2 ? -i : i);
    auto bytes = record(*run);
    EXPECT_EQ(versionOf(bytes), c.version);
    ElecConduit back;
    back.addHangerDistance(999);  // replaced, not added to
    // The same bytes were already handed to versionOf; both functions work on copies.
    ASSERT_EQ(readRecord(back, bytes), Acad::eOk);
    EXPECT_TRUE(back.startPoint().isEqualTo({1, 2, 3}));
    EXPECT_TRUE(back.endPoint().isEqualTo({400, 5, 96}));
    EXPECT_EQ(back.index(), 42);
    // Stops on a wrong count before the loop reads the distances by index.
    ASSERT_EQ(back.hangerDistances().length(), c.hangers);
    for (int i = 0; i < c.hangers; ++i)
        EXPECT_EQ(back.hangerDistances()[i], run->hangerDistances()[i]);
}

// The limit lies between 100 and 101 hangers: up to 100 the record is written as version 1, and
// above that as version 2. The cases stand on both sides of it, so a change of the limit shows
// here.
INSTANTIATE_TEST_SUITE_P(Cases, RacewayFiling,
                         ::testing::Values(HangerCountCase{"NoHangers", 0, 1},
                                           HangerCountCase{"Hundred", 100, 1},
                                           HangerCountCase{"HundredAndOne", 101, 2},
                                           HangerCountCase{"HundredFifty", 150, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacewayTest, OlderAndNewerRecords) {
    // Builds the body of a record in the order the reader expects: start, end, index, hanger
    // count, distances. The count and the number of distances written are separate, so a record
    // can claim more than it holds. The distances are 12, 24, 36 and so on.
    auto body = [](int count, int written) {
        return [=](qv::db::BinaryDwgFiler& out) {
            out.writePoint3d(AcGePoint3d(1, 1, 1));
            out.writePoint3d(AcGePoint3d(2, 2, 2));
            out.writeInt32(9);
            out.writeInt32(count);
            for (int i = 0; i < written; ++i) out.writeDouble(12.0 * (i + 1));
        };
    };
    ElecCableTray v1;
    ASSERT_EQ(readRecord(v1, handRecord(1, body(3, 3))), Acad::eOk);
    EXPECT_EQ(v1.index(), 9);
    EXPECT_EQ(v1.hangerDistances().length(), 3);

    // A version below 1 reads nothing more: the defaults stay.
    ElecCableTray v0;
    // The body is empty, so a reader that went on past the version would run out of data and fail
    // instead of returning eOk.
    ASSERT_EQ(readRecord(v0, handRecord(0, [](qv::db::BinaryDwgFiler&) {})), Acad::eOk);
    EXPECT_TRUE(v0.endPoint().isEqualTo(AcGePoint3d::kOrigin));
    EXPECT_EQ(v0.index(), 0);

    ElecCableTray v3;
    // The classes write versions 1 and 2 here. A higher one is answered with eMakeMeProxy rather
    // than read by guesswork.
    EXPECT_EQ(readRecord(v3, handRecord(3, body(3, 3))), Acad::eMakeMeProxy);

    // A count the record cannot hold ends the read at the first missing distance.
    for (int count : {1000000000, 3}) {
        // Both records hold two distances, while one claims a thousand million and the other
        // three. The read must fail in both cases, and no more than the two distances really
        // present may remain.
        ElecCableTray damaged;
        EXPECT_NE(readRecord(damaged, handRecord(1, body(count, 2))), Acad::eOk) << count;
        EXPECT_LE(damaged.hangerDistances().length(), 2);
    }
    ElecCableTray negative;
    // A negative count is an error and not just an empty list, so the status has to differ from
    // eOk.
    EXPECT_NE(readRecord(negative, handRecord(1, body(-5, 0))), Acad::eOk);
    EXPECT_EQ(negative.hangerDistances().length(), 0);
}

TEST_F(RacewayTest, DrawingFileKeepsRunsOfBothClasses) {
    auto tray = makeRun<ElecCableTray>({600, 336, 108}, {1800, 336, 108}, {}, 3);
    // 150 distances are more than version 1 is used for, so the larger record goes through a real
    // drawing file as well.
    for (int i = 0; i < 150; ++i) tray->addHangerDistance(8.0 * i);
    // release gives up the unique_ptr's ownership. With get instead, the pointer would still
    // delete the run at the end of the test.
    add(tray.release());
    add(makeRun<ElecConduit>({700, 320, 0}, {700, 320, 120}, {}, 4).release());
    ASSERT_EQ(db_->saveAs(path("runs.qvd").c_str()), Acad::eOk);

    // The first argument leaves out the default contents, as readDwgFile expects a database it can
    // fill itself.
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("runs.qvd").c_str()), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, back.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    int trays = 0, conduits = 0;
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
        // cast gives null for an object of another class, so each entity is counted under the
        // class it was read back as. Other entities would be passed over.
        if (auto* t = ElecCableTray::cast(entity)) {
            ++trays;
            EXPECT_EQ(t->hangerDistances().length(), 150);
            EXPECT_EQ(t->index(), 3);
        } else if (auto* c = ElecConduit::cast(entity)) {
            ++conduits;
            EXPECT_TRUE(c->endPoint().isEqualTo({700, 320, 120}));
        }
        // Each entity is closed before the iterator steps on, and the block table record only
        // after the loop.
        entity->close();
    }
    // newIterator hands the iterator to the caller, who has to delete it.
    delete it;
    ms->close();
    EXPECT_EQ(trays, 1);
    EXPECT_EQ(conduits, 1);
}

TEST_F(RacewayTest, ExchangeFormatKeepsPointsAndIndexNotHangers) {
    // The two hangers are there to be lost: the list read back must be empty, while the points and
    // the index 77 return.
    auto run = makeRun<ElecConduit>({1, 2, 3}, {4, 5, 6}, {12, 24}, 77);
    AcDbDxfFiler out;
    ASSERT_EQ(run->dxfOutFields(&out), Acad::eOk);
    // The items written by the first filer become the input of the second, so no file is involved.
    AcDbDxfFiler in(out.items());
    ElecConduit back;
    ASSERT_EQ(back.dxfInFields(&in), Acad::eOk);
    EXPECT_TRUE(back.startPoint().isEqualTo({1, 2, 3}));
    EXPECT_TRUE(back.endPoint().isEqualTo({4, 5, 6}));
    EXPECT_EQ(back.index(), 77);
    EXPECT_EQ(back.hangerDistances().length(), 0);

    // A conduit reader does not take a cable tray's subclass.
    auto tray = makeRun<ElecCableTray>({1, 2, 3}, {4, 5, 6});
    AcDbDxfFiler trayOut;
    ASSERT_EQ(tray->dxfOutFields(&trayOut), Acad::eOk);
    AcDbDxfFiler trayIn(trayOut.items());
    ElecConduit wrong;
    // Besides the error, the object must keep its default points: nothing of the tray's data may
    // have been taken over before the refusal.
    EXPECT_EQ(wrong.dxfInFields(&trayIn), Acad::eBadDxfSequence);
    EXPECT_TRUE(wrong.endPoint().isEqualTo(AcGePoint3d::kOrigin));
}

// --- registration
// ---------------------------------------------------------------------------------

TEST_F(RacewayTest, RegistrationKeepsTheClassAndRefusesAnother) {
    AcRxClass* tray = ElecCableTray::desc();
    ASSERT_NE(tray, nullptr);
    // The parent is the curve class, which is how the runs come by their parameter, distance and
    // extend queries.
    EXPECT_STREQ(tray->myParent()->name(), "AcDbCurve");
    EXPECT_STREQ(tray->dxfName(), "QVELECCABLETRAY");
    EXPECT_STREQ(tray->appName(),
                 "Electrical Cable Tray Centerline|Quorvane Software|www.quorvane.com");
    EXPECT_EQ(tray->proxyFlags(), 1);
    EXPECT_STREQ(ElecConduit::desc()->dxfName(), "QVELECCONDUIT");
    // The class is already registered, so a second rxInit must leave the same descriptor in place.
    // Pointers to it held elsewhere stay valid.
    ElecCableTray::rxInit();
    EXPECT_EQ(ElecCableTray::desc(), tray);
    // The descriptor creates an object without the caller naming its type. The casts then show
    // that it is a cable tray and not a conduit; the unique_ptr deletes it.
    std::unique_ptr<AcRxObject> made(tray->create());
    EXPECT_NE(ElecCableTray::cast(made.get()), nullptr);
    EXPECT_EQ(ElecConduit::cast(made.get()), nullptr);

    // Another class under the conduit's name.
    ElecConduit::rxUninit();
    newAcRxClass("ElecConduit", "AcDbEntity", 0, nullptr, "SOMETHINGELSE", "");
    // rxInit finds its name taken by a class with a different parent and DXF name, and throws
    // instead of adopting that class.
    EXPECT_THROW(ElecConduit::rxInit(), AcRxAbort);
    // The call is repeated to read the message. The check above already fails if nothing is
    // thrown, so this block does not need to cover that.
    try {
        ElecConduit::rxInit();
    } catch (const AcRxAbort& e) {
        EXPECT_STREQ(e.what(), "Class mismatch");
    }
}

}  // namespace
