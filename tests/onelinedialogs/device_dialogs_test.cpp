// The Change and Select One-Line Device dialogs through their LISP functions, with a scripted
// user on the fixture's feed tree and block table.
#include "fixture.h"
#include "oneline/oneLineDialogs.h"

namespace {

// These are the names under which the functions are registered for LISP. The call helper looks
// them up in that table, so the tests go through the same argument lists and result lists as a
// script.
constexpr const char* kChange = "qv_elec-oneLineDiagram-changeOneLineDevice";
constexpr const char* kSelect = "qv_elec-oneLineDiagram-selectOneLineDevice";

using User = qv::ui::ScriptedUser;

CChangeOneLineDevice& changeDialog(User& u) {
    // The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
    // being read as the wrong type.
    return dynamic_cast<CChangeOneLineDevice&>(u.dialog());
}

std::string selectedText(const CListBox& list) {
    CString text;
    // GetCurSel is negative when no row is selected, and the text then stays empty.
    if (list.GetCurSel() >= 0)
        list.GetText(list.GetCurSel(), text);
    return text.GetString();
}

// The device starts on LP1 (panel 4) with block 5. The user moves it to MSB (panel 1) and leaves
// the block alone, so two outcomes are checked apart: the answer is nil, yet the entity is bound
// to the new panel.
TEST_F(OneLineDialogTest, ChangeShowsTheDeviceAndItsBlockAndAnswersNilWithoutANewBlock) {
    const AcDbObjectId device = addDevice("Panel", 4);
    std::string tree, blocks, caption, name;
    // The driver runs while the dialog is open, so what the dialog shows is copied into strings
    // there and compared after the call has returned.
    const std::string result = call(kChange, enameArgs(device, 5), [&](User& u) {
        auto& d = changeDialog(u);
        tree = render(d.tree);
        blocks = render(d.blockList);
        CString text;
        d.GetWindowText(text);
        caption = text.GetString();
        name = d.GetDialogName().GetString();
        EXPECT_EQ(selectedText(d.panelList), "LP1 (Panel)");
        EXPECT_TRUE(u.selectTreeItem("1036", "MSB (Transformer)"));
        EXPECT_EQ(selectedText(d.panelList), "MSB (Transformer)") << "the list follows the tree";
        EXPECT_EQ(render(d.blockList), blocks) << "the block list keeps the device's blocks";
        EXPECT_TRUE(u.click("OK"));
    });
    // RSRSLT marks a nil that is a regular answer. The same text comes back for rejected
    // arguments, but then with RSERR.
    EXPECT_EQ(status, RSRSLT);
    EXPECT_EQ(result, "nil");
    EXPECT_EQ(caption, "Change One-Line Device");
    EXPECT_EQ(name, "qv_elec:ChangeOneLineDevice");
    EXPECT_NE(tree.find("LP1 (Panel)*"), std::string::npos) << tree;
    EXPECT_NE(tree.find("AHU-1 (Equipment)"), std::string::npos) << "equipment is listed";
    EXPECT_EQ(tree.find("PNL-HIDDEN"), std::string::npos) << "only devices shown";
    // The two panel box rows come first with negative numbers, then the device blocks by
    // iSortOrder: 2, 1, 5. The star is on 5 because that is the block passed in, although the
    // default for LP1's type would be Breaker.
    EXPECT_EQ(blocks, "Panel Box and Bus=-1|Panel Box=-2|Switchboard=2|Breaker=1|Transformer=5*");
    EXPECT_EQ(referenceOf(device), "Panel 1") << "re-bound silently to the chosen device";
}

struct BlockChoiceCase {
    const char* name;
    long current;       // the block the LISP layer passes
    const char* block;  // the block row the user chooses
    // The answer as printed LISP: the full list when the block changed, or nil when the chosen
    // block is the current one.
    const char* result;
};

class ChangeBlock : public OneLineDialogTest,
                    public ::testing::WithParamInterface<BlockChoiceCase> {};

TEST_P(ChangeBlock, AnswersTheOldAndTheChosenBlock) {
    const BlockChoiceCase& c = GetParam();
    const AcDbObjectId device = addDevice("Panel", 4);
    const std::string result = call(kChange, enameArgs(device, c.current), [&](User& u) {
        // In this dialog 1026 is the block list, 1036 the tree and 1013 the panel list.
        EXPECT_TRUE(u.selectListRow("1026", c.block));
        EXPECT_TRUE(u.pressEnter());
    });
    EXPECT_EQ(result, c.result);
    // No panel was chosen, so the entity still refers to LP1 whatever happened to the block.
    EXPECT_EQ(referenceOf(device), "Panel 4");
}

// Block 77 has no row, so the dialog preselects the default for LP1's type, Breaker, and the
// answer names 1 as the old block, not 77. Passing 2 and choosing Switchboard, which is row 2, is
// no change.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBlock,
    ::testing::Values(
        BlockChoiceCase{"PanelBoxToPanelBoxAndBus", -2, "Panel Box and Bus",
                        "((\"obj\" . <ename>) (\"ix\" . 4) (\"ixDwgOneLineOld\" . -2) "
                        "(\"ixDwgOneLine\" . -1) (\"table\" . \"Panel\"))"},
        BlockChoiceCase{"MissingCurrentBlockTakesTheDefault", 77, "Panel Box",
                        "((\"obj\" . <ename>) (\"ix\" . 4) (\"ixDwgOneLineOld\" . 1) "
                        "(\"ixDwgOneLine\" . -2) (\"table\" . \"Panel\"))"},
        BlockChoiceCase{"SameBlockAgain", 2, "Switchboard", "nil"}),
    [](const auto& info) { return std::string(info.param.name); });

// Equipment is told from panels by its sign: row 30 is -30 in the tree and in the answer, while
// the entity stores EquL with the positive 30. Breaker can still be chosen after the move because
// the block list stays as it was filled for the panel.
TEST_F(OneLineDialogTest, ChangeToEquipmentRebindsTheEntityAndAnswersEquL) {
    const AcDbObjectId device = addDevice("Panel", 4);
    const std::string result = call(kChange, enameArgs(device, 5), [&](User& u) {
        EXPECT_TRUE(u.selectTreeItem("1036", "MSB (Transformer)/AHU-1 (Equipment)"));
        EXPECT_TRUE(u.selectListRow("1026", "Breaker"));
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(result,
              "((\"obj\" . <ename>) (\"ix\" . -30) (\"ixDwgOneLineOld\" . 5) "
              "(\"ixDwgOneLine\" . 1) (\"table\" . \"EquL\"))");
    EXPECT_EQ(referenceOf(device), "EquL 30");

    // An equipment device offers the branch-circuit blocks with its default preselected.
    std::string blocks;
    call(kChange, enameArgs(device, 0), [&](User& u) {
        blocks = render(changeDialog(u).blockList);
        EXPECT_EQ(selectedIdentity(changeDialog(u).tree), -30);
    });
    // Motor is preselected because its branch default is exactly EQU. Motor lower has the same
    // word in lower case and does not match.
    EXPECT_EQ(blocks, "Panel Box and Bus=-1|Panel Box=-2|Motor=3*|Motor lower=4");
}

// Both the panel and the block are changed before Cancel, so an early write of either would show
// in the reference or in the answer.
TEST_F(OneLineDialogTest, ChangeCancelChangesNothing) {
    const AcDbObjectId device = addDevice("Panel", 4);
    const std::string result = call(kChange, enameArgs(device, 5), [&](User& u) {
        EXPECT_TRUE(u.selectTreeItem("1036", "MSB (Transformer)"));
        EXPECT_TRUE(u.selectListRow("1026", "Breaker"));
        EXPECT_TRUE(u.click("Cancel"));
    });
    EXPECT_EQ(result, "nil");
    EXPECT_EQ(referenceOf(device), "Panel 4");
}

TEST_F(OneLineDialogTest, ADoubleClickOnThePanelListAppliesThatPanel) {
    const AcDbObjectId device = addDevice("Panel", 1);
    call(kChange, enameArgs(device, 5), [&](User& u) {
        EXPECT_TRUE(u.click("Collapse Tree"));
        // LP1 hangs in the collapsed MSB branch: the tree cannot follow the list there.
        EXPECT_TRUE(u.doubleClick("1013", {"LP1 (Panel)"}));
    });
    // The double click is enough to apply the choice, with no click on OK. The panel comes from
    // the list here, since the tree could not move to LP1.
    EXPECT_EQ(referenceOf(device), "Panel 4");
}

TEST_F(OneLineDialogTest, ChangeOnAnEntityThatIsNoDeviceOffersNoBlockAndAnswersNil) {
    const AcDbObjectId line = addLine();
    std::string tree, blocks;
    const std::string result = call(kChange, enameArgs(line, 5), [&](User& u) {
        tree = render(changeDialog(u).tree);
        blocks = render(changeDialog(u).blockList);
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(result, "nil");
    EXPECT_EQ(blocks, "");
    // rfind with position 0 tests that the tree text starts with LV. A line refers to no row, so
    // the selection falls back to the first top item.
    EXPECT_EQ(tree.rfind("LV (Low Voltage Panel)*", 0), 0u) << tree;
}

TEST_F(OneLineDialogTest, ChangeRejectsArgumentsOfTheWrongType) {
    const AcDbObjectId device = addDevice("Panel", 4);
    ads_name name;
    acdbGetAdsName(name, device);
    // The lists are a number in place of the entity name, a string in place of the block number,
    // and no arguments at all. No driver is passed, as the refusal is expected without a user, and
    // call releases each list.
    for (resbuf* args :
         {acutBuildList(RTLONG, 4L, RTLONG, 5L, 0), acutBuildList(RTENAME, name, RTSTR, "5", 0),
          static_cast<resbuf*>(nullptr)}) {
        EXPECT_EQ(call(kChange, args), "nil");
        EXPECT_EQ(status, RSERR);
    }
}

TEST_F(OneLineDialogTest, SelectListsEveryPanelWithoutEquipmentAndAnswersTheChoice) {
    std::string tree;
    std::string result = call(kSelect, nullptr, [&](User& u) {
        tree = render(dynamic_cast<CSelectOneLineDevice&>(u.dialog()).tree);
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(tree,
              "LV (Low Voltage Panel)*\n  LV-B (Panel)\nMSB (Transformer)\n  LP1 (Panel)\n"
              "PNL-HIDDEN (Panel)\n  LP-H (Panel)\n");
    EXPECT_EQ(result, "7");

    result = call(kSelect, acutBuildList(RTSHORT, 3, 0), [&](User& u) {
        auto& d = dynamic_cast<CSelectOneLineDevice&>(u.dialog());
        EXPECT_EQ(selectedIdentity(d.tree), 3);
        CString text;
        d.GetWindowText(text);
        EXPECT_EQ(text, "Select One-Line Device");
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(result, "3");

    result =
        call(kSelect, acutBuildList(RTSHORT, 3, 0), [&](User& u) { EXPECT_TRUE(u.pressEsc()); });
    EXPECT_EQ(result, "nil");
}

// The counterpart of the double click in the Change dialog: here the answer comes from the tree.
// The list ends on LV-B (8), but the tree never left MSB, so 1 is answered, even though the tree
// is expanded again before OK.
TEST_F(OneLineDialogTest, SelectInACollapsedBranchLeavesTheTreeAsItWas) {
    const std::string result = call(kSelect, acutBuildList(RTSHORT, 1, 0), [&](User& u) {
        EXPECT_TRUE(u.click("Co&llapse Tree"));
        EXPECT_TRUE(u.selectListRow("1013", "LP1 (Panel)"));
        EXPECT_EQ(selectedIdentity(dynamic_cast<CSelectOneLineDevice&>(u.dialog()).tree), 1);
        EXPECT_TRUE(u.selectListRow("1013", "LV-B (Panel)"));
        EXPECT_TRUE(u.click("Expand Tree"));
        EXPECT_TRUE(u.click("OK"));
    });
    // LV-B's branch was collapsed too; MSB stays the choice.
    EXPECT_EQ(result, "1");
}

}  // namespace
