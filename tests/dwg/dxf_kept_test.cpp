// DXF files from other programs: the entities beyond the first few read as the host's own, the
// rest kept whole, and a round trip through the drawing file and back to DXF losing none.
#include <fstream>
#include <map>

#include "ezdxf.h"
#include "fixture.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbents_curves.h"
#include "platform/host/dbkept.h"
#include "platform/host/gi.h"
#include "platform/host/plot.h"

namespace {

using qv::ezdxf::python;
using qv::ezdxf::run;

std::string script(const char* name) { return std::string(QV_SOURCE_DIR) + "/tests/dwg/data/" + name; }

// Entities of model space and of each block by class name (a kept entity by its type).
std::map<std::string, int> classes(AcDbDatabase& db) {
    std::map<std::string, int> out;
    for (const AcDbObjectId& id : db.qvObjects()) {
        if (id.isErased() || !id.slot()->object) continue;
        auto* e = AcDbEntity::cast(id.slot()->object);
        if (!e || !AcDbBlockTableRecord::cast(e->ownerId().isValid() ? e->ownerId().slot()->object : nullptr)) continue;
        auto* kept = AcDbKeptEntity::cast(e);
        e->qvBeginRead();
        ++out[kept ? "kept " + kept->qvRecord().type : e->isA()->name()];
        e->qvEndRead();
    }
    return out;
}

class DxfKept : public DrawingTest {};

TEST_F(DxfKept, RoundTripKeepsEveryEntityOfEverySpace) {
    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    ASSERT_EQ(run(python() + " " + script("every_entity.py") + " " + path("in.dxf") + " 2>&1"), "");
    const std::string before = run(python() + " " + script("count_entities.py") + " " + path("in.dxf") + " 2>&1");
    ASSERT_NE(before.find("SYMBOLS 3DFACE=1 ARC=2"), std::string::npos) << before;

    qv::cmdline::take();
    {
        AcDbDatabase in(false, true);
        ASSERT_EQ(in.readDwgFile(path("in.dxf").c_str()), Acad::eOk) << in.lastFileError();
        const std::string said = qv::cmdline::take();
        EXPECT_NE(said.find("7 entities kept but not drawn (2 3DFACE, 1 IMAGE, 2 RAY, 2 XLINE)"), std::string::npos)
            << said;
        auto c = classes(in);
        EXPECT_EQ(c["AcDbArc"], 4);
        EXPECT_EQ(c["AcDbEllipse"], 2);
        EXPECT_EQ(c["AcDbSpline"], 4);
        EXPECT_EQ(c["AcDbPoint"], 2);
        EXPECT_EQ(c["AcDbSolid"], 2);
        EXPECT_EQ(c["AcDbHatch"], 4);
        EXPECT_EQ(c["kept 3DFACE"], 2);
        EXPECT_EQ(c["kept IMAGE"], 1);
        ASSERT_EQ(in.saveAs(path("x.qvd").c_str()), Acad::eOk);
    }
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("x.qvd").c_str()), Acad::eOk) << back.lastFileError();
    ASSERT_EQ(back.dxfOut(path("y.dxf").c_str()), Acad::eOk);
    const std::string after = run(python() + " " + script("count_entities.py") + " " + path("y.dxf") + " 2>&1");
    EXPECT_EQ(after, before);

    // The image still finds its definition, and the geometry came through.
    std::ofstream(path("check.py")) << "import ezdxf\n"
                                       "doc = ezdxf.readfile('" + path("y.dxf") + "')\n"
                                       "m = doc.modelspace()\n"
                                       "i = m.query('IMAGE')[0]\n"
                                       "print('image', i.image_def.dxf.filename)\n"
                                       "a = m.query('ARC')[0]\n"
                                       "print('arc', a.dxf.layer, a.dxf.color, round(a.dxf.radius, 6), round(a.dxf.start_angle, 6), round(a.dxf.end_angle, 6))\n"
                                       "b = m.query('ARC')[1]\n"
                                       "print('ocs', tuple(round(v, 6) for v in b.dxf.center), tuple(b.dxf.extrusion))\n"
                                       "h = m.query('HATCH')\n"
                                       "print('hatch', h[0].dxf.solid_fill, len(h[0].paths), h[1].dxf.pattern_name, len(h[1].paths[0].edges))\n"
                                       "s = m.query('SPLINE')\n"
                                       "print('spline', len(s[0].control_points), len(s[1].fit_points))\n"
                                       "print('ray', tuple(m.query('RAY')[0].dxf.unit_vector))\n";
    const std::string out = run(python() + " " + path("check.py") + " 2>&1");
    EXPECT_NE(out.find("image plan.png"), std::string::npos) << out;
    EXPECT_NE(out.find("arc A-DOOR 3 3.0 10.0 100.0"), std::string::npos) << out;
    EXPECT_NE(out.find("ocs (0.0, 0.0, 2.0) (0.0, 0.0, -1.0)"), std::string::npos) << out;
    EXPECT_NE(out.find("hatch 1 2 ANSI31 4"), std::string::npos) << out;
    EXPECT_NE(out.find("spline 4 4"), std::string::npos) << out;
    EXPECT_NE(out.find("ray (0.7071"), std::string::npos) << out;
}

}  // namespace
