// What a plot of a small one-line diagram holds, primitive by primitive: a panel with its bus on
// a red layer and a label on a blue one, and a block symbol below it.
#include "platform/host/plot.h"
#include "fixture.h"

namespace {

class OneLinePlot : public OneLineTest {};

TEST_F(OneLinePlot, PanelBusBlockAndLabelsPlotWhereTheyBelongInTheirColours) {
    // The bus and the labels get layers with different colours, 1 and 5, so each plotted item can
    // be traced to the layer it took its colour from.
    AcDbObjectId bus = addColoredLayer("BUS", 1);
    AcDbObjectId text = addColoredLayer("TEXT", 5);
    auto* panel = new oneLinePanel(AcGePoint3d(0, 10, 0), AcGePoint3d(40, 20, 0), {}, {}, {});
    panel->setBusLayerId(bus);
    panel->setLabelLayerId(text);
    panel->setTextHeight(2.0);
    // The empty key ties the label to no column, so the plotted text is just the prefix "MSB".
    panel->addLabel("", "MSB", "", AcGePoint3d(45, 20, 0));
    add(panel);
    add(new oneLineBlock(AcGePoint3d(20, 0, 0), makeSymbol("sym", {{"IN", AcGePoint3d(0, 0, 0)}})));

    std::vector<qv::plot::Item> items = qv::plot::plotItems(db_);
    // An ASSERT, because items up to index 6 are read below and a shorter list would be read past
    // its end.
    ASSERT_EQ(items.size(), 7u) << "four edges, the bus, the label, the block's line";
    const qv::plot::Rgb black{0, 0, 0}, red = qv::plot::aciToRgb(1), blue = qv::plot::aciToRgb(5);
    struct Expected {
        qv::plot::Item::Kind kind;
        AcGePoint2d first, last;
        qv::plot::Rgb color;
    };
    using K = qv::plot::Item::Kind;
    // The items are expected in drawing order, the edges counterclockwise from the top right
    // corner. On this 40 by 10 panel the bus is inset by 2.5 at both ends and lies at y 15,
    // halfway up.
    const Expected expected[] = {
        {K::Polyline, {40, 20}, {0, 20}, black},   {K::Polyline, {0, 20}, {0, 10}, black},
        {K::Polyline, {0, 10}, {40, 10}, black},   {K::Polyline, {40, 10}, {40, 20}, black},
        {K::Polyline, {2.5, 15}, {37.5, 15}, red},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, expected[i].kind);
        EXPECT_TRUE(items[i].points.front().isEqualTo(expected[i].first));
        EXPECT_TRUE(items[i].points.back().isEqualTo(expected[i].last));
        EXPECT_EQ(items[i].color, expected[i].color);
    }
    EXPECT_EQ(items[5].kind, K::Text);
    EXPECT_EQ(items[5].text, "MSB");
    EXPECT_DOUBLE_EQ(items[5].height, 2.0);
    EXPECT_EQ(items[5].color, blue);
    EXPECT_EQ(items[5].layer, "TEXT");
    EXPECT_NEAR(items[5].points.front().x, 45.0, 1e-9);
    EXPECT_LT(items[5].points.front().y, 20.0) << "the text hangs below its top-left location";
    EXPECT_EQ(items[6].kind, K::Polyline);
    // The symbol's line starts at the block's insertion point and runs two units down.
    EXPECT_TRUE(items[6].points.front().isEqualTo(AcGePoint2d(20, 0)));
    EXPECT_TRUE(items[6].points.back().isEqualTo(AcGePoint2d(20, -2)));
}

}  // namespace
