// The Wire Sizing dialog's frame: the launching worker, the options grid, the validation of the
// standard columns, the saves and the LISP result. The wire size, raceway and breaker grids are
// in wire_sizing_grids.cpp.
#include "customization/wire_sizing_dialog.h"

#include <cstdlib>

#include "customization/cell_numbers.h"
#include "customization/customization_database.h"
#include "customization/wire_sizing_rows.h"
#include "database/ProjectDatabase.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblConduit.h"
#include "database/tables/tblConduitStandard.h"
#include "database/tables/tblGlobal.h"
#include "database/tables/tblWireSize.h"
#include "database/tables/tblWireSizingOption.h"
#include "database/tables/tblWireSizingStandard.h"
#include "host/command_wrapper.h"
#include "host/db_errors.h"
#include "host/formatting.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/docman.h"
#include "platform/ui/dialog_check.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/resources.h"

namespace {
constexpr const char* kCaption = "Quorvane Electrical";
// Key of the tblGlobal row whose number is the key of the current option: LoadOptions reads it and
// SaveOptions writes it back on OK.
constexpr const char* kWireSizingOptionKey = "WIRE SIZING OPTION";
constexpr int kOptionKeyCol = 1;
constexpr int kOptionNameCol = 2;
// This column exists only when the dialog is not on a standards database, so code that touches it
// tests bStandardsDb first or, like the row loops in OnOptionGridEndLabelEdit, runs after such a
// test.
constexpr int kOptionCurrentCol = 3;
}  // namespace

// Binds the buttons and grid notices to their handlers. The grid lambdas set the result to 0
// (accepted) before calling on, so an end-of-edit handler has to write only when it refuses, and
// then it writes -1.
CWireSizingCustomization::CWireSizingCustomization(CWnd* parent)
    : CAcUiDialog(IDD_WIRE_SIZING, parent, nullptr) {
    onButtonClicked(IDC_OPTION_NEW, [this] { OnButtonNewOption(); });
    onButtonClicked(IDC_OPTION_DELETE, [this] { OnButtonDeleteOption(); });
    onButtonClicked(IDC_OPTION_MOVE_UP, [this] { OnButtonOptionUp(); });
    onButtonClicked(IDC_OPTION_MOVE_DOWN, [this] { OnButtonOptionDown(); });
    onButtonClicked(IDC_WIRE_SIZE_UNDO, [this] { OnButtonUndoWireSizes(); });
    onButtonClicked(IDC_RACEWAY_UNDO, [this] { OnButtonUndoRaceways(); });
    onButtonClicked(IDC_BREAKER_UNDO, [this] { OnButtonUndoBreakers(); });
    onButtonClicked(IDC_WIRE_SIZE_NEW, [this] { OnButtonNewWireSize(); });
    onButtonClicked(IDC_WIRE_SIZE_DELETE, [this] { OnButtonDeleteWireSize(); });
    onButtonClicked(IDC_RACEWAY_NEW, [this] { OnButtonNewRaceway(); });
    onButtonClicked(IDC_RACEWAY_DELETE, [this] { OnButtonDeleteRaceway(); });
    onButtonClicked(IDC_BREAKER_NEW, [this] { OnButtonNewBreaker(); });
    onButtonClicked(IDC_BREAKER_DELETE, [this] { OnButtonDeleteBreaker(); });
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    onButtonClicked(IDC_BREAKER_MOVE_UP, [this] { OnButtonBreakerUp(); });
    onButtonClicked(IDC_BREAKER_MOVE_DOWN, [this] { OnButtonBreakerDown(); });
    auto cell = [](NMHDR* h) -> const NM_GRIDVIEW& { return *reinterpret_cast<NM_GRIDVIEW*>(h); };
    onGridNotify(IDC_SIZING_OPTIONS_GRID, GVN_ENDLABELEDIT, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnOptionGridEndLabelEdit(cell(h).iRow, cell(h).iColumn, r);
    });
    onGridNotify(IDC_SIZING_OPTIONS_GRID, GVN_SELCHANGED, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnOptionGridSelChanged(cell(h).iRow);
    });
    onGridNotify(IDC_WIRE_SIZE_GRID, GVN_ENDLABELEDIT, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnWireGridEndLabelEdit(cell(h).iRow, cell(h).iColumn, r);
    });
    onGridNotify(IDC_WIRE_SIZE_GRID, GVN_BEGINLABELEDIT, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnWireGridBeginLabelEdit(cell(h).iRow);
    });
    onGridNotify(IDC_BREAKER_GRID, NM_CLICK, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnBreakerGridClick(cell(h).iRow, cell(h).iColumn);
    });
    onGridNotify(IDC_BREAKER_GRID, GVN_ENDLABELEDIT, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnBreakerGridEndLabelEdit(cell(h).iRow, cell(h).iColumn, r);
    });
    onGridNotify(IDC_RACEWAY_GRID, GVN_ENDLABELEDIT, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnRacewayGridEndLabelEdit(cell(h).iRow, cell(h).iColumn, r);
    });
    onGridNotify(IDC_RACEWAY_GRID, NM_CLICK, [this, cell](NMHDR* h, LRESULT* r) {
        *r = 0;
        OnRacewayGridClick(cell(h).iRow, cell(h).iColumn);
    });
}

CWireSizingCustomization::~CWireSizingCustomization() {
    ReleaseTables();
}

// Must run before the dialog is shown, because OnInitDialog reads through pGlobals and pOptions at
// once. The database pointer is only kept, not owned, while the row objects made here belong to
// the dialog and are replaced if this is called again.
bool CWireSizingCustomization::SetDatabase(CProjectDatabase* database, bool standardsDb) {
    pDatabase = database;
    bStandardsDb = standardsDb;
    pOptions = std::make_unique<tblWireSizingOption>(standardsDb, database);
    pWireSizes = std::make_unique<tblWireSize>(standardsDb, database);
    pRaceways = std::make_unique<tblConduit>(standardsDb, database);
    pBreakers = std::make_unique<tblBreaker>(standardsDb, database);
    pWireSizingStandards = std::make_unique<tblWireSizingStandard>(database);
    pGlobals = std::make_unique<tblGlobal>(database);
    pRacewayStandards = std::make_unique<tblConduitStandard>(database);
    return true;
}

// May be called more than once, since resetting an empty pointer does nothing; the destructor
// calls it in any case.
void CWireSizingCustomization::ReleaseTables() {
    pOptions.reset();
    pWireSizes.reset();
    pRaceways.reset();
    pBreakers.reset();
    pWireSizingStandards.reset();
    pGlobals.reset();
    pRacewayStandards.reset();
}

void CWireSizingCustomization::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_SIZING_OPTIONS_GRID, optionsGrid);
    DDX_GridControl(dx, IDC_WIRE_SIZE_GRID, wireSizeGrid);
    DDX_GridControl(dx, IDC_RACEWAY_GRID, racewayGrid);
    DDX_GridControl(dx, IDC_BREAKER_GRID, breakerGrid);
}

BOOL CWireSizingCustomization::OnInitDialog() {
    SetDialogName("qv_elec:WiringSizeCustomization");
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    // The base call runs DoDataExchange, which attaches the four grid members to their controls.
    // SetUpGrids below works on those members and so has to come after it.
    CAcUiDialog::OnInitDialog();
    // The numbers are percentages of the dialog's growth. If it gets 100 pixels wider, the options
    // grid grows by 50, the wire size grid moves 50 and grows 30, and the raceway grid moves 80
    // and grows 20, so the three stay side by side and fill the width. In height the upper grids
    // take 50 and the breaker grid moves 50 and grows 50. A changed share must keep these sums at
    // 100.
    const DLGCTLINFO rules[] = {
        {IDC_RACEWAY_GRID, MOVEX, 80},
        {IDC_RACEWAY_GRID, ELASTICX, 20},
        {IDC_RACEWAY_GRID, ELASTICY, 50},
        {IDC_WIRE_SIZE_GRID, MOVEX, 50},
        {IDC_WIRE_SIZE_GRID, ELASTICX, 30},
        {IDC_WIRE_SIZE_GRID, ELASTICY, 50},
        {IDC_SIZING_OPTIONS_GRID, ELASTICX, 50},
        {IDC_SIZING_OPTIONS_GRID, ELASTICY, 50},
        {IDC_OPTION_NEW, MOVEX, 25},
        {IDC_OPTION_MOVE_DOWN, MOVEX, 25},
        {IDC_OPTION_MOVE_UP, MOVEX, 25},
        {IDC_OPTION_DELETE, MOVEX, 25},
        {IDC_WIRE_SIZE_DELETE, MOVEX, 65},
        {IDC_WIRE_SIZE_NEW, MOVEX, 65},
        {IDC_WIRE_SIZE_UNDO, MOVEX, 65},
        {IDC_RACEWAY_NEW, MOVEX, 90},
        {IDC_RACEWAY_DELETE, MOVEX, 90},
        {IDC_RACEWAY_UNDO, MOVEX, 90},
        {IDC_BREAKER_GRID, ELASTICX, 100},
        {IDC_BREAKER_GRID, MOVEY, 50},
        {IDC_BREAKER_GRID, ELASTICY, 50},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
        {IDC_BREAKER_NEW, MOVEX, 100},
        {IDC_BREAKER_NEW, MOVEY, 50},
        {IDC_BREAKER_MOVE_DOWN, MOVEX, 100},
        {IDC_BREAKER_MOVE_DOWN, MOVEY, 50},
        {IDC_BREAKER_MOVE_UP, MOVEX, 100},
        {IDC_BREAKER_MOVE_UP, MOVEY, 50},
        {IDC_BREAKER_DELETE, MOVEX, 100},
        {IDC_BREAKER_DELETE, MOVEY, 50},
        {IDC_BREAKER_UNDO, MOVEX, 100},
        {IDC_BREAKER_UNDO, MOVEY, 50},
    };
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    // While this is set, OnOptionGridSelChanged ignores the selection changes that filling the
    // grid causes, and the column checks pass without colouring anything.
    bBusy = true;
    bSizingChanged = false;
    SetUpGrids();
    // Loads go through rowLoad because SaveInTransaction asks the same object whether a save has
    // to be refused.
    rowLoad.load([this] { LoadOptions(); });
    // The start option is the baseline for the result on OK: the breaker signatures belong to its
    // flags, and HasSizingChanged compares it with the option that is current at the end. Both
    // keys are 0 when there are no options.
    ixStartOption = ixSelectedOption = OptionKeyOfRow(optionsGrid.GetFocusRow());
    for (CGridCtrl* grid : {&optionsGrid, &wireSizeGrid, &racewayGrid, &breakerGrid})
        grid->Refresh();
    crHighlight = RGB(255, 0, 0);
    bBusy = false;
    return TRUE;
}

// The window-destroy handler of the customization dialogs: the host's OK step, then the default.
void CWireSizingCustomization::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

void CWireSizingCustomization::Message(const char* text, UINT icon) {
    MessageBox(text, kCaption, MB_OK | icon);
    SetActiveWindow();
}

// A null reason means the edit is acceptable and gives false. Otherwise the user sees the reason,
// the grid gets -1, and true tells the calling handler to stop there.
bool CWireSizingCustomization::RefuseEdit(const char* why, LRESULT* result) {
    if (why == nullptr)
        return false;
    Message(why, MB_ICONINFORMATION);
    *result = -1;
    return true;
}

// Ends the cell edit open in any of the four grids. The New, Delete and OK handlers below call it
// first, so that they do not validate, save or remove rows under an open editor.
void CWireSizingCustomization::EndOpenEdits() {
    for (CGridCtrl* grid : {&optionsGrid, &wireSizeGrid, &racewayGrid, &breakerGrid})
        if (grid->editing())
            grid->userEndEdit(false);
}

// --- The options grid ----------------------------------------------------------------------------

void CWireSizingCustomization::SetUpGrids() {
    SetUpOptionsGrid();
    SetUpWireSizeGrid();
    SetUpRacewayGrid();
    SetUpBreakerGrid();
}

void CWireSizingCustomization::SetUpOptionsGrid() {
    const int columns = bStandardsDb ? 3 : 4;
    optionsGrid.SetColumnCount(columns);
    optionsGrid.SetFixedRowCount(1);
    optionsGrid.SetFixedColumnCount(1);
    optionsGrid.SetListMode(TRUE);
    optionsGrid.SetRowCount(1);
    const char* headers[] = {"", "ixWireSizingOption", "Sizing Option", "Current"};
    const char* names[] = {"", "ixWireSizingOption", "sDescription", "bCurrent"};
    for (int col = 1; col < columns; ++col) {
        optionsGrid.SetItemText(0, col, headers[col]);
        // The names matter beyond the display: SaveOptions fetches the description by the name
        // "sDescription", not by column number.
        optionsGrid.SetColumnName(col, names[col]);
    }
    if (!bStandardsDb)
        optionsGrid.SetCheckBoxColumn(kOptionCurrentCol);
    optionsGrid.AutoSizeColumns();
    // Hidden after the automatic sizing, which would otherwise set widths of its own. The key
    // column is still filled and is what OptionKeyOfRow reads.
    optionsGrid.SetColumnWidth(0, 0);
    optionsGrid.SetColumnWidth(kOptionKeyCol, 0);
}

// Gives 0 for the header row, for a row outside the grid and for a key cell without a number, so
// callers can pass the focus row without testing it.
int CWireSizingCustomization::OptionKeyOfRow(int row) const {
    if (row < 1 || row >= optionsGrid.GetRowCount())
        return 0;
    return std::atoi(optionsGrid.GetItemText(row, kOptionKeyCol).GetString());
}

// Moving the focus can raise a selection notice. Callers that must not start a change of option
// either set bBusy or bring nSelectedRow up to date first.
void CWireSizingCustomization::FocusOptionRow(int row) {
    optionsGrid.SetFocusCell(row, kOptionNameCol);
    optionsGrid.SetSelectedRange(row, 1, row, optionsGrid.GetColumnCount() - 1);
}

void CWireSizingCustomization::LoadOptions() {
    ixCurrentOption = 0;
    double number = 0;
    long key = 0;
    // The setting is stored as a floating point number. If the row is missing, has no number or
    // holds one that wholeLongOf rejects, ixCurrentOption stays 0.
    if (pGlobals->FindBySKey(kWireSizingOptionKey) && pGlobals->GetDNumber(number) &&
        wholeLongOf(number, key))
        ixCurrentOption = static_cast<int>(key);
    pOptions->SetCurrentIndex("iSortOrder");
    int currentRow = 0;
    for (pOptions->MoveFirst(); !pOptions->IsEOF(); pOptions->MoveNext()) {
        const int row = optionsGrid.InsertRow(nullptr);
        const long key = pOptions->GetIxWireSizingOption();
        optionsGrid.SetItemText(row, kOptionKeyCol, formatLong(key));
        optionsGrid.SetItemText(row, kOptionNameCol, pOptions->GetSDescription());
        if (!bStandardsDb) {
            // Check cells hold text: "-1" is ticked and "0" is not. ColumnHasCheck relies on the
            // "0".
            optionsGrid.SetItemText(row, kOptionCurrentCol, key == ixCurrentOption ? "-1" : "0");
            if (key == ixCurrentOption && currentRow == 0)
                currentRow = row;
        }
    }
    optionsGrid.AutoSizeColumn(kOptionNameCol);
    if (optionsGrid.GetRowCount() < 2)
        return;  // the other grids stay empty
    // Without a row for the current option the first one is selected. Row 0 is the header, which
    // is why 0 can stand for "not found" in currentRow.
    nSelectedRow = currentRow > 0 ? currentRow : 1;
    FocusOptionRow(nSelectedRow);
    ReloadForSelectedOption();
}

// Takes the option from the focus row, so the focus must already be on the wanted row. Unlike
// SelectOptionRow it also loads the wire sizes, which are shared by the options.
void CWireSizingCustomization::ReloadForSelectedOption() {
    ixSelectedOption = OptionKeyOfRow(optionsGrid.GetFocusRow());
    LoadWireSizes();
    LoadRaceways();
    LoadBreakers();
}

// The raceway flags and the breaker flags of the option in the row; the rows themselves and
// their other columns stay as they are.
void CWireSizingCustomization::SelectOptionRow(int row) {
    // The old value is kept and put back, not simply cleared, so that a caller that is itself busy
    // stays busy afterwards.
    const bool busy = bBusy;
    bBusy = true;
    ixSelectedOption = OptionKeyOfRow(row);
    rowLoad.load([this] {
        LoadRaceways();
        LoadAllBreakerFlags();
    });
    nSelectedRow = row;
    bBusy = busy;
}

void CWireSizingCustomization::OnOptionGridSelChanged(int row) {
    if (bBusy || row < 1 || row >= optionsGrid.GetRowCount())
        return;
    // A click elsewhere in the row of the selected option changes nothing.
    if (OptionKeyOfRow(row) == ixSelectedOption && row == nSelectedRow)
        return;
    // The grids still show the option being left, and ixSelectedOption still names it, so its
    // changes are checked and saved before anything is loaded for the new row. If either step
    // fails the focus goes back to the old row, with bBusy set so that this move does not enter
    // the handler again.
    if (!ValidateStandardColumns(true) || !SaveSelectedOption()) {
        bBusy = true;
        FocusOptionRow(nSelectedRow);
        bBusy = false;
        return;
    }
    SelectOptionRow(row);
}

void CWireSizingCustomization::OnOptionGridEndLabelEdit(int row, int column, LRESULT* result) {
    if (row < 1 || row >= optionsGrid.GetRowCount())
        return;
    if (column == kOptionNameCol) {
        const CString typed = optionsGrid.GetItemText(row, column);
        CString trimmed = typed;
        trimmed.Trim();
        if (trimmed.IsEmpty()) {
            Message("Enter a name for the wire sizing option.", MB_ICONINFORMATION);
            *result = -1;
            return;
        }
        // Names are compared without regard to case, so "Copper" is refused when another row holds
        // "COPPER". The edited row is left out, which lets a name be confirmed unchanged or
        // changed only in case.
        CString upper = typed;
        upper.MakeUpper();
        for (int r = 1; r < optionsGrid.GetRowCount(); ++r) {
            CString other = optionsGrid.GetItemText(r, kOptionNameCol);
            other.MakeUpper();
            if (r != row && other == upper) {
                Message("A wire sizing option with that name already exists.", MB_ICONINFORMATION);
                *result = -1;
                return;
            }
        }
        return;
    }
    if (column != kOptionCurrentCol || bStandardsDb)
        return;
    const int key = OptionKeyOfRow(row);
    if (key == ixCurrentOption) {
        // The current option's box cannot be cleared: another option is made current instead.
        *result = -1;
        // LoadOptions does not lock the box of the current option, so the lock is set here, at the
        // first attempt to clear it.
        optionsGrid.SetCellReadOnly(row, column);
        return;
    }
    // Keeps one option ticked. If option 3 is current and the box of option 7 is ticked, row 3's
    // option goes to "0" and can be edited again, option 7 gets "-1" and is locked, and
    // ixCurrentOption becomes 7. Only memory changes here; the database gets the new key in
    // SaveOptions.
    for (int r = 1; r < optionsGrid.GetRowCount(); ++r) {
        if (r != row && OptionKeyOfRow(r) == ixCurrentOption) {
            optionsGrid.SetItemText(r, kOptionCurrentCol, "0");
            optionsGrid.ClearCellReadOnly(r, kOptionCurrentCol);
        }
    }
    optionsGrid.SetItemText(row, kOptionCurrentCol, "-1");
    optionsGrid.SetCellReadOnly(row, kOptionCurrentCol);
    ixCurrentOption = key;
    optionsGrid.Refresh();
}

// Only the grid changes; the new order reaches iSortOrder when OK runs SaveOptions. nSelectedRow
// is corrected before the focus moves: if selected row 3 goes up, it becomes 2, and a selection
// notice for row 2 then finds the selected option in its known place and returns without saving or
// loading.
void CWireSizingCustomization::OnButtonOptionUp() {
    const int row = optionsGrid.GetFocusRow();
    if (row <= 1 || row >= optionsGrid.GetRowCount())
        return;
    optionsGrid.SwapRows(row, row - 1);
    // The selected option moves with its row.
    if (nSelectedRow == row)
        nSelectedRow = row - 1;
    else if (nSelectedRow == row - 1)
        nSelectedRow = row;
    FocusOptionRow(row - 1);
    optionsGrid.Refresh();
}

// The mirror of OnButtonOptionUp, with the same order of steps; here it is the last row that
// cannot move.
void CWireSizingCustomization::OnButtonOptionDown() {
    const int row = optionsGrid.GetFocusRow();
    if (row < 1 || row >= optionsGrid.GetRowCount() - 1)
        return;
    optionsGrid.SwapRows(row, row + 1);
    if (nSelectedRow == row)
        nSelectedRow = row + 1;
    else if (nSelectedRow == row + 1)
        nSelectedRow = row;
    FocusOptionRow(row + 1);
    optionsGrid.Refresh();
}

// Adds an option as a copy of an existing one. The new option is committed here, not on OK, so
// leaving the dialog by Cancel does not take it back. Its iSortOrder is not set until SaveOptions
// numbers the rows.
void CWireSizingCustomization::OnButtonNewOption() {
    EndOpenEdits();
    if (!ValidateStandardColumns(true))
        return;
    CNewWireSizingOption chooser(&optionsGrid, nullptr);
    if (checkDialogResult(static_cast<int>(chooser.DoModal())) != IDOK)
        return;
    // The chooser counts options from 0 and the grid has its header in row 0, so index 2 means row
    // 3. An index of -1 gives row 0 and ends the command.
    const int copyRow = chooser.GetCopyFromIndex() + 1;
    if (copyRow < 1 || copyRow >= optionsGrid.GetRowCount())
        return;
    const long copied = OptionKeyOfRow(copyRow);
    const CString name = chooser.GetOptionName();
    long added = 0;
    // The grids are saved for the option being left, the option added and the standards of the
    // copied option (with what was just saved) copied to it, all in one transaction.
    const bool saved = SaveInTransaction([&] {
        // WriteSelectedOption is used and not SaveSelectedOption, which would open a transaction
        // of its own inside this one.
        if (!WriteSelectedOption())
            return false;
        pOptions->AddNew();
        pOptions->SetSDescription(name);
        if (!pOptions->Update())
            return false;
        // The key is read after Update has stored the row, since both inserts below need it as the
        // option of the copied standards.
        added = pOptions->GetIxWireSizingOption();
        const CString n = formatLong(added), c = formatLong(copied);
        return pDatabase->Execute(
                   CString("insert into tblWireSizingStandard(ixBreaker, bStandardBranch, "
                           "bEquipmentBranch, bStandardFeeder, bIncludeConduit, "
                           "ixWireSizingOption)") +
                   " select ixBreaker, bStandardBranch, bEquipmentBranch, bStandardFeeder, "
                   "bIncludeConduit, " +
                   n + " from tblWireSizingStandard" + " where ixWireSizingOption = " + c) &&
               pDatabase->Execute(
                   CString("insert into tblConduitStandard(ixConduit, bStandardBranch, "
                           "bStandardFeeder, ixWireSizingOption)") +
                   " select ixConduit, bStandardBranch, bStandardFeeder, " + n +
                   " from tblConduitStandard" + " where ixWireSizingOption = " + c);
    });
    if (!saved)
        return;
    // The grid gets its row only after the commit, so a failed save leaves no row for an option
    // that is not in the table.
    const int row = optionsGrid.InsertRow(nullptr);
    optionsGrid.SetItemText(row, kOptionKeyCol, formatLong(added));
    optionsGrid.SetItemText(row, kOptionNameCol, name);
    if (!bStandardsDb)
        optionsGrid.SetItemText(row, kOptionCurrentCol, "0");
    FocusOptionRow(row);
    // The new option is the one the user now sees and acts on.
    SelectOptionRow(row);
    optionsGrid.Refresh();
}

// Acts on the selected option, found by its key, and not on whichever row has the focus. The
// current option and the last remaining one are refused, so there is always another option to show
// afterwards.
void CWireSizingCustomization::OnButtonDeleteOption() {
    EndOpenEdits();
    int row = 0;
    for (int r = 1; r < optionsGrid.GetRowCount(); ++r)
        if (OptionKeyOfRow(r) == ixSelectedOption)
            row = r;
    if (row == 0)
        return;
    if (ixSelectedOption == ixCurrentOption) {
        const CString text = optionsGrid.GetItemText(row, kOptionNameCol) +
                             " is the current sizing option and cannot be deleted.";
        Message(text.GetString(), MB_ICONEXCLAMATION);
        return;
    }
    // Two rows are the header and one option.
    if (optionsGrid.GetRowCount() <= 2) {
        Message("You cannot delete the last wire sizing option.", MB_ICONINFORMATION);
        return;
    }
    // The grids' pending changes belong to the option's rows and the shared lists: they are
    // saved before the grids are loaded for the next option, as a change of option saves them.
    if (!ValidateStandardColumns(true) || !SaveSelectedOption())
        return;
    // The option leaves the grid now, but its table row is only queued and goes when SaveOptions
    // runs on OK.
    deletedOptions.push_back(ixSelectedOption);
    optionsGrid.DeleteRow(row);
    // The row that moved up into the gap is selected, or the new last row if the last was deleted.
    // With options in rows 1 to 3, deleting row 2 selects row 2, the former row 3; deleting row 3
    // selects row 2.
    const int focus = row < optionsGrid.GetRowCount() ? row : optionsGrid.GetRowCount() - 1;
    FocusOptionRow(focus);
    SelectOptionRow(focus);
    optionsGrid.Refresh();
}

// Opens no transaction itself and must run inside SaveInTransaction. False makes the whole save
// fail, including the deletions already carried out here.
bool CWireSizingCustomization::SaveOptions() {
    // Only the breaker standards of a deleted option go with it; its raceway standards stay.
    if (!wiresizing::deleteQueuedRows(
            *pDatabase, *pOptions, deletedOptions,
            "delete from tblWireSizingStandard where ixWireSizingOption = "))
        return false;
    for (int row = 1; row < optionsGrid.GetRowCount(); ++row) {
        const int key = OptionKeyOfRow(row);
        // An option that is no longer in the table is passed over, but a lookup that failed with a
        // database error stops the save. Both give false, so the error state tells them apart.
        if (!pOptions->FindByIx(key)) {
            if (pDatabase->HasError())
                return false;
            continue;
        }
        if (!pOptions->Edit())
            return false;
        // The row number is the sort order, starting at 1 below the header, and LoadOptions reads
        // the options back in that order.
        pOptions->SetISortOrder(row);
        pOptions->SetSDescription(optionsGrid.GetItemTextByName(row, "sDescription"));
        if (!pOptions->Update())
            return false;
        if (key == ixCurrentOption && pGlobals->FindBySKey(kWireSizingOptionKey)) {
            if (!pGlobals->Edit())
                return false;
            pGlobals->SetDNumber(key);
            if (!pGlobals->Update())
                return false;
        }
    }
    return true;
}

// --- Validation ----------------------------------------------------------------------------------

bool CWireSizingCustomization::ColumnHasCheck(CGridCtrl& grid, int column, bool highlight) {
    if (bBusy)
        return true;
    // Any text but "0" counts as ticked, an empty cell included. A grid with only its header row
    // has no ticked box and gives false.
    bool checked = false;
    for (int row = 1; row < grid.GetRowCount() && !checked; ++row)
        checked = grid.GetItemText(row, column) != "0";
    if (highlight) {
        // Colours the header cell, or clears the colour left by an earlier failed check once a box
        // is ticked.
        grid.SetItemBkColour(0, column, checked ? CLR_DEFAULT : crHighlight);
        grid.Refresh();
    }
    return checked;
}

// Each checked raceway and breaker column needs at least one ticked box. The result of
// ColumnHasCheck is stored before it is combined, so the loops go on after a failure and every
// failing column is highlighted in one pass.
bool CWireSizingCustomization::ValidateStandardColumns(bool message) {
    if (bBusy)
        return true;
    bool racewaysChecked = true;
    for (int column : {5, 6}) {
        const bool checked = ColumnHasCheck(racewayGrid, column, true);
        racewaysChecked = racewaysChecked && checked;
        if (column == 6 && !checked)
            racewayGrid.SetBkColor(crHighlight);
    }
    bool breakersChecked = true;
    for (int column : {8, 9, 10}) {
        const bool checked = ColumnHasCheck(breakerGrid, column, true);
        breakersChecked = breakersChecked && checked;
    }
    if (racewaysChecked && breakersChecked)
        return true;
    if (message) {
        // Names the failing grids: both, the breakers alone, or the raceways, which are the only
        // case left at this point.
        const char* part =
            !breakersChecked ? (!racewaysChecked ? "breaker and conduit tables." : "breaker table.")
                             : "conduit table.";
        const CString text = CString("There is a problem with the ") + part +
                             "\nPlease check at least one box in the highlighted columns.";
        Message(text.GetString(), MB_ICONINFORMATION);
    }
    return false;
}

// --- Saves ---------------------------------------------------------------------------------------

namespace {
// The header is skipped, so element 0 is row 1; restoreColumn uses the same shift.
std::vector<CString> columnTexts(const CGridCtrl& grid, int column) {
    std::vector<CString> texts;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        texts.push_back(grid.GetItemText(row, column));
    return texts;
}
void restoreColumn(CGridCtrl& grid, int column, const std::vector<CString>& texts) {
    for (int row = 1; row < grid.GetRowCount() && row <= static_cast<int>(texts.size()); ++row)
        grid.SetItemText(row, column, texts[static_cast<std::size_t>(row - 1)]);
}
}  // namespace

// Copies what a save may use up or overwrite: the deletion queues, the change flag and column 0 of
// three grids, where "-1" marks an added row. The options grid is not kept because the save steps
// do not write to it.
CWireSizingCustomization::SaveState CWireSizingCustomization::KeepSaveState() const {
    return SaveState{deletedRaceways,
                     deletedOptions,
                     deletedBreakers,
                     deletedWireSizes,
                     bSizingChanged,
                     columnTexts(wireSizeGrid, 0),
                     columnTexts(racewayGrid, 0),
                     columnTexts(breakerGrid, 0)};
}

// Keys are put back by row position, so a save step must not insert, delete or reorder grid rows.
// If a failed save had replaced a "-1" with 57, the row becomes "-1" again and counts as new at
// the next attempt.
void CWireSizingCustomization::RestoreSaveState(const SaveState& state) {
    deletedRaceways = state.raceways;
    deletedOptions = state.options;
    deletedBreakers = state.breakers;
    deletedWireSizes = state.wireSizes;
    bSizingChanged = state.sizingChanged;
    restoreColumn(wireSizeGrid, 0, state.wireKeys);
    restoreColumn(racewayGrid, 0, state.racewayKeys);
    restoreColumn(breakerGrid, 0, state.breakerKeys);
}

// The single way to the database for the saves here. The writes are passed in as a function that
// returns false to give up; the steps inside it must not open a transaction themselves. The grids'
// keys and queues end up matching the database whether the save succeeds or not.
template <class Writes>
bool CWireSizingCustomization::SaveInTransaction(Writes writes) {
    if (rowLoad.refusesSave())
        return false;
    const SaveState before = KeepSaveState();
    bool saved = false;
    {
        // The inner block ends the transaction object before the state is restored and the error
        // is reported. The chain of conditions runs no writes without an active transaction and
        // commits only if they all succeeded.
        ProjectTransaction transaction(*pDatabase);
        saved = transaction.IsActive() && writes() && transaction.Commit();
    }
    if (saved)
        return true;
    // Nothing was written: the queues and the keys are those the next attempt starts from.
    RestoreSaveState(before);
    // The plain message covers a failure for which no database error was reported, such as a step
    // that simply returned false.
    if (!reportDatabaseError(pDatabase))
        acutPrintf("\nThe wire sizing could not be saved.");
    return false;
}

// Changes are noted first, while the queues and the "-1" keys still show what is about to be
// saved. Callers must already be inside SaveInTransaction.
bool CWireSizingCustomization::WriteSelectedOption() {
    NoteSizingChanges();
    return SaveWireSizes() && SaveRaceways() && SaveBreakers();
}

bool CWireSizingCustomization::SaveSelectedOption() {
    return SaveInTransaction([this] { return WriteSelectedOption(); });
}

// Asks about the current option, not the selected one. A standards row alone is not enough: one of
// its flags has to be set, and the flags are read from the row object that the lookup has just
// placed on that row.
bool CWireSizingCustomization::IsStandardOfCurrentOption(bool breaker, int key) {
    if (breaker) {
        return pWireSizingStandards->FindByIxBreaker_Option(key, ixCurrentOption) &&
               (pWireSizingStandards->GetBStandardBranch() ||
                pWireSizingStandards->GetBEquipmentBranch() ||
                pWireSizingStandards->GetBStandardFeeder());
    }
    return pRacewayStandards->FindByIxConduit_Option(key, ixCurrentOption) &&
           (pRacewayStandards->GetBStandardBranch() || pRacewayStandards->GetBStandardFeeder());
}

// A save forgets nothing of what changed: the flag collects, before each save, what that save
// changes. A deleted wire size is always a change; a deleted raceway size or breaker when it is
// a standard choice of the current option; a row added is one, and so is a row whose signature
// differs from the one it was loaded with (breakers only while their flags are those of the
// option they were loaded with).
void CWireSizingCustomization::NoteSizingChanges() {
    // Once set, the flag stays set until a failed save restores the earlier value, so the rows
    // need no further comparing.
    if (bSizingChanged)
        return;
    bool changed = !deletedWireSizes.empty();
    for (int key : deletedRaceways) changed = changed || IsStandardOfCurrentOption(false, key);
    for (int key : deletedBreakers) changed = changed || IsStandardOfCurrentOption(true, key);
    auto rowsChanged = [this](const CGridCtrl& grid, const char* initColumn) {
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            if (grid.GetItemText(row, 0) == "-1")
                return true;
            // A row without a stored signature has nothing to be compared with and is passed over.
            const CString init = grid.GetItemTextByName(row, initColumn);
            if (!init.IsEmpty() && init != GetRowSignature(grid, row))
                return true;
        }
        return false;
    };
    changed = changed || rowsChanged(wireSizeGrid, "sInitValue") ||
              rowsChanged(racewayGrid, "sInitValue");
    if (!changed) {
        for (int row = 1; row < breakerGrid.GetRowCount() && !changed; ++row)
            changed = breakerGrid.GetItemText(row, 0) == "-1";
    }
    // With start option 3 and option 5 on screen, the breaker flags are those of 5 and would
    // differ from the stored signatures without any edit. Added breakers count for either option
    // and are tested above.
    if (!changed && ixSelectedOption == ixStartOption)
        changed = rowsChanged(breakerGrid, "sInitValue");
    bSizingChanged = changed;
}

// Joins the texts of the visible columns except the description, so cells "-1", "0" and "12" give
// "-1012" and a new description alone is no sizing change. Visibility is read from the width at
// the time of the call: a column hidden or shown after loading changes the signature.
CString CWireSizingCustomization::GetRowSignature(const CGridCtrl& grid, int row) const {
    CString signature;
    const int description = grid.GetColumnIndex("sDescription");
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        if (grid.GetColumnWidth(col) != 0 && col != description)
            signature += grid.GetItemText(row, col);
    return signature;
}

// Decides the LISP result after the save. It may change ixSelectedOption and the breaker flags on
// screen, so it belongs at the very end, when nothing more will be saved from the grids.
bool CWireSizingCustomization::HasSizingChanged() {
    if (ixStartOption != ixCurrentOption || bSizingChanged)
        return true;
    // The stored breaker signatures hold the start option's flags. If another option is on screen,
    // the start option's flags are loaded again so that like is compared with like.
    if (ixSelectedOption != ixStartOption) {
        ixSelectedOption = ixStartOption;
        LoadAllBreakerFlags();
    }
    for (const CGridCtrl* grid : {&breakerGrid, &wireSizeGrid, &racewayGrid}) {
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            const CString init = grid->GetItemTextByName(row, "sInitValue");
            if (!init.IsEmpty() && init != GetRowSignature(*grid, row))
                return true;
        }
    }
    return false;
}

void CWireSizingCustomization::OnButtonOk() {
    EndOpenEdits();
    if (!ValidateStandardColumns(true))
        return;
    // New wire sizes get their keys before the breakers refer to them.
    const bool saved = SaveInTransaction([this] {
        // Noted before SaveOptions and the other steps, for the same reason as in
        // WriteSelectedOption.
        NoteSizingChanges();
        return SaveOptions() && SaveWireSizes() && SaveRaceways() && SaveBreakers();
    });
    if (!saved)
        return;
    // The caller gets T when the sizing has changed and nil when it has not. A failed check or
    // save returns earlier, leaving the dialog open and no result set here.
    if (HasSizingChanged())
        acedRetT();
    else
        acedRetNil();
    CAcUiDialog::OnOK();
}

const CRuntimeClass CWireSizingCustomization::runtimeClass =
    CRuntimeClass::make<CWireSizingCustomization>("CWireSizingCustomization",
                                                  &CAcUiDialog::runtimeClass, false);

// --- The launching worker ------------------------------------------------------------------------

namespace {
// Built while the module's static objects are set up, which ties the class name to a function
// making a new dialog. A dialog made this way has no database yet and needs SetDatabase before it
// is shown.
const qv::ui::DialogClassRegistration kRegisterWireSizing("CWireSizingCustomization", [] {
    return std::unique_ptr<CDialog>(new CWireSizingCustomization());
});
}  // namespace

int lispCustomizeWireSizing() {
    return runPathOnlyCustomization<CWireSizingCustomization>();
}
