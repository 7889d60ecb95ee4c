// Arcs, ellipses, splines, points, 2D solids and hatches: what they draw follows every
// transform (a mirror included), a solid hatch is plotted filled with its islands open, and
// selections find them and the entities kept whole.
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "dwg/fixture.h"
#include "platform/host/dbents_curves.h"
#include "platform/host/dbkept.h"
#include "platform/host/gi.h"
#include "platform/host/plot.h"
#include "platform/host/selection.h"
#include "platform/geom/plane.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

AcDbHatch::Data squareWithIsland() {
    AcDbHatch::Data d;
    AcDbHatch::Path outer;
    outer.flags = 1 | 2;
    outer.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    d.paths.push_back(outer);
    // An island of edges: a half circle clockwise under (7,5)-(3,5), a half ellipse clockwise
    // back over it; and one of a spline and a line.
    AcDbHatch::Path island;
    island.flags = 0;
    AcDbHatch::Edge arc;
    arc.type = AcDbHatch::Edge::kCircArc;
    arc.a = AcGePoint2d(5, 5);
    arc.radius = 2;
    arc.start = 0;
    arc.end = kPi;
    arc.ccw = false;
    AcDbHatch::Edge ell;
    ell.type = AcDbHatch::Edge::kEllipArc;
    ell.a = AcGePoint2d(5, 5);
    ell.b = AcGePoint2d(2, 0);
    ell.radius = 0.5;
    ell.start = -kPi;
    ell.end = 0;
    ell.ccw = false;
    island.edges = {arc, ell};
    d.paths.push_back(island);
    AcDbHatch::Path other;
    other.flags = 0;
    AcDbHatch::Edge spl;
    spl.type = AcDbHatch::Edge::kSpline;
    spl.degree = 2;
    spl.knots = {0, 0, 0, 1, 1, 1};
    spl.controlPoints = {AcGePoint2d(8, 8), AcGePoint2d(9, 8), AcGePoint2d(9, 9)};
    AcDbHatch::Edge back;
    back.a = AcGePoint2d(9, 9);
    back.b = AcGePoint2d(8, 8);
    other.edges = {spl, back};
    d.paths.push_back(other);
    return d;
}

// Every point an entity draws, in world terms.
std::vector<AcGePoint3d> drawn(AcDbEntity* e) {
    std::vector<AcGePoint3d> out;
    for (const auto& p : qv::gi::record(e)) out.insert(out.end(), p.points.begin(), p.points.end());
    return out;
}

// The farthest any point of a lies from the polyline through b, and the other way round: what
// an entity draws after a transform must be what it drew, transformed (a mirror runs an arc the
// other way, so the order of the points may differ).
double distanceToPath(const AcGePoint3d& p, const std::vector<AcGePoint3d>& path) {
    double best = 1e300;
    for (std::size_t i = 0; i < path.size(); ++i) {
        best = std::min(best, p.distanceTo(path[i]));
        if (i + 1 == path.size()) break;
        AcGeVector3d d = path[i + 1] - path[i];
        double len2 = d.lengthSqrd();
        if (len2 == 0) continue;
        double t = std::clamp((p - path[i]).dotProduct(d) / len2, 0.0, 1.0);
        best = std::min(best, p.distanceTo(path[i] + d * t));
    }
    return best;
}
double gap(const std::vector<AcGePoint3d>& a, const std::vector<AcGePoint3d>& b) {
    double worst = 0;
    for (const auto& p : a) worst = std::max(worst, distanceToPath(p, b));
    for (const auto& p : b) worst = std::max(worst, distanceToPath(p, a));
    return worst;
}

TEST(Curves, WhatTheyDrawFollowsEveryTransform) {
    const std::pair<const char*, std::function<AcDbEntity*()>> entities[] = {
        {"arc", [] { return new AcDbArc(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 3, 0.2, 2.0); }},
        {"arc about -z", [] { return new AcDbArc(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 0, -1), 1, 0, 1.5); }},
        {"elliptical arc", [] { return new AcDbEllipse(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 1, 0), 0.5, 0.2, 2.5); }},
        {"spline", [] {
             AcDbSpline::Data d;
             d.knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
             d.controlPoints = {{0, 0, 0}, {2, 3, 0}, {5, 1, 0}, {8, 4, 0}, {9, 0, 0}};
             d.weights = {1, 2, 1, 0.5, 1};
             return new AcDbSpline(d);
         }},
        {"point", [] { return new AcDbPoint(AcGePoint3d(7, 8, 9)); }},
        {"solid", [] { return new AcDbSolid({0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0}); }},
        {"hatch", [] { return new AcDbHatch(squareWithIsland()); }},
    };
    const std::pair<const char*, AcGeMatrix3d> transforms[] = {
        {"move", AcGeMatrix3d::translation(AcGeVector3d(10, -4, 2))},
        {"rotate", AcGeMatrix3d::rotation(0.7, AcGeVector3d::kZAxis, AcGePoint3d(3, 1, 0))},
        {"scale", AcGeMatrix3d::scaling(2.5, AcGePoint3d(1, 1, 0))},
        {"mirror", AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(2, 0, 0), AcGeVector3d(1, 0.3, 0)))},
        {"tilt", AcGeMatrix3d::rotation(0.5, AcGeVector3d::kXAxis)},
    };
    for (const auto& [name, make] : entities) {
        for (const auto& [how, m] : transforms) {
            std::unique_ptr<AcDbEntity> e(make());
            std::vector<AcGePoint3d> expected = drawn(e.get());
            ASSERT_FALSE(expected.empty()) << name;
            for (auto& p : expected) p.transformBy(m);
            ASSERT_EQ(e->transformBy(m), Acad::eOk) << name << " " << how;
            EXPECT_LT(gap(drawn(e.get()), expected), 0.05) << name << " " << how;
        }
    }
}

TEST(Curves, SplinesAreDrawnThroughTheirEnds) {
    AcDbSpline::Data d;
    d.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    d.controlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    AcDbSpline s(d);
    auto pts = drawn(&s);
    ASSERT_GT(pts.size(), 8u);  // a fine polyline, not the control frame
    EXPECT_LT(pts.front().distanceTo(AcGePoint3d(0, 0, 0)), 1e-9);
    EXPECT_LT(pts.back().distanceTo(AcGePoint3d(4, 0, 0)), 1e-9);
    EXPECT_LT(distanceToPath(AcGePoint3d(2, 1.5, 0), pts), 1e-3);  // the curve's middle

    d.knots.pop_back();
    EXPECT_EQ(s.setData(d), Acad::eInvalidInput);
}

class CurvesInADrawing : public DrawingTest {};

TEST_F(CurvesInADrawing, ASolidHatchIsPlottedFilledWithItsIslandOpen) {
    add(new AcDbHatch(squareWithIsland()));
    auto items = qv::plot::plotItems(db_);
    ASSERT_EQ(items.size(), 4u);  // the fill, then its three loops
    EXPECT_TRUE(items[0].filled);
    EXPECT_FALSE(items[1].filled);
    // The island is part of the one filled outline (so that the even-odd rule leaves it open).
    const auto& fill = items[0].points;
    EXPECT_TRUE(std::any_of(fill.begin(), fill.end(), [](const AcGePoint2d& p) { return p.distanceTo(AcGePoint2d(5, 3)) < 1e-6; }));
    std::string error;
    ASSERT_TRUE(qv::plot::writeSvg(db_, path("p.svg"), error)) << error;
    std::stringstream svg;
    svg << std::ifstream(path("p.svg")).rdbuf();
    EXPECT_NE(svg.str().find("<polygon stroke=\"none\" fill-rule=\"evenodd\""), std::string::npos);

    // A patterned one draws its boundaries.
    auto d = squareWithIsland();
    d.solidFill = false;
    d.patternName = "ANSI31";
    AcDbHatch lines(d);
    auto prims = qv::gi::record(&lines);
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_FALSE(prims[0].filled);
}

TEST_F(CurvesInADrawing, SelectionsFindThemAndTheKeptEntities) {
    qv::db::KeptRecord ray{"RAY", {{100, "AcDbEntity", {}}, {8, "0", {}}, {100, "AcDbRay", {}}}};
    const AcDbObjectId arc = add(new AcDbArc(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 5, 0, kPi / 2));
    const AcDbObjectId hatch = add(new AcDbHatch(squareWithIsland()));
    const AcDbObjectId kept = add(new AcDbKeptEntity(ray));
    auto ids = [](const char* mode, const void* a, const void* b, const char* type) {
        resbuf* filter = type ? acutBuildList(RTDXF0, type, 0) : nullptr;
        ads_name set;
        std::vector<AcDbObjectId> out;
        if (acedSSGet(mode, a, b, filter, set) == RTNORM) {
            long n = 0;
            acedSSLength(set, &n);
            for (long i = 0; i < n; ++i) {
                ads_name e;
                AcDbObjectId id;
                acedSSName(set, i, e);
                acdbGetObjectId(id, e);
                out.push_back(id);
            }
            acedSSFree(set);
        }
        if (filter) acutRelRb(filter);
        return out;
    };
    // Crossing windows over the arc's middle, over the hatch's island and inside the island.
    ads_point a{23, 3, 0}, b{24, 4, 0};
    EXPECT_EQ(ids("C", a, b, nullptr), std::vector<AcDbObjectId>{arc});
    ads_point c{4.9, 2.9, 0}, d{5.1, 3.1, 0};
    EXPECT_EQ(ids("C", c, d, nullptr), std::vector<AcDbObjectId>{hatch});
    ads_point e{4.9, 4.9, 0}, f{5.1, 5.1, 0};
    EXPECT_EQ(ids("C", e, f, nullptr), std::vector<AcDbObjectId>{});
    EXPECT_EQ(ids("X", nullptr, nullptr, "RAY"), std::vector<AcDbObjectId>{kept});
    EXPECT_EQ(ids("X", nullptr, nullptr, "ARC,HATCH").size(), 2u);
}

}  // namespace
