/*
 * Row operations on a CGridCtrl: deleting, inserting and copying data rows, building heading,
 * subheading and option rows, giving single cells combo choices, and filling a cell from a file
 * dialog. Functions that add a row return its index, or -1 when they refuse. The browse functions
 * share one remembered text: rememberGridCellText has to store the cell's text before a browse
 * choice replaces it, because a cancelled dialog writes that text back. A chosen or restored text
 * goes through the cell's open combo list if there is one, else straight into the cell.
 */
#include "host/grid/gridrows.h"

#include <strings.h>
#include <algorithm>
#include <filesystem>

#include "host/registry_settings.h"
#include "platform/ui/filedialog.h"

namespace {

// One text for the whole program, not one per grid: each remembered cell replaces the one before
// it.
CString& rememberedText() {
    static CString text;
    return text;
}

// Also false for a null grid, so callers that test this need no null check of their own. Fixed
// rows are not data rows.
bool isDataRow(const CGridCtrl* grid, int row) {
    return grid && row >= grid->GetFixedRowCount() && row < grid->GetRowCount();
}

// Appends a row of a tree level: through the tree column when the grid has one.
int appendTreeRow(CGridCtrl* grid, unsigned char level) {
    CTreeColumn& tree = grid->treeColumn();
    // The tree column counts only when it is bound to this grid. Otherwise a plain row is appended
    // and its level is written both to the tree column and to the row data.
    if (tree.grid() == grid) {
        tree.InsertTreeBranch(&level, 1, -1, FALSE);
    } else {
        grid->InsertRow(nullptr, -1);
        tree.SetLevel(grid->GetRowCount() - 1, level);
        grid->rowData().back().level = level;
    }
    return grid->GetRowCount() - 1;
}

// The name of the first file in folder with the extension (without regard to case), "" if none.
CString firstFileWithExtension(const CString& folder, const char* extension) {
    std::error_code ec;
    std::vector<std::string> names;
    std::filesystem::path dir(folder.IsEmpty() ? "." : folder.str());
    // With the error code passed in, a folder that cannot be opened gives an empty loop, and so an
    // empty result, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::string ext = entry.path().extension().string();
        if (strcasecmp(ext.c_str(), extension) == 0)
            names.push_back(entry.path().filename().string());
    }
    if (names.empty())
        return CString();
    // Directory order is unspecified, so the names are sorted to make the answer repeatable: of
    // "b.sld" and "A.sld" it is "A.sld".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return CString(names.front());
}

// The combo list of the cell when it is open.
CInPlaceList* openListOf(CGridCtrl* grid, int row, int column) {
    // The cast gives null when no editor is open or the editor is of another kind. A list that has
    // ended or belongs to another cell does not count either.
    auto* list = dynamic_cast<CInPlaceList*>(grid->editor());
    if (!list || list->ended() || list->row() != row || list->col() != column)
        return nullptr;
    return list;
}

void deliverBrowseResult(CGridCtrl* grid, int row, int column, const CString& text) {
    if (CInPlaceList* list = openListOf(grid, row, column)) {
        // The result text must be set before EndEdit, which otherwise takes the window text as the
        // final text.
        list->SetResultText(text);
        list->EndEdit();
    } else {
        grid->SetItemText(row, column, text);
        grid->RedrawCell(row, column);
    }
}

void browseCell(CGridCtrl* grid, int row, int column, CString startName, const CString& folder,
                CWnd* parent, const char* extension, const char* filter) {
    // Folder and name are joined as they are, so the folder must end with its separator.
    CString initial = startName.IsEmpty() ? CString() : folder + startName;
    CFileDialog dialog(TRUE, extension, initial.IsEmpty() ? nullptr : initial.GetString(),
                       OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, parent);
    int result = checkDialogResult(static_cast<int>(dialog.DoModal()));
    // Any result but IDOK puts back the remembered text, so the browse choice does not stay in the
    // cell as its value.
    CString text = result == IDOK ? dialog.GetFileTitle() : rememberedText();
    deliverBrowseResult(grid, row, column, text);
}

}  // namespace

void deleteGridFocusRow(CGridCtrl* grid) {
    if (!grid)
        return;
    const int row = grid->GetFocusRow();
    const int column = grid->GetFocusColumn();
    if (!isDataRow(grid, row))
        return;
    grid->SetRedraw(FALSE);
    grid->DeleteRow(row);
    // After the deletion the same index holds the following row. If the last row went, focus moves
    // up: deleting row 4 of 5 leaves 4 rows and gives target 3. When only fixed rows remain, no
    // focus is set.
    int target = row < grid->GetRowCount() ? row : grid->GetRowCount() - 1;
    if (isDataRow(grid, target))
        grid->SetFocusCell(target, column);
    grid->SetRedraw(TRUE);
    grid->Invalidate();
}

int insertGridRow(CGridCtrl* grid, const CString& description, int descCol, int idCol,
                  bool startEdit, int* insertAt) {
    if (!grid)
        return -1;
    // A null or negative position appends; a position among the fixed rows is refused.
    if (insertAt && *insertAt >= 0 && *insertAt < grid->GetFixedRowCount())
        return -1;
    grid->SetRedraw(FALSE);
    int r = grid->InsertRow(nullptr, insertAt ? *insertAt : -1);
    if (r < 0) {
        grid->SetRedraw(TRUE);
        return -1;
    }
    // The new row starts as a copy of the row above, from descCol rightwards.
    for (int col = std::max(descCol, 0); col < grid->GetColumnCount() && r > 0; ++col) {
        CString text = grid->GetItemText(r - 1, col);
        // When the row above is the header, its titles are copied too. In a check box column any
        // text but "0" reads as checked, so these two become "0".
        if (text == "To Scale" || text == "Can Rotate")
            text = CString("0");
        grid->SetItemText(r, col, text);
    }
    // Written after the copy loop, which may have put the id of the row above here.
    grid->SetItemText(r, idCol, "-1");
    CString candidate = description;
    int n = 1;
    // Makes the description unique below row 0. With "Wall" and "Wall (1)" present, "Wall" becomes
    // "Wall (1)", then "Wall (2)". Each new candidate is checked from the top, since a row already
    // passed may hold it.
    for (int scan = 1; scan < grid->GetRowCount(); ++scan) {
        if (scan == r || grid->GetItemText(scan, descCol) != candidate)
            continue;
        candidate.Format("%s (%d)", description.GetString(), n);
        ++n;
        scan = 0;  // the scan starts again from row 1
    }
    grid->SetItemText(r, descCol, candidate);
    // EditFocusCell below edits the focus cell, so the focus must be on the new description first.
    grid->SetFocusCell(r, descCol);
    grid->SetRedraw(TRUE);
    grid->EnsureVisible(r, descCol);
    if (startEdit)
        grid->EditFocusCell();
    return r;
}

int copyGridRow(CGridCtrl* grid, int row, int keyCol, int idCol, bool copyHidden) {
    if (!isDataRow(grid, row))
        return -1;
    const CString key = grid->GetItemText(row, keyCol);
    // The copy goes below the run of rows sharing the key: with keys A, A, B in rows 1 to 3,
    // copying row 1 inserts at row 3. It always lands below the source, whose index therefore
    // stays valid for the loop.
    int at = row + 1;
    while (at < grid->GetRowCount() && grid->GetItemText(at, keyCol) == key) ++at;
    int copy = grid->InsertRow(nullptr, at < grid->GetRowCount() ? at : -1);
    if (copy < 0)
        return -1;
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
        // Columns of width 0 are the hidden ones.
        if (!copyHidden && grid->GetColumnWidth(col) == 0)
            continue;
        grid->SetItemText(copy, col, grid->GetItemText(row, col));
    }
    // Set after the loop and even for a hidden column, so the copy never keeps the id of its
    // source.
    grid->SetItemText(copy, idCol, "-1");
    grid->SetFocusCell(copy, keyCol);
    return copy;
}

int addGridHeadingRow(CGridCtrl* grid, const CString& text) {
    if (!grid || grid->GetColumnCount() < 2)
        return -1;
    int row = appendTreeRow(grid, 1);
    grid->SetItemText(row, 0, text);
    const CGridCellBase* def = grid->GetDefaultCell(FALSE, FALSE);
    for (int col = 0; col < 2; ++col) {
        // Default text and background colours are swapped, so the heading shows inverted.
        grid->SetItemBkColour(row, col, def->GetTextClr());
        grid->SetItemFgColour(row, col, def->GetBackClr());
        grid->GetCell(row, col)->SetBold(true);
    }
    grid->MergeCells(row, 0, row, 1);
    return row;
}

int addGridSubheadingRow(CGridCtrl* grid, const CString& text) {
    if (!grid || grid->GetColumnCount() < 2)
        return -1;
    int row = appendTreeRow(grid, 2);
    grid->SetItemText(row, 0, text);
    grid->MergeCells(row, 0, row, 1);
    return row;
}

int addGridOptionRow(CGridCtrl* grid, const CString& label, const CString& key, bool isNumeric,
                     bool isYesNo, char level) {
    // Columns 0 to 4 are used: label, value, key, numeric flag and yes/no flag, the flags as "-1"
    // or "0".
    if (!grid || grid->GetColumnCount() < 5)
        return -1;
    int row = appendTreeRow(grid, static_cast<unsigned char>(level));
    grid->SetItemText(row, 0, label);
    grid->SetItemText(row, 2, key);
    grid->SetItemText(row, 3, isNumeric ? "-1" : "0");
    if (isYesNo)
        grid->SetComboCell(row, 1, "Yes|No", false);
    grid->SetItemText(row, 4, isYesNo ? "-1" : "0");
    return row;
}

void setGridRowCombo(CGridCtrl* grid, int row, bool editable, const CStringArray& options) {
    if (!isDataRow(grid, row) || grid->GetColumnCount() < 2)
        return;
    CGridCellCombo* cell = grid->SetComboCell(row, 1, "", editable);
    if (cell)
        cell->SetOptions(options);
}

void setGridRowComboData(CGridCtrl* grid, int row, bool editable, const CStringArray& options,
                         const CGridItemDataArray& data) {
    setGridRowCombo(grid, row, editable, options);
    // setGridRowCombo reports no result, so its conditions are tested again before the cell is
    // touched.
    if (!isDataRow(grid, row) || grid->GetColumnCount() < 2)
        return;
    // The item data is matched to the choices by position, so both arrays need the same order.
    if (auto* cell = dynamic_cast<CGridCellCombo*>(grid->GetCell(row, 1)))
        cell->SetItemDataArray(data);
}

void setGridRowComboOne(CGridCtrl* grid, int row, bool editable, const CString& choice) {
    CStringArray options;
    options.Add(choice);
    setGridRowCombo(grid, row, editable, options);
}

void setGridRowComboTwo(CGridCtrl* grid, int row, bool editable, const CString& choice1,
                        const CString& choice2) {
    CStringArray options;
    options.Add(choice1);
    options.Add(choice2);
    setGridRowCombo(grid, row, editable, options);
}

void setGridBrowseColumn(CGridCtrl* grid, int column) {
    // The leading "|" makes the column an editable combo, so a name can also be typed in.
    if (grid)
        grid->SetComboColumnOptions(column, CString("|") + kBrowseChoice);
}

void rememberGridCellText(CGridCtrl* grid, int row, int column, int watchedColumn) {
    if (!isDataRow(grid, row) || column != watchedColumn)
        return;
    rememberedText() = grid->GetItemText(row, column);
}

CString rememberedGridCellText() {
    return rememberedText();
}

void browseGridSlideCell(CGridCtrl* grid, int row, int column, const CString& choice,
                         const CString& folder, CWnd* parent) {
    // Other choices are ignored, so a handler may pass on every choice it receives.
    if (choice != kBrowseChoice || !isDataRow(grid, row))
        return;
    CString name = grid->GetItemText(row, column);
    name.TrimRight();
    // An empty cell opens the dialog on the folder's first slide.
    if (name.IsEmpty())
        name = firstFileWithExtension(folder, ".sld");
    browseCell(grid, row, column, name, folder, parent, "sld", "Slide Files (*.sld)|*.sld||");
}

void browseGridBlockCell(CGridCtrl* grid, int row, int column, const CString& choice,
                         const CString& folder, CWnd* parent) {
    if ((choice != kBrowseChoice && choice != kSelectCustomBlockChoice) || !isDataRow(grid, row))
        return;
    CString name = grid->GetItemText(row, column);
    name.TrimRight();
    // The text for "no block" is not a file name, so it is treated like an empty cell.
    if (name == kNo3dBlockText)
        name.Empty();
    if (name.IsEmpty())
        name = firstFileWithExtension(folder, ".dwg");
    // Separators and other characters that Windows bars from file names are dropped before the
    // name is joined to the folder: "a/b" becomes "ab".
    for (char bad : {'<', '>', '|', '"', '\\', ':', '/'}) name.Remove(bad);
    browseCell(grid, row, column, name, folder, parent, "dwg", "Drawing (*.dwg)|*.dwg||");
}
