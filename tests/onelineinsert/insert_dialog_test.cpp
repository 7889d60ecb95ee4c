// The Insert One-Line Diagram Block dialog driven by a scripted user through its LISP function.
//
// Feed tree of the project: MDP (Switchboard) at the top feeds LP-A (Panel) and the disconnect
// DS-1, which is hidden from the one-line diagram and feeds LP-B (Panel); LP-A feeds the
// equipment AHU-1 (7). EF-1 (8) is unfed equipment; OLD-1 (9) is deleted and HIDE-1 (10) is not
// shown on the one-line diagram.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oneline/oneLineInsertDialog.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_user.h"
#include "tests/project/project_fixture.h"

namespace {

class InsertOneLineDeviceTest : public ProjectTest {
  protected:
    void SetUp() override {
        ProjectTest::SetUp();
        CInsertOneLineDevice::setRememberedDevice(0);
        file_ = createDatabase("qv_elecTest.qv");
        exec(file_,
             {"insert into tblPanel (ixPanel, sDescription, iPanelType, iSubType, bFeeder1, "
              "ixUpCircuit1, bShowInOneLineDiagram) values "
              "(1, 'MDP', 9, 0, -1, NULL, -1), (2, 'LP-A', 0, 0, 0, 10, -1), "
              "(3, 'DS-1', 4, 1, 0, 11, 0), (4, 'LP-B', 0, 0, 0, 30, -1)",
              "insert into tblCircuit (ixCircuit, ixPanel, iCirNum) values "
              "(10, 1, 1), (11, 1, 2), (20, 2, 1), (30, 3, 1)",
              "insert into tblEquL (ixEquL, EQU_CALLOUT, bShowOnOneLine, bDeleted, ixCircuit1) "
              "values (7, 'AHU-1', -1, 0, 20), (8, 'EF-1', -1, 0, NULL), "
              "(9, 'OLD-1', -1, -1, NULL), (10, 'HIDE-1', 0, 0, NULL)",
              "insert into tblDwgOneLine (ixDwgOneLine, sDescription, sBlockName, iSortOrder, "
              "bOneLineDevice, bBranchCircuitDevice, bWireBlock, iOneLineDeviceDefault, "
              "sBranchCircuitDeviceDefault) values "
              "(12, 'Motor', 'qv-motor', 1, 0, -1, 0, NULL, 'EQU'), "
              "(13, 'Lower', 'qv-lower', 2, 0, -1, 0, NULL, 'equ'), "
              "(14, 'Switchboard', 'qv-swbd', 3, -1, 0, 0, 9, NULL), "
              "(15, 'Transformer', 'qv-xfmr', 4, -1, 0, 0, 3, NULL), "
              "(16, 'Wire tick', 'qv-tick', 5, 0, 0, -1, NULL, NULL)"});
    }
    void TearDown() override {
        qv::ui::clearModalDrivers();
        lisp_.reset();
        ProjectTest::TearDown();
    }

    // Opens the drawing once the database holds what the test wants.
    void start() {
        createApplication();
        open("plan.qvd");
        registerMainLispTable();
        lisp_ = std::make_unique<qv::lisp::Interpreter>();
    }

    // The tree as text: one line per item, indented two blanks per level, "*" on the selection.
    static void treeText(const CTreeCtrl& tree, HTREEITEM item, int depth, std::string& out) {
        for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
            out += std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                   tree.GetItemText(item).str() + (item == tree.GetSelectedItem() ? " *" : "") +
                   "\n";
            treeText(tree, tree.GetChildItem(item), depth + 1, out);
        }
    }
    // The block list's rows joined by "|", the selected one in brackets.
    static std::string blocksText(const CListBox& list) {
        std::string text;
        for (int row = 0; row < list.GetCount(); ++row) {
            CString item;
            list.GetText(row, item);
            if (row > 0)
                text += "|";
            text += row == list.GetCurSel() ? "[" + item.str() + "]" : item.str();
        }
        return text;
    }

    struct Seen {
        std::string tree;
        std::string blocks;
    };
    // Runs the dialog with the actions, noting the tree and block list at the start; the
    // printed LISP result.
    std::string run(const std::vector<std::string>& actions, Seen* seen = nullptr) {
        qv::ui::pushModalDriver([actions, seen](qv::ui::ScriptedUser& u) {
            auto* dialog = dynamic_cast<CInsertOneLineDevice*>(&u.dialog());
            ASSERT_NE(dialog, nullptr);
            if (seen != nullptr) {
                seen->tree.clear();
                treeText(dialog->tree, dialog->tree.GetRootItem(), 0, seen->tree);
                seen->blocks = blocksText(dialog->blockList);
            }
            for (const std::string& action : actions) EXPECT_TRUE(u.perform(action)) << action;
        });
        try {
            return qv::lisp::prin1Text(lisp_->evaluate("(qv_elec-insertOneLineDeviceDialog)"));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }

    std::string file_;
    std::unique_ptr<qv::lisp::Interpreter> lisp_;
};

const std::string kAhu = "\"MDP (Switchboard)/LP-A (Panel)/AHU-1 (Equipment)\"";

TEST_F(InsertOneLineDeviceTest, FirstRunSelectsTheTopDeviceAndItsDefaultBlock) {
    start();
    Seen seen;
    EXPECT_EQ(run({"click &OK"}, &seen),
              "((\"table\" . \"Panel\") (\"ix\" . 1) (\"ixDwgOneLine\" . 14))");
    // The hidden disconnect DS-1 has no item and LP-B moves up under MDP in its place; deleted and
    // hidden equipment are left out; unfed equipment follows the top panels.
    EXPECT_EQ(seen.tree,
              "MDP (Switchboard) *\n"
              "  LP-B (Panel)\n"
              "  LP-A (Panel)\n"
              "    AHU-1 (Equipment)\n"
              "EF-1 (Equipment)\n");
    EXPECT_EQ(seen.blocks, "Panel Box and Bus|Panel Box|[Switchboard]|Transformer");
    EXPECT_EQ(CInsertOneLineDevice::rememberedDevice(), 1);
}

TEST_F(InsertOneLineDeviceTest, EquipmentIsRememberedForTheNextRunAndCancelKeepsIt) {
    start();
    Seen seen;
    EXPECT_EQ(run({"select-tree 1036 " + kAhu, "click &OK"}),
              "((\"table\" . \"EquL\") (\"ix\" . 7) (\"ixDwgOneLine\" . 12))");
    // The next run opens on the equipment with the branch-circuit blocks; "equ" is no default.
    EXPECT_EQ(run({"esc"}, &seen), "nil");
    EXPECT_NE(seen.tree.find("AHU-1 (Equipment) *"), std::string::npos) << seen.tree;
    EXPECT_EQ(seen.blocks, "Panel Box and Bus|Panel Box|[Motor]|Lower");
    EXPECT_EQ(CInsertOneLineDevice::rememberedDevice(), -7);
    EXPECT_EQ(run({"click &Cancel"}), "nil");
    EXPECT_EQ(CInsertOneLineDevice::rememberedDevice(), -7);
}

TEST_F(InsertOneLineDeviceTest, ARememberedDeviceThatIsGoneLeavesTheFirstTopDevice) {
    start();
    CInsertOneLineDevice::setRememberedDevice(-9);  // deleted equipment: not in the tree
    EXPECT_EQ(run({"click &OK"}), "((\"table\" . \"Panel\") (\"ix\" . 1) (\"ixDwgOneLine\" . 14))");
}

// A panel without a default block of its type preselects "Panel Box and Bus" or "Panel Box" by
// the option "OLD-SHOWBUS"; the block row, the list's double-click and the tree's double-click
// all answer what is selected at the time.
struct ResultCase {
    const char* name;
    const char* showBus;  // the option's text; nullptr: no option
    std::vector<std::string> actions;
    const char* result;
};

class InsertOneLineDeviceResults : public InsertOneLineDeviceTest,
                                   public ::testing::WithParamInterface<ResultCase> {};

TEST_P(InsertOneLineDeviceResults, AnswersTheChosenDeviceAndBlock) {
    const ResultCase& c = GetParam();
    if (c.showBus != nullptr) {
        const std::string sql =
            "insert into tblGlobal (sKey, bNumeric, sText, dNumber) values "
            "('OLD-SHOWBUS', 0, '" +
            std::string(c.showBus) + "', NULL)";
        exec(file_, {sql.c_str()});
    }
    start();
    EXPECT_EQ(run(c.actions), c.result);
}

const std::string kLpB = "select-tree 1036 \"MDP (Switchboard)/LP-B (Panel)\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertOneLineDeviceResults,
    ::testing::Values(ResultCase{"PanelBoxWithoutOption",
                                 nullptr,
                                 {kLpB, "click &OK"},
                                 "((\"table\" . \"Panel\") (\"ix\" . 4) (\"ixDwgOneLine\" . -2))"},
                      ResultCase{"PanelBoxAndBusByOption",
                                 "YES",
                                 {kLpB, "click &OK"},
                                 "((\"table\" . \"Panel\") (\"ix\" . 4) (\"ixDwgOneLine\" . -1))"},
                      ResultCase{"OptionOtherThanYes",
                                 "yes",
                                 {kLpB, "click &OK"},
                                 "((\"table\" . \"Panel\") (\"ix\" . 4) (\"ixDwgOneLine\" . -2))"},
                      ResultCase{"BlockDoubleClicked",
                                 nullptr,
                                 {kLpB, "double-click 1026 Transformer"},
                                 "((\"table\" . \"Panel\") (\"ix\" . 4) (\"ixDwgOneLine\" . 15))"},
                      ResultCase{"PanelBoxChosen",
                                 nullptr,
                                 {"select 1026 \"Panel Box\"", "click &OK"},
                                 "((\"table\" . \"Panel\") (\"ix\" . 1) (\"ixDwgOneLine\" . -2))"},
                      ResultCase{"TreeDoubleClicked",
                                 nullptr,
                                 {"double-click 1036 \"EF-1 (Equipment)\""},
                                 "((\"table\" . \"EquL\") (\"ix\" . 8) (\"ixDwgOneLine\" . 12))"},
                      ResultCase{"EnterPressesOk",
                                 nullptr,
                                 {"enter"},
                                 "((\"table\" . \"Panel\") (\"ix\" . 1) (\"ixDwgOneLine\" . 14))"}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(InsertOneLineDeviceTest, OkWithNothingToChooseAnswersNoDeviceAndNoBlock) {
    exec(file_, {"delete from tblPanel", "delete from tblEquL"});
    start();
    Seen seen;
    EXPECT_EQ(run({"click &OK"}, &seen),
              "((\"table\" . \"Panel\") (\"ix\" . 0) (\"ixDwgOneLine\" . -1))");
    EXPECT_EQ(seen.tree, "");
    EXPECT_EQ(seen.blocks, "");
}

}  // namespace
