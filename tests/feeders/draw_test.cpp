// Drawing and explosion: the wire is cut at each symbol, and the symbols are fitted to it.
#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "host/constants.h"

namespace {

// Checks what a feeder draws and explodes to, and how its symbols settle on the wire. Each test
// opens a feeder on a path, gives it symbols and reads back their place, rotation or scale. The
// tests of cutting also draw the feeder into a recorder through pieces(), which keeps just the x
// of both ends of a piece and so serves horizontal wires. At scale 1 the symbol block is 1 unit
// long and cuts half a unit to either side of its position.
class DrawTest : public FeederTest {
  protected:
    // The wire pieces drawn: two-point polylines without a normal, in order.
    static std::vector<std::pair<double, double>> pieces(oneLineConnection* feeder) {
        qv::gi::RecordingWorldDraw draw;
        feeder->subWorldDraw(&draw);
        std::vector<std::pair<double, double>> result;
        for (const qv::gi::Primitive& p : draw.primitives())
            if (p.kind == qv::gi::Primitive::Kind::Polyline && p.depth == 0 && p.points.size() == 2)
                result.emplace_back(p.points[0].x, p.points[1].x);
        return result;
    }
};

TEST_F(DrawTest, WireIsCutAtTheOcpAndAtBreaksInTheirOrderAlongIt) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {20, 0, 0}})));
    feeder->setOCPBlock(symbol, true);                     // 4.5 to 5.5
    ASSERT_TRUE(feeder->insertBreak({12, 1, 0}, symbol));  // 11.5 to 12.5
    ASSERT_TRUE(feeder->insertBreak({2, 1, 0}, symbol));   // before the OCP: 1.5 to 2.5
    auto drawn = pieces(feeder.feeder);
    // The break at 2 was inserted last but cuts first, so the result must not depend on the order
    // of insertion.
    std::vector<std::pair<double, double>> expected = {
        {0, 1.5}, {2.5, 4.5}, {5.5, 11.5}, {12.5, 20}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(drawn[i].second, expected[i].second, 1e-9) << i;
    }
    AcDbVoidPtrArray entities;
    ASSERT_EQ(feeder->explode(entities), Acad::eOk);
    int lines = 0, blocks = 0;
    // The exploded entities belong to the caller, so they are deleted here once counted: one line
    // per wire piece, one block reference for the OCP and for each of the two breaks.
    for (void* p : entities) {
        auto* entity = static_cast<AcDbEntity*>(p);
        lines += AcDbLine::cast(entity) != nullptr;
        blocks += AcDbBlockReference::cast(entity) != nullptr;
        delete entity;
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(blocks, 3);
}

TEST_F(DrawTest, HiddenOcpDoesNotCutAndShortPiecesAreLeftOut) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {20, 0, 0}})));
    feeder->setOCPBlock(symbol, true);
    feeder->setOCPBlock(AcDbObjectId::kNull, false);
    ASSERT_TRUE(feeder->insertBreak({0.505, 0, 0}, symbol));  // IN 0.005 from the start
    // The break spans 0.005 to 1.005, and the piece of 0.005 before it is too short to be drawn. A
    // visible OCP at 5 would have cut the rest in two.
    auto drawn = pieces(feeder.feeder);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].first, 1.005, 1e-9);
    EXPECT_NEAR(drawn[0].second, 20.0, 1e-9);
}

TEST_F(DrawTest, SymbolLongerThanItsSegmentIsCentredOnIt) {
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}})));
    ASSERT_TRUE(feeder->insertBreak({10.2, 0.3, 0}, symbol));
    const CWireBlock& wireBlock = *feeder->getBreaks()[0];
    EXPECT_EQ(wireBlock.segment, 1);
    expectNear(wireBlock.block->position(), {10, 0.25, 0});
}

TEST_F(DrawTest, TerminalSymbolWithoutAnInPointLeavesTheOcpOnItsWire) {
    OpenFeeder feeder(addFeeder(points({{100, 50, 0}, {120, 50, 0}})));
    // The path lies away from the origin, so a missing IN point taken as (0,0,0) would pull the
    // OCP off 105, a quarter along the 20 units.
    feeder->setStartBlock(plain);
    feeder->setOCPBlock(symbol, true);
    expectNear(feeder->getOCPBlock().block->position(), {105, 50, 0});
    feeder->setEndBlock(plain);
    feeder->fitOCPBlock();
    expectNear(feeder->getOCPBlock().block->position(), {105, 50, 0});
}

TEST_F(DrawTest, SymbolWithoutConnectionPointsTurnsAlongItsSegmentOnce) {
    OpenFeeder feeder(addFeeder(points({{0, 10, 0}, {0, 0, 0}})));
    feeder->setOCPBlock(plain, true);
    const AcDbBlockReference* block = feeder->getOCPBlock().block;
    double turned = block->rotation();
    EXPECT_NEAR(std::fmod(turned, 2 * PI), feeder->getSegmentAngle(0), 1e-9);
    // Fitting again must not add the angle of the segment to a block that is already turned.
    feeder->fitOCPBlock();
    feeder->fitOCPBlock();
    EXPECT_NEAR(block->rotation(), turned, 1e-9);
}

TEST_F(DrawTest, NewBlocksTakeTheFeederScale) {
    db_->setDimscale(48.0);
    OpenFeeder feeder(addFeeder(points({{0, 0, 0}, {200, 0, 0}})));
    // Set before the blocks are made, and different from the drawing's 48, so a 2.0 below can only
    // come from the feeder.
    feeder->setBlockScale(2.0);
    feeder->setOCPBlock(symbol, true);
    feeder->setStartBlock(symbol);
    ASSERT_TRUE(feeder->insertBreak({100, 0, 0}, symbol));
    EXPECT_EQ(feeder->getOCPBlock().block->scaleFactors().sx, 2.0);
    EXPECT_EQ(feeder->getStartBlock()->scaleFactors().sx, 2.0);
    EXPECT_EQ(feeder->getBreaks()[0]->block->scaleFactors().sx, 2.0);
}

}  // namespace
