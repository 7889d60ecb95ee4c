// DXF export read back by a real DXF reader (ezdxf), and DXF block files on the support path.
#include <fstream>

#include "ezdxf.h"
#include "fixture.h"
#include "host/modelspace.h"

namespace {

// A custom entity: what it draws is what the export writes.
class Drawn : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(Drawn)
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) override {
        // One polyline and one circle, so a single Drawn entity adds one LWPOLYLINE and one CIRCLE
        // to the counts the export test expects. Changing what is drawn here changes those totals.
        AcGePoint3d pts[3] = {AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0), AcGePoint3d(5, 5, 0)};
        w->geometry().polyline(3, pts);
        w->geometry().circle(AcGePoint3d(9, 9, 0), 1, AcGeVector3d::kZAxis);
        return true;
    }
};
ACRX_DXF_DEFINE_MEMBERS(Drawn, AcDbEntity, "QV_TEST_DRAWN", "test")

using qv::ezdxf::python;
using qv::ezdxf::run;

class DxfExport : public DrawingTest {};

TEST_F(DxfExport, EzdxfReadsTheDrawing) {
    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    // The class has to be registered with the runtime before an object of it is created and
    // exported; the matching rxUninit ends the test.
    Drawn::rxInit();
    AcDbObjectId layer = addLayer("E-POWER");
    AcDbObjectId block;
    {
        // The inner scope closes the block table as soon as the definition is complete, before the
        // model space entities are added.
        AcDbObjectPointer<AcDbBlockTable> bt(db_->blockTableId(), AcDb::kForWrite);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName("DUPLEX");
        // Adding the record fills in the block id, which the block reference further down needs in
        // order to point at DUPLEX.
        bt->add(block, rec);
        auto* c = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
        rec->appendAcDbEntity(c);
        c->close();
        rec->close();
    }
    auto* line = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(30, 40, 0));
    line->setLayer(layer);
    add(line);
    add(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2));
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, AcGePoint2d(0, 0));
    pl->addVertexAt(1, AcGePoint2d(10, 0));
    pl->addVertexAt(2, AcGePoint2d(10, 10));
    pl->setClosed(true);
    add(pl);
    add(new AcDbText(AcGePoint3d(3, 3, 0), "LP-1", AcDbObjectId::kNull, 0.5));
    auto* m = new AcDbMText();
    m->setContents("ROOM\\P101");
    m->setLocation(AcGePoint3d(20, 20, 0));
    add(m);
    auto* ref = new AcDbBlockReference(AcGePoint3d(50, 50, 0), block);
    auto* a = new AcDbAttribute();
    a->setTag("CKT");
    a->setTextString("12");
    ref->appendAttribute(a);
    add(ref);
    add(new Drawn());
    ASSERT_EQ(db_->dxfOut(path("out.dxf").c_str()), Acad::eOk);

    // The script prints three lines for the checks below. Sorting the counter fixes the order of
    // the types, and rounding to six places keeps float noise out, so the line's end reads as
    // "30.0 40.0".
    std::string script =
        "import ezdxf, collections\n"
        "doc = ezdxf.readfile('" + path("out.dxf") + "')\n"
        "c = collections.Counter(e.dxftype() for e in doc.modelspace())\n"
        "print(' '.join(f'{k}={v}' for k, v in sorted(c.items())))\n"
        "l = [e for e in doc.modelspace() if e.dxftype() == 'LINE'][0]\n"
        "print('line', l.dxf.layer, round(l.dxf.end.x, 6), round(l.dxf.end.y, 6))\n"
        "i = [e for e in doc.modelspace() if e.dxftype() == 'INSERT'][0]\n"
        "print('insert', i.dxf.name, [x.dxf.text for x in i.attribs])\n";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(path("check.py")) << script;
    // Standard error is folded into the output, so a Python traceback shows up in the failure
    // message.
    std::string out = run(python() + " " + path("check.py") + " 2>&1");
    // The doubled counts are the circle and polyline added directly plus the pair from Drawn. The
    // circle inside DUPLEX is not counted, since the script walks model space and not block
    // definitions.
    EXPECT_NE(out.find("CIRCLE=2 INSERT=1 LINE=1 LWPOLYLINE=2 MTEXT=1 TEXT=1"), std::string::npos) << out;
    EXPECT_NE(out.find("line E-POWER 30.0 40.0"), std::string::npos) << out;
    EXPECT_NE(out.find("insert DUPLEX ['12']"), std::string::npos) << out;
    Drawn::rxUninit();
}

TEST_F(DxfExport, BlockFilesMayBeDxf) {
    {
        AcDbDatabase file(true, true);
        add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), &file);
        add(new AcDbAttributeDefinition(AcGePoint3d(1, 0, 0), "", "IN", "In"), &file);
        ASSERT_EQ(file.dxfOut(path("TICKLONG.dxf").c_str()), Acad::eOk);
    }
    // The block is looked up by name, so the temporary folder holding TICKLONG.dxf becomes the
    // search path.
    acdbHostApplicationServices()->setSupportPath({dir_.string()});
    AcDbObjectId id;
    ASSERT_TRUE(ensureBlockDefined("TICKLONG", id));
    AcDbObjectPointer<AcDbBlockTableRecord> rec(id, AcDb::kForRead);
    // The line and the attribute definition from the file's model space have become the contents
    // of the block.
    ASSERT_EQ(rec->qvEntities().size(), 2u);
    EXPECT_TRUE(rec->hasAttributeDefinitions());
    rec.close();
    // The search path belongs to the host and not to this drawing, so it is emptied again for the
    // tests that follow.
    acdbHostApplicationServices()->setSupportPath({});

    // The text stops after group code 10, before its value. The reader has to report an aborted
    // read and leave no objects behind, not even the LINE it had begun.
    std::ofstream(path("cut.dxf")) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n";
    AcDbDatabase side(false, true);
    EXPECT_EQ(side.readDwgFile(path("cut.dxf").c_str()), Acad::eDxfReadAborted);
    EXPECT_EQ(side.objectCount(), 0u);
}

}  // namespace
