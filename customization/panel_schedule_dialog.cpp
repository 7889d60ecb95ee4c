/*
 * Edits the sets of panel schedule blocks in a tree grid of three levels: style headings, sets,
 * and the part rows that hold a set's block names. SetUpGrid adds the headings, LoadGrid adds the
 * stored sets through AddBlockRows, the buttons add, delete and move sets, and WriteRows carries
 * the rows into the table. The Part tables drive both directions, since a part row is matched to
 * its field by position alone. A hidden key column marks headings with -2 and new sets with -1;
 * sets read from the table carry their record's key.
 */
#include "customization/panel_schedule_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/formatting.h"
#include "host/grid/gridrows.h"
#include "platform/ui/dialog_check.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/winuser.h"

namespace {
constexpr int kKeyCol = 1;
constexpr int kNameCol = 2;
constexpr int kBlockCol = 3;
constexpr int kTypeCol = 4;
constexpr int kStyleCol = 5;
constexpr const char* kHeadingKey = "-2";
constexpr const char* kNewSetName = "New Panel Schedule Block";
constexpr const char* kOtherStyleHeading = "Other Styles";

using Getter = CString (tblDwgPanSch::*)() const;
using Setter = void (tblDwgPanSch::*)(CString);
// One row of a set: its label and the member functions that read and write its block name. The
// order of the entries in a style's table is both the row order and the order in which WriteRows
// assigns names to fields.
struct Part {
    const char* name;
    Getter get;
    Setter set;
    bool info;  // drawn on the tooltip background
};
#define QV_PART(text, field, info) \
    { text, &tblDwgPanSch::Get##field, &tblDwgPanSch::Set##field, info }

const std::vector<Part> kStyle0 = {QV_PART("Single Phase Block", SSinglePhaseBlockName, true),
                                   QV_PART("Three Phase Block", SThreePhaseBlockName, false)};
// The labels are also search keys: kStyle2 looks up three of them, so a label renamed here must be
// renamed there too.
const std::vector<Part> kStyle1 = {QV_PART("1-Pole Single Phase Header", SHeader1Phase, false),
                                   QV_PART("1-Pole Single Phase Footer", SFooter1Phase, false),
                                   QV_PART("1-Pole Single Phase Circuit A", SBody1Phase1, false),
                                   QV_PART("1-Pole Single Phase Circuit Wrap", S1Wrap, false),
                                   QV_PART("2-Pole Single Phase Header", SHeader2Phase, true),
                                   QV_PART("2-Pole Single Phase Footer", SFooter2Phase, true),
                                   QV_PART("2-Pole Single Phase Circuit A", SBody2Phase1, true),
                                   QV_PART("2-Pole Single Phase Circuit B", SBody2Phase2, true),
                                   QV_PART("2-Pole Single Phase Circuit Wrap", S2Wrap, true),
                                   QV_PART("Three Phase Header", SHeader3Phase, false),
                                   QV_PART("Three Phase Footer", SFooter3Phase, false),
                                   QV_PART("Three Phase Circuit A", SBody3Phase1, false),
                                   QV_PART("Three Phase Circuit B", SBody3Phase2, false),
                                   QV_PART("Three Phase Circuit C", SBody3Phase3, false),
                                   QV_PART("Three Phase Circuit Wrap", S3Wrap, false)};
// Style 2 is style 1 with a divider after the last circuit row of each of its three groups.
const std::vector<Part> kStyle2 = [] {
    // This copy needs kStyle1 to be defined above: globals of one source file that are initialised
    // at run time are set up in the order of their definitions.
    std::vector<Part> parts = kStyle1;
    const Part dividers[] = {QV_PART("1-Pole Single Phase Circuit Divider", SBody1Phase4, false),
                             QV_PART("2-Pole Single Phase Circuit Divider", SBody2Phase4, true),
                             QV_PART("Three Phase Circuit Divider", SBody3Phase4, false)};
    const char* after[] = {"1-Pole Single Phase Circuit A", "2-Pole Single Phase Circuit B",
                           "Three Phase Circuit C"};
    for (int i = 0; i < 3; ++i) {
        // The search is repeated for each divider because an insert invalidates earlier iterators.
        // The label must exist, as it + 1 has no meaning at the end of the vector. In the first
        // group, "Circuit A" is at index 2, so the divider goes to index 3 and the wrap moves to
        // 4; in all, 15 parts become 18.
        auto it = std::find_if(parts.begin(), parts.end(),
                               [&](const Part& p) { return std::string(p.name) == after[i]; });
        parts.insert(it + 1, dividers[i]);
    }
    return parts;
}();
const std::vector<Part> kStyle3 = {QV_PART("1-Pole Single Phase Header", SHeader1Phase, false),
                                   QV_PART("1-Pole Single Phase Footer", SFooter1Phase, false),
                                   QV_PART("1-Pole Single Phase Tap", SBody1Phase1, false),
                                   QV_PART("1-Pole Single Phase Wrap", S1Wrap, false),
                                   QV_PART("2-Pole Single Phase Header", SHeader2Phase, true),
                                   QV_PART("2-Pole Single Phase Footer", SFooter2Phase, true),
                                   QV_PART("2-Pole Single Phase Tap", SBody2Phase1, true),
                                   QV_PART("2-Pole Single Phase Wrap", S2Wrap, true),
                                   QV_PART("Three Phase Header", SHeader3Phase, false),
                                   QV_PART("Three Phase Footer", SFooter3Phase, false),
                                   QV_PART("Three Phase Tap", SBody3Phase1, false),
                                   QV_PART("Three Phase Wrap", S3Wrap, false)};
#undef QV_PART

// The parts of a style; none for a style outside 0 to 3.
const std::vector<Part>& partsOf(long style) {
    static const std::vector<Part> none;
    switch (style) {
        case 0:
            return kStyle0;
        case 1:
            return kStyle1;
        case 2:
            return kStyle2;
        case 3:
            return kStyle3;
        default:
            return none;
    }
}

struct Heading {
    const char* text;
    int style;
};
// The order matters. AddBlockRows reaches the heading of style 1, 2 or 3 by counting siblings from
// row 1 and puts sets of style 0 at the end, so styles 1 to 3 must come first, in this order, and
// style 0 last.
constexpr Heading kHeadings[] = {{"Odd on Left, Even on Right", 1},
                                 {"Odd on Top, Even on Bottom", 2},
                                 {"Taps", 3},
                                 {"Old Style (Single Block)", 0}};

struct TypeOption {
    const char* text;
    int code;
};
// Code 100 is not a stored type: WriteRows writes null for it. Code 0 is a real type, Panel, so 0
// cannot be used to mean none.
constexpr TypeOption kTypeOptions[] = {{"  ", 100},
                                       {"Panel", 0},
                                       {"Switchboard", 9},
                                       {"Wireway", 2},
                                       {"Bus Gutter", 3},
                                       {"Motor Control Center", 8},
                                       {"Low Voltage Panel", 10},
                                       {"Transformer", 1},
                                       {"Enclosed Breaker / Disconnect", 4},
                                       {"UPS", 5},
                                       {"Transfer Switch", 6},
                                       {"Generator", 7}};

const NM_GRIDVIEW& gridView(NMHDR* header) {
    return *reinterpret_cast<NM_GRIDVIEW*>(header);
}
}  // namespace

CDwgPanSchCustomization::CDwgPanSchCustomization(const CString& folder, CWnd* parent)
    : CBlockCustomizationDialog(*findBlockKind("CDwgPanSchCustomization"), folder, parent) {
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
    onButtonClicked(IDC_BLOCK_DELETE, [this] { OnSetDelete(); });
    onButtonClicked(IDC_BLOCK_NEW, [this] { OnSetNew(); });
    onButtonClicked(IDC_BLOCK_MOVE_UP, [this] { MoveBlock(true); });
    onButtonClicked(IDC_BLOCK_MOVE_DOWN, [this] { MoveBlock(false); });
    onGridNotify(IDC_BLOCK_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        *result = 0;
        // What can be edited depends on the level: nothing on a heading, the name and type but not
        // the block on a set, and the block name alone on a part row. A result of -1 refuses the
        // edit.
        const int level = grid.treeColumn().GetLevel(nm.iRow);
        if (nm.iColumn == kBlockCol)
            rememberGridCellText(&grid, nm.iRow, kBlockCol, kBlockCol);
        if (level == 1 || (level == 2 && nm.iColumn == kBlockCol) ||
            (level == 3 && (nm.iColumn == kNameCol || nm.iColumn == kTypeCol)))
            *result = -1;
    });
    onGridNotify(IDC_BLOCK_GRID, GVN_ENDLABELEDIT, [this](NMHDR* h, LRESULT* result) {
        const NM_GRIDVIEW& nm = gridView(h);
        *result = 0;
        if (nm.iColumn != kTypeCol)
            return;
        const CString text = grid.GetItemText(nm.iRow, kTypeCol);
        if (text.IsEmpty())
            return;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (row != nm.iRow && grid.GetItemText(row, kTypeCol) == text)
                grid.SetItemText(row, kTypeCol, "");
    });
    onGridNotify(IDC_BLOCK_GRID, GVN_SELCHANGED, [this](NMHDR* h, LRESULT* result) {
        UpdateMoveButtons(gridView(h).iRow);
        *result = 0;
    });
    onGridNotify(IDC_BLOCK_GRID, GVN_COMBOCHOICE, [this](NMHDR* h, LRESULT* result) {
        const auto& nm = *reinterpret_cast<NM_GRIDVIEWTEXT*>(h);
        if (nm.iColumn == kBlockCol)
            browseGridBlockCell(&grid, nm.iRow, kBlockCol, nm.text, sBlockFolder, this);
        *result = 0;
    });
}

const CRuntimeClass CDwgPanSchCustomization::runtimeClass =
    CRuntimeClass::make<CDwgPanSchCustomization>("CDwgPanSchCustomization",
                                                 &CAcUiDialog::runtimeClass, false);
namespace {
const qv::ui::DialogClassRegistration kRegistration("CDwgPanSchCustomization", [] {
    return std::unique_ptr<CDialog>(new CDwgPanSchCustomization(CString("blocks/")));
});
}  // namespace

bool CDwgPanSchCustomization::SetDatabase(CProjectDatabase* db) {
    pDatabase = db;
    pTable = std::make_unique<tblDwgPanSch>(true, db);
    return true;
}

bool CDwgPanSchCustomization::SetDatabase(CProjectDatabase* db, bool standardsDb) {
    // The references are redirected in tblPanel of either database, so the flag only tells
    // which one the dialog edits.
    bStandardsDb = standardsDb;
    return SetDatabase(db);
}

void CDwgPanSchCustomization::DoDataExchange(CDataExchange* dx) {
    CBlockCustomizationDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BLOCK_MOVE_UP, btnMoveUp);
    DDX_Control(dx, IDC_BLOCK_MOVE_DOWN, btnMoveDown);
}

// Appends when beforeRow is negative, otherwise inserts at that row and pushes the rows below down
// by one, so row numbers held by a caller can go stale. Returns the new row, or -1 when the row
// count did not grow by one. With 10 rows, -1 gives row 10 and 4 gives row 4.
int CDwgPanSchCustomization::InsertTreeRow(int beforeRow, const CString& text, char level) {
    const unsigned char levels[] = {static_cast<unsigned char>(level)};
    const int before = grid.GetRowCount();
    grid.treeColumn().InsertTreeBranch(levels, 1, beforeRow, FALSE);
    if (grid.GetRowCount() != before + 1)
        return -1;
    const int row = beforeRow < 0 ? grid.GetRowCount() - 1 : beforeRow;
    grid.SetItemText(row, kNameCol, text);
    for (int col = kNameCol; col <= kTypeCol; ++col) {
        if (level == 1) {
            grid.SetItemBkColour(row, col, GetSysColor(COLOR_WINDOWTEXT));
            grid.SetItemFgColour(row, col, GetSysColor(COLOR_WINDOW));
            if (CGridCellBase* cell = grid.GetCell(row, col))
                cell->SetBold(true);
        } else if (level == 2) {
            grid.SetItemBkColour(row, col, kGridLineColour);
        }
    }
    return row;
}

void CDwgPanSchCustomization::SetBlockCell(int row, const CString& blockName) {
    grid.SetComboCell(row, kBlockCol, CString("|") + kBrowseChoice, true);
    grid.SetItemText(row, kBlockCol, blockName);
}

int CDwgPanSchCustomization::AddPartRow(int afterRow, const CString& partName,
                                        const CString& blockName) {
    // With 10 rows, afterRow 5 inserts before row 6, while afterRow 9 is the last row and has to
    // append, since there is no row 10 to insert before.
    const int at = afterRow < 0 || afterRow + 1 >= grid.GetRowCount() ? -1 : afterRow + 1;
    const int row = InsertTreeRow(at, partName, 3);
    if (row >= 0)
        SetBlockCell(row, blockName);
    return row;
}

// The heading is made only when a set of an unknown style turns up. Its style cell stays empty,
// which is how OnSetNew knows that no set can be added below it.
int CDwgPanSchCustomization::otherStyleHeading(bool create) {
    for (int row = 1; row < grid.GetRowCount(); ++row)
        if (grid.treeColumn().GetLevel(row) == 1 &&
            grid.GetItemText(row, kNameCol) == kOtherStyleHeading)
            return row;
    if (!create)
        return -1;
    const int row = InsertTreeRow(-1, kOtherStyleHeading, 1);
    grid.SetItemText(row, kKeyCol, kHeadingKey);
    return row;
}

// Adds a set at the end of its heading's branch and returns the set's row, or -1. With fromTable,
// the values come from the table's current record, so the caller must have moved to it.
int CDwgPanSchCustomization::AddBlockRows(int style, bool fromTable) {
    const std::vector<Part>& parts = partsOf(style);
    const bool known = style >= 0 && style <= 3;
    int at = -1;  // the end of the grid
    if (!known) {
        // A style of none of the four headings goes under a heading of its own at the end, so
        // that it never moves or mixes with the sets of the four styles.
        otherStyleHeading(true);
    } else if (style == 0) {
        // The old style has the last of the four headings, so its sets go to the end of the grid,
        // or before the other-styles heading if there is one; -1 from the search means append.
        at = otherStyleHeading(false);
    } else {
        // Style 3 takes two sibling steps from row 1, past the headings of styles 1 and 2.
        // Inserting before the next heading then puts the set after those already there, which
        // keeps the order in which LoadGrid reads them.
        int heading = 1;
        for (int i = 1; i < style && heading > 0; ++i)
            heading = grid.treeColumn().GetNextSibling(heading);
        if (heading < 0)
            return -1;
        const int end = grid.treeColumn().GetNextSibling(heading);
        at = end;  // -1 when the heading's branch runs to the end
    }
    const int block = InsertTreeRow(at, "", 2);
    if (block < 0)
        return -1;
    if (fromTable) {
        grid.SetItemText(block, kKeyCol, formatLong(pTable->GetIxDwgPanSch()));
        grid.SetItemText(block, kNameCol, pTable->GetSDescription());
        long type = 0;
        if (pTable->GetIDefaultPanelType(type)) {
            if (auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(block, kTypeCol)))
                combo->SetTextByItemData(static_cast<int>(type));
        }
    } else {
        grid.SetItemText(block, kKeyCol, "-1");
        grid.SetItemText(block, kNameCol, kNewSetName);
        grid.SetItemText(block, kTypeCol, "");
    }
    // Kept on the set row because a new set has no record yet; WriteRows takes its style from
    // here.
    grid.SetItemText(block, kStyleCol, formatLong(style));
    // Each part goes below the one before it, starting under the set row, so the rows follow the
    // style's table exactly; WriteRows depends on that.
    int previous = block;
    for (const Part& part : parts) {
        const CString name = fromTable ? ((*pTable).*part.get)() : CString();
        previous = AddPartRow(previous, part.name, name);
        if (part.info)
            for (int col = 0; col < grid.GetColumnCount(); ++col)
                grid.SetItemBkColour(previous, col, GetSysColor(COLOR_INFOBK));
    }
    return block;
}

void CDwgPanSchCustomization::SetUpGrid() {
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetListMode(TRUE);
    grid.SetRowCount(1);
    grid.SetTreeColumn(kNameCol);
    grid.SetItemText(0, kNameCol, "Description");
    grid.SetItemText(0, kBlockCol, "Block Name");
    grid.SetItemText(0, kTypeCol, "Default One-Line Device Type");
    for (int col : {0, kKeyCol, kStyleCol}) grid.SetColumnWidth(col, 0);
    grid.SetComboColumn(kTypeCol, true);
    auto* options = new CStringArray;
    auto* data = new CGridItemDataArray;
    for (const TypeOption& option : kTypeOptions) {
        options->Add(option.text);
        data->Add(option.code);
    }
    grid.SetColumnOptions(kTypeCol, options);
    grid.SetColumnItemData(kTypeCol, data);
    // These rows become 1 to 4, right under the header, where AddBlockRows expects the first
    // heading.
    for (const Heading& heading : kHeadings) {
        const int row = InsertTreeRow(-1, heading.text, 1);
        grid.SetItemText(row, kStyleCol, formatInt(heading.style));
        grid.SetItemText(row, kKeyCol, kHeadingKey);
    }
}

void CDwgPanSchCustomization::LoadGrid() {
    // AddBlockRows appends within a heading, so reading in iSortOrder shows the sets in their
    // saved order.
    pTable->SetCurrentIndex("iSortOrder");
    for (pTable->MoveFirst(); !pTable->IsEOF(); pTable->MoveNext())
        AddBlockRows(static_cast<int>(pTable->GetIBlockStyle()), true);
    for (int col = 1; col < grid.GetColumnCount(); ++col)
        if (grid.GetColumnWidth(col) > 0)
            grid.AutoSizeColumn(col);
    const int focus = grid.GetRowCount() > 2 ? 3 : 1;
    grid.SetFocusCell(focus, kNameCol);
    UpdateMoveButtons(focus);
}

int CDwgPanSchCustomization::setLength(int block) const {
    // The set row itself counts as one, so a style 0 set has length 3 and a style 1 set has length
    // 16.
    int end = block + 1;
    while (end < grid.GetRowCount() && grid.treeColumn().GetLevel(end) > 2) ++end;
    return end - block;
}

int CDwgPanSchCustomization::blockRowOf(int row) const {
    const int level = grid.treeColumn().GetLevel(row);
    if (level == 3)
        return grid.treeColumn().GetParentRow(row);
    return level == 2 ? row : -1;
}

int CDwgPanSchCustomization::headingRowOf(int row) const {
    // Climbs from a part or set to its heading and takes a heading as it is. The r >= 1 tests end
    // the climb when there is no parent, which gives -1.
    int r = row;
    while (r >= 1 && grid.treeColumn().GetLevel(r) > 1) r = grid.treeColumn().GetParentRow(r);
    return r >= 1 && grid.treeColumn().GetLevel(r) == 1 ? r : -1;
}

void CDwgPanSchCustomization::UpdateMoveButtons(int row) {
    btnMoveUp.EnableWindow(TRUE);
    btnMoveDown.EnableWindow(TRUE);
    const int block = blockRowOf(row);
    if (block < 0) {
        btnMoveUp.EnableWindow(FALSE);
        btnMoveDown.EnableWindow(FALSE);
        return;
    }
    if (grid.treeColumn().GetPrevSibling(block) < 0)
        btnMoveUp.EnableWindow(FALSE);
    if (grid.treeColumn().GetNextSibling(block) < 0)
        btnMoveDown.EnableWindow(FALSE);
}

void CDwgPanSchCustomization::MoveBlock(bool up) {
    const CCellID focus = grid.GetFocusCell();
    const int block = blockRowOf(focus.row);
    if (block < 0)
        return;
    const int other =
        up ? grid.treeColumn().GetPrevSibling(block) : grid.treeColumn().GetNextSibling(block);
    if (other < 0)
        return;
    // The two sets are exchanged row by row, which works only if they have equal length. With
    // style 0 sets at rows 20 and 23 and the focus on row 24, moving up swaps 23 with 20, 24 with
    // 21 and 25 with 22, and the focus follows to row 21. Only the grid changes here; WriteRows
    // stores the new order.
    const int n = setLength(block);
    const int otherLength = setLength(other);
    if (otherLength != n)
        return;  // sets under one heading have one length
    for (int k = 0; k < n; ++k) grid.SwapRows(block + k, other + k);
    const int row = up ? focus.row - n : focus.row + n;
    grid.SetFocusCell(row, focus.col);
    grid.EnsureVisible(row, focus.col);
    UpdateMoveButtons(row);
}

void CDwgPanSchCustomization::OnSetNew() {
    const int heading = headingRowOf(grid.GetFocusRow());
    if (heading < 0)
        return;
    const CString styleText = grid.GetItemText(heading, kStyleCol);
    if (styleText.IsEmpty())
        return;  // no new sets of an unknown style
    const int block = AddBlockRows(std::atoi(styleText.GetString()), false);
    if (block < 0)
        return;
    CString candidate = kNewSetName;
    // Looks for a free name. On a clash the number goes up and the scan restarts at row 1, as row
    // = 0 is followed by ++row, because an earlier row may hold the new candidate. If the plain
    // name and "(1)" are taken, "(2)" results. The new set's own row is skipped, since it already
    // carries the plain name.
    for (int n = 1, row = 1; row < grid.GetRowCount(); ++row) {
        if (row == block || grid.GetItemText(row, kNameCol) != candidate)
            continue;
        candidate.Format("%s (%d)", kNewSetName, n++);
        row = 0;
    }
    grid.SetItemText(block, kNameCol, candidate);
    grid.SetFocusCell(block, kNameCol);
    grid.EnsureVisible(block, kNameCol);
    grid.EditFocusCell();
}

void CDwgPanSchCustomization::OnSetDelete() {
    const CCellID focus = grid.GetFocusCell();
    if (focus.row < 1 || focus.row >= grid.GetRowCount())
        return;
    if (grid.treeColumn().GetLevel(focus.row) == 1) {
        MessageBox("Headers cannot be deleted.", "Quorvane Electrical", MB_OK | MB_ICONWARNING);
        return;
    }
    const int block = blockRowOf(focus.row);
    if (block < 0)
        return;
    // The question is asked only for a key that FindKey finds, and declining it leaves the grid
    // unchanged. From a part row, the whole set is removed.
    const long key = KeyOfRow(block);
    if (FindKey(key) && !AskDeleteBlock(key))
        return;
    grid.treeColumn().DeleteTreeBranch(block, FALSE);
    const int row = block < grid.GetRowCount() ? block : grid.GetRowCount() - 1;
    if (row >= 1)
        grid.SetFocusCell(row, focus.col);
    grid.Refresh();
}

bool CDwgPanSchCustomization::WriteRows() {
    // LoadGrid left the table on iSortOrder; it is switched to the key index before the searches
    // by key below.
    pTable->SetCurrentIndex("ixDwgPanSch");
    long counter = 0;
    int row = 1;
    while (row < grid.GetRowCount()) {
        const long key = KeyOfRow(row);
        // Moving on at once leaves row at the set's first part, where the loop over the parts
        // picks it up.
        const int block = row++;
        if (key == -2 || key == 0)
            continue;
        if (key == -1) {
            pTable->AddNew();
            // The style has to be set on a new record here, because the loop over the parts asks
            // the record for it.
            pTable->SetIBlockStyle(std::atol(grid.GetItemText(block, kStyleCol).GetString()));
        } else if (!pTable->FindByIx(key) || !pTable->Edit()) {
            continue;
        }
        pTable->SetSDescription(grid.GetItemText(block, kNameCol));
        if (!grid.GetItemText(block, kTypeCol).IsEmpty()) {
            int code = 100;
            if (auto* combo = dynamic_cast<CGridCellCombo*>(grid.GetCell(block, kTypeCol)))
                code = combo->GetCurItemData();
            if (code == 100)
                pTable->SetNullIDefaultPanelType();
            else
                pTable->SetIDefaultPanelType(code);
        }
        // The part rows follow by position, as many as the set's own style has: a set of a style
        // the dialog does not know reads none and keeps its stored names.
        for (const Part& part : partsOf(pTable->GetIBlockStyle())) {
            // Stops before the next set if the grid holds fewer part rows than the style asks for,
            // so that a set cannot take names from the rows of another.
            if (row >= grid.GetRowCount() || grid.treeColumn().GetLevel(row) != 3)
                break;
            ((*pTable).*part.set)(grid.GetItemText(row++, kBlockCol));
        }
        // One count runs through the whole grid: two sets under the first heading and one under
        // the next get 1, 2 and 3. A skipped set uses up no number.
        pTable->SetISortOrder(++counter);
        if (!pTable->Update())
            return false;
    }
    return true;
}
