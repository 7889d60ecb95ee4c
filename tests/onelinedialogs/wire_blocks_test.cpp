// The Edit One-Line Feeder Graphics dialog through its LISP function: feeders picked by the
// scripted user, block drawings on the support path, circuits with and without a breaker.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineWireBlocksDialog.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/scripted_input.h"

namespace {

// Each test queues scripted picks, calls the LISP function and lets a scripted user work the
// dialog, then reads the feeders back from the drawing as one line of text. The picks must be
// queued before the call, because the selection comes before the dialog. The block choices meet
// two conditions on the way to a feeder: the drawing must be found on the support path, and the
// feeder's circuit decides whether its OCP is shown.
constexpr const char* kSetWireBlocks = "qv_elec-oneLineDiagram-setOneLineWireBlocks";

// The smallest drawing that can serve as a block: one line from 0,0 to 1,0 on layer 0.
const char* const kBlockDxf =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

using qv::input::Answer;

class WireBlocks : public OneLineDialogTest {
  protected:
    void SetUp() override {
        OneLineDialogTest::SetUp();
        // The class has to be registered before the hierarchy is rebuilt; opening an entity as
        // oneLineConnection depends on both.
        oneLineConnection::rxInit();
        acrxBuildClassHierarchy();
        const std::string support = path("support");
        std::filesystem::create_directories(support);
        // These two names get a drawing, so "Fuse" and "Wire breaker" can be loaded.
        for (const char* name : {"OLD-FUSE.dxf", "OLD-WBRK.dxf"})
            std::ofstream(support + "/" + name) << kBlockDxf;
        acdbHostApplicationServices()->setSupportPath({support});
        execute("insert into tblBreaker (ixBreaker, iAmps) values (3, 20)");
        execute("update tblCircuit set ixBreaker = 3 where ixCircuit in (10, 11, 70)");
        // 70: top lugs (with a breaker); 20: a branch circuit without a breaker.
        execute("update tblCircuit set iCirNum = -1 where ixCircuit = 70");
        // Ghost is listed like the other wire blocks, but no OLD-GHOST drawing is written, which
        // gives the tests a choice that fails to load.
        execute(
            "insert into tblDwgOneLine (ixDwgOneLine, sDescription, sBlockName, sImageName, "
            "iSortOrder, bOneLineDevice, bBranchCircuitDevice, bWireBlock) values "
            "(12, 'Ghost', 'OLD-GHOST', '', 8, 0, 0, -1)");
    }
    void TearDown() override {
        // The path is process-wide state, so it is emptied before the next test.
        acdbHostApplicationServices()->setSupportPath({});
        OneLineDialogTest::TearDown();
    }
    static void pick(AcDbObjectId id) {
        ads_name name;
        acdbGetAdsName(name, id);
        qv::input::push(Answer::entity({name[0], name[1]}));
    }
    // Picks the feeders, runs the dialog choosing the rows (OCP, start, end), then OK.
    void run(std::initializer_list<AcDbObjectId> feeders, const char* ocp, const char* start,
             const char* end, bool ok = true) {
        // One answer per feeder, then Enter to end the selection.
        for (AcDbObjectId id : feeders) pick(id);
        qv::input::push(Answer::enter());
        // The result is nil for both OK and Cancel, so the effect has to be read from the feeders.
        EXPECT_EQ(call(kSetWireBlocks, nullptr,
                       [&](qv::ui::ScriptedUser& u) {
                           EXPECT_TRUE(u.selectListRow("1013", ocp));
                           EXPECT_TRUE(u.selectListRow("1030", start));
                           EXPECT_TRUE(u.selectListRow("1028", end));
                           EXPECT_TRUE(u.click(ok ? "OK" : "Cancel"));
                       }),
                  "nil");
    }
    static std::string blockName(const AcDbBlockReference* reference) {
        if (reference == nullptr)
            return "none";
        AcDbBlockTableRecord* record = nullptr;
        if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk)
            return "?";
        CString name;
        record->getName(name);
        // The record must be closed here, or it would stay open for reading and block a later open
        // for writing.
        record->close();
        return name.GetString();
    }
    // "OCP shown/hidden NAME, start NAME, end NAME".
    static std::string blocksOf(AcDbObjectId id) {
        // The smart pointer closes the feeder on return, so the next run can open it for writing.
        AcDbObjectPointer<oneLineConnection> feeder(id, AcDb::kForRead);
        if (!feeder)
            return "?";
        return std::string(feeder->isOCPShown() ? "shown " : "hidden ") +
               blockName(feeder->getOCPBlock().block) + ", " + blockName(feeder->getStartBlock()) +
               ", " + blockName(feeder->getEndBlock());
    }
};

TEST_F(WireBlocks, SetsTheChosenBlocksAndHidesTheOCPOfCircuitsWithoutOne) {
    // Four kinds of feeder: a circuit with a breaker, top lugs that have a breaker too, no circuit
    // at all, and a circuit without a breaker.
    const AcDbObjectId breaker = addFeeder(10), lugs = addFeeder(70), loose = addFeeder(-1),
                       noBreaker = addFeeder(20);
    run({breaker, lugs, loose, noBreaker}, "Fuse", "Wire breaker", "<No Change>");
    EXPECT_EQ(blocksOf(breaker), "shown OLD-FUSE, OLD-WBRK, none");
    // The breaker row alone is not enough: circuit number -1 hides the OCP and leaves its block
    // unset, while the start block is still applied.
    EXPECT_EQ(blocksOf(lugs), "hidden none, OLD-WBRK, none");
    EXPECT_EQ(blocksOf(loose), "shown OLD-FUSE, OLD-WBRK, none") << "no circuit row: the choice";
    EXPECT_EQ(blocksOf(noBreaker), "hidden none, OLD-WBRK, none");

    // "<No Block>" removes; a block whose drawing cannot be found changes nothing.
    run({breaker}, "<No Block>", "Ghost", "Fuse");
    // Removing the OCP block leaves the shown flag on. Ghost keeps the start block of the first
    // run.
    EXPECT_EQ(blocksOf(breaker), "shown none, OLD-WBRK, OLD-FUSE");
    run({breaker}, "Ghost", "<No Block>", "<No Change>");
    EXPECT_EQ(blocksOf(breaker), "shown none, none, OLD-FUSE");
}

TEST_F(WireBlocks, NoChangeAndCancelLeaveTheFeedersAlone) {
    const AcDbObjectId breaker = addFeeder(10), lugs = addFeeder(70);
    run({breaker, lugs}, "Fuse", "Fuse", "Fuse", false);
    EXPECT_EQ(blocksOf(breaker), "shown none, none, none");
    // Lugs still read "shown" here, so Cancel skips the OCP flag as well as the blocks.
    EXPECT_EQ(blocksOf(lugs), "shown none, none, none");
    // With three "<No Change>" rows OK still sets the flag from the circuit, which turns the lugs
    // to "hidden".
    run({breaker, lugs}, "<No Change>", "<No Change>", "<No Change>");
    EXPECT_EQ(blocksOf(breaker), "shown none, none, none");
    EXPECT_EQ(blocksOf(lugs), "hidden none, none, none") << "top lugs never show an OCP";
}

TEST_F(WireBlocks, OnlyFeedersAreSelectedAndAnEmptySelectionOpensNoDialog) {
    const AcDbObjectId line = addLine();
    pick(line);
    qv::input::push(Answer::enter());
    bool opened = false;
    EXPECT_EQ(call(kSetWireBlocks, nullptr, [&](qv::ui::ScriptedUser&) { opened = true; }), "nil");
    EXPECT_FALSE(opened);
    // The driver of the call above was never used; left queued, it would answer the next dialog.
    qv::ui::clearModalDrivers();

    std::string lists, name;
    const AcDbObjectId feeder = addFeeder(10);
    pick(feeder);
    qv::input::push(Answer::enter());
    call(kSetWireBlocks, nullptr, [&](qv::ui::ScriptedUser& u) {
        auto& d = dynamic_cast<CSetWireBlocks&>(u.dialog());
        lists = render(d.ocpList) + "\n" + render(d.startList) + "\n" + render(d.endList);
        name = d.GetDialogName().GetString();
    });
    // Each row is text=data: -2 and -1 for the two fixed rows, otherwise ixDwgOneLine, as in
    // Ghost=12.
    const std::string rows = "<No Change>=-2*|<No Block>=-1|Fuse=6|Wire breaker=9|Ghost=12";
    EXPECT_EQ(lists, rows + "\n" + rows + "\n" + rows);
    EXPECT_EQ(name, "qv_elec:SetWireBlocks");
}

}  // namespace
