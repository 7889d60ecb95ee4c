/*
 * Shows a project's devices as a tree in a grid and reports the chosen row to LISP. A closed
 * branch holds a blank placeholder child; expanding it removes that row, queries the database
 * through the LISP layer and inserts the real children. Hidden columns hold each row's level,
 * type, keys and drawing, which the expanders and buttons read back. The worker opens the tables
 * before every modal run, because the tree is built as the dialog starts. A query ends the run,
 * calls LISP and reopens the dialog at the remembered row; Find and Exit end the loop.
 */
#include "explorer/ProjectExplorer.h"
#include "explorer/ExplorerKinds.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "database/tables/tblCableTray.h"
#include "database/tables/tblCableTrayGroup.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblConduit3d.h"
#include "database/tables/tblConduit3dGroup.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblEquSGroup.h"
#include "database/tables/tblJbox.h"
#include "database/tables/tblJboxS.h"
#include "database/tables/tblLtgL.h"
#include "database/tables/tblLtgS.h"
#include "database/tables/tblLvdL.h"
#include "database/tables/tblLvdS.h"
#include "database/tables/tblLvdSGroup.h"
#include "database/tables/tblPanel.h"
#include "database/tables/tblRecL.h"
#include "database/tables/tblRecS.h"
#include "database/tables/tblRoomL.h"
#include "database/tables/tblSwitch.h"
#include "database/tables/tblSwitchGroup.h"
#include "database/tables/tblSwitchS.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/formatting.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"
#include "platform/ui/dialog_check.h"
#include "platform/ui/msgbox.h"

namespace {

// These texts also act as markers: the Find and Query buttons compare a row's first cell with
// kNoneInDatabase, and ExpandInitialTree compares it with kNoneOnDrawing. A change of wording must
// go through the constants.
constexpr const char* kNoneInDatabase = "None in database";
constexpr const char* kNoneOnDrawing = "None on drawing";
constexpr const char* kNotInserted = "Not inserted on a drawing";

// The enumerators index kRowTypes, so both lists must keep the same order. The strings go into the
// hidden rowType column, where OnButtonQuery reads them, and RebuildTree compares them with the
// remembered row type.
enum RowKind { kHeader, kCallout, kGroup, kDrawing, kDevice };
constexpr const char* kRowTypes[] = {"header", "callout", "group", "drawing", "device"};

struct Header {
    int devType;
    const char* text;
    const char* existence;  // the statement that tells whether the type has records
    const char* key;
};
// The order here is the order of the headers on screen. The one-line entry has no bDeleted
// condition, unlike the other eight.
constexpr Header kHeaders[] = {
    {kDevLightFixtures, "Light Fixtures", "Select * from tblLtgL where bDeleted = 0", "ixLtgL"},
    {kDevReceptacles, "Receptacles", "Select * from tblRecL where bDeleted = 0", "ixRecL"},
    {kDevEquipment, "Equipment", "Select * from tblEquL where bDeleted = 0", "ixEquL"},
    {kDevJunctionBoxes, "Junction Boxes", "Select * from tblJbox where bDeleted = 0", "ixJbox"},
    {kDevSwitches, "Switches", "Select * from tblSwitch where bDeleted = 0", "ixSwitch"},
    {kDevLowVoltage, "Low Voltage Devices", "Select * from tblLvdL where bDeleted = 0", "ixLvdL"},
    {kDevConduits, "Conduits", "Select * from tblConduit3d where bDeleted = 0", "ixConduit3d"},
    {kDevCableTrays, "Cable Trays", "Select * from tblCableTray where bDeleted = 0", "ixCableTray"},
    {kDevOneLine, "One-Line Devices", "Select * from tblPanel", "ixPanel"},
};

struct Column {
    const char* name;
    const char* header;
};
// The names are the keys that cell and setCell use, so a renamed column must be renamed in those
// calls too. SetUpGrid hides the columns from index 3 on and has the count of 12 written out, so a
// new column needs a change there as well.
constexpr Column kColumns[] = {
    {"sValue", "ID"},         {"sCircuit", "Circuit Number"},
    {"sRoom", "Room Number"}, {"devType", "devType"},
    {"level", "level"},       {"ixGroup", "ixGroup"},
    {"ixSch", "ixSch"},       {"ixList", "ixList"},
    {"dwg", "dwg"},           {"bExpanded", "bExpanded"},
    {"iAPA", "iAPA"},         {"rowType", "rowType"},
};

CString dec(long value) {
    return formatLong(value);
}

// A drawing name as an SQL text literal.
CString literal(const CString& drawing) {
    return quoteSqlText(drawing);
}

int toInt(const CString& text) {
    // An empty cell reads as 0, since atoi finds no digits. The tests for ixList > 0 rely on this
    // to tell rows without a record key from device rows.
    return std::atoi(text.GetString());
}

}  // namespace

namespace {

// A nullable column's value, 0 when NULL.
template <typename Row>
long valueOrZero(const Row& row, bool (Row::*get)(long&) const) {
    // The getter's return value tells whether the column holds anything. The 0 that stands for
    // NULL gives an empty text in GetRoomLabel and "Not Circuited" in GetCircuitLabel.
    long value = 0;
    return (row.*get)(value) ? value : 0;
}

// One entry per device kind whose records point to a type record; expandTyped handles them all
// from this table. Several statements are fragments that it completes with a key or a quoted
// drawing name, so their trailing "= " and leading " and" are needed. The first function gives a
// type's label, the second reads one item. Both move the current row of the dialog's own table
// objects, which must be open.
const TypedKind kTyped[] = {
    {kDevLightFixtures, "Select * from tblLtgS", "Select * from tblLtgL where bDeleted = 0",
     "ixLtgS", "LF_KEY", "ixLtgL", "Select * from tblLtgL where ixLtgS = ",
     "Select tblLtgL.ixLtgS, tblLtgS.LF_KEY from tblLtgL, tblLtgS where tblLtgL.sDrawing = ",
     " and tblLtgS.ixLtgS = tblLtgL.ixLtgS and bDeleted = 0",
     "Select * from tblLtgL where ixLtgS = ",
     "Select * from tblLtgL where bDeleted = 0 and ixLtgS = ", true,
     [](CDialogProjectExplorerElec& d, long key, CString& text) {
         // When the type record is missing, text is left alone and the caller leaves the row's
         // first cell blank.
         if (!d.pLtgS->FindByIx(key))
             return false;
         text = d.pLtgS->GetLF_KEY();
         return true;
     },
     [](CDialogProjectExplorerElec& d, long key, long& type, CString& drawing, long& room,
        long& circuit) {
         if (!d.pLtgL->FindByIx(key))
             return false;
         type = d.pLtgL->GetIxLtgS();
         drawing = d.pLtgL->GetSDrawing();
         // Room and circuit may be NULL, so they go through valueOrZero; the type key and drawing
         // of a fixture are read directly.
         room = valueOrZero(*d.pLtgL, &std::remove_reference_t<decltype(*d.pLtgL)>::GetIxRoomL);
         circuit =
             valueOrZero(*d.pLtgL, &std::remove_reference_t<decltype(*d.pLtgL)>::GetIxCircuit1);
         return true;
     }},
    {kDevReceptacles, "Select * from tblRecS", "Select * from tblRecL where bDeleted = 0", "ixRecS",
     "REC_KEY", "ixRecL", "Select * from tblRecL where ixRecS = ",
     "Select tblRecL.ixRecS, tblRecS.REC_KEY from tblRecL,tblRecS where tblRecL.sDrawing = ",
     " and tblRecL.ixRecS = tblRecS.ixRecS and tblRecL.bDeleted = 0",
     "Select * from tblRecL where ixRecS = ",
     "Select * from tblRecL where bDeleted = 0 and ixRecS = ", true,
     [](CDialogProjectExplorerElec& d, long key, CString& text) {
         if (!d.pRecS->FindByIx(key))
             return false;
         text = d.pRecS->GetREC_KEY();
         return true;
     },
     [](CDialogProjectExplorerElec& d, long key, long& type, CString& drawing, long& room,
        long& circuit) {
         if (!d.pRecL->FindByIx(key))
             return false;
         type = d.pRecL->GetIxRecS();
         drawing = d.pRecL->GetSDrawing();
         room = valueOrZero(*d.pRecL, &std::remove_reference_t<decltype(*d.pRecL)>::GetIxRoomL);
         circuit =
             valueOrZero(*d.pRecL, &std::remove_reference_t<decltype(*d.pRecL)>::GetIxCircuit1);
         return true;
     }},
    {kDevJunctionBoxes, "Select * from tblJboxS", "Select * from tblJbox where bDeleted = 0",
     "ixJboxS", "sDescription", "ixJbox", "Select * from tblJbox where ixJboxS = ",
     "Select tblJbox.ixJboxS, tblJboxS.sDescription from tblJbox,tblJboxS where tblJbox.sDrawing "
     "= ",
     " and tblJboxS.ixJboxS = tblJbox.ixJboxS and tblJbox.bDeleted = 0",
     "Select * from tblJbox where ixJboxS = ",
     "Select * from tblJbox where bDeleted = 0 and ixJboxS = ", false,
     [](CDialogProjectExplorerElec& d, long key, CString& text) {
         if (!d.pJboxS->FindByIx(key))
             return false;
         text = d.pJboxS->GetSDescription();
         return true;
     },
     [](CDialogProjectExplorerElec& d, long key, long& type, CString& drawing, long& room,
        long& circuit) {
         if (!d.pJbox->FindByIx(key))
             return false;
         // Here the type key is nullable too, unlike that of fixtures and receptacles.
         type = valueOrZero(*d.pJbox, &std::remove_reference_t<decltype(*d.pJbox)>::GetIxJboxS);
         drawing = d.pJbox->GetSDrawing();
         room = valueOrZero(*d.pJbox, &std::remove_reference_t<decltype(*d.pJbox)>::GetIxRoomL);
         // Junction boxes have hasCircuit false, so this 0 is not turned into a label and their
         // circuit cell stays empty.
         circuit = 0;
         return true;
     }},
    {kDevSwitches, "Select * from tblSwitchS", "Select * from tblSwitch where bDeleted = 0",
     "ixSwitchS", "sDescription", "ixSwitch", "Select * from tblSwitch where ixSwitchS = ",
     "Select tblSwitch.ixSwitchS, tblSwitchS.sDescription from tblSwitch, tblSwitchS  where "
     "tblSwitch.sDrawing = ",
     " and tblSwitch.ixSwitchS = tblSwitchS.ixSwitchS  and tblSwitch.bDeleted = 0",
     "Select * from tblSwitch where ixSwitchS = ",
     "Select * from tblSwitch where bDeleted = 0 and ixSwitchS = ", true,
     [](CDialogProjectExplorerElec& d, long key, CString& text) {
         if (!d.pSwitchS->FindByIx(key))
             return false;
         text = d.pSwitchS->GetSDescription();
         return true;
     },
     [](CDialogProjectExplorerElec& d, long key, long& type, CString& drawing, long& room,
        long& circuit) {
         if (!d.pSwitch->FindByIx(key))
             return false;
         type =
             valueOrZero(*d.pSwitch, &std::remove_reference_t<decltype(*d.pSwitch)>::GetIxSwitchS);
         drawing = d.pSwitch->GetSDrawing();
         room = valueOrZero(*d.pSwitch, &std::remove_reference_t<decltype(*d.pSwitch)>::GetIxRoomL);
         // A switch has its circuit through its switch group, not in its own record. If the group
         // is not found or its circuit is NULL, the 0 remains and the row reads "Not Circuited".
         circuit = 0;
         if (d.pSwitchGroup->FindByIx(d.pSwitch->GetIxSwitchGroup()))
             circuit =
                 valueOrZero(*d.pSwitchGroup,
                             &std::remove_reference_t<decltype(*d.pSwitchGroup)>::GetIxCircuit);
         return true;
     }},
};

}  // namespace

const CRuntimeClass CDialogProjectExplorerElec::runtimeClass =
    CRuntimeClass::make<CDialogProjectExplorerElec>("CDialogProjectExplorerElec",
                                                    &CAcUiDialog::runtimeClass, false);

namespace {
const qv::ui::DialogClassRegistration kRegistration("CDialogProjectExplorerElec", [] {
    return std::unique_ptr<CDialog>(new CDialogProjectExplorerElec(nullptr));
});
}  // namespace

CDialogProjectExplorerElec::CDialogProjectExplorerElec(CWnd* parent)
    : CAcUiDialog(IDD_PROJECT_EXPLORER, parent) {
    // Has to be read before the first run, because OnInitDialog builds the tree in this order.
    LoadSortPreference();
    onButtonClicked(IDC_EXPLORER_FIND, [this] { OnButtonFind(); });
    onButtonClicked(IDC_EXPLORER_QUERY, [this] { OnButtonQuery(); });
    onButtonClicked(IDOK, [this] { OnButtonExit(); });
    onComboSelChange(IDC_EXPLORER_SORT, [this] { OnSelChangeSortOrder(); });
    onGridNotify(IDC_EXPLORER_GRID, NM_CLICK, [this](NMHDR* n, LRESULT* r) { OnGridClick(n, r); });
    // Answering -1 refuses the edit, which makes the grid read-only for the user while the code
    // can still set its cells.
    onGridNotify(IDC_EXPLORER_GRID, GVN_BEGINLABELEDIT, [](NMHDR*, LRESULT* r) { *r = -1; });
}

CDialogProjectExplorerElec::~CDialogProjectExplorerElec() {
    CloseTables();
}

// The worker calls this at the start of every run, so each run gets new table objects. The
// database pointer is borrowed: the caller must keep the database alive until CloseTables.
void CDialogProjectExplorerElec::OpenTables(CProjectDatabase* db) {
    CloseTables();
    pDatabase = db;
    pRecL = std::make_unique<tblRecL>(db);
    // Some of these constructors take an extra flag before the database, so the lines are not
    // interchangeable.
    pRecS = std::make_unique<tblRecS>(false, db);
    pEquL = std::make_unique<tblEquL>(db);
    pEquSGroup = std::make_unique<tblEquSGroup>(db);
    pLvdL = std::make_unique<tblLvdL>(db);
    pLvdS = std::make_unique<tblLvdS>(db);
    pLvdSGroup = std::make_unique<tblLvdSGroup>(db);
    pLtgL = std::make_unique<tblLtgL>(db);
    pLtgS = std::make_unique<tblLtgS>(false, db);
    pSwitch = std::make_unique<tblSwitch>(db);
    pSwitchS = std::make_unique<tblSwitchS>(db);
    pSwitchGroup = std::make_unique<tblSwitchGroup>(db);
    pJbox = std::make_unique<tblJbox>(db);
    pJboxS = std::make_unique<tblJboxS>(db);
    pRoomL = std::make_unique<tblRoomL>(db);
    pPanel = std::make_unique<tblPanel>(db);
    pCircuit = std::make_unique<tblCircuit>(db);
    pConduit3d = std::make_unique<tblConduit3d>(db);
    pConduit3dGroup = std::make_unique<tblConduit3dGroup>(false, db);
    pCableTray = std::make_unique<tblCableTray>(db);
    pCableTrayGroup = std::make_unique<tblCableTrayGroup>(false, db);
}

// Resetting an empty pointer does nothing, so this may run more than once, as it does when the
// worker closes the tables and the destructor follows.
void CDialogProjectExplorerElec::CloseTables() {
    pRecL.reset();
    pRecS.reset();
    pEquL.reset();
    pEquSGroup.reset();
    pLvdL.reset();
    pLvdS.reset();
    pLvdSGroup.reset();
    pLtgL.reset();
    pLtgS.reset();
    pSwitch.reset();
    pSwitchS.reset();
    pSwitchGroup.reset();
    pJbox.reset();
    pJboxS.reset();
    pRoomL.reset();
    pPanel.reset();
    pCircuit.reset();
    pConduit3d.reset();
    pConduit3dGroup.reset();
    pCableTray.reset();
    pCableTrayGroup.reset();
}

void CDialogProjectExplorerElec::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_EXPLORER_GRID, grid);
    DDX_Control(dx, IDC_EXPLORER_SORT, sortCombo);
}

BOOL CDialogProjectExplorerElec::OnInitDialog() {
    SetDialogName("qv_elec:ProjectExplorer");
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    CAcUiDialog::OnInitDialog();
    const DLGCTLINFO rules[] = {
        {IDC_EXPLORER_GRID, ELASTICX, 100},
        {IDC_EXPLORER_GRID, ELASTICY, 100},
        {IDC_EXPLORER_FIND, MOVEX, 100},
        {IDC_EXPLORER_QUERY, MOVEX, 100},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
    };
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    // The item data holds the value for bCalloutFirst, the reverse of the list position: entry 0
    // carries 1 and entry 1 carries 0. The selection below therefore maps 0 to entry 1.
    sortCombo.SetItemData(sortCombo.AddString("Sort by callout, then drawing"), 1);
    sortCombo.SetItemData(sortCombo.AddString("Sort by drawing, then callout"), 0);
    sortCombo.SetCurSel(bCalloutFirst == 0 ? 1 : 0);
    // Uses the row values that the worker set before DoModal, so a reopened dialog comes back to
    // the row it left.
    RebuildTree(devType, ixList, iAPA, sDrawing);
    // Sizing to the contents may widen the tree column but not narrow it: from 200, a fit of 150
    // is put back to 200, while a fit of 260 stays.
    const int width = grid.GetColumnWidth(0);
    grid.AutoSizeColumn(0);
    if (grid.GetColumnWidth(0) < width)
        grid.SetColumnWidth(0, width);
    return TRUE;
}

void CDialogProjectExplorerElec::OnCancel() {
    // Cancelling is treated as Exit, so it also records the current row and ends with IDOK.
    OnButtonExit();
}

// --- Buttons and the sort order ------------------------------------------------------------------

void CDialogProjectExplorerElec::EndWith(int result) {
    // Find, Query, Exit and Cancel all leave through here, so the sort order is stored on each of
    // these ways out.
    SaveSortPreference();
    // The result first: the host's OK processing that follows ends the run with IDOK otherwise.
    EndDialog(result);
    CAcUiDialog::OnOK();
}

void CDialogProjectExplorerElec::OnButtonFind() {
    // Row 0 holds the column titles, so a valid choice starts at row 1.
    const int row = grid.GetFocusRow();
    if (row < 1 || row >= grid.GetRowCount())
        return;
    ixList = cellInt(row, "ixList");
    devType = cellInt(row, "devType");
    bCallout = calloutFirst() ? -1 : 0;
    iAPA = cellInt(row, "iAPA");
    sDrawing = cell(row, "dwg");
    // Finding needs both a record and a drawing to go to. Otherwise the dialog stays open, with
    // the members already changed to the current row.
    if (ixList > 0 && !sDrawing.IsEmpty() && grid.GetItemText(row, 0) != kNoneInDatabase)
        EndWith(kExplorerFind);
}

void CDialogProjectExplorerElec::OnButtonQuery() {
    const int row = grid.GetFocusRow();
    if (row < 1 || row >= grid.GetRowCount())
        return;
    ixList = cellInt(row, "ixList");
    ixSch = cellInt(row, "ixSch");
    devType = cellInt(row, "devType");
    iAPA = cellInt(row, "iAPA");
    sDrawing = cell(row, "dwg");
    const CString rowType = cell(row, "rowType");
    // This test has to come first: a one-line panel row also has an ixList above 0 and would
    // otherwise end as a record query. One-line drawing rows that carry a panel key do take the
    // second branch.
    if (devType == kDevOneLine && rowType == "device") {
        EndWith(kExplorerQueryCallout);
    } else if (ixList > 0 && grid.GetItemText(row, 0) != kNoneInDatabase) {
        EndWith(kExplorerQueryRecord);
    } else if (rowType == "callout" && devType != kDevOneLine) {
        EndWith(kExplorerQueryCallout);
    }
}

void CDialogProjectExplorerElec::OnButtonExit() {
    const int row = grid.GetFocusRow();
    // Without a current row, the members keep the values they had, and the worker returns those.
    if (row >= 1 && row < grid.GetRowCount()) {
        ixList = cellInt(row, "ixList");
        devType = cellInt(row, "devType");
        iAPA = cellInt(row, "iAPA");
        sDrawing = cell(row, "dwg");
    }
    EndWith(IDOK);
}

void CDialogProjectExplorerElec::OnSelChangeSortOrder() {
    const int selected = sortCombo.GetCurSel();
    if (selected < 0)
        return;
    // Compared by item data, not by list position, because the two run in opposite directions.
    // Choosing the present order again returns early and spares a rebuild.
    const int wanted = static_cast<int>(sortCombo.GetItemData(selected));
    if (wanted == bCalloutFirst)
        return;
    bCalloutFirst = wanted;
    // The row has to be read before RebuildTree, which empties the grid. The drawing and row type
    // go into members because RebuildTree uses sRowType to decide how to find the row again; type,
    // list and area travel as arguments.
    int rememberedType = devType, rememberedList = ixList, rememberedApa = iAPA;
    const int row = grid.GetFocusRow();
    if (row >= 1 && row < grid.GetRowCount()) {
        rememberedList = cellInt(row, "ixList");
        rememberedType = cellInt(row, "devType");
        rememberedApa = cellInt(row, "iAPA");
        sDrawing = cell(row, "dwg");
        ixSch = cellInt(row, "ixSch");
        ixGroup = cellInt(row, "ixGroup");
        sRowType = cell(row, "rowType");
    }
    RebuildTree(rememberedType, rememberedList, rememberedApa, sDrawing);
    grid.SetFocus();
}

void CDialogProjectExplorerElec::LoadSortPreference() {
    // Any stored text other than "0", including none at all, means callout first.
    bCalloutFirst = readRegistryString("Electrical", "bCalloutFirst") == "0" ? 0 : 1;
}

void CDialogProjectExplorerElec::SaveSortPreference() {
    writeRegistryString("Electrical", "bCalloutFirst", bCalloutFirst == 1 ? "1" : "0");
}

// --- The grid ------------------------------------------------------------------------------------

int CDialogProjectExplorerElec::cellInt(int row, const char* name) const {
    // Cells that were not filled give 0 here, as toInt reads an empty text.
    return toInt(grid.GetCellTextByName(row, name));
}

CString CDialogProjectExplorerElec::cell(int row, const char* name) const {
    return grid.GetCellTextByName(row, name);
}

void CDialogProjectExplorerElec::setCell(int row, const char* name, const CString& text) {
    grid.SetCellTextByName(row, name, text);
}

void CDialogProjectExplorerElec::setCell(int row, const char* name, long value) {
    setCell(row, name, dec(value));
}

void CDialogProjectExplorerElec::SetUpGrid() {
    grid.SetColumnCount(12);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetTreeColumn(0);
    // Cuts the grid back to the title row, which drops the old tree when RebuildTree runs again.
    grid.SetRowCount(1);
    for (int col = 0; col < 12; ++col) {
        grid.SetItemText(0, col, kColumns[col].header);
        grid.SetColumnName(col, kColumns[col].name);
        // Columns 0 to 2 stay visible; the rest get zero width and serve as per-row storage.
        if (col >= 3)
            grid.SetColumnWidth(col, 0);
    }
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    // Codes missing from this map give an empty name in GetPanelTypeName, the same text that code
    // 100 has.
    panelTypeNames = {{0, "Panel"},
                      {1, "Transformer"},
                      {2, "Wireway"},
                      {3, "Bus Gutter"},
                      {4, "Breaker"},
                      {5, "UPS"},
                      {6, "Transfer Switch"},
                      {7, "Generator"},
                      {8, "Motor Control Center"},
                      {9, "Switchboard"},
                      {10, "Low Voltage Panel"},
                      {100, ""}};
}

// Inserts one row at the given position and records level, type and kind in hidden columns. The
// level has to be stored there as well as in the tree, because beginExpand and the expanders read
// it from the cell. Later rows move down, so callers work out positions from the top.
void CDialogProjectExplorerElec::addRow(int kind, int level, int type, int row) {
    const unsigned char levels[] = {static_cast<unsigned char>(level)};
    grid.treeColumn().InsertTreeBranch(levels, 1, row, TRUE);
    setCell(row, "level", static_cast<long>(level));
    setCell(row, "devType", static_cast<long>(type));
    setCell(row, "rowType", kRowTypes[kind]);
    COLORREF background = 0;
    switch (kind) {
        // Headers borrow the look of the title cells and return at once, so they do not reach the
        // shared colouring below.
        case kHeader: {
            CGridCellBase* fixed = grid.GetDefaultCell(TRUE, FALSE);
            for (int col = 0; col < 3; ++col) {
                grid.SetItemBkColour(row, col, fixed->GetBackClr());
                grid.SetItemFgColour(row, col, fixed->GetTextClr());
                if (CGridCellBase* c = grid.GetCell(row, col))
                    c->SetBold(true);
            }
            return;
        }
        case kCallout:
            background = RGB(160, 160, 160);
            break;
        case kGroup:
            background = RGB(189, 189, 189);
            break;
        case kDrawing:
            background = RGB(219, 219, 219);
            break;
        // Device rows keep the default colours.
        default:
            return;
    }
    for (int col = 0; col < 3; ++col) grid.SetItemBkColour(row, col, background);
}

void CDialogProjectExplorerElec::AddHeaderRow(CGridCtrl&, int level, int type, int row) {
    // Works on the member grid; the grid argument is not read in these five wrappers.
    addRow(kHeader, level, type, row);
}
void CDialogProjectExplorerElec::AddCalloutRow(CGridCtrl&, int level, int type, int row) {
    addRow(kCallout, level, type, row);
}
void CDialogProjectExplorerElec::AddGroupRow(CGridCtrl&, int level, int type, int row) {
    addRow(kGroup, level, type, row);
}
void CDialogProjectExplorerElec::AddDrawingRow(CGridCtrl&, int level, int type, int row) {
    addRow(kDrawing, level, type, row);
}
void CDialogProjectExplorerElec::AddDeviceRow(CGridCtrl&, int level, int type, int row) {
    addRow(kDevice, level, type, row);
}

void CDialogProjectExplorerElec::AddDeviceTypeHeaders() {
    int row = 1;
    for (const Header& h : kHeaders) {
        AddHeaderRow(grid, 1, h.devType, row);
        setCell(row, "sValue", h.text);
        // The blank child gives the header something to expand. Headers land on rows 1, 3, 5 and
        // so on, each followed by its placeholder, and the step of 2 below follows from that.
        AddDeviceRow(grid, 2, h.devType, row + 1);
        grid.treeColumn().Collapse(row);
        row += 2;
    }
    // Done once after all inserts and collapses.
    grid.treeColumn().RefreshRows();
}

void CDialogProjectExplorerElec::ExpandInitialTree() {
    int lastLevel = -1, lastType = -1;
    bool check = false;
    // The row count is read again at each step because ExpandRow inserts children right below the
    // current row. Those children are then visited in turn, which is how a header and the levels
    // under it open in one pass.
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        const int level = cellInt(row, "level");
        const int type = cellInt(row, "devType");
        // A row of another device type is that type's header: it is never passed over, not even
        // right after a header that got no children (the two then share level 1).
        if (level == lastLevel && type == lastType)
            continue;
        lastLevel = level;
        // A change of type marks the arrival at a header, so the existence query runs once per
        // type and not for the rows beneath it.
        if (type != lastType)
            check = true;
        lastType = type;
        if (type < 1 || type == 9 || type > kDevOneLine)
            continue;
        if (check) {
            check = false;
            bool empty = false;
            for (const Header& h : kHeaders) {
                if (h.devType != type)
                    continue;
                CStringArray values;
                SqlQuery(h.existence, values, h.key, h.key);
                empty = values.GetSize() == 0;
            }
            // The placeholder is replaced by a row that says the database has none. The -1 on the
            // header makes OnGridClick ignore it, and the new row's own type, kDevNone, keeps it
            // apart from real devices.
            if (empty) {
                grid.treeColumn().DeleteTreeBranch(row + 1, TRUE);
                setCell(row, "ixList", -1L);
                AddDeviceRow(grid, 2, kDevNone, row + 1);
                setCell(row + 1, "sValue", kNoneInDatabase);
                continue;
            }
        }
        // Such a row has no child and nothing to load.
        if (grid.GetItemText(row, 0) == kNoneOnDrawing)
            continue;
        // Sets how deep the tree opens at the start: two levels for most types, three for low
        // voltage, which has a group level more, and one for one-line devices. Deeper levels wait
        // for a click.
        if ((level <= 2 && type != kDevLowVoltage && type != kDevOneLine) ||
            (type == kDevLowVoltage && level <= 3) || (type == kDevOneLine && level == 1))
            ExpandRow(row);
    }
}

void CDialogProjectExplorerElec::RebuildTree(int type, int list, int apa, CString drawing) {
    // The order matters: the headers need the columns and their names, and the expansion needs the
    // headers.
    SetUpGrid();
    AddDeviceTypeHeaders();
    ExpandInitialTree();
    // The kind of row decides how it is looked up in the new tree. A remembered "group" row
    // matches no branch, so nothing is focused for it here.
    if (sRowType == "callout") {
        ReselectCallout(type, list, apa, drawing);
    } else if (sRowType == "device") {
        ReselectDevice(type, list, apa, drawing);
    } else if (sRowType == "drawing") {
        ReselectDrawing(type, list, apa, drawing);
    } else if (sRowType == "header") {
        const int header = findHeader(type);
        if (header > 0)
            focusRow(header);
    }
    const CCellID focus = grid.GetFocusCell();
    // The current row may lie below the visible part once the branches above it are open.
    if (focus.row > 0)
        grid.EnsureVisible(focus.row, 0);
}

void CDialogProjectExplorerElec::OnGridClick(NMHDR* notify, LRESULT*) {
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(notify);
    const int row = view->iRow;
    if (row < 1 || view->iColumn != 0 || row >= grid.GetRowCount())
        return;
    CTreeColumn& tree = grid.treeColumn();
    // Loads children only for a branch that is now shown open, so a click that closes one causes
    // no query. A branch opened a second time gets as far as beginExpand, which turns it away.
    if (!tree.HasChildren(row) || !tree.ChildrenShown(row))
        return;
    const int type = cellInt(row, "devType");
    // An ixList of -1 marks a header whose type has no records, set by ExpandInitialTree.
    if (type == 9 || cellInt(row, "ixList") == -1)
        return;
    ExpandRow(row);
}

void CDialogProjectExplorerElec::ExpandRow(int row) {
    const int type = cellInt(row, "devType");
    const int level = cellInt(row, "level");
    // Fixtures, receptacles, junction boxes and switches share expandTyped; the other types have
    // their own expanders below.
    if (const TypedKind* kind = typedKind(type)) {
        if (level >= 1 && level <= 3)
            expandTyped(*kind, row, level);
        return;
    }
    switch (type) {
        case kDevEquipment:
            if (level >= 1 && level <= 3)
                expandEquipment(row, level);
            break;
        case kDevConduits:
        case kDevCableTrays:
            if (level >= 1 && level <= 3)
                expandGroupKind(type, row, level);
            break;
        case kDevLowVoltage:
            // Low voltage goes one level further than the rest because a group level lies between
            // the header and its types. Rows below the last level are leaves and are ignored.
            if (level >= 1 && level <= 4)
                expandLowVoltage(row, level);
            break;
        case kDevOneLine:
            if (level >= 1 && level <= 3)
                expandOneLine(row, level);
            break;
        default:
            break;
    }
}

const TypedKind* CDialogProjectExplorerElec::typedKind(int type) const {
    for (const TypedKind& k : kTyped)
        if (k.devType == type)
            return &k;
    return nullptr;
}

// --- Labels and the list query -------------------------------------------------------------------

CString CDialogProjectExplorerElec::GetRoomLabel(long ixRoomL) {
    // Key 0 means no room. A room that cannot be found gives the same empty label.
    if (ixRoomL == 0 || !pRoomL || !pRoomL->FindByIx(ixRoomL))
        return "";
    return CString("Room ") + pRoomL->GetSNumber();
}

CString CDialogProjectExplorerElec::GetCircuitLabel(long ixCircuit) {
    // Labels are kept by circuit key, so several devices on one circuit cost a single lookup. The
    // texts for no circuit and for a missing one are stored too.
    auto cached = circuitLabels.find(static_cast<int>(ixCircuit));
    if (cached != circuitLabels.end())
        return cached->second;
    CString text;
    if (ixCircuit <= 0) {
        text = "Not Circuited";
    } else if (pCircuit && pPanel && pCircuit->FindByIx(ixCircuit) &&
               pPanel->FindByIx(pCircuit->GetIxPanel())) {
        // The panel's offset shifts the number shown: iCirNum 5 on a panel with offset 42 reads
        // 47.
        const long n = pCircuit->GetICirNum() + pPanel->GetICircuitOffset();
        text = pPanel->GetSDescription() + "-" + dec(n);
        long poles = 0;
        // A circuit with more poles shows its further numbers in steps of two: for panel "LP1" and
        // number 5, two poles give "LP1-5, 7" and three give "LP1-5, 7, 9". Taps and circuits with
        // a NULL pole count show the first number alone.
        if (!pCircuit->GetBIsTap() && pCircuit->GetIPoles(poles)) {
            if (poles == 2)
                text += ", " + dec(n + 2);
            if (poles == 3)
                text += ", " + dec(n + 2) + ", " + dec(n + 4);
        }
    } else {
        // The circuit or its panel is gone: the label says so rather than showing another's.
        text = "Circuit not found";
    }
    circuitLabels[static_cast<int>(ixCircuit)] = text;
    return text;
}

CString CDialogProjectExplorerElec::GetPanelTypeName(int code) {
    auto it = panelTypeNames.find(code);
    return it == panelTypeNames.end() ? CString() : it->second;
}

// Has the LISP layer run the statement and return a count followed by the values of one field.
// Whatever their type, they end up in out as text, with numbers cut to whole ones. A failed call
// leaves out empty, which callers cannot tell from a query without rows.
void CDialogProjectExplorerElec::SqlQuery(const CString& sql, CStringArray& out, CString field,
                                          CString orderField) {
    out.RemoveAll();
    resbuf* request = acutBuildList(RTSTR, "projectExplorer_sqlQuery", RTSTR, sql.GetString(),
                                    RTSTR, field.GetString(), RTSTR, orderField.GetString(), 0);
    resbuf* answer = nullptr;
    if (acedInvoke(request, &answer) == RTNORM && answer) {
        resbuf* cursor = answer;
        if (cursor->restype == RTLB)
            cursor = cursor->rbnext;  // the answer list itself
        int n = 0;
        if (getLispInt(cursor, n) && n > 0 && cursor) {
            // AutoLISP hands over a list of two or three numbers as a point, not as a list. Keys 4
            // and 9 then arrive as the point (4.0, 9.0) and are read back as "4" and "9".
            if (cursor->restype == RTPOINT || cursor->restype == RT3DPOINT) {
                const int count = cursor->restype == RTPOINT ? 2 : 3;
                for (int i = 0; i < count; ++i)
                    out.Add(dec(static_cast<long>(cursor->resval.rpoint[i])));
            } else {
                if (cursor->restype == RTLB)
                    cursor = cursor->rbnext;
                // Read up to the end of the list actually given, whatever count was announced;
                // nil values are skipped.
                const bool texts = cursor && cursor->restype == RTSTR;
                for (int i = 0; i < n && cursor && cursor->restype != RTLE; ++i) {
                    // A skipped nil still uses up one of the n announced places.
                    if (cursor->restype == RTNIL) {
                        cursor = cursor->rbnext;
                        continue;
                    }
                    if (texts) {
                        CString text;
                        if (!getLispString(cursor, text))
                            break;
                        out.Add(text);
                    } else {
                        double value = 0;
                        // Whole numbers and reals need different readers. A value that neither
                        // accepts ends the loop, and the values read so far are kept.
                        if (cursor->restype == RTSHORT || cursor->restype == RTLONG) {
                            int v = 0;
                            if (!getLispInt(cursor, v))
                                break;
                            value = v;
                        } else if (!getLispReal(cursor, value)) {
                            break;
                        }
                        out.Add(dec(static_cast<long>(value)));
                    }
                }
            }
        }
    }
    // Releases from the head of the answer, since cursor has moved along the list.
    acutRelRb(answer);
    acutRelRb(request);
}

// Keeps the order of a and appends to out without clearing it, so callers pass an empty array.
// With a = 1, 2, 3 and b = 2, out receives 1 and 3.
void CDialogProjectExplorerElec::SubtractStringArray(const CStringArray& a, const CStringArray& b,
                                                     CStringArray& out) {
    for (int i = 0; i < a.GetSize(); ++i) {
        bool found = false;
        for (int j = 0; j < b.GetSize() && !found; ++j) found = a[i] == b[j];
        if (!found)
            out.Add(a[i]);
    }
}

// --- Expanders -----------------------------------------------------------------------------------

bool CDialogProjectExplorerElec::beginExpand(int row) {
    // Returns false when the children are already loaded, and the caller must then stop, or the
    // branch would be filled twice. The mark is set before the query, so a branch that turned out
    // empty is not queried again either.
    if (cell(row, "bExpanded") == "T")
        return false;
    setCell(row, "bExpanded", "T");
    // Removes the placeholder, but only if the next row is really deeper. Without that test a row
    // with no child would lose its next sibling instead.
    if (row + 1 < grid.GetRowCount() && cellInt(row + 1, "level") > cellInt(row, "level"))
        grid.treeColumn().DeleteTreeBranch(row + 1, TRUE);
    return true;
}

// Adds a child together with its own blank placeholder, then closes it. Each such child takes up
// two rows, so child i of a parent at row r goes to r + 2 * i + 1: for row 5 that is 6, 8 and 10.
void CDialogProjectExplorerElec::expandableChild(int kind, int level, int type, int at) {
    addRow(kind, level, type, at);
    addRow(kDevice, level + 1, type, at + 1);
    grid.treeColumn().Collapse(at);
}

void CDialogProjectExplorerElec::endExpand() {
    grid.treeColumn().RefreshRows();
}

void CDialogProjectExplorerElec::deviceCells(const TypedKind& kind, int at, long key,
                                             int ixSchValue, const CString& dwg) {
    long type = 0, room = 0, circuit = 0;
    CString drawing;
    // A record that is not found leaves the key and labels blank, and with ixList reading as 0 the
    // Find button does nothing on the row. Drawing and type key are still written below, from the
    // parent row.
    if (kind.item(*this, key, type, drawing, room, circuit)) {
        setCell(at, "sValue", key);
        setCell(at, "ixList", key);
        setCell(at, "sRoom", GetRoomLabel(room));
        // An item without a circuit key gets "Not Circuited" here, while kinds without circuits
        // keep an empty cell.
        if (kind.hasCircuit || kind.devType == kDevSwitches)
            setCell(at, "sCircuit", GetCircuitLabel(circuit));
    }
    setCell(at, "dwg", dwg);
    setCell(at, "ixSch", static_cast<long>(ixSchValue));
}

// Grows a typed kind in either order: header, callout, drawing, device or header, drawing,
// callout, device. Each level copies what it knows into its children, so by level 3 a row has both
// the type key and the drawing, whichever came first.
void CDialogProjectExplorerElec::expandTyped(const TypedKind& kind, int row, int level) {
    if (!beginExpand(row))
        return;
    const int type = kind.devType;
    // At level 1 both cells are still empty, and neither value is used for the header's queries.
    const int sch = cellInt(row, "ixSch");
    const CString dwg = cell(row, "dwg");
    CStringArray values;
    // Adds a callout row per type key in values. The drawing is handed down when a drawing row is
    // the parent; under the header it is empty and the cell is left blank until level 3.
    auto callouts = [&](int childLevel, const CString& drawing) {
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            const long key = toInt(values[i]);
            expandableChild(kCallout, childLevel, type, at);
            CString text;
            if (kind.typeText(*this, key, text))
                setCell(at, "sValue", text);
            setCell(at, "ixSch", key);
            if (!drawing.IsEmpty())
                setCell(at, "dwg", drawing);
        }
    };
    // Adds a row per drawing name in values. The type key is passed on when a callout row is the
    // parent; under a header there is none yet.
    auto drawings = [&](int childLevel, bool withSch) {
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            expandableChild(kDrawing, childLevel, type, at);
            setCell(at, "sValue", values[i]);
            setCell(at, "dwg", values[i]);
            if (withSch)
                setCell(at, "ixSch", static_cast<long>(sch));
        }
    };
    if (level == 1) {
        if (calloutFirst()) {
            SqlQuery(kind.level1Callout, values, kind.typeField, kind.typeOrder);
            callouts(2, "");
        } else {
            SqlQuery(kind.level1Drawing, values, "sDrawing", "sDrawing");
            drawings(2, false);
        }
    } else if (level == 2) {
        if (calloutFirst()) {
            SqlQuery(CString(kind.byTypePrefix) + dec(sch) + " and bDeleted = 0", values,
                     "sDrawing", "sDrawing");
            // A type without items gets a plain row that says so. It has no placeholder and cannot
            // be opened, and the drawings call that follows then has no values to add.
            if (values.GetSize() == 0) {
                addRow(kDevice, 3, type, row + 1);
                setCell(row + 1, "sValue", kNoneOnDrawing);
                setCell(row + 1, "ixSch", static_cast<long>(sch));
            }
            drawings(3, true);
        } else {
            SqlQuery(CString(kind.onDrawingPrefix) + literal(dwg) + kind.onDrawingSuffix, values,
                     kind.typeField, kind.typeOrder);
            callouts(3, dwg);
        }
    } else {
        SqlQuery(CString(kind.level3Prefix) + dec(sch) + " and sDrawing = " + literal(dwg) +
                     " and bDeleted = 0",
                 values, kind.itemField, kind.itemField);
        // Devices are leaves without placeholders, so they follow at r + i + 1 and not in steps of
        // two.
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + i + 1;
            addRow(kDevice, 4, type, at);
            deviceCells(kind, at, toInt(values[i]), sch, dwg);
        }
    }
    endExpand();
}

// Equipment is sorted under groups instead of types, and a record may have no drawing. Those
// records are collected under a "Not inserted" row, whose empty drawing cell tells the next level
// to ask for NULL.
void CDialogProjectExplorerElec::expandEquipment(int row, int level) {
    if (!beginExpand(row))
        return;
    const int group = cellInt(row, "ixGroup");
    const CString dwg = cell(row, "dwg");
    CStringArray values;
    // Returns the first free row after the drawings so that the caller can put the "Not inserted"
    // row there. With the parent at row 1 and three drawings, these take rows 2, 4 and 6 and the
    // result is 8.
    auto drawingRows = [&](int childLevel, bool withGroup) {
        int at = row + 1;
        for (int i = 0; i < values.GetSize(); ++i, at += 2) {
            expandableChild(kDrawing, childLevel, kDevEquipment, at);
            setCell(at, "sValue", values[i]);
            setCell(at, "dwg", values[i]);
            if (withGroup) {
                setCell(at, "ixGroup", static_cast<long>(group));
                // The group key is stored as ixSch too, because that is the column a callout query
                // sends to LISP.
                setCell(at, "ixSch", static_cast<long>(group));
            }
        }
        return at;
    };
    auto notInserted = [&](int at, int childLevel, bool withGroup) {
        expandableChild(kDrawing, childLevel, kDevEquipment, at);
        setCell(at, "sValue", kNotInserted);
        setCell(at, "dwg", "");
        if (withGroup) {
            setCell(at, "ixGroup", static_cast<long>(group));
            setCell(at, "ixSch", static_cast<long>(group));
        }
    };
    auto groupRows = [&](int childLevel, const CString& drawing) {
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            const long key = toInt(values[i]);
            expandableChild(kCallout, childLevel, kDevEquipment, at);
            if (pEquSGroup->FindByIx(key))
                setCell(at, "sValue", pEquSGroup->GetSName());
            setCell(at, "ixGroup", key);
            setCell(at, "ixSch", key);
            // Under the header there is no drawing yet. At level 2 the name is written even when
            // empty, since empty stands for not inserted.
            if (level == 2)
                setCell(at, "dwg", drawing);
        }
    };
    if (level == 1) {
        if (calloutFirst()) {
            SqlQuery("Select * from tblEquSGroup", values, "ixEquSGroup", "sName");
            groupRows(2, "");
        } else {
            SqlQuery("Select * from tblEquL where sDrawing is not NULL and bDeleted = 0", values,
                     "sDrawing", "sDrawing");
            const int at = drawingRows(2, false);
            // The drawing of these records is NULL, so the query asks for their keys; the only
            // thing that matters is whether there are any.
            SqlQuery("Select * from tblEquL where sDrawing is NULL and bDeleted = 0", values,
                     "ixEquL", "ixEquL");
            if (values.GetSize() > 0)
                notInserted(at, 2, false);
        }
    } else if (level == 2) {
        if (calloutFirst()) {
            SqlQuery(CString("Select * from tblEquL where sDrawing is not NULL and bDeleted = 0  "
                             "and ixEquSGroup = ") +
                         dec(group),
                     values, "sDrawing", "sDrawing");
            const int at = drawingRows(3, true);
            SqlQuery(CString("Select * from tblEquL where sDrawing is NULL and bDeleted = 0  and "
                             "ixEquSGroup = ") +
                         dec(group),
                     values, "ixEquL", "ixEquL");
            if (values.GetSize() > 0)
                notInserted(at, 3, true);
        } else {
            CString sql =
                "Select tblEquL.ixEquSGroup, tblEquSGroup.sName from tblEquL, tblEquSGroup where "
                "tblEquL.sDrawing ";
            // NULL does not match an equals sign in SQL, so rows under "Not inserted" need a
            // condition of their own.
            sql += dwg.IsEmpty() ? CString(" is NULL ") : CString("= ") + literal(dwg);
            sql += " and tblEquL.bDeleted = 0 and tblEquL.ixEquSGroup = tblEquSGroup.ixEquSGroup";
            SqlQuery(sql, values, "ixEquSGroup", "sName");
            groupRows(3, dwg);
        }
    } else {
        CString sql = CString("Select * from tblEquL where ixEquSGroup = ") + dec(group);
        // The same choice again for the devices of one group on one drawing, or on none.
        sql += dwg.IsEmpty() ? CString(" and sDrawing is NULL")
                             : CString(" and sDrawing = ") + literal(dwg);
        sql += " and bDeleted = 0";
        SqlQuery(sql, values, "ixEquL", "ixEquL");
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + i + 1;
            const long key = toInt(values[i]);
            addRow(kDevice, 4, kDevEquipment, at);
            if (pEquL->FindByIx(key)) {
                setCell(at, "sValue", pEquL->GetEQU_CALLOUT());
                setCell(at, "ixList", pEquL->GetIxEquL());
                setCell(at, "sRoom",
                        GetRoomLabel(valueOrZero(
                            *pEquL, &std::remove_reference_t<decltype(*pEquL)>::GetIxRoomL)));
                setCell(at, "sCircuit",
                        GetCircuitLabel(valueOrZero(
                            *pEquL, &std::remove_reference_t<decltype(*pEquL)>::GetIxCircuit1)));
            }
            setCell(at, "dwg", dwg);
            setCell(at, "ixGroup", static_cast<long>(group));
        }
    }
    endExpand();
}

// Conduits and cable trays have the same tree and differ in table and key names. The order is
// group, drawing, item whatever the sort setting says, since calloutFirst is not consulted here.
void CDialogProjectExplorerElec::expandGroupKind(int type, int row, int level) {
    if (!beginExpand(row))
        return;
    const bool conduits = type == kDevConduits;
    const int group = cellInt(row, "ixGroup");
    const CString dwg = cell(row, "dwg");
    CStringArray values;
    if (level == 1) {
        if (conduits)
            SqlQuery("Select * from tblConduit3dGroup", values, "ixConduit3dGroup", "sName");
        else
            SqlQuery("Select * from tblCableTrayGroup", values, "ixCableTrayGroup", "sName");
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            const long key = toInt(values[i]);
            expandableChild(kCallout, 2, type, at);
            if (conduits && pConduit3dGroup->FindByIx(key))
                setCell(at, "sValue", pConduit3dGroup->GetSName());
            if (!conduits && pCableTrayGroup->FindByIx(key))
                setCell(at, "sValue", pCableTrayGroup->GetSName());
            setCell(at, "ixGroup", key);
        }
    } else if (level == 2) {
        const CString sql = conduits
                                ? CString("Select * from tblConduit3d where ixConduit3dGroup = ")
                                : CString("Select* from tblCableTray where ixCableTrayGroup = ");
        SqlQuery(sql + dec(group) + " and bDeleted = 0", values, "sDrawing", "sDrawing");
        // The row added here is a leaf, and the loop below then has nothing to do.
        if (values.GetSize() == 0) {
            addRow(kDevice, 3, type, row + 1);
            setCell(row + 1, "sValue", kNoneOnDrawing);
            setCell(row + 1, "ixGroup", static_cast<long>(group));
        }
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            expandableChild(kDrawing, 3, type, at);
            setCell(at, "sValue", values[i]);
            setCell(at, "dwg", values[i]);
            setCell(at, "ixGroup", static_cast<long>(group));
        }
    } else {
        const CString sql = conduits
                                ? CString("Select * from tblConduit3d where ixConduit3dGroup = ")
                                : CString("Select * from tblCableTray where ixCableTrayGroup = ");
        const char* key = conduits ? "ixConduit3d" : "ixCableTray";
        SqlQuery(sql + dec(group) + " and sDrawing = " + literal(dwg) + " and bDeleted = 0", values,
                 key, key);
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + i + 1;
            const long ix = toInt(values[i]);
            addRow(kDevice, 4, type, at);
            const bool found = conduits ? pConduit3d->FindByIx(ix) : pCableTray->FindByIx(ix);
            if (found) {
                // Takes the key from the table that the lookup above has just positioned. It
                // serves as both the label and the record key, as these items have no other name
                // here.
                const long loaded =
                    conduits ? pConduit3d->GetIxConduit3d() : pCableTray->GetIxCableTray();
                setCell(at, "sValue", loaded);
                setCell(at, "ixList", loaded);
            }
            setCell(at, "dwg", dwg);
            setCell(at, "ixGroup", static_cast<long>(group));
        }
    }
    endExpand();
}

// The group level comes first in both sort orders; the setting decides whether types or drawings
// follow at level 3, with the other at level 4 and the devices at level 5.
void CDialogProjectExplorerElec::expandLowVoltage(int row, int level) {
    if (!beginExpand(row))
        return;
    const int group = cellInt(row, "ixGroup");
    const int sch = cellInt(row, "ixSch");
    const CString dwg = cell(row, "dwg");
    CStringArray values;
    auto noneOnDrawing = [&](int childLevel) {
        addRow(kDevice, childLevel, kDevLowVoltage, row + 1);
        setCell(row + 1, "sValue", kNoneOnDrawing);
    };
    auto types = [&](int childLevel, const CString& drawing) {
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            const long key = toInt(values[i]);
            expandableChild(kCallout, childLevel, kDevLowVoltage, at);
            if (pLvdS->FindByIx(key))
                setCell(at, "sValue", pLvdS->GetSDescription());
            setCell(at, "ixSch", key);
            // The group key is passed down at every level because the drawing-first query at level
            // 3 needs it along with the drawing.
            setCell(at, "ixGroup", static_cast<long>(group));
            if (!drawing.IsEmpty())
                setCell(at, "dwg", drawing);
        }
    };
    auto drawings = [&](int childLevel, bool withSch) {
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            expandableChild(kDrawing, childLevel, kDevLowVoltage, at);
            setCell(at, "sValue", values[i]);
            setCell(at, "dwg", values[i]);
            setCell(at, "ixGroup", static_cast<long>(group));
            if (withSch)
                setCell(at, "ixSch", static_cast<long>(sch));
        }
    };
    if (level == 1) {
        SqlQuery("Select * from tblLvdSGroup", values, "ixLvdSGroup", "sName");
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            const long key = toInt(values[i]);
            expandableChild(kGroup, 2, kDevLowVoltage, at);
            if (pLvdSGroup->FindByIx(key))
                setCell(at, "sValue", pLvdSGroup->GetSName());
            setCell(at, "ixGroup", key);
        }
    } else if (level == 2) {
        if (calloutFirst()) {
            // This lists all types of the group, whether or not they have devices, so a type may
            // later open to "None on drawing". The drawing-first query below joins the devices and
            // finds just the drawings that have some.
            SqlQuery(CString("Select * from tblLvdS  where ixLvdSGroup = ") + dec(group), values,
                     "ixLvdS", "sDescription");
            if (values.GetSize() == 0)
                noneOnDrawing(3);
            types(3, "");
        } else {
            SqlQuery(
                CString("Select * from tblLvdL, tblLvdS  where tblLvdL.ixLvdS = tblLvdS.ixLvdS and "
                        "tblLvdS.ixLvdSGroup = ") +
                    dec(group) + " and tblLvdL.bDeleted = 0",
                values, "sDrawing", "sDrawing");
            if (values.GetSize() == 0)
                noneOnDrawing(3);
            drawings(3, false);
        }
    } else if (level == 3) {
        if (calloutFirst()) {
            SqlQuery(
                CString("Select * from tblLvdL where ixLvdS = ") + dec(sch) + " and bDeleted = 0",
                values, "sDrawing", "sDrawing");
            if (values.GetSize() == 0)
                noneOnDrawing(4);
            drawings(4, true);
        } else {
            // Narrowed by group and drawing together, because other groups may have devices on the
            // same drawing.
            SqlQuery(CString("Select tblLvdL.ixLvdS, tblLvdS.sDescription from tblLvdL, tblLvdS  "
                             "where tblLvdL.ixLvdS "
                             "= tblLvdS.ixLvdS and tblLvdS.ixLvdSGroup = ") +
                         dec(group) + " and tblLvdL.sDrawing = " + literal(dwg) +
                         " and tblLvdL.bDeleted = 0",
                     values, "ixLvdS", "sDescription");
            types(4, dwg);
        }
    } else {
        SqlQuery(CString("Select * from tblLvdL where ixLvdS = ") + dec(sch) +
                     " and sDrawing = " + literal(dwg) + " and bDeleted = 0",
                 values, "ixLvdL", "ixLvdL");
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + i + 1;
            const long key = toInt(values[i]);
            addRow(kDevice, 5, kDevLowVoltage, at);
            if (pLvdL->FindByIx(key)) {
                setCell(at, "sValue", pLvdL->GetIxLvdL());
                setCell(at, "ixList", pLvdL->GetIxLvdL());
                setCell(at, "sRoom",
                        GetRoomLabel(valueOrZero(
                            *pLvdL, &std::remove_reference_t<decltype(*pLvdL)>::GetIxRoomL)));
                setCell(at, "sCircuit",
                        GetCircuitLabel(valueOrZero(
                            *pLvdL, &std::remove_reference_t<decltype(*pLvdL)>::GetIxCircuit1)));
            }
            setCell(at, "dwg", dwg);
            setCell(at, "ixSch", static_cast<long>(sch));
            setCell(at, "ixGroup", static_cast<long>(group));
        }
    }
    endExpand();
}

// The one-line tree works with panels: ixGroup holds the panel type code and ixList the panel key.
// Callout first goes from type to panel to its insertions; otherwise it goes from type to
// insertion to the panels there. An insertion is a drawing plus an area number, kept in iAPA,
// where -1 means not inserted.
void CDialogProjectExplorerElec::expandOneLine(int row, int level) {
    if (!beginExpand(row))
        return;
    const int group = cellInt(row, "ixGroup");
    const int list = cellInt(row, "ixList");
    const int apa = cellInt(row, "iAPA");
    const CString dwg = cell(row, "dwg");
    const CString ofType = CString(" where iPanelType = ") + dec(group);
    // Matches the panels of this type that have at least one insertion. It is used twice below to
    // find those that have none.
    const CString placed =
        CString(
            "Select tblPanel.ixPanel, tblPanel.iPanelType from tblPanel, tblPanelInsertion "
            "where tblPanel.iPanelType = ") +
        dec(group) + " and tblPanel.ixPanel = tblPanelInsertion.ixPanel";
    CStringArray values;
    if (level == 1) {
        SqlQuery("Select * from tblPanel", values, "iPanelType", "iPanelType");
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            expandableChild(kCallout, 2, kDevOneLine, at);
            setCell(at, "sValue", GetPanelTypeName(toInt(values[i])));
            setCell(at, "ixGroup", static_cast<long>(toInt(values[i])));
        }
    } else if (level == 2 && calloutFirst()) {
        SqlQuery(CString("Select * from tblPanel") + ofType, values, "ixPanel", "sDescription");
        for (int i = 0; i < values.GetSize(); ++i) {
            const int at = row + 2 * i + 1;
            const long key = toInt(values[i]);
            // A panel is a device row even though it can be opened. OnButtonQuery depends on that
            // row type to recognise it.
            expandableChild(kDevice, 3, kDevOneLine, at);
            if (pPanel->FindByIx(key)) {
                setCell(at, "sValue", pPanel->GetSDescription());
                setCell(at, "ixList", pPanel->GetIxPanel());
            }
            setCell(at, "ixGroup", static_cast<long>(group));
        }
    } else if (level == 2) {
        const CString both =
            CString("Select * from tblPanel, tblPanelInsertion where tblPanel.iPanelType = ") +
            dec(group) + " and tblPanel.ixPanel = tblPanelInsertion.ixPanel";
        CStringArray drawings;
        SqlQuery(both, drawings, "sDrawing", "sDrawing");
        int at = row + 1;
        for (int d = 0; d < drawings.GetSize(); ++d) {
            SqlQuery(both + " and tblPanelInsertion.sDrawing = " + literal(drawings[d]), values,
                     "iAlignmentPointArea", "iAlignmentPointArea");
            // Each area of a drawing gets a row of its own: drawing "E1" with areas 1 and 2 gives
            // "E1(1)" and "E1(2)". The position runs on across both loops in steps of two, as
            // every row brings a placeholder.
            for (int a = 0; a < values.GetSize(); ++a, at += 2) {
                expandableChild(kDrawing, 3, kDevOneLine, at);
                setCell(at, "sValue", drawings[d] + "(" + values[a] + ")");
                setCell(at, "dwg", drawings[d]);
                setCell(at, "iAPA", values[a]);
                setCell(at, "ixGroup", static_cast<long>(group));
            }
        }
        CStringArray all, inserted;
        SqlQuery(CString("Select * from tblPanel ") + ofType, all, "ixPanel", "ixPanel");
        SqlQuery(placed, inserted, "ixPanel", "ixPanel");
        // Fewer inserted panels than panels of the type means that some have no insertion, and
        // they share one row after the drawings.
        if (inserted.GetSize() < all.GetSize()) {
            expandableChild(kDrawing, 3, kDevOneLine, at);
            setCell(at, "sValue", kNotInserted);
            setCell(at, "ixGroup", static_cast<long>(group));
            setCell(at, "iAPA", -1L);
            // At level 3 the empty drawing leads to the branch that subtracts the inserted panels
            // from all of them.
            setCell(at, "dwg", "");
        }
    } else if (calloutFirst()) {
        CStringArray drawings;
        SqlQuery(CString("Select * from tblPanelInsertion where ixPanel = ") + dec(list), drawings,
                 "sDrawing", "sDrawing");
        // A panel without insertions still gets a row, with its key and area -1, so that it can be
        // queried.
        if (drawings.GetSize() == 0) {
            addRow(kDrawing, 4, kDevOneLine, row + 1);
            setCell(row + 1, "sValue", kNotInserted);
            setCell(row + 1, "ixList", static_cast<long>(list));
            setCell(row + 1, "iAPA", -1L);
        }
        int at = row + 1;
        for (int d = 0; d < drawings.GetSize(); ++d) {
            SqlQuery(CString("Select * from tblPanelInsertion where ixPanel = ") + dec(list) +
                         " and sDrawing = " + literal(drawings[d]),
                     values, "iAlignmentPointArea", "iAlignmentPointArea");
            // These rows are leaves, so the position moves by one. The panel key is copied to each
            // because the row itself names a drawing, not a panel.
            for (int a = 0; a < values.GetSize(); ++a, ++at) {
                addRow(kDrawing, 4, kDevOneLine, at);
                setCell(at, "sValue", drawings[d] + "(" + values[a] + ")");
                setCell(at, "dwg", drawings[d]);
                setCell(at, "iAPA", values[a]);
                setCell(at, "ixGroup", static_cast<long>(group));
                setCell(at, "ixList", static_cast<long>(list));
            }
        }
    } else {
        CStringArray panels;
        if (!dwg.IsEmpty()) {
            SqlQuery(
                CString("Select tblPanelInsertion.ixPanel, tblPanel.iPanelType from "
                        "tblPanelInsertion, tblPanel "
                        "where tblPanelInsertion.sDrawing = ") +
                    literal(dwg) +
                    " and tblPanelInsertion.ixPanel = tblPanel.ixPanel and tblPanel.iPanelType = " +
                    dec(group) + " and tblPanelInsertion.iAlignmentPointArea = " + dec(apa),
                panels, "ixPanel", "iPanelType");
        } else {
            CStringArray all, inserted;
            SqlQuery(CString("Select * from tblPanel ") + ofType, all, "ixPanel", "ixPanel");
            SqlQuery(placed, inserted, "ixPanel", "ixPanel");
            // What is left are the panels of this type with no insertion on any drawing.
            SubtractStringArray(all, inserted, panels);
        }
        for (int i = 0; i < panels.GetSize(); ++i) {
            const int at = row + i + 1;
            const long key = toInt(panels[i]);
            addRow(kDevice, 4, kDevOneLine, at);
            if (pPanel->FindByIx(key)) {
                setCell(at, "sValue", pPanel->GetSDescription());
                setCell(at, "ixList", pPanel->GetIxPanel());
            }
            setCell(at, "ixGroup", static_cast<long>(group));
            // The rows carry the insertion they were found under, or -1 and no drawing, and the
            // worker passes these on to LISP with the panel key.
            if (dwg.IsEmpty()) {
                setCell(at, "iAPA", -1L);
            } else {
                setCell(at, "dwg", dwg);
                setCell(at, "iAPA", static_cast<long>(apa));
            }
        }
    }
    endExpand();
}

// --- The worker ----------------------------------------------------------------------------------

namespace {

// Calls a LISP-layer function with its arguments (integers as short values when they fit, else
// long), releasing its answer unread.
void callLispLayer(const char* name, std::initializer_list<long> numbers,
                   const CString* text = nullptr) {
    // A head on the stack lets the first node be linked like the others. It is not part of the
    // request: the chain passed on and released begins at head.rbnext.
    resbuf head{};
    resbuf* tail = &head;
    auto add = [&tail](resbuf* rb) {
        tail->rbnext = rb;
        tail = rb;
    };
    resbuf* fn = acutNewRb(RTSTR);
    // The name is copied to the heap because releasing the chain also frees its strings; the
    // caller's text must not be handed over.
    fn->resval.rstring = ::strdup(name);
    add(fn);
    for (long n : numbers) {
        // A short holds -32768 to 32767, so 32767 goes out as RTSHORT and 32768 as RTLONG.
        if (n >= -32768 && n <= 32767) {
            resbuf* rb = acutNewRb(RTSHORT);
            rb->resval.rint = static_cast<short>(n);
            add(rb);
        } else {
            resbuf* rb = acutNewRb(RTLONG);
            rb->resval.rlong = n;
            add(rb);
        }
    }
    if (text) {
        resbuf* rb = acutNewRb(RTSTR);
        rb->resval.rstring = ::strdup(text->GetString());
        add(rb);
    }
    resbuf* answer = nullptr;
    acedInvoke(head.rbnext, &answer);
    acutRelRb(answer);
    acutRelRb(head.rbnext);
}

}  // namespace

int lispDoProjectExplorer() {
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    int list = 0, type = 0;
    CString unused;
    // The first three arguments are required. The third has to be read to move the cursor on to
    // the optional ones, though its text is not used.
    if (!getLispInt(cursor, list) || !getLispInt(cursor, type) || !getLispString(cursor, unused))
        return kLispWrongArgumentType;
    // Absent optional arguments keep these values: no insertion area, no drawing.
    int apa = -1;
    CString drawing;
    if (!getLispInt(cursor, apa))
        apa = -1;
    getLispString(cursor, drawing);
    CString path;
    // A fourth text argument names a database to open for this call; without it the application's
    // project database is shown.
    const bool byPath = getLispString(cursor, path);
    // A record key of 1 or more makes the tree look for a device row, anything lower for a
    // callout.
    CString rowType = list < 1 ? "callout" : "device";

    // Set only when this function opens the database itself, so the close at the end leaves the
    // application's database open.
    std::unique_ptr<CProjectDatabase> owned;
    CProjectDatabase* database = nullptr;
    if (byPath) {
        owned = std::make_unique<CProjectDatabase>();
        bool inUse = false;
        if (!owned->Open(path, inUse)) {
            acedRetNil();
            return kLispDone;
        }
        // A database reported as in use is not shown: the user is told, it is closed again and
        // LISP gets nil.
        if (inUse) {
            CWnd* active = CWnd::GetActiveWindow();
            MessageBox(active ? active->GetSafeHwnd() : nullptr,
                       "Database is read-only. Cannot be viewed at this time.", "Quorvane",
                       MB_OK | MB_ICONWARNING);
            if (active)
                active->SetActiveWindow();
            owned->Close();
            acedRetNil();
            return kLispDone;
        }
        database = owned.get();
    } else {
        CApplicationElec* application = getApplication();
        CDrawingData* current = application ? application->GetCurrentDrawing() : nullptr;
        // Comes before the project database is asked for below.
        if (current)
            current->Connect(true);
        database = application ? application->GetProjectDatabase() : nullptr;
        if (!database) {
            acedRetNil();
            return kLispDone;
        }
    }

    int state = IDOK;
    int bCallout = 0;
    {
        // The inner scope destroys the dialog and its tables before the database is closed further
        // down, since the tables hold a pointer to it.
        CResourceOverride resources;
        CDialogProjectExplorerElec dialog(acedGetAcadFrame());
        // The same dialog object runs again after each query. The values read back after a run are
        // set again before the next, which brings the user back to the same row.
        for (;;) {
            dialog.OpenTables(database);
            dialog.SetDevType(type);
            dialog.SetIxList(list);
            dialog.SetIAPA(apa);
            dialog.SetDrawing(drawing);
            dialog.SetRowType(rowType);
            state = checkDialogResult(static_cast<int>(dialog.DoModal()));
            list = dialog.GetIxList();
            const int sch = dialog.GetIxSch();
            type = dialog.GetDevType();
            drawing = dialog.GetDrawing();
            apa = dialog.GetIAPA();
            bCallout = dialog.GetBCallout();
            // The key alone decides the kind of row to select on return, so a group, header or
            // drawing row without a key comes back as a callout.
            rowType = list > 0 ? "device" : "callout";
            if (state == kExplorerQueryRecord) {
                // Panels have a LISP function of their own, which also needs the area and the
                // drawing to tell insertions apart.
                if (type == kDevOneLine)
                    callLispLayer("projectExplorer-query-Elec-panel", {list, apa}, &drawing);
                else
                    callLispLayer("projectExplorer-query-Elec", {list, type});
            } else if (state == kExplorerQueryCallout) {
                if (type == kDevOneLine) {
                    // A panel row: its insertion area when the row carries one (-1 otherwise) and
                    // its drawing, as a query on an insertion sends them.
                    callLispLayer("projectExplorer-query-Elec-panel", {list, apa}, &drawing);
                } else {
                    // Sends the type key, not a record key, because a callout row stands for a
                    // schedule entry and its ixList is 0.
                    callLispLayer("projectExplorer-querySchedule-Elec", {sch, type});
                }
            } else {
                // Exit, Cancel and Find all end here; state tells LISP which result it was.
                break;
            }
        }
        dialog.CloseTables();
    }
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    appendLispKeyLong("state", state, tail);
    appendLispKeyLong("ixL", list, tail);
    appendLispKeyLong("devType", type, tail);
    appendLispKeyLong("iAPA", apa, tail);
    appendLispKeyLong("bCallout", bCallout, tail);
    appendLispKeyString("sDrawing", drawing.GetString(), tail);
    returnLispList(head, tail);
    // Must wait until the dialog and its tables are gone, which the scope above ensures.
    if (owned)
        owned->Close();
    return kLispDone;
}
