// The system's grid control: the grid kit's classes (platform/grid) with typed columns (check
// box, editable combo, drop-list combo, tree), cells addressed by column name, combo choices with
// integer item data, check boxes read and written as the database's yes/no texts, row moves, and
// a notification with code 1 that carries the choice just made in a combo cell.
//
// The extensions are subclasses of the kit's CGridCtrl, CGridBtnCell, CGridCellCombo and
// CInPlaceList under the names the dialogs use; the kit's other classes keep their names through
// the using-declarations below. The kit itself knows nothing of column types: CreateCell,
// SetColumnCount, DeleteAllItems and the cells' text are overridden here.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/grid/gridctrl.h"

using gridkit::CBtnDataBase;
using gridkit::CCellID;
using gridkit::CCellRange;
using gridkit::CGridBtnCellBase;
using gridkit::CGridCell;
using gridkit::CGridCellBase;
using gridkit::CInPlaceEdit;
using gridkit::CLR_DEFAULT;
using gridkit::CTreeColumn;
using gridkit::DFC_BUTTON;
using gridkit::DFCS_CHECKED;
using gridkit::DFCS_FLAT;
using gridkit::GVIS_FIXED;
using gridkit::GVIS_FOCUSED;
using gridkit::GVIS_MODIFIED;
using gridkit::GVIS_READONLY;
using gridkit::GVIS_SELECTED;
using gridkit::GVN_BEGINLABELEDIT;
using gridkit::GVN_ENDLABELEDIT;
using gridkit::GVN_SELCHANGED;
using gridkit::GVN_SELCHANGING;
using gridkit::NM_GRIDVIEW;
using gridkit::NM_GRIDVIEWTEXT;

// The notification code of a choice made in a combo cell's list (NM_GRIDVIEWTEXT).
constexpr int GVN_COMBOCHOICE = 1;

// Column types.
constexpr int GRID_COLUMN_ORDINARY = 0;
constexpr int GRID_COLUMN_CHECKBOX = 1;
constexpr int GRID_COLUMN_EDITABLE_COMBO = 2;  // CBS_DROPDOWN
constexpr int GRID_COLUMN_DROPLIST_COMBO = 3;  // CBS_DROPDOWNLIST
constexpr int GRID_COLUMN_TREE = 4;

using CGridItemDataArray = CArray<int, int>;

// Splits an option string: the non-empty pieces between "|" separators, unchanged. Returns true
// when the string starts with "|" (an editable combo).
bool parseGridOptions(const CString& options, CStringArray& choices);

// Whether a text reads as a checked box: every text but "0" (the database's yes/no texts are
// "-1" and "0"; a header title copied into a new row, an empty text or "No" check the box).
bool isCheckedText(const CString& text);

// A check box cell: one flat check box (DFC_BUTTON, state DFCS_FLAT, checked DFCS_FLAT |
// DFCS_CHECKED) and no text of its own. Its text is "-1" when checked and "0" when not; setting
// a text checks the box exactly when isCheckedText.
class CGridBtnCell : public gridkit::CGridBtnCell {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    CString GetText() const override;
    void SetText(LPCTSTR text) override;
    bool isChecked() const;
    // One flat unchecked check box (what a check box column's cells start as).
    void setUpCheckBox();
};

// A combo cell with item data parallel to its choices.
class CGridCellCombo : public gridkit::CGridCellCombo {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    void SetItemDataArray(const CGridItemDataArray& data) { itemData_.Copy(data); }
    const CGridItemDataArray& GetItemDataArray() const { return itemData_; }
    // The text becomes the first choice whose item data equals data; no change when none does.
    void SetTextByItemData(int data);
    // The item data of the first choice equal to text; 0 when text is no choice (or the choice
    // has no item data). Callers that store the value and must tell "no choice" from a real 0
    // use FindItemDataOfText.
    int GetItemDataOfText(const CString& text) const;
    bool FindItemDataOfText(const CString& text, int& data) const;
    int GetCurItemData() const { return GetItemDataOfText(GetText()); }
    bool FindCurItemData(int& data) const { return FindItemDataOfText(GetText(), data); }
    // The list drops down what a person should see: a drop-list cell whose text is no choice
    // shows it first; an editable cell leaves out the choice its text already is.
    BOOL Edit(int row, int col, CRect rect, CPoint point, UINT id, UINT firstChar) override;
    void copyFrom(const CGridCellBase& other) override;

  protected:
    std::unique_ptr<gridkit::CInPlaceList> createList(int row, int col, const CStringArray& items,
                                                      const CString& text) override;

  private:
    CGridItemDataArray itemData_;
};

// The combo cell's in-place list: every change of its selection sends the code-1 notification
// with the entry's text through the cell; a handler may set the result text; at the end of the
// edit the result text, else the window text (sent once more as a code-1 notification and read
// again), is the final text, and GVN_ENDLABELEDIT follows.
class CInPlaceList : public gridkit::CInPlaceList {
  public:
    CInPlaceList(gridkit::CGridCtrl* grid, int row, int col, const CStringArray& items, DWORD style,
                 const CString& text, CGridCellBase* cell);
    void SetResultText(const CString& text) {
        result_ = text;
        resultSet_ = true;
    }
    bool hasResultText() const { return resultSet_; }
    bool isNotifying() const { return notifying_; }
    CGridCellBase* cell() const { return cell_; }
    void OnSelChange() override;
    void EndEdit() override;
    // While the list notifies its grid, losing the focus (a handler opening a file dialog) does
    // not end the edit.
    void OnKillFocus() override;

  private:
    void notifyChoice(const CString& text);
    CGridCellBase* cell_;
    CString result_;
    bool resultSet_ = false;
    bool notifying_ = false;
};

class CGridCtrl : public gridkit::CGridCtrl {
  public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    BOOL SetColumnCount(int count) override;
    // Also forgets the column types, names, options and item data: columns are declared again
    // after the grid is set up again.
    BOOL DeleteAllItems() override;

    // Column names (exact, case-sensitive); a later name for the same text replaces it.
    void SetColumnName(int column, const CString& name);
    int GetColumnIndex(const CString& name) const;
    CString GetColumnName(int column) const;

    // Column types take effect for cells created afterwards. Every column operation ignores a
    // column outside the grid (an array handed over is freed).
    void SetCheckBoxColumn(int column);
    void SetComboColumn(int column, bool editable);
    void SetTreeColumn(int column);
    void SetColumnOptions(int column, CStringArray* options);
    void SetColumnItemData(int column, CGridItemDataArray* data);
    // The type becomes editable with a leading "|", else a drop list; a non-empty choice list
    // replaces the column's choices and drops the item data of the old choices.
    void SetComboColumnOptions(int column, const CString& options);
    // An editable combo column whatever the first character; the choices also go to the
    // column's existing combo cells below the fixed rows.
    void SetEditableComboColumn(int column, const CString& options);
    int GetColumnType(int column) const;
    const CStringArray* GetColumnOptions(int column) const;
    const CGridItemDataArray* GetColumnItemData(int column) const;

    CGridCellCombo* SetComboCell(int row, int column, const CString& options, bool editable);
    void SetCheckBoxCell(int row, int column);

    CString GetItemText(int row, int col) const override;
    CString GetCellText(int row, int col) const { return GetItemText(row, col); }
    CString GetItemTextByName(int row, const CString& name) const;
    CString GetCellTextByName(int row, const CString& name) const {
        return GetItemTextByName(row, name);
    }
    BOOL SetItemText(int row, int col, LPCTSTR text) override;
    BOOL SetCellText(int row, int col, LPCTSTR text) { return SetItemText(row, col, text); }
    BOOL SetItemTextByName(int row, const CString& name, LPCTSTR text);
    BOOL SetCellTextByName(int row, const CString& name, LPCTSTR text) {
        return SetItemTextByName(row, name, text);
    }

    // Sets a text as an edit would: GVN_BEGINLABELEDIT (a negative answer stops), then, for a
    // changed text, GVN_ENDLABELEDIT (a negative answer puts the old text back).
    void EditItemText(int row, int col, const CString& text);
    // Exchanges the cells of two rows (heights stay); the rows lose their selected state; a
    // focus in row1 moves to row2.
    void SwapRows(int row1, int row2);
    // Adds a row at the end: 1, or 0 when memory runs out (the grid keeps its rows).
    int AppendRow();
    int GetFocusRow() const { return GetFocusCell().row; }
    int GetFocusColumn() const { return GetFocusCell().col; }
    void SetFocusRow(int row);
    void SetFocusColumn(int column);
    // Starts the in-place edit of the focus cell (GVN_BEGINLABELEDIT is sent, its answer not
    // looked at).
    void EditFocusCell();
    void GetSelectedRange(int& minRow, int& minColumn, int& maxRow, int& maxColumn) const;
    void SetCellReadOnly(int row, int column);
    void ClearCellReadOnly(int row, int column);
    void SortTextItemsByName(const CString& name, BOOL ascending, LPARAM data);
    CBtnDataBase* GetButtonDataStore() { return &buttonStore_; }
    int columnByName(const CString& name) const override { return GetColumnIndex(name); }

  protected:
    CGridCellBase* CreateCell(int row, int col) override;

  private:
    bool validColumn(int column) const { return column >= 0 && column < GetColumnCount(); }
    std::vector<int> types_;
    std::map<int, std::unique_ptr<CStringArray>> options_;
    std::map<int, std::unique_ptr<CGridItemDataArray>> itemData_;
    std::map<CString, int> names_;
    CBtnDataBase buttonStore_;
};
