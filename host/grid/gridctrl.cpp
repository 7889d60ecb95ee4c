#include "host/grid/gridctrl.h"

#include <new>

namespace {
constexpr UINT kCheckBoxOff = DFCS_FLAT;                // 0x4000
constexpr UINT kCheckBoxOn = DFCS_FLAT | DFCS_CHECKED;  // 0x4400
}  // namespace

const CRuntimeClass CGridBtnCell::runtimeClass =
    CRuntimeClass::make<CGridBtnCell>("CGridBtnCell", &gridkit::CGridBtnCell::runtimeClass, true);
const CRuntimeClass CGridCellCombo::runtimeClass = CRuntimeClass::make<CGridCellCombo>(
    "CGridCellCombo", &gridkit::CGridCellCombo::runtimeClass, true);
const CRuntimeClass CGridCtrl::runtimeClass =
    CRuntimeClass::make<CGridCtrl>("CGridCtrl", &gridkit::CGridCtrl::runtimeClass, true);

bool parseGridOptions(const CString& options, CStringArray& choices) {
    const std::string& s = options.str();
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t bar = s.find('|', start);
        std::size_t end = bar == std::string::npos ? s.size() : bar;
        if (end > start)
            choices.Add(CString(s.substr(start, end - start)));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return !s.empty() && s[0] == '|';
}

bool isCheckedText(const CString& text) {
    return text != "0";
}

// --- Cells
// -------------------------------------------------------------------------------------------

bool CGridBtnCell::isChecked() const {
    return (GetDrawCtlState(0) & DFCS_CHECKED) != 0;
}

CString CGridBtnCell::GetText() const {
    return isChecked() ? "-1" : "0";
}

void CGridBtnCell::SetText(LPCTSTR text) {
    if (GetDrawCtlNbr() == 0)
        setUpCheckBox();
    SetDrawCtlState(0, isCheckedText(text ? text : "") ? kCheckBoxOn : kCheckBoxOff);
}

void CGridBtnCell::setUpCheckBox() {
    SetupBtns(0, DFC_BUTTON, kCheckBoxOff, 0, -1, TRUE, "");
    gridkit::CGridBtnCell::SetText("");
}

void CGridCellCombo::SetTextByItemData(int data) {
    const CStringArray& choices = GetOptions();
    for (INT_PTR i = 0; i < choices.GetSize() && i < itemData_.GetSize(); ++i) {
        if (itemData_[i] == data) {
            SetText(choices[i]);
            return;
        }
    }
}

bool CGridCellCombo::FindItemDataOfText(const CString& text, int& data) const {
    const CStringArray& choices = GetOptions();
    for (INT_PTR i = 0; i < choices.GetSize(); ++i) {
        if (choices[i] == text) {
            if (i >= itemData_.GetSize())
                return false;
            data = itemData_[i];
            return true;
        }
    }
    return false;
}

int CGridCellCombo::GetItemDataOfText(const CString& text) const {
    int data = 0;
    return FindItemDataOfText(text, data) ? data : 0;
}

BOOL CGridCellCombo::Edit(int row, int col, CRect rect, CPoint point, UINT id, UINT firstChar) {
    CStringArray saved;
    saved.Copy(options_);
    const CString text = GetText();
    INT_PTR at = -1;
    for (INT_PTR i = 0; i < options_.GetSize() && at < 0; ++i) {
        if (options_[i] == text)
            at = i;
    }
    if (GetStyle() == CBS_DROPDOWNLIST && at < 0 && !text.IsEmpty())
        options_.InsertAt(0, text);
    else if (GetStyle() == CBS_DROPDOWN && at >= 0)
        options_.RemoveAt(at);
    BOOL started = gridkit::CGridCellCombo::Edit(row, col, rect, point, id, firstChar);
    options_.Copy(saved);
    return started;
}

void CGridCellCombo::copyFrom(const CGridCellBase& other) {
    gridkit::CGridCellCombo::copyFrom(other);
    if (auto* c = dynamic_cast<const CGridCellCombo*>(&other))
        itemData_.Copy(c->itemData_);
}

std::unique_ptr<gridkit::CInPlaceList> CGridCellCombo::createList(int row, int col,
                                                                  const CStringArray& items,
                                                                  const CString& text) {
    return std::make_unique<CInPlaceList>(GetGrid(), row, col, items, GetStyle(), text, this);
}

CInPlaceList::CInPlaceList(gridkit::CGridCtrl* grid, int row, int col, const CStringArray& items,
                           DWORD style, const CString& text, CGridCellBase* cell)
    : gridkit::CInPlaceList(grid, row, col, items, style, text), cell_(cell) {}

void CInPlaceList::notifyChoice(const CString& text) {
    if (!cell_)
        return;
    notifying_ = true;
    cell_->NotifyParentWithText(row(), col(), text, GVN_COMBOCHOICE);
    notifying_ = false;
}

void CInPlaceList::OnSelChange() {
    notifyChoice(GetItem(GetCurSel()));
}

void CInPlaceList::OnKillFocus() {
    if (!notifying_)
        EndEdit();
}

void CInPlaceList::EndEdit() {
    if (ended())
        return;
    if (!resultSet_) {
        notifyChoice(GetWindowTextString());
        // A handler may have ended the edit itself (a browse that set the result text).
        if (ended())
            return;
    }
    finish(resultSet_ ? result_ : GetWindowTextString());
}

// --- The grid
// ----------------------------------------------------------------------------------------

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : gridkit::CGridCtrl(rows, cols, fixedRows, fixedCols) {
    types_.assign(static_cast<std::size_t>(GetColumnCount()), GRID_COLUMN_ORDINARY);
}

CGridCtrl::~CGridCtrl() = default;

BOOL CGridCtrl::SetColumnCount(int count) {
    // The types grow first, so that CreateCell of the new columns reads them.
    if (count >= 0)
        types_.resize(static_cast<std::size_t>(count), GRID_COLUMN_ORDINARY);
    if (!gridkit::CGridCtrl::SetColumnCount(count))
        return FALSE;
    std::erase_if(options_, [&](const auto& entry) { return entry.first >= count; });
    std::erase_if(itemData_, [&](const auto& entry) { return entry.first >= count; });
    std::erase_if(names_, [&](const auto& entry) { return entry.second >= count; });
    return TRUE;
}

BOOL CGridCtrl::DeleteAllItems() {
    BOOL done = gridkit::CGridCtrl::DeleteAllItems();
    types_.clear();
    options_.clear();
    itemData_.clear();
    names_.clear();
    return done;
}

void CGridCtrl::SetColumnName(int column, const CString& name) {
    if (validColumn(column))
        names_[name] = column;
}

int CGridCtrl::GetColumnIndex(const CString& name) const {
    auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
}

CString CGridCtrl::GetColumnName(int column) const {
    for (const auto& [name, col] : names_) {
        if (col == column)
            return name;
    }
    return CString();
}

void CGridCtrl::SetCheckBoxColumn(int column) {
    if (validColumn(column))
        types_[static_cast<std::size_t>(column)] = GRID_COLUMN_CHECKBOX;
}

void CGridCtrl::SetComboColumn(int column, bool editable) {
    if (validColumn(column))
        types_[static_cast<std::size_t>(column)] =
            editable ? GRID_COLUMN_EDITABLE_COMBO : GRID_COLUMN_DROPLIST_COMBO;
}

void CGridCtrl::SetTreeColumn(int column) {
    if (!validColumn(column))
        return;
    types_[static_cast<std::size_t>(column)] = GRID_COLUMN_TREE;
    treeColumn().TreeSetup(this, column, 0, GetFixedRowCount(), nullptr, TRUE, FALSE);
}

void CGridCtrl::SetColumnOptions(int column, CStringArray* options) {
    std::unique_ptr<CStringArray> owned(options);
    if (validColumn(column) && owned)
        options_[column] = std::move(owned);
}

void CGridCtrl::SetColumnItemData(int column, CGridItemDataArray* data) {
    std::unique_ptr<CGridItemDataArray> owned(data);
    if (validColumn(column) && owned)
        itemData_[column] = std::move(owned);
}

void CGridCtrl::SetComboColumnOptions(int column, const CString& options) {
    if (!validColumn(column))
        return;
    auto choices = std::make_unique<CStringArray>();
    bool editable = parseGridOptions(options, *choices);
    SetComboColumn(column, editable);
    if (choices->GetSize() > 0) {
        options_[column] = std::move(choices);
        itemData_.erase(column);
    }
}

void CGridCtrl::SetEditableComboColumn(int column, const CString& options) {
    if (!validColumn(column))
        return;
    auto choices = std::make_unique<CStringArray>();
    parseGridOptions(options, *choices);
    SetComboColumn(column, true);
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        if (auto* combo = dynamic_cast<CGridCellCombo*>(GetCell(row, column)))
            combo->SetOptions(*choices);
    }
    options_[column] = std::move(choices);
    itemData_.erase(column);
}

int CGridCtrl::GetColumnType(int column) const {
    return validColumn(column) && static_cast<std::size_t>(column) < types_.size()
               ? types_[static_cast<std::size_t>(column)]
               : GRID_COLUMN_ORDINARY;
}

const CStringArray* CGridCtrl::GetColumnOptions(int column) const {
    auto it = options_.find(column);
    return it == options_.end() ? nullptr : it->second.get();
}

const CGridItemDataArray* CGridCtrl::GetColumnItemData(int column) const {
    auto it = itemData_.find(column);
    return it == itemData_.end() ? nullptr : it->second.get();
}

CGridCellBase* CGridCtrl::CreateCell(int row, int col) {
    const int type = GetColumnType(col);
    if (row < GetFixedRowCount() || type == GRID_COLUMN_ORDINARY || type == GRID_COLUMN_TREE)
        return gridkit::CGridCtrl::CreateCell(row, col);
    if (type == GRID_COLUMN_CHECKBOX) {
        auto* cell =
            static_cast<CGridBtnCell*>(createCellOf(&CGridBtnCell::runtimeClass, row, col));
        cell->SetBtnDataBase(&buttonStore_);
        cell->setUpCheckBox();
        return cell;
    }
    auto* cell =
        static_cast<CGridCellCombo*>(createCellOf(&CGridCellCombo::runtimeClass, row, col));
    if (const CStringArray* choices = GetColumnOptions(col))
        cell->SetOptions(*choices);
    if (const CGridItemDataArray* data = GetColumnItemData(col))
        cell->SetItemDataArray(*data);
    cell->SetStyle(type == GRID_COLUMN_EDITABLE_COMBO ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    return cell;
}

CGridCellCombo* CGridCtrl::SetComboCell(int row, int column, const CString& options,
                                        bool editable) {
    if (!SetCellType(row, column, &CGridCellCombo::runtimeClass))
        return nullptr;
    auto* cell = dynamic_cast<CGridCellCombo*>(GetCell(row, column));
    CStringArray choices;
    parseGridOptions(options, choices);
    cell->SetOptions(choices);
    cell->SetStyle(editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    return cell;
}

void CGridCtrl::SetCheckBoxCell(int row, int column) {
    if (!SetCellType(row, column, &CGridBtnCell::runtimeClass))
        return;
    auto* cell = static_cast<CGridBtnCell*>(GetCell(row, column));
    cell->SetBtnDataBase(&buttonStore_);
    cell->setUpCheckBox();
}

CString CGridCtrl::GetItemText(int row, int col) const {
    return gridkit::CGridCtrl::GetItemText(row, col);
}

BOOL CGridCtrl::SetItemText(int row, int col, LPCTSTR text) {
    if (GetVirtualMode())
        return FALSE;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return FALSE;
    cell->SetText(text);
    SetModified(TRUE, row, col);
    return TRUE;
}

CString CGridCtrl::GetItemTextByName(int row, const CString& name) const {
    int col = GetColumnIndex(name);
    return col < 0 ? CString() : GetItemText(row, col);
}

BOOL CGridCtrl::SetItemTextByName(int row, const CString& name, LPCTSTR text) {
    int col = GetColumnIndex(name);
    return col < 0 ? FALSE : SetItemText(row, col, text);
}

void CGridCtrl::EditItemText(int row, int col, const CString& text) {
    if (!IsCellEditable(row, col))
        return;
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    OnEndEditCell(row, col, text);
}

void CGridCtrl::SwapRows(int row1, int row2) {
    auto& rows = rowData();
    const int n = GetRowCount();
    if (row1 < 0 || row2 < 0 || row1 >= n || row2 >= n || row1 == row2)
        return;
    closeEditor();
    std::swap(rows[static_cast<std::size_t>(row1)].cells,
              rows[static_cast<std::size_t>(row2)].cells);
    for (int r : {row1, row2}) {
        auto& cells = rows[static_cast<std::size_t>(r)].cells;
        for (std::size_t c = 0; c < cells.size(); ++c)
            cells[c]->SetState(cells[c]->GetState() & ~(GVIS_SELECTED | GVIS_FOCUSED));
    }
    CCellID focus = GetFocusCell();
    if (focus.row == row1)
        SetFocusCell(row2, focus.col);
    else
        SetFocusCell(focus.row, focus.col);  // the focused state stays with the focus position
    RedrawRow(row1);
    RedrawRow(row2);
}

int CGridCtrl::AppendRow() {
    try {
        if (InsertRow(nullptr, -1) < 0)
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    SetModified(TRUE);
    ResetScrollBars();
    Invalidate();
    return 1;
}

void CGridCtrl::SetFocusRow(int row) {
    int col = GetFocusColumn();
    SetFocusCell(row, col >= 0 ? col : GetFixedColumnCount());
}

void CGridCtrl::SetFocusColumn(int column) {
    SetFocusCell(GetFocusRow(), column);
}

void CGridCtrl::EditFocusCell() {
    CCellID focus = GetFocusCell();
    CGridCellBase* cell = GetCell(focus.row, focus.col);
    CRect rect;
    if (!cell || !GetCellRect(focus.row, focus.col, &rect))
        return;
    SendMessageToParent(focus.row, focus.col, GVN_BEGINLABELEDIT);
    cell->Edit(focus.row, focus.col, rect, CPoint(), 0, 0);
}

void CGridCtrl::GetSelectedRange(int& minRow, int& minColumn, int& maxRow, int& maxColumn) const {
    CCellRange range = GetSelectedCellRange();
    if (!range.IsValid()) {
        minRow = minColumn = maxRow = maxColumn = 0;
        return;
    }
    minRow = range.minRow;
    minColumn = range.minCol;
    maxRow = range.maxRow;
    maxColumn = range.maxCol;
}

void CGridCtrl::SetCellReadOnly(int row, int column) {
    if (CGridCellBase* cell = GetCell(row, column))
        cell->SetState(cell->GetState() | GVIS_READONLY);
}

void CGridCtrl::ClearCellReadOnly(int row, int column) {
    if (CGridCellBase* cell = GetCell(row, column))
        cell->SetState(cell->GetState() & ~GVIS_READONLY);
}

void CGridCtrl::SortTextItemsByName(const CString& name, BOOL ascending, LPARAM data) {
    int col = GetColumnIndex(name);
    if (col >= 0)
        SortTextItems(col, ascending, data);
}
