// The grid kit's tree column and the user's clicks on a grid: levels, branches, the toggle on a
// click in the tree column, and the notifications of a click.
#include <gtest/gtest.h>

#include "grid_support.h"

namespace {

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

}  // namespace
