// The one-line block: connection points from the block's attribute definitions, the block
// helpers, grips, transforms and filing.
#include <cmath>

#include "fixture.h"

namespace {

// Exercises the one-line symbol at two levels: free helpers that act on a bare block reference,
// then the symbol itself with its feeder links, grips, filing and drawing. Definitions come from
// makeSymbol, which gives each a line from (0, 0) to (0, -2) plus attribute definitions whose tags
// name connection points. Expected values are therefore block coordinates carried through a known
// placement, so a change to that line or to the points below shifts the numbers in several tests.
class BlockTest : public OneLineTest {};

// IN1 and IN2 sit on opposite sides of IN, so a mixed-up tag shows as a wrong x. IN itself lies on
// the block origin and cannot be told apart from the insertion point; a case that must tell them
// apart uses another IN.
const AcGePoint3d kIn(0, 0, 0), kIn1(-1, 0, 0), kIn2(1, 0, 0), kOut(0, -2, 0), kOffset(1, -1, 0);

struct ConnectionCase {
    const char* name;
    // May be empty: the definition then holds the line alone and each lookup has to fall back.
    std::vector<std::pair<const char*, AcGePoint3d>> tags;
    AcGePoint3d input1, input2, other, output;  // block coordinates, the block placed at (10, 20)
};

class ConnectionPoints : public BlockTest, public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionPoints, FollowTheAttributesOrTheInsertionPoint) {
    const ConnectionCase& c = GetParam();
    AcDbObjectId block = makeSymbol(c.name, c.tags);
    oneLineBlock symbol(AcGePoint3d(10, 20, 0), block);
    AcDbObjectId first = addLine(), second = addLine(), third = addLine();
    AcGeVector3d at(10, 20, 0);
    // Has to run before the links are set. With none, even the block with IN2 at (1, 0) and the
    // one with IN at (0, 1) answer plain (10, 20).
    EXPECT_TRUE(symbol.getInputPoint(first).isEqualTo(AcGePoint3d::kOrigin + at))
        << "no input 2: insertion point";
    symbol.setInput1(first);
    symbol.setInput2(second);
    EXPECT_TRUE(symbol.getInputPoint(first).isEqualTo(c.input1 + at));
    EXPECT_TRUE(symbol.getInputPoint(second).isEqualTo(c.input2 + at));
    // The answer for an unlinked feeder depends on input 2 being taken: for "all" it was (10, 20)
    // before the links and is now the IN2 point, (11, 20).
    EXPECT_TRUE(symbol.getInputPoint(third).isEqualTo(c.other + at))
        << "a feeder that is neither input";
    EXPECT_TRUE(symbol.getOutputPoint().isEqualTo(c.output + at));
    EXPECT_EQ(symbol.getBlockName(), c.name);
}

// In "all", IN1 wins over IN, so input 1 lands on (9, 20) and input 2 on (11, 20). In "inOnly", IN
// stands in for the missing IN1 and gives (10, 21), but it does not stand in for IN2 or OUT, which
// fall back to (10, 20). In "plain" all four points are the insertion point.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ConnectionPoints,
    ::testing::Values(ConnectionCase{"all",
                                     {{"IN", kIn}, {"IN1", kIn1}, {"IN2", kIn2}, {"OUT", kOut}},
                                     kIn1,
                                     kIn2,
                                     kIn2,
                                     kOut},
                      ConnectionCase{"inOnly",
                                     {{"IN", AcGePoint3d(0, 1, 0)}},
                                     AcGePoint3d(0, 1, 0),
                                     AcGePoint3d::kOrigin,
                                     AcGePoint3d::kOrigin,
                                     AcGePoint3d::kOrigin},
                      ConnectionCase{"plain",
                                     {},
                                     AcGePoint3d::kOrigin,
                                     AcGePoint3d::kOrigin,
                                     AcGePoint3d::kOrigin,
                                     AcGePoint3d::kOrigin}),
    [](const ::testing::TestParamInfo<ConnectionCase>& info) {
        // Becomes part of the test's name, so case names must be unique and alphanumeric.
        return std::string(info.param.name);
    });

TEST_F(BlockTest, AttributePointIsPlacedByTheBlockTransform) {
    AcDbObjectId block = makeSymbol("sym", {{"OUT", kOut}});
    AcDbBlockReference reference(AcGePoint3d(5, 5, 0), block);
    reference.setRotation(M_PI / 2);
    reference.setScaleFactors(AcGeScale3d(2.0));
    AcGePoint3d point;
    ASSERT_TRUE(getBlockAttributePoint(&reference, "OUT", point));
    // Scale, then turn, then shift: OUT (0, -2) doubles to (0, -4), a quarter turn makes it (4,
    // 0), and the insertion point (5, 5) brings it to (9, 5).
    EXPECT_NEAR(point.x, 9.0, 1e-9);
    EXPECT_NEAR(point.y, 5.0, 1e-9);
    EXPECT_FALSE(getBlockAttributePoint(&reference, "out", point)) << "tags compare exactly";
    // A missing tag returns false but still writes the insertion point, so a caller may use the
    // point as a fallback without testing the result.
    EXPECT_TRUE(point.isEqualTo(AcGePoint3d(5, 5, 0)));
    // A null reference has no insertion point to offer, so here the argument must keep its old
    // value.
    AcGePoint3d untouched(7, 7, 7);
    EXPECT_FALSE(getBlockAttributePoint(nullptr, "OUT", untouched));
    EXPECT_TRUE(untouched.isEqualTo(AcGePoint3d(7, 7, 7)));
}

TEST_F(BlockTest, ReplaceBlockReference) {
    AcDbObjectId a = makeSymbol("a", {});
    AcDbObjectId b = makeSymbol("b", {});
    AcDbBlockReference* holder = nullptr;
    // The pointer is passed by reference and rewritten; starting from null creates the first
    // reference.
    ASSERT_TRUE(replaceBlockReference(holder, a));
    holder->setPosition(AcGePoint3d(3, 4, 0));
    holder->setRotation(0.5);
    // Kept for the identity comparison alone and not dereferenced, since later replacements change
    // what holder points to.
    AcDbBlockReference* held = holder;
    // False has two meanings: here nothing changed and holder is still usable, while further down
    // holder has become null. Callers must look at the pointer, not just at the result.
    EXPECT_FALSE(replaceBlockReference(holder, a)) << "the definition already held";
    EXPECT_EQ(holder, held);
    ASSERT_TRUE(replaceBlockReference(holder, b));
    EXPECT_EQ(holder->blockTableRecord(), b);
    EXPECT_TRUE(holder->position().isEqualTo(AcGePoint3d(3, 4, 0))) << "keeps the placement";
    EXPECT_DOUBLE_EQ(holder->rotation(), 0.5);
    // A definition the new reference refuses (a layer is no block) leaves the holder empty.
    EXPECT_FALSE(replaceBlockReference(holder, addLayer("NOT-A-BLOCK")));
    EXPECT_EQ(holder, nullptr);
    // Fills the holder again, so that the null id has a reference to remove.
    ASSERT_TRUE(replaceBlockReference(holder, a));
    EXPECT_FALSE(replaceBlockReference(holder, AcDbObjectId::kNull))
        << "an invalid id only removes it";
    EXPECT_EQ(holder, nullptr);
}

struct MirrorCase {
    const char* name;
    // Displacement added to the OFFSET point to find the side wanted; it is not applied to the
    // block.
    AcGeVector3d offset;
    bool flips;
};

class MirrorToOffsetSide : public BlockTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(MirrorToOffsetSide, FlipsOnlyWhenTheOffsetPointCrossesTheWire) {
    // The wire runs IN (0, 0) to OUT (0, -2); OFFSET lies at x = 1.
    AcDbObjectId block = makeSymbol("sym", {{"IN", kIn}, {"OUT", kOut}, {"OFFSET", kOffset}});
    AcDbBlockReference reference(AcGePoint3d::kOrigin, block);
    // True in all three cases, flipped or not: the result says that the points were found, not
    // that a mirror took place.
    ASSERT_TRUE(mirrorBlockToOffsetSide(&reference, GetParam().offset));
    AcGePoint3d side;
    getBlockAttributePoint(&reference, "OFFSET", side);
    // Mirroring across the wire x = 0 takes (1, -1) to (-1, -1). The point ends at x = 1 or -1,
    // not at the displaced position, and y stays the same.
    EXPECT_NEAR(side.x, GetParam().flips ? -1.0 : 1.0, 1e-9);
    EXPECT_NEAR(side.y, -1.0, 1e-9);
}

// Starting at (1, -1), "across" reaches (-2, -1) beyond the wire and flips; "sameSide" reaches (3,
// 4) and does not. "ontoTheWire" reaches (0, -1), exactly on the wire, which counts as not
// crossed.
INSTANTIATE_TEST_SUITE_P(
    Offsets, MirrorToOffsetSide,
    ::testing::Values(MirrorCase{"across", AcGeVector3d(-3, 0, 0), true},
                      MirrorCase{"sameSide", AcGeVector3d(2, 5, 0), false},
                      MirrorCase{"ontoTheWire", AcGeVector3d(-1, 0, 0), false}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

// Uses the displacement that flips a complete symbol, so the refusal comes from the absent OFFSET
// or the null reference.
TEST_F(BlockTest, MirrorNeedsAllThreeAttributes) {
    AcDbObjectId block = makeSymbol("sym", {{"IN", kIn}, {"OUT", kOut}});
    AcDbBlockReference reference(AcGePoint3d::kOrigin, block);
    EXPECT_FALSE(mirrorBlockToOffsetSide(&reference, AcGeVector3d(-3, 0, 0)));
    EXPECT_FALSE(mirrorBlockToOffsetSide(nullptr, AcGeVector3d(-3, 0, 0)));
}

TEST_F(BlockTest, PlaceOnSegmentPutsInOnThePointAlongTheAngle) {
    AcDbObjectId withPoints = makeSymbol("sym", {{"IN", AcGePoint3d(0, 1, 0)}, {"OUT", kOut}});
    AcDbBlockReference reference(AcGePoint3d::kOrigin, withPoints);
    // IN to OUT points down the block's -y axis, so angle 0 needs a quarter turn. That takes IN
    // (0, 1) to (-1, 0), and the block must sit at (11, 0) to bring IN onto (10, 0). OUT turns to
    // (2, 0) and lands on (13, 0), three units on.
    placeBlockOnSegment(&reference, AcGePoint3d(10, 0, 0), 0.0);  // IN to OUT along +x
    AcGePoint3d in, out;
    getBlockAttributePoint(&reference, "IN", in);
    getBlockAttributePoint(&reference, "OUT", out);
    EXPECT_TRUE(in.isEqualTo(AcGePoint3d(10, 0, 0)));
    EXPECT_TRUE(out.isEqualTo(AcGePoint3d(13, 0, 0)));

    // With no IN and OUT to align, the insertion point goes on the given point and the angle
    // becomes the rotation unchanged.
    AcDbBlockReference plain(AcGePoint3d::kOrigin, makeSymbol("plain", {}));
    placeBlockOnSegment(&plain, AcGePoint3d(1, 2, 0), 0.75);
    EXPECT_TRUE(plain.position().isEqualTo(AcGePoint3d(1, 2, 0)));
    EXPECT_DOUBLE_EQ(plain.rotation(), 0.75);
}

TEST_F(BlockTest, InsertionGripMovesBlockAndLabels) {
    auto* symbol = new oneLineBlock(AcGePoint3d(0, 0, 0), makeSymbol("sym", {}));
    symbol->addLabel("", "A", "", AcGePoint3d(2, 0, 0));
    AcDbObjectId id = add(symbol);
    AcDbObjectPointer<oneLineBlock> open(id, AcDb::kForWrite);
    AcGePoint3dArray points;
    AcDbIntArray modes, ids;
    ASSERT_EQ(open->getGripPoints(points, modes, ids), Acad::eOk);
    // One label gives four MText grips, one move grip and one rotation grip, so the block's own
    // grip has index 6. Each further label would push it up by six.
    ASSERT_EQ(points.length(), 7) << "six label grips, then the insertion point";
    EXPECT_TRUE(points[6].isEqualTo(AcGePoint3d::kOrigin));
    AcDbIntArray grip;
    grip.append(6);
    ASSERT_EQ(open->moveGripPointsAt(grip, AcGeVector3d(1, 0, 0)), Acad::eOk);
    EXPECT_TRUE(open->block().position().isEqualTo(AcGePoint3d(1, 0, 0)));
    EXPECT_TRUE(open->labels()[0]->location().isEqualTo(AcGePoint3d(3, 0, 0)));
}

// The block fields after the device's, as a given block version writes them.
std::vector<std::uint8_t> blockItems(const OneLineTest& t, const oneLineDevice& device,
                                     Adesk::Int32 version, AcDbObjectId definition,
                                     bool keepRotation) {
    auto f = t.writer();
    // The qualified call writes the device's part alone; the block's items must follow it
    // directly, in the order the reader takes them.
    device.oneLineDevice::dwgOutFields(&f);
    f.writeInt32(version);
    AcDbBlockReference reference(AcGePoint3d(4, 0, 0), definition);
    reference.dwgOutFields(&f);
    // Version 1 ends after the reference; the flag exists from version 2 on.
    if (version >= 2)
        f.writeBool(keepRotation);
    return f.bytes();
}

TEST_F(BlockTest, FilingVersions) {
    AcDbObjectId definition = makeSymbol("sym", {});
    oneLineDevice device;
    device.setReference("EquL", 5);
    struct Case {
        Adesk::Int32 version;
        bool keepWritten;
        Acad::ErrorStatus status;
        bool keepRead;
    };
    // Version 1 carries no flag, so its false is never written and the symbol reads as keeping its
    // rotation. Version 2 stores false, the opposite of that default, to show that the flag is
    // really read. A version above 2 must be refused as a proxy.
    for (Case c : {Case{1, false, Acad::eOk, true}, Case{2, false, Acad::eOk, false},
                   Case{3, true, Acad::eMakeMeProxy, true}}) {
        SCOPED_TRACE(c.version);
        auto in = reader(blockItems(*this, device, c.version, definition, c.keepWritten));
        oneLineBlock symbol;
        ASSERT_EQ(symbol.dwgInFields(&in), c.status);
        if (c.status != Acad::eOk)
            continue;
        // Catches a reader that takes fewer items than the version holds, which would leave the
        // rest to be misread by whatever follows.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(symbol.getIndex(), 5);
        EXPECT_EQ(symbol.block().blockTableRecord(), definition);
        EXPECT_TRUE(symbol.block().position().isEqualTo(AcGePoint3d(4, 0, 0)));
        EXPECT_EQ(symbol.keepsRotation(), c.keepRead);
        if (c.version == 2) {
            // Written back unchanged, and a symbol that does not keep its rotation stays unturned.
            auto out = writer();
            ASSERT_EQ(symbol.dwgOutFields(&out), Acad::eOk);
            EXPECT_EQ(out.bytes(), blockItems(*this, device, 2, definition, false));
            // One radian about the origin carries the position from (4, 0) to a y of about 3.37,
            // while the reference's rotation stays 0.
            symbol.transformBy(
                AcGeMatrix3d::rotation(1.0, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin));
            EXPECT_DOUBLE_EQ(symbol.block().rotation(), 0.0);
            EXPECT_NEAR(symbol.block().position().y, 4 * std::sin(1.0), 1e-9);
        }
    }
}

TEST_F(BlockTest, DrawsTheBlockOnItsOwnLayerAndTheLabels) {
    AcDbObjectId layer = addLayer("SYMBOLS");
    oneLineBlock symbol(AcGePoint3d(10, 0, 0), makeSymbol("sym", {{"IN", kIn}}));
    symbol.setLayer(layer);
    symbol.setTextHeight(0.5);
    symbol.addLabel("", "P1", "", AcGePoint3d(12, 0, 0));
    auto primitives = qv::gi::record(&symbol);
    ASSERT_GE(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].kind, qv::gi::Primitive::Kind::Polyline);
    // The symbol's line comes first; its end (0, -2) is shifted by the insertion point (10, 0).
    EXPECT_TRUE(primitives[0].points[1].isEqualTo(AcGePoint3d(10, -2, 0)));
    EXPECT_EQ(primitives[0].layerId, layer) << "contents on layer 0 take the symbol's layer";
    bool label = false;
    // Searches by content because the number and order of primitives after the first are not fixed
    // here.
    for (const auto& p : primitives)
        label = label || (p.kind == qv::gi::Primitive::Kind::Text && p.text == "P1");
    EXPECT_TRUE(label);
}

}  // namespace
