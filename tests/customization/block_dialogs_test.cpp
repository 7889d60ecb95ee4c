// The block dialogs one behaviour at a time: the answers of util-deleteBlocks, the chain of
// replacements, New, Move and Sort, each kind's NULL rules, the one-transaction save, and the
// launching workers.
#include "customization/block_dialogs.h"
#include "fixture.h"

#include <algorithm>

#include "host/grid/gridrows.h"
#include "platform/ui/winuser.h"

namespace {

using User = qv::ui::ScriptedUser;
using Dialog = CBlockCustomizationDialog;

// Junction box blocks A, B, C (keys 1 to 3) with one device row using each.
class JboxBlocks : public CustomizationTest {
  protected:
    // The inserts name no keys, so the tests depend on the table numbering the blocks 1, 2, 3 in
    // insertion order. The device rows then point at those numbers.
    void SetUp() override {
        CustomizationTest::SetUp();
        exec(projectFile, {"insert into tblDwgJbox (sDescription, iSortOrder) values ('A', 1)",
                           "insert into tblDwgJbox (sDescription, iSortOrder) values ('B', 2)",
                           "insert into tblDwgJbox (sDescription, iSortOrder) values ('C', 3)",
                           "insert into tblJboxS (ixDwgJbox) values (1)",
                           "insert into tblJboxS (ixDwgJbox) values (2)",
                           "insert into tblJboxS (ixDwgJbox) values (3)"});
    }
    // The script runs while the dialog is open. The tables are read after this returns, when the
    // save or the cancel is over.
    int run(std::function<void(User&, Dialog&)> user) {
        return runDialog("qv_elec-customizeDwgJbox", "", std::move(user));
    }
    std::vector<std::string> blocks() {
        return column(projectFile, "select sDescription from tblDwgJbox order by iSortOrder");
    }
    // The block key of each device row, in the order the devices were inserted. The position in
    // the result therefore tells which device was redirected.
    std::vector<std::string> uses() {
        return column(projectFile, "select ixDwgJbox from tblJboxS order by ixJboxS");
    }
    // The row is looked up at the moment of the click because earlier deletions shift the rows
    // below them.
    static void deleteKey(User& u, Dialog& d, long key) {
        clickRow(u, d, rowOfKey(d, key));
        u.click("Delete");
    }
};

// Block 1 is first replaced by 2, then 2 itself is replaced by 3. The recorded pair (1,2) must
// become (1,3), or the device that used block 1 would end up pointing at a deleted block.
TEST_F(JboxBlocks, LaterReplacementsRedirectEarlierPairs) {
    // Answers are taken in the order of the deletions, one for each block asked about.
    answers = {pair(1, 2), pair(2, 3)};
    run([](User& u, Dialog& d) {
        deleteKey(u, d, 1);
        deleteKey(u, d, 2);
        // An assertion that stops the script here, since the next lines index both pairs.
        ASSERT_EQ(d.replacementPairs.length(), 2);
        EXPECT_EQ(d.replacementPairs[0], AcGePoint2d(1, 3));
        EXPECT_EQ(d.replacementPairs[1], AcGePoint2d(2, 3));
        u.click("OK");
    });
    // The last part of each recorded call differs: nil for the first deletion, and (1 2) for the
    // second, which matches the pair held at that time, before its redirection to 3.
    EXPECT_EQ(deleteCalls, (std::vector<std::string>{"1 Jbox elec nil", "2 Jbox elec (1 2)"}));
    EXPECT_EQ(blocks(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(uses(), (std::vector<std::string>{"3", "3", "3"}));
}

// One answer to the question about deleting block 2, with the state expected after OK. Block 3 can
// be deleted first to make it an invalid replacement.
struct AnswerCase {
    const char* name;
    std::vector<DeleteAnswer> before;  // answers to deleting block 3 first (none: not deleted)
    std::vector<DeleteAnswer> answer;  // to deleting block 2 (empty: the call fails)
    // Checked twice: on the grid while the dialog is open and on the table after the save.
    bool removed;
    std::vector<std::string> usesAfter;
};

class DeleteAnswers : public JboxBlocks, public ::testing::WithParamInterface<AnswerCase> {};

// The answers are queued with those for block 3 first, because that deletion is clicked first. An
// empty answer list leaves the queue with nothing for block 2, which is the failed call.
TEST_P(DeleteAnswers, OnlyAPairAboutTheKeyWithAReplacementThatStaysDeletes) {
    const AnswerCase& c = GetParam();
    for (const DeleteAnswer& a : c.before) answers.push_back(a);
    for (const DeleteAnswer& a : c.answer) answers.push_back(a);
    bool before = !c.before.empty();
    run([&](User& u, Dialog& d) {
        if (before)
            deleteKey(u, d, 3);
        deleteKey(u, d, 2);
        // rowOfKey gives -1 once the key has no row, so a refused deletion must still find its row
        // here.
        EXPECT_EQ(rowOfKey(d, 2) == -1, c.removed);
        u.click("OK");
    });
    // The names are searched for "B" and not compared as a whole list, since block 3 is also gone
    // in the case that deletes it first.
    const std::vector<std::string> all = blocks();
    EXPECT_EQ(std::find(all.begin(), all.end(), "B") == all.end(), c.removed);
    EXPECT_EQ(uses(), c.usesAfter);
}

using F = DeleteAnswer::Form;
// A replacement of 0 means none: the block goes and its device keeps key 2. In the last case block
// 3 is deleted in favour of 1, so the answer (2,3) names a block that is gone and is refused.
// Block 2 stays and the uses end as 1, 2, 1.
const AnswerCase kAnswerCases[] = {
    {"PointAccepted", {}, {pair(2, 3)}, true, {"1", "3", "3"}},
    {"TwoIntegersAccepted", {}, {{F::Integers, 2, 3}}, true, {"1", "3", "3"}},
    {"NoReplacementKeepsTheUses", {}, {pair(2, 0)}, true, {"1", "2", "3"}},
    {"Nil", {}, {{F::Nil}}, false, {"1", "2", "3"}},
    {"Text", {}, {{F::Text}}, false, {"1", "2", "3"}},
    {"FailedCall", {}, {}, false, {"1", "2", "3"}},
    {"AnotherKey", {}, {pair(1, 3)}, false, {"1", "2", "3"}},
    {"ReplacedByItself", {}, {pair(2, 2)}, false, {"1", "2", "3"}},
    {"ReplacementNotInTheTable", {}, {pair(2, 99)}, false, {"1", "2", "3"}},
    {"ReplacementDeletedInThisRun", {pair(3, 1)}, {pair(2, 3)}, false, {"1", "2", "1"}},
};

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAnswers, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             // The name becomes part of the test's name, so googletest needs it to
                             // be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// One Delete over a selection asks about each block in row order. The refusal for B must neither
// stop the loop before C nor shift the answers.
TEST_F(JboxBlocks, SelectionOfThreeKeepsTheRefusedOne) {
    answers = {pair(1, 0), {F::Nil}, pair(3, 0)};
    run([](User& u, Dialog& d) {
        clickRow(u, d, 1);
        // Covers grid rows 1 to 3; row 0 is the header, which also counts in GetRowCount. With A
        // and C gone the count is 2, the header and B.
        d.grid.SetSelectedRange(1, 0, 3, 6);
        u.click("Delete");
        EXPECT_EQ(d.grid.GetRowCount(), 2);
        EXPECT_EQ(d.grid.GetItemText(1, 2), "B");
        EXPECT_EQ(d.grid.GetFocusRow(), 1);
        u.click("OK");
    });
    EXPECT_EQ(blocks(), (std::vector<std::string>{"B"}));
}

// No answer is queued and none is needed: a row that has not been saved is dropped straight from
// the grid.
TEST_F(JboxBlocks, RowAddedInTheRunIsRemovedWithoutAsking) {
    run([](User& u, Dialog& d) {
        u.click("New");
        u.pressEnter();
        // The added row carries the key -1 until it is saved, which is how it is found here. This
        // is a key and not the "no row" result of rowOfKey.
        deleteKey(u, d, -1);
        EXPECT_EQ(d.replacementPairs.length(), 0);
        u.click("OK");
    });
    EXPECT_TRUE(deleteCalls.empty());
    EXPECT_EQ(blocks(), (std::vector<std::string>{"A", "B", "C"}));
}

// Follows one grid through its moves: b, B, a stays as it is after the two moves at the edges,
// then becomes b, a, B. A byte comparison sorts that to B, a, b, where one that ignores case would
// put a first.
TEST_F(JboxBlocks, MovesStopAtTheEdgesAndSortComparesBytes) {
    // Leaves the names b, B, a in sort order, with the capital in the middle so that byte order
    // differs from alphabetical order.
    exec(projectFile, {"update tblDwgJbox set sDescription = 'b' where ixDwgJbox = 1",
                       "update tblDwgJbox set sDescription = 'a' where ixDwgJbox = 3"});
    run([](User& u, Dialog& d) {
        clickRow(u, d, 1);
        u.click("Move Up");
        EXPECT_EQ(d.grid.GetItemText(1, 2), "b");
        clickRow(u, d, 3);
        u.click("Move Down");
        EXPECT_EQ(d.grid.GetItemText(3, 2), "a");
        u.click("Move Up");
        EXPECT_EQ(d.grid.GetItemText(2, 2), "a");
        // The focus moves with the row, so a repeated Move Up would go on moving the same block.
        EXPECT_EQ(d.grid.GetFocusRow(), 2);
        u.click("Sort");
        EXPECT_EQ(d.grid.GetItemText(1, 2), "B");  // upper case first
        u.click("OK");
    });
    EXPECT_EQ(blocks(), (std::vector<std::string>{"B", "a", "b"}));
}

// The plain name and "(1)" are taken, so the first New gets "(2)". The second must get "(3)",
// which means that the search for a free name also sees rows added in this run and not yet saved.
TEST_F(CustomizationTest, NewRowsGetUniqueDescriptions) {
    exec(
        projectFile,
        {"insert into tblDwgSwitch (sDescription, iSortOrder) values ('New Switch Block', 1)",
         "insert into tblDwgSwitch (sDescription, iSortOrder) values ('New Switch Block (1)', 2)"});
    runDialog("qv_elec-customizeDwgSwitch", "", [](User& u, Dialog&) {
        u.click("New");
        u.pressEnter();
        u.click("New");
        u.pressEnter();
        u.click("OK");
    });
    EXPECT_EQ(column(projectFile, "select sDescription from tblDwgSwitch order by iSortOrder"),
              (std::vector<std::string>{"New Switch Block", "New Switch Block (1)",
                                        "New Switch Block (2)", "New Switch Block (3)"}));
}

// With no blocks the grid holds just the header and has no focus row. Sort, Move Up and Delete
// must cope with that, and OK must still close the dialog.
TEST_F(CustomizationTest, EmptyTableShowsTheHeaderAndOkWritesNothing) {
    const std::string before = bytesOf(projectFile);
    runDialog("qv_elec-customizeDwgLvd", "", [](User& u, Dialog& d) {
        EXPECT_EQ(d.grid.GetRowCount(), 1);
        EXPECT_EQ(d.grid.GetFocusRow(), -1);
        u.click("Sort");
        u.click("Move Up");
        u.click("Delete");
        u.click("OK");
    });
    // The dialog has closed: OK was accepted although there was no row to save.
    EXPECT_FALSE(qv::ui::runningDialog());
    EXPECT_EQ(column(projectFile, "select count(*) from tblDwgLvd"),
              (std::vector<std::string>{"0"}));
}

// --- what each kind stores for its texts
// ----------------------------------------------------------

TEST_F(CustomizationTest, ThreeDNamesAndDisconnectsOfTheEquipmentDialog) {
    // The first row has a 3D name but no disconnect block, the second has a disconnect block. They
    // start on opposite sides of the locking rule for columns 6, 7 and 10.
    exec(projectFile,
         {"insert into tblDwgEqu (sDescription, iSortOrder, sBlockName3d, bRotateDisconnect) "
          "values ('motor', 1, 'm3d', NULL)",
          "insert into tblDwgEqu (sDescription, iSortOrder, sDisconnectBlockName) values ('pump', "
          "2, 'disc')"});
    runDialog("qv_elec-customizeDwgEqu", "", [](User& u, Dialog& d) {
        // The cast to a reference throws std::bad_cast if the function opened another kind of
        // dialog, so it is a check although its result is not used further.
        auto& equ = dynamic_cast<CDwgEquCustomization&>(d);
        EXPECT_EQ(d.grid.GetItemText(1, 4), "m3d");
        EXPECT_EQ(d.grid.GetItemText(1, 10), "0");  // NULL shows unchecked
        // Without a disconnect block its cells are locked and grey.
        for (int col : {6, 7, 10}) EXPECT_TRUE(d.grid.GetItemState(1, col) & GVIS_READONLY);
        for (int col : {6, 7, 10}) EXPECT_FALSE(d.grid.GetItemState(2, col) & GVIS_READONLY);
        // Typing a disconnect name unlocks the dependent cells at once, and emptying it on the
        // other row locks them again. The lock follows the edit and not just the loaded value.
        EXPECT_TRUE(u.editGridCell("1048", "1", "5", "disc2"));
        for (int col : {6, 7, 10}) EXPECT_FALSE(d.grid.GetItemState(1, col) & GVIS_READONLY);
        EXPECT_TRUE(u.editGridCell("1048", "1", "4", ""));
        EXPECT_TRUE(u.editGridCell("1048", "2", "5", ""));
        EXPECT_TRUE(d.grid.GetItemState(2, 6) & GVIS_READONLY);
        (void)equ;
        u.click("OK");
    });
    // column gives a NULL field as the text "NULL". An emptied 3D name and one that was never set
    // are thus both stored as NULL in this dialog.
    EXPECT_EQ(column(projectFile, "select sBlockName3d from tblDwgEqu order by iSortOrder"),
              (std::vector<std::string>{"NULL", "NULL"}));
    EXPECT_EQ(column(projectFile, "select sDisconnectBlockName from tblDwgEqu order by iSortOrder"),
              (std::vector<std::string>{"disc2", "NULL"}));
    // The NULL that was shown as unchecked is written back as 0, so a save replaces it even though
    // nobody touched the cell.
    EXPECT_EQ(column(projectFile, "select bRotateDisconnect from tblDwgEqu order by iSortOrder"),
              (std::vector<std::string>{"0", "0"}));
}

// The first row of an empty table copies the header titles; a check box checks for every text
// but "0", except the two titles that become "0".
TEST_F(CustomizationTest, TheFirstNewEquipmentRowTakesItsChecksFromTheHeader) {
    // Here the header is the row above the new one. The title bRotateDisconnect gets is neither
    // "0" nor one of the two that are changed to it, so its box counts as checked and is stored as
    // -1.
    runDialog("qv_elec-customizeDwgEqu", "", [](User& u, Dialog& d) {
        u.click("New");
        u.pressEnter();
        EXPECT_EQ(d.grid.GetItemTextByName(1, "bToScale"), "0");
        EXPECT_EQ(d.grid.GetItemTextByName(1, "bRotate"), "0");
        EXPECT_EQ(d.grid.GetItemTextByName(1, "bRotateDisconnect"), "-1");
        u.click("OK");
    });
    // In SQL, joining with a NULL gives NULL, so the expected "0,0,-1" also proves that none of
    // the three fields was left empty.
    EXPECT_EQ(column(projectFile,
                     "select bToScale || ',' || bRotate || ',' || bRotateDisconnect from tblDwgEqu"),
              (std::vector<std::string>{"0,0,-1"}));
}

// Unlike the equipment dialog, this one stores an emptied 3D name as something other than NULL. An
// empty text that was already in the table, and is left alone, becomes NULL on saving.
TEST_F(CustomizationTest, PlainDialogsKeepAnEmptied3dNameAsText) {
    exec(projectFile,
         {"insert into tblDwgRec (sDescription, iSortOrder, sBlockName3d) values ('duplex', 1, "
          "'d3d')",
          "insert into tblDwgRec (sDescription, iSortOrder, sBlockName3d) values ('gfci', 2, '')"});
    runDialog("qv_elec-customizeDwgRec", "", [](User& u, Dialog& d) {
        // The stored empty text is shown as the placeholder for a block without a 3D version.
        EXPECT_EQ(d.grid.GetItemText(2, 4), kNo3dBlockText);
        EXPECT_TRUE(u.editGridCell("1048", "1", "4", ""));
        u.click("OK");
    });
    const auto stored =
        column(projectFile, "select sBlockName3d from tblDwgRec order by iSortOrder");
    // Must stop the test on a wrong count, as the next lines index both values.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0], "NULL");
    EXPECT_EQ(stored[1], "NULL");
}

// Columns 7 and 8 each merge a flag and a default into one text. -1 with default 0 shows "Panel",
// -1 without a default shows "Yes", and 0 shows "No". Saving has to split the chosen text into the
// two fields again.
TEST_F(CustomizationTest, OneLineDiagramTextsAndProtectedRows) {
    // bCanDelete is 0 for the first row and -1 for the others, which makes only "Panel A"
    // protected.
    exec(projectFile,
         {"insert into tblDwgOneLine (sDescription, iSortOrder, bCanDelete, bOneLineDevice, "
          "iOneLineDeviceDefault, bBranchCircuitDevice, sBranchCircuitDeviceDefault) values "
          "('Panel A', 1, 0, -1, 0, -1, 'EQU')",
          "insert into tblDwgOneLine (sDescription, iSortOrder, bCanDelete, bOneLineDevice) values "
          "('Switch', 2, -1, -1)",
          "insert into tblDwgOneLine (sDescription, iSortOrder, bCanDelete, bOneLineDevice) values "
          "('Meter', 3, -1, 0)"});
    runDialog("qv_elec-customizeDwgOneLine", "", [](User& u, Dialog& d) {
        EXPECT_EQ(d.grid.GetItemText(1, 7), "Panel");
        EXPECT_EQ(d.grid.GetItemText(1, 8), "Equipment");
        EXPECT_EQ(d.grid.GetItemText(2, 7), "Yes");
        EXPECT_EQ(d.grid.GetItemText(3, 7), "No");
        EXPECT_EQ(d.grid.GetItemFgColour(1, 3), GetSysColor(COLOR_GRAYTEXT));
        // A protected row: its description cannot be edited, and Delete asks nobody.
        u.editGridCell("1048", "1", "3", "Renamed");
        EXPECT_EQ(d.grid.GetItemText(1, 3), "Panel A");
        clickRow(u, d, 1);
        u.click("Delete");
        // The header and the three blocks: the protected row is still there.
        EXPECT_EQ(d.grid.GetRowCount(), 4);
        // A protected row still accepts changes in its other columns; protection covers the
        // description and deletion.
        EXPECT_TRUE(u.chooseGridCell("1048", "1", "7", "No"));
        EXPECT_TRUE(u.chooseGridCell("1048", "2", "7", "Transformer"));
        EXPECT_TRUE(u.chooseGridCell("1048", "3", "8", "Yes"));
        u.click("OK");
    });
    EXPECT_TRUE(deleteCalls.empty());
    // "No" clears the default to NULL, "Transformer" stores -1 with 1, and "Yes" stores -1 with no
    // default. The first row keeps its untouched -1 and EQU, so the two columns are saved
    // independently.
    EXPECT_EQ(column(projectFile,
                     "select bOneLineDevice || ',' || ifnull(iOneLineDeviceDefault, 'NULL') "
                     "|| ',' || bBranchCircuitDevice || ',' || "
                     "ifnull(sBranchCircuitDeviceDefault, 'NULL') from tblDwgOneLine "
                     "order by iSortOrder"),
              (std::vector<std::string>{"0,NULL,-1,EQU", "-1,1,0,NULL", "0,NULL,-1,NULL"}));
}

// Covers loading of odd values, the rule of one default for a type, unique maximum kVA texts and
// what New copies, all in one run. The final table check depends on every earlier step.
TEST_F(CustomizationTest, PlanViewTypesDefaultsAndMaximumKva) {
    // P1 and P2 share type 0 and are both its default. For iDefaultPanelType a stored 0 shows as
    // checked; it is NULL that means unchecked. 7 and 42 are values the dialog does not know.
    exec(projectFile,
         {"insert into tblDwgPanel (sDescription, iSortOrder, iPanelType, iDefaultPanelType, "
          "dMaxKVA, "
          "iCustomSize) values ('P1', 1, 0, 0, 75, 2)",
          "insert into tblDwgPanel (sDescription, iSortOrder, iPanelType, iDefaultPanelType, "
          "iCustomSize) "
          "values ('P2', 2, 0, 0, 7)",
          "insert into tblDwgPanel (sDescription, iSortOrder, iPanelType) values ('Odd', 3, 42)"});
    // Queued before the dialog runs, because the message about the repeated kVA appears in the
    // middle of the script and needs its answer ready.
    qv::input::push(qv::input::Answer::of(qv::input::AnswerKind::MessageBox, {IDOK}));
    runDialog("qv_elec-customizeDwgPanel", "", [](User& u, Dialog& d) {
        EXPECT_EQ(d.grid.GetItemText(1, 11), "75");
        EXPECT_EQ(d.grid.GetItemText(1, 10), "Yes, Elevation at Bottom");
        EXPECT_EQ(d.grid.GetItemText(2, 10), "No");  // an unexpected stored value
        EXPECT_EQ(d.grid.GetItemText(3, 8), "");     // a code that is no type
        // Two loaded defaults of one type stay until one of them is edited.
        EXPECT_EQ(d.grid.GetItemText(2, 9), "-1");
        // Unchecks and checks P1 again. Its loaded state is restored, but the edit makes it the
        // one default of type 0 and so clears the box of P2.
        EXPECT_TRUE(u.toggleGridCheck("1048", "1", "9"));
        EXPECT_TRUE(u.toggleGridCheck("1048", "1", "9"));
        EXPECT_EQ(d.grid.GetItemText(1, 9), "-1");
        EXPECT_EQ(d.grid.GetItemText(2, 9), "0");
        // A repeated maximum kVA is refused; 75.0 is another text.
        EXPECT_TRUE(u.editGridCell("1048", "2", "11", "75"));
        // The refused text stays in the open editor. Cancelling it brings back the old empty
        // value, so that the next edit starts from there.
        u.cancelOpenEdit();
        EXPECT_EQ(d.grid.GetItemText(2, 11), "");
        EXPECT_TRUE(u.editGridCell("1048", "2", "11", "75.0"));
        // New copies the row above but not its maximum kVA.
        clickRow(u, d, 3);
        u.click("New");
        u.pressEnter();
        EXPECT_EQ(d.grid.GetItemText(4, 11), "");
        u.click("OK");
    });
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].text, "Maxium kVA must be unique.");
    // The unknown codes do not survive the save: custom size 7 becomes 0 and type 42 becomes NULL.
    // The last row is the copy made by New, with the same empty type and no maximum kVA.
    EXPECT_EQ(column(projectFile,
                     "select ifnull(iPanelType, 'NULL') || ',' || ifnull(iDefaultPanelType, "
                     "'NULL') || ',' || ifnull(dMaxKVA, 'NULL') || ',' || iCustomSize "
                     "from tblDwgPanel order by iSortOrder"),
              (std::vector<std::string>{"0,0,75.0,2", "0,NULL,75.0,0", "NULL,NULL,NULL,0",
                                        "NULL,NULL,NULL,0"}));
}

// The maximum kVA reads the decimal number at the start of its text (0 when there is none); one
// too large for a number is refused like a repeated one.
struct KvaCase {
    const char* name;
    // The grid goes on showing an accepted text exactly as typed; its conversion to a number is
    // seen in the table.
    const char* typed;
    bool refused;
    // The field as read back after OK. For a refused text it is the 75 that was there before.
    const char* stored;
};

class MaximumKva : public CustomizationTest, public ::testing::WithParamInterface<KvaCase> {};

TEST_P(MaximumKva, IsADecimalNumber) {
    const KvaCase& c = GetParam();
    exec(projectFile,
         {"insert into tblDwgPanel (sDescription, iSortOrder, dMaxKVA) values ('P1', 1, 75)"});
    runDialog("qv_elec-customizeDwgPanel", "", [&](User& u, Dialog& d) {
        // True here means that the cell could be edited, not that the text was accepted: it is
        // expected for the refused cases too.
        EXPECT_TRUE(u.editGridCell("1048", "1", "11", c.typed));
        if (c.refused)
            u.cancelOpenEdit();
        EXPECT_EQ(d.grid.GetItemText(1, 11), c.refused ? "75" : c.typed);
        u.click("OK");
    });
    EXPECT_EQ(qv::ui::messageBoxes().size(), c.refused ? 1u : 0u);
    if (c.refused) {
        EXPECT_EQ(qv::ui::messageBoxes()[0].text, "The number is too large.");
    }
    EXPECT_EQ(column(projectFile, "select dMaxKVA from tblDwgPanel"),
              (std::vector<std::string>{c.stored}));
}

// "0x10" gives 0 because reading stops at the x, and "inf" and "nan" give 0 because they do not
// start with a digit. 1e400 is beyond the range of a double, about 1.8e308, so it is refused with
// either sign.
const KvaCase kKvas[] = {
    {"Exponent", "1e3", false, "1000"},        {"InfinityIsNoNumber", "inf", false, "0"},
    {"NotANumberIsNoNull", "nan", false, "0"}, {"Hexadecimal", "0x10", false, "0"},
    {"TooLarge", "1e400", true, "75"},         {"TooLargeNegative", "-1e400", true, "75"},
};
INSTANTIATE_TEST_SUITE_P(Cases, MaximumKva, ::testing::ValuesIn(kKvas),
                         [](const ::testing::TestParamInfo<KvaCase>& info) {
                             return std::string(info.param.name);
                         });

// --- the save is one transaction ---------------------------------------------------------------

TEST_F(JboxBlocks, AFailedRowWriteUndoesTheWholeSaveAndKeepsTheDialogOpen) {
    refuseUpdate("tblDwgJbox", "sDescription", "boom");
    const std::string before = bytesOf(projectFile);
    answers = {pair(1, 3)};
    bool stillOpen = false;
    run([&](User& u, Dialog& d) {
        deleteKey(u, d, 1);
        // After the deletion row 2 holds block C, so it is C that receives the name whose write is
        // refused.
        EXPECT_TRUE(u.editGridCell("1048", "2", "2", "boom"));
        u.click("OK");
        // Has to be noted before Cancel closes the dialog, and is checked after the run.
        stillOpen = qv::ui::runningDialog() == &d;
        // The pair is still held after the failed save, so another OK would have what it needs to
        // redirect the device.
        EXPECT_EQ(d.replacementPairs.length(), 1);
        u.click("Cancel");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(qv::cmdline::text().find("Database Error"), std::string::npos) << qv::cmdline::text();
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the bytes of
    // two database files.
    EXPECT_TRUE(bytesOf(projectFile) == before) << "the file changed";
    EXPECT_EQ(uses(), (std::vector<std::string>{"1", "2", "3"}));
}

// --- rows that cannot be read ------------------------------------------------------------------

// A long field beyond 32 bits, written by another program, is reported as the table is read and
// never cut to another number: the dialog shows the rows read before it and OK writes nothing.
struct UnreadableCase {
    const char* name;
    const char* function;
    // The order matters: the readable row sorts first, so it is already in the grid when reading
    // stops at the second.
    std::vector<const char*> rows;  // "Before" (sort order 1), then the unreadable row
    // The field that the error message must name.
    const char* field;
};

class UnreadableRows : public CustomizationTest,
                       public ::testing::WithParamInterface<UnreadableCase> {};

// A table that was read in part must not be saved, since the grid lacks the rows after the error.
// The script therefore tries a rename, a deletion and OK, and expects the file to keep every byte.
TEST_P(UnreadableRows, AreReportedAndNothingIsWritten) {
    const UnreadableCase& c = GetParam();
    CProjectDatabase db;
    bool inUse = false;
    ASSERT_TRUE(db.Open(projectFile.c_str(), inUse));
    for (const char* sql : c.rows) ASSERT_TRUE(db.Execute(sql)) << sql;
    // Closed before the bytes are taken, so that the comparison starts from the finished file and
    // the dialog finds it free.
    db.Close();
    const std::string before = bytesOf(projectFile);
    bool stillOpen = false;
    runDialog(c.function, "", [&](User& u, Dialog& d) {
        // The header and "Before"; the row with the large number was not added.
        EXPECT_EQ(d.grid.GetRowCount(), 2);
        EXPECT_EQ(d.grid.GetItemTextByName(1, "sDescription"), "Before");
        EXPECT_TRUE(d.rowLoad.failed());
        // The column is looked up by name because the kinds place their description at different
        // positions.
        EXPECT_TRUE(u.editGridCell("1048", "1", std::to_string(d.grid.GetColumnIndex("sDescription")),
                                   "Renamed"));
        clickRow(u, d, 1);
        u.click("Delete");
        u.click("OK");
        stillOpen = qv::ui::runningDialog() == &d;
        u.click("Cancel");
    });
    EXPECT_TRUE(stillOpen);
    const std::string printed = qv::cmdline::text();
    EXPECT_NE(printed.find(std::string("Database Error: Numeric field overflow. (the long field '") +
                           c.field + "'"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Nothing was saved"), std::string::npos) << printed;
    EXPECT_TRUE(bytesOf(projectFile) == before) << "the file changed";
}

// The numbers lie above 2147483647, the largest signed value of 32 bits. 3000000000 would still
// fit an unsigned one, so that case also shows that the limit is the signed range. Keys and an
// ordinary field are both covered.
const UnreadableCase kUnreadable[] = {
    {"OneLineKey",
     "qv_elec-customizeDwgOneLine",
     {"insert into tblDwgOneLine (sDescription, iSortOrder, bCanDelete, bOneLineDevice) values "
      "('Before', 1, -1, -1)",
      "insert into tblDwgOneLine (ixDwgOneLine, sDescription, iSortOrder, bCanDelete, "
      "bOneLineDevice, iOneLineDeviceDefault) values (5000000000, 'Big', 2, -1, -1, 3)"},
     "ixDwgOneLine"},
    {"PlanViewKey",
     "qv_elec-customizeDwgPanel",
     {"insert into tblDwgPanel (sDescription, iSortOrder) values ('Before', 1)",
      "insert into tblDwgPanel (ixDwgPanel, sDescription, iSortOrder) values (6000000000, 'Big', "
      "2)"},
     "ixDwgPanel"},
    {"SortOrder",
     "qv_elec-customizeDwgJbox",
     {"insert into tblDwgJbox (sDescription, iSortOrder) values ('Before', 1)",
      "insert into tblDwgJbox (sDescription, iSortOrder) values ('Big', 3000000000)"},
     "iSortOrder"},
};
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableRows, ::testing::ValuesIn(kUnreadable),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                             return std::string(info.param.name);
                         });

// --- the launching workers ----------------------------------------------------------------------

TEST_F(CustomizationTest, WorkersWithoutADialog) {
    bool ran = false;
    auto user = [&](User&, Dialog&) { ran = true; };

    // No folder: a wrong argument.
    EXPECT_EQ(callFunction("qv_elec-customizeDwgJbox", "", false), RSERR);
    // Drops what the first call may have printed, so that the empty text expected below speaks for
    // the next launch alone.
    qv::cmdline::clear();
    // A standards database that does not open: nothing, but the one-line dialogs report it.
    EXPECT_EQ(runDialog("qv_elec-customizeDwgJbox", path("missing.qv"), user), RSRSLT);
    EXPECT_EQ(qv::cmdline::text(), "");
    // The same missing file as above, but this kind prints the database error. Both launches count
    // as successful calls, and the result is nil.
    EXPECT_EQ(runDialog("qv_elec-customizeDwgOneLine", path("missing.qv"), user), RSRSLT);
    EXPECT_NE(qv::cmdline::text().find("Database Error"), std::string::npos);
    EXPECT_TRUE(lastResultNil);

    // A standards database in use elsewhere: the message, no dialog.
    {
        CProjectDatabase holder;
        // OpenChecked returns the path it opened, so equality with the file name means success.
        // The holder keeps the file open while the dialog is launched.
        ASSERT_EQ(std::string(holder.OpenChecked(standardsFile.c_str(), true, false)),
                  standardsFile);
        EXPECT_EQ(runDialog("qv_elec-customizeDwgLtg", standardsFile, user), RSRSLT);
        holder.Close();
    }
    // One box for the whole test so far: the launches with the missing file showed none.
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].text,
              "Database is read-only. Cannot be viewed at this time.");
    EXPECT_EQ(qv::ui::messageBoxes()[0].caption, "Quorvane");
    EXPECT_FALSE(ran);
    qv::ui::clearModalDrivers();

    // No current drawing: nil.
    deleteApplication();
    EXPECT_EQ(runDialog("qv_elec-customizeDwgJbox", "", user), RSRSLT);
    EXPECT_TRUE(lastResultNil);
    EXPECT_FALSE(ran);
}

// Opening the file exclusively works only if the dialog run has let go of it, so this detects a
// connection left open after OK.
TEST_F(CustomizationTest, StandardsDatabaseIsClosedAfterTheRun) {
    runDialog("qv_elec-customizeDwgLtg", standardsFile, [](User& u, Dialog&) { u.click("OK"); });
    // Nobody holds it: it opens exclusively.
    CProjectDatabase exclusive;
    EXPECT_EQ(std::string(exclusive.OpenChecked(standardsFile.c_str(), true, false)),
              standardsFile);
    exclusive.Close();
}

}  // namespace
