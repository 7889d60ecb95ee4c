// The grid kit: a table-editing grid window with fixed rows and columns, cell objects whose class
// can change, in-place editing, sorting, merged cells, a tree column, button (check box) cells and
// combo cells with their in-place drop-down list. It works without a window system: every cell
// keeps what it would show, and the scripted user (platform/ui/scripted_user.h) clicks, edits and
// chooses as a person would.
//
// Notifications to the owner (the parent when no owner is set), each a WM_NOTIFY with NM_GRIDVIEW
// (row and column) unless said otherwise:
// - GVN_SELCHANGING / GVN_SELCHANGED: the user changed the focus cell by a click (code that moves
//   the focus or the selection does not notify).
// - NM_CLICK, NM_DBLCLK: the user clicked or double-clicked a cell (after the cell reacted: a
//   check box toggled, a tree row opened or closed).
// - GVN_BEGINLABELEDIT: an edit is about to start; a negative answer stops it (the user's edits).
// - GVN_ENDLABELEDIT: an edit ended with a changed text, which the cell already holds; a negative
//   answer (or ValidateEdit refusing) puts the old text back. Toggling a check box cell ends an
//   edit the same way.
// - Notifications with text (NM_GRIDVIEWTEXT: row, column and a text), any code, through
//   NotifyParentWithText; the module gives code 1 its meaning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afxcoll.h"
#include "platform/ui/cwnd.h"

namespace gridkit {

// Cell states.
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_DROPHILITED = 0x0004;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;
constexpr UINT GVIS_FIXEDROW = 0x0020;
constexpr UINT GVIS_FIXEDCOL = 0x0040;
constexpr UINT GVIS_MODIFIED = 0x0080;

// Notification codes.
constexpr int GVN_SELCHANGING = -100;
constexpr int GVN_SELCHANGED = -101;
constexpr int GVN_BEGINLABELEDIT = -105;
constexpr int GVN_ENDLABELEDIT = -106;

constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Text format flags (DrawText).
constexpr DWORD DT_LEFT = 0x0;
constexpr DWORD DT_CENTER = 0x1;
constexpr DWORD DT_RIGHT = 0x2;
constexpr DWORD DT_VCENTER = 0x4;
constexpr DWORD DT_WORDBREAK = 0x10;
constexpr DWORD DT_SINGLELINE = 0x20;
constexpr DWORD DT_NOPREFIX = 0x800;
constexpr DWORD DT_END_ELLIPSIS = 0x8000;

// Frame-control types and states of button cells.
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;

struct CCellID {
    int row = -1;
    int col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    friend bool operator==(const CCellID& a, const CCellID& b) {
        return a.row == b.row && a.col == b.col;
    }
};

struct CCellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    CCellRange() = default;
    CCellRange(int r1, int c1, int r2, int c2) : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) {}
    bool IsValid() const {
        return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol;
    }
    bool InRange(int row, int col) const {
        return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
    int GetMinRow() const { return minRow; }
    int GetMinCol() const { return minCol; }
    int GetMaxRow() const { return maxRow; }
    int GetMaxCol() const { return maxCol; }
};

struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow = -1;
    int iColumn = -1;
};
struct NM_GRIDVIEWTEXT {
    NMHDR hdr;
    int iRow = -1;
    int iColumn = -1;
    CString text;
};

class CGridCtrl;

// The cell: text, state, format, colours, font and data, and its part in editing.
class CGridCellBase : public CObject {
  public:
    CGridCellBase() = default;
    ~CGridCellBase() override = default;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    virtual void SetText(LPCTSTR text) { text_ = text ? text : ""; }
    virtual CString GetText() const { return text_; }
    void SetState(UINT state) { state_ = state; }
    UINT GetState() const { return state_; }
    void SetFormat(DWORD format) { format_ = format; }
    DWORD GetFormat() const { return format_; }
    void SetBackClr(COLORREF colour) { back_ = colour; }
    COLORREF GetBackClr() const { return back_; }
    void SetTextClr(COLORREF colour) { fore_ = colour; }
    COLORREF GetTextClr() const { return fore_; }
    // The cell's own font (a copy); nullptr goes back to the grid's.
    void SetFont(const LOGFONT* font);
    // The cell's font, else its grid's default cell's; nullptr without either.
    const LOGFONT* GetFont() const;
    bool hasOwnFont() const { return font_ != nullptr; }
    void SetData(LPARAM data) { data_ = data; }
    LPARAM GetData() const { return data_; }
    void SetGrid(CGridCtrl* grid) { grid_ = grid; }
    CGridCtrl* GetGrid() const { return grid_; }
    bool IsFixed() const { return (state_ & GVIS_FIXED) != 0; }
    bool IsReadOnly() const { return (state_ & GVIS_READONLY) != 0; }
    bool IsFocused() const { return (state_ & GVIS_FOCUSED) != 0; }
    bool IsSelected() const { return (state_ & GVIS_SELECTED) != 0; }

    // A copy of the font with the weight FW_BOLD or FW_NORMAL.
    void SetBold(bool bold);
    // A notification with text to the grid's owner; 0 without a grid.
    int NotifyParentWithText(int row, int col, const CString& text, int code);

    // Starts the in-place edit in rect; FALSE when the cell has no editor.
    virtual BOOL Edit(int row, int col, CRect rect, CPoint point, UINT id, UINT firstChar);
    // The user clicked the cell (button cells toggle here); FALSE when it did not react.
    virtual BOOL OnClick(int row, int col) {
        (void)row;
        (void)col;
        return FALSE;
    }
    // Copies the shown attributes (text, state, format, colours, font, data), as a cell whose
    // class changes keeps them.
    virtual void copyFrom(const CGridCellBase& other);

  private:
    CString text_;
    UINT state_ = 0;
    DWORD format_ = 0;
    COLORREF back_ = CLR_DEFAULT;
    COLORREF fore_ = CLR_DEFAULT;
    std::unique_ptr<LOGFONT> font_;
    LPARAM data_ = 0;
    CGridCtrl* grid_ = nullptr;
};

class CGridCell : public CGridCellBase {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
};

// The store of the button cells' shared data (one per grid).
class CBtnDataBase {
  public:
    int cellCount = 0;
};

// A cell holding frame-control buttons (here: check boxes and push buttons) and a text.
class CGridBtnCellBase : public CGridCell {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    void SetBtnDataBase(CBtnDataBase* store) { store_ = store; }
    CBtnDataBase* GetBtnDataBase() const { return store_; }
    // Sets up button `which` (0-based; the cell grows to it).
    void SetupBtns(int which, UINT type, UINT state, int align, int width, BOOL clickable,
                   LPCTSTR text);
    int GetDrawCtlNbr() const { return static_cast<int>(buttons_.size()); }
    UINT GetDrawCtlType(int which) const;
    UINT GetDrawCtlState(int which) const;
    void SetDrawCtlState(int which, UINT state);
    BOOL OnClick(int row, int col) override;
    void copyFrom(const CGridCellBase& other) override;

  private:
    struct Button {
        UINT type = DFC_BUTTON;
        UINT state = 0;
        BOOL clickable = TRUE;
        CString text;
    };
    std::vector<Button> buttons_;
    CBtnDataBase* store_ = nullptr;
};

class CGridBtnCell : public CGridBtnCellBase {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
};

// --- In-place editors
// --------------------------------------------------------------------------------- The editor of a
// cell while an edit is open: a text field (CInPlaceEdit) or a drop-down list (CInPlaceList).
// EndEdit hands the final text to the grid (CGridCtrl::OnEndEditCell).
class CInPlaceEditorBase : public CWnd {
  public:
    CInPlaceEditorBase(CGridCtrl* grid, int row, int col, const CString& text);
    int row() const { return row_; }
    int col() const { return col_; }
    CGridCtrl* grid() const { return grid_; }
    // Ends the edit with the editor's text (once).
    virtual void EndEdit();
    // Esc: ends the edit with the text the cell had when it began (so nothing changes).
    void CancelEdit() { finish(initialText_); }
    // The editor loses the focus (the user went elsewhere): the edit ends unless the editor says
    // otherwise.
    virtual void OnKillFocus();
    bool ended() const { return ended_; }

  protected:
    void finish(const CString& text);

  private:
    CGridCtrl* grid_;
    int row_;
    int col_;
    CString initialText_;
    bool ended_ = false;
};

class CInPlaceEdit : public CInPlaceEditorBase {
  public:
    using CInPlaceEditorBase::CInPlaceEditorBase;
};

class CInPlaceList : public CInPlaceEditorBase {
  public:
    CInPlaceList(CGridCtrl* grid, int row, int col, const CStringArray& items, DWORD style,
                 const CString& text);
    int GetCount() const { return static_cast<int>(items_.GetSize()); }
    CString GetItem(int index) const;
    int GetCurSel() const { return selection_; }
    DWORD comboStyle() const { return style_; }
    // The user picks entry `index`: it becomes the selection and the window text, then
    // OnSelChange runs.
    void userSelect(int index);
    // The user types into an editable list's field.
    void userType(const CString& text) { SetWindowText(text); }
    virtual void OnSelChange() {}

  private:
    CStringArray items_;
    DWORD style_;
    int selection_ = -1;
};

// A combo cell: its choices and combo style; its editor is an in-place list.
class CGridCellCombo : public CGridCell {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    void SetOptions(const CStringArray& options) { options_.Copy(options); }
    const CStringArray& GetOptions() const { return options_; }
    void SetStyle(DWORD style) { style_ = style; }
    DWORD GetStyle() const { return style_; }
    BOOL Edit(int row, int col, CRect rect, CPoint point, UINT id, UINT firstChar) override;
    void copyFrom(const CGridCellBase& other) override;

  protected:
    // The list the cell opens (the module's cells make their own kind).
    virtual std::unique_ptr<CInPlaceList> createList(int row, int col, const CStringArray& items,
                                                     const CString& text);
    CStringArray options_;
    DWORD style_ = CBS_DROPDOWN;
};

// --- The tree column
// ------------------------------------------------------------------------------------- Rows below
// the fixed rows carry a tree level (1 = top) and a hidden flag; a hidden row has height 0 once the
// rows are refreshed. Children of a row are the rows that follow it with a deeper level.
class CTreeColumn {
  public:
    // Binds the tree to a column of the grid; levels (count entries) are given to rows from the
    // first row after the fixed rows.
    BOOL TreeSetup(CGridCtrl* grid, int column, int rowCount, int fixedRowCount,
                   const unsigned char* levels, BOOL showLines, BOOL useImages);
    CGridCtrl* grid() const { return grid_; }
    int GetColumn() const { return column_; }
    bool showLines() const { return lines_; }
    // Inserts count rows with those levels before insertAt (-1: at the end), shown.
    void InsertTreeBranch(const unsigned char* levels, int count, int insertAt, BOOL redraw);
    // Deletes a row and every following row deeper than it.
    void DeleteTreeBranch(int row, BOOL redraw);
    unsigned char GetLevel(int row) const;
    void SetLevel(int row, unsigned char level);
    BOOL IsHidden(int row) const;
    void SetHidden(int row, BOOL hidden);
    // Whether the row has children, and whether all its direct children are shown.
    BOOL HasChildren(int row) const;
    BOOL ChildrenShown(int row) const;
    // Hides every deeper row that follows (collapse); shows the direct children (expand).
    void Collapse(int row);
    void ExpandOneLevel(int row);
    // The kit's toggle on a click in the tree column: a row with hidden children shows its
    // direct children, an open row hides all its descendants.
    void Toggle(int row);
    // Applies the hidden flags to the row heights.
    void RefreshRows();
    int GetParentRow(int row) const;
    int GetNextSibling(int row) const;
    int GetPrevSibling(int row) const;
    int GetLastChild(int row) const;
    // One past the last descendant of a row.
    int branchEnd(int row) const;

  private:
    CGridCtrl* grid_ = nullptr;
    int column_ = -1;
    bool lines_ = true;
};

// --- The grid
// ------------------------------------------------------------------------------------------------
class CGridCtrl : public CWnd {
  public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::Grid; }

    // A grid window outside a dialog.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);

    // --- Rows and columns ---
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    int GetColumnCount() const { return columns_; }
    int GetFixedRowCount() const { return fixedRows_; }
    int GetFixedColumnCount() const { return fixedCols_; }
    virtual BOOL SetRowCount(int rows);
    virtual BOOL SetColumnCount(int cols);
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int cols);
    // Inserts a row before row (-1: at the end) with heading in column 0; the new row's index.
    int InsertRow(LPCTSTR heading, int row = -1);
    BOOL DeleteRow(int row);
    virtual BOOL DeleteAllItems();
    BOOL DeleteNonFixedRows();
    int GetRowHeight(int row) const;
    BOOL SetRowHeight(int row, int height);
    int GetColumnWidth(int col) const;
    BOOL SetColumnWidth(int col, int width);
    int GetDefCellHeight() const { return defHeight_; }
    int GetDefCellWidth() const { return defWidth_; }
    void SetDefCellHeight(int h) { defHeight_ = h; }
    // Widths from the texts (7 units a character plus a margin); hidden columns (width 0) stay.
    void AutoSizeColumns();
    void AutoSizeColumn(int col);
    void AutoSize() { AutoSizeColumns(); }

    // --- Cells ---
    BOOL IsValid(int row, int col) const {
        return row >= 0 && row < GetRowCount() && col >= 0 && col < columns_;
    }
    CGridCellBase* GetCell(int row, int col) const;
    // Changes the class of a cell; the new cell keeps the shown attributes.
    BOOL SetCellType(int row, int col, const CRuntimeClass* cellClass);
    void SetDefaultCellType(const CRuntimeClass* cellClass) { defaultClass_ = cellClass; }
    // The grid's default cells (normal, fixed row, fixed column, both).
    CGridCellBase* GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const;
    virtual CString GetItemText(int row, int col) const;
    virtual BOOL SetItemText(int row, int col, LPCTSTR text);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    BOOL SetItemBkColour(int row, int col, COLORREF colour = CLR_DEFAULT);
    COLORREF GetItemBkColour(int row, int col) const;
    BOOL SetItemFgColour(int row, int col, COLORREF colour = CLR_DEFAULT);
    COLORREF GetItemFgColour(int row, int col) const;
    BOOL SetItemFont(int row, int col, const LOGFONT* font);
    const LOGFONT* GetItemFont(int row, int col) const;
    BOOL SetItemFormat(int row, int col, UINT format);
    UINT GetItemFormat(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    BOOL IsCellEditable(int row, int col) const;
    BOOL IsCellFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }
    void SetModified(BOOL modified = TRUE, int row = -1, int col = -1);
    BOOL GetModified(int row = -1, int col = -1) const;
    // The cell's rectangle in the grid's client area; FALSE for a hidden row or column.
    BOOL GetCellRect(int row, int col, LPRECT rect) const;

    // --- Modes ---
    void SetEditable(BOOL editable = TRUE) { editable_ = editable != FALSE; }
    BOOL IsEditable() const { return editable_; }
    void SetListMode(BOOL listMode = TRUE) { listMode_ = listMode != FALSE; }
    BOOL GetListMode() const { return listMode_; }
    void SetSingleRowSelection(BOOL single = TRUE) { singleRow_ = single != FALSE; }
    void SetFixedRowSelection(BOOL) {}
    void SetFixedColumnSelection(BOOL) {}
    void EnableSelection(BOOL enable = TRUE) { selectionEnabled_ = enable != FALSE; }
    void SetVirtualMode(BOOL virtualMode) { virtual_ = virtualMode != FALSE; }
    BOOL GetVirtualMode() const { return virtual_; }
    void SetGridLines(int) {}
    void SetTextBkColor(COLORREF colour) { GetDefaultCell(FALSE, FALSE)->SetBackClr(colour); }
    COLORREF GetTextBkColor() const { return GetDefaultCell(FALSE, FALSE)->GetBackClr(); }
    void SetBkColor(COLORREF colour) { background_ = colour; }
    COLORREF GetBkColor() const { return background_; }

    // --- Focus and selection ---
    CCellID GetFocusCell() const { return focus_; }
    CCellID SetFocusCell(int row, int col);
    CCellID SetFocusCell(CCellID cell) { return SetFocusCell(cell.row, cell.col); }
    CCellRange GetSelectedCellRange() const { return selection_; }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint = FALSE,
                          BOOL selectCells = TRUE);
    void SetSelectedRange(const CCellRange& range, BOOL forceRepaint = FALSE) {
        SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol, forceRepaint);
    }
    void ResetSelectedRange();
    BOOL EnsureVisible(int row, int col);
    CCellID lastEnsuredVisible() const { return ensured_; }

    // --- Painting (counted only) ---
    BOOL RedrawCell(int row, int col) {
        (void)row;
        (void)col;
        ++redraws_;
        return TRUE;
    }
    BOOL RedrawRow(int row) {
        (void)row;
        ++redraws_;
        return TRUE;
    }
    void Refresh() { ++redraws_; }
    int redrawCount() const { return redraws_; }
    void ResetScrollBars() {}

    // --- Sorting ---
    // Sorts the rows below the fixed rows by the column's texts, byte by byte; equal texts keep
    // their order.
    BOOL SortTextItems(int col, BOOL ascending, LPARAM data = 0);
    using CompareFunction = int (*)(LPARAM, LPARAM, LPARAM);
    BOOL SortItems(CompareFunction compare, int col, BOOL ascending, LPARAM data = 0);

    // --- Merged cells ---
    BOOL MergeCells(int minRow, int minCol, int maxRow, int maxCol);
    BOOL UnMergeCells(int minRow, int minCol, int maxRow, int maxCol);
    // The merged range holding a cell (invalid when none).
    CCellRange GetMergedCellRange(int row, int col) const;
    const std::vector<CCellRange>& mergedRanges() const { return merged_; }

    // --- Editing ---
    // Starts an edit as the user would: GVN_BEGINLABELEDIT first (a negative answer stops).
    void OnEditCell(int row, int col, CPoint point, UINT firstChar);
    // Ends an in-place edit with a text (see the header comment for the order).
    virtual void OnEndEditCell(int row, int col, const CString& text);
    // A cell the user edits may be refused here (TRUE accepts).
    virtual BOOL ValidateEdit(int row, int col, LPCTSTR text);
    CInPlaceEditorBase* editor() const { return editor_.get(); }
    // Called by cells when they start their editor.
    void setEditor(std::unique_ptr<CInPlaceEditorBase> editor);
    // Ends the open edit as focus loss would (see CInPlaceEditorBase::OnKillFocus).
    void killEditorFocus();
    // Whether an in-place edit is open, and Enter or Esc pressed in it (ends or cancels it).
    bool editing() const { return editor_ && !editor_->ended(); }
    void userEndEdit(bool cancel);
    // Ends the open edit (if any) and closes the editor.
    void closeEditor();
    // Frees closed editors (the scripted user calls it when its action is done).
    void freeClosedEditors() { retired_.clear(); }

    // --- Notifications ---
    LRESULT SendMessageToParent(int row, int col, int code);
    int NotifyParentWithText(int row, int col, const CString& text, int code);

    // --- Tree column ---
    CTreeColumn& treeColumn() { return tree_; }
    const CTreeColumn& treeColumn() const { return tree_; }

    // --- The user (the scripted user calls these) ---
    // A click: the focus moves (notified), the cell reacts (check box, tree toggle), NM_CLICK.
    void userClick(int row, int col);
    void userDoubleClick(int row, int col);
    // Edit a cell's text: begin, type, end.
    bool userEditText(int row, int col, const CString& text, std::string& error);
    // Choose a combo cell's entry: open its list, select the entry, end.
    bool userChoose(int row, int col, const CString& entry, std::string& error);

    // The column a name stands for (the module's grids name their columns); -1 here.
    virtual int columnByName(const CString& name) const {
        (void)name;
        return -1;
    }

    // The grid as text, one line per row (the scripted user prints it).
    std::string describe() const;

    // The rows themselves (the tree column and the module's row operations use them).
    struct Row {
        int height = 0;
        unsigned char level = 0;
        bool hidden = false;
        std::vector<std::unique_ptr<CGridCellBase>> cells;
    };
    std::vector<Row>& rowData() { return rows_; }
    const std::vector<Row>& rowData() const { return rows_; }

  protected:
    // Makes the cell of (row, col): the default class, grid, coordinates, fixed states, format.
    virtual CGridCellBase* CreateCell(int row, int col);
    // A cell of a given class with the set-up CreateCell gives every cell.
    CGridCellBase* createCellOf(const CRuntimeClass* cellClass, int row, int col);
    Row makeRow(int row);

  private:
    friend class CTreeColumn;
    // Gives the cells of rows [first, end) the fixed states of where they stand.
    void applyFixedStates(std::size_t first = 0, std::size_t end = SIZE_MAX);
    // Deletes count rows from first (all valid): the selection ends, the focus follows its row.
    void eraseRows(int first, int count);
    std::vector<Row> rows_;
    std::vector<int> widths_;
    int columns_ = 0;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int defHeight_ = 18;
    int defWidth_ = 80;
    bool editable_ = true;
    bool listMode_ = false;
    bool singleRow_ = false;
    bool selectionEnabled_ = true;
    bool virtual_ = false;
    bool modified_ = false;
    COLORREF background_ = RGB(255, 255, 255);
    CCellID focus_;
    CCellID ensured_;
    CCellRange selection_;
    std::vector<CCellRange> merged_;
    const CRuntimeClass* defaultClass_ = nullptr;
    std::unique_ptr<CGridCellBase> defaults_[4];
    std::unique_ptr<CInPlaceEditorBase> editor_;
    // Closed editors wait here until no call of theirs can be running (a handler of an editor's
    // notification may close it).
    std::vector<std::unique_ptr<CInPlaceEditorBase>> retired_;
    CTreeColumn tree_;
    int redraws_ = 0;
};

}  // namespace gridkit
