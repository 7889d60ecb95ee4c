// Routing: the L and Z paths between devices, the stub of a feeder without destination, and
// what a feeder does when its devices cannot be opened.
#include <string>

#include "fixture.h"
#include "host/constants.h"

namespace {

// One call of routeFeederPath and the vertices it must return, both ends included. The name
// becomes the test's suffix, so it has to be unique and made of letters, digits and underscores.
struct RouteCase {
    const char* name;
    AcGePoint3d source;
    double sourceAngle;
    AcGePoint3d destination;
    double destinationAngle;
    std::vector<AcGePoint3d> expected;
};

class RouteTable : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteTable, GivesThePath) {
    const RouteCase& c = GetParam();
    AcGePoint3dArray path =
        routeFeederPath(c.source, c.sourceAngle, c.destination, c.destinationAngle);
    // Stops here when the counts differ, since the loop indexes the expected vertices by the
    // length of the returned path.
    ASSERT_EQ(path.length(), static_cast<int>(c.expected.size()));
    for (int i = 0; i < path.length(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        expectNear(path[i], c.expected[static_cast<std::size_t>(i)]);
    }
}

const RouteCase kRoutes[] = {
    // Output to the right, input from above, not aligned: the corner where the lines meet.
    {"LPathRightThenDown",
     {0, 10, 0},
     0.0,
     {20, 0, 0},
     ANGLE_90,
     {{0, 10, 0}, {20, 10, 0}, {20, 0, 0}}},
    // Output downwards, input from the left: the other corner.
    {"LPathDownThenRight",
     {0, 10, 0},
     ANGLE_270,
     {20, 0, 0},
     0.0,
     {{0, 10, 0}, {0, 0, 0}, {20, 0, 0}}},
    // Both horizontal: across the middle in x, at the source's z.
    {"ZPathHorizontal",
     {0, 0, 2},
     0.0,
     {10, 6, 0},
     0.0,
     {{0, 0, 2}, {5, 0, 2}, {5, 6, 2}, {10, 6, 0}}},
    // Both vertical: across the middle in y.
    {"ZPathVertical",
     {0, 10, 0},
     ANGLE_270,
     {6, 0, 0},
     ANGLE_270,
     {{0, 10, 0}, {0, 5, 0}, {6, 5, 0}, {6, 0, 0}}},
    // Direction lines that meet more than 100 device distances away: a Z path, not an L.
    {"FarIntersectionIsZ",
     {0, 0, 0},
     0.0,
     {1, 1, 0},
     0.001,
     {{0, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {1, 1, 0}}},
    // The same point at both ends: nothing to turn through, a Z path of one point.
    {"SourceEqualsDestination",
     {3, 4, 0},
     0.0,
     {3, 4, 0},
     ANGLE_90,
     {{3, 4, 0}, {3, 4, 0}, {3, 4, 0}, {3, 4, 0}}},
};

// Uses the case's name in place of an index, so a failure shows which path went wrong.
INSTANTIATE_TEST_SUITE_P(Paths, RouteTable, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                             return std::string(info.param.name);
                         });

class RouteTest : public FeederTest {};

// Links the ends one at a time: the source alone gives a stub, and the destination replaces it
// with the L path through (20, 10). The link has to be found from the devices too, as an output of
// the source and as input 2 of the destination.
TEST_F(RouteTest, FeederBetweenDevicesIsRoutedWhenLinkedAndRecordedOnBoth) {
    AcDbObjectId source = addDevice({0, 10, 0}, 0.0, {}, 0.0);
    AcDbObjectId destination = addDevice({}, 0.0, {20, 0, 0}, ANGLE_90);
    AcDbObjectId id = addFeeder();
    {
        OpenFeeder feeder(id);
        feeder->setSource(source);
        ASSERT_EQ(feeder->getVertices().length(), 2) << "a stub before the destination is known";
        // The stub starts at the output (0, 10) and runs 0.25 along the output angle, here to the
        // right.
        expectNear(feeder->getVertices()[1], {0.25, 10, 0});
        feeder->setDestination(destination, 2);
        ASSERT_EQ(feeder->getVertices().length(), 3);
        expectNear(feeder->getEndPoint(), {20, 0, 0});
    }
    AcDbObjectPointer<oneLineDevice> from(source, AcDb::kForRead), to(destination, AcDb::kForRead);
    ASSERT_EQ(from->getOutputs().length(), 1);
    EXPECT_EQ(from->getOutputs()[0], id);
    EXPECT_EQ(to->getInputNumber(id), 2);
}

// The stub is 0.25 times the dimscale: 0.25 * 48 = 12, drawn downwards because the output angle is
// 270 degrees. route() returns false without a destination and still leaves the stub in place.
TEST_F(RouteTest, StubFollowsTheDrawingScale) {
    db_->setDimscale(48.0);
    AcDbObjectId source = addDevice({0, 0, 0}, ANGLE_270, {}, 0.0);
    OpenFeeder feeder(addFeeder());
    feeder->setSource(source);
    EXPECT_FALSE(feeder->route()) << "no destination";
    ASSERT_EQ(feeder->getVertices().length(), 2);
    expectNear(feeder->getVertices()[1], {0, -12, 0}, 1e-6);
}

TEST_F(RouteTest, DestinationThatDoesNotOpenLeavesThePath) {
    AcDbObjectId source = addDevice({0, 0, 0}, 0.0, {}, 0.0);
    AcDbObjectId destination = addDevice({}, 0.0, {10, 5, 0}, 0.0);
    AcDbObjectId id = addFeeder();
    {
        // Both ends are linked while the destination can still be opened, so the feeder has a full
        // path before the device is held below.
        OpenFeeder feeder(id);
        feeder->setSource(source);
        feeder->setDestination(destination, 1);
    }
    AcDbObjectPointer<oneLineDevice> busy(destination, AcDb::kForWrite);  // held open by another
    OpenFeeder feeder(id);
    // A copy, so the comparison would notice a path that route() changed in place or emptied.
    AcGePoint3dArray before = feeder->getVertices();
    EXPECT_FALSE(feeder->route());
    EXPECT_EQ(feeder->getVertices(), before);
}

// A plain line as source gives the feeder no vertices. The calls that follow then work on an empty
// path, where there is no first, last or nearest segment to use, and must refuse or do nothing.
TEST_F(RouteTest, SourceThatIsNotADeviceLeavesNoPathAndEveryEndOperationIsSafe) {
    OpenFeeder feeder(addFeeder());
    feeder->setSource(addLine());
    EXPECT_EQ(feeder->getVertices().length(), 0);
    feeder->setStartPoint({1, 1, 0});
    feeder->setEndPoint({2, 2, 0});
    feeder->transformStartPoint(AcGeMatrix3d::translation({1, 0, 0}));
    EXPECT_FALSE(feeder->addWirePointAtEnd({0, 0, 0}));
    EXPECT_FALSE(feeder->insertBreak({0, 0, 0}, symbol));
    feeder->setOCPBlock(symbol, true);
    feeder->setStartBlock(symbol);
    EXPECT_EQ(feeder->subTransformBy(AcGeMatrix3d::translation({1, 0, 0})), Acad::eOk);
    qv::gi::RecordingWorldDraw draw;
    feeder->subWorldDraw(&draw);
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(feeder->subExplode(pieces), Acad::eOk);
    // The exploded pieces belong to no database, so the test has to delete them.
    for (void* p : pieces) delete static_cast<AcDbEntity*>(p);
}

// Both feeders start at a, and b alone is moved. A feeder has to react to the device at its own
// end and stay put when another one moves.
TEST_F(RouteTest, MovingADeviceMovesTheEndsOfItsOwnFeedersOnly) {
    AcDbObjectId a = addDevice({0, 0, 0}, 0.0, {0, 0, 0}, 0.0);
    AcDbObjectId b = addDevice({0, 0, 0}, 0.0, {20, 10, 0}, 0.0);
    AcDbObjectId c = addDevice({0, 0, 0}, 0.0, {20, -10, 0}, 0.0);
    AcDbObjectId ab = addFeeder(), ac = addFeeder();
    for (auto [feederId, to] : {std::pair{ab, b}, std::pair{ac, c}}) {
        // Closes at the end of each turn, so neither feeder is held open when the device is moved.
        OpenFeeder feeder(feederId);
        feeder->setSource(a);
        feeder->setDestination(to, 1);
    }
    {
        AcDbObjectPointer<oneLineDevice> device(b, AcDb::kForWrite);
        ASSERT_EQ(device->transformBy(AcGeMatrix3d::translation({5, 3, 0})), Acad::eOk);
    }
    AcDbObjectPointer<oneLineConnection> moved(ab, AcDb::kForRead), kept(ac, AcDb::kForRead);
    // The input of b goes from (20, 10) by (5, 3) to (25, 13) and the feeder's end goes with it.
    // The start stays at a, so the segments between have to stretch without turning oblique.
    expectNear(moved->getEndPoint(), {25, 13, 0});
    expectNear(moved->getStartPoint(), {0, 0, 0});
    EXPECT_TRUE(isOrthogonal(moved->getVertices()));
    expectNear(kept->getEndPoint(), {20, -10, 0});
}

}  // namespace
