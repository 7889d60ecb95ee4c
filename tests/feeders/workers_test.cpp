// The feeder workers through qvhost: a script places two symbols, connects them, edits the
// feeder with scripted picks and saves; the saved drawing is then read here and its feeders
// looked at directly.
#include <cstdlib>
#include <functional>

#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "tests/qvhost/fixture.h"

namespace {

// Drives the workers in a separate qvhost run and checks the result in this process. SetUp writes
// the symbols as drawing files in the test's folder, makeProject adds the project database, and
// each test then writes and runs job.lsp. The script saves job.qvd, which forEachFeeder opens.
// What the script prints is the other way its results get back here.
class FeederWorkers : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        // The saved drawing is read in this process, so the classes have to be registered here as
        // well as in qvhost.
        qv::db::registerHostClasses();
        oneLineDevice::rxInit();
        oneLineBlock::rxInit();
        oneLineConnection::rxInit();
        // Has to follow the rxInit calls: the class tree must hold the new classes before
        // oneLineConnection::cast can recognise a feeder.
        acrxBuildClassHierarchy();
        // A device symbol: IN on top, OUT below; a wire symbol: IN left, OUT right.
        writeBlock("SYM", {0, 0.5, 0}, {0, -0.5, 0});
        // The distance from IN to OUT is the length of wire the symbol spans: 1 for OCP and 0.5
        // for BRK, at scale 1.
        writeBlock("OCP", {-0.5, 0, 0}, {0.5, 0, 0});
        writeBlock("BRK", {-0.25, 0, 0}, {0.25, 0, 0});
    }

    // Saves a drawing whose model space is the symbol itself: a line from IN to OUT and an
    // attribute definition at each end. The file name is the block name the scripts use.
    void writeBlock(const char* name, AcGePoint3d in, AcGePoint3d out) {
        // Starts with the default contents, so there is a model space to append to, and is tied to
        // no document.
        AcDbDatabase drawing(true, true);
        AcDbBlockTableRecord* model = nullptr;
        ASSERT_EQ(acdbOpenObject(model, drawing.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        for (AcDbEntity* e : std::initializer_list<AcDbEntity*>{
                 new AcDbLine(in, out), new AcDbAttributeDefinition(in, "", "IN", ""),
                 new AcDbAttributeDefinition(out, "", "OUT", "")}) {
            model->appendAcDbEntity(e);
            // Once appended, the entity belongs to the database, so it is closed and not deleted.
            e->close();
        }
        model->close();
        ASSERT_EQ(drawing.saveAs((dir / (std::string(name) + ".qvd")).c_str()), Acad::eOk);
    }

    // A project database in the folder, with a "Wire Break" row when breakBlock is given.
    void makeProject(const char* breakBlock) {
        // Needed before the row is inserted, since this run creates the database that the Python
        // script opens.
        Outcome created = run("create-project . T");
        ASSERT_EQ(created.status, 0) << created.out;
        if (breakBlock == nullptr)
            return;
        // The statement holds single quotes only, so it can stand in double quotes on the shell
        // command line below. A block name with a quote, a dollar sign or a backquote would break
        // that.
        std::string sql =
            "INSERT INTO tblDwgOneLine (sDescription, sBlockName, sImageName, bCanDelete, "
            "bCanRotate, iSortOrder, "
            "bOneLineDevice, bBranchCircuitDevice, bWireBlock) VALUES ('Wire Break', '" +
            std::string(breakBlock) + "', ' ', 0, 0, 1, 0, 0, -1)";
        // Takes the statement as an argument, so the script needs no quoting of its own. Without
        // the commit the insert would be rolled back when Python ends.
        write("rows.py",
              "import sqlite3, sys\ndb = sqlite3.connect('qv_elecT.qv')\ndb.execute(sys.argv[1])\n"
              "db.commit()\n");
        ASSERT_EQ(
            std::system(("cd '" + dir.string() + "' && python3 rows.py \"" + sql + "\"").c_str()),
            0);
    }

    // The feeders of a saved drawing, each looked at with the callback.
    int forEachFeeder(const std::string& drawing,
                      const std::function<void(const oneLineConnection&)>& look) {
        // Built without default contents, as readDwgFile needs an empty database to fill.
        AcDbDatabase db(false, true);
        EXPECT_EQ(db.readDwgFile((dir / drawing).c_str()), Acad::eOk) << db.lastFileError();
        AcDbBlockTableRecord* model = nullptr;
        if (acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
            return -1;
        // Counts the feeders handed to the callback, so a test can tell a drawing without feeders
        // from one whose checks passed.
        int count = 0;
        AcDbBlockTableRecordIterator* it = nullptr;
        // Starts at the first entity and skips erased ones, so a feeder deleted by the script is
        // not counted.
        model->newIterator(it, true, true);
        for (; !it->done(); it->step()) {
            AcDbEntity* entity = nullptr;
            if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
                continue;
            // The cast gives null for the symbols and other entities in model space, which are
            // passed over but still closed below.
            if (auto* feeder = oneLineConnection::cast(entity)) {
                ++count;
                look(*feeder);
            }
            entity->close();
        }
        // The iterator belongs to the caller and is deleted before the record it walks is closed.
        delete it;
        model->close();
        return count;
    }

    // Places the symbols a (at 0,100) and b (at 40,50) and sets f to the feeder from a to b.
    static constexpr const char* kDiagram =
        "(qv_elec-oneLineDiagram-insertBlock \"Panel\" 1 \"SYM\" '(0.0 100.0 0.0) \"Standard\" 2.0 "
        "\"0\" 1.0)\n"
        "(qv_elec-oneLineDiagram-insertBlock \"Panel\" 2 \"SYM\" '(40.0 50.0 0.0) \"Standard\" 2.0 "
        "\"0\" 1.0)\n"
        "(setq devices (ssgetx-oneLineDevice) a (nth 0 devices) b (nth 1 devices))\n"
        "(princ (strcat \"\\nconnect: \" (if (qv_elec-oneLineDiagram-connect 7 a b 1 \"OCP\" "
        "\"Standard\" 2 1.0)"
        " \"T\" \"nil\")))\n"
        "(setq f (car (ssgetx-oneLineConnection)))\n";
};

// The feeder starts as (0, 99.5), (20, 99.5), (20, 50.5), (40, 50.5): from the OUT of a, 0.5 below
// its insertion point, to the IN of b, 0.5 above. The break pick at (30, 50.5) hits segment 2 and
// the wire point pick at (20, 70) hits segment 1.
TEST_F(FeederWorkers, ConnectRoutesBetweenTheSymbolsAndPicksEditTheWire) {
    makeProject("BRK");
    // qv:input queues a pick for a later worker, so it has to stand before the call that uses it.
    // The order of the edits matters too: the break goes in first, so that adding the wire point
    // has a segment number to shift.
    write("job.lsp",
          std::string(kDiagram) +
              // Not a device: nothing is created.
              "(princ (strcat \"\\nto a feeder: \" (if (qv_elec-oneLineDiagram-connect 8 a f 1 nil "
              "\"Standard\" 2.0 1.0) \"T\" \"nil\")))\n"
              "(princ (strcat \"\\nfeeders: \" (itoa (length (ssgetx-oneLineConnection)))))\n"
              "(qv_elec-oneLineDiagram-setUpConn f f)\n"
              // A break on the last segment, then a wire point on the middle one.
              "(qv:input 'entity 30.0 50.5)\n"
              "(qv_elec-oneLineDiagram-insertWireBreak)\n"
              "(qv:input 'entity 20.0 70.0)\n"
              "(qv_elec-oneLineDiagram-addWirePoint)\n"
              "(qv:input 'entity 1.0 1.0)\n"  // hits nothing: ends quietly
              "(qv_elec-oneLineDiagram-removeWirePoint)\n"
              "(qv:save)\n");
    Outcome r = run("job.lsp");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("connect: T"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("to a feeder: nil"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("feeders: 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Specify break point:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Select break point on one-line wire:"), std::string::npos) << r.out;
    // A failed ASSERT in the callback leaves the callback alone, so forEachFeeder still closes the
    // entity and goes on.
    int feeders = forEachFeeder("job.qvd", [](const oneLineConnection& feeder) {
        const AcGePoint3dArray& v = feeder.getVertices();
        // The wire point adds two vertices to the four of the routed path. Both go in before the
        // last segment, which turns from segment 2 into segment 4 and takes the break along.
        ASSERT_EQ(v.length(), 6);
        EXPECT_TRUE(v[0].isEqualTo(AcGePoint3d(0, 99.5, 0)));
        EXPECT_TRUE(v[5].isEqualTo(AcGePoint3d(40, 50.5, 0)));
        EXPECT_TRUE(v[2].isEqualTo(AcGePoint3d(20, 70, 0)));
        EXPECT_EQ(feeder.getIxCircuit(), 7);
        EXPECT_EQ(feeder.getBlockScale(), 1.0);
        ASSERT_TRUE(feeder.getOCPBlock().HasBlock());
        EXPECT_EQ(feeder.getOCPBlock().segment, 0);
        ASSERT_EQ(feeder.getBreaks().size(), 1u);
        EXPECT_EQ(feeder.getBreaks()[0]->segment, 4)
            << "the break's segment follows the new vertices";
        EXPECT_TRUE(feeder.getBreaks()[0]->block->position().isEqualTo(AcGePoint3d(30, 50.5, 0)));
    });
    // The checks above run inside the callback, so a drawing without feeders would skip them all;
    // the count catches that.
    EXPECT_EQ(feeders, 1);
}

// The worker has to look up the break block before it asks for a point. The prompt must be missing
// from the output, and the queued pick must still be there: "left: 1".
TEST_F(FeederWorkers, MissingBreakBlockIsReportedBeforeAnyPick) {
    // Null leaves the "Wire Break" row out, which is what makes the lookup fail.
    makeProject(nullptr);
    write("job.lsp", std::string(kDiagram) +
                         "(qv:input 'entity 30.0 50.5)\n"
                         "(qv_elec-oneLineDiagram-insertWireBreak)\n"
                         "(princ (strcat \"\\nleft: \" (itoa (qv:input-count))))\n");
    Outcome r = run("job.lsp");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Break block not defined."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Specify break point:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("left: 1"), std::string::npos) << r.out;
}

// The arguments after the feeder are the OCP, start and end blocks. Nil for the OCP hides it, and
// its block stays on the feeder. An unknown block name must return nil and leave that state as it
// was.
TEST_F(FeederWorkers, WireBlocksLayersAndEndsThroughTheirFunctions) {
    makeProject("BRK");
    write(
        "job.lsp",
        std::string(kDiagram) +
            "(princ (strcat \"\\nblocks: \" (if (qv_elec-oneLineDiagram-setWireBlocks f nil "
            "\"OCP\" "
            "\"OCP\") \"T\" \"nil\")))\n"
            "(princ (strcat \"\\nmissing: \" (if (qv_elec-oneLineDiagram-setOCPBlock f \"NOSUCH\") "
            "\"T\" \"nil\")))\n"
            "(qv_elec-oneLineDiagram-setWireLayers f T nil)\n"
            "(qv_elec-oneLineDiagram-setConnectionEndPoint f '(40.0 60.5 0.0))\n"
            "(qv:save)\n");
    Outcome r = run("job.lsp");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("blocks: T"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("missing: nil"), std::string::npos) << r.out;
    forEachFeeder("job.qvd", [](const oneLineConnection& feeder) {
        EXPECT_FALSE(feeder.isOCPShown());
        EXPECT_TRUE(feeder.getOCPBlock().HasBlock()) << "hidden, not removed";
        EXPECT_NE(feeder.getStartBlock(), nullptr);
        EXPECT_NE(feeder.getEndBlock(), nullptr);
        // The end was at (40, 50.5) and is set 10 higher. The start must not move with it.
        EXPECT_TRUE(feeder.getEndPoint().isEqualTo(AcGePoint3d(40, 60.5, 0)));
        EXPECT_TRUE(feeder.getStartPoint().isEqualTo(AcGePoint3d(0, 99.5, 0)));
    });
}

// The second pick is at x = 31 while the break sits at x = 30: the worker takes a point on the
// wire near the break, not its exact position. The third pick is close to the end at x = 40, where
// the jog is wanted.
TEST_F(FeederWorkers, BreakRemovedAndAJogAddedNearTheEndByPicks) {
    makeProject("BRK");
    write("job.lsp", std::string(kDiagram) +
                         "(qv:input 'entity 30.0 50.5)\n"
                         "(qv_elec-oneLineDiagram-insertWireBreak)\n"
                         "(qv:input 'entity 31.0 50.5)\n"
                         "(qv_elec-oneLineDiagram-removeWireBreak)\n"
                         "(qv:input 'entity 38.0 50.5)\n"
                         "(qv_elec-oneLineDiagram-addWirePointAtEnd)\n"
                         "(qv:save)\n");
    Outcome r = run("job.lsp");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Select wire near break to remove:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Select one-line wire near end:"), std::string::npos) << r.out;
    forEachFeeder("job.qvd", [](const oneLineConnection& feeder) {
        EXPECT_TRUE(feeder.getBreaks().empty());
        const AcGePoint3dArray& v = feeder.getVertices();
        // Four vertices become five. The last horizontal run moves up by 0.25, from y = 50.5 to
        // 50.75, and a new vertical piece at x = 40 leads back down to the symbol.
        ASSERT_EQ(v.length(), 5);
        EXPECT_TRUE(v[4].isEqualTo(AcGePoint3d(40, 50.5, 0))) << "the end stays on its symbol";
        EXPECT_TRUE(v[3].isEqualTo(AcGePoint3d(40, 50.75, 0)));
        EXPECT_TRUE(v[2].isEqualTo(AcGePoint3d(20, 50.75, 0)));
    });
}

// The OCP is dragged from segment 0 to segment 1, the vertical run at x = 20, then hidden and
// shown again. A block placed afresh would be on segment 0, as after connecting, so segment 1
// proves that the old place was kept.
TEST_F(FeederWorkers, HiddenOcpShowsAgainInPlaceAndNilRemovesAStartBlock) {
    makeProject("BRK");
    write("job.lsp",
          std::string(kDiagram) +
              "(qv_elec-oneLineDiagram-setWireBlocks f \"OCP\" \"OCP\" nil)\n"
              "(qv:grip f 0 15.0 -20.0)\n"  // the OCP dragged onto the middle segment
              "(qv_elec-oneLineDiagram-setOCPBlock f nil)\n"
              "(qv_elec-oneLineDiagram-setOCPBlock f \"OCP\")\n"
              "(qv_elec-oneLineDiagram-setWireBlocks f \"OCP\" nil nil)\n"
              "(qv_elec-oneLineDiagram-insertLabel f \"HR_WIRES\" \"\" \"\" '(5.0 90.0 0.0))\n"
              "(qv_elec-oneLineDiagram-doubleFeederWidth f)\n"
              "(princ (strcat \"\\nlabels: \" (itoa (length (qv_elec-oneLineDiagram-getLabelList "
              "f)))))\n"
              "(qv:save)\n");
    Outcome r = run("job.lsp");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("labels: 1"), std::string::npos) << r.out;
    forEachFeeder("job.qvd", [](const oneLineConnection& feeder) {
        EXPECT_TRUE(feeder.isOCPShown());
        ASSERT_TRUE(feeder.getOCPBlock().HasBlock());
        EXPECT_EQ(feeder.getOCPBlock().segment, 1) << "shown again where it was dragged";
        // The second setWireBlocks call passes nil for the start block. For a start block that
        // means removal, where for the OCP it means hiding.
        EXPECT_EQ(feeder.getStartBlock(), nullptr);
        ASSERT_EQ(feeder.labels().length(), 1);
        // The text height is 2.0, so a label 20 heights wide measures 40, and doubling the feeder
        // width makes it 80.
        EXPECT_DOUBLE_EQ(feeder.labels()[0]->width(), 2 * 20 * 2.0) << "twice 20 text heights";
    });
}

}  // namespace
