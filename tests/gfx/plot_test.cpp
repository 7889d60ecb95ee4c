// Plotting a small drawing: the plotted primitives against the expected geometry, the colours,
// the layers that are not plotted, and the SVG picture itself.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "dwg/fixture.h"
#include "gfx/blocks.h"
#include "platform/host/plot.h"

namespace {

using qv::plot::Item;
using qv::plot::Rgb;

class Plot : public DrawingTest {
protected:
    // A line on layer "0" (colour 7), a red circle, a polyline on a blue layer (ByLayer), a
    // rotated text, an entity on a layer that is off, and a block reference of a block whose
    // line is ByBlock.
    void build() {
        blue_ = addLayer("BLUE");
        off_ = addLayer("HIDDEN");
        setLayer(blue_, [](AcDbLayerTableRecord* l) { l->setColorIndex(5); });
        setLayer(off_, [](AcDbLayerTableRecord* l) { l->setIsOff(true); });
        add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
        auto* circle = new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2);
        circle->setColorIndex(1);
        add(circle);
        auto* pline = new AcDbPolyline();
        pline->addVertexAt(0, AcGePoint2d(0, 10));
        pline->addVertexAt(1, AcGePoint2d(10, 10));
        pline->addVertexAt(2, AcGePoint2d(10, 12));
        pline->setLayer(blue_);
        add(pline);
        add(new AcDbText(AcGePoint3d(2, 2, 0), "A<B", AcDbObjectId::kNull, 1.0, M_PI / 2));
        auto* hidden = new AcDbLine(AcGePoint3d(-50, -50, 0), AcGePoint3d(-40, -50, 0));
        hidden->setLayer(off_);
        add(hidden);

        auto* tick = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
        tick->setColorIndex(0);
        AcDbObjectId blockId = makeBlock(db_, "TICK", {tick});
        auto* ref = new AcDbBlockReference(AcGePoint3d(20, 0, 0), blockId);
        ref->setColorIndex(3);
        add(ref);
    }
    template <class F>
    void setLayer(AcDbObjectId id, F f) {
        AcDbLayerTableRecord* l = nullptr;
        ASSERT_EQ(acdbOpenObject(l, id, AcDb::kForWrite), Acad::eOk);
        f(l);
        l->close();
    }
    AcDbObjectId blue_, off_;
};

TEST(PlotColours, IndexColoursMatchTheHostsTable) {
    struct Case {
        int index;
        Rgb rgb;
    } cases[] = {
        {1, {255, 0, 0}},     {2, {255, 255, 0}},   {3, {0, 255, 0}},   {5, {0, 0, 255}},
        {7, {255, 255, 255}}, {8, {128, 128, 128}}, {10, {255, 0, 0}},  {11, {255, 128, 128}},
        {30, {255, 128, 0}},  {40, {255, 191, 0}},  {250, {51, 51, 51}}, {255, {255, 255, 255}},
        {0, {255, 255, 255}}, {256, {255, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::plot::aciToRgb(c.index), c.rgb) << c.index;
}

TEST_F(Plot, PrimitivesMatchTheDrawing) {
    build();
    auto items = qv::plot::plotItems(db_);
    // Model-space order; the entity on the layer that is off is not plotted.
    ASSERT_EQ(items.size(), 5u);
    const Rgb black{0, 0, 0}, red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};

    EXPECT_EQ(items[0].kind, Item::Kind::Polyline);
    ASSERT_EQ(items[0].points.size(), 2u);
    EXPECT_EQ(items[0].points[1], AcGePoint2d(10, 0));
    EXPECT_EQ(items[0].color, black);  // colour 7 plots black on white paper
    EXPECT_EQ(items[0].layer, "0");

    EXPECT_EQ(items[1].kind, Item::Kind::Circle);
    EXPECT_EQ(items[1].points[0], AcGePoint2d(5, 5));
    EXPECT_DOUBLE_EQ(items[1].radius, 2.0);
    EXPECT_EQ(items[1].color, red);

    EXPECT_EQ(items[2].kind, Item::Kind::Polyline);
    EXPECT_EQ(items[2].points.size(), 3u);
    EXPECT_EQ(items[2].color, blue);  // ByLayer
    EXPECT_EQ(items[2].layer, "BLUE");

    EXPECT_EQ(items[3].kind, Item::Kind::Text);
    EXPECT_EQ(items[3].text, "A<B");
    EXPECT_DOUBLE_EQ(items[3].height, 1.0);
    EXPECT_NEAR(items[3].rotation, M_PI / 2, 1e-12);
    EXPECT_EQ(items[3].points[0], AcGePoint2d(2, 2));

    // The block's ByBlock line takes the reference's colour and is placed by it.
    EXPECT_EQ(items[4].kind, Item::Kind::Polyline);
    EXPECT_EQ(items[4].points[0], AcGePoint2d(20, 0));
    EXPECT_EQ(items[4].points[1], AcGePoint2d(21, 0));
    EXPECT_EQ(items[4].color, green);

    AcGePoint2d min, max;
    ASSERT_TRUE(qv::plot::plotExtents(db_, min, max));
    EXPECT_EQ(min, AcGePoint2d(0, 0));
    EXPECT_EQ(max, AcGePoint2d(21, 12));
}

// The picture: the view fits the extents with y up (drawing y 12 at the top margin), each
// primitive is one element, and the text is escaped and rotated.
TEST_F(Plot, SvgPictureShowsTheDrawingWithYUp) {
    build();
    std::string file = path("plot.svg"), error;
    ASSERT_TRUE(qv::plot::writeSvg(db_, file, error)) << error;
    if (const char* keep = std::getenv("QV_KEEP_PLOT")) std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

    // 1000 pixels for the 21 units of width, 20 pixels of margin.
    double s = 1000.0 / 21.0;
    auto px = [&](double x) { return x * s + 20; };
    auto py = [&](double y) { return (12 - y) * s + 20; };
    char expected[200];
    std::snprintf(expected, sizeof expected, "<polyline stroke=\"#000000\" points=\"%.3f,%.3f %.3f,%.3f\"/>", px(0), py(0), px(10), py(0));
    EXPECT_NE(svg.find(expected), std::string::npos) << expected << "\n" << svg;
    std::snprintf(expected, sizeof expected, "<circle stroke=\"#ff0000\" cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\"/>", px(5), py(5), 2 * s);
    EXPECT_NE(svg.find(expected), std::string::npos) << expected;
    std::snprintf(expected, sizeof expected, "transform=\"translate(%.3f %.3f) rotate(-90.0000) scale(0.7300 1)\">A&lt;B</text>", px(2), py(2));
    EXPECT_NE(svg.find(expected), std::string::npos) << expected;
    std::regex element("<(polyline|circle|text) ");
    EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), element), std::sregex_iterator()), 5);
    EXPECT_NE(svg.find("viewBox=\"0 0 1040.000"), std::string::npos);
}

TEST_F(Plot, AnUnwritablePictureFailsAndLeavesNothing) {
    build();
    std::string error;
    EXPECT_FALSE(qv::plot::writeSvg(db_, path("no/such/folder/plot.svg"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(qv::plot::writeSvg(nullptr, path("plot.svg"), error));
    EXPECT_FALSE(std::filesystem::exists(path("plot.svg")));
}

// qvhost plots a saved drawing; a drawing it cannot read fails with a message.
TEST_F(Plot, QvhostPlotsASavedDrawing) {
    build();
    ASSERT_EQ(db_->saveAs(path("saved.qvd").c_str()), Acad::eOk);
    std::string host = std::string(QV_BIN_DIR) + "/qvhost";
    std::string ok = host + " plot " + path("saved.qvd") + " " + path("saved.svg") + " 2>" + path("err.txt");
    EXPECT_EQ(std::system(ok.c_str()), 0);
    std::ifstream in(path("saved.svg"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<circle stroke=\"#ff0000\""), std::string::npos);
    std::string bad = host + " plot " + path("missing.qvd") + " " + path("x.svg") + " 2>" + path("err.txt");
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path("x.svg")));
}

}  // namespace
