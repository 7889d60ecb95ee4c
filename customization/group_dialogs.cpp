/*
 * Edits raceway groups in a grid that serves as the working copy until OK. One template does the
 * work for both tables, with a GroupKind supplying the texts, control numbers and LISP function
 * names. Loading fills the rows in sort order; New, Delete, Move and renaming change only the grid
 * and the list of deleted keys. OK writes the rows in one transaction and then makes the LISP
 * calls that delete and fill groups. SetDatabase must run before the dialog opens, because loading
 * reads through the table object it creates.
 */
#include "customization/group_dialogs.h"

#include "customization/customization_database.h"

#include <cstdlib>

#include "database/ProjectDatabase.h"
#include "database/tables/tblCableTrayGroup.h"
#include "database/tables/tblConduit3dGroup.h"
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

// Only the name column is shown; the key, order and mimic columns are hidden and carry each row's
// state with it.
constexpr int kKeyCol = 1;
constexpr int kOrderCol = 2;
constexpr int kNameCol = 3;
constexpr int kMimicCol = 4;
// Stands in the key column of a row that has no record yet. As a number it would read as 0, so
// code that needs a key compares the text with this first.
constexpr const char* kNewKey = "NEW";
constexpr const char* kCaption = "Quorvane Electrical";

// The query ends just before the key, which IsGroupInUse appends: key 7 gives "... where
// ixCableTrayGroup = 7".
const GroupKind kCableTrayGroups{2006,
                                 "qv_elec:CableTrayGroup",
                                 1038,
                                 1039,
                                 1040,
                                 1041,
                                 "tblCableTrayGroup",
                                 "ixCableTrayGroup",
                                 "ixCableTrayGroupMimic",
                                 "select ixCableTray from tblCableTray where ixCableTrayGroup = ",
                                 "New Cable Tray Group ",
                                 "cabletray-createCableTrayGroup-chooseMimic",
                                 "cabletray-deleteCableTrayGroup",
                                 "cableTray-newCableTrayGroup",
                                 "Selected cable tray group is in use and cannot be deleted.",
                                 "The last cable tray group cannot be deleted."};

const GroupKind kConduitGroups{2005,
                               "qv_elec:ConduitGroup",
                               1107,
                               1108,
                               1109,
                               1110,
                               "tblConduit3dGroup",
                               "ixConduit3dGroup",
                               "ixConduit3dGroupMimic",
                               "select ixConduit3d from tblConduit3d where ixConduit3dGroup = ",
                               "New Conduit Group ",
                               "conduit-createConduit3dGroup-chooseMimic",
                               "conduit-deleteConduit3dGroup",
                               "conduit-newConduit3dGroup",
                               "Selected conduit group is in use and cannot be deleted.",
                               "The last conduit group cannot be deleted."};

// These overloads give the template one name for the key, since the two tables' getters are named
// differently.
long groupKey(const tblCableTrayGroup& t) {
    return t.GetIxCableTrayGroup();
}
long groupKey(const tblConduit3dGroup& t) {
    return t.GetIxConduit3dGroup();
}

// Takes a single buffer: tail becomes rb itself, so the next append would overwrite the link to
// anything already chained behind it.
void appendRb(resbuf*& tail, resbuf* rb) {
    tail->rbnext = rb;
    tail = rb;
}
resbuf* longRb(long value) {
    resbuf* rb = acutNewRb(RTLONG);
    rb->resval.rlong = value;
    return rb;
}
}  // namespace

// kind_ is a reference, so the GroupKind must outlive the dialog; the two constants above last for
// the whole program.
template <class Table>
CRacewayGroupDialog<Table>::CRacewayGroupDialog(const GroupKind& kind, CWnd* parent)
    : CAcUiDialog(kind.resourceId, parent, nullptr), kind_(kind) {
    onButtonClicked(kind.newButton, [this] { OnButtonNew(); });
    onButtonClicked(kind.deleteButton, [this] { OnButtonDelete(); });
    onButtonClicked(kind.moveUpButton, [this] { OnButtonMove(true); });
    onButtonClicked(kind.moveDownButton, [this] { OnButtonMove(false); });
    onButtonClicked(IDC_GROUP_OK, [this] { OnButtonOk(); });
    // Cancel ends the run through the host's OK step without saving.
    onButtonClicked(IDC_GROUP_CANCEL, [this] { CAcUiDialog::OnOK(); });
    onGridNotify(IDC_GROUP_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const auto& nm = *reinterpret_cast<NM_GRIDVIEW*>(h);
        OnBeginEdit(nm.iRow, nm.iColumn);
        *result = 0;
    });
    onGridNotify(IDC_GROUP_GRID, GVN_ENDLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const auto& nm = *reinterpret_cast<NM_GRIDVIEW*>(h);
        OnEndEdit(nm.iRow, nm.iColumn);
        *result = 0;
    });
    onGridNotify(IDC_GROUP_GRID, GVN_SELCHANGED, [this](NMHDR*, LRESULT* result) {
        OnSelChanged();
        *result = 0;
    });
}

template <class Table>
CRacewayGroupDialog<Table>::~CRacewayGroupDialog() = default;

template <class Table>
bool CRacewayGroupDialog<Table>::SetDatabase(CProjectDatabase* db, bool standardsDb) {
    pDatabase = db;
    bStandardsDb = standardsDb;
    pTable = std::make_unique<Table>(standardsDb, db);
    return true;
}

// Called after the modal run and before the database is closed, so the table object does not
// outlast the database it was built on.
template <class Table>
void CRacewayGroupDialog<Table>::ReleaseTable() {
    pTable.reset();
}

template <class Table>
void CRacewayGroupDialog<Table>::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_GROUP_GRID, grid);
}

template <class Table>
BOOL CRacewayGroupDialog<Table>::OnInitDialog() {
    SetDialogName(kind_.dialogName);
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    CAcUiDialog::OnInitDialog();
    // The numbers are percentages of the dialog's growth. When it becomes 40 pixels wider, the
    // grid widens by 40, the side buttons move 40, and OK and Cancel move 20, which keeps that
    // pair centred.
    const DLGCTLINFO rules[] = {
        {IDC_GROUP_GRID, ELASTICX, 100},
        {IDC_GROUP_GRID, ELASTICY, 100},
        {IDC_GROUP_OK, MOVEX, 50},
        {IDC_GROUP_OK, MOVEY, 100},
        {IDC_GROUP_CANCEL, MOVEX, 50},
        {IDC_GROUP_CANCEL, MOVEY, 100},
        {static_cast<DWORD>(kind_.newButton), MOVEX, 100},
        {static_cast<DWORD>(kind_.deleteButton), MOVEX, 100},
        {static_cast<DWORD>(kind_.moveUpButton), MOVEX, 100},
        {static_cast<DWORD>(kind_.moveUpButton), MOVEY, 50},
        {static_cast<DWORD>(kind_.moveDownButton), MOVEX, 100},
        {static_cast<DWORD>(kind_.moveDownButton), MOVEY, 50},
    };
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    SetUpGrid();
    // The load runs inside rowLoad so that a read failure is remembered and OK can refuse to write
    // a partial list.
    rowLoad.load([this] { LoadGrid(); });
    return TRUE;
}

template <class Table>
void CRacewayGroupDialog<Table>::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

template <class Table>
void CRacewayGroupDialog<Table>::SetUpGrid() {
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    grid.SetRowCount(1);
    const char* headers[] = {"", kind_.keyColumn, "iSortOrder", "Name", kind_.mimicColumn};
    const char* names[] = {"", kind_.keyColumn, "iSortOrder", "sName", kind_.mimicColumn};
    for (int col = 1; col < 5; ++col) {
        grid.SetItemText(0, col, headers[col]);
        grid.SetColumnName(col, names[col]);
    }
    // Width 0 hides a column but its text can still be read and written.
    for (int col : {0, kKeyCol, kOrderCol, kMimicCol}) grid.SetColumnWidth(col, 0);
}

template <class Table>
void CRacewayGroupDialog<Table>::LoadGrid() {
    // The index makes the rows arrive in sort order, so grid position stands for the group's order
    // from here on.
    pTable->SetCurrentIndex("iSortOrder");
    // The mimic cell stays empty for a stored group; only rows added by New fill it.
    for (pTable->MoveFirst(); !pTable->IsEOF(); pTable->MoveNext()) {
        const int row = grid.InsertRow(nullptr);
        grid.SetItemText(row, kNameCol, pTable->GetSName());
        grid.SetItemText(row, kKeyCol, formatLong(groupKey(*pTable)));
        grid.SetItemText(row, kOrderCol, formatLong(pTable->GetISortOrder()));
    }
    grid.AutoSizeColumn(kNameCol);
    // The header is counted as a row, so a count of 1 means there are no groups.
    if (grid.GetRowCount() > 1)
        grid.SetFocusCell(1, kNameCol);
}

template <class Table>
long CRacewayGroupDialog<Table>::keyOf(int row) const {
    // Meant for stored rows: a new row's key text is no number and gives 0.
    return std::atol(grid.GetItemText(row, kKeyCol).GetString());
}

template <class Table>
bool CRacewayGroupDialog<Table>::IsGroupInUse(int key) {
    // A standards database is not checked for use, so there only the copy and last-group rules can
    // stop a deletion.
    if (bStandardsDb)
        return false;
    VARIANT rows;
    return pDatabase->QueryRows(CString(kind_.inUseQuery) + formatInt(key), rows) &&
           rows.vt != VT_EMPTY;
}

template <class Table>
CString CRacewayGroupDialog<Table>::MakeNewGroupName() const {
    // Takes the lowest free number: with 1 and 3 in use, the result ends in 2. Row 0 is the header
    // and is not compared.
    for (int n = 1;; ++n) {
        const CString name = CString(kind_.newGroupName) + formatInt(n);
        bool used = false;
        for (int row = 1; row < grid.GetRowCount() && !used; ++row)
            used = grid.GetItemText(row, kNameCol) == name;
        if (!used)
            return name;
    }
}

template <class Table>
CString CRacewayGroupDialog<Table>::MakeCopyName(long mimic) const {
    // Finds the copied group by key, then numbers its name. Copying "Power" gives "Power (Copy
    // 1)", or "Power (Copy 2)" when the first is taken. New rows cannot match here, as their key
    // text is not a number. If no row has the key, the name is empty.
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        if (grid.GetItemText(row, kKeyCol) != formatLong(mimic))
            continue;
        const CString base = grid.GetItemText(row, kNameCol);
        for (int j = 1;; ++j) {
            const CString name = base + " (Copy " + formatInt(j) + ")";
            bool used = false;
            for (int r = 1; r < grid.GetRowCount() && !used; ++r)
                used = grid.GetItemText(r, kNameCol) == name;
            if (!used)
                return name;
        }
    }
    return CString();
}

template <class Table>
void CRacewayGroupDialog<Table>::OnBeginEdit(int row, int col) {
    // Starting an edit clears an earlier refusal, and the cell is remembered so that OnSelChanged
    // can return to it.
    bDuplicateRefused = false;
    nEditRow = row;
    nEditColumn = col;
    if (col == kNameCol)
        sOldName = grid.GetItemText(row, col);
}

template <class Table>
void CRacewayGroupDialog<Table>::OnEndEdit(int row, int col) {
    if (col != kNameCol)
        return;
    CString text = grid.GetItemText(row, col);
    if (text == sOldName)
        return;
    // The old name goes back before the search, otherwise the edited row would match its own new
    // text. It also remains in the cell if the new name turns out to be a duplicate.
    grid.SetItemText(row, col, sOldName);
    text.TrimRight();
    bool duplicate = false;
    // The comparison is exact, so names that differ only in case count as different.
    for (int r = 1; r < grid.GetRowCount() && !duplicate; ++r)
        duplicate = grid.GetItemText(r, kNameCol) == text;
    if (!duplicate) {
        grid.SetItemText(row, col, text);
        return;
    }
    MessageBox("Duplicate names are not allowed.", kCaption, MB_OK);
    SetActiveWindow();
    // Set for a selection change that follows the refusal: OnSelChanged then brings the focus back
    // to the refused cell.
    bDuplicateRefused = true;
    grid.SetFocusCell(row, col);
    grid.EditFocusCell();
}

template <class Table>
void CRacewayGroupDialog<Table>::OnSelChanged() {
    if (!bDuplicateRefused)
        return;
    // Cleared before the focus is moved, so that a selection change caused by SetFocusCell returns
    // at the check above instead of repeating the move.
    bDuplicateRefused = false;
    grid.SetFocusCell(nEditRow, nEditColumn);
}

template <class Table>
void CRacewayGroupDialog<Table>::OnButtonMove(bool up) {
    const int row = grid.GetFocusRow();
    const int other = up ? row - 1 : row + 1;
    // Row 0 is the header, so the first group cannot move up, nor the last one down.
    if (row < 1 || other < 1 || other >= grid.GetRowCount())
        return;
    // All columns are swapped, hidden ones included, so a group's key and its copied group travel
    // with its name.
    for (int col = 0; col < 5; ++col) {
        const CString a = grid.GetItemText(row, col);
        grid.SetItemText(row, col, grid.GetItemText(other, col));
        grid.SetItemText(other, col, a);
    }
    grid.SetFocusCell(other, kNameCol);
    grid.Refresh();
}

template <class Table>
void CRacewayGroupDialog<Table>::OnButtonNew() {
    const int last = grid.GetRowCount() - 1;
    // One more than the last row's order, so 4 gives 5, and 0 for an empty list. This is only a
    // cell value: OK writes the row's position instead.
    const long order = last >= 1 ? std::atol(grid.GetItemText(last, kOrderCol).GetString()) + 1 : 0;
    const int row = grid.InsertRow(nullptr);
    // The row gets a provisional name before the LISP call, because the list sent there includes
    // this row.
    grid.SetItemText(row, kNameCol, MakeNewGroupName());
    grid.SetFocusCell(row, kNameCol);

    // (chooseMimic (deleted ...) ((name . key) ...))
    resbuf* call = acutBuildList(RTSTR, kind_.chooseMimic, RTLB, 0);
    // The built list has two buffers, the function name and an opening parenthesis. The tail
    // starts at the second, so the deleted keys land inside that inner list.
    resbuf* tail = call->rbnext;
    for (long key : deletedGroups) appendRb(tail, longRb(key));
    appendRb(tail, acutNewRb(RTLE));
    appendRb(tail, acutNewRb(RTLB));
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        const CString keyText = grid.GetItemText(r, kKeyCol);
        long key = 0;
        // A new row has no key of its own, so it is sent with the key of the group it copies. If
        // key 7 was copied as "Power (Copy 1)", choosing either row gives 7. The row being added
        // is sent with 0.
        if (r != row)
            key = keyText == kNewKey ? std::atol(grid.GetItemText(r, kMimicCol).GetString())
                                     : std::atol(keyText.GetString());
        appendRb(tail, acutNewRb(RTLB));
        resbuf* name = acutBuildList(RTSTR, grid.GetItemText(r, kNameCol).GetString(), 0);
        appendRb(tail, name);
        appendRb(tail, acutNewRb(RTDOTE));
        appendRb(tail, longRb(key));
        appendRb(tail, acutNewRb(RTLE));
    }
    appendRb(tail, acutNewRb(RTLE));
    // The dialog is disabled while LISP asks for the group to copy, so the grid cannot be changed
    // by the user during the call.
    EnableWindow(FALSE);
    resbuf* answer = invokeLisp(call);
    EnableWindow(TRUE);
    SetActiveWindow();
    // LISP may answer with a 16-bit or a 32-bit integer. Any other answer, or none, counts as no
    // choice and takes the new row away again.
    const bool chosen = answer && (answer->restype == RTSHORT || answer->restype == RTLONG);
    const long mimic = !chosen                      ? 0
                       : answer->restype == RTSHORT ? answer->resval.rint
                                                    : answer->resval.rlong;
    // Released only after the number has been copied out of it.
    acutRelRb(answer);
    if (chosen) {
        grid.SetItemText(row, kMimicCol, formatLong(mimic));
        grid.SetItemText(row, kOrderCol, formatLong(order));
        grid.SetItemText(row, kKeyCol, kNewKey);
        // Replaces the provisional name with one based on the copied group, and the cell is then
        // opened for editing so the user can change it at once.
        grid.SetItemText(row, kNameCol, MakeCopyName(mimic));
        grid.SetFocusCell(row, kNameCol);
        grid.EditFocusCell();
    } else {
        // Without a choice the added row goes, and the focus falls on the last remaining group, if
        // there is one.
        grid.DeleteRow(row);
        if (grid.GetRowCount() > 1)
            grid.SetFocusCell(grid.GetRowCount() - 1, kNameCol);
    }
    grid.Refresh();
}

template <class Table>
bool CRacewayGroupDialog<Table>::copiedByNewRow(long key) const {
    // The new rows are tested by key text first, because a stored row's empty mimic cell would
    // read as 0.
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetItemText(r, kKeyCol) == kNewKey &&
            std::atol(grid.GetItemText(r, kMimicCol).GetString()) == key)
            return true;
    return false;
}

template <class Table>
void CRacewayGroupDialog<Table>::OnButtonDelete() {
    const int row = grid.GetFocusRow();
    if (row < 1 || row >= grid.GetRowCount())
        return;
    // A new row has no record that could be in use or be copied, so both checks below apply to
    // stored groups only.
    const bool isNew = grid.GetItemText(row, kKeyCol) == kNewKey;
    const long key = isNew ? 0 : keyOf(row);
    // A group a new row copies must stay until OK has made the copy.
    if ((!isNew && IsGroupInUse(static_cast<int>(key))) || (!isNew && copiedByNewRow(key))) {
        MessageBox(kind_.inUseMessage, kCaption, MB_OK);
        SetActiveWindow();
        return;
    }
    // Two rows are the header and one group. The rule covers new rows as well, so the list cannot
    // be emptied here.
    if (grid.GetRowCount() == 2) {
        MessageBox(kind_.lastGroupMessage, kCaption, MB_OK);
        SetActiveWindow();
        return;
    }
    grid.DeleteRow(row);
    // A group added in this run goes to the LISP layer as key 0: whatever it prepared for the
    // group when it chose the copied one is its to undo. No row is written for it.
    deletedGroups.push_back(key);
    grid.Refresh();
    // The focus stays at the same position, now held by the next group. After deleting the last of
    // three groups the count is 3, so row 3 is gone and row 2 gets the focus.
    grid.SetFocusCell(row < grid.GetRowCount() ? row : grid.GetRowCount() - 1, kNameCol);
}

template <class Table>
void CRacewayGroupDialog<Table>::OnButtonOk() {
    // An open cell edit is ended before the rows are read for saving.
    if (grid.editing())
        grid.userEndEdit(false);
    // The dialog stays open after this refusal, and Cancel remains as the way out.
    if (rowLoad.refusesSave())
        return;
    // Filled during the transaction but used only after it commits, since LISP needs the keys the
    // new records received.
    std::vector<std::pair<long, long>> created;  // new key, copied group
    bool saved = false;
    {
        // The inner block ends the transaction before an error is reported or LISP is called.
        ProjectTransaction transaction(*pDatabase);
        saved = transaction.IsActive();
        // Loading left the table on the sort order index; FindByIx in the loop looks rows up by
        // key.
        pTable->SetCurrentIndex(kind_.keyColumn);
        for (int row = 1; saved && row < grid.GetRowCount(); ++row) {
            const bool isNew = grid.GetItemText(row, kKeyCol) == kNewKey;
            if (isNew) {
                pTable->AddNew();
            } else if (!pTable->FindByIx(keyOf(row)) || !pTable->Edit()) {
                continue;
            }
            // The grid position becomes the stored order, so the third group gets 3. This is how
            // moves and deletions reach the table.
            pTable->SetISortOrder(row);
            pTable->SetSName(grid.GetItemText(row, kNameCol));
            saved = pTable->Update();
            // The key is read after Update, when the table holds the new record, and is paired
            // with the group to copy.
            if (saved && isNew)
                created.emplace_back(groupKey(*pTable),
                                     std::atol(grid.GetItemText(row, kMimicCol).GetString()));
        }
        // Commit is tried only if every Update succeeded; one failure ends the loop and skips it.
        saved = saved && transaction.Commit();
    }
    // On failure the dialog stays open with its grid and deletedGroups untouched, so OK can be
    // tried again.
    if (!saved) {
        if (!reportDatabaseError(pDatabase))
            acutPrintf("\nThe groups could not be saved.");
        return;
    }
    // The rows are committed: the LISP layer deletes the deleted groups, then fills the new ones
    // from the groups they copy.
    for (long key : deletedGroups)
        acutRelRb(invokeLisp(acutBuildList(RTSTR, kind_.deleteGroup, RTLONG, key, 0)));
    deletedGroups.clear();
    // Each call passes the new key first and the copied group's key second.
    for (const auto& [key, mimic] : created)
        acutRelRb(invokeLisp(acutBuildList(RTSTR, kind_.newGroup, RTLONG, key, RTLONG, mimic, 0)));
    CAcUiDialog::OnOK();
}

// The template's members are defined in this source file, so other files that use them depend on
// these two instantiations.
template class CRacewayGroupDialog<tblCableTrayGroup>;
template class CRacewayGroupDialog<tblConduit3dGroup>;

CDialogCableTrayGroup::CDialogCableTrayGroup(CWnd* parent)
    : CRacewayGroupDialog(kCableTrayGroups, parent) {}
CDialogConduit3dGroup::CDialogConduit3dGroup(CWnd* parent)
    : CRacewayGroupDialog(kConduitGroups, parent) {}

const CRuntimeClass CDialogCableTrayGroup::runtimeClass =
    CRuntimeClass::make<CDialogCableTrayGroup>("CDialogCableTrayGroup", &CAcUiDialog::runtimeClass,
                                               false);
const CRuntimeClass CDialogConduit3dGroup::runtimeClass =
    CRuntimeClass::make<CDialogConduit3dGroup>("CDialogConduit3dGroup", &CAcUiDialog::runtimeClass,
                                               false);

namespace {
// Registers a factory under the class name; the dialog it makes has no parent window.
const qv::ui::DialogClassRegistration kRegisterCableTray("CDialogCableTrayGroup", [] {
    return std::unique_ptr<CDialog>(new CDialogCableTrayGroup());
});
const qv::ui::DialogClassRegistration kRegisterConduit("CDialogConduit3dGroup", [] {
    return std::unique_ptr<CDialog>(new CDialogConduit3dGroup());
});

}  // namespace

int lispCustomizeCableTrayGroup() {
    return runPathOnlyCustomization<CDialogCableTrayGroup>();
}
int lispCustomizeConduit3dGroup() {
    return runPathOnlyCustomization<CDialogConduit3dGroup>();
}
