/*
 * Fills a grid with the block records of one database table, lets the user edit them and writes
 * the rows back, for eight block dialogs. Each constructor finds its BlockKind by class name and
 * connects the grid notifications. SetUpGrid fixes the columns, LoadGrid copies records into cells
 * through LoadRows, and WriteRows copies cells into records through SaveRows. Cell and SetCell
 * take field names while the notification handlers use column numbers, so the order of the
 * SetUpColumns entries and those numbers must change together. NULL fields get a form the grid can
 * show, such as a placeholder or "Any", and are turned back on saving.
 */
#include "customization/block_dialogs.h"

#include "customization/cell_numbers.h"
#include "host/formatting.h"
#include "host/grid/gridrows.h"
#include "platform/ui/dialog_check.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/winuser.h"

namespace {
// The cast relies on the NMHDR being the start of an NM_GRIDVIEW, as in the label edit
// notifications. The reference points into the sender's structure, so it must not be kept after
// the handler returns.
const NM_GRIDVIEW& gridView(NMHDR* header) {
    return *reinterpret_cast<NM_GRIDVIEW*>(header);
}
const NM_GRIDVIEWTEXT& gridText(NMHDR* header) {
    return *reinterpret_cast<NM_GRIDVIEWTEXT*>(header);
}
// The result is dereferenced unchecked, so className must match an entry of the kind table
// exactly. The constructors pass their own class name as text; renaming a dialog class means
// renaming its entry too.
const BlockKind& kindOf(const char* className) {
    return *findBlockKind(className);
}

// A 3D name cell as stored: NULL for the placeholder (and, where emptyIsNull, an empty text).
template <class SetText, class SetNull>
void store3dName(const CString& cell, bool emptyIsNull, SetText setText, SetNull setNull) {
    // The placeholder becomes NULL in both modes, and the flag settles the empty text: with
    // emptyIsNull false, "" is stored as "", with true as NULL. One of the two callbacks runs per
    // call, so the field is set whatever the cell holds.
    if (isNo3dBlockText(cell) || (emptyIsNull && cell.IsEmpty()))
        setNull();
    else
        setText(cell);
}
}  // namespace

// --- the five plain kinds ------------------------------------------------------------------------

template <class Table, long (Table::*Key)() const>
CPlainBlockDialog<Table, Key>::CPlainBlockDialog(const BlockKind& kind, const CString& folder,
                                                 CWnd* parent)
    : CTableBlockDialog<Table, Key>(kind, folder, parent) {
    this->MapCommonHandlers(true);
    // Columns 3 and 4 are sBlockName and sBlockName3d, counted with the hidden key as column 1.
    // The result 0 lets the edit go on.
    this->onGridNotify(IDC_BLOCK_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        if (nm.iColumn == 3 || nm.iColumn == 4)
            rememberGridCellText(&this->grid, nm.iRow, nm.iColumn, nm.iColumn);
        *result = 0;
    });
    this->onGridNotify(IDC_BLOCK_GRID, GVN_COMBOCHOICE, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEWTEXT& nm = gridText(h);
        if (nm.iColumn == 3 || nm.iColumn == 4)
            browseGridBlockCell(&this->grid, nm.iRow, nm.iColumn, nm.text, this->sBlockFolder,
                                this);
        *result = 0;
    });
}

// LoadGrid and WriteRows address cells by the field names given here, and the order of entries
// gives the column numbers: key 1, sDescription 2, sBlockName 3, sBlockName3d 4. Moving an entry
// therefore means changing the notification handlers too.
template <class Table, long (Table::*Key)() const>
void CPlainBlockDialog<Table, Key>::SetUpGrid() {
    using K = BlockColumn::Kind;
    this->SetUpColumns({{this->kind().keyColumn, "", K::Hidden},
                        {"sDescription", "Description", K::Text},
                        {"sBlockName", "Block Name", K::Block},
                        {"sBlockName3d", Title3d(), K::Block3d},
                        {"bToScale", "To Scale", K::Check},
                        {"bRotate", "Can Rotate", K::Check}});
}

template <class Table, long (Table::*Key)() const>
void CPlainBlockDialog<Table, Key>::LoadGrid() {
    Table& t = *this->pTable;
    // LoadRows puts pTable on a record before each call, so the getters read the record that
    // belongs to this row.
    this->LoadRows([&](int row) {
        CString name3d;
        // has3d keeps NULL apart from an empty text, which name3d alone can't show; Shown3dName
        // needs both to choose the cell text.
        const bool has3d = t.GetSBlockName3d(name3d);
        this->SetCell(row, "sDescription", t.GetSDescription());
        this->SetCell(row, "sBlockName", t.GetSBlockName());
        this->SetCheckCell(row, "bToScale", t.GetBToScale());
        this->SetCheckCell(row, "bRotate", t.GetBRotate());
        this->SetCell(row, "sBlockName3d", this->Shown3dName(has3d, name3d));
    });
    // 2 is the sDescription column; the one-line dialog passes 3, as its hidden bCanDelete column
    // comes first.
    this->FinishLoad(2);
}

// When the lambda runs, SaveRows has already put the record into add or edit mode and set its sort
// order, and it calls Update afterwards, so the lambda just fills in fields. New and existing
// records are treated alike here, so the flag has no name.
template <class Table, long (Table::*Key)() const>
bool CPlainBlockDialog<Table, Key>::WriteRows() {
    Table& t = *this->pTable;
    return this->SaveRows([&](int row, bool) {
        t.SetSDescription(this->Cell(row, "sDescription"));
        t.SetSBlockName(this->Cell(row, "sBlockName"));
        t.SetBToScale(isYesCell(this->Cell(row, "bToScale")));
        t.SetBRotate(isYesCell(this->Cell(row, "bRotate")));
        // An emptied 3D name is kept as an empty text here (the equipment dialog stores NULL).
        store3dName(
            this->Cell(row, "sBlockName3d"), false, [&](const CString& s) { t.SetSBlockName3d(s); },
            [&] { t.SetNullSBlockName3d(); });
    });
}

// The template's bodies are in this source file, so these lines instantiate them for code that
// sees just the header. Each pair of table and key getter must equal the one in the dialog's
// declaration, or a different class is instantiated.
template class CPlainBlockDialog<tblDwgJbox, &tblDwgJbox::GetIxDwgJbox>;
template class CPlainBlockDialog<tblDwgLtg, &tblDwgLtg::GetIxDwgLtg>;
template class CPlainBlockDialog<tblDwgRec, &tblDwgRec::GetIxDwgRec>;
template class CPlainBlockDialog<tblDwgSwitch, &tblDwgSwitch::GetIxDwgSwitch>;
template class CPlainBlockDialog<tblDwgLvd, &tblDwgLvd::GetIxDwgLvd>;

// Defines the runtime class object and, during static initialisation, registers a factory under
// the class's own name. The factory creates the dialog with the folder "blocks/" and no parent.
// Pasting the class name into the registration object's name lets several uses share this source
// file.
#define QV_BLOCK_DIALOG_CLASS(Name)                                          \
    const CRuntimeClass Name::runtimeClass =                                 \
        CRuntimeClass::make<Name>(#Name, &CAcUiDialog::runtimeClass, false); \
    namespace {                                                              \
    const qv::ui::DialogClassRegistration kRegister##Name(#Name, [] {        \
        return std::unique_ptr<CDialog>(new Name(CString("blocks/")));       \
    });                                                                      \
    }

// The class name is turned into text for kindOf, so a class without an entry in the kind table
// can't be built this way. QV_BLOCK_DIALOG_CLASS is expanded here as well and must not be repeated
// for these classes.
#define QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR(Name)               \
    Name::Name(const CString& folder, CWnd* parent)           \
        : CPlainBlockDialog(kindOf(#Name), folder, parent) {} \
    QV_BLOCK_DIALOG_CLASS(Name)

QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR(CDwgJboxCustomization)
QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR(CDwgLtgCustomization)
QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR(CDwgRecCustomization)
QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR(CDwgSwitchCustomization)
QV_PLAIN_BLOCK_DIALOG_CONSTRUCTOR(CDwgLvdCustomization)

// --- equipment connection ----------------------------------------------------------------------

CDwgEquCustomization::CDwgEquCustomization(const CString& folder, CWnd* parent)
    : CTableBlockDialog(kindOf("CDwgEquCustomization"), folder, parent) {
    MapCommonHandlers(true);
    onGridNotify(IDC_BLOCK_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        if (nm.iColumn >= 3 && nm.iColumn <= 6)
            rememberGridCellText(&grid, nm.iRow, nm.iColumn, nm.iColumn);
        *result = 0;
    });
    // A row's lock state depends on column 5, sDisconnectBlockName, so it is worked out again
    // after that cell is edited: entering a name opens the dependent cells, clearing it locks
    // them.
    onGridNotify(IDC_BLOCK_GRID, GVN_ENDLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        if (nm.iColumn == 5)
            UpdateDisconnectCells(nm.iRow);
        *result = 0;
    });
    onGridNotify(IDC_BLOCK_GRID, GVN_COMBOCHOICE, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEWTEXT& nm = gridText(h);
        if (nm.iColumn >= 3 && nm.iColumn <= 6) {
            // The browse comes first because it can change column 5, whose text
            // UpdateDisconnectCells then reads.
            browseGridBlockCell(&grid, nm.iRow, nm.iColumn, nm.text, sBlockFolder, this);
            if (nm.iColumn == 5)
                UpdateDisconnectCells(nm.iRow);
        }
        *result = 0;
    });
}
QV_BLOCK_DIALOG_CLASS(CDwgEquCustomization)

void CDwgEquCustomization::SetUpGrid() {
    using K = BlockColumn::Kind;
    SetUpColumns({{"ixDwgEqu", "", K::Hidden},
                  {"sDescription", "Description", K::Text},
                  {"sBlockName", "2D Block Name", K::Block},
                  {"sBlockName3d", "3D Block Name", K::Block3d},
                  {"sDisconnectBlockName", "Disconnect\nBlock Name", K::Block},
                  {"sDisconnectBlockName3d", "3D Disconnect\nBlock Name", K::Block3d},
                  {"sNema", "NEMA", K::Text},
                  {"bToScale", "To Scale", K::Check},
                  {"bRotate", "Can Rotate", K::Check},
                  {"bRotateDisconnect", "Disconnect\nCan Rotate", K::Check}});
    // Three headings contain a line break, so the header row gets twice the default height and its
    // cells a word-break format.
    grid.SetRowHeight(0, 2 * grid.GetDefCellHeight());
    for (int col = 1; col < grid.GetColumnCount(); ++col)
        grid.SetItemFormat(0, col, gridkit::DT_CENTER | gridkit::DT_WORDBREAK);
}

// Reads the grid cell, not the table, so it works for unsaved edits as well as during loading. The
// columns are sDisconnectBlockName3d (6), sNema (7) and bRotateDisconnect (10). Locking changes
// neither their text nor what WriteRows stores from them.
void CDwgEquCustomization::UpdateDisconnectCells(int row) {
    const bool inUse = !Cell(row, "sDisconnectBlockName").IsEmpty();
    for (int col : {6, 7, 10}) {
        if (inUse) {
            grid.ClearCellReadOnly(row, col);
            grid.SetItemFgColour(row, col, CLR_DEFAULT);
            grid.SetItemBkColour(row, col, CLR_DEFAULT);
        } else {
            grid.SetCellReadOnly(row, col);
            grid.SetItemFgColour(row, col, GetSysColor(COLOR_GRAYTEXT));
            grid.SetItemBkColour(row, col, kGridLineColour);
        }
    }
    grid.RedrawRow(row);
}

void CDwgEquCustomization::LoadGrid() {
    tblDwgEqu& t = *pTable;
    LoadRows([&](int row) {
        SetCell(row, "sDescription", t.GetSDescription());
        SetCell(row, "sBlockName", t.GetSBlockName());
        CString text;
        if (t.GetSDisconnectBlockName(text))
            SetCell(row, "sDisconnectBlockName", text);
        SetCell(row, "sNema", t.GetSNema());
        SetCheckCell(row, "bToScale", t.GetBToScale());
        SetCheckCell(row, "bRotate", t.GetBRotate());
        bool rotate = false;
        if (t.GetBRotateDisconnect(rotate))
            SetCheckCell(row, "bRotateDisconnect", rotate);
        // text is reused for both 3D names, so present must come from the same call that filled
        // it, and each pair must be shown before the next read.
        bool present = t.GetSBlockName3d(text);
        SetCell(row, "sBlockName3d", Shown3dName(present, text));
        present = t.GetSDisconnectBlockName3d(text);
        SetCell(row, "sDisconnectBlockName3d", Shown3dName(present, text));
        // Must follow the setting of sDisconnectBlockName, since the lock depends on that cell. A
        // record with NULL there comes up with columns 6, 7 and 10 locked.
        UpdateDisconnectCells(row);
    });
    FinishLoad(2);
}

bool CDwgEquCustomization::WriteRows() {
    tblDwgEqu& t = *pTable;
    return SaveRows([&](int row, bool) {
        t.SetSDescription(Cell(row, "sDescription"));
        t.SetSBlockName(Cell(row, "sBlockName"));
        const CString disconnect = Cell(row, "sDisconnectBlockName");
        if (disconnect.IsEmpty())
            t.SetNullSDisconnectBlockName();
        else
            t.SetSDisconnectBlockName(disconnect);
        t.SetSNema(Cell(row, "sNema"));
        t.SetBToScale(isYesCell(Cell(row, "bToScale")));
        t.SetBRotate(isYesCell(Cell(row, "bRotate")));
        t.SetBRotateDisconnect(isYesCell(Cell(row, "bRotateDisconnect")));
        store3dName(
            Cell(row, "sBlockName3d"), true, [&](const CString& s) { t.SetSBlockName3d(s); },
            [&] { t.SetNullSBlockName3d(); });
        store3dName(
            Cell(row, "sDisconnectBlockName3d"), true,
            [&](const CString& s) { t.SetSDisconnectBlockName3d(s); },
            [&] { t.SetNullSDisconnectBlockName3d(); });
    });
}

// --- one-line diagram blocks --------------------------------------------------------------------

namespace {
// Apart from Yes and No, these names must match deviceTypeMap letter for letter, because they are
// turned into codes by comparing text. Their order is free: "Switchboard" stands fourth but has
// code 9.
constexpr const char* kOneLineDeviceChoices =
    "Yes|No|Panel|Switchboard|Transformer|Wireway|Bus Gutter|Breaker|UPS|Motor Control "
    "Center|Generator|Transfer Switch|Low Voltage Panel";

// Walks the map in rising code order and returns the first exact match, so "UPS" gives 5. A text
// that isn't in the map gives 100, the code both maps use for no particular device.
long codeFromName(const std::map<long, CString>& map, const CString& name) {
    for (const auto& [code, text] : map)
        if (text == name)
            return code;
    return 100;
}
// Uses find because the index operator would insert missing codes and doesn't exist for a const
// map. An unknown code such as 11 gives an empty text.
CString nameFromCode(const std::map<long, CString>& map, long code) {
    auto it = map.find(code);
    return it == map.end() ? CString() : it->second;
}
}  // namespace

CDwgOneLineCustomization::CDwgOneLineCustomization(const CString& folder, CWnd* parent)
    : CTableBlockDialog(kindOf("CDwgOneLineCustomization"), folder, parent) {
    MapCommonHandlers(true);
    // One lambda serves both the start and the end of an edit. Column 2 is the hidden bCanDelete
    // cell, loaded as "1" or "0"; with "0" the description in column 3 is fixed, and -1 refuses
    // the edit at either stage.
    auto labelEdit = [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        *result = 0;
        if (nm.iColumn == 4 || nm.iColumn == 5)
            rememberGridCellText(&grid, nm.iRow, nm.iColumn, nm.iColumn);
        if (nm.iColumn == 3 && grid.GetItemText(nm.iRow, 2) == "0")
            *result = -1;
    };
    onGridNotify(IDC_BLOCK_GRID, GVN_BEGINLABELEDIT, labelEdit);
    onGridNotify(IDC_BLOCK_GRID, GVN_ENDLABELEDIT, labelEdit);
    onGridNotify(IDC_BLOCK_GRID, GVN_COMBOCHOICE, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEWTEXT& nm = gridText(h);
        if (nm.iColumn == 4)
            browseGridBlockCell(&grid, nm.iRow, nm.iColumn, nm.text, sBlockFolder, this);
        else if (nm.iColumn == 5)
            browseGridSlideCell(&grid, nm.iRow, nm.iColumn, nm.text, sBlockFolder, this);
        *result = 0;
    });
}
QV_BLOCK_DIALOG_CLASS(CDwgOneLineCustomization)

BOOL CDwgOneLineCustomization::OnInitDialog() {
    // LoadGrid turns codes into names through this map, so it is filled before the base
    // initialisation, ready for a load that happens there.
    FillDeviceTypeMap();
    return CTableBlockDialog::OnInitDialog();
}

void CDwgOneLineCustomization::FillDeviceTypeMap() {
    // These codes are the values kept in iOneLineDeviceDefault, so changing one would give saved
    // records a different name. Code 100 has an empty name here.
    deviceTypeMap = {{0, "Panel"},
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

long CDwgOneLineCustomization::DeviceTypeCodeFromName(const CString& name) const {
    return codeFromName(deviceTypeMap, name);
}

CString CDwgOneLineCustomization::DeviceTypeNameFromCode(long code) const {
    return nameFromCode(deviceTypeMap, code);
}

void CDwgOneLineCustomization::SetUpGrid() {
    using K = BlockColumn::Kind;
    // The hidden bCanDelete in column 2 moves the description to 3 and the block and image names
    // to 4 and 5. Hidden cells still take part in loading and saving: bCanRotate passes through
    // column 6 and back to the record.
    SetUpColumns(
        {{"ixDwgOneLine", "ixDwgOneLine", K::Hidden},
         {"bCanDelete", "bCanDelete", K::Hidden},
         {"sDescription", "Description", K::Text},
         {"sBlockName", "Block Name", K::Block},
         {"sImageName", "Image Name", K::Block},
         {"bCanRotate", "Can Rotate", K::Hidden},
         {"iOneLineDeviceDefault", "One-Line Device", K::Choice, kOneLineDeviceChoices},
         {"sBranchCircuitDeviceDefault", "Branch Circuit Device", K::Choice, "Yes|No|Equipment"},
         {"bWireBlock", "Feeder Block", K::Check}});
}

// Takes the delete flag from pTable's current record, not from the grid, so the table must be on
// this row's record, as it is inside LoadRows. The grey is just a sign; the label edit handler
// refuses the change.
void CDwgOneLineCustomization::ColorDescriptionCell(int row) {
    if (!pTable->GetBCanDelete()) {
        grid.SetItemFgColour(row, 3, GetSysColor(COLOR_GRAYTEXT));
        grid.SetItemBkColour(row, 3, kGridLineColour);
    } else {
        grid.SetItemFgColour(row, 3, CLR_DEFAULT);
        grid.SetItemBkColour(row, 3, CLR_DEFAULT);
    }
    grid.RedrawRow(row);
}

void CDwgOneLineCustomization::LoadGrid() {
    tblDwgOneLine& t = *pTable;
    LoadRows([&](int row) {
        SetCell(row, "bCanDelete", t.GetBCanDelete() ? "1" : "0");
        SetCell(row, "sDescription", t.GetSDescription());
        CString text;
        if (t.GetSBlockName(text))
            SetCell(row, "sBlockName", text);
        SetCell(row, "sImageName", t.GetSImageName());
        SetCell(row, "bCanRotate", t.GetBCanRotate() ? "1" : "0");
        // A stored code overrides the plain answer. With the code NULL and the flag true the cell
        // shows "Yes"; with code 5 it shows "UPS", whatever the flag says.
        CString device = t.GetBOneLineDevice() ? "Yes" : "No";
        long code = 0;
        if (t.GetIOneLineDeviceDefault(code))
            device = DeviceTypeNameFromCode(code);
        SetCell(row, "iOneLineDeviceDefault", device);
        CString branch = t.GetBBranchCircuitDevice() ? "Yes" : "No";
        if (t.GetSBranchCircuitDeviceDefault(text) && text == "EQU")
            branch = "Equipment";
        SetCell(row, "sBranchCircuitDeviceDefault", branch);
        SetCheckCell(row, "bWireBlock", t.GetBWireBlock());
        ColorDescriptionCell(row);
    });
    FinishLoad(3);
}

// FindKey moves pTable to the row's record, so it has to run before GetBCanDelete, and the table
// stays there afterwards. A row whose key isn't found counts as unprotected.
bool CDwgOneLineCustomization::IsProtectedRow(int row) {
    return FindKey(KeyOfRow(row)) && !pTable->GetBCanDelete();
}

bool CDwgOneLineCustomization::WriteRows() {
    tblDwgOneLine& t = *pTable;
    return SaveRows([&](int row, bool isNew) {
        if (isNew)
            t.SetBCanDelete(true);
        // A protected row keeps its stored description.
        if (isNew || t.GetBCanDelete())
            t.SetSDescription(Cell(row, "sDescription"));
        t.SetSBlockName(Cell(row, "sBlockName"));
        t.SetSImageName(Cell(row, "sImageName"));
        t.SetBCanRotate(isYesCell(Cell(row, "bCanRotate")));
        const CString device = Cell(row, "iOneLineDeviceDefault");
        // "No" clears both the flag and the code, while a device name sets both: "UPS" stores true
        // and 5.
        if (device == "No") {
            t.SetBOneLineDevice(false);
            t.SetNullIOneLineDeviceDefault();
        } else {
            t.SetBOneLineDevice(true);
            const long code = DeviceTypeCodeFromName(device);
            if (code != 100)
                t.SetIOneLineDeviceDefault(code);
        }
        const CString branch = Cell(row, "sBranchCircuitDeviceDefault");
        // Three choices share two fields: "No" stores false and NULL, "Yes" true and NULL,
        // "Equipment" true and "EQU". LoadGrid reverses this.
        t.SetBBranchCircuitDevice(branch != "No");
        if (branch == "Equipment")
            t.SetSBranchCircuitDeviceDefault("EQU");
        else
            t.SetNullSBranchCircuitDeviceDefault();
        t.SetBWireBlock(isYesCell(Cell(row, "bWireBlock")));
    });
}

// --- one-line plan view blocks -----------------------------------------------------------------

namespace {
constexpr const char* kPanelTypeChoices =
    "Any|Bus Gutter|Enclosed Breaker|Generator|Motor Control Center|Panel|Switchboard|Transfer "
    "Switch|Transformer|UPS|Wireway|Low Voltage Panel";
// LoadGrid and WriteRows repeat these texts as literals, so a new wording has to be changed in all
// three places.
constexpr const char* kCustomSizeChoices = "No|Yes, Elevation at Top|Yes, Elevation at Bottom";
// Grid columns of iPanelType, iDefaultPanelType and dMaxKVA. Each is the entry's position in
// SetUpColumns with the hidden key as 1, so a column added before them shifts these numbers.
constexpr int kPanelTypeColumn = 8;
constexpr int kPanelDefaultColumn = 9;
constexpr int kMaxKvaColumn = 11;
}  // namespace

CDwgPanelCustomization::CDwgPanelCustomization(const CString& folder, CWnd* parent)
    : CTableBlockDialog(kindOf("CDwgPanelCustomization"), folder, parent) {
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    onButtonClicked(IDC_BLOCK_DELETE, [this] { OnButtonDelete(); });
    onButtonClicked(IDC_BLOCK_NEW, [this] { OnButtonNewPanel(); });
    onButtonClicked(IDC_BLOCK_SORT, [this] {
        // Sorted without a redraw.
        grid.SortTextItemsByName("sDescription", TRUE, 0);
    });
    onButtonClicked(IDC_BLOCK_MOVE_UP, [this] { OnButtonMoveUp(); });
    onButtonClicked(IDC_BLOCK_MOVE_DOWN, [this] { OnButtonMoveDown(); });
    onGridNotify(IDC_BLOCK_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        // Kept for whichever column is edited; the end handler uses it to bring back a kVA text it
        // refuses.
        sEditStartText = grid.GetItemText(nm.iRow, nm.iColumn);
        if (nm.iColumn == 3 || nm.iColumn == 4)
            rememberGridCellText(&grid, nm.iRow, nm.iColumn, nm.iColumn);
        *result = 0;
    });
    onGridNotify(IDC_BLOCK_GRID, GVN_ENDLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        *result = 0;
        // Other rows with the same device type lose their default mark: with "UPS" in rows 2 and
        // 5, an edit of this column in row 5 sets row 2 to "0". Rows of other types keep theirs.
        if (nm.iColumn == kPanelDefaultColumn) {
            const CString type = grid.GetItemText(nm.iRow, kPanelTypeColumn);
            if (!type.IsEmpty()) {
                for (int row = 1; row < grid.GetRowCount(); ++row)
                    if (row != nm.iRow && grid.GetItemText(row, kPanelTypeColumn) == type)
                        grid.SetItemText(row, kPanelDefaultColumn, "0");
            }
        } else if (nm.iColumn == kMaxKvaColumn) {
            const CString text = grid.GetItemText(nm.iRow, nm.iColumn);
            // A null result means the text is accepted. Uniqueness is tested after that and just
            // for a text that isn't empty, so several rows may leave the maximum kVA blank.
            const char* refused = refusedRealText(text);
            if (!refused && !text.IsEmpty() && IsMaxKvaInOtherRow(nm.iRow, text))
                refused = "Maxium kVA must be unique.";
            // The earlier text goes back before the cell is reopened, so the user resumes from the
            // value the edit began with and the refused one doesn't stay in the grid.
            if (refused) {
                MessageBox(refused, "Quorvane Electrical", MB_OK | MB_ICONINFORMATION);
                SetActiveWindow();
                grid.SetItemText(nm.iRow, nm.iColumn, sEditStartText);
                grid.SetFocusCell(nm.iRow, nm.iColumn);
                grid.EditFocusCell();
            }
        }
        grid.Refresh();
    });
    onGridNotify(IDC_BLOCK_GRID, GVN_COMBOCHOICE, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEWTEXT& nm = gridText(h);
        if (nm.iColumn == 3 || nm.iColumn == 4)
            browseGridBlockCell(&grid, nm.iRow, nm.iColumn, nm.text, sBlockFolder, this);
        *result = 0;
    });
}
QV_BLOCK_DIALOG_CLASS(CDwgPanelCustomization)

BOOL CDwgPanelCustomization::OnInitDialog() {
    FillDeviceTypeMap();
    return CTableBlockDialog::OnInitDialog();
}

void CDwgPanelCustomization::FillDeviceTypeMap() {
    // Differs from the one-line diagram map in two names: code 4 is "Enclosed Breaker" and code
    // 100 is "Any". WriteRows stores "Any" as NULL, not as 100.
    deviceTypeMap = {{0, "Panel"},           {1, "Transformer"},        {2, "Wireway"},
                     {3, "Bus Gutter"},      {4, "Enclosed Breaker"},   {5, "UPS"},
                     {6, "Transfer Switch"}, {7, "Generator"},          {8, "Motor Control Center"},
                     {9, "Switchboard"},     {10, "Low Voltage Panel"}, {100, "Any"}};
}

long CDwgPanelCustomization::DeviceTypeCodeFromName(const CString& name) const {
    return codeFromName(deviceTypeMap, name);
}

CString CDwgPanelCustomization::DeviceTypeNameFromCode(long code) const {
    return nameFromCode(deviceTypeMap, code);
}

// Row 0 is the header, and the edited row is left out because its own text would match.
bool CDwgPanelCustomization::IsMaxKvaInOtherRow(int row, const CString& text) const {
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (r != row && grid.GetItemText(r, kMaxKvaColumn) == text)
            return true;
    return false;
}

void CDwgPanelCustomization::SetUpGrid() {
    using K = BlockColumn::Kind;
    SetUpColumns({{"ixDwgPanel", "ixDwgPanel", K::Hidden},
                  {"sDescription", "Description", K::Text},
                  {"sBlockName", "Block Name", K::Block},
                  {"sBlockName3d", "3D Block Name", K::Block3d},
                  {"bToScale", "To Scale", K::Check},
                  {"bRotate", "Can Rotate", K::Check},
                  {"bIncludeAccess", "Include Access", K::Check},
                  {"iPanelType", "One-Line Device Type", K::Choice, kPanelTypeChoices},
                  {"iDefaultPanelType", "Default", K::Check},
                  {"iCustomSize", "Custom Size", K::Choice, kCustomSizeChoices},
                  {"dMaxKVA", "Maximum Transformer KVA", K::Text}});
}

void CDwgPanelCustomization::LoadGrid() {
    tblDwgPanel& t = *pTable;
    LoadRows([&](int row) {
        SetCell(row, "sDescription", t.GetSDescription());
        SetCell(row, "sBlockName", t.GetSBlockName());
        CString name3d;
        const bool has3d = t.GetSBlockName3d(name3d);
        SetCell(row, "sBlockName3d", Shown3dName(has3d, name3d));
        SetCheckCell(row, "bToScale", t.GetBToScale());
        SetCheckCell(row, "bRotate", t.GetBRotate());
        SetCheckCell(row, "bIncludeAccess", t.GetBIncludeAccess());
        // Starts unchecked; "-1" replaces it when the record has both a panel type and a default
        // type. Just the presence of the default counts, since WriteRows puts the same code in
        // both fields.
        SetCell(row, "iDefaultPanelType", "0");
        long type = 0, defaultType = 0;
        if (t.GetIPanelType(type)) {
            SetCell(row, "iPanelType", DeviceTypeNameFromCode(type));
            if (t.GetIDefaultPanelType(defaultType))
                SetCell(row, "iDefaultPanelType", "-1");
        } else {
            SetCell(row, "iPanelType", "Any");
        }
        long size = 0;
        t.GetICustomSize(size);
        SetCell(row, "iCustomSize",
                size == 1   ? "Yes, Elevation at Top"
                : size == 2 ? "Yes, Elevation at Bottom"
                            : "No");
        double kva = 0;
        SetCell(row, "dMaxKVA", t.GetDMaxKVA(kva) ? formatDecimal(kva, 2, true) : CString());
    });
    FinishLoad(2);
}

// The base handler runs first, so the last row is the new one. Uniqueness is tested when an edit
// of the kVA cell ends, and a copied value goes through no such edit, so the cell is blanked here.
void CDwgPanelCustomization::OnButtonNewPanel() {
    OnButtonNew();
    // The copy of the row above never repeats its maximum kVA.
    grid.SetItemText(grid.GetRowCount() - 1, kMaxKvaColumn, "");
}

bool CDwgPanelCustomization::WriteRows() {
    tblDwgPanel& t = *pTable;
    return SaveRows([&](int row, bool) {
        t.SetSDescription(Cell(row, "sDescription"));
        t.SetSBlockName(Cell(row, "sBlockName"));
        t.SetBToScale(isYesCell(Cell(row, "bToScale")));
        t.SetBRotate(isYesCell(Cell(row, "bRotate")));
        t.SetBIncludeAccess(isYesCell(Cell(row, "bIncludeAccess")));
        // Both fields are cleared first, so a record changed to "Any" doesn't keep its earlier
        // type. "UPS" with "-1" stores 5 in both fields; "Any" leaves both NULL, even with the
        // default checked.
        t.SetNullIPanelType();
        t.SetNullIDefaultPanelType();
        const long code = DeviceTypeCodeFromName(Cell(row, "iPanelType"));
        if (code != 100) {
            t.SetIPanelType(code);
            if (Cell(row, "iDefaultPanelType") == "-1")
                t.SetIDefaultPanelType(code);
        }
        const CString size = Cell(row, "iCustomSize");
        t.SetICustomSize(size == "Yes, Elevation at Bottom" ? 2
                         : size == "Yes, Elevation at Top"  ? 1
                                                            : 0);
        const CString kva = Cell(row, "dMaxKVA");
        if (kva.IsEmpty())
            t.SetNullDMaxKVA();
        else
            t.SetDMaxKVA(realCellValue(kva));
        store3dName(
            Cell(row, "sBlockName3d"), false, [&](const CString& s) { t.SetSBlockName3d(s); },
            [&] { t.SetNullSBlockName3d(); });
    });
}
