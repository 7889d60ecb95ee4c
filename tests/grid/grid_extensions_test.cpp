// The system's extensions of the grid control: typed and named columns, combo choices with
// item data, check texts, combo choice notifications, row swaps, edits and sorting.
#include <gtest/gtest.h>

#include "grid_support.h"

namespace {

// A null array gives an empty vector, so comparing a missing choice list with expected texts fails
// the check instead of dereferencing null. Null and an empty array therefore look the same here;
// tests that need to tell them apart check the pointer itself.
std::vector<std::string> texts(const CStringArray* a) {
    std::vector<std::string> v;
    if (a)
        for (INT_PTR i = 0; i < a->GetSize(); ++i) v.push_back((*a)[i].str());
    return v;
}

// The options text goes in, and the column type and choices come out. A leading bar selects the
// editable combo, and empty pieces are dropped, so "A||B|" gives a drop list with just A and B.
struct OptionCase {
    const char* name;
    const char* options;
    int type;
    std::vector<std::string> choices;
};

class OptionStrings : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionStrings, SetTheTypeAndTheChoices) {
    const OptionCase& c = GetParam();
    CGridCtrl grid(1, 3, 1, 0);
    // Gives the column earlier choices, so that the cases without any pieces can show them
    // surviving while the type is still set anew.
    grid.SetComboColumnOptions(1, "Old|Choices");
    grid.SetComboColumnOptions(1, c.options);
    EXPECT_EQ(grid.GetColumnType(1), c.type);
    EXPECT_EQ(texts(grid.GetColumnOptions(1)), c.choices);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, OptionStrings,
    ::testing::Values(
        OptionCase{"LeadingBarIsEditable", "|A|B", GRID_COLUMN_EDITABLE_COMBO, {"A", "B"}},
        OptionCase{"NoLeadingBarIsDropList", "A||B|", GRID_COLUMN_DROPLIST_COMBO, {"A", "B"}},
        // No choices: the former ones stay.
        OptionCase{"BarOnlyKeepsChoices", "|", GRID_COLUMN_EDITABLE_COMBO, {"Old", "Choices"}},
        OptionCase{"EmptyKeepsChoices", "", GRID_COLUMN_DROPLIST_COMBO, {"Old", "Choices"}},
        // Pieces are taken unchanged.
        OptionCase{"PiecesUnchanged", " A | B", GRID_COLUMN_DROPLIST_COMBO, {" A ", " B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The column type is consulted when a cell is created, so the declarations must come before
// AppendRow here. The check on column 0 shows that an undeclared column gets no combo cell.
TEST(GridColumns, TypesDecideTheClassOfCellsCreatedLater) {
    CGridCtrl grid(1, 5, 1, 0);
    grid.SetCheckBoxColumn(1);
    grid.SetComboColumnOptions(2, "|A|B");
    grid.SetComboColumnOptions(3, "X|Y");
    grid.SetTreeColumn(4);
    ASSERT_EQ(grid.AppendRow(), 1);
    EXPECT_NE(dynamic_cast<CGridBtnCell*>(grid.GetCell(1, 1)), nullptr);
    auto* editable = dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 2));
    auto* dropList = dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 3));
    ASSERT_TRUE(editable && dropList);
    EXPECT_EQ(editable->GetStyle(), static_cast<DWORD>(CBS_DROPDOWN));
    EXPECT_EQ(dropList->GetStyle(), static_cast<DWORD>(CBS_DROPDOWNLIST));
    // The new cell takes its choices from the column's declaration; nothing was set on the cell
    // itself.
    EXPECT_EQ(texts(&dropList->GetOptions()), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 0)), nullptr);
    // Fixed rows keep ordinary cells.
    EXPECT_EQ(dynamic_cast<CGridBtnCell*>(grid.GetCell(0, 1)), nullptr);
    // A type declared after the rows exist does not change them.
    grid.SetCheckBoxColumn(0);
    EXPECT_EQ(dynamic_cast<CGridBtnCell*>(grid.GetCell(1, 0)), nullptr);
}

TEST(GridColumns, DeleteAllItemsForgetsEveryColumnDeclaration) {
    CGridCtrl grid(1, 3, 1, 0);
    grid.SetCheckBoxColumn(0);
    grid.SetComboColumnOptions(1, "A|B");
    // The grid takes over the heap array, so the test does not delete it, and DeleteAllItems must
    // drop it along with the type, choices and name.
    grid.SetColumnItemData(1, new CGridItemDataArray());
    grid.SetColumnName(2, "sName");
    grid.DeleteAllItems();
    // The columns are made again so that the old indexes are in range; otherwise the checks below
    // could pass merely because the columns are gone.
    grid.SetColumnCount(3);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.GetColumnType(c), GRID_COLUMN_ORDINARY) << c;
    EXPECT_EQ(grid.GetColumnOptions(1), nullptr);
    EXPECT_EQ(grid.GetColumnItemData(1), nullptr);
    EXPECT_EQ(grid.GetColumnIndex("sName"), -1);
    // Row 1 is created from the column types, so a combo type left over from before would show up
    // in the class of its cell.
    grid.SetRowCount(2);
    EXPECT_EQ(dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 1)), nullptr);
}

TEST(GridColumns, ColumnsPastTheCountAreIgnored) {
    // The valid columns are 0 and 1, so index 2 is the first one past the end and -1 covers the
    // other side.
    CGridCtrl grid(1, 2, 1, 0);
    grid.SetCheckBoxColumn(2);
    grid.SetComboColumn(-1, true);
    grid.SetTreeColumn(7);
    grid.SetComboColumnOptions(5, "A|B");
    grid.SetEditableComboColumn(5, "A|B");
    grid.SetColumnOptions(3, new CStringArray());         // freed, not kept
    grid.SetColumnItemData(3, new CGridItemDataArray());  // freed, not kept
    grid.SetColumnName(9, "far");
    EXPECT_EQ(grid.GetColumnType(2), GRID_COLUMN_ORDINARY);
    EXPECT_EQ(grid.GetColumnOptions(3), nullptr);
    EXPECT_EQ(grid.GetColumnOptions(5), nullptr);
    EXPECT_EQ(grid.GetColumnIndex("far"), -1);
    // The refused tree column must not have attached itself to the grid, and the grid must still
    // be able to append a row afterwards.
    EXPECT_EQ(grid.treeColumn().grid(), nullptr);
    EXPECT_EQ(grid.AppendRow(), 1);
}

// Item data is matched to choices by position: "B" is the second choice and gets the second value,
// 20. Data kept across a change of choices would be attached to the wrong texts, so new choices
// have to discard it.
TEST(GridColumns, NewChoicesDropTheItemDataOfTheOldOnes) {
    CGridCtrl grid(1, 2, 1, 0);
    grid.SetComboColumnOptions(1, "A|B");
    auto* data = new CGridItemDataArray();
    data->Add(10);
    data->Add(20);
    grid.SetColumnItemData(1, data);
    grid.AppendRow();
    auto* old = dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 1));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetItemDataOfText("B"), 20);
    grid.SetComboColumnOptions(1, "X|Y");
    EXPECT_EQ(grid.GetColumnItemData(1), nullptr);
    grid.AppendRow();
    auto* cell = dynamic_cast<CGridCellCombo*>(grid.GetCell(2, 1));
    ASSERT_NE(cell, nullptr);
    // The lookup's result is in its return value; the 99 is just a starting value and is not
    // checked afterwards.
    int value = 99;
    EXPECT_FALSE(cell->FindItemDataOfText("Y", value));
    // Cells made before keep what they were given.
    EXPECT_EQ(old->GetItemDataOfText("B"), 20);
}

// Unlike SetComboColumnOptions, which leaves existing cells alone, SetEditableComboColumn also
// updates cells that are already there. The row is therefore appended before the second call, and
// the cell must go from A, B to C, D.
TEST(GridColumns, EditableComboColumnReachesExistingCells) {
    CGridCtrl grid(1, 2, 1, 0);
    grid.SetComboColumnOptions(1, "A|B");
    grid.AppendRow();
    grid.SetEditableComboColumn(1, "C|D");
    EXPECT_EQ(grid.GetColumnType(1), GRID_COLUMN_EDITABLE_COMBO);
    auto* cell = dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 1));
    EXPECT_EQ(texts(&cell->GetOptions()), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(texts(&dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 1))->GetOptions()),
              texts(grid.GetColumnOptions(1)));
}

// Check cells do not store the written text but normalise it to "-1" or "0". The cases show that
// exactly "0" unchecks: "0.0", "No" and the empty text all read back as "-1".
struct CheckCase {
    const char* written;
    const char* read;
};

class CheckTexts : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTexts, ReadBackAsTheDatabaseYesNo) {
    CGridCtrl grid(1, 2, 1, 0);
    grid.SetCheckBoxColumn(1);
    grid.AppendRow();
    grid.SetItemText(1, 1, "-1");  // start checked, so that unchecking shows
    EXPECT_TRUE(grid.SetItemText(1, 1, GetParam().written));
    EXPECT_EQ(grid.GetItemText(1, 1).str(), GetParam().read);
    EXPECT_TRUE(grid.GetModified(1, 1));
}

INSTANTIATE_TEST_SUITE_P(Grid, CheckTexts,
                         ::testing::Values(CheckCase{"-1", "-1"}, CheckCase{"1", "-1"},
                                           CheckCase{"2", "-1"}, CheckCase{"0", "0"},
                                           CheckCase{"0.0", "-1"}, CheckCase{"", "-1"},
                                           CheckCase{"No", "-1"}, CheckCase{"Yes", "-1"}),
                         [](const auto& info) {
                             // The text written, its signs and dots spelled out.
                             std::string name = "Written";
                             // Google Test accepts only letters, digits and underscores in
                             // parameterised names, and they must be unique. "-1" becomes
                             // "WrittenMinus1", "0.0" becomes "Written0Dot0" and the empty text
                             // "WrittenEmpty".
                             for (const char* c = info.param.written; *c; ++c)
                                 name += *c == '-'   ? std::string("Minus")
                                         : *c == '.' ? std::string("Dot")
                                                     : std::string(1, *c);
                             return *info.param.written ? name : name + "Empty";
                         });

TEST(GridCheckCells, StateFlagsAndTheHeaderRow) {
    CGridCtrl grid(1, 2, 1, 0);
    grid.SetCheckBoxColumn(1);
    grid.SetItemText(0, 1, "Show");
    grid.AppendRow();
    auto* cell = dynamic_cast<CGridBtnCell*>(grid.GetCell(1, 1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetDrawCtlType(0), DFC_BUTTON);
    // Checking the cell adds bit 0x0400 and leaves 0x4000 set, which gives the 0x4400 expected
    // after "-1" is written.
    EXPECT_EQ(cell->GetDrawCtlState(0), 0x4000u);
    grid.SetItemText(1, 1, "-1");
    EXPECT_EQ(cell->GetDrawCtlState(0), 0x4400u);
    // The heading lies in the check column but keeps its words, because the column type does not
    // apply to the fixed row. SetCheckBoxCell below does convert a single fixed cell, which then
    // reads "0" for unchecked.
    EXPECT_EQ(grid.GetItemText(0, 1), "Show");
    grid.SetCheckBoxCell(0, 0);
    EXPECT_EQ(grid.GetItemText(0, 0), "0");
    // The cell uses the button data store owned by the grid, not one of its own.
    EXPECT_EQ(cell->GetBtnDataBase(), grid.GetButtonDataStore());
}

TEST(GridComboCells, ItemDataLookups) {
    CGridCtrl grid(2, 2, 1, 0);
    CGridCellCombo* cell = grid.SetComboCell(1, 1, "Zero|Five|Again", false);
    ASSERT_NE(cell, nullptr);
    // This array is a local that the test keeps owning, unlike the heap arrays handed to
    // SetColumnItemData. "Five" and "Again" deliberately share the value 5 to show which one a
    // reverse lookup picks.
    CGridItemDataArray data;
    data.Add(0);
    data.Add(5);
    data.Add(5);
    cell->SetItemDataArray(data);
    cell->SetTextByItemData(5);
    EXPECT_EQ(cell->GetText(), "Five");  // the first choice with the data
    EXPECT_EQ(cell->GetCurItemData(), 5);
    // No choice has the value 42, so the text stays as it was rather than being cleared.
    cell->SetTextByItemData(42);
    EXPECT_EQ(cell->GetText(), "Five");
    // Starts at a value no choice has, so that reading 0 afterwards proves the lookup wrote it.
    int value = -7;
    EXPECT_TRUE(cell->FindItemDataOfText("Zero", value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(cell->FindItemDataOfText("zero", value));  // exact comparison
    // An unknown text gives 0, which is also the real value of "Zero". A caller that must tell the
    // two apart needs FindItemDataOfText and its return value.
    EXPECT_EQ(cell->GetItemDataOfText("Nothing"), 0);
    EXPECT_FALSE(cell->FindItemDataOfText("Nothing", value));
    EXPECT_EQ(grid.SetComboCell(5, 5, "A", true), nullptr);
}

// Opens the cell's editor as a user would and copies out the items it offers. The texts are copied
// before closeEditor, since the list belongs to the open editor. The result is empty if the editor
// is not a list, and the focus stays on the cell.
std::vector<std::string> droppedList(CGridCtrl& grid, int row, int col) {
    grid.SetFocusCell(row, col);
    grid.EditFocusCell();
    auto* list = dynamic_cast<gridkit::CInPlaceList*>(grid.editor());
    std::vector<std::string> items;
    if (list)
        for (int i = 0; i < list->GetCount(); ++i) items.push_back(list->GetItem(i).str());
    grid.closeEditor();
    return items;
}

TEST(GridComboCells, TheListShowsWhatThePersonShouldSee) {
    CGridCtrl grid(3, 2, 1, 0);
    // The two cells cover both adjustments to the dropped list. The editable combo leaves out its
    // current text, so B disappears from A, B, C. The drop list puts a current text that is not
    // among its choices in front, so X comes first.
    grid.SetComboCell(1, 1, "|A|B|C", true)->SetText("B");
    grid.SetComboCell(2, 1, "A|B|C", false)->SetText("X");
    EXPECT_EQ(droppedList(grid, 1, 1), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(droppedList(grid, 2, 1), (std::vector<std::string>{"X", "A", "B", "C"}));
    // The cells' own choices are unchanged.
    EXPECT_EQ(texts(&dynamic_cast<CGridCellCombo*>(grid.GetCell(1, 1))->GetOptions()),
              (std::vector<std::string>{"A", "B", "C"}));
}

TEST(GridComboCells, AChoiceIsNotifiedThenTheEditEnds) {
    OwnedGrid g(2, 2, 1, 0);
    g.grid.SetComboCell(1, 1, "A|B", false)->SetText("A");
    std::string error;
    ASSERT_TRUE(g.grid.userChoose(1, 1, "B", error)) << error;
    std::vector<GridEvent> edit;
    // Keeps just the three edit notifications, so the count and positions below do not depend on
    // others, such as clicks or selection changes, that the owner may have recorded.
    for (const auto& e : g.owner.events)
        if (e.code == GVN_BEGINLABELEDIT || e.code == GVN_COMBOCHOICE || e.code == GVN_ENDLABELEDIT)
            edit.push_back(e);
    ASSERT_EQ(edit.size(), 4u);
    EXPECT_EQ(edit[0].code, GVN_BEGINLABELEDIT);
    EXPECT_EQ(edit[1].code, GVN_COMBOCHOICE);
    EXPECT_EQ(edit[1].text, "B");
    EXPECT_EQ(edit[1].cellText, "A");  // the cell still has its old text while the user picks
    EXPECT_EQ(edit[2].code, GVN_COMBOCHOICE);  // the window text, once more at the end
    EXPECT_EQ(edit[3].code, GVN_ENDLABELEDIT);
    EXPECT_EQ(edit[3].cellText, "B");
    EXPECT_EQ(g.grid.GetItemText(1, 1), "B");
}

// The handler runs while the list is still open, which is why it can reach it through editor().
// Setting a result text also suppresses the second choice notification that the preceding test
// sees at the end of an edit, so the count is 1.
TEST(GridComboCells, AResultTextSetByTheHandlerIsTheFinalText) {
    OwnedGrid g(2, 2, 1, 0);
    g.grid.SetComboCell(1, 1, "|Browse. . .", true)->SetText("old");
    g.owner.onChoice = [&](const NM_GRIDVIEWTEXT& nm) {
        auto* list = dynamic_cast<CInPlaceList*>(g.grid.editor());
        if (list && nm.text == "Browse. . .")
            list->SetResultText("picked");
    };
    std::string error;
    ASSERT_TRUE(g.grid.userChoose(1, 1, "Browse. . .", error)) << error;
    int choices = 0;
    for (const auto& e : g.owner.events) choices += e.code == GVN_COMBOCHOICE;
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(g.grid.GetItemText(1, 1), "picked");
}

TEST(GridComboCells, ARefusedEndOfEditPutsTheOldTextBack) {
    OwnedGrid g(2, 2, 1, 0);
    g.grid.SetComboCell(1, 1, "A|B", false)->SetText("A");
    // An answer of -1 to the end notification refuses the edit. userChoose still returns true,
    // since its result does not tell whether the new text was accepted.
    g.owner.answers[GVN_ENDLABELEDIT] = -1;
    std::string error;
    ASSERT_TRUE(g.grid.userChoose(1, 1, "B", error));
    EXPECT_EQ(g.grid.GetItemText(1, 1), "A");
}

TEST(GridEdits, EditItemTextFollowsTheEditNotifications) {
    OwnedGrid g(3, 2, 1, 0);
    g.grid.SetItemText(1, 1, "old");
    // SetItemText has marked the cell as modified; clearing the flag lets the later GetModified
    // check prove that the accepted edit set it.
    g.grid.SetModified(FALSE);
    // A refusal at the beginning stops the edit before any text is written, so no end notification
    // follows and the list of codes has one entry.
    g.owner.answers[GVN_BEGINLABELEDIT] = -1;
    g.grid.EditItemText(1, 1, "new");
    EXPECT_EQ(g.grid.GetItemText(1, 1), "old");
    EXPECT_EQ(g.owner.codes(), (std::vector<int>{GVN_BEGINLABELEDIT}));

    g.owner.answers[GVN_BEGINLABELEDIT] = 0;
    g.owner.answers[GVN_ENDLABELEDIT] = -1;
    g.grid.EditItemText(1, 1, "new");
    EXPECT_EQ(g.grid.GetItemText(1, 1), "old");
    EXPECT_EQ(g.owner.events.back().cellText, "new");  // the handler saw the new text

    g.owner.answers[GVN_ENDLABELEDIT] = 0;
    g.grid.EditItemText(1, 1, "new");
    EXPECT_EQ(g.grid.GetItemText(1, 1), "new");
    EXPECT_TRUE(g.grid.GetModified(1, 1));

    // A read-only cell is turned away before the owner is asked at all, so the emptied event list
    // must stay empty.
    g.owner.events.clear();
    g.grid.SetCellReadOnly(2, 1);
    g.grid.EditItemText(2, 1, "x");
    EXPECT_TRUE(g.owner.events.empty());
    g.grid.ClearCellReadOnly(2, 1);
    g.grid.EditItemText(2, 1, "x");
    EXPECT_EQ(g.grid.GetItemText(2, 1), "x");
}

TEST(GridEdits, AnEndOfEditHandlerMayStartTheEditAgain) {
    OwnedGrid g(2, 2, 1, 0);
    g.grid.SetItemText(1, 1, "10");
    g.grid.SetFocusCell(1, 1);
    // A refusing handler shows its message, puts the focus back and opens the edit again.
    g.owner.answers[GVN_ENDLABELEDIT] = -1;
    // The handler opens a new editor from inside the old one's end notification. When control
    // returns, the old edit still has to restore "10" and finish without closing or clearing the
    // new editor.
    g.owner.onEvent = [&](const GridEvent& e) {
        if (e.code != GVN_ENDLABELEDIT)
            return;
        g.grid.SetFocusCell(e.row, e.col);
        g.grid.EditFocusCell();
    };
    std::string error;
    ASSERT_TRUE(g.grid.userEditText(1, 1, "duplicate", error)) << error;
    EXPECT_EQ(g.grid.GetItemText(1, 1), "10");
    ASSERT_NE(g.grid.editor(), nullptr);
    EXPECT_FALSE(g.grid.editor()->ended());  // the new edit stays open
    // The handler must go before the next edit; otherwise it would open yet another editor when
    // "11" is accepted, and the final check for no editor would fail.
    g.owner.onEvent = nullptr;
    g.owner.answers[GVN_ENDLABELEDIT] = 0;
    ASSERT_TRUE(g.grid.userEditText(1, 1, "11", error)) << error;
    EXPECT_EQ(g.grid.GetItemText(1, 1), "11");
    EXPECT_EQ(g.grid.editor(), nullptr);
}

// A click runs through the same end notification as a text edit, so the owner can refuse the
// toggle. The new cell starts unchecked, and the first click takes it to "-1".
TEST(GridEdits, ClickingACheckCellTogglesItAsAnEdit) {
    OwnedGrid g(1, 2, 1, 0);
    g.grid.SetCheckBoxColumn(1);
    g.grid.AppendRow();
    g.grid.userClick(1, 1);
    EXPECT_EQ(g.grid.GetItemText(1, 1), "-1");
    g.owner.answers[GVN_ENDLABELEDIT] = -1;
    g.grid.userClick(1, 1);
    EXPECT_EQ(g.grid.GetItemText(1, 1), "-1");  // refused
    // Accepting again makes sure that the read-only state, not a refusal, is what stops the third
    // click. The click itself is still reported, as the last event shows.
    g.owner.answers[GVN_ENDLABELEDIT] = 0;
    g.grid.SetCellReadOnly(1, 1);
    g.grid.userClick(1, 1);
    EXPECT_EQ(g.grid.GetItemText(1, 1), "-1");
    EXPECT_EQ(g.owner.events.back().code, NM_CLICK);
}

struct SwapCase {
    int focusRow;
    int focusAfter;
};

class SwapRowsFocus : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapRowsFocus, ExchangesRowsAndMovesTheFocus) {
    CGridCtrl grid(6, 3, 1, 1);
    for (int r = 1; r < 6; ++r) grid.SetItemText(r, 1, std::to_string(r).c_str());
    // The height belongs to the row's position, not to its contents: after the swap row 3 is still
    // 40 high although it now shows "4".
    grid.SetRowHeight(3, 40);
    grid.SetFocusCell(GetParam().focusRow, 2);
    // The block covers both rows to be swapped, so the loop at the end can show that the swap
    // clears their selection.
    grid.SetSelectedRange(3, 1, 4, 2);
    grid.SwapRows(3, 4);
    EXPECT_EQ(grid.GetItemText(3, 1), "4");
    EXPECT_EQ(grid.GetItemText(4, 1), "3");
    EXPECT_EQ(grid.GetRowHeight(3), 40);
    EXPECT_EQ(grid.GetFocusRow(), GetParam().focusAfter);
    EXPECT_EQ(grid.GetFocusColumn(), 2);
    for (int r : {3, 4})
        for (int c = 0; c < 3; ++c) EXPECT_FALSE(grid.GetItemState(r, c) & GVIS_SELECTED);
}

// Focus on row 3, the first argument of the swap, moves to row 4; focus already on row 4 stays
// there. Row 2 takes no part and keeps its focus.
INSTANTIATE_TEST_SUITE_P(Grid, SwapRowsFocus,
                         ::testing::Values(SwapCase{3, 4}, SwapCase{4, 4}, SwapCase{2, 2}),
                         [](const auto& info) {
                             return "FocusOnRow" + std::to_string(info.param.focusRow);
                         });

TEST(GridNames, AreExactAndAddressCells) {
    CGridCtrl grid(2, 3, 1, 0);
    grid.SetColumnName(1, "sBlockName");
    grid.SetColumnName(2, "ixDwg");
    // A name refers to one column at a time, so "ixDwg" moves from column 2 to column 0 and column
    // 2 is left without a name.
    grid.SetColumnName(0, "ixDwg");  // a later entry replaces
    EXPECT_EQ(grid.GetColumnIndex("sBlockName"), 1);
    EXPECT_EQ(grid.GetColumnIndex("sblockname"), -1);
    EXPECT_EQ(grid.GetColumnIndex("ixDwg"), 0);
    EXPECT_EQ(grid.GetColumnName(1), "sBlockName");
    EXPECT_EQ(grid.GetColumnName(2), "");
    EXPECT_TRUE(grid.SetCellTextByName(1, "sBlockName", "QV-1"));
    EXPECT_EQ(grid.GetCellTextByName(1, "sBlockName"), "QV-1");
    EXPECT_FALSE(grid.SetCellTextByName(1, "missing", "x"));
    EXPECT_EQ(grid.GetCellTextByName(1, "missing"), "");
    // Cells outside the grid behave like unknown names: reading gives an empty text and writing
    // returns false.
    EXPECT_EQ(grid.GetCellText(9, 9), "");
    EXPECT_FALSE(grid.SetCellText(9, 9, "x"));
}

TEST(GridRows, FocusSelectionSortAndAppend) {
    CGridCtrl grid(1, 3, 1, 0);
    grid.SetColumnName(1, "sDescription");
    for (const char* d : {"b", "B", "a"}) {
        // AppendRow returns 1 for each of the three rows, so the result is not the new row's
        // index; that has to be taken from the row count.
        ASSERT_EQ(grid.AppendRow(), 1);
        grid.SetItemText(grid.GetRowCount() - 1, 1, d);
    }
    grid.SortTextItemsByName("sDescription", TRUE, 0);
    EXPECT_EQ(grid.GetItemText(1, 1), "B");  // byte-wise: upper case first
    EXPECT_EQ(grid.GetItemText(2, 1), "a");
    EXPECT_EQ(grid.GetItemText(3, 1), "b");
    // An unknown column name leaves the rows in their order.
    grid.SortTextItemsByName("nothing", FALSE, 0);
    EXPECT_EQ(grid.GetItemText(1, 1), "B");

    // Starting from 9 shows that the call really writes its four outputs when nothing is selected.
    int a = 9, b = 9, c = 9, d = 9;
    grid.GetSelectedRange(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
    grid.SetSelectedRange(1, 0, 2, 2);
    grid.GetSelectedRange(a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 0, 2, 2}));

    // No cell has the focus at first, which is reported as -1. Row and column can then be set
    // separately, and setting the column leaves the row alone.
    EXPECT_EQ(grid.GetFocusRow(), -1);
    grid.SetFocusRow(2);
    EXPECT_EQ(grid.GetFocusRow(), 2);
    grid.SetFocusColumn(1);
    EXPECT_EQ(grid.GetFocusColumn(), 1);
    EXPECT_EQ(grid.GetFocusRow(), 2);
}

TEST(GridNotifications, NeedAWindowAndAnOwner) {
    CGridCtrl loose(2, 2, 1, 0);
    EXPECT_EQ(loose.NotifyParentWithText(1, 1, "x", 1), 0);
    EXPECT_EQ(loose.GetCell(1, 1)->NotifyParentWithText(1, 1, "x", 1), 0);
    OwnedGrid g(2, 2, 1, 0);
    // The owner's answer to code 1 must come back unchanged through the grid and the cell. A grid
    // without an owner answers 0 instead, and the single recorded event shows the cell does not
    // notify twice.
    g.owner.answers[1] = 5;
    EXPECT_EQ(g.grid.GetCell(1, 1)->NotifyParentWithText(1, 1, "x", 1), 5);
    ASSERT_EQ(g.owner.events.size(), 1u);
    EXPECT_EQ(g.owner.events[0].text, "x");
}

TEST(GridCells, SetBoldCopiesTheFont) {
    CGridCtrl grid(2, 2, 1, 0);
    CGridCellBase* cell = grid.GetCell(1, 1);
    cell->SetBold(true);
    ASSERT_TRUE(cell->hasOwnFont());
    EXPECT_EQ(cell->GetFont()->lfWeight, 700);
    // The default cell's font must keep its weight of 400; if SetBold changed a shared font
    // instead of the cell's own copy, other cells would turn bold too.
    EXPECT_EQ(grid.GetDefaultCell(FALSE, FALSE)->GetFont()->lfWeight, 400);
    cell->SetBold(false);
    EXPECT_EQ(cell->GetFont()->lfWeight, 400);
}

}  // namespace
