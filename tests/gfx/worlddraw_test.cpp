// The recorded world draw of each standard entity, and what the recorder keeps of traits,
// markers, model transforms and nested drawables.
#include <cmath>
#include <functional>
#include <memory>

#include "dwg/fixture.h"
#include "gfx/blocks.h"
#include "platform/host/gi.h"

namespace {

using qv::gi::Primitive;
using Kind = Primitive::Kind;

struct EntityCase {
    const char* name;
    std::function<AcDbEntity*()> make;
    Kind kind;
    std::size_t points;      // points of the first primitive
    AcGePoint3d first, last;  // its first and last point
    const char* text;
};

class WorldDraw : public DrawingTest {};

TEST_F(WorldDraw, EachStandardEntity) {
    const EntityCase cases[] = {
        {"line", [] { return new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(4, 6, 0)); }, Kind::Polyline, 2,
         {1, 2, 0}, {4, 6, 0}, ""},
        {"circle", [] { return new AcDbCircle(AcGePoint3d(5, 5, 1), AcGeVector3d::kZAxis, 2); }, Kind::Circle, 1,
         {5, 5, 1}, {5, 5, 1}, ""},
        {"closed lightweight polyline",
         [] {
             auto* p = new AcDbPolyline();
             p->addVertexAt(0, AcGePoint2d(0, 0));
             p->addVertexAt(1, AcGePoint2d(4, 0));
             p->addVertexAt(2, AcGePoint2d(4, 3));
             p->setClosed(true);
             p->setElevation(2);
             return p;
         },
         Kind::Polyline, 4, {0, 0, 2}, {0, 0, 2}, ""},
        {"old-style polyline",
         [] {
             AcGePoint3dArray pts;
             pts.append(AcGePoint3d(0, 0, 0));
             pts.append(AcGePoint3d(2, 0, 0));
             pts.append(AcGePoint3d(2, 2, 0));
             return new AcDb2dPolyline(AcDb::k2dSimplePoly, pts);
         },
         Kind::Polyline, 3, {0, 0, 0}, {2, 2, 0}, ""},
        {"text", [] { return new AcDbText(AcGePoint3d(3, 4, 0), "Panel A", AcDbObjectId::kNull, 0.5, 0.0); },
         Kind::Text, 1, {3, 4, 0}, {3, 4, 0}, "Panel A"},
        {"leader",
         [] {
             auto* l = new AcDbLeader();
             l->appendVertex(AcGePoint3d(0, 0, 0));
             l->appendVertex(AcGePoint3d(1, 1, 0));
             l->appendVertex(AcGePoint3d(3, 1, 0));
             return l;
         },
         Kind::Polyline, 3, {0, 0, 0}, {3, 1, 0}, ""},
        {"multi-line text",
         [] {
             auto* m = new AcDbMText();
             m->setContents("ROOM 101");
             m->setTextHeight(1.0);
             m->setLocation(AcGePoint3d(0, 10, 0));
             return m;
         },
         Kind::Text, 1, {0, 9, 0}, {0, 9, 0}, "ROOM 101"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<AcDbEntity> e(c.make());
        auto prims = qv::gi::record(e.get());
        ASSERT_FALSE(prims.empty()) << c.name;
        const Primitive& p = prims[0];
        EXPECT_EQ(p.kind, c.kind) << c.name;
        ASSERT_EQ(p.points.size(), c.points) << c.name;
        EXPECT_TRUE(p.points.front().isEqualTo(c.first)) << c.name;
        EXPECT_TRUE(p.points.back().isEqualTo(c.last)) << c.name;
        EXPECT_EQ(p.text, c.text) << c.name;
        EXPECT_EQ(p.depth, 0) << c.name;
    }
}

// A block reference draws its block's entities through the reference's transform, one level
// deep, with the traits the host gives them; then its attributes.
TEST_F(WorldDraw, BlockReferenceDrawsItsContentsPlaced) {
    AcDbObjectId red = addLayer("RED");
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    auto* circle = new AcDbCircle(AcGePoint3d(0, 1, 0), AcGeVector3d::kZAxis, 0.5);
    circle->setLayer(red);
    circle->setColorIndex(4);
    AcDbObjectId blockId = makeBlock(db_, "SWITCH", {line, circle});
    auto* ref = new AcDbBlockReference(AcGePoint3d(10, 5, 0), blockId);
    ref->setRotation(M_PI / 2);
    ref->setScaleFactors(AcGeScale3d(2.0));
    ref->setLayer(red);
    AcDbObjectId refId = add(ref);
    AcDbEntity* opened = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(opened, refId, AcDb::kForRead), Acad::eOk);
    qv::gi::RecordingWorldDraw w;
    w.drawEntity(opened, opened->layerId(), opened->colorIndex());
    opened->close();
    const auto& prims = w.primitives();
    ASSERT_EQ(prims.size(), 2u);
    // The line (on layer "0") turned a quarter, doubled and moved: it takes the reference's layer.
    EXPECT_TRUE(prims[0].points[0].isEqualTo(AcGePoint3d(10, 5, 0)));
    EXPECT_TRUE(prims[0].points[1].isEqualTo(AcGePoint3d(10, 7, 0)));
    EXPECT_EQ(prims[0].layerId, red);
    EXPECT_EQ(prims[0].depth, 1);
    // The circle keeps its own layer and colour; its radius is scaled.
    EXPECT_EQ(prims[1].kind, Kind::Circle);
    EXPECT_TRUE(prims[1].points[0].isEqualTo(AcGePoint3d(8, 5, 0)));
    EXPECT_NEAR(prims[1].radius, 1.0, 1e-12);
    EXPECT_EQ(prims[1].color, 4);
    EXPECT_EQ(w.transformDepth(), 0);
}

// A drawable of the kind custom entities are: traits, markers, nested transforms and a nested
// drawable.
class Probe : public AcGiDrawable {
public:
    AcGiDrawable* inner = nullptr;
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) override {
        AcGePoint3d seg[2] = {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)};
        w->subEntityTraits().setColor(1);
        w->subEntityTraits().setSelectionMarker(7);
        w->geometry().polyline(2, seg);
        AcGeVector3d up = AcGeVector3d::kZAxis;
        w->geometry().polyline(2, seg, &up, 9);
        w->geometry().pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(0, 10, 0)));
        w->geometry().pushModelTransform(AcGeMatrix3d::scaling(3.0));
        w->geometry().polyline(2, seg);
        if (inner) w->geometry().draw(inner);
        w->geometry().popModelTransform();
        w->geometry().popModelTransform();
        w->geometry().popModelTransform();  // one too many: ignored
        w->geometry().polyline(2, seg);
        return true;
    }
};

TEST(Recorder, KeepsTraitsMarkersTransformsAndNesting) {
    AcDbLine inner(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0));
    Probe probe;
    probe.inner = &inner;
    auto prims = qv::gi::record(&probe);
    ASSERT_EQ(prims.size(), 5u);
    EXPECT_EQ(prims[0].color, 1);
    EXPECT_EQ(prims[0].marker, 7);          // the traits' marker
    EXPECT_FALSE(prims[0].hasNormal);
    EXPECT_EQ(prims[1].marker, 9);          // the primitive's own marker wins
    EXPECT_TRUE(prims[1].hasNormal);
    EXPECT_TRUE(prims[2].points[1].isEqualTo(AcGePoint3d(3, 10, 0)));  // both transforms, nested
    EXPECT_EQ(prims[3].depth, 1);           // the nested line, through the same transforms
    EXPECT_TRUE(prims[3].points[1].isEqualTo(AcGePoint3d(0, 13, 0)));
    EXPECT_TRUE(prims[4].points[1].isEqualTo(AcGePoint3d(1, 0, 0)));  // balanced again

    // With a sink the primitives are handed over, not kept.
    qv::gi::RecordingWorldDraw w;
    int seen = 0;
    w.setSink([&](const Primitive&) { ++seen; });
    probe.worldDraw(&w);
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(w.primitives().empty());
}

}  // namespace
