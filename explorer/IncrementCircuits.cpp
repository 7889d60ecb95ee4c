/*
 * Runs a modal grid dialog that pairs circuits passed from LISP with spare circuits on a chosen
 * panel and returns the pairs as a LISP list. LoadRows adds a grid row per circuit it can find and
 * grows three per-row vectors with it, so vector index r belongs to grid row r + 1. Choosing a
 * panel refills that row's circuit combo, and choosing a circuit changes its stored target; both
 * paths end in ShowTarget, which derives the target's detail cells from that key. OK pairs the
 * hidden source key with the stored target, not with the text shown.
 */
#include "explorer/IncrementCircuits.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "database/ProjectDatabase.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"
#include "platform/ui/dialog_check.h"

const CRuntimeClass CIncrementCircuits::runtimeClass = CRuntimeClass::make<CIncrementCircuits>(
    "CIncrementCircuits", &CAcUiDialog::runtimeClass, false);

namespace {

const qv::ui::DialogClassRegistration kRegistration("CIncrementCircuits", [] {
    return std::unique_ptr<CDialog>(new CIncrementCircuits());
});

const char* const kHeaders[CIncrementCircuits::kColumnCount] = {
    "ixCircuit", "Panel", "Circuit", "Breaker", "Load", "Description",
    "->",        "Panel", "Circuit", "Breaker", "Load", "Description"};

// The integer a cell's text starts with ("12,14" reads 12), or, with whole, the integer that is
// the whole text; false when there is none or it does not fit in a long.
bool cellInteger(const CString& text, long& value, bool whole) {
    const char* s = text.GetString();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would otherwise reject a good number. On failure value is left untouched.
    errno = 0;
    const long n = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || (whole && *end != 0))
        return false;
    value = n;
    return true;
}

// The text the LISP layer gives for a spare space; false when the call fails or answers no text.
bool spareDescription(CString& spare) {
    resbuf* call = acutBuildList(RTSTR, "circuit-spaceDescription", 0);
    if (call == nullptr)
        return false;
    resbuf* answer = nullptr;
    const int status = acedInvoke(call, &answer);
    acutRelRb(call);
    // getLispString takes the cursor along the list, so the head stays in answer for the release
    // below.
    resbuf* cursor = answer;
    const bool ok = status == RTNORM && getLispString(cursor, spare);
    acutRelRb(answer);
    return ok;
}

// The values of a row array: bare values for one column, else every value after its field name.
const std::vector<VARIANT>* rowItems(const VARIANT& rows) {
    if (!(rows.vt & VT_ARRAY) || rows.parray == nullptr)
        return nullptr;
    return &rows.parray->data;
}

bool isNewRecord(const VARIANT& item) {
    // The type is tested first because bstrVal shares its storage with the other VARIANT members
    // and is meaningful for VT_BSTR alone.
    return item.vt == VT_BSTR && CString(item.bstrVal) == "*NewRecord*";
}

CGridCellCombo* comboCell(CGridCtrl& grid, int row, int col) {
    return dynamic_cast<CGridCellCombo*>(grid.GetCell(row, col));
}

}  // namespace

CIncrementCircuits::CIncrementCircuits(CWnd* parent)
    : CAcUiDialog(IDD_INCREMENT_CIRCUITS, parent, nullptr) {
    sourceCircuits.SetSize(0, 8);
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    // The panel column is handled when its edit ends and the circuit column when a combo entry is
    // chosen; each handler ignores the other columns.
    onGridNotify(IDC_INCREMENT_GRID, GVN_ENDLABELEDIT,
                 [this](NMHDR* h, LRESULT* r) { OnGridEndLabelEdit(h, r); });
    onGridNotify(IDC_INCREMENT_GRID, GVN_COMBOCHOICE,
                 [this](NMHDR* h, LRESULT* r) { OnGridComboChosen(h, r); });
}

void CIncrementCircuits::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_INCREMENT_GRID, grid);
}

BOOL CIncrementCircuits::OnInitDialog() {
    SetDialogName("qv_elec:IncrementCircuits");
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    CAcUiDialog::OnInitDialog();
    const DLGCTLINFO rules[] = {
        {IDC_INCREMENT_GRID, ELASTICX, 100},
        {IDC_INCREMENT_GRID, ELASTICY, 100},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
    };
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    // The base OnInitDialog has to come first: it runs DoDataExchange, which attaches the grid
    // control that SetUpGrid and LoadRows fill.
    SetUpGrid();
    LoadRows();
    acedRetNil();
    return TRUE;
}

void CIncrementCircuits::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

void CIncrementCircuits::SetUpGrid() {
    grid.SetColumnCount(kColumnCount);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(1);
    // Zero width hides the key column, yet its text stays readable, and OnButtonOk takes the
    // source circuit from it.
    grid.SetColumnWidth(kSourceKey, 0);
    for (int col = 0; col < kColumnCount; ++col) grid.SetItemText(0, col, kHeaders[col]);
}

CString CIncrementCircuits::GetCircuitDescription(const tblCircuit& circuits) {
    CString parts[3];
    circuits.GetCIR_DESC_1(parts[0]);
    circuits.GetCIR_DESC_2(parts[1]);
    circuits.GetCIR_DESC_3(parts[2]);
    CString joined;
    for (const CString& part : parts) {
        if (part.IsEmpty() || part == " ")
            continue;
        // The separator is added once there is text before it, so the parts "Lights", " " and
        // "Hall" give "Lights, Hall" with no stray comma.
        if (!joined.IsEmpty())
            joined += ", ";
        joined += part;
    }
    return joined;
}

void CIncrementCircuits::LoadRows() {
    CApplicationElec* application = getApplication();
    tblCircuit* circuits = application ? application->GetTblCircuit() : nullptr;
    tblPanel* panels = application ? application->GetTblPanel() : nullptr;
    if (circuits == nullptr || panels == nullptr)
        return;
    // A circuit whose record or panel is not found gets no row, so grid rows can be fewer than
    // sourceCircuits and the two must not be matched by index.
    for (INT_PTR i = 0; i < sourceCircuits.GetSize(); ++i) {
        const long ixCircuit = sourceCircuits[i];
        // The circuit lookup has to succeed first, since GetIxPanel reads the circuit row it has
        // just made current.
        if (!circuits->FindByIx(ixCircuit) || !panels->FindByIx(circuits->GetIxPanel()))
            continue;
        // Stops before the vectors grow, which keeps them the same length as the data rows.
        if (grid.AppendRow() == 0)
            break;
        const int row = grid.GetRowCount() - 1;
        grid.SetItemText(row, kSourceKey, formatInt(static_cast<int>(ixCircuit)));
        grid.SetItemText(row, kSourcePanel, panels->GetSDescription());
        grid.SetItemText(row, kSourceNumber, circuits->GetCircuitNumberText());
        grid.SetItemText(row, kSourceDescription, GetCircuitDescription(*circuits));
        grid.SetItemText(row, kSourceLoad, formatDecimal(circuits->GetKVA_CON(), 3, true));
        grid.SetItemText(row, kSourceBreaker, circuits->GetBreakerText());
        grid.SetItemText(row, kArrow, "->");
        for (int col = kSourceKey; col <= kArrow; ++col) grid.SetCellReadOnly(row, col);
        grid.SetCellReadOnly(row, kTargetBreaker);
        grid.SetCellReadOnly(row, kTargetLoad);
        // The combo must exist before FillTargetPanels runs: FillTargetCircuits returns early when
        // this cell is not a combo.
        grid.SetComboCell(row, kTargetNumber, "", false);
        // These three grow together, once per appended row. Panel key 0 and an empty target stand
        // until FillTargetPanels fills them in.
        sourcePanels_.push_back(circuits->GetIxPanel());
        targetPanels.push_back(0);
        targetCircuits.emplace_back();
    }
    FillTargetPanels();
    // Starts at column 1 so that the hidden key column keeps its zero width.
    for (int col = 1; col < kColumnCount; ++col) grid.AutoSizeColumn(col);
    if (grid.GetRowCount() > 1)
        grid.SetFocusCell(1, kTargetPanel);
    for (int col : {kTargetPanel, kTargetNumber})
        grid.SetColumnWidth(col, grid.GetColumnWidth(col) * 2);
}

// One query serves the whole grid: the first loop builds the shared option lists and notes which
// option is each row's own panel, the second gives every data row a combo with those lists. If the
// query yields no panels, the rows keep panel key 0 and no target.
void CIncrementCircuits::FillTargetPanels() {
    CApplicationElec* application = getApplication();
    CProjectDatabase* database = application ? application->GetProjectDatabase() : nullptr;
    if (database == nullptr)
        return;
    VARIANT rows;
    if (!database->QueryRows(CString("SELECT ixPanel, iPanelType, iSubType, sDescription") +
                                 " FROM tblPanel" + " ORDER BY iPanelType, iSubType, sDescription",
                             rows))
        return;
    const std::vector<VARIANT>* items = rowItems(rows);
    if (items == nullptr)
        return;
    CStringArray labels;
    CGridItemDataArray keys;
    const std::size_t dataRows = sourcePanels_.size();
    std::vector<int> ownOption(dataRows, -1);
    // A record is a marker followed by four name and value pairs. With the marker at index 0 the
    // values sit at 2, 4, 6 and 8; the step of 8 below plus the loop's own increment lands on
    // index 9, the next marker.
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (!isNewRecord((*items)[i]))
            continue;
        // A record cut short ends the loop, so the reads at i + 2 to i + 8 stay within the array.
        if (i + 8 >= items->size())
            break;
        const long ixPanel = variantToLong((*items)[i + 2]);
        const long iPanelType = variantToLong((*items)[i + 4]);
        const long iSubType = variantToLong((*items)[i + 6]);
        CString description;
        variantToString(description, (*items)[i + 8]);
        const CString label =
            description + " (" + tblPanel::GetPanelTypeName(iPanelType, iSubType) + ")";
        const int option = static_cast<int>(labels.Add(label));
        keys.Add(static_cast<int>(ixPanel));
        // A row starts on its own panel, found by key: two panels may share a description.
        for (std::size_t r = 0; r < dataRows; ++r)
            if (sourcePanels_[r] == ixPanel)
                ownOption[r] = option;
        i += 8;
    }
    if (labels.GetSize() == 0)
        return;
    for (std::size_t r = 0; r < dataRows; ++r) {
        const int row = static_cast<int>(r) + 1;
        CGridCellCombo* cell = grid.SetComboCell(row, kTargetPanel, "", false);
        if (cell == nullptr)
            continue;
        cell->SetOptions(labels);
        cell->SetItemDataArray(keys);
        // A row whose own panel is not among the options falls back to the first one.
        const int option = ownOption[r] >= 0 ? ownOption[r] : 0;
        grid.SetItemText(row, kTargetPanel, labels[option]);
        // Seeds the number that FillTargetCircuits looks for, so this line must precede that call.
        // A source number "12,14" makes it prefer a spare circuit numbered 12.
        grid.SetItemText(row, kTargetNumber, grid.GetItemText(row, kSourceNumber));
        targetPanels[r] = keys[option];
        FillTargetCircuits(row, keys[option]);
    }
}

// Lists the panel's spare circuits in the row's combo and picks a target: the one with the number
// now in the cell, else the first spare, else none. Because the cell is read before it is
// rewritten, a change of panel tries to keep the circuit number.
void CIncrementCircuits::FillTargetCircuits(int row, long ixPanel) {
    CGridCellCombo* cell = comboCell(grid, row, kTargetNumber);
    CApplicationElec* application = getApplication();
    CProjectDatabase* database = application ? application->GetProjectDatabase() : nullptr;
    if (cell == nullptr || database == nullptr || row < 1 ||
        static_cast<std::size_t>(row) > targetCircuits.size())
        return;
    long wanted = 0;
    const bool hasWanted = cellInteger(grid.GetItemText(row, kTargetNumber), wanted, false);
    CString spare;
    if (!spareDescription(spare))
        return;

    CStringArray options;
    CGridItemDataArray keys;
    int selection = -1;
    // A table object of its own, so that stepping through candidates does not move the current row
    // of the application's circuit table.
    tblCircuit candidates(database);
    // Circuits with iOddEven 1 are listed before those with 2, each group by iCirNum, so the
    // fallback to option 0 takes the lowest spare number of the first group that has one.
    for (const char* side :
         {" AND iOddEven = 1 AND iCirNum > 0", " AND iOddEven = 2 AND iCirNum > 0"}) {
        VARIANT rows;
        if (!database->QueryRows(CString("SELECT ixCircuit") + " FROM tblCircuit" +
                                     " WHERE ixPanel = " + formatLong(ixPanel) + side +
                                     " ORDER BY iCirNum",
                                 rows))
            continue;
        const std::vector<VARIANT>* items = rowItems(rows);
        if (items == nullptr)
            continue;
        for (const VARIANT& item : *items) {
            const long ixCircuit = variantToLong(item);
            CString description;
            if (!candidates.FindByIx(ixCircuit))
                continue;
            candidates.GetCIR_DESC_1(description);
            if (description != spare)
                continue;
            const int option = static_cast<int>(options.Add(candidates.GetCircuitNumberText()));
            keys.Add(static_cast<int>(ixCircuit));
            // The first match wins; later circuits with the same number stay in the list but are
            // not selected.
            if (selection < 0 && hasWanted && candidates.GetICirNum() == wanted)
                selection = option;
        }
    }
    cell->SetOptions(options);
    cell->SetItemDataArray(keys);

    std::optional<long>& target = targetCircuits[static_cast<std::size_t>(row) - 1];
    if (selection < 0 && options.GetSize() > 0)
        selection = 0;
    if (selection >= 0) {
        grid.SetItemText(row, kTargetNumber, options[selection]);
        target = keys[selection];
    } else {
        // No spare circuit on the panel: no target for the row.
        grid.SetItemText(row, kTargetNumber, "");
        target.reset();
    }
    // Must follow the assignment of target, from which ShowTarget looks up the cells.
    ShowTarget(row);
    grid.Refresh();
}

// Expects a data row within targetCircuits; both callers check that first. A target whose record
// cannot be found shows empty cells, though its key stays stored.
void CIncrementCircuits::ShowTarget(int row) {
    const std::optional<long>& target = targetCircuits[static_cast<std::size_t>(row) - 1];
    CApplicationElec* application = getApplication();
    tblCircuit* circuits = application ? application->GetTblCircuit() : nullptr;
    if (target && circuits && circuits->FindByIx(*target)) {
        grid.SetItemText(row, kTargetBreaker, circuits->GetBreakerText());
        grid.SetItemText(row, kTargetLoad, formatDecimal(circuits->GetKVA_CON(), 3, true));
        grid.SetItemText(row, kTargetDescription, GetCircuitDescription(*circuits));
    } else {
        for (int col : {kTargetBreaker, kTargetLoad, kTargetDescription})
            grid.SetItemText(row, col, "");
    }
}

void CIncrementCircuits::OnGridEndLabelEdit(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto& nm = *reinterpret_cast<NM_GRIDVIEW*>(header);
    if (nm.iColumn != kTargetPanel || nm.iRow < 1 ||
        static_cast<std::size_t>(nm.iRow) > targetPanels.size())
        return;
    CGridCellCombo* cell = comboCell(grid, nm.iRow, kTargetPanel);
    // The key comes from the combo's item data, not from the label, because two panels may have
    // the same label. If there is no current item, the row keeps its earlier panel and target.
    int ixPanel = 0;
    if (cell == nullptr || !cell->FindCurItemData(ixPanel))
        return;
    targetPanels[static_cast<std::size_t>(nm.iRow) - 1] = ixPanel;
    FillTargetCircuits(nm.iRow, ixPanel);
}

void CIncrementCircuits::OnGridComboChosen(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto& nm = *reinterpret_cast<NM_GRIDVIEWTEXT*>(header);
    if (nm.iColumn != kTargetNumber || nm.iRow < 1 ||
        static_cast<std::size_t>(nm.iRow) > targetCircuits.size())
        return;
    CGridCellCombo* cell = comboCell(grid, nm.iRow, kTargetNumber);
    if (cell == nullptr)
        return;
    std::optional<long>& target = targetCircuits[static_cast<std::size_t>(nm.iRow) - 1];
    int ixCircuit = 0;
    // Text that matches none of the listed circuits clears the target, and OnButtonOk then leaves
    // the row out.
    if (cell->FindItemDataOfText(nm.text, ixCircuit))
        target = ixCircuit;
    else
        target.reset();
    ShowTarget(nm.iRow);
    for (int col : {kTargetBreaker, kTargetLoad, kTargetDescription}) grid.RedrawCell(nm.iRow, col);
}

void CIncrementCircuits::OnButtonOk() {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const std::size_t r = static_cast<std::size_t>(row) - 1;
        long source = 0;
        // The source key must be the whole cell text. A row that fails any of these tests adds no
        // pair, so the list can end up shorter than the grid or empty.
        if (r >= targetCircuits.size() || !targetCircuits[r] ||
            !cellInteger(grid.GetItemText(row, kSourceKey), source, true))
            continue;
        appendLispLongPair(source, *targetCircuits[r], tail);
    }
    returnLispList(head, tail);
    CAcUiDialog::OnOK();
}

int lispIncrementCircuits() {
    // Nil is set before the dialog runs, and OnButtonOk is the one place here that returns a list,
    // so leaving by Cancel gives LISP nil.
    acedRetNil();
    CResourceOverride resources;
    CIncrementCircuits dialog(acedGetAcadFrame());
    WorkerArguments args;
    int ixCircuit = 0;
    while (getLispInt(args.cursor, ixCircuit)) dialog.AddCircuit(ixCircuit);
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    return kLispDone;
}
