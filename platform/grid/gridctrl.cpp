/*
 * Keeps a grid of cells, its tree column and its in-place editors, and carries out simulated user
 * actions on them. Rows own their cells and also hold the height, level and hidden flag that the
 * tree column works on. An edit runs from OnEditCell through the owner's consent and the cell's
 * Edit to setEditor; when the editor finishes, OnEndEditCell stores the text and restores the old
 * one if it is refused. An open editor remembers its cell by row and column, so operations that
 * move or remove cells generally close it first. Focus and selection exist both as grid fields and
 * as state bits in the cells, and the two must be changed together.
 */
#include "platform/grid/gridctrl.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace gridkit {

const CRuntimeClass CGridCellBase::runtimeClass =
    CRuntimeClass::make<CGridCell>("CGridCellBase", &CObject::classCObject, false);
// The parent is given by address, which links the classes into a chain. SetCellType relies on that
// chain to turn away classes that do not derive from CGridCellBase.
const CRuntimeClass CGridCell::runtimeClass =
    CRuntimeClass::make<CGridCell>("CGridCell", &CGridCellBase::runtimeClass, true);
const CRuntimeClass CGridBtnCellBase::runtimeClass =
    CRuntimeClass::make<CGridBtnCellBase>("CGridBtnCellBase", &CGridCell::runtimeClass, true);
const CRuntimeClass CGridBtnCell::runtimeClass =
    CRuntimeClass::make<CGridBtnCell>("CGridBtnCell", &CGridBtnCellBase::runtimeClass, true);
const CRuntimeClass CGridCellCombo::runtimeClass =
    CRuntimeClass::make<CGridCellCombo>("CGridCellCombo", &CGridCell::runtimeClass, true);
const CRuntimeClass CGridCtrl::runtimeClass =
    CRuntimeClass::make<CGridCtrl>("CGridCtrl", &CWnd::runtimeClass, true);

// --- Cells
// ------------------------------------------------------------------------------------------------

void CGridCellBase::SetFont(const LOGFONT* font) {
    // The cell owns a copy, so the caller's font may go away. The copy is made before the old font
    // is released, so the pointer from this cell's own GetFont may be passed in. Null goes back to
    // the default font.
    font_ = font ? std::make_unique<LOGFONT>(*font) : nullptr;
}

const LOGFONT* CGridCellBase::GetFont() const {
    if (font_)
        return font_.get();
    if (grid_) {
        // Fixed cells fall back to the plain default cell too, not to the default of their own
        // region.
        const CGridCellBase* def = grid_->GetDefaultCell(FALSE, FALSE);
        // Without the comparison with this, a default cell that has no font would ask itself for
        // ever.
        if (def && def != this)
            return def->GetFont();
    }
    return nullptr;
}

void CGridCellBase::SetBold(bool bold) {
    LOGFONT font;
    // The font is copied to a local first, because GetFont may point to the shared default, which
    // must not change, or to this cell's own font, which SetFont replaces.
    if (const LOGFONT* current = GetFont())
        font = *current;
    // Any other weight is lost: turning bold on and off again leaves FW_NORMAL.
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    SetFont(&font);
}

int CGridCellBase::NotifyParentWithText(int row, int col, const CString& text, int code) {
    // A cell with no grid has nobody to notify and answers 0, which does not count as a refusal,
    // since refusals are negative.
    return grid_ ? grid_->NotifyParentWithText(row, col, text, code) : 0;
}

BOOL CGridCellBase::Edit(int row, int col, CRect, CPoint, UINT, UINT) {
    if (!grid_)
        return FALSE;
    // The grid takes ownership of the editor. setEditor ends a previous edit first, but the text
    // passed here is read before that happens.
    grid_->setEditor(std::make_unique<CInPlaceEdit>(grid_, row, col, GetText()));
    return TRUE;
}

void CGridCellBase::copyFrom(const CGridCellBase& other) {
    // grid_ is not copied, so the caller must set it, as SetCellType does. The state bits are
    // copied, so a replaced cell stays fixed, focused or selected.
    text_ = other.GetText();
    state_ = other.state_;
    format_ = other.format_;
    back_ = other.back_;
    fore_ = other.fore_;
    font_ = other.font_ ? std::make_unique<LOGFONT>(*other.font_) : nullptr;
    data_ = other.data_;
}

void CGridBtnCellBase::SetupBtns(int which, UINT type, UINT state, int, int, BOOL clickable,
                                 LPCTSTR text) {
    if (which < 0)
        return;
    // Setting up a later button first creates the ones before it with default values: index 2 on
    // an empty cell makes three buttons.
    if (static_cast<std::size_t>(which) >= buttons_.size())
        buttons_.resize(static_cast<std::size_t>(which) + 1);
    Button& b = buttons_[static_cast<std::size_t>(which)];
    b.type = type;
    b.state = state;
    b.clickable = clickable;
    b.text = text ? text : "";
}

UINT CGridBtnCellBase::GetDrawCtlType(int which) const {
    // An index outside the buttons gives 0, which a caller cannot tell from a button whose type is
    // 0.
    return which >= 0 && which < GetDrawCtlNbr() ? buttons_[static_cast<std::size_t>(which)].type
                                                 : 0;
}

UINT CGridBtnCellBase::GetDrawCtlState(int which) const {
    return which >= 0 && which < GetDrawCtlNbr() ? buttons_[static_cast<std::size_t>(which)].state
                                                 : 0;
}

void CGridBtnCellBase::SetDrawCtlState(int which, UINT state) {
    if (which >= 0 && which < GetDrawCtlNbr())
        buttons_[static_cast<std::size_t>(which)].state = state;
}

BOOL CGridBtnCellBase::OnClick(int, int) {
    // The first clickable check box toggles.
    for (Button& b : buttons_) {
        // Push buttons share the type DFC_BUTTON, so the state bit is what tells them from check
        // boxes.
        if (b.clickable && b.type == DFC_BUTTON && (b.state & DFCS_BUTTONPUSH) == 0) {
            // The exclusive or makes a second call undo the first. userClick depends on this to
            // take back a toggle that the owner refuses.
            b.state ^= DFCS_CHECKED;
            return TRUE;
        }
    }
    return FALSE;
}

void CGridBtnCellBase::copyFrom(const CGridCellBase& other) {
    CGridCell::copyFrom(other);
    // A source of another cell type has no buttons to give. The common content is still copied and
    // this cell keeps the buttons it has.
    if (auto* b = dynamic_cast<const CGridBtnCellBase*>(&other)) {
        buttons_ = b->buttons_;
        store_ = b->store_;
    }
}

BOOL CGridCellCombo::Edit(int row, int col, CRect, CPoint, UINT, UINT) {
    CGridCtrl* grid = GetGrid();
    if (!grid)
        return FALSE;
    grid->setEditor(createList(row, col, options_, GetText()));
    return TRUE;
}

std::unique_ptr<CInPlaceList> CGridCellCombo::createList(int row, int col,
                                                         const CStringArray& items,
                                                         const CString& text) {
    return std::make_unique<CInPlaceList>(GetGrid(), row, col, items, style_, text);
}

void CGridCellCombo::copyFrom(const CGridCellBase& other) {
    CGridCell::copyFrom(other);
    // When a plain cell becomes a combo cell only the text and formatting carry over; the choices
    // must then be set separately.
    if (auto* c = dynamic_cast<const CGridCellCombo*>(&other)) {
        options_.Copy(c->options_);
        style_ = c->style_;
    }
}

// --- In-place editors
// ----------------------------------------------------------------------------------------

CInPlaceEditorBase::CInPlaceEditorBase(CGridCtrl* grid, int row, int col, const CString& text)
    : grid_(grid), row_(row), col_(col), initialText_(text) {
    setTextQuietly(text);
}

void CInPlaceEditorBase::finish(const CString& text) {
    if (ended_)
        return;
    // Set before the grid is called, because OnEndEditCell runs owner code that may end this same
    // edit again. The second call then returns at once and the text is stored only once.
    ended_ = true;
    if (grid_)
        grid_->OnEndEditCell(row_, col_, text);
}

void CInPlaceEditorBase::EndEdit() {
    finish(GetWindowTextString());
}

void CInPlaceEditorBase::OnKillFocus() {
    // Losing the focus keeps the typed text; it does not cancel the edit.
    EndEdit();
}

CInPlaceList::CInPlaceList(CGridCtrl* grid, int row, int col, const CStringArray& items,
                           DWORD style, const CString& text)
    : CInPlaceEditorBase(grid, row, col, text), style_(style) {
    // The editor holds its own copy, so later changes to the cell's options do not affect a list
    // that is already open.
    items_.Copy(items);
    for (INT_PTR i = 0; i < items_.GetSize(); ++i) {
        // The first of several equal entries is selected. Text that is not in the list leaves
        // selection_ at its initial value.
        if (items_[i] == text) {
            selection_ = static_cast<int>(i);
            break;
        }
    }
}

CString CInPlaceList::GetItem(int index) const {
    // An index out of range gives an empty string, the same as an empty entry would.
    return index >= 0 && index < GetCount() ? items_[index] : CString();
}

void CInPlaceList::userSelect(int index) {
    if (index < 0 || index >= GetCount())
        return;
    // The selection and the text are updated before OnSelChange, so its handlers see the new
    // choice.
    selection_ = index;
    setTextQuietly(items_[index]);
    OnSelChange();
}

// --- The tree column
// -------------------------------------------------------------------------------------------

BOOL CTreeColumn::TreeSetup(CGridCtrl* grid, int column, int rowCount, int fixedRowCount,
                            const unsigned char* levels, BOOL showLines, BOOL) {
    if (!grid || column < 0 || column >= grid->GetColumnCount())
        return FALSE;
    grid_ = grid;
    column_ = column;
    lines_ = showLines != FALSE;
    // The grid grows when it is too small but is never cut down. With 1 fixed row and 5 tree rows
    // it ends up with at least 6 rows.
    if (grid->GetRowCount() < fixedRowCount + rowCount)
        grid->SetRowCount(fixedRowCount + rowCount);
    auto& rows = grid->rowData();
    // levels holds one entry for each row below the fixed ones. A null array leaves the existing
    // levels alone.
    for (int i = 0; i < rowCount && levels; ++i)
        rows[static_cast<std::size_t>(fixedRowCount + i)].level = levels[i];
    return TRUE;
}

void CTreeColumn::InsertTreeBranch(const unsigned char* levels, int count, int insertAt,
                                   BOOL redraw) {
    if (!grid_ || !levels)
        return;
    for (int i = 0; i < count; ++i) {
        // A negative insertAt appends each row; otherwise the rows follow one another, so two rows
        // inserted at 3 become rows 3 and 4.
        int at = insertAt < 0 ? -1 : insertAt + i;
        int row = grid_->InsertRow(nullptr, at);
        if (row < 0)
            return;
        // The level goes to the index that InsertRow returns, because a position past the end is
        // turned into an append there.
        grid_->rowData()[static_cast<std::size_t>(row)].level = levels[i];
    }
    if (redraw)
        grid_->Refresh();
}

// Returns the index just after the row's descendants, that is, after the run of deeper levels that
// follows it. For levels 1, 2, 3, 2, 1 the branch of row 0 ends at 4 and that of row 1 at 3. An
// invalid row gives row + 1, which reads as having no children.
int CTreeColumn::branchEnd(int row) const {
    if (!grid_)
        return row + 1;
    const auto& rows = grid_->rowData();
    int n = static_cast<int>(rows.size());
    if (row < 0 || row >= n)
        return row + 1;
    unsigned char level = rows[static_cast<std::size_t>(row)].level;
    int end = row + 1;
    while (end < n && rows[static_cast<std::size_t>(end)].level > level) ++end;
    return end;
}

void CTreeColumn::DeleteTreeBranch(int row, BOOL redraw) {
    // A fixed row cannot be deleted through the tree.
    if (!grid_ || row < grid_->GetFixedRowCount() || row >= grid_->GetRowCount())
        return;
    // The whole branch goes in one call, so the focus and the merged ranges are adjusted once for
    // the full count.
    grid_->eraseRows(row, branchEnd(row) - row);
    if (redraw)
        grid_->Refresh();
}

unsigned char CTreeColumn::GetLevel(int row) const {
    // The 0 for a missing row is lower than the level of a top row, which GetParentRow takes to be
    // 1.
    if (!grid_ || row < 0 || row >= grid_->GetRowCount())
        return 0;
    return grid_->rowData()[static_cast<std::size_t>(row)].level;
}

void CTreeColumn::SetLevel(int row, unsigned char level) {
    if (grid_ && row >= 0 && row < grid_->GetRowCount())
        grid_->rowData()[static_cast<std::size_t>(row)].level = level;
}

BOOL CTreeColumn::IsHidden(int row) const {
    if (!grid_ || row < 0 || row >= grid_->GetRowCount())
        return FALSE;
    return grid_->rowData()[static_cast<std::size_t>(row)].hidden ? TRUE : FALSE;
}

void CTreeColumn::SetHidden(int row, BOOL hidden) {
    if (grid_ && row >= 0 && row < grid_->GetRowCount())
        grid_->rowData()[static_cast<std::size_t>(row)].hidden = hidden != FALSE;
}

BOOL CTreeColumn::HasChildren(int row) const {
    return branchEnd(row) > row + 1 ? TRUE : FALSE;
}

BOOL CTreeColumn::ChildrenShown(int row) const {
    if (!HasChildren(row))
        return FALSE;
    unsigned char level = GetLevel(row);
    const int end = branchEnd(row);
    for (int r = row + 1; r < end; ++r) {
        // Only direct children count. One hidden child is enough for FALSE, so Toggle then opens
        // the branch fully by one level before it can close it.
        if (GetLevel(r) == level + 1 && IsHidden(r))
            return FALSE;
    }
    return TRUE;
}

void CTreeColumn::Collapse(int row) {
    const int end = branchEnd(row);
    // Deeper descendants are hidden as well, so expanding the row again shows its direct children
    // alone. Row heights do not change until RefreshRows.
    for (int r = row + 1; r < end; ++r) SetHidden(r, TRUE);
}

void CTreeColumn::ExpandOneLevel(int row) {
    unsigned char level = GetLevel(row);
    const int end = branchEnd(row);
    for (int r = row + 1; r < end; ++r) {
        // Rows further down keep their flags, so a sub-branch that was left open stays open.
        if (GetLevel(r) == level + 1)
            SetHidden(r, FALSE);
    }
}

void CTreeColumn::Toggle(int row) {
    if (!HasChildren(row))
        return;
    // A branch that is only partly shown counts as closed and is expanded.
    if (ChildrenShown(row))
        Collapse(row);
    else
        ExpandOneLevel(row);
    RefreshRows();
}

void CTreeColumn::RefreshRows() {
    if (!grid_)
        return;
    auto& rows = grid_->rowData();
    for (std::size_t r = static_cast<std::size_t>(grid_->GetFixedRowCount()); r < rows.size(); ++r)
        rows[r].height = rows[r].hidden ? 0 : grid_->GetDefCellHeight();
    grid_->Refresh();
}

int CTreeColumn::GetParentRow(int row) const {
    unsigned char level = GetLevel(row);
    // Levels up to 1 are top rows and have no parent.
    if (!grid_ || level <= 1)
        return -1;
    for (int r = row - 1; r >= grid_->GetFixedRowCount(); --r) {
        // The nearest row above with a lower level is the parent. With levels 1, 2, 3, 2 and no
        // fixed rows, row 3 passes over rows 2 and 1 and finds row 0.
        if (GetLevel(r) < level)
            return r;
    }
    return -1;
}

int CTreeColumn::GetNextSibling(int row) const {
    if (!grid_)
        return -1;
    int next = branchEnd(row);
    // The row after the branch is either a sibling or belongs to a higher branch, in which case
    // there is no next sibling.
    return next < grid_->GetRowCount() && GetLevel(next) == GetLevel(row) ? next : -1;
}

int CTreeColumn::GetPrevSibling(int row) const {
    if (!grid_)
        return -1;
    unsigned char level = GetLevel(row);
    for (int r = row - 1; r >= grid_->GetFixedRowCount(); --r) {
        if (GetLevel(r) == level)
            return r;
        // A lower level is the parent, so the search stops there. Deeper rows belong to the branch
        // of an earlier sibling and are passed over.
        if (GetLevel(r) < level)
            return -1;
    }
    return -1;
}

int CTreeColumn::GetLastChild(int row) const {
    unsigned char level = GetLevel(row);
    int last = -1;
    const int end = branchEnd(row);
    for (int r = row + 1; r < end; ++r) {
        // The search goes on to the end of the branch, so the last match remains; -1 means that
        // there are no direct children.
        if (GetLevel(r) == level + 1)
            last = r;
    }
    return last;
}

// --- The grid
// -----------------------------------------------------------------------------------------------------

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols) {
    for (int i = 0; i < 4; ++i) {
        // The four default cells must exist before the grid gets its size, because createCellOf
        // reads their format. Entry 0 is the plain cell; the other three are for fixed regions.
        defaults_[i] = std::make_unique<CGridCell>();
        bool fixed = i != 0;
        defaults_[i]->SetBackClr(fixed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        defaults_[i]->SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
        LOGFONT font;
        defaults_[i]->SetFont(&font);
        defaults_[i]->SetFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                                DT_END_ELLIPSIS);
    }
    defaultClass_ = &CGridCell::runtimeClass;
    // Columns are set first so that makeRow can build complete rows. The fixed counts come last,
    // and their calls correct the state bits of the cells made before.
    SetColumnCount(cols);
    SetRowCount(rows);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

CGridCtrl::~CGridCtrl() = default;

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
    return CreateWindowStandIn(parent, id, rect, style);
}

CGridCellBase* CGridCtrl::GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const {
    // Fixed row counts 1 and fixed column counts 2, so the corner where both are fixed is entry 3.
    return defaults_[(fixedRow ? 1 : 0) + (fixedCol ? 2 : 0)].get();
}

CGridCellBase* CGridCtrl::CreateCell(int row, int col) {
    // Returns a bare pointer that the caller must take over; makeRow and SetColumnCount put it
    // straight into a row.
    return createCellOf(defaultClass_ ? defaultClass_ : &CGridCell::runtimeClass, row, col);
}

CGridCellBase* CGridCtrl::createCellOf(const CRuntimeClass* cls, int row, int col) {
    auto* cell = dynamic_cast<CGridCellBase*>(cls->CreateObject());
    // A class that does not produce a grid cell is replaced by a plain CGridCell, so the rest of
    // the code can rely on having a cell.
    if (!cell)
        cell = new CGridCell();
    cell->SetGrid(this);
    UINT state = 0;
    if (row < fixedRows_)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < fixedCols_)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    cell->SetState(state);
    // Only the format is copied from the default cell. The font is looked up later by GetFont, so
    // a change to the default font reaches existing cells.
    cell->SetFormat(GetDefaultCell(row < fixedRows_, col < fixedCols_)->GetFormat());
    return cell;
}

// row is the index the new row is going to have. It decides whether the cells are fixed, so it
// must be known before insertion.
CGridCtrl::Row CGridCtrl::makeRow(int row) {
    Row r;
    r.height = defHeight_;
    r.cells.reserve(static_cast<std::size_t>(columns_));
    for (int c = 0; c < columns_; ++c) r.cells.emplace_back(CreateCell(row, c));
    return r;
}

void CGridCtrl::applyFixedStates(std::size_t first, std::size_t end) {
    end = std::min(end, rows_.size());
    for (std::size_t r = first; r < end; ++r) {
        for (std::size_t c = 0; c < rows_[r].cells.size(); ++c) {
            CGridCellBase* cell = rows_[r].cells[c].get();
            // The three bits are cleared and rebuilt because GVIS_FIXED is shared by rows and
            // columns: a cell leaving the fixed rows may still lie in a fixed column. The other
            // state bits are kept.
            UINT state = cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
            if (static_cast<int>(r) < fixedRows_)
                state |= GVIS_FIXED | GVIS_FIXEDROW;
            if (static_cast<int>(c) < fixedCols_)
                state |= GVIS_FIXED | GVIS_FIXEDCOL;
            cell->SetState(state);
        }
    }
}

BOOL CGridCtrl::SetRowCount(int rows) {
    if (rows < 0)
        return FALSE;
    // The editor closes before rows go, because ending an edit writes its text into the cell.
    if (editor_)
        closeEditor();
    while (GetRowCount() > rows) rows_.pop_back();
    while (GetRowCount() < rows) rows_.push_back(makeRow(GetRowCount()));
    if (fixedRows_ > rows)
        fixedRows_ = rows;
    if (focus_.row >= rows)
        focus_ = CCellID();
    if (selection_.maxRow >= rows)
        selection_ = CCellRange();
    // A merged range that loses its last row is dropped whole, not shortened.
    merged_.erase(std::remove_if(merged_.begin(), merged_.end(),
                                 [&](const CCellRange& m) { return m.maxRow >= rows; }),
                  merged_.end());
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int cols) {
    if (cols < 0)
        return FALSE;
    if (editor_)
        closeEditor();
    int old = columns_;
    columns_ = cols;
    widths_.resize(static_cast<std::size_t>(cols), defWidth_);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        auto& cells = rows_[r].cells;
        // resize only ever shrinks here. Growing with it would add null cells, so new cells come
        // from CreateCell in the loop below.
        if (cols < old)
            cells.resize(static_cast<std::size_t>(cols));
        for (int c = old; c < cols; ++c) cells.emplace_back(CreateCell(static_cast<int>(r), c));
    }
    if (fixedCols_ > cols)
        fixedCols_ = cols;
    if (focus_.col >= cols)
        focus_ = CCellID();
    if (selection_.maxCol >= cols)
        selection_ = CCellRange();
    merged_.erase(std::remove_if(merged_.begin(), merged_.end(),
                                 [&](const CCellRange& m) { return m.maxCol >= cols; }),
                  merged_.end());
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int rows) {
    if (rows < 0)
        return FALSE;
    // The grid grows rather than refusing a fixed count larger than its size.
    if (GetRowCount() < rows)
        SetRowCount(rows);
    fixedRows_ = rows;
    // The old fixed count was in force when the existing cells were made, so their bits are
    // brought into line with the new one.
    applyFixedStates();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int cols) {
    if (cols < 0)
        return FALSE;
    if (columns_ < cols)
        SetColumnCount(cols);
    fixedCols_ = cols;
    applyFixedStates();
    return TRUE;
}

int CGridCtrl::InsertRow(LPCTSTR heading, int row) {
    // A position at or past the end becomes an append. Values below -1 are refused, and -1 as a
    // result means that nothing was inserted.
    if (row >= GetRowCount())
        row = -1;
    if (row < -1)
        return -1;
    if (editor_)
        closeEditor();
    int at = row == -1 ? GetRowCount() : row;
    rows_.insert(rows_.begin() + at, makeRow(at));
    // Of the rows after the new one only the row pushed out of the fixed rows changes its state.
    if (at < fixedRows_)
        applyFixedStates(static_cast<std::size_t>(fixedRows_),
                         static_cast<std::size_t>(fixedRows_) + 1);
    if (heading && columns_ > 0)
        rows_[static_cast<std::size_t>(at)].cells[0]->SetText(heading);
    // The focus stays on the same content, so it moves down when the new row lands on or above it.
    // An append moves nothing.
    if (focus_.row >= at && row != -1)
        ++focus_.row;
    if (selection_.IsValid() && row != -1 && selection_.minRow >= at) {
        ++selection_.minRow;
        ++selection_.maxRow;
    }
    for (CCellRange& m : merged_) {
        if (m.minRow >= at) {
            ++m.minRow;
            ++m.maxRow;
        }
    }
    return at;
}

BOOL CGridCtrl::DeleteRow(int row) {
    if (row < 0 || row >= GetRowCount())
        return FALSE;
    eraseRows(row, 1);
    return TRUE;
}

// first and count must lie within the grid; DeleteRow and DeleteTreeBranch check this before they
// call.
void CGridCtrl::eraseRows(int first, int count) {
    if (editor_)
        closeEditor();
    const int last = first + count - 1;
    // The selection ends and the focus moves with its row: only the cells that carry those
    // states are cleared, before the rows go.
    ResetSelectedRange();
    if (CGridCellBase* focused = GetCell(focus_.row, focus_.col))
        focused->SetState(focused->GetState() & ~(GVIS_SELECTED | GVIS_FOCUSED));
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    // Subtracts the fixed rows inside the deleted range. With 2 fixed rows, first 1 and count 3,
    // last is 3 and min(2, 4) - 1 = 1, which leaves one fixed row.
    fixedRows_ -= std::max(0, std::min(fixedRows_, last + 1) - first);
    if (focus_.row >= first && focus_.row <= last)
        focus_ = CCellID();
    else if (focus_.row > last)
        focus_.row -= count;
    // The mark was cleared before the deletion, so it is set again wherever the focus has ended
    // up.
    if (CGridCellBase* focused = GetCell(focus_.row, focus_.col))
        focused->SetState(focused->GetState() | GVIS_FOCUSED);
    std::vector<CCellRange> kept;
    for (CCellRange m : merged_) {
        // A merged range touched by the deletion is dropped as a whole; those entirely below move
        // up by count.
        if (m.maxRow >= first && m.minRow <= last)
            continue;
        if (m.minRow > last) {
            m.minRow -= count;
            m.maxRow -= count;
        }
        kept.push_back(m);
    }
    merged_ = std::move(kept);
}

BOOL CGridCtrl::DeleteAllItems() {
    if (editor_)
        closeEditor();
    // The rows own the cells, so cell pointers that a caller has kept are dangling after this.
    rows_.clear();
    widths_.clear();
    columns_ = 0;
    fixedRows_ = 0;
    fixedCols_ = 0;
    focus_ = CCellID();
    selection_ = CCellRange();
    merged_.clear();
    return TRUE;
}

BOOL CGridCtrl::DeleteNonFixedRows() {
    // Going through SetRowCount also closes the editor and tidies the focus, the selection and the
    // merged ranges.
    return SetRowCount(fixedRows_);
}

int CGridCtrl::GetRowHeight(int row) const {
    // A missing row gives -1, which keeps it apart from a hidden row with height 0.
    return row >= 0 && row < GetRowCount() ? rows_[static_cast<std::size_t>(row)].height : -1;
}

BOOL CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount())
        return FALSE;
    rows_[static_cast<std::size_t>(row)].height = height;
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const {
    return col >= 0 && col < columns_ ? widths_[static_cast<std::size_t>(col)] : -1;
}

BOOL CGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= columns_)
        return FALSE;
    widths_[static_cast<std::size_t>(col)] = width;
    return TRUE;
}

void CGridCtrl::AutoSizeColumn(int col) {
    // Width 0 marks a hidden column, and sizing it would bring it back into view.
    if (col < 0 || col >= columns_ || widths_[static_cast<std::size_t>(col)] == 0)
        return;
    int longest = 0;
    for (int r = 0; r < GetRowCount(); ++r)
        longest = std::max(longest, GetItemText(r, col).GetLength());
    // An estimate from the character count, not a measurement: a longest text of 5 gives 45, and
    // an empty column gets 10. Fixed rows count too, so headings fit.
    widths_[static_cast<std::size_t>(col)] = 7 * longest + 10;
}

void CGridCtrl::AutoSizeColumns() {
    for (int c = 0; c < columns_; ++c) AutoSizeColumn(c);
}

CGridCellBase* CGridCtrl::GetCell(int row, int col) const {
    // In virtual mode there are no stored cells to return, so the item functions built on this
    // give their values for a missing cell and the setters return FALSE.
    if (!IsValid(row, col) || virtual_)
        return nullptr;
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)].get();
}

BOOL CGridCtrl::SetCellType(int row, int col, const CRuntimeClass* cellClass) {
    CGridCellBase* old = GetCell(row, col);
    if (!old || !cellClass || !cellClass->IsDerivedFrom(&CGridCellBase::runtimeClass))
        return FALSE;
    auto* cell = dynamic_cast<CGridCellBase*>(cellClass->CreateObject());
    if (!cell)
        return FALSE;
    // Closing the editor comes before copyFrom so that text still being typed is stored in the old
    // cell and carried over to the new one.
    if (editor_ && editor_->row() == row && editor_->col() == col)
        closeEditor();
    cell->copyFrom(*old);
    cell->SetGrid(this);
    // This destroys the old cell, so pointers to it obtained from GetCell must not be used
    // afterwards.
    rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(col)].reset(cell);
    return TRUE;
}

CString CGridCtrl::GetItemText(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : CString();
}

BOOL CGridCtrl::SetItemText(int row, int col, LPCTSTR text) {
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return FALSE;
    cell->SetText(text);
    return TRUE;
}

namespace {
// Applies a change to a cell; FALSE for a cell that does not exist.
template <class Change>
BOOL changeCell(CGridCellBase* cell, Change change) {
    if (!cell)
        return FALSE;
    change(*cell);
    return TRUE;
}
template <class Value, class Read>
Value readCell(const CGridCellBase* cell, Value missing, Read read) {
    return cell ? read(*cell) : missing;
}
}  // namespace

UINT CGridCtrl::GetItemState(int row, int col) const {
    return readCell(GetCell(row, col), 0u, [](const CGridCellBase& c) { return c.GetState(); });
}
BOOL CGridCtrl::SetItemState(int row, int col, UINT state) {
    // Replaces the whole state, including the fixed, focus and selection bits. To change one bit,
    // combine it with GetItemState first.
    return changeCell(GetCell(row, col), [&](CGridCellBase& c) { c.SetState(state); });
}
BOOL CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour) {
    return changeCell(GetCell(row, col), [&](CGridCellBase& c) { c.SetBackClr(colour); });
}
COLORREF CGridCtrl::GetItemBkColour(int row, int col) const {
    return readCell(GetCell(row, col), CLR_DEFAULT,
                    [](const CGridCellBase& c) { return c.GetBackClr(); });
}
BOOL CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour) {
    return changeCell(GetCell(row, col), [&](CGridCellBase& c) { c.SetTextClr(colour); });
}
COLORREF CGridCtrl::GetItemFgColour(int row, int col) const {
    return readCell(GetCell(row, col), CLR_DEFAULT,
                    [](const CGridCellBase& c) { return c.GetTextClr(); });
}
BOOL CGridCtrl::SetItemFont(int row, int col, const LOGFONT* font) {
    // A null font makes the cell follow the default font again.
    return changeCell(GetCell(row, col), [&](CGridCellBase& c) { c.SetFont(font); });
}
const LOGFONT* CGridCtrl::GetItemFont(int row, int col) const {
    return readCell(GetCell(row, col), static_cast<const LOGFONT*>(nullptr),
                    [](const CGridCellBase& c) { return c.GetFont(); });
}
BOOL CGridCtrl::SetItemFormat(int row, int col, UINT format) {
    return changeCell(GetCell(row, col), [&](CGridCellBase& c) { c.SetFormat(format); });
}
UINT CGridCtrl::GetItemFormat(int row, int col) const {
    return readCell(GetCell(row, col), 0u,
                    [](const CGridCellBase& c) { return static_cast<UINT>(c.GetFormat()); });
}
BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data) {
    return changeCell(GetCell(row, col), [&](CGridCellBase& c) { c.SetData(data); });
}
LPARAM CGridCtrl::GetItemData(int row, int col) const {
    return readCell(GetCell(row, col), static_cast<LPARAM>(0),
                    [](const CGridCellBase& c) { return c.GetData(); });
}

BOOL CGridCtrl::IsCellEditable(int row, int col) const {
    CGridCellBase* cell = GetCell(row, col);
    // Four conditions must hold: the cell exists, the grid allows editing, the cell is not fixed,
    // and it is not read-only.
    return cell && editable_ && !IsCellFixed(row, col) && !cell->IsReadOnly() ? TRUE : FALSE;
}

void CGridCtrl::SetModified(BOOL modified, int row, int col) {
    // A negative row or column addresses the grid as a whole. TRUE then sets only the grid's flag,
    // while FALSE also clears the mark of each cell.
    if (row < 0 || col < 0) {
        modified_ = modified != FALSE;
        if (!modified) {
            for (Row& r : rows_) {
                for (auto& cell : r.cells) cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
            }
        }
        return;
    }
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return;
    cell->SetState(modified ? cell->GetState() | GVIS_MODIFIED : cell->GetState() & ~GVIS_MODIFIED);
    // Marking a cell raises the grid's flag, but clearing one cell does not lower it, since other
    // cells may still be modified.
    if (modified)
        modified_ = true;
}

BOOL CGridCtrl::GetModified(int row, int col) const {
    if (row < 0 || col < 0)
        return modified_ ? TRUE : FALSE;
    return (GetItemState(row, col) & GVIS_MODIFIED) ? TRUE : FALSE;
}

BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const {
    if (!IsValid(row, col) || !rect)
        return FALSE;
    // A hidden cell has no rectangle. OnEditCell relies on this to avoid opening an editor in one.
    if (GetRowHeight(row) == 0 || GetColumnWidth(col) == 0)
        return FALSE;
    int top = 0;
    // Positions are summed from the top left of the grid, with no scroll offset. With rows 20 high
    // and columns 50 wide, cell 1,1 spans 50 to 100 across and 20 to 40 down.
    for (int r = 0; r < row; ++r) top += GetRowHeight(r);
    int left = 0;
    for (int c = 0; c < col; ++c) left += GetColumnWidth(c);
    *rect = CRect(left, top, left + GetColumnWidth(col), top + GetRowHeight(row));
    return TRUE;
}

CCellID CGridCtrl::SetFocusCell(int row, int col) {
    CCellID previous = focus_;
    if (CGridCellBase* old = GetCell(focus_.row, focus_.col))
        old->SetState(old->GetState() & ~GVIS_FOCUSED);
    // A position outside the grid removes the focus rather than leaving it where it was.
    focus_ = IsValid(row, col) ? CCellID(row, col) : CCellID();
    if (CGridCellBase* now = GetCell(focus_.row, focus_.col))
        now->SetState(now->GetState() | GVIS_FOCUSED);
    return previous;
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL,
                                 BOOL selectCells) {
    // Done before the checks, so an invalid range or a disabled selection still clears the old
    // selection.
    ResetSelectedRange();
    CCellRange range(minRow, minCol, maxRow, maxCol);
    if (!selectionEnabled_ || !range.IsValid() || !IsValid(maxRow, maxCol))
        return;
    selection_ = range;
    // Without selectCells the range is recorded but no cell is marked.
    if (!selectCells)
        return;
    for (int r = minRow; r <= maxRow; ++r) {
        for (int c = minCol; c <= maxCol; ++c) {
            CGridCellBase* cell = GetCell(r, c);
            cell->SetState(cell->GetState() | GVIS_SELECTED);
        }
    }
}

void CGridCtrl::ResetSelectedRange() {
    if (selection_.IsValid()) {
        for (int r = selection_.minRow; r <= selection_.maxRow; ++r) {
            for (int c = selection_.minCol; c <= selection_.maxCol; ++c) {
                // In virtual mode GetCell gives null, so only the stored range is reset.
                if (CGridCellBase* cell = GetCell(r, c))
                    cell->SetState(cell->GetState() & ~GVIS_SELECTED);
            }
        }
    }
    selection_ = CCellRange();
}

BOOL CGridCtrl::EnsureVisible(int row, int col) {
    if (!IsValid(row, col))
        return FALSE;
    // The cell is only remembered; no scrolling is done here.
    ensured_ = CCellID(row, col);
    return TRUE;
}

BOOL CGridCtrl::SortTextItems(int col, BOOL ascending, LPARAM) {
    if (col < 0 || col >= columns_)
        return FALSE;
    if (editor_)
        closeEditor();
    auto first = rows_.begin() + fixedRows_;
    std::stable_sort(first, rows_.end(), [&](const Row& a, const Row& b) {
        // Compares bytes, not numbers or words: "10" comes before "9" and "B" before "a".
        int cmp = std::strcmp(a.cells[static_cast<std::size_t>(col)]->GetText().GetString(),
                              b.cells[static_cast<std::size_t>(col)]->GetText().GetString());
        // Both directions use a strict comparison, as the sort requires, so rows with equal texts
        // keep their order either way.
        return ascending ? cmp < 0 : cmp > 0;
    });
    focus_ = CCellID();
    ResetSelectedRange();
    return TRUE;
}

BOOL CGridCtrl::SortItems(CompareFunction compare, int col, BOOL ascending, LPARAM data) {
    if (!compare || col < 0 || col >= columns_)
        return FALSE;
    auto first = rows_.begin() + fixedRows_;
    std::stable_sort(first, rows_.end(), [&](const Row& a, const Row& b) {
        int cmp =
            compare(reinterpret_cast<LPARAM>(a.cells[static_cast<std::size_t>(col)].get()),
                    reinterpret_cast<LPARAM>(b.cells[static_cast<std::size_t>(col)].get()), data);
        return ascending ? cmp < 0 : cmp > 0;
    });
    return TRUE;
}

BOOL CGridCtrl::MergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    CCellRange range(minRow, minCol, maxRow, maxCol);
    if (!range.IsValid() || !IsValid(maxRow, maxCol))
        return FALSE;
    for (const CCellRange& m : merged_) {
        bool overlap =
            !(m.maxRow < minRow || m.minRow > maxRow || m.maxCol < minCol || m.minCol > maxCol);
        if (overlap)
            return FALSE;
    }
    merged_.push_back(range);
    return TRUE;
}

BOOL CGridCtrl::UnMergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    auto before = merged_.size();
    merged_.erase(std::remove_if(merged_.begin(), merged_.end(),
                                 [&](const CCellRange& m) {
                                     // All four bounds must match; naming a part of a merged range
                                     // removes nothing.
                                     return m.minRow == minRow && m.minCol == minCol &&
                                            m.maxRow == maxRow && m.maxCol == maxCol;
                                 }),
                  merged_.end());
    return merged_.size() != before ? TRUE : FALSE;
}

CCellRange CGridCtrl::GetMergedCellRange(int row, int col) const {
    for (const CCellRange& m : merged_) {
        if (m.InRange(row, col))
            return m;
    }
    return CCellRange();
}

BOOL CGridCtrl::ValidateEdit(int, int, LPCTSTR) {
    // Accepts any text. OnEndEditCell calls it after the new text is already in the cell.
    return TRUE;
}

void CGridCtrl::OnEditCell(int row, int col, CPoint point, UINT firstChar) {
    if (!IsCellEditable(row, col))
        return;
    EnsureVisible(row, col);
    CRect rect;
    if (!GetCellRect(row, col, &rect))
        return;
    // The owner is asked last, once the cell is known to be editable and visible, and a negative
    // answer stops the edit. Nothing is returned, so callers look at editor_ to learn whether an
    // edit began.
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    if (CGridCellBase* cell = GetCell(row, col))
        cell->Edit(row, col, rect, point, 0, firstChar);
}

void CGridCtrl::OnEndEditCell(int row, int col, const CString& text) {
    CString current = GetItemText(row, col);
    // Unchanged text sends no notification and does not mark the cell as modified.
    if (current == text)
        return;
    // The text is stored before the checks so that the owner can read it from the grid while
    // deciding; a refusal puts current back.
    SetItemText(row, col, text);
    if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
        SetModified(TRUE, row, col);
        RedrawCell(row, col);
    } else {
        SetItemText(row, col, current);
    }
}

void CGridCtrl::setEditor(std::unique_ptr<CInPlaceEditorBase> editor) {
    // Ends the previous edit and keeps its text, so at most one editor is open.
    closeEditor();
    editor_ = std::move(editor);
}

void CGridCtrl::killEditorFocus() {
    if (editor_ && !editor_->ended())
        editor_->OnKillFocus();
    if (editor_ && editor_->ended())
        retired_.push_back(std::move(editor_));
}

void CGridCtrl::userEndEdit(bool cancel) {
    if (!editing())
        return;
    // The pointer is remembered because ending the edit runs owner code that may open another
    // editor. The comparison below then leaves the new one alone.
    CInPlaceEditorBase* ending = editor_.get();
    if (cancel)
        ending->CancelEdit();
    else
        ending->EndEdit();
    if (editor_.get() == ending)
        retired_.push_back(std::move(editor_));
}

void CGridCtrl::closeEditor() {
    if (!editor_)
        return;
    CInPlaceEditorBase* closing = editor_.get();
    // An editor that has already ended is only retired, so its text is not submitted twice.
    if (!closing->ended())
        closing->EndEdit();
    // A handler of the end of the edit may have started another edit: that one stays open.
    if (editor_.get() == closing)
        retired_.push_back(std::move(editor_));
}

LRESULT CGridCtrl::SendMessageToParent(int row, int col, int code) {
    NM_GRIDVIEW nm;
    nm.iRow = row;
    nm.iColumn = col;
    // The result is the owner's answer. The callers that ask permission treat a negative value as
    // a refusal.
    return NotifyOwner(nm.hdr, code);
}

int CGridCtrl::NotifyParentWithText(int row, int col, const CString& text, int code) {
    NM_GRIDVIEWTEXT nm;
    nm.iRow = row;
    nm.iColumn = col;
    nm.text = text;
    return static_cast<int>(NotifyOwner(nm.hdr, code));
}

void CGridCtrl::userClick(int row, int col) {
    // Comes first so that text from an open edit is stored before the focus and the selection
    // move.
    killEditorFocus();
    if (!IsValid(row, col))
        return;
    // A click on the focused cell or on a fixed row changes no selection and sends no selection
    // messages.
    if (!(focus_ == CCellID(row, col)) && row >= fixedRows_) {
        // The answer to this message is not used, so the owner cannot stop the selection from
        // moving.
        SendMessageToParent(row, col, GVN_SELCHANGING);
        SetFocusCell(row, col);
        if (listMode_)
            SetSelectedRange(row, fixedCols_, row, columns_ - 1);
        else
            SetSelectedRange(row, col, row, col);
        SendMessageToParent(row, col, GVN_SELCHANGED);
    }
    if (tree_.grid() == this && col == tree_.GetColumn() && row >= fixedRows_)
        tree_.Toggle(row);
    // Fetched only now, because handlers of the messages above may have replaced or removed the
    // cell.
    CGridCellBase* cell = GetCell(row, col);
    if (cell && IsCellEditable(row, col)) {
        CString before = cell->GetText();
        if (cell->OnClick(row, col)) {
            // A toggled check box ends an edit of the cell; a refusal toggles it back.
            if (SendMessageToParent(row, col, GVN_ENDLABELEDIT) < 0)
                cell->OnClick(row, col);
            else
                SetModified(TRUE, row, col);
        }
    }
    SendMessageToParent(row, col, NM_CLICK);
}

void CGridCtrl::userDoubleClick(int row, int col) {
    // A double click contains one full click, so a tree row or a check box toggles once.
    userClick(row, col);
    SendMessageToParent(row, col, NM_DBLCLK);
}

bool CGridCtrl::userEditText(int row, int col, const CString& text, std::string& error) {
    if (!IsValid(row, col)) {
        error = "grid " + std::to_string(GetDlgCtrlID()) + " has no cell " + std::to_string(row) +
                "," + std::to_string(col);
        return false;
    }
    // An open edit of this same cell is continued; otherwise the open edit is finished first. The
    // focus is checked again because a click on a cell that already has it could toggle a check
    // box.
    if (!(editor_ && !editor_->ended() && editor_->row() == row && editor_->col() == col)) {
        killEditorFocus();
        if (!(focus_ == CCellID(row, col)))
            userClick(row, col);
        if (!IsCellEditable(row, col)) {
            error = "cell " + std::to_string(row) + "," + std::to_string(col) + " is not editable";
            return false;
        }
        OnEditCell(row, col, CPoint(), 0);
        if (!editor_ || editor_->ended())
            return true;  // the owner refused the edit
    }
    // A drop list accepts only its own entries, so free text is turned down and the editor is
    // closed again.
    if (auto* list = dynamic_cast<CInPlaceList*>(editor_.get());
        list && list->comboStyle() == CBS_DROPDOWNLIST) {
        error = "cell " + std::to_string(row) + "," + std::to_string(col) +
                " is a drop list: choose an entry";
        closeEditor();
        return false;
    }
    if (auto* list = dynamic_cast<CInPlaceList*>(editor_.get()))
        list->userType(text);
    else
        editor_->setTextQuietly(text);
    // Closing submits the text. True means that the action was carried out, even if the owner then
    // refuses the text and the old one returns.
    closeEditor();
    return true;
}

bool CGridCtrl::userChoose(int row, int col, const CString& entry, std::string& error) {
    if (!IsValid(row, col)) {
        error = "grid " + std::to_string(GetDlgCtrlID()) + " has no cell " + std::to_string(row) +
                "," + std::to_string(col);
        return false;
    }
    killEditorFocus();
    if (!(focus_ == CCellID(row, col)))
        userClick(row, col);
    if (!IsCellEditable(row, col)) {
        error = "cell " + std::to_string(row) + "," + std::to_string(col) + " is not editable";
        return false;
    }
    // Clicking has only moved the focus and the selection, so the edit is started explicitly.
    OnEditCell(row, col, CPoint(), 0);
    if (!editor_ || editor_->ended())
        return true;  // refused
    auto* list = dynamic_cast<CInPlaceList*>(editor_.get());
    // A plain text editor has nothing to choose from; it is closed so that the failed action
    // leaves no edit open.
    if (!list) {
        error = "cell " + std::to_string(row) + "," + std::to_string(col) + " is not a combo cell";
        closeEditor();
        return false;
    }
    int index = -1;
    for (int i = 0; i < list->GetCount(); ++i) {
        // The comparison is exact, and the first of several equal entries is taken.
        if (list->GetItem(i) == entry)
            index = i;
        if (index >= 0)
            break;
    }
    if (index < 0) {
        error = "the list of cell " + std::to_string(row) + "," + std::to_string(col) +
                " has no entry \"" + entry.str() + "\"";
        closeEditor();
        return false;
    }
    // Selecting puts the entry into the editor; closeEditor then submits it to the cell.
    list->userSelect(index);
    closeEditor();
    return true;
}

std::string CGridCtrl::describe() const {
    std::ostringstream out;
    out << GetRowCount() << " rows, " << columns_ << " columns, fixed " << fixedRows_ << "/"
        << fixedCols_;
    if (focus_.IsValid())
        out << ", focus " << focus_.row << "," << focus_.col;
    out << "\n";
    for (int r = 0; r < GetRowCount(); ++r) {
        // Rows of height 0 and columns of width 0 are left out, so the text shows what a user
        // would see. The row numbers remain the real ones.
        if (rows_[static_cast<std::size_t>(r)].height == 0)
            continue;
        out << "    " << r << ":";
        if (tree_.grid() == this && r >= fixedRows_)
            out << std::string(rows_[static_cast<std::size_t>(r)].level, '>');
        for (int c = 0; c < columns_; ++c) {
            if (widths_[static_cast<std::size_t>(c)] == 0)
                continue;
            out << " | " << GetItemText(r, c).str();
        }
        if (selection_.IsValid() && r >= selection_.minRow && r <= selection_.maxRow)
            out << "  *";
        out << "\n";
    }
    return out.str();
}

}  // namespace gridkit
