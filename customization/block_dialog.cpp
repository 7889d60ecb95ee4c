/*
 * Runs a grid editor for the records of one block table. Opening the dialog sets up the columns
 * and loads the rows through rowLoad; after that New, Sort and the moves change only the grid.
 * Delete asks the LISP function about each saved row at once, but only takes the row off the grid
 * and records a pair in replacementPairs. The database is first written on OK, which replays those
 * pairs and then has the derived class write the remaining rows, all on pDatabase, so SetDatabase
 * must have supplied it before then.
 */
#include "customization/block_dialog.h"

#include <cmath>
#include <set>

#include "database/ProjectDatabase.h"
#include "host/db_errors.h"
#include "host/formatting.h"
#include "host/grid/gridrows.h"
#include "host/lisp_args.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/ui/resources.h"

bool isNo3dBlockText(const CString& text) {
    return text == kNo3dBlockText;
}

// The kind is held by reference, so the BlockKind passed in must outlive the dialog.
CBlockCustomizationDialog::CBlockCustomizationDialog(const BlockKind& kind, const CString& folder,
                                                     CWnd* parent)
    : CAcUiDialog(kind.resourceId, parent, nullptr), sBlockFolder(folder), kind_(kind) {}

CBlockCustomizationDialog::~CBlockCustomizationDialog() = default;

void CBlockCustomizationDialog::MapCommonHandlers(bool withSort) {
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    onButtonClicked(IDC_BLOCK_DELETE, [this] { OnButtonDelete(); });
    onButtonClicked(IDC_BLOCK_NEW, [this] { OnButtonNew(); });
    if (withSort)
        onButtonClicked(IDC_BLOCK_SORT, [this] { OnButtonSort(); });
    onButtonClicked(IDC_BLOCK_MOVE_UP, [this] { OnButtonMoveUp(); });
    onButtonClicked(IDC_BLOCK_MOVE_DOWN, [this] { OnButtonMoveDown(); });
}

void CBlockCustomizationDialog::DoDataExchange(CDataExchange* dx) {
    CAcUiDialog::DoDataExchange(dx);
    DDX_GridControl(dx, IDC_BLOCK_GRID, grid);
}

BOOL CBlockCustomizationDialog::OnInitDialog() {
    SetDialogName(kind_.dialogName);
    SetIcon(LoadIcon(getModuleResourceHandle(), MAKEINTRESOURCE(153)), TRUE);
    // In MFC the base initialisation runs DoDataExchange, which binds grid to its control;
    // SetUpGrid and LoadGrid therefore have to come after it.
    CAcUiDialog::OnInitDialog();
    // The numbers are percentages of the change in dialog size. When the dialog grows 40 units
    // wider, the grid widens by 40, OK and Cancel move 20 and so keep their place about the
    // middle, and the buttons at the side move 40.
    const DLGCTLINFO rules[] = {
        {IDC_BLOCK_GRID, ELASTICX, 100},
        {IDC_BLOCK_GRID, ELASTICY, 100},
        {IDOK, MOVEX, 50},
        {IDOK, MOVEY, 100},
        {IDCANCEL, MOVEX, 50},
        {IDCANCEL, MOVEY, 100},
        {IDC_BLOCK_NEW, MOVEX, 100},
        {IDC_BLOCK_NEW, MOVEY, 0},
        {IDC_BLOCK_DELETE, MOVEX, 100},
        {IDC_BLOCK_DELETE, MOVEY, 0},
        {IDC_BLOCK_MOVE_UP, MOVEX, 100},
        {IDC_BLOCK_MOVE_UP, MOVEY, 0},
        {IDC_BLOCK_MOVE_DOWN, MOVEX, 100},
        {IDC_BLOCK_MOVE_DOWN, MOVEY, 0},
    };
    SetControlProperty(rules, sizeof(rules) / sizeof(rules[0]));
    SetUpGrid();
    // Loading goes through rowLoad so that it can note a failed read, which OnButtonOk later asks
    // about before it writes.
    rowLoad.load([this] { LoadGrid(); });
    return TRUE;
}

void CBlockCustomizationDialog::OnDestroy() {
    CAcUiDialog::OnOK();
    CAcUiDialog::OnDestroy();
}

void CBlockCustomizationDialog::SetUpColumns(const std::vector<BlockColumn>& columns) {
    // One more than the list, because grid column 0 is the fixed column, hidden below by width 0.
    // Entry i lands in grid column i + 1, so the key must be the first entry to fall on
    // kBlockKeyColumn.
    grid.SetColumnCount(static_cast<int>(columns.size()) + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    // Only the header row remains; LoadGrid adds the data rows from row 1 on.
    grid.SetRowCount(1);
    grid.SetColumnWidth(0, 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const BlockColumn& c = columns[i];
        const int col = static_cast<int>(i) + 1;
        switch (c.kind) {
            case BlockColumn::Kind::Hidden:
            case BlockColumn::Kind::Text:
                break;
            case BlockColumn::Kind::Block:
                setGridBrowseColumn(&grid, col);
                break;
            case BlockColumn::Kind::Block3d:
                grid.SetComboColumnOptions(col,
                                           CString("|") + kNo3dBlockText + "|" + kBrowseChoice);
                break;
            case BlockColumn::Kind::Check:
                grid.SetCheckBoxColumn(col);
                break;
            case BlockColumn::Kind::Choice:
                // options defaults to nullptr, so a Choice column has to supply its text.
                grid.SetComboColumnOptions(col, c.options);
                break;
        }
        grid.SetItemText(0, col, c.title);
        // Cell, SetCell and the sort find columns by this name, not by the header title.
        grid.SetColumnName(col, c.name);
        if (c.kind == BlockColumn::Kind::Hidden)
            grid.SetColumnWidth(col, 0);
    }
}

void CBlockCustomizationDialog::FinishLoad(int focusColumn) {
    // Columns of width 0 stay hidden.
    for (int col = 1; col < grid.GetColumnCount(); ++col)
        if (grid.GetColumnWidth(col) > 0)
            grid.AutoSizeColumn(col);
    if (grid.GetRowCount() > 1)
        grid.SetFocusCell(1, focusColumn);
}

CString CBlockCustomizationDialog::Shown3dName(bool present, const CString& name) {
    return present && !name.IsEmpty() ? name : CString(kNo3dBlockText);
}

long CBlockCustomizationDialog::KeyOfRow(int row) const {
    // atol gives 0 for an empty or non-numeric cell, so such a row counts as key 0.
    return std::atol(grid.GetItemText(row, kBlockKeyColumn).GetString());
}

// --- New, Sort, Move ---------------------------------------------------------------------------

void CBlockCustomizationDialog::OnButtonNew() {
    insertGridRow(&grid, kind_.newRowDescription, DescriptionColumn(), kBlockKeyColumn, true,
                  nullptr);
}

void CBlockCustomizationDialog::OnButtonSort() {
    // The sort needs a column named sDescription. Recorded deletions are unaffected, since the
    // pairs hold keys and not row numbers, but WriteRows follows the new order.
    grid.SortTextItemsByName("sDescription", TRUE, 0);
    grid.Refresh();
}

void CBlockCustomizationDialog::OnButtonMoveUp() {
    const CCellID focus = grid.GetFocusCell();
    // Row 1 is the first data row; moving it up would swap it with the header. The test also
    // covers a grid without focus.
    if (focus.row <= 1 || focus.row >= grid.GetRowCount())
        return;
    grid.SwapRows(focus.row, focus.row - 1);
    // The focus follows the moved row, so pressing the button again moves the same row further.
    grid.SetFocusCell(focus.row - 1, focus.col);
}

void CBlockCustomizationDialog::OnButtonMoveDown() {
    const CCellID focus = grid.GetFocusCell();
    // With a row count of 5 the data rows are 1 to 4, and row 4 has nothing below it to swap with.
    if (focus.row < 1 || focus.row >= grid.GetRowCount() - 1)
        return;
    grid.SwapRows(focus.row, focus.row + 1);
    grid.SetFocusCell(focus.row + 1, focus.col);
}

// --- Delete --------------------------------------------------------------------------------------

namespace {
// The pairs so far as ((deleted replacement) ...), nil when there are none.
void appendPairs(resbuf*& tail, const AcGePoint2dArray& pairs) {
    // tail is the caller's pointer by reference, so it ends on the last buffer appended.
    auto add = [&tail](resbuf* rb) {
        tail->rbnext = rb;
        tail = rb;
    };
    if (pairs.isEmpty()) {
        add(acutNewRb(RTNIL));
        return;
    }
    auto integer = [&add](long value) {
        // RTSHORT carries 16 bits: a key of 120 goes as RTSHORT, one of 40000 as RTLONG.
        if (value >= -32768 && value <= 32767) {
            resbuf* rb = acutNewRb(RTSHORT);
            rb->resval.rint = static_cast<short>(value);
            add(rb);
        } else {
            resbuf* rb = acutNewRb(RTLONG);
            rb->resval.rlong = value;
            add(rb);
        }
    };
    // The pairs (5, 9) and (7, 0) become ((5 9) (7 0)).
    add(acutNewRb(RTLB));
    for (int i = 0; i < pairs.length(); ++i) {
        add(acutNewRb(RTLB));
        integer(static_cast<long>(pairs[i].x));
        integer(static_cast<long>(pairs[i].y));
        add(acutNewRb(RTLE));
    }
    add(acutNewRb(RTLE));
}

// The answer as two numbers: a point, two reals or two integers, in a list or not.
bool readAnswer(resbuf* answer, double& first, double& second) {
    // Reading moves a copy of the pointer, because the caller still has to release the chain from
    // its head.
    resbuf* cursor = answer;
    AcGePoint2d point;
    if (getLispPoint2d(cursor, point)) {
        first = point.x;
        second = point.y;
        return true;
    }
    // The result is ignored on purpose: two bare numbers are accepted as well as a list.
    getLispListBegin(cursor);
    return getLispReal(cursor, first) && getLispReal(cursor, second);
}
}  // namespace

bool CBlockCustomizationDialog::acceptsAnswer(long key, double deleted, double replacement) {
    // The answer names the key asked about, and a replacement that is none (0) or a block that
    // stays: another key of the table, not one this run already deleted.
    if (std::trunc(deleted) != static_cast<double>(key))
        return false;
    const long q = static_cast<long>(std::trunc(replacement));
    if (q == 0)
        return true;
    if (q == key)
        return false;
    // Deleted blocks stay in the table until OK, so FindKey alone would still find them. After the
    // pair (7, 0), the answer (5 7) for key 5 is refused here.
    for (int i = 0; i < replacementPairs.length(); ++i)
        if (static_cast<long>(replacementPairs[i].x) == q)
            return false;
    // The lookup also loads the row object, which then holds the replacement's record.
    const bool found = FindKey(q);
    return found;
}

bool CBlockCustomizationDialog::AskDeleteBlock(long key) {
    resbuf* call = acutBuildList(RTSTR, "util-deleteBlocks", RTLONG, key, RTSTR, kind_.kindKey,
                                 RTSTR, "elec", 0);
    // The pairs are hooked onto the end of the same chain, so the one release of call frees them
    // too.
    resbuf* tail = call;
    while (tail->rbnext) tail = tail->rbnext;
    appendPairs(tail, replacementPairs);
    resbuf* answer = nullptr;
    // Disabled during the call, the dialog cannot start another delete or a save while the LISP
    // function is waiting for the user.
    EnableWindow(FALSE);
    const int rc = acedInvoke(call, &answer);
    EnableWindow(TRUE);
    SetActiveWindow();
    acutRelRb(call);
    double deleted = 0, replacement = 0;
    const bool pair = rc == RTNORM && readAnswer(answer, deleted, replacement);
    acutRelRb(answer);
    // A refusal leaves replacementPairs untouched, and the caller keeps the row.
    if (!pair || !acceptsAnswer(key, deleted, replacement))
        return false;
    const double p = std::trunc(deleted), q = std::trunc(replacement);
    // The new pair is not altered by the loop below, since acceptsAnswer refuses a block as its
    // own replacement. If 5 was replaced by 7 and 7 is now replaced by 9, the pairs become (5, 9)
    // and (7, 9); no pair names a deleted block as replacement.
    replacementPairs.append(AcGePoint2d(p, q));
    // Earlier pairs that sent their references to the block just deleted now send them on.
    for (int i = 0; i < replacementPairs.length(); ++i)
        if (replacementPairs[i].y == p)
            replacementPairs[i].y = q;
    return true;
}

void CBlockCustomizationDialog::OnButtonDelete() {
    int minRow = 0, minCol = 0, maxRow = 0, maxCol = 0;
    grid.GetSelectedRange(minRow, minCol, maxRow, maxCol);
    const int rememberedColumn = grid.GetFocusColumn();
    if (!grid.GetSelectedCellRange().IsValid() && grid.GetFocusRow() >= 1) {
        // No selection made: the focus row is the one the user sees chosen.
        minRow = maxRow = grid.GetFocusRow();
    }
    if (minRow < 1)
        minRow = 1;  // never the header row
    if (maxRow >= grid.GetRowCount())
        maxRow = grid.GetRowCount() - 1;
    // With only the header row left, maxRow is 0 and minRow 1, so there is nothing to delete.
    if (maxRow < minRow)
        return;
    int row = minRow;
    // The count is fixed beforehand, and row advances only past kept rows, because a deletion
    // moves the next row up into its place. For rows 2 to 4 with the second refused: 2 is deleted,
    // the old 3 is kept at 2, and the old 4 is deleted at 3.
    for (int n = maxRow - minRow + 1; n > 0; --n) {
        const long key = KeyOfRow(row);
        if (IsProtectedRow(row)) {
            ++row;
            continue;
        }
        // A key the table does not hold belongs to a row never saved, which goes without a
        // question and without a pair.
        if (!FindKey(key) || AskDeleteBlock(key)) {
            grid.DeleteRow(row);
        } else {
            ++row;
        }
    }
    const int last = grid.GetRowCount() - 1;
    if (last >= 1) {
        // Deleting rows 3 and 4 of 4 leaves last at 2, so the focus falls back to row 2.
        grid.SetFocusCell(minRow <= last ? minRow : last, FocusColumnAfterDelete(rememberedColumn));
    } else {
        grid.SetFocusCell(-1, -1);
    }
    grid.Refresh();
}

// --- OK ------------------------------------------------------------------------------------------

bool CBlockCustomizationDialog::RedirectAndDeleteBlocks() {
    const char* reference = bStandardsDb ? kind_.standardsReference : kind_.projectReference;
    bool referenceExists = false;
    // The return value tells whether the check itself worked; a missing table is no failure and
    // only skips the redirections.
    if (reference && !pDatabase->TableExists(reference, referenceExists))
        return false;
    // For each pair the references move before the block is deleted. The pair (5, 9) sets the key
    // column from 5 to 9 in the referencing table, then deletes 5; with replacement 0 only the
    // deletion runs.
    for (int i = 0; i < replacementPairs.length(); ++i) {
        const long d = static_cast<long>(replacementPairs[i].x);
        const long r = static_cast<long>(replacementPairs[i].y);
        // A database without the referencing table holds no reference to redirect.
        if (r != 0 && reference && referenceExists) {
            CString update = CString("update ") + reference + " set " + kind_.keyColumn + " = " +
                             formatLong(r) + " where " + kind_.keyColumn + " = " + formatLong(d);
            if (!pDatabase->Execute(update))
                return false;
        }
        CString remove = CString("delete from ") + kind_.table + " where " + kind_.keyColumn +
                         " = " + formatLong(d);
        if (!pDatabase->Execute(remove))
            return false;
    }
    return true;
}

void CBlockCustomizationDialog::OnButtonOk() {
    // An open cell editor is closed first, so that WriteRows reads a settled grid.
    if (grid.editing())
        grid.userEndEdit(false);
    if (rowLoad.refusesSave())
        return;
    bool saved = false;
    {
        // The inner scope ends the transaction before the error is reported or the dialog closes.
        ProjectTransaction transaction(*pDatabase);
        // The chain stops at the first failure, so Commit is reached only when each step
        // succeeded. The clearing statement comes before WriteRows and so cannot undo what the
        // rows write.
        saved = transaction.IsActive() && RedirectAndDeleteBlocks() &&
                (!ClearDefaultsStatement() || pDatabase->Execute(ClearDefaultsStatement())) &&
                WriteRows() && transaction.Commit();
    }
    if (!saved) {
        // Nothing was written; the user may correct the cause and press OK again.
        if (!reportDatabaseError(pDatabase))
            acutPrintf("\nThe blocks could not be saved.");
        // replacementPairs is kept, so the next OK repeats the redirections and deletions from the
        // start.
        return;
    }
    CAcUiDialog::OnOK();
}
