// The room entity's geometry: the point-in-outline test, grips and what they move, the label
// frame, the default leader placement and its re-attachment, transform, drawing.
#include <string>
#include <vector>

#include "entities/elecRoom.h"
#include "tests/gfx/blocks.h"
#include "tests/host/host_fixture.h"

namespace {

// Vertices run counter-clockwise from the origin, so edge 0 is the bottom and the closing edge is
// the left side. The fixture starts from this outline, and the move tests use it again as the
// expected state.
std::vector<AcGePoint2d> square() {
    return {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
}

// The old vertices go first, so a test can call it repeatedly on one room to replace the outline.
void setOutline(elecRoom& room, const std::vector<AcGePoint2d>& points) {
    room.outlineForWrite().removeAll();
    for (const auto& p : points) room.outlineForWrite().append(p);
}

// --- point in outline ---------------------------------------------------------------------------

struct ContainsCase {
    const char* name;
    std::vector<AcGePoint2d> outline;
    AcGePoint2d point;
    bool inside;
};

// The boundary counts on two sides only: the bottom and left edges are inside, the top and right
// edges are not. For example (0, 5) is inside and (10, 5) is outside, so a point on the wall
// between two such rooms side by side belongs to just one of them.
const std::vector<AcGePoint2d> kRect = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// No edge is vertical, and the vertical line x = 0 touches the outline at a single vertex. Points
// straight above and below that vertex, (0, 8) and (0, 2), must both be outside.
const std::vector<AcGePoint2d> kDiamond = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
// A notch from the top down to the vertex (5, 4).
const std::vector<AcGePoint2d> kNotched = {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}};
// An L: vertical edges at x = 0, 10 and 20.
const std::vector<AcGePoint2d> kEll = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

// The test needs no document, since a bare room with an outline is enough for containsPoint.
class Contains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(Contains, ClassifiesThePoint) {
    const ContainsCase& c = GetParam();
    elecRoom room;
    setOutline(room, c.outline);
    EXPECT_EQ(room.containsPoint(c.point), c.inside);
    // The outline's direction does not matter.
    std::vector<AcGePoint2d> reversed(c.outline.rbegin(), c.outline.rend());
    // setOutline replaces the vertices of the same room, so both runs differ in nothing but the
    // direction.
    setOutline(room, reversed);
    EXPECT_EQ(room.containsPoint(c.point), c.inside) << "reversed";
}

// Several points share their x with a vertex or a vertical edge, where counting crossings easily
// goes wrong. In kEll, (10, 5) lies straight below the edge from (10, 10) to (10, 20) and is still
// inside; (10, 15) lies on that edge, the right side of the upper arm, and is outside. An outline
// with fewer than three vertices holds no point, not even its own single vertex.
INSTANTIATE_TEST_SUITE_P(
    Cases, Contains,
    ::testing::Values(ContainsCase{"Inside", kRect, {5, 5}, true},
                      ContainsCase{"Right", kRect, {15, 5}, false},
                      ContainsCase{"Above", kRect, {5, 15}, false},
                      ContainsCase{"Below", kRect, {5, -5}, false},
                      ContainsCase{"OnTopEdge", kRect, {5, 10}, false},
                      ContainsCase{"OnBottomEdge", kRect, {5, 0}, true},
                      ContainsCase{"OnLeftEdge", kRect, {0, 5}, true},
                      ContainsCase{"OnRightEdge", kRect, {10, 5}, false},
                      ContainsCase{"BelowLeftCornerOfRect", kRect, {0, -5}, false},
                      ContainsCase{"BelowLeftmostVertex", kDiamond, {0, 2}, false},
                      ContainsCase{"AboveLeftmostVertex", kDiamond, {0, 8}, false},
                      ContainsCase{"BelowRightmostVertex", kDiamond, {10, 2}, false},
                      ContainsCase{"BelowBottomVertex", kDiamond, {5, -1}, false},
                      ContainsCase{"InsideBelowTopVertex", kDiamond, {5, 5}, true},
                      ContainsCase{"BelowTangentVertex", kNotched, {5, 2}, true},
                      ContainsCase{"InTheNotchAboveTheVertex", kNotched, {5, 6}, false},
                      ContainsCase{"BelowVerticalEdge", kEll, {10, 5}, true},
                      ContainsCase{"OnVerticalEdge", kEll, {10, 15}, false},
                      ContainsCase{"InTheUpperArm", kEll, {5, 15}, true},
                      ContainsCase{"BesideTheUpperArm", kEll, {15, 15}, false},
                      ContainsCase{"TwoVertices", {{0, 0}, {10, 0}}, {5, -1}, false},
                      ContainsCase{"OneVertex", {{0, 0}}, {0, 0}, false},
                      ContainsCase{"NoVertices", {}, {0, 0}, false}),
    [](const ::testing::TestParamInfo<ContainsCase>& info) {
        return std::string(info.param.name);
    });

// --- grips
// ---------------------------------------------------------------------------------------------

class RoomGeometry : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        document_ = openDocument("/tmp/room-geometry.qvd");
        acDocManager->lockDocument(document_);
        setOutline(room_, square());
        // The index must be set: with it unset, drawing stops after the outline.
        room_.setIndex(7);
        room_.setTextHeight(2.0);
        room_.labelForWrite().setContents("AB");
        // Without a fixed width the label frame follows the text, which the expected frame
        // coordinates depend on.
        room_.labelForWrite().setWidth(elecRoom::kNoFixedWidth);
        room_.setLabelLocation(AcGePoint2d(150, 60));
    }
    void TearDown() override {
        while (document_->isLocked()) acDocManager->unlockDocument(document_);
        HostTest::TearDown();
    }
    // Copies the points into a std::vector, so tests can compare size and items; the modes and ids
    // are not looked at.
    std::vector<AcGePoint3d> grips() {
        AcGePoint3dArray points;
        AcDbIntArray modes, ids;
        EXPECT_EQ(room_.getGripPoints(points, modes, ids), Acad::eOk);
        return {points.begin(), points.end()};
    }
    AcApDocument* document_ = nullptr;
    elecRoom room_;
};

// The order is label corner, then leader end and bend if the leader is shown, then vertices,
// closing edge midpoint and the other edge midpoints. Four vertices give 1 + 4 + 1 + 3 = 9 grips,
// or 11 with the leader. The move functions take indices into this same list, so a change of order
// must be made in both.
TEST_F(RoomGeometry, GripsInOrder) {
    std::vector<AcGePoint3d> hidden = grips();
    ASSERT_EQ(hidden.size(), 9u);
    // The label sits at (150, 60) and the margin is half the text height of 2, so the corner is
    // one unit further left and up.
    EXPECT_EQ(hidden[0], AcGePoint3d(149, 61, 0));  // the label corner
    EXPECT_EQ(hidden[1], AcGePoint3d(0, 0, 0));
    EXPECT_EQ(hidden[4], AcGePoint3d(0, 100, 0));
    EXPECT_EQ(hidden[5], AcGePoint3d(0, 50, 0));  // closing edge
    EXPECT_EQ(hidden[6], AcGePoint3d(50, 0, 0));
    EXPECT_EQ(hidden[8], AcGePoint3d(50, 100, 0));

    room_.setLeaderVisible(true);
    std::vector<AcGePoint3d> shown = grips();
    ASSERT_EQ(shown.size(), 11u);
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    // The end comes before the bend. The start has no grip, because it is always derived from the
    // label's frame.
    EXPECT_EQ(shown[1], e);
    EXPECT_EQ(shown[2], m);
    EXPECT_EQ(shown[3], AcGePoint3d(0, 0, 0));

    AcGePoint3dArray stretch;
    room_.getStretchPoints(stretch);
    EXPECT_EQ(stretch.length(), 11);

    // With two vertices the closing edge and the only edge are the same segment, so both midpoints
    // are (5, 0) and the list holds the point twice.
    setOutline(room_, {{0, 0}, {10, 0}});
    room_.setLeaderVisible(false);
    std::vector<AcGePoint3d> two = grips();
    ASSERT_EQ(two.size(), 5u);  // corner, 2 vertices, closing midpoint, one edge midpoint
    EXPECT_EQ(two[3], two[4]);
    // An empty outline must give no midpoint, not even for the closing edge, and leave the label
    // corner alone.
    setOutline(room_, {});
    EXPECT_EQ(grips().size(), 1u);
}

// One call with a set of grip indices, and what it must move. The same index names another point
// once the leader is shown, because its two grips push the vertices from 1 to 3.
struct MoveCase {
    const char* name;
    bool leader;
    bool stretch;
    std::vector<int> indices;
    std::vector<int> movedVertices;  // each moved by the offset exactly once
    bool labelMoved;
    bool leaderEndMoved;
};

class RoomMoves : public RoomGeometry, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RoomMoves, GripIndexMovesWhatItNames) {
    const MoveCase& c = GetParam();
    room_.setLeaderVisible(c.leader);
    // The leader is read before the move, since its end is judged by the difference from here.
    AcGePoint3d s0, m0, e0;
    room_.getLeaderPoints(s0, m0, e0);
    AcDbIntArray indices;
    for (int i : c.indices) indices.append(i);
    AcGeVector3d offset(3, 4, 0);
    if (c.stretch)
        ASSERT_EQ(room_.moveStretchPointsAt(indices, offset), Acad::eOk);
    else
        ASSERT_EQ(room_.moveGripPointsAt(indices, offset), Acad::eOk);
    // The expected outline is built from a new copy of the start outline, so a vertex moved twice
    // would be off by (6, 8) and fail.
    std::vector<AcGePoint2d> before = square();
    for (int v = 0; v < 4; ++v) {
        bool moved =
            std::find(c.movedVertices.begin(), c.movedVertices.end(), v) != c.movedVertices.end();
        AcGePoint2d expected = moved ? before[v] + AcGeVector2d(3, 4) : before[v];
        EXPECT_EQ(room_.outline()[v], expected) << "vertex " << v;
    }
    // (153, 64) is the start location (150, 60) plus the offset. Comparing two bools checks the
    // cases where the label must not move as well as those where it must.
    EXPECT_EQ(room_.label().location() == AcGePoint3d(153, 64, 0), c.labelMoved);
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    EXPECT_EQ(e == e0 + offset, c.leaderEndMoved);
}

// Without a leader, 0 is the label, 1 to 4 are the vertices, 5 is the closing edge and 6 to 8 are
// the other edges. Indices 1, 6 and 5 all name vertex 0, which still moves only once. Indices past
// the end are ignored and the call succeeds. Stretching ignores edge midpoints, so 5 and 6 move
// nothing there. With the leader shown the closing edge is 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomMoves,
    ::testing::Values(
        MoveCase{"Label", false, false, {0}, {}, true, false},
        MoveCase{"FirstVertex", false, false, {1}, {0}, false, false},
        MoveCase{"ClosingEdgeMidpoint", false, false, {5}, {0, 3}, false, false},
        MoveCase{"FirstEdgeMidpoint", false, false, {6}, {0, 1}, false, false},
        MoveCase{"LastEdgeMidpoint", false, false, {8}, {2, 3}, false, false},
        MoveCase{"VertexWithItsEdgeMoveOnce", false, false, {1, 6, 5}, {0, 1, 3}, false, false},
        MoveCase{"BeyondTheLastGrip", false, false, {9, 40}, {}, false, false},
        MoveCase{"StretchSkipsEdgeMidpoints", false, true, {5, 6}, {}, false, false},
        MoveCase{"StretchMovesVertices", false, true, {2, 3}, {1, 2}, false, false},
        MoveCase{"LeaderEnd", true, false, {1}, {}, false, true},
        MoveCase{"FirstVertexWithLeader", true, false, {3}, {0}, false, false},
        MoveCase{"ClosingEdgeWithLeader", true, false, {7}, {0, 3}, false, false},
        MoveCase{"LabelWithLeader", true, false, {0}, {}, true, false}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The start and bend belong to the label and travel with it, while the end stays where it points
// on the outline.
TEST_F(RoomGeometry, LabelGripMovesTheLeaderStartAndBendButNotItsEnd) {
    room_.setLeaderVisible(true);
    AcGePoint3d s0, m0, e0;
    room_.getLeaderPoints(s0, m0, e0);
    AcDbIntArray indices;
    indices.append(0);
    room_.moveGripPointsAt(indices, AcGeVector3d(3, 4, 0));
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    EXPECT_EQ(s, s0 + AcGeVector3d(3, 4, 0));
    EXPECT_EQ(m, m0 + AcGeVector3d(3, 4, 0));
    EXPECT_EQ(e, e0);
}

TEST_F(RoomGeometry, BendGripReattachesTheLeaderToTheNearestFrameSide) {
    room_.setLeaderVisible(true);
    AcGePoint3d s0, m0, e0;
    room_.getLeaderPoints(s0, m0, e0);
    AcGePoint2d sides[4];
    room_.labelSideMidpoints(sides);
    // Move the bend up above the label: the start goes to the top side, the bend lines up.
    AcGeVector3d offset = AcGePoint3d(sides[1].x + 7, sides[1].y + 20, 0) - m0;
    AcDbIntArray indices;
    // With the leader shown, grip 2 is the bend.
    indices.append(2);
    room_.moveGripPointsAt(indices, offset);
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    EXPECT_EQ(s, AcGePoint3d(sides[1].x, sides[1].y, 0));
    // The bend lands 7 to the right of the side's midpoint, but that part is dropped so that the
    // first leg runs straight up. Its height of 20 above the frame is kept.
    EXPECT_DOUBLE_EQ(m.x, sides[1].x);
    EXPECT_DOUBLE_EQ(m.y, sides[1].y + 20);
    EXPECT_EQ(e, e0);
}

// --- label and leader placement
// ----------------------------------------------------------------------

TEST_F(RoomGeometry, LabelFrameIsTheTextBoxGrownByHalfTheTextHeight) {
    // Five points make a closed outline, the last one repeating the first.
    AcGePoint3d frame[5];
    room_.labelFrame(frame);
    // "AB" at height 2: 2.4 wide, 2 high.
    EXPECT_EQ(frame[0], AcGePoint3d(149, 61, 0));
    // The margin is half of 2 on each side: 150 + 2.4 + 1 for the right edge, and 60 - 2 - 1 = 57
    // for the bottom.
    EXPECT_NEAR(frame[2].x, 152.4 + 1, 1e-9);
    EXPECT_NEAR(frame[2].y, 57, 1e-9);
    EXPECT_EQ(frame[4], frame[0]);

    // A fixed width is the frame's width whatever the text; an empty text keeps the margin.
    room_.labelForWrite().setWidth(30);
    room_.labelForWrite().setContents("");
    room_.labelFrame(frame);
    // The fixed width of 30 plus a margin of 1 on both sides gives 32. The height is 2, the two
    // margins alone, because the empty text adds nothing.
    EXPECT_NEAR(frame[1].x - frame[0].x, 32, 1e-9);
    EXPECT_NEAR(frame[0].y - frame[2].y, 2, 1e-9);
}

// A label location with the frame side the leader must leave from and the outline point it must
// reach.
struct PlacementCase {
    const char* name;
    AcGePoint2d location;
    int side;  // 0 right, 1 top, 2 left, 3 bottom
    AcGePoint2d target;
};

class LeaderPlacement : public RoomGeometry, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(LeaderPlacement, FromTheNearestSideToTheNearestQuarterPoint) {
    const PlacementCase& c = GetParam();
    // At a scale of 10 the tenth is exactly one unit, so the unit vector computed below can be
    // added as it stands. room_ was never appended to a database, so the scale has to come through
    // the document.
    document_->database()->setDimscale(10.0);
    room_.setLabelLocation(c.location);
    room_.placeLeaderDefault();
    // The leader starts out hidden; the default placement also switches it on.
    EXPECT_TRUE(room_.isLeaderVisible());
    AcGePoint2d sides[4];
    room_.labelSideMidpoints(sides);
    AcGePoint2d center = room_.labelCenter();
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    EXPECT_EQ(s, AcGePoint3d(sides[c.side].x, sides[c.side].y, 0));
    EXPECT_EQ(e, AcGePoint3d(c.target.x, c.target.y, 0));
    // The bend lies one drawing-scale tenth outward from the label centre.
    AcGeVector2d out = (sides[c.side] - center).normal();
    EXPECT_NEAR(m.x, sides[c.side].x + out.x, 1e-9);
    EXPECT_NEAR(m.y, sides[c.side].y + out.y, 1e-9);
}

// The target is not the quarter point nearest the label. Every edge offers one point, a quarter of
// the way from its first vertex, and the closing edge counts from vertex 0. For the label at (60,
// -50) the bottom edge gives (25, 0), although (75, 0) would be closer. For the label on the left,
// the closing edge gives (0, 25).
INSTANTIATE_TEST_SUITE_P(Cases, LeaderPlacement,
                         ::testing::Values(PlacementCase{"LabelRight", {150, 60}, 2, {100, 25}},
                                           PlacementCase{"LabelAbove", {40, 150}, 3, {75, 100}},
                                           PlacementCase{"LabelLeft", {-60, 60}, 0, {0, 25}},
                                           PlacementCase{"LabelBelow", {60, -50}, 1, {25, 0}}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RoomGeometry, LeaderFromTwoPointsStartsAtTheSideNearestTheBend) {
    room_.setLeaderVisible(true);
    // The end comes first and the bend second; the start is worked out from the bend.
    room_.setLeaderFromPoints(AcGePoint3d(100, 50, 0), AcGePoint3d(140, 58.5, 0));
    AcGePoint2d sides[4];
    room_.labelSideMidpoints(sides);
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    EXPECT_EQ(s, AcGePoint3d(sides[2].x, sides[2].y, 0));
    // The frame runs from y = 57 to y = 61, so the left side's midpoint is at 59 and the bend
    // moves from 58.5 to 59. Its x stays at 140.
    EXPECT_EQ(m, AcGePoint3d(140, sides[2].y, 0));  // lined up with the left side
    EXPECT_EQ(e, AcGePoint3d(100, 50, 0));
}

TEST_F(RoomGeometry, TransformMovesOutlineLabelAndLeaderAndKeepsTheOutlineFlat) {
    room_.setLeaderVisible(true);
    // The shift has a z part to show what is flattened: the outline has only x and y, and the
    // label goes back to z = 0.
    AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(10, 20, 5));
    ASSERT_EQ(room_.transformBy(move), Acad::eOk);
    EXPECT_EQ(room_.outline()[1], AcGePoint2d(110, 20));
    EXPECT_EQ(room_.label().location(), AcGePoint3d(160, 80, 0));
    AcGePoint3d s, m, e;
    room_.getLeaderPoints(s, m, e);
    EXPECT_EQ(e.z, 5.0);  // the end follows the transform
    EXPECT_EQ(s.z, 0.0);  // the start is re-attached to the label
}

TEST_F(RoomGeometry, AreaOfTheOutline) {
    double area = 0;
    ASSERT_EQ(room_.getArea(area), Acad::eOk);
    EXPECT_DOUBLE_EQ(area, 10000.0);
    setOutline(room_, kEll);
    ASSERT_EQ(room_.getArea(area), Acad::eOk);
    // The lower bar is 20 x 10 and the upper arm 10 x 10, so 200 + 100 = 300.
    EXPECT_DOUBLE_EQ(area, 300.0);
}

TEST_F(RoomGeometry, DrawsEdgesUnderTheirMarkersThenFrameAndLabel) {
    qv::gi::RecordingWorldDraw draw;
    room_.worldDraw(&draw);
    const auto& prims = draw.primitives();
    // Four edges, the frame and the label make at least six primitives, and the indices below rely
    // on that order.
    ASSERT_GE(prims.size(), 6u);
    // The marker is the edge's index plus one, so a marker picked on screen leads back to its
    // edge.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(prims[i].marker, i + 1);
    EXPECT_EQ(prims[3].marker, 4);  // the closing edge, drawn from vertex 0 to the last
    EXPECT_EQ(prims[3].points[0], AcGePoint3d(0, 0, 0));
    EXPECT_EQ(prims[3].points[1], AcGePoint3d(0, 100, 0));
    EXPECT_EQ(prims[4].points.size(), 5u);  // the frame
    EXPECT_EQ(prims[5].kind, qv::gi::Primitive::Kind::Text);
    EXPECT_EQ(prims[5].text, "AB");

    // While the index is unset only the outline is drawn.
    elecRoom fresh;
    setOutline(fresh, {{0, 0}, {1, 0}});
    // One primitive also shows that two vertices do not get a second, closing edge here.
    EXPECT_EQ(qv::gi::record(&fresh).size(), 1u);
}

TEST_F(RoomGeometry, SnapsOnEdgesAndFrameSides) {
    AcGePoint3dArray points;
    AcDbIntArray ids;
    ASSERT_EQ(room_.getOsnapPoints(AcDb::kOsModeMid, 0, AcGePoint3d(), AcGePoint3d(),
                                   AcGeMatrix3d::kIdentity, points, ids),
              Acad::eOk);
    ASSERT_EQ(points.length(), 8);  // four edges, four frame sides
    // The closing edge's midpoint is fourth here, whereas the grip list puts it before the other
    // midpoints.
    EXPECT_EQ(points[3], AcGePoint3d(0, 50, 0));
}

}  // namespace
