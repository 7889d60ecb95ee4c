// DXF files from other programs: the entities beyond the first few read as the host's own, the
// rest kept whole, and a round trip through the drawing file and back to DXF losing none.
#include <fstream>
#include <map>
#include <sstream>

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

// QV_SOURCE_DIR is set by the build, so the scripts are found in the source tree whatever
// directory the test runs from.
std::string script(const char* name) { return std::string(QV_SOURCE_DIR) + "/tests/dwg/data/" + name; }

// Entities of model space and of each block by class name (a kept entity by its type).
std::map<std::string, int> classes(AcDbDatabase& db) {
    // A class that occurs nowhere has no entry, so two of these maps compare equal only if the
    // same classes occur the same number of times.
    std::map<std::string, int> out;
    for (const AcDbObjectId& id : db.qvObjects()) {
        // The object list still holds the ids of erased objects, and a slot may have no object;
        // both must go before the cast looks at the object.
        if (id.isErased() || !id.slot()->object) continue;
        auto* e = AcDbEntity::cast(id.slot()->object);
        // Only what a block table record owns directly is counted; an entity owned by another
        // entity is left out. The owner id is tested for validity before its slot is followed.
        if (!e || !AcDbBlockTableRecord::cast(e->ownerId().isValid() ? e->ownerId().slot()->object : nullptr)) continue;
        auto* kept = AcDbKeptEntity::cast(e);
        // A kept entity is entered under the type it had in the file, so two 3DFACE and one IMAGE
        // give "kept 3DFACE" = 2 and "kept IMAGE" = 1 rather than 3 of one host class.
        ++out[kept ? std::string("kept ") + kept->qvType() : e->isA()->name()];
    }
    return out;
}

class DxfKept : public DrawingTest {};

TEST_F(DxfKept, RoundTripKeepsEveryEntityOfEverySpace) {
    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    // Error output is folded into the result, so an empty string means the script ran without
    // printing a warning or a traceback.
    ASSERT_EQ(run(python() + " " + script("every_entity.py") + " " + path("in.dxf") + " 2>&1"), "");
    const std::string before = run(python() + " " + script("count_entities.py") + " " + path("in.dxf") + " 2>&1");
    // Without this check a script that failed the same way both times would give equal texts, and
    // the comparison at the end would pass on two error messages.
    ASSERT_NE(before.find("SYMBOLS 3DFACE=1 ARC=2"), std::string::npos) << before;

    // Whatever earlier work left on the command line is taken first, so that the text taken after
    // the read is the read's own.
    qv::cmdline::take();
    {
        // The first argument asks for no default drawing, as a database about to be filled by
        // readDwgFile needs; the second ties it to no document.
        AcDbDatabase in(false, true);
        ASSERT_EQ(in.readDwgFile(path("in.dxf").c_str()), Acad::eOk) << in.lastFileError();
        const std::string said = qv::cmdline::take();
        // The total covers all the types listed: 2 + 1 + 1 + 2 + 2 = 8.
        EXPECT_NE(said.find("8 entities kept but not drawn (2 3DFACE, 1 DIMENSION, 1 IMAGE, 2 RAY, 2 XLINE)"), std::string::npos)
            << said;
        // These counts run over all spaces and blocks together: the script's SYMBOLS line has two
        // arcs and one 3DFACE, the totals below four and two.
        auto c = classes(in);
        EXPECT_EQ(c["AcDbArc"], 4);
        EXPECT_EQ(c["AcDbEllipse"], 2);
        EXPECT_EQ(c["AcDbSpline"], 4);
        EXPECT_EQ(c["AcDbPoint"], 2 + 3);  // the dimension's block has three
        EXPECT_EQ(c["AcDbSolid"], 2 + 1);  // and its arrow one
        EXPECT_EQ(c["AcDbHatch"], 4);
        EXPECT_EQ(c["kept 3DFACE"], 2);
        EXPECT_EQ(c["kept IMAGE"], 1);
        // Saved as the inner scope ends: the database read from DXF is gone before the next one
        // opens, so what reaches y.dxf can have come only through the drawing file.
        ASSERT_EQ(in.saveAs(path("x.qvd").c_str()), Acad::eOk);
    }
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("x.qvd").c_str()), Acad::eOk) << back.lastFileError();
    ASSERT_EQ(back.dxfOut(path("y.dxf").c_str()), Acad::eOk);
    const std::string after = run(python() + " " + script("count_entities.py") + " " + path("y.dxf") + " 2>&1");
    // The script's whole text is compared, so an entity that moved from one space to another fails
    // here even if the totals agree.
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
                                       "print('ray', tuple(m.query('RAY')[0].dxf.unit_vector))\n"
                                       "print('classes', sorted(c.dxf.name for c in doc.classes if c.dxf.name in ('IMAGE', 'IMAGEDEF')))\n"
                                       "a = doc.audit()\n"
                                       "print('audit', len(a.errors), len(a.fixes))\n";
    const std::string out = run(python() + " " + path("check.py") + " 2>&1");
    EXPECT_NE(out.find("image plan.png"), std::string::npos) << out;
    // Layer, colour, radius, then start and end in degrees; the script rounds to six places, so
    // the last digits lost between degrees and radians do not matter.
    EXPECT_NE(out.find("arc A-DOOR 3 3.0 10.0 100.0"), std::string::npos) << out;
    // The centre is in the arc's own coordinates. With the extrusion pointing down, z = 2 there is
    // z = -2 in the world, so a centre written in world coordinates would show -2.0.
    EXPECT_NE(out.find("ocs (0.0, 0.0, 2.0) (0.0, 0.0, -1.0)"), std::string::npos) << out;
    // The first hatch is solid with two paths, so its hole survived; the second keeps its pattern
    // name and the four edges of its first path.
    EXPECT_NE(out.find("hatch 1 2 ANSI31 4"), std::string::npos) << out;
    // One spline is defined by control points and the other by fit points; four of each must
    // return.
    EXPECT_NE(out.find("spline 4 4"), std::string::npos) << out;
    // 0.7071 is 1/√2, the first part of a unit vector; the match stops there because the script
    // prints the remaining digits unrounded.
    EXPECT_NE(out.find("ray (0.7071"), std::string::npos) << out;
    EXPECT_NE(out.find("classes ['IMAGE', 'IMAGEDEF']"), std::string::npos) << out;
    EXPECT_NE(out.find("audit 0 0"), std::string::npos) << out;  // the kept objects' owners hold
}

}  // namespace

namespace {

// The least a DXF file can be: no header, tables or handles. Each record must end in a line break,
// since the closing group follows it directly.
std::string entities(const std::string& records) {
    return "0\nSECTION\n2\nENTITIES\n" + records + "0\nENDSEC\n0\nEOF\n";
}

// Damaged or odd records: what no host entity can be made of is kept whole, and no count read
// from the file costs more than the file holds.
TEST_F(DxfKept, RecordsThatMakeNoEntityAreKeptWhole) {
    // An empty expected means that no entity is made. The spline has degree 3 and 2 control
    // points, so it needs 2 + 3 + 1 = 6 knots and has 2. The hatches claim up to 2000000000
    // vertices or edges where the file holds one, yet still become hatches.
    struct Case {
        const char* name;
        std::string records;
        const char* expected;  // the class made, or "kept TYPE"
    } cases[] = {
        {"arc of no radius", "0\nARC\n8\n0\n10\n1\n20\n1\n40\n0\n50\n0\n51\n90\n", "kept ARC"},
        {"spline short of knots", "0\nSPLINE\n8\n0\n71\n3\n40\n0\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n", "kept SPLINE"},
        {"ellipse without axes", "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n0\n40\n0.5\n", "kept ELLIPSE"},
        {"hatch of a false path count", "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n999999999\n92\n2\n93\n2000000000\n10\n0\n20\n0\n", "AcDbHatch"},
        {"hatch of a false edge count", "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n2000000000\n72\n1\n10\n0\n20\n0\n11\n1\n21\n0\n", "AcDbHatch"},
        {"orphan vertex", "0\nVERTEX\n8\n0\n10\n0\n20\n0\n", ""},
        {"custom entity of a module not loaded", "0\nQV_ELECROOM\n5\n2A\n330\n1F\n100\nAcDbEntity\n8\nROOMS\n", "kept QV_ELECROOM"},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before it is read; each case overwrites the last one's.
        std::ofstream(path("in.dxf")) << entities(c.records);
        AcDbDatabase db(false, true);
        ASSERT_EQ(db.readDwgFile(path("in.dxf").c_str()), Acad::eOk) << c.name << ": " << db.lastFileError();
        auto made = classes(db);
        if (*c.expected == '\0') {
            EXPECT_TRUE(made.empty()) << c.name;
            continue;
        }
        // The size is tested before the lookup below, because operator[] adds a missing class with
        // a count of 0 and would make the map larger.
        EXPECT_EQ(made.size(), 1u) << c.name;
        EXPECT_EQ(made[c.expected], 1) << c.name;
        // Written back as it came.
        ASSERT_EQ(db.dxfOut(path("out.dxf").c_str()), Acad::eOk);
        AcDbDatabase again(false, true);
        ASSERT_EQ(again.readDwgFile(path("out.dxf").c_str()), Acad::eOk) << c.name;
        EXPECT_EQ(classes(again), made) << c.name;
    }
    // Empties the command line of what these reads printed, so a later test does not find it
    // there.
    qv::cmdline::take();
}

// An entity kept whole survives the edits around it, follows its own layer and colour, and
// keeps its place in its block, through the drawing file and back to DXF.
TEST_F(DxfKept, AKeptEntitySurvivesEditsAroundIt) {
    // The ray lies in block DOOR, the line and the 3DFACE in model space. The 3DFACE names a
    // layer, OLD, for which the file has no layer table.
    std::ofstream(path("in.dxf")) << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOOR\n10\n0\n20\n0\n"
                                     "0\nRAY\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nENDBLK\n0\nENDSEC\n"
                                  << entities("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n"
                                              "0\n3DFACE\n8\nOLD\n62\n3\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                                              "12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n");
    {
        AcDbDatabase db(false, true);
        ASSERT_EQ(db.readDwgFile(path("in.dxf").c_str()), Acad::eOk) << db.lastFileError();
        EXPECT_NE(qv::cmdline::take().find("2 entities kept but not drawn (1 3DFACE, 1 RAY)"), std::string::npos);
        AcDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
        // Copied while the record is open, so the list holds after the close and through the erase
        // below.
        std::vector<AcDbObjectId> ids(ms->qvEntities().begin(), ms->qvEntities().end());
        ms->close();
        ASSERT_EQ(ids.size(), 2u);
        AcDbEntity* line = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(line, ids[0], AcDb::kForWrite), Acad::eOk);
        // The line stood before the 3DFACE, so the kept entity moves up to first place and must
        // still be written with its own groups.
        line->erase();
        line->close();
        AcDbEntity* face = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(face, ids[1], AcDb::kForWrite), Acad::eOk);
        // The host holds a kept entity's groups without knowing its geometry, so a move has to be
        // refused and must leave the coordinates as they were.
        EXPECT_NE(face->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))), Acad::eOk);
        face->setColorIndex(5);
        face->close();
        ASSERT_EQ(db.saveAs(path("x.qvd").c_str()), Acad::eOk);
    }
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("x.qvd").c_str()), Acad::eOk) << back.lastFileError();
    ASSERT_EQ(back.dxfOut(path("y.dxf").c_str()), Acad::eOk);
    std::stringstream text;
    text << std::ifstream(path("y.dxf")).rdbuf();
    const std::string out = text.str();
    EXPECT_EQ(out.find("\nLINE\n"), std::string::npos);
    const auto face = out.find("\n3DFACE\n");
    ASSERT_NE(face, std::string::npos) << out;
    // One match proves three things: the layer is still OLD, the colour went from 3 to the 5 set
    // above, and the first corner's x is 0, not the 1 the refused move would have given.
    EXPECT_NE(out.find("8\nOLD\n62\n5\n10\n0\n", face), std::string::npos) << out.substr(face, 200);
    // The search starts at the BLOCKS section, since the block's name may also stand in a table
    // before it.
    const auto door = out.find("\nDOOR\n", out.find("\nBLOCKS\n"));
    const auto ray = out.find("\nRAY\n");
    ASSERT_NE(ray, std::string::npos);
    EXPECT_LT(door, ray);  // in its block
    EXPECT_LT(ray, out.find("ENDBLK", door));
    EXPECT_NE(out.find("11\n1\n21\n0\n31\n0\n", ray), std::string::npos);
}

}  // namespace
