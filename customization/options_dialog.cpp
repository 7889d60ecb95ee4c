/*
 * Shows the stored options and the tick-mark settings as rows of a tree grid and writes them back
 * on OK. lispCustomizeOptions opens the databases, passes them to SetDatabases and runs the
 * dialog; OnInitDialog then builds the rows with SetUpGrid and fills them with LoadValues. A
 * hidden key column ties an option row to its record, and loading and saving both walk the rows by
 * that key. The two directions mirror each other, so a change to how LoadValues shows a value
 * needs its counterpart in SaveOptionRows.
 */
#include "customization/options_dialog.h"

#include <utility>
#include <vector>

#include "customization/cell_numbers.h"
#include "customization/customization_database.h"
#include "customization/option_table.h"
#include "database/ProjectDatabase.h"
#include "database/tables/tblDwgTickMark.h"
#include "database/tables/tblGlobal.h"
#include "host/command_wrapper.h"
#include "host/db_errors.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "host/grid/gridrows.h"
#include "host/lisp_args.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/ui/dialog_check.h"
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"

namespace {

constexpr int kLabelCol = 0;
constexpr int kValueCol = 1;
// SetUpGrid hides this column and the two after it. They carry the row's key and its two flags,
// where "-1" means true, so the row itself tells how to load and save it.
constexpr int kKeyCol = 2;
constexpr int kNumericCol = 3;
constexpr int kYesNoCol = 4;
constexpr const char* kSameAsDevice = "Same as One-Line Device";
constexpr const char* kWireSizingKey = "WIRE SIZING OPTION";
constexpr const char* kLayerSystemKey = "circuit-defaultLayerSystem";

bool isTickKey(const CString& key) {
    return key.Find("tblDwgTickMark") >= 0;
}
// The kind is what follows the first colon: a key ending in "sBlockName:X" gives X, and a key
// without a colon gives an empty kind.
CString tickKind(const CString& key) {
    const int colon = key.Find(':');
    return colon < 0 ? CString() : key.Mid(colon + 1);
}
bool isTickBlockKey(const CString& key) {
    return key.Find("sBlockName") >= 0;
}
// How a number typed into a row is read: a list's entry, a whole number, feet-inches, or any real
// number. Rows of text keep what they show.
enum class NumberKind { Text, ListEntry, Whole, FeetInches, Real };
// The tick test has to come first: SetUpGrid flags only Number rows as numeric, so a tick spacing
// would otherwise be taken for text. The list entries, the whole number and the feet-inches value
// are exceptions picked by key; any other numeric row is a real number.
NumberKind numberKindOf(const CString& key, bool numeric) {
    if (isTickKey(key))
        return isTickBlockKey(key) ? NumberKind::Text : NumberKind::Real;
    if (!numeric)
        return NumberKind::Text;
    if (key == kWireSizingKey || key == kLayerSystemKey)
        return NumberKind::ListEntry;
    if (key == "PANSCH_DECIMAL_COUNT")
        return NumberKind::Whole;
    if (key == "FEEDER_EXTRALENGTH")
        return NumberKind::FeetInches;
    return NumberKind::Real;
}
bool isOneZeroKey(const CString& key) {
    return key == "RS-SHOWUNUSED" || key == "LFS-SHOWUNUSED" || key == "EQU-SHOWUNUSED" ||
           key == "INSERT3D";
}

// The pairs (number, description) of a two-column query, in query order.
std::vector<std::pair<long, CString>> numberedTexts(CProjectDatabase* db, const CString& sql) {
    std::vector<std::pair<long, CString>> out;
    VARIANT rows;
    if (!db || !db->QueryRows(sql, rows) || !(rows.vt & VT_ARRAY) || !rows.parray)
        return out;
    // The result is one flat array in which a record starts with the text "*NewRecord*". With that
    // marker at index 0, the first column's value is at 2 and the second's at 4, hence the i + 4
    // bound, which drops a record cut short at the end.
    const std::vector<VARIANT>& e = rows.parray->data;
    for (std::size_t i = 0; i + 4 < e.size(); ++i) {
        if (e[i].vt == VT_BSTR && e[i].bstrVal == "*NewRecord*")
            out.emplace_back(variantToLong(e[i + 2]), variantToText(e[i + 4], 5));
    }
    return out;
}
// The first value of a one-column query as text; false when none came back.
bool firstText(CProjectDatabase* db, const CString& sql, CString& out) {
    VARIANT rows;
    if (!db || !db->QueryRows(sql, rows) || rows.vt == VT_EMPTY)
        return false;
    if ((rows.vt & VT_ARRAY) && rows.parray) {
        if (rows.parray->data.empty())
            return false;
        out = variantToText(rows.parray->data.front(), 5);
        return true;
    }
    out = variantToText(rows, 5);
    return true;
}
void setListWithData(CGridCtrl& grid, int row, const std::vector<std::pair<long, CString>>& items,
                     bool withSameAsDevice) {
    // The two arrays run in parallel: the number at an index is what gets saved for the text at
    // that index. "Same as One-Line Device" gets 0, the number LoadValues reads back as that text.
    // With nothing to list, the row's cell is left as it was.
    CStringArray texts;
    CGridItemDataArray data;
    if (withSameAsDevice) {
        texts.Add(kSameAsDevice);
        data.Add(0);
    }
    for (const auto& [number, text] : items) {
        texts.Add(text);
        data.Add(static_cast<int>(number));
    }
    if (texts.GetSize() > 0)
        setGridRowComboData(&grid, row, false, texts, data);
}
// How the value of a grid row is read as a number.
NumberKind numberKindOf(const CGridCtrl& grid, int row) {
    return numberKindOf(grid.GetItemText(row, kKeyCol), grid.GetItemText(row, kNumericCol) == "-1");
}
CGridCellCombo* comboOf(CGridCtrl& grid, int row) {
    return dynamic_cast<CGridCellCombo*>(grid.GetCell(row, kValueCol));
}
}  // namespace

COptionsCustomization::COptionsCustomization(const CString& folder, CWnd* parent)
    : CAcUiDialog(IDD_OPTIONS, parent, nullptr), sBlockFolder(folder) {
    for (const OptionCode& c : optionCodes("XFMR_VD")) transformerChoices.Add(c.shown);
    for (const OptionCode& c : optionCodes("HR_LOOPS")) loopChoices.Add(c.shown);
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    onGridNotify(IDC_OPTIONS_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const auto& nm = *reinterpret_cast<NM_GRIDVIEW*>(h);
        const int row = nm.iRow;
        *result = 0;
        if (nm.iColumn == kValueCol)
            rememberGridCellText(&grid, row, kValueCol, kValueCol);
        // A result of -1 stops the edit. Labels cannot be edited, nor can headings, which have no
        // key. The row below a load method is locked unless that method is "Fixed Demand Factor",
        // and the row below the callout switch is locked while the switch shows "No". The row > 1
        // tests keep row - 1 off the header.
        const bool refused = nm.iColumn == kLabelCol ||
                             (row > 1 && IsVariableLoadMethodRow(row - 1)) ||
                             (row > 1 && IsShowCalloutOffRow(row - 1)) ||
                             (nm.iColumn == kValueCol && grid.GetItemText(row, kKeyCol).IsEmpty());
        if (refused) {
            *result = -1;
            RefreshDemandFactorRow(row);
        }
    });
    onGridNotify(IDC_OPTIONS_GRID, GVN_ENDLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const auto& nm = *reinterpret_cast<NM_GRIDVIEW*>(h);
        *result = 0;
        if (nm.iColumn != kValueCol)
            return;
        // A number the option cannot hold is refused and the cell keeps its text.
        const char* refused = RefusedValueText(nm.iRow);
        if (refused) {
            MessageBox(refused, "Quorvane Electrical", MB_OK | MB_ICONINFORMATION);
            SetActiveWindow();
            *result = -1;
        }
    });
    onGridNotify(IDC_OPTIONS_GRID, GVN_COMBOCHOICE, [this](NMHDR* h, LRESULT* result) {
        const auto& nm = *reinterpret_cast<NM_GRIDVIEWTEXT*>(h);
        *result = 0;
        // Browse entries are commands, not values, and go to the block browser. The other branches
        // decide from the text in the notification rather than from the cell, so it does not
        // matter whether the cell holds the new choice yet. They act on the next row, so the
        // option table must keep a dependent row directly below the row that controls it.
        if (nm.text == kBrowseChoice || nm.text == kSelectCustomBlockChoice) {
            browseGridBlockCell(&grid, nm.iRow, nm.iColumn, nm.text, sBlockFolder, this);
        } else if (IsLoadMethodRow(nm.iRow)) {
            SetRowEnabled(nm.iRow + 1, nm.text == "Fixed Demand Factor");
        } else if (IsShowCalloutRow(nm.iRow)) {
            SetRowEnabled(nm.iRow + 1, nm.text == "Yes");
        }
    });
}

COptionsCustomization::~COptionsCustomization() = default;

const CRuntimeClass COptionsCustomization::runtimeClass =
    CRuntimeClass::make<COptionsCustomization>("COptionsCustomization", &CAcUiDialog::runtimeClass,
                                               false);

namespace {
const qv::ui::DialogClassRegistration kRegistration("COptionsCustomization", [] {
    return std::unique_ptr<CDialog>(new COptionsCustomization(CString("blocks/")));
});
}  // namespace

// Must run before DoModal, because LoadValues and OnButtonOk use the two table objects made here.
// Options are read from the first database and tick marks from the second; outside standards mode
// the caller passes the same pointer for both, and OnButtonOk then opens just one transaction.
bool COptionsCustomization::SetDatabases(CProjectDatabase* options, CProjectDatabase* standards,
                                         bool standardsMode) {
    pOptionsDatabase = options;
    pStandardsDatabase = standards;
    bStandardsMode = standardsMode;
    pGlobal = std::make_unique<tblGlobal>(options);
    pTickMark = std::make_unique<tblDwgTickMark>(standardsMode, standards);
    return true;
}

void COptionsCustomization::ReleaseTables() {
    pGlobal.reset();
    pTickMark.reset();
}

void COptionsCustomization::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_OPTIONS_GRID, grid);
}

BOOL COptionsCustomization::OnInitDialog() {
    SetDialogName("qv_elec:OptionsCustomization");
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    CAcUiDialog::OnInitDialog();
    const DLGCTLINFO rules[] = {{IDC_OPTIONS_GRID, ELASTICX, 100},
                                {IDC_OPTIONS_GRID, ELASTICY, 100},
                                {IDOK, MOVEX, 50},
                                {IDOK, MOVEY, 100},
                                {IDCANCEL, MOVEX, 50},
                                {IDCANCEL, MOVEY, 100}};
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    // The base call above has already bound the grid through DoDataExchange, which SetUpGrid
    // needs, and the rows must exist before LoadValues can fill them. Loading runs inside rowLoad,
    // so that OnButtonOk can ask it whether a save must be refused.
    SetUpGrid();
    rowLoad.load([this] { LoadValues(); });
    return TRUE;
}

void COptionsCustomization::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

bool COptionsCustomization::IsLoadMethodRow(int row) const {
    const CString key = grid.GetItemText(row, kKeyCol);
    return key == "LOAD_METHOD_1" || key == "LOAD_METHOD_2";
}
bool COptionsCustomization::IsVariableLoadMethodRow(int row) const {
    return IsLoadMethodRow(row) && grid.GetItemText(row, kValueCol) != "Fixed Demand Factor";
}
bool COptionsCustomization::IsShowCalloutRow(int row) const {
    return grid.GetItemText(row, kKeyCol) == "HR-SHOWCALLOUT";
}
bool COptionsCustomization::IsShowCalloutOffRow(int row) const {
    return IsShowCalloutRow(row) && grid.GetItemText(row, kValueCol) == "No";
}

const char* COptionsCustomization::RefusedValueText(int row) const {
    const CString value = grid.GetItemText(row, kValueCol);
    switch (numberKindOf(grid, row)) {
    case NumberKind::Whole:
        return refusedWholeText(value);
    case NumberKind::Real:
        return refusedRealText(value);
    default:
        return nullptr;
    }
}

void COptionsCustomization::SetRowEnabled(int row, bool enabled) {
    // The range check lets callers pass row + 1 without looking whether a next row exists. Only
    // the colours change here: edits are blocked by the GVN_BEGINLABELEDIT handler, and a greyed
    // row keeps its value and is still saved.
    if (row < 1 || row >= grid.GetRowCount())
        return;
    for (int col : {kLabelCol, kValueCol}) {
        grid.SetItemFgColour(row, col, enabled ? CLR_DEFAULT : GetSysColor(COLOR_GRAYTEXT));
        grid.SetItemBkColour(row, col, enabled ? CLR_DEFAULT : grid.GetBkColor());
    }
    grid.RedrawRow(row);
}

void COptionsCustomization::RefreshDemandFactorRow(int row) {
    if (IsLoadMethodRow(row))
        SetRowEnabled(row + 1, !IsVariableLoadMethodRow(row));
}

void COptionsCustomization::SetUpGrid() {
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetListMode(TRUE);
    grid.SetRowCount(1);
    grid.SetTreeColumn(kLabelCol);
    const char* headers[] = {"Key", "Value", "Database Key", "bIsNumeric", "bIsYesNo"};
    for (int col = 0; col < 5; ++col) grid.SetItemText(0, col, headers[col]);
    for (int col : {kKeyCol, kNumericCol, kYesNoCol}) grid.SetColumnWidth(col, 0);
    using K = OptionEntry::Kind;
    for (const OptionEntry& e : optionTable()) {
        if (e.kind == K::Heading) {
            addGridHeadingRow(&grid, e.label);
            continue;
        }
        if (e.kind == K::Subheading) {
            addGridSubheadingRow(&grid, e.label);
            continue;
        }
        const CString key = e.key;
        // Loading and saving walk the grid rows, so leaving this one out in standards mode also
        // leaves its stored value alone.
        if (key == kWireSizingKey && bStandardsMode)
            continue;
        const int row = addGridOptionRow(&grid, e.label, key, e.kind == K::Number,
                                         e.kind == K::YesNo || e.kind == K::YesNo10,
                                         static_cast<char>(e.level));
        CStringArray choices;
        for (const char* c : e.choices) choices.Add(c);
        // Coded options offer the shown texts, and SaveOptionRows matches the cell against the
        // same texts to find the code again, so both must come from optionCodes.
        for (const OptionCode& c : optionCodes(key)) choices.Add(c.shown);
        if (key == "EQUIPCALL")
            choices.Add(kSelectCustomBlockChoice);
        if (choices.GetSize() > 0) {
            const bool editable =
                e.kind == K::EditableList || e.kind == K::Block || e.kind == K::TickBlock;
            setGridRowCombo(&grid, row, editable, choices);
        }
        if (key == kWireSizingKey) {
            setListWithData(grid, row,
                            numberedTexts(pStandardsDatabase,
                                          "select ixWireSizingOption, sDescription from "
                                          "tblWireSizingOption order by iSortOrder"),
                            false);
        }
        // A preset stays visible when LoadValues finds no stored record, and OK then writes it as
        // a new record.
        if (e.preset)
            grid.SetItemText(row, kValueCol, e.preset);
    }
}

void COptionsCustomization::LoadTickRow(int row, const CString& key) {
    const CString kind = tickKind(key);
    // A kind without a record gets one as soon as the dialog loads, with its default block and a
    // spacing of 0.03, because SaveTickRows only edits records that exist. The second search makes
    // the new record the current one before its fields are read; if that fails, the cell stays as
    // it is.
    if (!pTickMark->FindBySKey(kind)) {
        pTickMark->AddNew();
        pTickMark->SetSKey(kind);
        pTickMark->SetSBlockName(defaultTickBlock(kind));
        pTickMark->SetDExtraSpacing(0.03);
        pTickMark->Update();
    }
    if (!pTickMark->FindBySKey(kind))
        return;
    grid.SetItemText(row, kValueCol,
                     isTickBlockKey(key) ? pTickMark->GetSBlockName()
                                         : formatDecimal(pTickMark->GetDExtraSpacing(), 4, true));
}

void COptionsCustomization::SetLayerSystemList(int row) {
    setListWithData(grid, row,
                    numberedTexts(pOptionsDatabase,
                                  "select ixLayerSystem, sDescription from tblLayerSystem order by "
                                  "iSortOrder"),
                    true);
}

void COptionsCustomization::LoadValues() {
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const CString key = grid.GetItemText(row, kKeyCol);
        if (key.IsEmpty())
            continue;
        if (isTickKey(key)) {
            LoadTickRow(row, key);
            continue;
        }
        if (!pGlobal->FindBySKey(key)) {
            // A missing INSERT3D counts as on, in line with the reading below, where any text but
            // "0" shows "Yes". Other missing options keep what SetUpGrid put in the cell.
            if (key == "INSERT3D")
                grid.SetItemText(row, kValueCol, "Yes");
            continue;
        }
        if (pGlobal->GetBNumeric()) {
            double value = 0;
            pGlobal->GetDNumber(value);
            long whole = 0;
            wholeLongOf(value, whole);
            CString shown;
            // Two options store a record number in dNumber, so a stored 3 is shown as the
            // description of record 3. If no description comes back, the cell is left unchanged.
            if (key == kWireSizingKey) {
                if (firstText(pStandardsDatabase,
                              "select sDescription from tblWireSizingOption where "
                              "ixWireSizingOption = " +
                                  formatLong(whole),
                              shown))
                    grid.SetItemText(row, kValueCol, shown);
            } else if (key == kLayerSystemKey) {
                if (whole == 0) {
                    grid.SetItemText(row, kValueCol, kSameAsDevice);
                } else if (firstText(
                               pOptionsDatabase,
                               "select sDescription from tblLayerSystem where ixLayerSystem = " +
                                   formatLong(whole),
                               shown)) {
                    grid.SetItemText(row, kValueCol, shown);
                }
                SetLayerSystemList(row);
            } else if (key == "FEEDER_EXTRALENGTH") {
                grid.SetItemText(row, kValueCol, formatFeetDashInches(value));
            } else {
                grid.SetItemText(row, kValueCol, formatDecimal(value, 4, true));
            }
        } else {
            CString text;
            pGlobal->GetSText(text);
            auto yes = [&](bool b) { grid.SetItemText(row, kValueCol, b ? "Yes" : "No"); };
            const auto codes = optionCodes(key);
            // These options hold "1" or "0", and their rows may also carry the yes/no flag, so
            // they must be tested before the general yes/no branch: there "1" would be compared
            // with "YES" and shown as "No".
            if (key == "RS-SHOWUNUSED" || key == "LFS-SHOWUNUSED" || key == "EQU-SHOWUNUSED") {
                yes(text == "1");
            } else if (key == "HR-SHOWCALLOUT") {
                yes(text == "YES");
                SetRowEnabled(row + 1, text == "YES");
            } else if (key == "INSERT3D") {
                yes(text != "0");
            } else if (key == "CONDUIT LENGTH") {
                grid.SetItemText(row, kValueCol, text);
            } else if (grid.GetItemText(row, kYesNoCol) == "-1") {
                yes(text == "YES");
            } else if (!codes.empty()) {
                // An unknown code leaves the cell as it was, except for EQUIPCALL, where the
                // stored text may be the name of a custom block and is shown as it stands.
                bool found = false;
                for (const OptionCode& c : codes) {
                    if (text == c.code) {
                        grid.SetItemText(row, kValueCol, c.shown);
                        found = true;
                        break;
                    }
                }
                if (!found && key == "EQUIPCALL")
                    grid.SetItemText(row, kValueCol, text);
            } else if (key == "PHOTO_BASEUNIT") {
                grid.SetItemText(row, kValueCol, text == "FOOT" ? "Foot" : "Inch");
            } else {
                grid.SetItemText(row, kValueCol, text);
            }
        }
        RefreshDemandFactorRow(row);
    }
    for (int col : {kLabelCol, kValueCol}) grid.AutoSizeColumn(col);
    if (grid.GetRowCount() > 2)
        grid.SetFocusCell(2, kValueCol);
}

// Writes the rows with a tblGlobal key, changed or not, and stops at the first failed update. The
// result false keeps OnButtonOk from committing the rows written before it.
bool COptionsCustomization::SaveOptionRows() {
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const CString value = grid.GetItemText(row, kValueCol);
        const CString key = grid.GetItemText(row, kKeyCol);
        if (key.IsEmpty() || isTickKey(key))
            continue;
        if (pGlobal->FindBySKey(key)) {
            pGlobal->Edit();
        } else {
            pGlobal->AddNew();
            pGlobal->SetSKey(key);
            pGlobal->SetBNumeric(grid.GetItemText(row, kNumericCol) == "-1");
        }
        switch (numberKindOf(grid, row)) {
        case NumberKind::ListEntry: {
            // Saved by the key the chosen entry stands for; a text that is no entry (a
            // description gone from the database) leaves the stored number as it was.
            int data = 0;
            CGridCellCombo* combo = comboOf(grid, row);
            if (key == kLayerSystemKey && value == kSameAsDevice)
                pGlobal->SetDNumber(0);
            else if (combo && combo->FindItemDataOfText(value, data))
                pGlobal->SetDNumber(data);
            break;
        }
        case NumberKind::Whole:
            pGlobal->SetDNumber(wholeCellValue(value));
            break;
        case NumberKind::FeetInches:
            pGlobal->SetDNumber(parseFeetDashInches(value));
            break;
        case NumberKind::Real:
            pGlobal->SetDNumber(realCellValue(value));
            break;
        case NumberKind::Text: {
            const auto codes = optionCodes(key);
            CString stored = value;
            // The order of the tests matches LoadValues. Keys stored as "1" or "0" come before the
            // general yes/no flag; otherwise "Yes" on RS-SHOWUNUSED would be stored as "YES",
            // which the next load would show as "No".
            if (isOneZeroKey(key)) {
                stored = value == "Yes" ? "1" : "0";
            } else if (key == "CONDUIT LENGTH") {
                stored = value;
            } else if (grid.GetItemText(row, kYesNoCol) == "-1") {
                stored = value == "Yes" ? "YES" : "NO";
            } else if (!codes.empty()) {
                // A text that matches no entry is stored as typed, which is how the name of a
                // custom block survives for EQUIPCALL.
                for (const OptionCode& c : codes)
                    if (value == c.shown)
                        stored = c.code;
            } else if (key == "PHOTO_BASEUNIT") {
                stored = value == "Foot" ? "FOOT" : "INCH";
            }
            pGlobal->SetSText(stored);
            break;
        }
        }
        if (!pGlobal->Update())
            return false;
    }
    return true;
}

// A kind can have its block and its spacing on separate rows, so one record may be edited twice,
// each time in one field. A row whose record cannot be found or edited is passed over without
// failing the save; a failed update does fail it.
bool COptionsCustomization::SaveTickRows() {
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const CString key = grid.GetItemText(row, kKeyCol);
        if (!isTickKey(key) || !pTickMark->FindBySKey(tickKind(key)) || !pTickMark->Edit())
            continue;
        const CString value = grid.GetItemText(row, kValueCol);
        if (isTickBlockKey(key))
            pTickMark->SetSBlockName(value);
        else
            pTickMark->SetDExtraSpacing(realCellValue(value));
        if (!pTickMark->Update())
            return false;
    }
    return true;
}

void COptionsCustomization::OnButtonOk() {
    // An edit still open is ended first, so that the rows are read with the text just typed.
    if (grid.editing())
        grid.userEndEdit(false);
    if (rowLoad.refusesSave())
        return;
    bool saved = false;
    {
        // One transaction per database file; in project mode both roles are one file. The
        // standards file commits first, so a failed commit there leaves the options unsaved too.
        ProjectTransaction options(*pOptionsDatabase);
        std::unique_ptr<ProjectTransaction> standards;
        if (pStandardsDatabase != pOptionsDatabase)
            standards = std::make_unique<ProjectTransaction>(*pStandardsDatabase);
        // The chain stops at the first step that fails, so no commit runs unless the transactions
        // are active and both save passes have succeeded. With a single database, standards is
        // null and its steps are skipped.
        saved = options.IsActive() && (!standards || standards->IsActive()) && SaveOptionRows() &&
                SaveTickRows() && (!standards || standards->Commit()) && options.Commit();
    }
    if (!saved) {
        // The second database is asked only if it is a different one and the first had nothing to
        // report. The plain message is the last resort, and the dialog stays open so that the user
        // can try again.
        const bool reported =
            reportDatabaseError(pOptionsDatabase) ||
            (pStandardsDatabase != pOptionsDatabase && reportDatabaseError(pStandardsDatabase));
        if (!reported)
            acutPrintf("\nThe options could not be saved.");
        return;
    }
    CAcUiDialog::OnOK();
}

int lispCustomizeOptions() {
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    CString folder, optionsPath, standardsPath;
    const bool hasFolder = getLispString(cursor, folder);
    // Both paths must be given for standards mode; with one path or none, the first target is
    // opened with a null path and serves both roles.
    const bool twoPaths =
        hasFolder && getLispString(cursor, optionsPath) && getLispString(cursor, standardsPath);
    if (!hasFolder)
        return kLispWrongArgumentType;
    // Declared in this order so that the second closes before the first, on every path; the
    // first is closed too when the second does not open.
    CustomizationDatabase optionsTarget;
    CustomizationDatabase standardsTarget;
    CProjectDatabase* options = optionsTarget.open(twoPaths ? &optionsPath : nullptr, true);
    if (!options)
        return kLispDone;
    CProjectDatabase* standards = twoPaths ? standardsTarget.open(&standardsPath, true) : options;
    if (!standards)
        return kLispDone;
    CResourceOverride resources;
    COptionsCustomization dialog(folder, acedGetAcadFrame());
    dialog.SetDatabases(options, standards, twoPaths);
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    dialog.ReleaseTables();
    return kLispDone;
}
