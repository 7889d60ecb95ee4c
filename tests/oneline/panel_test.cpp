// The one-line panel: geometry, bus, bus blocks, grips, connection points and filing.
#include <cmath>
#include <cstring>

#include "fixture.h"
#include "host/constants.h"

namespace {

class PanelTest : public OneLineTest {};

// Positions come out of floating-point arithmetic, so they are compared by distance and not for
// equality.
bool near(const AcGePoint3d& a, const AcGePoint3d& b) {
    return a.distanceTo(b) < 1e-9;
}

// p and q are opposite corners of the panel; the other fields are what the constructor must derive
// from them.
struct GeometryCase {
    const char* name;
    AcGePoint3d p, q;
    AcGePoint3d busStart, busEnd;
    double textHeight;
};

class PanelGeometry : public PanelTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(PanelGeometry, BusInsetAlongTheLongerSide) {
    const GeometryCase& c = GetParam();
    // The corners are given in both orders, since the panel has to sort them itself: top left
    // takes the smaller x and the larger y, whichever point they came from.
    for (bool swapped : {false, true}) {
        oneLinePanel panel(swapped ? c.q : c.p, swapped ? c.p : c.q, {}, {}, {});
        AcGePoint3d topLeft, bottomRight;
        panel.getCorners(topLeft, bottomRight);
        EXPECT_TRUE(near(topLeft, AcGePoint3d(std::min(c.p.x, c.q.x), std::max(c.p.y, c.q.y), 0)));
        EXPECT_TRUE(
            near(bottomRight, AcGePoint3d(std::max(c.p.x, c.q.x), std::min(c.p.y, c.q.y), 0)));
        EXPECT_TRUE(near(panel.busStart(), c.busStart))
            << panel.busStart().x << "," << panel.busStart().y;
        EXPECT_TRUE(near(panel.busEnd(), c.busEnd));
        EXPECT_DOUBLE_EQ(panel.getTextHeight(), c.textHeight);
        EXPECT_TRUE(panel.hasBus());
    }
}

// The text height is a quarter of the width: 4 gives 1.0, 1 gives 0.25 and 2 gives 0.5. The wide
// panel's bus lies at half height and stops 0.25 short of each side. The tall panel's bus runs
// downwards, from y 3.5 to 0.5. A square counts as wide, so its bus is horizontal.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PanelGeometry,
    ::testing::Values(GeometryCase{"wide", AcGePoint3d(0, 0, 0), AcGePoint3d(4, 1, 0),
                                   AcGePoint3d(0.25, 0.5, 0), AcGePoint3d(3.75, 0.5, 0), 1.0},
                      GeometryCase{"tall", AcGePoint3d(0, 0, 0), AcGePoint3d(1, 4, 0),
                                   AcGePoint3d(0.5, 3.5, 0), AcGePoint3d(0.5, 0.5, 0), 0.25},
                      GeometryCase{"square", AcGePoint3d(-1, -1, 0), AcGePoint3d(1, 1, 0),
                                   AcGePoint3d(-0.5, 0, 0), AcGePoint3d(0.5, 0, 0), 0.5}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(PanelTest, WithTheBusOffFeedersUseTheEdgeMiddles) {
    oneLinePanel panel(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), {}, {}, {});
    // While the bus is shown, the input angle follows this horizontal bus and the output leaves at
    // a right angle to it.
    EXPECT_NEAR(panel.getInputAngle(), 0.0, 1e-12);
    EXPECT_NEAR(panel.getOutputAngle(), PI * 0.5, 1e-12);
    panel.hideBus();
    // Without a bus, feeders enter at the middle of the top edge and leave at the middle of the
    // bottom edge, both vertically.
    EXPECT_TRUE(near(panel.getInputPoint({}), AcGePoint3d(2, 2, 0)));
    EXPECT_TRUE(near(panel.getOutputPoint(), AcGePoint3d(2, 0, 0)));
    EXPECT_DOUBLE_EQ(panel.getInputAngle(), PI * 0.5);
    EXPECT_DOUBLE_EQ(panel.getOutputAngle(), PI * 0.5);
    AcGePoint3dArray points;
    AcDbIntArray modes, ids;
    panel.getGripPoints(points, modes, ids);
    // Only the corner grips remain; the two at the ends of the bus go with it.
    EXPECT_EQ(points.length(), 4);
}

// Grip index (after the label grips) -> what moves, on a 4 by 2 panel from (0, 0) to (4, 2)
// whose bus runs from (0.5, 1) to (3.5, 1).
struct GripCase {
    const char* name;
    int grip;
    AcGeVector3d offset;
    // Expected positions after the move. Points that must stay put are filled in with the
    // constants TR to BE below.
    AcGePoint3d topRight, topLeft, bottomLeft, bottomRight, busStart, busEnd;
};

class PanelGrips : public PanelTest, public ::testing::WithParamInterface<GripCase> {};

TEST_P(PanelGrips, MoveWhatTheGripHolds) {
    const GripCase& c = GetParam();
    oneLinePanel panel(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), {}, {}, {});
    panel.addLabel("", "note", "", AcGePoint3d(0, 3, 0));  // grips 0 to 5 are the label's
    AcDbIntArray indices;
    // Label grips come first in the numbering, so the panel's own grip 0, the top right corner,
    // has index 6 here.
    indices.append(6 + c.grip);
    ASSERT_EQ(panel.moveGripPointsAt(indices, c.offset), Acad::eOk);
    EXPECT_TRUE(near(panel.topRight(), c.topRight));
    EXPECT_TRUE(near(panel.topLeft(), c.topLeft));
    EXPECT_TRUE(near(panel.bottomLeft(), c.bottomLeft));
    EXPECT_TRUE(near(panel.bottomRight(), c.bottomRight));
    EXPECT_TRUE(near(panel.busStart(), c.busStart));
    EXPECT_TRUE(near(panel.busEnd(), c.busEnd));
    // The note has to stay where it is, which would fail if a panel grip were mistaken for one of
    // the label's.
    EXPECT_TRUE(near(panel.labels()[0]->location(), AcGePoint3d(0, 3, 0)));
}

// The corners and bus ends of the panel before any grip is moved.
const AcGePoint3d TR(4, 2, 0), TL(0, 2, 0), BL(0, 0, 0), BR(4, 0, 0), BS(0.5, 1, 0), BE(3.5, 1, 0);

// A dragged corner takes its two neighbours along so that the panel stays a rectangle: moving the
// top right by (1, 1) lifts the top left to y 3 and shifts the bottom right to x 5, while the
// opposite corner and the bus stay. A bus end moves alone along the bus, but a move across it
// carries the whole bus. The offset (0.25, 0.5) on the end therefore gives x 3.75 for that end and
// y 1.5 for both.
INSTANTIATE_TEST_SUITE_P(
    Grips, PanelGrips,
    ::testing::Values(GripCase{"topRight", 0, AcGeVector3d(1, 1, 0), AcGePoint3d(5, 3, 0),
                               AcGePoint3d(0, 3, 0), BL, AcGePoint3d(5, 0, 0), BS, BE},
                      GripCase{"topLeft", 1, AcGeVector3d(-1, 1, 0), AcGePoint3d(4, 3, 0),
                               AcGePoint3d(-1, 3, 0), AcGePoint3d(-1, 0, 0), BR, BS, BE},
                      GripCase{"bottomLeft", 2, AcGeVector3d(-1, -1, 0), TR, AcGePoint3d(-1, 2, 0),
                               AcGePoint3d(-1, -1, 0), AcGePoint3d(4, -1, 0), BS, BE},
                      GripCase{"bottomRight", 3, AcGeVector3d(1, -1, 0), AcGePoint3d(5, 2, 0), TL,
                               AcGePoint3d(0, -1, 0), AcGePoint3d(5, -1, 0), BS, BE},
                      GripCase{"busStartAlong", 4, AcGeVector3d(-0.25, 0, 0), TR, TL, BL, BR,
                               AcGePoint3d(0.25, 1, 0), BE},
                      GripCase{"busStartAcross", 4, AcGeVector3d(0, 0.5, 0), TR, TL, BL, BR,
                               AcGePoint3d(0.5, 1.5, 0), AcGePoint3d(3.5, 1.5, 0)},
                      GripCase{"busEndAlong", 5, AcGeVector3d(0.25, 0.5, 0), TR, TL, BL, BR,
                               AcGePoint3d(0.5, 1.5, 0), AcGePoint3d(3.75, 1.5, 0)}),
    [](const ::testing::TestParamInfo<GripCase>& info) { return std::string(info.param.name); });

TEST_F(PanelTest, DegeneratePanelsAndBusesGiveNoNaN) {
    struct Case {
        AcGePoint3d p, q;
        int grip;
    };
    // A zero-width panel, a zero-height one, and a zero-length bus (a point panel).
    for (Case c : {Case{{1, 0, 0}, {1, 3, 0}, 0}, Case{{0, 2, 0}, {5, 2, 0}, 2},
                   Case{{1, 1, 0}, {1, 1, 0}, 4}, Case{{1, 1, 0}, {1, 1, 0}, 5}}) {
        oneLinePanel panel(c.p, c.q, {}, {}, {});
        AcDbIntArray indices;
        // These panels have no labels, so the panel's grips start at index 0.
        indices.append(c.grip);
        // The offset has a part in both directions, so the flat direction of each panel is
        // exercised as well. The point panel appears twice, once for each end of its bus, where
        // the bus has no direction to normalise.
        ASSERT_EQ(panel.moveGripPointsAt(indices, AcGeVector3d(0.5, 0.5, 0)), Acad::eOk);
        for (const AcGePoint3d& point : {panel.topRight(), panel.topLeft(), panel.bottomLeft(),
                                         panel.bottomRight(), panel.busStart(), panel.busEnd()})
            EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << "grip " << c.grip;
    }
}

TEST_F(PanelTest, BusBlocksSitOnTheBusAndTheMiddleBlockStaysThere) {
    // The attribute points IN and OUT give a symbol its direction; here OUT lies one unit below
    // IN.
    AcDbObjectId lugs =
        makeSymbol("lugs", {{"IN", AcGePoint3d(0, 0, 0)}, {"OUT", AcGePoint3d(0, -1, 0)}});
    AcDbObjectId tie = makeSymbol("tie", {{"IN", AcGePoint3d(-0.5, 0, 0)},
                                          {"OUT", AcGePoint3d(0.5, 0, 0)},
                                          {"OFFSET", AcGePoint3d(0, 0.5, 0)}});
    // The three symbols are the start, end and middle block, in that order; a null id leaves a
    // place empty.
    oneLinePanel panel(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), lugs, {}, tie);
    ASSERT_NE(panel.startBlock(), nullptr);
    ASSERT_NE(panel.middleBlock(), nullptr);
    AcGePoint3d in, out;
    getBlockAttributePoint(panel.startBlock(), "IN", in);
    getBlockAttributePoint(panel.startBlock(), "OUT", out);
    EXPECT_TRUE(near(in, panel.busStart()));
    // The symbol is turned from pointing down to pointing left, so OUT lands one unit beyond the
    // bus start at (0.5, 1).
    EXPECT_TRUE(near(out, AcGePoint3d(-0.5, 1, 0))) << "IN to OUT points away from the bus";
    EXPECT_TRUE(near(panel.getInputPoint({}), out)) << "feeders arrive at the start block's OUT";
    // The middle of a bus that runs from x 0.5 to 3.5 at y 1.
    EXPECT_TRUE(near(panel.middleBlock()->position(), AcGePoint3d(2, 1, 0)));

    AcGePoint3d at;
    EXPECT_TRUE(panel.getStartBlockPosition(at));
    // Middle block grip (after corners, bus ends and none for lugs without OFFSET) dragged off the
    // bus: it comes back onto it.
    AcGePoint3dArray points;
    AcDbIntArray modes, ids;
    panel.getGripPoints(points, modes, ids);
    // Four corners and two bus ends take indices 0 to 5, and the middle block has the last two, so
    // 6 is the first of its grips.
    ASSERT_EQ(points.length(), 8);
    AcDbIntArray indices;
    indices.append(6);
    panel.moveGripPointsAt(indices, AcGeVector3d(0.5, 3, 0));
    // Only the part of the drag along the bus counts: x goes from 2 to 2.5, and the 3 units across
    // the bus are dropped.
    EXPECT_TRUE(near(panel.middleBlock()->position(), AcGePoint3d(2.5, 1, 0)));
    indices[0] = 1;  // a corner move also leaves it on the bus
    panel.moveGripPointsAt(indices, AcGeVector3d(0, 1, 0));
    EXPECT_NEAR(panel.middleBlock()->position().y, 1.0, 1e-9);
    // Removing the middle block.
    panel.setMiddleBlock(AcDbObjectId::kNull);
    EXPECT_EQ(panel.middleBlock(), nullptr);
}

TEST_F(PanelTest, RoundTripWithBlocksAndLayers) {
    AcDbObjectId lugs =
        makeSymbol("lugs", {{"IN", AcGePoint3d(0, 0, 0)}, {"OUT", AcGePoint3d(0, -1, 0)}});
    AcDbObjectId busLayer = addLayer("BUS");
    oneLinePanel source(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), lugs, lugs, {});
    source.setReference("Panel", 9);
    source.setBusLayerId(busLayer);
    source.setEndBlockLayerId(busLayer);
    // Hiding the bus moves this flag away from the constructor's default, so a reader that ignored
    // it would be noticed.
    source.hideBus();
    auto out = writer();
    ASSERT_EQ(source.dwgOutFields(&out), Acad::eOk);
    auto in = reader(out);
    // The copy starts out with the opposite blocks, none at the ends and one in the middle, so
    // reading has to create two blocks and remove one.
    oneLinePanel copy(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0), {}, {},
                      lugs);  // its middle block goes
    ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
    // Reading must use up exactly what was written; leftover bytes would mean that the two sides
    // disagree on the record.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(copy.getIndex(), 9);
    EXPECT_FALSE(copy.hasBus());
    EXPECT_TRUE(near(copy.topRight(), AcGePoint3d(4, 2, 0)));
    EXPECT_TRUE(near(copy.busEnd(), source.busEnd()));
    EXPECT_EQ(copy.busLayerId(), busLayer);
    EXPECT_EQ(copy.endBlockLayerId(), busLayer);
    ASSERT_NE(copy.startBlock(), nullptr);
    ASSERT_NE(copy.endBlock(), nullptr);
    EXPECT_TRUE(near(copy.endBlock()->position(), source.endBlock()->position()));
    EXPECT_EQ(copy.middleBlock(), nullptr);
    auto again = writer();
    ASSERT_EQ(copy.dwgOutFields(&again), Acad::eOk);
    // Writing the copy again and comparing every byte also covers the fields that are not checked
    // one by one above.
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST_F(PanelTest, StoredVersionIsKeptAndANewerOneIsAProxy) {
    oneLinePanel source;
    auto out = writer();
    ASSERT_EQ(source.dwgOutFields(&out), Acad::eOk);
    for (Adesk::Int32 version : {0, 2}) {
        // The panel's version item follows the device record.
        auto device = writer();
        // The qualified call writes the base class part alone, and its length tells where the
        // panel's own items begin.
        source.oneLineDevice::dwgOutFields(&device);
        std::vector<std::uint8_t> bytes = out.bytes();
        std::size_t at = device.bytes().size() + 1;  // after the Int32 item's tag
        // Only the version number is overwritten, in a fresh copy of the record, so the rest of
        // the data stays valid for both passes.
        std::memcpy(bytes.data() + at, &version, sizeof version);
        auto in = reader(bytes);
        oneLinePanel copy;
        if (version == 2) {
            // eMakeMeProxy has the host keep the data as a proxy object, which is how a record
            // from a newer version survives a program that cannot read it.
            EXPECT_EQ(copy.dwgInFields(&in), Acad::eMakeMeProxy);
            continue;
        }
        ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
        EXPECT_EQ(copy.storedVersion(), 0);
        auto back = writer();
        copy.dwgOutFields(&back);
        // The version read is the one written, so an old record passes through load and save byte
        // for byte.
        EXPECT_EQ(back.bytes(), bytes) << "version 0 is written back";
    }
}

TEST_F(PanelTest, DrawingGivesUnsetLayersTheOwnLayer) {
    AcDbObjectId layer = addLayer("PANELS");
    oneLinePanel panel(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 2, 0), {}, {}, {});
    panel.setLayer(layer);
    auto primitives = qv::gi::record(&panel);
    ASSERT_EQ(primitives.size(), 5u) << "four edges and the bus";
    // The edges run from the top right corner by way of the top left; the bus comes last, as item
    // 4.
    EXPECT_TRUE(near(primitives[0].points[0], AcGePoint3d(4, 2, 0)));
    EXPECT_TRUE(near(primitives[0].points[1], AcGePoint3d(0, 2, 0)));
    EXPECT_TRUE(near(primitives[4].points[0], AcGePoint3d(0.5, 1, 0)));
    EXPECT_EQ(primitives[4].layerId, layer);
    // No setter for these layers was called, yet after drawing they hold the panel's layer, even
    // that of the middle block, which this panel does not have.
    EXPECT_EQ(panel.busLayerId(), layer);
    EXPECT_EQ(panel.middleBlockLayerId(), layer);
}

}  // namespace
