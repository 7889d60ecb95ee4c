// The grid kit's tree column and the user's clicks on a grid: levels, branches, the toggle on a
// click in the tree column, and the notifications of a click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_support.h"

namespace {

using gridkit::GVIS_FIXEDCOL;
using gridkit::GVIS_FIXEDROW;

// Rows: 1 A(1), 2 A1(2), 3 A1a(3), 4 A2(2), 5 B(1).
void buildTree(CGridCtrl& grid) {
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetTreeColumn(0);
    const unsigned char levels[] = {1, 2, 3, 2, 1};
    grid.treeColumn().InsertTreeBranch(levels, 5, -1, FALSE);
    const char* names[] = {"A", "A1", "A1a", "A2", "B"};
    for (int r = 1; r <= 5; ++r) grid.SetItemText(r, 0, names[r - 1]);
}

TEST(TreeColumn, RelationsOfRows) {
    CGridCtrl grid;
    buildTree(grid);
    const CTreeColumn& tree = grid.treeColumn();
    EXPECT_EQ(tree.GetColumn(), 0);
    EXPECT_EQ(tree.GetParentRow(3), 2);
    EXPECT_EQ(tree.GetParentRow(1), -1);
    EXPECT_EQ(tree.GetNextSibling(2), 4);
    EXPECT_EQ(tree.GetPrevSibling(4), 2);
    EXPECT_EQ(tree.GetNextSibling(4), -1);
    EXPECT_EQ(tree.GetLastChild(1), 4);
    EXPECT_TRUE(tree.HasChildren(2));
    EXPECT_FALSE(tree.HasChildren(3));
    EXPECT_TRUE(tree.ChildrenShown(1));
}

TEST(TreeColumn, CollapseExpandAndDeleteABranch) {
    CGridCtrl grid;
    buildTree(grid);
    CTreeColumn& tree = grid.treeColumn();
    tree.Collapse(1);
    tree.RefreshRows();
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(grid.GetRowHeight(r), 0) << r;
    EXPECT_GT(grid.GetRowHeight(5), 0);
    EXPECT_FALSE(tree.ChildrenShown(1));
    tree.ExpandOneLevel(1);
    tree.RefreshRows();
    EXPECT_GT(grid.GetRowHeight(2), 0);
    EXPECT_EQ(grid.GetRowHeight(3), 0);  // one level only
    EXPECT_GT(grid.GetRowHeight(4), 0);
    tree.DeleteTreeBranch(2, FALSE);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(2, 0), "A2");
    const unsigned char one = 2;
    tree.InsertTreeBranch(&one, 1, 2, FALSE);
    EXPECT_EQ(grid.GetItemText(3, 0), "A2");
    EXPECT_EQ(tree.GetLevel(2), 2);
}

TEST(TreeColumn, AClickInTheTreeColumnTogglesBeforeTheOwnerHears) {
    OwnedGrid g(0, 0, 0, 0);
    buildTree(g.grid);
    g.grid.SetListMode(TRUE);
    g.grid.userClick(1, 0);
    EXPECT_EQ(g.grid.GetRowHeight(2), 0);
    EXPECT_EQ(g.owner.codes(), (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED, NM_CLICK}));
    CCellRange selection = g.grid.GetSelectedCellRange();
    EXPECT_EQ(selection.minRow, 1);
    EXPECT_EQ(selection.maxCol, 1);  // list mode: the whole row
    g.owner.events.clear();
    g.grid.userClick(1, 0);  // the focus stays: only the toggle and the click
    EXPECT_GT(g.grid.GetRowHeight(2), 0);
    EXPECT_EQ(g.grid.GetRowHeight(3), 0);
    EXPECT_EQ(g.owner.codes(), (std::vector<int>{NM_CLICK}));
    g.grid.userClick(4, 1);  // not the tree column: no toggle
    EXPECT_GT(g.grid.GetRowHeight(2), 0);
    // Moving the focus in code does not notify.
    g.owner.events.clear();
    g.grid.SetFocusCell(5, 0);
    g.grid.SetSelectedRange(5, 0, 5, 1);
    EXPECT_TRUE(g.owner.events.empty());
}

// The rows whose cells carry a state, as "row,col" texts.
std::vector<std::string> cellsWith(const CGridCtrl& grid, UINT state) {
    std::vector<std::string> cells;
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            if (grid.GetItemState(r, c) & state)
                cells.push_back(std::to_string(r) + "," + std::to_string(c));
    return cells;
}

// A deletion (a branch, or one row) with the focus and the whole-row selection on a row, and a
// merged range on row 5 (B) and on row 3 (A1a): the focus follows its row or goes with it, the
// selection ends, and the merged ranges move or go.
struct Deletion {
    const char* name;
    bool branch;
    int row;
    int focus;
    int focusAfter;     // -1: no focus
    const char* text4;  // the text of row 4 after, "" when the grid is shorter
    int mergedBAfter;   // the row of B's merged range after
    bool mergedA1aKept;
};

class TreeDeletions : public ::testing::TestWithParam<Deletion> {};

TEST_P(TreeDeletions, FocusSelectionAndMergedRangesFollowTheRows) {
    const Deletion& d = GetParam();
    CGridCtrl grid;
    buildTree(grid);
    grid.MergeCells(5, 0, 5, 1);
    grid.MergeCells(3, 0, 3, 1);
    grid.SetFocusCell(d.focus, 1);
    grid.SetSelectedRange(d.focus, 0, d.focus, 1);
    if (d.branch)
        grid.treeColumn().DeleteTreeBranch(d.row, FALSE);
    else
        grid.DeleteRow(d.row);
    EXPECT_EQ(grid.GetFocusCell().row, d.focusAfter);
    std::vector<std::string> focused;
    if (d.focusAfter >= 0)
        focused.push_back(std::to_string(d.focusAfter) + ",1");
    EXPECT_EQ(cellsWith(grid, GVIS_FOCUSED), focused);
    EXPECT_TRUE(cellsWith(grid, GVIS_SELECTED).empty());
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());
    EXPECT_EQ(grid.GetItemText(4, 0), d.text4);
    EXPECT_EQ(grid.GetMergedCellRange(d.mergedBAfter, 1).minRow, d.mergedBAfter);
    bool a1aMerged = false;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetItemText(r, 0) == "A1a")
            a1aMerged = grid.GetMergedCellRange(r, 1).minRow == r;
    EXPECT_EQ(a1aMerged, d.mergedA1aKept);
}

const Deletion kDeletions[] = {
    {"BranchBeforeTheFocus", true, 2, 5, 3, "", 3, false},
    {"BranchHoldingTheFocus", true, 2, 3, -1, "", 3, false},
    {"BranchAfterTheFocus", true, 4, 1, 1, "B", 4, true},
    {"LeafBranch", true, 3, 4, 3, "B", 4, false},
    {"OneRowBeforeTheFocus", false, 1, 4, 3, "B", 4, true},
    {"TheFocusRow", false, 5, 5, -1, "A2", -1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TreeDeletions, ::testing::ValuesIn(kDeletions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridRows, AnInsertAmongTheFixedRowsPushesTheLastOneOut) {
    CGridCtrl grid(3, 2, 1, 1);
    grid.SetItemText(0, 1, "header");
    ASSERT_EQ(grid.InsertRow("new", 0), 0);
    EXPECT_EQ(grid.GetItemText(1, 1), "header");
    EXPECT_TRUE(grid.GetItemState(0, 1) & GVIS_FIXEDROW);
    EXPECT_FALSE(grid.GetItemState(1, 1) & (GVIS_FIXED | GVIS_FIXEDROW));
    EXPECT_TRUE(grid.GetItemState(1, 0) & GVIS_FIXEDCOL);  // the fixed column stays
    EXPECT_FALSE(grid.GetItemState(1, 0) & GVIS_FIXEDROW);
    ASSERT_EQ(grid.InsertRow("end"), 4);
    EXPECT_FALSE(grid.GetItemState(4, 1) & GVIS_FIXED);
}

}  // namespace
