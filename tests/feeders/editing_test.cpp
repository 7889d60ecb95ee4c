// Grips, stretching and the wire edits: the path stays orthogonal, its ends stay on their
// devices and every symbol stays on its own segment.
#include <string>

#include "fixture.h"

namespace {

// (0,0) (5,0) (5,5) (15,5) (15,10): wire grips v0 m0 v1 m1 v2 m2 v3 m3 v4 = 0 .. 8.
AcGePoint3dArray staircase() {
    AcGePoint3dArray p;
    for (AcGePoint3d v : {AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0), AcGePoint3d(5, 5, 0),
                          AcGePoint3d(15, 5, 0), AcGePoint3d(15, 10, 0)})
        p.append(v);
    return p;
}

// One drag of a wire grip of staircase() and the whole path expected after it.
struct GripCase {
    const char* name;
    // Vertex i has grip 2i and the midpoint of segment i has 2i + 1. The feeder under test has no
    // labels or symbols, whose grips would come first and shift these numbers.
    int grip;
    // The drag as the user makes it. A midpoint follows just the part across its segment: {5, 3,
    // 0} on a horizontal one moves it up by 3.
    AcGeVector3d offset;
    std::vector<AcGePoint3d> expected;
};

class GripMoves : public FeederTest, public ::testing::WithParamInterface<GripCase> {};

TEST_P(GripMoves, KeepThePathOrthogonal) {
    const GripCase& c = GetParam();
    OpenFeeder feeder(addFeeder(staircase()));
    AcDbIntArray indices;
    indices.append(c.grip);
    ASSERT_EQ(feeder->moveGripPointsAt(indices, c.offset), Acad::eOk);
    const AcGePoint3dArray& v = feeder->getVertices();
    ASSERT_EQ(v.length(), static_cast<int>(c.expected.size()));
    for (int i = 0; i < v.length(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        expectNear(v[i], c.expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(isOrthogonal(v));
}

// A moved vertex passes on to a neighbour only the coordinate they share. Grip 4 is (5,5) and goes
// to (6,7): (5,0) takes the new x and becomes (6,0), (15,5) takes the new y and becomes (15,7),
// and both ends of the path stay.
const GripCase kGrips[] = {
    {"MidpointOfHorizontalMovesUp",
     5,
     {5, 3, 0},
     {{0, 0, 0}, {5, 0, 0}, {5, 8, 0}, {15, 8, 0}, {15, 10, 0}}},
    {"MidpointOfVerticalMovesAcross",
     3,
     {2, 7, 0},
     {{0, 0, 0}, {7, 0, 0}, {7, 5, 0}, {15, 5, 0}, {15, 10, 0}}},
    {"InteriorVertex", 4, {1, 2, 0}, {{0, 0, 0}, {6, 0, 0}, {6, 7, 0}, {15, 7, 0}, {15, 10, 0}}},
    {"FirstVertex", 0, {0, 2, 0}, {{0, 2, 0}, {5, 2, 0}, {5, 5, 0}, {15, 5, 0}, {15, 10, 0}}},
    {"LastVertex", 8, {3, 0, 0}, {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {18, 5, 0}, {18, 10, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Wire, GripMoves, ::testing::ValuesIn(kGrips),
                         [](const ::testing::TestParamInfo<GripCase>& info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // letters, digits and underscores and wants no duplicates.
                             return std::string(info.param.name);
                         });

class EditingTest : public FeederTest {};

TEST_F(EditingTest, StretchMovesInteriorSegmentsOnly) {
    OpenFeeder feeder(addFeeder(staircase()));
    AcDbIntArray first;
    first.append(0);
    // Catching nothing that can be stretched is no error: the call returns eOk and the path is
    // unchanged.
    ASSERT_EQ(feeder->moveStretchPointsAt(first, {4, 4, 0}), Acad::eOk);
    EXPECT_EQ(feeder->getVertices(), staircase()) << "a window around the first vertex only";
    AcDbIntArray interior;
    // Stretch indices count like the wire grips, so 4 is vertex 2. It goes from (5,5) to (6,7),
    // and its neighbours have to follow because both ends stay where they are.
    interior.append(4);
    ASSERT_EQ(feeder->moveStretchPointsAt(interior, {1, 2, 0}), Acad::eOk);
    const AcGePoint3dArray& v = feeder->getVertices();
    expectNear(v[0], {0, 0, 0});
    expectNear(v[2], {6, 7, 0});
    expectNear(v[4], {15, 10, 0});
    EXPECT_TRUE(isOrthogonal(v));
}

TEST_F(EditingTest, OwnGripsFollowTheLabelGripsInTheirOrder) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {20, 0, 0}})));
    feeder->addLabel("a", "", "", {0, 5, 0});
    feeder->addLabel("b", "", "", {0, 8, 0});
    feeder->setOCPBlock(symbol, true);
    feeder->setStartBlock(plain);  // no OFFSET: no grip
    feeder->setEndBlock(symbol);
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    ASSERT_EQ(feeder->getGripPoints(grips, modes, ids), Acad::eOk);
    // Twelve grips for the two labels, two for the OCP, one for the OFFSET point of the end block,
    // and three for the wire: two vertices and a midpoint. The start block adds none, so index 14
    // is the end block's.
    ASSERT_EQ(grips.length(), 12 + 2 + 1 + 3);
    expectNear(grips[12], feeder->getOCPBlock().block->position());
    AcGePoint3d endOffset = grips[14];
    EXPECT_GT(endOffset.distanceTo(feeder->getVertices()[1]), 0.1)
        << "the end block's OFFSET point";
    double before = feeder->getOCPBlock().block->position().x;
    AcDbIntArray ocp;
    ocp.append(12);
    // The OCP slides along its horizontal wire: it takes the 3 in x and drops the 2 in y.
    ASSERT_EQ(feeder->moveGripPointsAt(ocp, {3, 2, 0}), Acad::eOk);
    expectNear(feeder->getOCPBlock().block->position(), {before + 3, 0, 0});
}

TEST_F(EditingTest, BreakEndGripsScaleItAndADragToNoLengthChangesNothing) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {20, 0, 0}})));
    ASSERT_TRUE(feeder->insertBreak({10, 1, 0}, symbol));
    const CWireBlock& wireBlock = *feeder->getBreaks()[0];
    ASSERT_EQ(wireBlock.block->scaleFactors().sx, 1.0);
    AcDbIntArray out;
    out.append(2);  // position, IN, OUT, OFFSET
    // The break is 1 long, from 9.5 to 10.5, so this drag would leave it no length and a scale of
    // 0. The drag is accepted with eOk but has no effect.
    ASSERT_EQ(feeder->moveGripPointsAt(out, {-1, 0, 0}), Acad::eOk);
    EXPECT_EQ(wireBlock.block->scaleFactors().sx, 1.0) << "OUT dragged onto IN";
    // OUT goes from 10.5 to 11.5 while IN stays at 9.5: the length becomes 2 and so does the
    // scale. The 0.3 across the wire is dropped.
    ASSERT_EQ(feeder->moveGripPointsAt(out, {1, 0.3, 0}), Acad::eOk);
    EXPECT_NEAR(wireBlock.block->scaleFactors().sx, 2.0, 1e-9);
    EXPECT_NEAR(wireBlock.block->position().y, 0.0, 1e-9);
}

// A point whose nearest wire point is the first vertex itself takes no segment: no break is added
// there, and a break or OCP symbol dragged there stays where it was.
TEST_F(EditingTest, NothingGoesToTheFirstVertexAndTheNearestBreakIsRemoved) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}})));
    // All three points lie at or behind the start of the path, so the nearest wire point is (0,0)
    // for each.
    for (AcGePoint3d at : {AcGePoint3d(-3, -1, 0), AcGePoint3d(0, 0, 0), AcGePoint3d(-1, 0, 0)})
        EXPECT_FALSE(feeder->insertBreak(at, symbol)) << at.x << "," << at.y;
    EXPECT_TRUE(feeder->getBreaks().empty());
    ASSERT_TRUE(feeder->insertBreak({0.5, -1, 0}, symbol));  // just past the first vertex
    ASSERT_TRUE(feeder->insertBreak({15, 0, 0}, symbol));
    ASSERT_EQ(feeder->getBreaks().size(), 2u);
    EXPECT_EQ(feeder->getBreaks()[0]->segment, 0);

    const AcGePoint3d breakAt = feeder->getBreaks()[1]->block->position();
    AcDbIntArray position;
    // Each break has four grips, so the first one takes 0 to 3. There is no OCP yet to come before
    // them.
    position.append(4);  // the second break's position grip
    // From x 15 the drag ends at -5, behind the first vertex. A break reports this with an error,
    // whereas the OCP below returns eOk; neither of them moves.
    EXPECT_EQ(feeder->moveGripPointsAt(position, {-20, 0, 0}), static_cast<Acad::ErrorStatus>(5));
    expectNear(feeder->getBreaks()[1]->block->position(), breakAt);

    feeder->setOCPBlock(symbol, true);
    const AcGePoint3d ocpAt = feeder->getOCPBlock().block->position();
    AcDbIntArray ocp;
    ocp.append(0);  // no labels: the OCP position grip comes first
    ASSERT_EQ(feeder->moveGripPointsAt(ocp, {-ocpAt.x - 5, 0, 0}), Acad::eOk);
    expectNear(feeder->getOCPBlock().block->position(), ocpAt);

    // The break at 15 is nearer to (14,2) than the one at 0.5 and goes first. Distance sets no
    // limit, so the second call removes the far one too, and the third finds nothing left.
    EXPECT_TRUE(feeder->removeNearestBreak({14, 2, 0}));
    ASSERT_EQ(feeder->getBreaks().size(), 1u);
    EXPECT_LT(feeder->getBreaks()[0]->block->position().x, 5.0);
    EXPECT_TRUE(feeder->removeNearestBreak({14, 2, 0}));
    EXPECT_FALSE(feeder->removeNearestBreak({14, 2, 0}));
}

TEST_F(EditingTest, AddedWirePointSplitsTheSegmentAndSymbolsKeepTheirPart) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {20, 0, 0}})));
    feeder->setOCPBlock(symbol, true);  // at 5, before the split
    ASSERT_TRUE(feeder->insertBreak({15, 0, 0}, symbol));
    // The point is projected onto the wire at (10,0) and stored there twice. The path becomes
    // (0,0) (10,0) (10,0) (20,0), whose segment 1 has no length yet, so a symbol beyond the split
    // moves from segment 0 to segment 2.
    ASSERT_TRUE(feeder->addWirePoint({10, 3, 0}));
    const AcGePoint3dArray& v = feeder->getVertices();
    ASSERT_EQ(v.length(), 4);
    EXPECT_EQ(v[1], v[2]);
    expectNear(v[1], {10, 0, 0});
    EXPECT_EQ(feeder->getOCPBlock().segment, 0);
    EXPECT_EQ(feeder->getBreaks()[0]->segment, 2);
    expectNear(feeder->getBreaks()[0]->block->position(), {15, 0, 0});
    // The new vertex dragged up makes a jog; the break follows its own segment.
    AcDbIntArray grip;
    grip.append(2 + 4 + 4);  // after the OCP's and the break's grips: vertex 2
    // Vertex 2 goes to (10,4) and takes the end of the wire up with it, as no device holds that
    // end. Segment 1 opens into the upright of the jog, and the OCP on segment 0 is not touched.
    ASSERT_EQ(feeder->moveGripPointsAt(grip, {0, 4, 0}), Acad::eOk);
    EXPECT_TRUE(isOrthogonal(feeder->getVertices()));
    expectNear(feeder->getBreaks()[0]->block->position(), {15, 4, 0});
    expectNear(feeder->getOCPBlock().block->position(), {5, 0, 0});
}

TEST_F(EditingTest, WirePointAtTheFrontRenumbersTheSymbols) {
    OpenFeeder feeder(addFeeder(points({{0, 10, 0}, {10, 10, 0}, {10, 15, 0}, {20, 15, 0}})));
    ASSERT_TRUE(feeder->insertBreak({15, 15, 0}, symbol));
    // The point is nearer to the start, so the new vertex goes in at the front. The start stays at
    // (0,10), a stub of 0.25 rises from it and the old first segment is lifted to y 10.25. With
    // one more segment before it, the break's segment goes from 2 to 3.
    ASSERT_TRUE(feeder->addWirePointAtEnd({1, 9, 0}));
    const AcGePoint3dArray& v = feeder->getVertices();
    ASSERT_EQ(v.length(), 5);
    expectNear(v[0], {0, 10, 0});
    expectNear(v[1], {0, 10.25, 0});
    expectNear(v[2], {10, 10.25, 0});
    EXPECT_EQ(feeder->getBreaks()[0]->segment, 3);
    expectNear(feeder->getBreaks()[0]->block->position(), {15, 15, 0});
}

TEST_F(EditingTest, RemovingTheFirstJogOfAZPathLeavesAnLFromTheSource) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}})));
    ASSERT_TRUE(feeder->insertBreak({15, 5, 0}, symbol));
    // The point picks segment 0. The path then climbs at the source and runs straight along y 5,
    // so the break's segment becomes 1. That segment now starts at x 0 instead of 10, yet the
    // break must stay at x 15: its distance along the segment has to be worked out again, from 5
    // to 15.
    ASSERT_TRUE(feeder->removeWirePoint({3, 0.1, 0}));
    const AcGePoint3dArray& v = feeder->getVertices();
    ASSERT_EQ(v.length(), 3);
    expectNear(v[0], {0, 0, 0});
    expectNear(v[1], {0, 5, 0});
    expectNear(v[2], {20, 5, 0});
    EXPECT_EQ(feeder->getBreaks()[0]->segment, 1);
    expectNear(feeder->getBreaks()[0]->block->position(), {15, 5, 0});
}

TEST_F(EditingTest, RemovingAMiddleSegmentKeepsLaterSymbolsOnTheirSegment) {
    // Segments: 0 (0,0)-(5,0), 1 up, 2 (5,5)-(15,5), 3 up, 4 (15,10)-(30,10).
    AcGePoint3dArray path = staircase();
    path.append({30, 10, 0});
    OpenFeeder feeder(addFeeder(path));
    ASSERT_TRUE(feeder->insertBreak({25, 10, 0}, symbol));
    // Without segment 2 the two uprights beside it join into one, so five segments become three.
    // The break's segment drops by two, from 4 to 2, while its position stays the same.
    ASSERT_TRUE(feeder->removeWirePoint({10, 5.2, 0}));  // segment 2
    const AcGePoint3dArray& v = feeder->getVertices();
    ASSERT_EQ(v.length(), 4);
    EXPECT_TRUE(isOrthogonal(v));
    expectNear(v[0], {0, 0, 0});
    expectNear(v.last(), {30, 10, 0});
    EXPECT_EQ(feeder->getBreaks()[0]->segment, 2);
    expectNear(feeder->getBreaks()[0]->block->position(), {25, 10, 0});
}

TEST_F(EditingTest, ThreeVertexFeederRefusesToLoseAVertex) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}})));
    // The corner is the one interior vertex, and without it (0,0) and (10,5) could not be joined
    // by an orthogonal path. The call returns false and leaves the path whole.
    EXPECT_FALSE(feeder->removeWirePoint({3, 0, 0}));
    EXPECT_EQ(feeder->getVertices().length(), 3);
    expectNear(feeder->getStartPoint(), {0, 0, 0});
    expectNear(feeder->getEndPoint(), {10, 5, 0});
}

TEST_F(EditingTest, MovingOneEndOfAStraightFeederKeepsTheOtherOnItsDevice) {
    AcDbObjectId a = addDevice({0, 0, 0}, 0.0, {}, 0.0);
    AcDbObjectId b = addDevice({}, 0.0, {20, 0, 0}, 0.0);
    OpenFeeder feeder(addFeeder());
    feeder->setSource(a);
    feeder->setDestination(b, 1);
    ASSERT_EQ(feeder->getVertices().length(), 4) << "parallel directions: a Z path of no width";
    // Replaces the routed path by a plain two-point one, the case under test: the ends will no
    // longer share a y, so the move has to add vertices or the wire would slant.
    feeder->setVertices(points({{0, 0, 0}, {20, 0, 0}}));
    feeder->setStartPoint({0, 4, 0});
    expectNear(feeder->getStartPoint(), {0, 4, 0});
    expectNear(feeder->getEndPoint(), {20, 0, 0});
    EXPECT_TRUE(isOrthogonal(feeder->getVertices()));
}

TEST_F(EditingTest, MovingADeviceAlignedWithItsSourceMakesASquareJog) {
    // Aligned devices with parallel directions give a Z path whose end segments have no length.
    AcDbObjectId a = addDevice({0, 10, 0}, 0.0, {}, 0.0);
    AcDbObjectId b = addDevice({}, 0.0, {0, 0, 0}, 0.0);
    AcDbObjectId id = addFeeder();
    {
        OpenFeeder feeder(id);
        feeder->setSource(a);
        feeder->setDestination(b, 1);
        ASSERT_EQ(feeder->getVertices().length(), 4);
    }
    {
        AcDbObjectPointer<oneLineDevice> device(b, AcDb::kForWrite);
        // Moving the device reaches the feeder, which therefore must not be held open here; the
        // block above closes it first.
        ASSERT_EQ(device->transformBy(AcGeMatrix3d::translation({5, 0, 0})), Acad::eOk);
    }
    OpenFeeder feeder(id);
    expectNear(feeder->getStartPoint(), {0, 10, 0});
    expectNear(feeder->getEndPoint(), {5, 0, 0});
    EXPECT_TRUE(isOrthogonal(feeder->getVertices()));
}

TEST_F(EditingTest, SnapsAreEachSegmentsAndTheLabelsButNoBreaks) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}})));
    ASSERT_TRUE(feeder->insertBreak({3, 0, 0}, symbol));
    feeder->addLabel("a", "", "", {20, 20, 0});
    AcGePoint3dArray snaps;
    AcDbIntArray ids;
    ASSERT_EQ(
        feeder->getOsnapPoints(AcDb::kOsModeMid, 0, {}, {}, AcGeMatrix3d::kIdentity, snaps, ids),
        Acad::eOk);
    ASSERT_EQ(snaps.length(), 2) << "midpoints of the two segments; breaks and labels give none";
    expectNear(snaps[0], {5, 0, 0});
    expectNear(snaps[1], {10, 2.5, 0});
    // Snap points are appended to the array, so the midpoints have to go before the ends are
    // counted.
    snaps.removeAll();
    ASSERT_EQ(
        feeder->getOsnapPoints(AcDb::kOsModeEnd, 0, {}, {}, AcGeMatrix3d::kIdentity, snaps, ids),
        Acad::eOk);
    ASSERT_EQ(snaps.length(), 5) << "two ends per segment, then the label's corner";
    // The second end of segment 1. The corner (10,0) is given twice, once for each segment that
    // meets there.
    expectNear(snaps[3], {10, 5, 0});
}

TEST_F(EditingTest, TransformKeepsTheEndsAndSquaresTheirSegments) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}})));
    // Only the interior vertices take the move: (10,0) goes to (13,7) and (10,5) to (13,12). Each
    // then gets back the y of the fixed end beside it, which gives (13,0) and (13,5).
    ASSERT_EQ(feeder->transformBy(AcGeMatrix3d::translation({3, 7, 0})), Acad::eOk);
    const AcGePoint3dArray& v = feeder->getVertices();
    expectNear(v[0], {0, 0, 0});
    expectNear(v[3], {20, 5, 0});
    expectNear(v[1], {13, 0, 0});
    expectNear(v[2], {13, 5, 0});
}

}  // namespace
