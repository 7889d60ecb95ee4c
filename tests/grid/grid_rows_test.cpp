// The grid-row helpers of the table-editing dialogs, with the browse cells over scripted file
// dialogs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "grid_support.h"
#include "host/grid/gridrows.h"
#include "platform/host/scripted_input.h"
#include "platform/ui/filedialog.h"

namespace {

// Columns: 0 hidden fixed, 1 key, 2 description, 3 "To Scale" check, 4 block name.
void blockGrid(CGridCtrl& grid) {
    // Only the header row exists after this, so the first row a test adds is row 1.
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    // A width of zero is what makes column 0 hidden, the case the last argument of copyGridRow
    // decides about.
    grid.SetColumnWidth(0, 0);
    grid.SetCheckBoxColumn(3);
    const char* headers[] = {"", "ixKey", "sDescription", "To Scale", "sBlockName"};
    // The header texts matter beyond display: the first row inserted into an otherwise empty grid
    // takes its texts from them.
    for (int c = 0; c < 5; ++c) grid.SetItemText(0, c, headers[c]);
}

// Returns the index of the new last row. Columns 0, 3 and 4 are not written, so a test that needs
// them filled does it itself.
int addRow(CGridCtrl& grid, const char* key, const char* description) {
    grid.AppendRow();
    int r = grid.GetRowCount() - 1;
    grid.SetItemText(r, 1, key);
    grid.SetItemText(r, 2, description);
    return r;
}

// "D" and "D (1)" are both taken, so the suffix counts on to "D (2)". Arguments 2 and 1 are the
// description and key columns: the new row gets the key "-1" and the focus lands on its
// description.
TEST(InsertGridRow, MakesTheDescriptionUnique) {
    CGridCtrl grid;
    blockGrid(grid);
    addRow(grid, "1", "D");
    addRow(grid, "2", "D (1)");
    int r = insertGridRow(&grid, "D", 2, 1, false, nullptr);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(grid.GetItemText(r, 2), "D (2)");
    EXPECT_EQ(grid.GetItemText(r, 1), "-1");
    EXPECT_EQ(grid.GetFocusRow(), r);
    EXPECT_EQ(grid.GetFocusColumn(), 2);
    // A description that no row uses yet is kept without a suffix.
    int second = insertGridRow(&grid, "E", 2, 1, false, nullptr);
    EXPECT_EQ(grid.GetItemText(second, 2), "E");
}

// With no data row to copy from, row 1 takes the header's texts, so column 4 reads "sBlockName".
// The check column gets "0" instead of the title "To Scale", and the key is replaced by "-1".
TEST(InsertGridRow, TheFirstRowCopiesTheHeaderButNotItsCheckTitles) {
    CGridCtrl grid;
    blockGrid(grid);
    int r = insertGridRow(&grid, "New Switch Block", 2, 1, false, nullptr);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(grid.GetItemText(1, 3), "0");
    EXPECT_EQ(grid.GetItemText(1, 4), "sBlockName");
    EXPECT_EQ(grid.GetItemText(1, 1), "-1");
}

// An owned grid is used so that the start of the edit can be heard. Position 2 puts the new row
// before "B", which moves to row 3.
TEST(InsertGridRow, AtAPositionAndWithTheEditStarted) {
    OwnedGrid g(0, 0, 0, 0);
    blockGrid(g.grid);
    addRow(g.grid, "1", "A");
    addRow(g.grid, "2", "B");
    int at = 2;
    int r = insertGridRow(&g.grid, "N", 2, 1, true, &at);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g.grid.GetItemText(3, 2), "B");
    EXPECT_EQ(g.grid.GetItemText(2, 4), g.grid.GetItemText(1, 4));
    ASSERT_NE(g.grid.editor(), nullptr);
    EXPECT_EQ(g.grid.editor()->row(), 2);
    // The one expected code shows that neither the insertion nor the move of the focus notifies
    // the owner; only the opened editor does.
    EXPECT_EQ(g.owner.codes(), (std::vector<int>{GVN_BEGINLABELEDIT}));
    // Position 0 lies in the fixed header, so the insertion is refused with -1.
    int header = 0;
    EXPECT_EQ(insertGridRow(&g.grid, "N", 2, 1, false, &header), -1);
}

// Column 1 holds the group key: rows 1 to 3 are group "10" and row 4 is "20". The copy of row 2
// therefore goes to row 4, behind the whole group and not directly behind its source, and "20"
// moves to row 5.
TEST(CopyGridRow, GoesAfterItsGroup) {
    CGridCtrl grid;
    blockGrid(grid);
    for (const char* key : {"10", "10", "10", "20"}) addRow(grid, key, key);
    grid.SetItemText(2, 0, "hidden");
    grid.SetItemText(2, 4, "QV-2");
    EXPECT_EQ(copyGridRow(&grid, 2, 1, 0, false), 4);
    EXPECT_EQ(grid.GetItemText(5, 1), "20");
    EXPECT_EQ(grid.GetItemText(4, 4), "QV-2");
    EXPECT_EQ(grid.GetItemText(4, 0), "-1");  // the id column
    EXPECT_EQ(grid.GetFocusRow(), 4);
    EXPECT_EQ(grid.GetFocusColumn(), 1);
    // The last group is copied to the end; hidden columns only when asked.
    int copy = copyGridRow(&grid, 5, 1, 2, true);
    // Row 5 is the only row of group "20" and the last of the grid, so its copy becomes row 6.
    EXPECT_EQ(copy, 6);
    // The header and a row beyond the end are both refused with -1.
    EXPECT_EQ(copyGridRow(&grid, 0, 1, 2, false), -1);
    EXPECT_EQ(copyGridRow(&grid, 99, 1, 2, false), -1);
}

// The id column is 2 here, so the "-1" written there cannot hide what happens to column 0. Both
// copies are taken from row 1, which keeps "secret", so the first copy's empty cell has no effect
// on the second.
TEST(CopyGridRow, LeavesHiddenColumnsUnlessAsked) {
    CGridCtrl grid;
    blockGrid(grid);
    addRow(grid, "1", "A");
    grid.SetItemText(1, 0, "secret");
    int plain = copyGridRow(&grid, 1, 1, 2, false);
    EXPECT_EQ(grid.GetItemText(plain, 0), "");
    int all = copyGridRow(&grid, 1, 1, 2, true);
    EXPECT_EQ(grid.GetItemText(all, 0), "secret");
}

// Deleting the last row, 3, moves the focus up to row 2, while deleting row 1 leaves the focus at
// 1, where the old row 2 now stands. When the last data row goes, only the header is left and
// there is no focus, shown as -1.
TEST(DeleteGridFocusRow, MovesTheFocusAndSparesTheHeader) {
    CGridCtrl grid;
    blockGrid(grid);
    for (const char* k : {"1", "2", "3"}) addRow(grid, k, k);
    grid.SetFocusCell(3, 2);
    deleteGridFocusRow(&grid);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetFocusRow(), 2);
    EXPECT_EQ(grid.GetFocusColumn(), 2);
    grid.SetFocusCell(1, 2);
    deleteGridFocusRow(&grid);
    EXPECT_EQ(grid.GetItemText(1, 1), "2");
    EXPECT_EQ(grid.GetFocusRow(), 1);
    deleteGridFocusRow(&grid);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetFocusRow(), -1);
    deleteGridFocusRow(&grid);  // no focus: nothing
    grid.SetFocusCell(0, 1);
    deleteGridFocusRow(&grid);  // the header stays
    EXPECT_EQ(grid.GetRowCount(), 1);
    // Drawing must be on again after the calls that delete as well as after those that do nothing,
    // or the grid would stop repainting.
    EXPECT_TRUE(grid.redrawOn());
}

// The layout the option rows expect: column 0 carries the tree, 1 the value, 2 the option's key
// text, and 3 and 4 two flags stored as "0" or "-1".
CGridCtrl* optionGrid(CGridCtrl& grid) {
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetTreeColumn(0);
    return &grid;
}

// The last argument of addGridOptionRow is the tree level. Level 3 puts the yes/no row under the
// subheading at level 2, so its parent is row 2. The two booleans go to columns 3 and 4 in that
// order: false, true is stored as "0", "-1".
TEST(OptionRows, HeadingSubheadingAndOptionRows) {
    CGridCtrl grid;
    optionGrid(grid);
    int heading = addGridHeadingRow(&grid, "Circuits");
    int sub = addGridSubheadingRow(&grid, "Homeruns");
    int yesNo = addGridOptionRow(&grid, "Show callouts", "HR-SHOWCALLOUT", false, true, 3);
    int number = addGridOptionRow(&grid, "Extra length", "FEEDER_EXTRALENGTH", true, false, 2);
    EXPECT_EQ(std::vector<int>({heading, sub, yesNo, number}), std::vector<int>({1, 2, 3, 4}));
    const CTreeColumn& tree = grid.treeColumn();
    EXPECT_EQ(tree.GetLevel(1), 1);
    EXPECT_EQ(tree.GetLevel(2), 2);
    EXPECT_EQ(tree.GetLevel(3), 3);
    EXPECT_EQ(tree.GetParentRow(3), 2);
    // A heading swaps the default cell's two colours: its background is the default text colour
    // and its text the default background.
    const CGridCellBase* def = grid.GetDefaultCell(FALSE, FALSE);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(grid.GetItemBkColour(heading, c), def->GetTextClr());
        EXPECT_EQ(grid.GetItemFgColour(heading, c), def->GetBackClr());
        EXPECT_EQ(grid.GetItemFont(heading, c)->lfWeight, 700);
    }
    EXPECT_TRUE(grid.GetMergedCellRange(heading, 1).IsValid());
    EXPECT_TRUE(grid.GetMergedCellRange(sub, 0).IsValid());
    EXPECT_EQ(grid.GetItemText(heading, 0), "Circuits");
    // GetCell returns the base type, so the cast is the check that the value cell really became a
    // combo; the assertion stops the test before a null pointer is used.
    auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(yesNo, 1));
    ASSERT_NE(combo, nullptr);
    // A drop-down list accepts only its entries, so nothing but "Yes" or "No" can be entered.
    EXPECT_EQ(combo->GetStyle(), static_cast<DWORD>(CBS_DROPDOWNLIST));
    ASSERT_EQ(combo->GetOptions().GetSize(), 2);
    EXPECT_EQ(combo->GetOptions()[0], "Yes");
    EXPECT_EQ(combo->GetOptions()[1], "No");
    EXPECT_EQ(grid.GetItemText(yesNo, 2), "HR-SHOWCALLOUT");
    EXPECT_EQ(grid.GetItemText(yesNo, 3), "0");
    EXPECT_EQ(grid.GetItemText(yesNo, 4), "-1");
    EXPECT_EQ(grid.GetItemText(number, 3), "-1");
    EXPECT_EQ(grid.GetItemText(number, 4), "0");
}

// The boolean after the row chooses the style: true gives a combo that can also be typed into. The
// combo is fetched again after each call, so the test does not depend on the cell object surviving
// a change.
TEST(OptionRows, RowCombosLeaveTheFlagColumnAndTheHeader) {
    CGridCtrl grid;
    optionGrid(grid);
    int row = addGridOptionRow(&grid, "Wire sizing", "WIRE SIZING OPTION", true, false, 2);
    setGridRowComboOne(&grid, row, true, "Standard");
    EXPECT_EQ(grid.GetItemText(row, 4), "0");
    auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, 1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetStyle(), static_cast<DWORD>(CBS_DROPDOWN));
    setGridRowComboTwo(&grid, row, false, "First", "Second");
    combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, 1));
    ASSERT_EQ(combo->GetOptions().GetSize(), 2);
    EXPECT_EQ(combo->GetOptions()[1], "Second");
    CStringArray options;
    options.Add("A");
    options.Add("B");
    CGridItemDataArray data;
    data.Add(3);
    data.Add(0);
    setGridRowComboData(&grid, row, false, options, data);
    combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, 1));
    // Texts and data are paired by index: "A" and 3 are both first in their arrays.
    EXPECT_EQ(combo->GetItemDataOfText("A"), 3);
    // For row 0 the call must leave the plain header cell alone, so the cast yields null.
    setGridRowComboOne(&grid, 0, false, "X");
    EXPECT_EQ(dynamic_cast<CGridCellCombo*>(grid.GetCell(0, 1)), nullptr);
}

// Runs the browse cells against a real temporary folder, because the start file of a dialog is
// looked up on disk. The dialogs themselves are scripted: a test pushes the answer first and reads
// the recorded dialog afterwards.
class BrowseCells : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qv_browse_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // "b.sld" is written before "a.sld", so a test expecting "a.sld" depends on the order of
        // names and not of creation.
        for (const char* name : {"b.sld", "a.sld", "TX<1>.dwg", "z.dwg"})
            std::ofstream(folder_ / name) << "x";
        // The slash is needed because file names are appended to this text directly.
        folderText_ = folder_.string() + "/";
        // Answers and dialog records live outside the fixture, so what an earlier test left must
        // go before this one counts dialogs.
        qv::input::clear();
        qv::ui::clearFileDialogs();
        blockGrid(g.grid);
        setGridBrowseColumn(&g.grid, 4);
        addRow(g.grid, "1", "A");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        qv::input::clear();
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }
    // The dialog's handlers of a block grid: remember the text when an edit begins, browse on a
    // combo choice.
    void browseOnChoice(bool slide) {
        // The flag is captured by value because the handler runs later, when a choice is made and
        // this function has returned.
        g.owner.onChoice = [this, slide](const NM_GRIDVIEWTEXT& nm) {
            if (slide)
                browseGridSlideCell(&g.grid, nm.iRow, nm.iColumn, nm.text, folderText_.c_str(),
                                    &g.owner);
            else
                browseGridBlockCell(&g.grid, nm.iRow, nm.iColumn, nm.text, folderText_.c_str(),
                                    &g.owner);
        };
    }
    std::filesystem::path folder_;
    std::string folderText_;
    OwnedGrid g{0, 0, 0, 0};
};

TEST_F(BrowseCells, ABrowseColumnOffersBrowse) {
    EXPECT_EQ(g.grid.GetColumnType(4), GRID_COLUMN_EDITABLE_COMBO);
    auto* combo = dynamic_cast<CGridCellCombo*>(g.grid.GetCell(1, 4));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetOptions().GetSize(), 1);
    EXPECT_EQ(combo->GetOptions()[0], kBrowseChoice);
}

// The choice goes from the grid through the owner's notification to the browse function, which
// opens the dialog and takes the pushed answer. Of the picked path only "b" reaches the cell,
// without folder and extension.
TEST_F(BrowseCells, SlideBrowseOpensTheFileDialogOnce) {
    browseOnChoice(true);
    qv::input::push(qv::input::Answer::file(path("b.sld")));
    std::string error;
    ASSERT_TRUE(g.grid.userChoose(1, 4, kBrowseChoice, error)) << error;
    ASSERT_EQ(qv::ui::fileDialogs().size(), 1u);
    const auto& record = qv::ui::fileDialogs()[0];
    EXPECT_EQ(record.defaultExtension, "sld");
    EXPECT_EQ(record.filter, "Slide Files (*.sld)|*.sld||");
    EXPECT_EQ(record.flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
    EXPECT_EQ(record.initialFile, folderText_ + "a.sld");  // the first slide of the folder
    EXPECT_EQ(record.owner, &g.owner);
    EXPECT_EQ(g.grid.GetItemText(1, 4), "b");
    // Counts the end-of-edit notifications: there must be exactly one, although the browse writes
    // the cell as well.
    int ends = 0;
    for (const auto& e : g.owner.events) ends += e.code == GVN_ENDLABELEDIT;
    EXPECT_EQ(ends, 1);
}

// The last argument of rememberGridCellText is the watched column, so a call for column 2 keeps
// the text of column 4. The empty file answer stands for Cancel, after which the cell must show
// "QV-OLD" and not the browse choice.
TEST_F(BrowseCells, ACancelledBrowseRestoresTheRememberedText) {
    browseOnChoice(false);
    g.grid.SetItemText(1, 4, "QV-OLD");
    rememberGridCellText(&g.grid, 1, 4, 4);
    EXPECT_EQ(rememberedGridCellText(), "QV-OLD");
    rememberGridCellText(&g.grid, 1, 2, 4);  // not the watched column
    EXPECT_EQ(rememberedGridCellText(), "QV-OLD");
    qv::input::push(qv::input::Answer::file(""));
    std::string error;
    ASSERT_TRUE(g.grid.userChoose(1, 4, kBrowseChoice, error)) << error;
    EXPECT_EQ(qv::ui::fileDialogs().size(), 1u);
    EXPECT_EQ(g.grid.GetItemText(1, 4), "QV-OLD");
}

// The placeholder names no drawing, so the dialog starts at the folder's first .dwg; the slides
// are passed over. It also shows that the block browse reacts to the custom-block choice and works
// without an owner window.
TEST_F(BrowseCells, DrawingBrowseStartsAtTheFirstDrawingForThePlaceholder) {
    g.grid.SetItemText(1, 4, kNo3dBlockText);
    qv::input::push(qv::input::Answer::file(path("z.dwg")));
    browseGridBlockCell(&g.grid, 1, 4, kSelectCustomBlockChoice, folderText_.c_str(), nullptr);
    ASSERT_EQ(qv::ui::fileDialogs().size(), 1u);
    // "TX<1>.dwg" comes first; the characters a file name cannot hold are removed.
    EXPECT_EQ(qv::ui::fileDialogs()[0].initialFile, folderText_ + "TX1.dwg");
    EXPECT_EQ(qv::ui::fileDialogs()[0].filter, "Drawing (*.dwg)|*.dwg||");
    EXPECT_EQ(g.grid.GetItemText(1, 4), "z");
}

// Three separate refusals: an ordinary block name, the custom-block choice in a slide cell, where
// only the block browse knows it, and a browse in header row 0.
TEST_F(BrowseCells, OtherChoicesAndTheHeaderDoNothing) {
    browseGridBlockCell(&g.grid, 1, 4, "QV-1", folderText_.c_str(), nullptr);
    browseGridSlideCell(&g.grid, 1, 4, kSelectCustomBlockChoice, folderText_.c_str(), nullptr);
    browseGridBlockCell(&g.grid, 0, 4, kBrowseChoice, folderText_.c_str(), nullptr);
    EXPECT_TRUE(qv::ui::fileDialogs().empty());
}

}  // namespace
