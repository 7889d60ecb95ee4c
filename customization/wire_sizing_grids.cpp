// The Wire Sizing dialog's wire size, raceway size and breaker grids: loading, the buttons and
// edits of each, and their saves.
//
// Keys: a row not yet saved holds "-1" in its key column; a save writes the key of the row it
// added (the one the row object holds after its Update) into that cell, so that the breakers
// saved after the wire sizes refer to them. A key that is no longer in the table is added anew
// in the same way.
#include <cstdlib>

#include "customization/cell_numbers.h"
#include "customization/customization_database.h"
#include "customization/wire_sizing_dialog.h"
#include "customization/wire_sizing_rows.h"
#include "database/ProjectDatabase.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblConduit.h"
#include "database/tables/tblConduitStandard.h"
#include "database/tables/tblWireSize.h"
#include "database/tables/tblWireSizingOption.h"
#include "database/tables/tblWireSizingStandard.h"
#include "host/formatting.h"
#include "host/grid/gridrows.h"
#include "platform/host/adslisp.h"
#include "platform/ui/msgbox.h"

namespace {

// Wire size grid.
constexpr int kWireKeyCol = 0;
// These indexes repeat the column order given in SetUpWireSizeGrid, SetUpRacewayGrid and
// SetUpBreakerGrid. A column inserted there shifts the ones after it, so the constants have to
// move with it or loads and saves use the wrong cells.
constexpr int kWireDescriptionCol = 1;
// Raceway grid.
constexpr int kRacewayKeyCol = 0;
constexpr int kRacewayDescriptionCol = 1;
constexpr int kRacewayBranchCol = 5;
constexpr int kRacewayFeederCol = 6;
// Breaker grid.
constexpr int kBreakerKeyCol = 0;
constexpr int kAmpsCol = 1;
constexpr int kWireSizeCol = 2;
constexpr int kServiceGroundCol = 3;
constexpr int kEquipmentGroundCol = 4;
// Columns 5 to 7 (Parallel Runs, X and R) lie between Equipment Ground at 4 and this one at 8.
// They have no constant because they are reached by name.
constexpr int kStandardBranchCol = 8;
constexpr int kEquipmentBranchCol = 9;
constexpr int kStandardFeederCol = 10;
constexpr int kIncludeConduitCol = 11;
// The text shown where a breaker has no wire. GetWireSizeDescription produces it and GetWireSizeIx
// turns it back into key 0, so the choice lists and both lookups must use the same spelling.
constexpr const char* kNone = "None";

// One column of a grid: the header is what the user sees, the name is what SetItemTextByName,
// GetItemTextByName and GetColumnIndex look up. A changed name must therefore be changed at those
// calls too.
struct Column {
    const char* header;
    const char* name;
    bool hidden;
    bool check;
};

void setUpColumns(CGridCtrl& grid, std::initializer_list<Column> columns) {
    grid.SetColumnCount(static_cast<int>(columns.size()));
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetListMode(TRUE);
    // Row 0 is the header, so a grid without data has a row count of 1 and data rows run from 1 to
    // the count less one. The loads empty a grid by going back to this count.
    grid.SetRowCount(1);
    int col = 0;
    for (const Column& c : columns) {
        grid.SetItemText(0, col, c.header);
        grid.SetColumnName(col, c.name);
        if (c.check)
            grid.SetCheckBoxColumn(col);
        ++col;
    }
    // Sizing comes before hiding: a column given width 0 first would be widened again here, and
    // the keys and initial values would come into view.
    grid.AutoSizeColumns();
    col = 0;
    for (const Column& c : columns) {
        if (c.hidden)
            grid.SetColumnWidth(col, 0);
        ++col;
    }
}

CString areaText(double value) {
    // Wire areas, raceway areas and the breakers' X and R all go through this one format, so the
    // row signatures taken after a load are built from uniformly written numbers.
    return formatDecimal(value, 5, true);
}
long longOf(const CString& text) {
    // Text that does not start with a number gives 0, and the saves skip a row whose key reads as
    // 0. The "-1" of an unsaved row comes through as -1.
    return std::atol(text.GetString());
}
const char* flagText(bool value) {
    return value ? "1" : "0";
}
bool isDataRow(const CGridCtrl& grid, int row) {
    // Shuts out the header as well as an index of -1 or one past the end, so handlers can pass on
    // a focus row or a neighbour's index unchecked.
    return row >= 1 && row < grid.GetRowCount();
}

// A stored wire size description begins with "#".
CString storedWireSize(const CString& text) {
    // Applying it twice does no harm: "12" becomes "#12", and "#12" stays as it is. Both the
    // duplicate check and the save rely on that.
    return text.Left(1) == "#" ? text : CString("#") + text;
}

// Whether the LISP layer answers other than nil; a failed call answers no.
bool lispAnswersYes(const char* function, long key) {
    resbuf* answer = invokeLisp(acutBuildList(RTSTR, function, RTLONG, key, 0));
    // The answer is read before acutRelRb releases it. A null answer counts as no, so a delete
    // goes ahead when the LISP function gives none.
    const bool yes = answer && answer->restype != RTNIL;
    acutRelRb(answer);
    return yes;
}

// The choices of a combo column, for the cells that exist too.
void giveChoices(CGridCtrl& grid, int column, const CString& options, bool editable) {
    // LoadWireSizes asks for the plain list, BuildWireSizeLists for the editable one. The editable
    // case is left entirely to the column call.
    if (editable) {
        grid.SetEditableComboColumn(column, options);
        return;
    }
    grid.SetComboColumnOptions(column, options);
    const CStringArray* choices = grid.GetColumnOptions(column);
    for (int row = 1; row < grid.GetRowCount() && choices; ++row) {
        // Cells already in the grid hold their own options and style, so each is updated by hand.
        // The cast passes over a cell that is not a combo, and null choices end the loop at once.
        if (auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(row, column))) {
            combo->SetOptions(*choices);
            combo->SetStyle(CBS_DROPDOWNLIST);
        }
    }
}

}  // namespace

// --- Set-up --------------------------------------------------------------------------------------

void CWireSizingCustomization::SetUpWireSizeGrid() {
    setUpColumns(wireSizeGrid, {{"ixWireSize", "ixWireSize", true, false},
                                {"Wire Size", "sDescription", false, false},
                                {"Schedule Label", "sScheduleDescription", false, false},
                                {"Wire Area", "dArea", false, false},
                                {"ixWireSizingOption", "ixWireSizingOption", true, false},
                                {"sInitValue", "sInitValue", true, false}});
}

void CWireSizingCustomization::SetUpRacewayGrid() {
    setUpColumns(racewayGrid, {{"ixRaceWay", "ixConduit", true, false},
                               {"Raceway Size", "sDescription", false, false},
                               {"Raceway Area", "dArea", false, false},
                               {"ixWireSizingOption", "ixWireSizingOption", true, false},
                               {"sInitValue", "sInitValue", true, false},
                               {"Standard Branch", "bStandardBranch", false, true},
                               {"Standard Feeder", "bStandardFeeder", false, true}});
}

void CWireSizingCustomization::SetUpBreakerGrid() {
    setUpColumns(breakerGrid, {{"ixBreaker", "ixBreaker", true, false},
                               {"Amperage", "iAmps", false, false},
                               {"Wire Size", "ixWireSize", false, false},
                               {"Service Ground", "ixWireServiceGround", false, false},
                               {"Equipment Ground", "ixWireEquipmentGround", false, false},
                               {"Parallel Runs", "iParallelRuns", false, false},
                               {"X", "dX", false, false},
                               {"R", "dR", false, false},
                               {"Standard Branch Circuit", "bStandardBranch", false, true},
                               {"Equipment Branch Circuit", "bEquipmentBranch", false, true},
                               {"Standard Feeder", "bStandardFeeder", false, true},
                               {"Include Conduit", "bIncludeConduit", false, true},
                               {"Description", "sDescription", false, false},
                               {"sInitValue", "sInitValue", true, false}});
    // The three wire columns become combos before there is anything to choose; LoadWireSizes and
    // BuildWireSizeLists supply the choices later, out of the wire size grid's descriptions.
    for (int col : {kWireSizeCol, kServiceGroundCol, kEquipmentGroundCol})
        breakerGrid.SetComboColumn(col, false);
}

// --- Wire sizes ----------------------------------------------------------------------------------

void CWireSizingCustomization::LoadWireSizes() {
    sWireSizeList = "";
    // Rows come in the order of this index, which is also the order of the choices in the breaker
    // grid's lists.
    pWireSizes->SetCurrentIndex("dArea");
    wireSizeGrid.SetRowCount(1);
    for (pWireSizes->MoveFirst(); !pWireSizes->IsEOF(); pWireSizes->MoveNext()) {
        const int row = wireSizeGrid.InsertRow(nullptr);
        wireSizeGrid.SetItemText(row, kWireKeyCol, formatLong(pWireSizes->GetIxWireSize()));
        wireSizeGrid.SetItemText(row, kWireDescriptionCol, pWireSizes->GetSDescription());
        wireSizeGrid.SetItemTextByName(row, "sScheduleDescription",
                                       pWireSizes->GetSScheduleDescription());
        wireSizeGrid.SetItemTextByName(row, "dArea", areaText(pWireSizes->GetDArea()));
        // Taken last, because the signature is made from the cells filled above. Setting a visible
        // cell after this line would make an untouched row differ from its own initial value.
        wireSizeGrid.SetItemTextByName(row, "sInitValue", GetRowSignature(wireSizeGrid, row));
        sWireSizeList += CString("|") + pWireSizes->GetSDescription();
    }
    // Each description was added with a bar before it, so "|#14|#12" loses its first character and
    // becomes "#14|#12". The check leaves an empty table's list alone.
    if (!sWireSizeList.IsEmpty())
        sWireSizeList = sWireSizeList.Mid(1);
    giveChoices(breakerGrid, kWireSizeCol, sWireSizeList, false);
    // A ground may be absent, so these two lists offer "None" first. The Wire Size column above
    // does not offer it.
    for (int col : {kServiceGroundCol, kEquipmentGroundCol})
        giveChoices(breakerGrid, col, CString(kNone) + "|" + sWireSizeList, false);
    if (breakerGrid.GetRowCount() > 1)
        breakerGrid.SetFocusCell(1, 1);
    breakerGrid.Refresh();
    wireSizeGrid.Refresh();
}

void CWireSizingCustomization::BuildWireSizeLists() {
    if (wireSizeGrid.GetRowCount() > 1) {
        sWireSizeList = "";
        // The list is built from the grid and not from the table, so added and renamed sizes can
        // be chosen for a breaker before anything is saved.
        for (int row = 1; row < wireSizeGrid.GetRowCount(); ++row) {
            if (row > 1)
                sWireSizeList += "|";
            sWireSizeList += wireSizeGrid.GetItemText(row, kWireDescriptionCol);
        }
    }
    giveChoices(breakerGrid, kWireSizeCol, sWireSizeList, true);
    for (int col : {kServiceGroundCol, kEquipmentGroundCol})
        giveChoices(breakerGrid, col, CString(kNone) + "|" + sWireSizeList, true);
}

CString CWireSizingCustomization::GetWireSizeDescription(int ixWireSize) const {
    // Covers an absent wire (0) as well as the -1 of an unsaved row, which could otherwise match
    // the first new row in the grid.
    if (ixWireSize <= 0)
        return kNone;
    const CString key = formatInt(ixWireSize);
    for (int row = 1; row < wireSizeGrid.GetRowCount(); ++row)
        if (wireSizeGrid.GetItemText(row, kWireKeyCol) == key)
            return wireSizeGrid.GetItemText(row, kWireDescriptionCol);
    // A key without a row in the wire size grid also shows as "None". The wire size grid must
    // therefore be loaded before the breakers, or their wires would be shown, and later saved, as
    // missing.
    return kNone;
}

int CWireSizingCustomization::GetWireSizeIx(const CString& description) const {
    if (description == kNone)
        return 0;
    // The reverse of GetWireSizeDescription, and the way a breaker's wire text becomes a key
    // again. The comparison is exact and the first match wins, so descriptions have to stay
    // unique. A size not yet saved yields -1, an unknown text 0.
    for (int row = 1; row < wireSizeGrid.GetRowCount(); ++row)
        if (wireSizeGrid.GetItemText(row, kWireDescriptionCol) == description)
            return static_cast<int>(longOf(wireSizeGrid.GetItemText(row, kWireKeyCol)));
    return 0;
}

void CWireSizingCustomization::OnButtonNewWireSize() {
    const int focus = wireSizeGrid.GetFocusRow();
    CString description = isDataRow(wireSizeGrid, focus)
                              ? wireSizeGrid.GetItemText(focus, kWireDescriptionCol)
                              : CString();
    // With no data row in focus, or an empty description there, the new row starts from "#12".
    if (description.IsEmpty())
        description = "#12";
    insertGridRow(&wireSizeGrid, description, kWireDescriptionCol, kWireKeyCol, true, nullptr);
    wireSizeGrid.Refresh();
    // The new size has to reach the breaker grid's lists straight away, since those lists hold
    // copies of the descriptions.
    BuildWireSizeLists();
}

void CWireSizingCustomization::OnButtonDeleteWireSize() {
    const int row = wireSizeGrid.GetFocusRow();
    if (!isDataRow(wireSizeGrid, row))
        return;
    const CString description = wireSizeGrid.GetItemText(row, kWireDescriptionCol);
    // Breakers hold the wire's description, not its key, so the search compares texts. It looks at
    // the grid, which means that a choice made since the last save also blocks the delete, and a
    // breaker already removed from the grid does not.
    for (int r = 1; r < breakerGrid.GetRowCount(); ++r) {
        for (int col : {kWireSizeCol, kServiceGroundCol, kEquipmentGroundCol}) {
            if (breakerGrid.GetItemText(r, col) == description) {
                Message("Wire size is currently referenced by a breaker and cannot be deleted.",
                        MB_ICONEXCLAMATION);
                return;
            }
        }
    }
    const long key = longOf(wireSizeGrid.GetItemText(row, kWireKeyCol));
    // A row with key -1 was never stored, so there is nothing to delete in the table. Other keys
    // wait in the queue until the next save, which lets Undo bring the row back.
    if (key != -1)
        deletedWireSizes.push_back(static_cast<int>(key));
    deleteGridFocusRow(&wireSizeGrid);
    BuildWireSizeLists();
    wireSizeGrid.Refresh();
}

void CWireSizingCustomization::OnButtonUndoWireSizes() {
    // The queue is emptied before the reload. Otherwise rows that are shown again would still be
    // deleted by the next save.
    deletedWireSizes.clear();
    rowLoad.load([this] { LoadWireSizes(); });
}

void CWireSizingCustomization::OnWireGridBeginLabelEdit(int row) {
    // Kept for OnWireGridEndLabelEdit, which by then sees the new text in the cell and needs the
    // old one to find the breakers that use this size. It is noted whichever column is edited.
    if (isDataRow(wireSizeGrid, row))
        sOldWireSizeDescription = wireSizeGrid.GetItemText(row, kWireDescriptionCol);
}

void CWireSizingCustomization::OnWireGridEndLabelEdit(int row, int column, LRESULT* result) {
    if (!isDataRow(wireSizeGrid, row))
        return;
    if (column == wireSizeGrid.GetColumnIndex("dArea") &&
        RefuseEdit(refusedRealText(wireSizeGrid.GetItemText(row, column)), result))
        return;
    const CString description = wireSizeGrid.GetItemText(row, kWireDescriptionCol);
    if (column == kWireDescriptionCol) {
        // "None" is the breaker grid's choice for no wire: a size of that name would take the
        // breakers' wires away.
        CString trimmed = description;
        // Trimmed and compared without regard to case, so " none " is refused as well as "None".
        trimmed.Trim();
        if (trimmed.CompareNoCase(kNone) == 0 &&
            RefuseEdit("\"None\" stands for no wire and cannot be a wire size description.", result))
            return;
        // "12" and "#12" are one size: the description is stored with its "#".
        CString edited = storedWireSize(description);
        // Both sides get their "#" and upper case before they are compared. With "#12" in another
        // row, typing "12" gives "#12" here and is refused.
        edited.MakeUpper();
        for (int r = 1; r < wireSizeGrid.GetRowCount(); ++r) {
            CString other = storedWireSize(wireSizeGrid.GetItemText(r, kWireDescriptionCol));
            other.MakeUpper();
            // The edited row is left out, as it would match itself. A result of -1 refuses the
            // edit, and returning here keeps the lists and the breakers on the old description.
            if (r != row && other == edited) {
                Message("That wire size description already exists.", MB_ICONINFORMATION);
                *result = -1;
                return;
            }
        }
    }
    // The lists are rebuilt first, so that the new description is already among the choices when
    // it is put into the breakers' cells.
    BuildWireSizeLists();
    // A rename must be carried into the three wire columns: a breaker still showing the old text
    // would find no row in GetWireSizeIx and be saved with key 0. After an edit of another column
    // the old and new descriptions are equal and nothing changes.
    for (int r = 1; r < breakerGrid.GetRowCount(); ++r)
        for (int col : {kWireSizeCol, kServiceGroundCol, kEquipmentGroundCol})
            if (breakerGrid.GetItemText(r, col) == sOldWireSizeDescription)
                breakerGrid.SetItemText(r, col, description);
    breakerGrid.Refresh();
}

bool CWireSizingCustomization::SaveWireSizes() {
    // No dependent table is named here, unlike in the raceway and breaker saves, which pass a
    // statement that removes the standards rows of a deleted key.
    if (!wiresizing::deleteQueuedRows(*pDatabase, *pWireSizes, deletedWireSizes, nullptr))
        return false;
    for (int row = 1; row < wireSizeGrid.GetRowCount(); ++row) {
        const long key = longOf(wireSizeGrid.GetItemText(row, kWireKeyCol));
        // A key that reads as 0 names no stored row and is not the mark of a new one either, so
        // the row is passed over.
        if (key == 0)
            continue;
        bool added = false;
        if (!wiresizing::editOrAddRow(*pDatabase, *pWireSizes, key, added))
            return false;
        // The "#" is added on the way to the table while the cell keeps what was typed. Breakers
        // are matched against the cell text, so "12" in both grids still finds its key.
        pWireSizes->SetSDescription(
            storedWireSize(wireSizeGrid.GetItemText(row, kWireDescriptionCol)));
        pWireSizes->SetSScheduleDescription(
            wireSizeGrid.GetItemTextByName(row, "sScheduleDescription"));
        pWireSizes->SetDArea(realCellValue(wireSizeGrid.GetItemTextByName(row, "dArea")));
        if (!pWireSizes->Update())
            return false;
        // Without the key written back, GetWireSizeIx would give -1 for breakers that use this
        // size, and the next save would add the size a second time.
        if (added)
            wireSizeGrid.SetItemText(row, kWireKeyCol, formatLong(pWireSizes->GetIxWireSize()));
    }
    return true;
}

// --- Raceway sizes -------------------------------------------------------------------------------

void CWireSizingCustomization::LoadRaceways() {
    pRaceways->SetCurrentIndex("dArea");
    racewayGrid.SetRowCount(1);
    for (pRaceways->MoveFirst(); !pRaceways->IsEOF(); pRaceways->MoveNext()) {
        const int row = racewayGrid.InsertRow(nullptr);
        const long key = pRaceways->GetIxConduit();
        racewayGrid.SetItemText(row, kRacewayKeyCol, formatLong(key));
        racewayGrid.SetItemText(row, kRacewayDescriptionCol, pRaceways->GetSDescription());
        racewayGrid.SetItemTextByName(row, "dArea", areaText(pRaceways->GetDArea()));
        // The sizes are shared, but the two check columns belong to the selected option, so each
        // raceway looks up its own standards row. Where there is none, both columns are shown
        // unchecked.
        const bool standard = pRacewayStandards->FindByIxConduit_Option(key, ixSelectedOption);
        racewayGrid.SetItemText(row, kRacewayBranchCol,
                                flagText(standard && pRacewayStandards->GetBStandardBranch()));
        racewayGrid.SetItemText(row, kRacewayFeederCol,
                                flagText(standard && pRacewayStandards->GetBStandardFeeder()));
        // The two check columns are visible and filled by now, so the signature covers the
        // standard choices along with the size and the area.
        racewayGrid.SetItemTextByName(row, "sInitValue", GetRowSignature(racewayGrid, row));
    }
    if (racewayGrid.GetRowCount() > 1)
        racewayGrid.SetFocusCell(1, 1);
    racewayGrid.Refresh();
}

void CWireSizingCustomization::OnButtonNewRaceway() {
    const int focus = racewayGrid.GetFocusRow();
    CString description = isDataRow(racewayGrid, focus)
                              ? racewayGrid.GetItemText(focus, kRacewayDescriptionCol)
                              : CString();
    if (description.IsEmpty())
        description = "1";
    insertGridRow(&racewayGrid, description, kRacewayDescriptionCol, kRacewayKeyCol, true, nullptr);
    racewayGrid.Refresh();
}

void CWireSizingCustomization::OnButtonDeleteRaceway() {
    // A count of 2 is the header and one size. The rule looks at the grid, so unsaved rows count
    // as sizes too.
    if (racewayGrid.GetRowCount() <= 2) {
        Message("The last raceway size cannot be deleted.", 0);
        return;
    }
    DeleteSharedFocusRow(racewayGrid, deletedRaceways, "customization-wireSizing-conduitInUse",
                         "Raceway size is currently referenced and cannot be deleted.");
}

// A saved row is deleted unless the LISP layer says it is in use (asked in the project database
// only); its key is queued for the next save. A row never saved just goes.
void CWireSizingCustomization::DeleteSharedFocusRow(CGridCtrl& grid, std::vector<int>& queue,
                                                    const char* inUseFunction,
                                                    const char* inUseMessage) {
    const int row = grid.GetFocusRow();
    if (!isDataRow(grid, row))
        return;
    // The key is read from column 0, which is the key column of both grids that use this method.
    // Another grid could share it only with the same layout.
    const long key = longOf(grid.GetItemText(row, 0));
    if (key != -1) {
        // The question comes before the key is queued and the row removed, so a refusal leaves
        // both the grid and the queue untouched.
        if (!bStandardsDb && lispAnswersYes(inUseFunction, key)) {
            Message(inUseMessage, MB_ICONEXCLAMATION);
            return;
        }
        queue.push_back(static_cast<int>(key));
    }
    deleteGridFocusRow(&grid);
    grid.Refresh();
}

void CWireSizingCustomization::OnButtonUndoRaceways() {
    // As with the wire sizes, the queue goes first, so that a raceway shown again is not deleted
    // by the next save.
    deletedRaceways.clear();
    rowLoad.load([this] { LoadRaceways(); });
}

void CWireSizingCustomization::OnRacewayGridEndLabelEdit(int row, int column, LRESULT* result) {
    if (isDataRow(racewayGrid, row) && column == racewayGrid.GetColumnIndex("dArea"))
        RefuseEdit(refusedRealText(racewayGrid.GetItemText(row, column)), result);
}

void CWireSizingCustomization::OnRacewayGridClick(int row, int column) {
    if (bBusy || !isDataRow(racewayGrid, row))
        return;
    // The cell is read as it stands after the click. When that click took away the column's last
    // check, the box is checked again and the user told why; clicks in other columns change
    // nothing here.
    if ((column == kRacewayBranchCol || column == kRacewayFeederCol) &&
        !ColumnHasCheck(racewayGrid, column, false)) {
        racewayGrid.SetItemText(row, column, "-1");
        Message("At least one box in this column must be checked.", MB_ICONINFORMATION);
    }
    racewayGrid.Refresh();
}

bool CWireSizingCustomization::SaveRaceways() {
    // The standards rows of a deleted raceway go with it, for every option, since the statement
    // selects by the raceway's key alone.
    if (!wiresizing::deleteQueuedRows(*pDatabase, *pRaceways, deletedRaceways,
                                      "delete from tblConduitStandard where ixConduit = "))
        return false;
    // The lookup can fail because the option is not there or because the database failed. HasError
    // tells these apart: an error stops the save, while a missing option still lets the sizes be
    // saved, without standards rows.
    const bool optionExists = pOptions->FindByIx(ixSelectedOption);
    if (!optionExists && pDatabase->HasError())
        return false;
    for (int row = 1; row < racewayGrid.GetRowCount(); ++row) {
        long key = longOf(racewayGrid.GetItemText(row, kRacewayKeyCol));
        if (key == 0)
            continue;
        bool added = false;
        if (!wiresizing::editOrAddRow(*pDatabase, *pRaceways, key, added))
            return false;
        pRaceways->SetSDescription(racewayGrid.GetItemText(row, kRacewayDescriptionCol));
        pRaceways->SetDArea(realCellValue(racewayGrid.GetItemTextByName(row, "dArea")));
        if (!pRaceways->Update())
            return false;
        // The new key is needed twice: in the cell, so that the next save edits this row instead
        // of adding another, and in the variable, for the standards row written below.
        if (added) {
            key = pRaceways->GetIxConduit();
            racewayGrid.SetItemText(row, kRacewayKeyCol, formatLong(key));
        }
        if (!optionExists)
            continue;
        // Runs after the raceway's own Update, because a new raceway has no key before that. The
        // lookup and the setter are passed in, which lets the breakers use the same helper with
        // their own table.
        if (!wiresizing::editOrAddStandard(*pDatabase, *pRacewayStandards, key, ixSelectedOption,
                                           &tblConduitStandard::FindByIxConduit_Option,
                                           &tblConduitStandard::SetIxConduit))
            return false;
        pRacewayStandards->SetBStandardBranch(racewayGrid.GetItemText(row, kRacewayBranchCol) ==
                                              "-1");
        pRacewayStandards->SetBStandardFeeder(racewayGrid.GetItemText(row, kRacewayFeederCol) ==
                                              "-1");
        if (!pRacewayStandards->Update())
            return false;
    }
    return true;
}

// --- Breakers ------------------------------------------------------------------------------------

// Amperages are whole numbers, compared as numbers.
bool CWireSizingCustomization::SameAmps(int rowA, int rowB) const {
    // The row checks come first, so the header and rows past the end compare as different. The
    // loops and move buttons use this to stop at the edges of the grid.
    return isDataRow(breakerGrid, rowA) && isDataRow(breakerGrid, rowB) &&
           wholeCellValue(breakerGrid.GetItemText(rowA, kAmpsCol)) ==
               wholeCellValue(breakerGrid.GetItemText(rowB, kAmpsCol));
}

void CWireSizingCustomization::ClearStandardFlags(int row) {
    // Include Conduit is left as it is: it is not one of the columns in which a run of equal
    // amperage shares a single check.
    for (int col : {kStandardBranchCol, kEquipmentBranchCol, kStandardFeederCol})
        breakerGrid.SetItemText(row, col, "0");
}

void CWireSizingCustomization::LoadBreakers() {
    // SaveBreakers stores each row's position in this field, so the order arranged by the user,
    // including that within equal amperages, comes back on the next load.
    pBreakers->SetCurrentIndex("iSortOrder");
    breakerGrid.SetRowCount(1);
    for (pBreakers->MoveFirst(); !pBreakers->IsEOF(); pBreakers->MoveNext()) {
        const int row = breakerGrid.InsertRow(nullptr);
        const long key = pBreakers->GetIxBreaker();
        breakerGrid.SetItemText(row, kBreakerKeyCol, formatLong(key));
        breakerGrid.SetItemText(row, kAmpsCol, formatLong(pBreakers->GetIAmps()));
        breakerGrid.SetItemText(
            row, kWireSizeCol,
            GetWireSizeDescription(static_cast<int>(pBreakers->GetIxWireSize())));
        long ground = 0;
        // The getter's result says whether a ground is set, and the key arrives in the variable.
        // Without one the cell shows "None", which SaveBreakers writes back as null.
        breakerGrid.SetItemText(row, kServiceGroundCol,
                                pBreakers->GetIxWireServiceGround(ground)
                                    ? GetWireSizeDescription(static_cast<int>(ground))
                                    : CString(kNone));
        breakerGrid.SetItemText(row, kEquipmentGroundCol,
                                pBreakers->GetIxWireEquipmentGround(ground)
                                    ? GetWireSizeDescription(static_cast<int>(ground))
                                    : CString(kNone));
        breakerGrid.SetItemTextByName(row, "iParallelRuns",
                                      formatLong(pBreakers->GetIParallelRuns()));
        breakerGrid.SetItemTextByName(row, "dX", areaText(pBreakers->GetDX()));
        breakerGrid.SetItemTextByName(row, "dR", areaText(pBreakers->GetDR()));
        CString description;
        pBreakers->GetSDescription(description);
        breakerGrid.SetItemTextByName(row, "sDescription", description);
        // The initial signature is recorded just for breakers that have a standards row in this
        // option. For the others the flags on show are cleared or proposed values, not stored
        // ones.
        if (ShowBreakerFlags(static_cast<int>(key), row))
            breakerGrid.SetItemTextByName(row, "sInitValue", GetRowSignature(breakerGrid, row));
    }
    if (breakerGrid.GetRowCount() > 1)
        breakerGrid.SetFocusCell(1, 1);
    breakerGrid.Refresh();
}

void CWireSizingCustomization::LoadBreakerFlags(int ixBreaker, int row) {
    if (ixBreaker != 0 && isDataRow(breakerGrid, row))
        ShowBreakerFlags(ixBreaker, row);
}

bool CWireSizingCustomization::ShowBreakerFlags(int ixBreaker, int row) {
    if (pWireSizingStandards->FindByIxBreaker_Option(ixBreaker, ixSelectedOption)) {
        breakerGrid.SetItemText(row, kStandardBranchCol,
                                flagText(pWireSizingStandards->GetBStandardBranch()));
        breakerGrid.SetItemText(row, kEquipmentBranchCol,
                                flagText(pWireSizingStandards->GetBEquipmentBranch()));
        breakerGrid.SetItemText(row, kStandardFeederCol,
                                flagText(pWireSizingStandards->GetBStandardFeeder()));
        breakerGrid.SetItemText(row, kIncludeConduitCol,
                                flagText(pWireSizingStandards->GetBIncludeConduit()));
        return true;
    }
    // The option has no row for this breaker. Its standard columns are cleared, since the cells
    // may still show the flags of the option selected before.
    ClearStandardFlags(row);
    // The LISP layer proposes whether conduit is included for a breaker new to the option.
    resbuf* answer = invokeLisp(acutBuildList(RTSTR, "getNextIncludeConduit", RTLONG,
                                              static_cast<long>(ixBreaker), RTLONG,
                                              static_cast<long>(ixSelectedOption), 0));
    // The proposal may come as a short, a long or a real; a real loses its fraction, so -1.0 gives
    // "-1". With no answer or one of another type the box stays checked.
    CString include = "-1";
    if (answer && answer->restype == RTSHORT)
        include = formatLong(answer->resval.rint);
    else if (answer && answer->restype == RTLONG)
        include = formatLong(answer->resval.rlong);
    else if (answer && answer->restype == RTREAL)
        include = formatLong(static_cast<long>(answer->resval.rreal));
    acutRelRb(answer);
    breakerGrid.SetItemText(row, kIncludeConduitCol, include);
    return false;
}

void CWireSizingCustomization::LoadAllBreakerFlags() {
    // Refreshes just the four flag columns after a change of option; amperages, wires and other
    // shared values keep their cells.
    for (int row = 1; row < breakerGrid.GetRowCount(); ++row)
        LoadBreakerFlags(static_cast<int>(longOf(breakerGrid.GetItemText(row, kBreakerKeyCol))),
                         row);
    breakerGrid.Refresh();
}

int CWireSizingCustomization::FindRowForAmps(int amps, int skipRow) const {
    // Searching from the bottom finds the end of a run of equal amperage. With 15, 20, 20, 30 and
    // amps 20 the result is row 3, so a row placed after it joins the run at its end.
    for (int row = breakerGrid.GetRowCount() - 1; row >= 1; --row)
        if (row != skipRow && wholeCellValue(breakerGrid.GetItemText(row, kAmpsCol)) <= amps)
            return row;
    return 0;
}

void CWireSizingCustomization::SwapGridRows(CGridCtrl& grid, int rowA, int rowB) {
    if (rowA == rowB || rowA < 0 || rowB < 0 || rowA >= grid.GetRowCount() ||
        rowB >= grid.GetRowCount())
        return;
    // The hidden cells are exchanged too, so the key and the initial value travel with their row.
    // Leaving out the key column would save one breaker's values under the other's key.
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
        const CString a = grid.GetItemText(rowA, col);
        grid.SetItemText(rowA, col, grid.GetItemText(rowB, col));
        grid.SetItemText(rowB, col, a);
    }
}

void CWireSizingCustomization::OnButtonNewBreaker() {
    const int focus = breakerGrid.GetFocusRow();
    if (!isDataRow(breakerGrid, focus))
        return;
    const int copy = copyGridRow(&breakerGrid, focus, kAmpsCol, kBreakerKeyCol, false);
    if (copy < 0)
        return;
    // The copy starts with the amperage of its original, and a run of equal amperage may have one
    // check in each standard column, so the original keeps its checks and the copy has none.
    ClearStandardFlags(copy);
    breakerGrid.EnsureVisible(copy, kAmpsCol);
    breakerGrid.SetFocusCell(copy, kAmpsCol);
    // The amperage is opened for editing at once; when that edit ends, OnBreakerGridEndLabelEdit
    // moves the copy to its place.
    breakerGrid.EditFocusCell();
    breakerGrid.Refresh();
}

void CWireSizingCustomization::OnButtonDeleteBreaker() {
    DeleteSharedFocusRow(breakerGrid, deletedBreakers, "customization-wireSizing-breakerInUse",
                         "Breaker size is currently referenced and cannot be deleted.");
}

void CWireSizingCustomization::OnButtonUndoBreakers() {
    deletedBreakers.clear();
    rowLoad.load([this] { LoadBreakers(); });
}

void CWireSizingCustomization::OnButtonBreakerUp() {
    const int row = breakerGrid.GetFocusRow();
    // Moves stay within a run of equal amperage, which keeps the grid ascending. With 20, 20, 30
    // the second row can go up, the third cannot.
    if (row <= 1 || !SameAmps(row, row - 1))
        return;
    SwapGridRows(breakerGrid, row, row - 1);
    breakerGrid.SetFocusCell(row - 1, kAmpsCol);
    breakerGrid.Refresh();
}

void CWireSizingCustomization::OnButtonBreakerDown() {
    const int row = breakerGrid.GetFocusRow();
    // The last row needs no test of its own, because SameAmps answers no for a row past the end.
    if (!isDataRow(breakerGrid, row) || !SameAmps(row, row + 1))
        return;
    SwapGridRows(breakerGrid, row, row + 1);
    breakerGrid.SetFocusCell(row + 1, kAmpsCol);
    breakerGrid.Refresh();
}

// Within a run of equal amperage at most one box of each standard column stays checked, and a
// standard column never loses its last check.
void CWireSizingCustomization::OnBreakerGridClick(int row, int column) {
    if (!isDataRow(breakerGrid, row) ||
        (column != kStandardBranchCol && column != kEquipmentBranchCol &&
         column != kStandardFeederCol))
        return;
    // The rows are ascending, so equal amperages are neighbours and the two loops can stop at the
    // first different one. Checking the second of three 20 A rows clears the first and the third
    // and leaves a 30 A row alone.
    for (int r = row - 1; r >= 1 && SameAmps(r, row); --r) breakerGrid.SetItemText(r, column, "0");
    for (int r = row + 1; SameAmps(r, row); ++r) breakerGrid.SetItemText(r, column, "0");
    // Looks at the whole column after the clearing. If unchecking this box left no check anywhere,
    // it is checked again.
    if (!ColumnHasCheck(breakerGrid, column, false)) {
        breakerGrid.SetItemText(row, column, "-1");
        Message("At least one box in this column must be checked.", MB_ICONINFORMATION);
    }
    breakerGrid.Refresh();
}

// Numbers the columns cannot hold are refused; an edited amperage takes its row to its place in
// ascending order.
void CWireSizingCustomization::OnBreakerGridEndLabelEdit(int row, int column, LRESULT* result) {
    if (bBusy || !isDataRow(breakerGrid, row))
        return;
    const CString text = breakerGrid.GetItemText(row, column);
    const CString name = breakerGrid.GetColumnName(column);
    if (name == "dX" || name == "dR") {
        RefuseEdit(refusedRealText(text), result);
        return;
    }
    if (name == "iParallelRuns") {
        RefuseEdit(refusedWholeText(text), result);
        return;
    }
    if (column != kAmpsCol || RefuseEdit(refusedWholeText(text), result))
        return;
    const long amps = wholeCellValue(text);
    // The cell is rewritten from the number that was read, so the sorting and the saved value rest
    // on what the user sees.
    breakerGrid.SetItemText(row, kAmpsCol, formatLong(amps));
    // The edited row is skipped, since it already holds the new amperage and could be found as its
    // own predecessor. A result of 0 means it belongs at the top.
    const int after = FindRowForAmps(static_cast<int>(amps), row);
    int at = row;
    // The row moves by swaps with its neighbours, so the others keep their order. Going up it
    // stops below the row found: in 15, 20, 30, 40, changing row 4 to 20 finds row 2 and ends at
    // row 3. Going down it takes that row's place: changing row 1 to 30 finds row 3 and ends
    // there.
    if (after < row) {
        for (; at > after + 1; --at) SwapGridRows(breakerGrid, at, at - 1);
    } else {
        for (; at < after; ++at) SwapGridRows(breakerGrid, at, at + 1);
    }
    breakerGrid.SetFocusCell(at, column);
    // The row has landed at the end of its run, so a look at the row above is enough. If that one
    // has the same amperage, the newcomer gives up its standard checks. At row 1 the header above
    // compares as different.
    if (SameAmps(at - 1, at))
        ClearStandardFlags(at);
    breakerGrid.Refresh();
}

bool CWireSizingCustomization::SaveBreakers() {
    // The standards rows of a deleted breaker are removed in all options, because the statement
    // selects by breaker key alone.
    if (!wiresizing::deleteQueuedRows(*pDatabase, *pBreakers, deletedBreakers,
                                      "delete from tblWireSizingStandard where ixBreaker = "))
        return false;
    const bool optionExists = pOptions->FindByIx(ixSelectedOption);
    if (!optionExists && pDatabase->HasError())
        return false;
    for (int row = 1; row < breakerGrid.GetRowCount(); ++row) {
        long key = longOf(breakerGrid.GetItemText(row, kBreakerKeyCol));
        if (key == 0)
            continue;
        bool added = false;
        if (!wiresizing::editOrAddRow(*pDatabase, *pBreakers, key, added))
            return false;
        pBreakers->SetIAmps(wholeCellValue(breakerGrid.GetItemText(row, kAmpsCol)));
        // Wires are stored by key, looked up from the text in the cell. SaveWireSizes must have
        // run before, or a newly added size would still give -1 here.
        pBreakers->SetIxWireSize(GetWireSizeIx(breakerGrid.GetItemText(row, kWireSizeCol)));
        const int service = GetWireSizeIx(breakerGrid.GetItemText(row, kServiceGroundCol));
        // A ground of "None" is stored as null and not as key 0, matching the getters in
        // LoadBreakers, which report whether a value is set.
        if (service == 0)
            pBreakers->SetNullIxWireServiceGround();
        else
            pBreakers->SetIxWireServiceGround(service);
        const int equipment = GetWireSizeIx(breakerGrid.GetItemText(row, kEquipmentGroundCol));
        if (equipment == 0)
            pBreakers->SetNullIxWireEquipmentGround();
        else
            pBreakers->SetIxWireEquipmentGround(equipment);
        pBreakers->SetIParallelRuns(
            wholeCellValue(breakerGrid.GetItemTextByName(row, "iParallelRuns")));
        pBreakers->SetDX(realCellValue(breakerGrid.GetItemTextByName(row, "dX")));
        pBreakers->SetDR(realCellValue(breakerGrid.GetItemTextByName(row, "dR")));
        CString description = breakerGrid.GetItemTextByName(row, "sDescription");
        description.Trim();
        // A blank description is stored as a single space, so the field is not written with an
        // empty text.
        pBreakers->SetSDescription(description.IsEmpty() ? CString(" ") : description);
        // The position in the grid becomes the stored order. Skipped rows leave gaps in the
        // numbers, which does not disturb the ascending order.
        pBreakers->SetISortOrder(row);
        if (!pBreakers->Update())
            return false;
        // The new key goes into the cell for later saves and into the variable for the standards
        // row, which could not be tied to this breaker without it.
        if (added) {
            key = pBreakers->GetIxBreaker();
            breakerGrid.SetItemText(row, kBreakerKeyCol, formatLong(key));
        }
        // Without the option there is nothing to attach the flags to, so the breaker itself is
        // saved and the loop goes on.
        if (!optionExists)
            continue;
        if (!wiresizing::editOrAddStandard(*pDatabase, *pWireSizingStandards, key, ixSelectedOption,
                                           &tblWireSizingStandard::FindByIxBreaker_Option,
                                           &tblWireSizingStandard::SetIxBreaker))
            return false;
        auto flag = [&](int col) { return breakerGrid.GetItemText(row, col) == "-1"; };
        pWireSizingStandards->SetBStandardBranch(flag(kStandardBranchCol));
        pWireSizingStandards->SetBEquipmentBranch(flag(kEquipmentBranchCol));
        pWireSizingStandards->SetBStandardFeeder(flag(kStandardFeederCol));
        pWireSizingStandards->SetBIncludeConduit(flag(kIncludeConduitCol));
        if (!pWireSizingStandards->Update())
            return false;
    }
    return true;
}
