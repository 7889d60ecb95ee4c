/*
 * Carries out one line of text at a time on a dialog as a person at the screen would. perform
 * splits the line into words and picks a method by the first; that method looks up its control and
 * drives it through the control's own user-level calls. Failures meet in fail, which records the
 * message and returns false, so a method can end with its result. Actions outside a grid first end
 * any edit still open in one, and they look their control up afterwards. describeDialog is the
 * reading side: it prints the state such actions leave behind.
 */
#include "platform/ui/scripted_user.h"

#include <sstream>

#include "platform/grid/gridctrl.h"
#include "platform/host/cmdline.h"
#include "platform/ui/olecontrol.h"

#include <functional>

namespace qv::ui {

namespace {
// One list for all ScriptedUser objects. It grows until clearActionFailures empties it.
std::vector<std::string>& failures() {
    static std::vector<std::string> f;
    return f;
}

// Drops the single & that marks a shortcut letter and turns && into one &: "&Save && Close"
// becomes "Save & Close".
std::string withoutMnemonic(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (text[i] != '&') {
            out += text[i];
        }
    }
    return out;
}

// Accepts digits with an optional leading minus, and neither an empty text nor a lone "-". Callers
// test with this before std::stoi, which throws when it finds no digits.
bool isNumber(const std::string& s) {
    if (s.empty())
        return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
    }
    return true;
}

// Empty pieces are kept, so "a//b" gives a, an empty piece and b. resolveTreePath needs them to
// rebuild an item text that holds slashes.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The item a path names. An item whose text holds "/" is found too: at each level the pieces
// are joined again until a child's text matches.
HTREEITEM resolveTreePath(const CTreeCtrl& tree, HTREEITEM parent,
                          const std::vector<std::string>& parts, std::size_t first) {
    // The pieces from first up to k, joined with "/". For the path A/B/C and an item "A/B" with a
    // child "C", "A" matches nothing, "A/B" matches at k = 1, and the search goes on below that
    // item from piece 2.
    std::string text;
    for (std::size_t k = first; k < parts.size(); ++k) {
        text += (k == first ? "" : "/") + parts[k];
        for (HTREEITEM child = tree.GetChildItem(parent); child;
             child = tree.GetNextSiblingItem(child)) {
            if (tree.GetItemText(child).str() != text)
                continue;
            // A match counts as the result only when it uses up the last piece; otherwise the rest
            // must be found below this child.
            if (k + 1 == parts.size())
                return child;
            // A failed search below one child does not end the loop: siblings with the same text
            // and longer joined texts are still tried.
            if (HTREEITEM found = resolveTreePath(tree, child, parts, k + 1))
                return found;
        }
    }
    return nullptr;
}
}  // namespace

const std::vector<std::string>& actionFailures() {
    return failures();
}
void clearActionFailures() {
    failures().clear();
}

// Differs from the resource format: quoted words carry no mark, and a backslash inside quotes just
// takes the next character as it is, so \n gives the letter n. Quotes are needed for an empty word
// or one with blanks, and they count only at the start of a word.
std::vector<std::string> splitActionWords(const std::string& action) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < action.size()) {
        if (action[i] == ' ' || action[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (action[i] == '"') {
            ++i;
            while (i < action.size() && action[i] != '"') {
                if (action[i] == '\\' && i + 1 < action.size())
                    ++i;
                word += action[i++];
            }
            // Steps over the closing quote. If the quote was left open, i ends one past the size,
            // which still stops the outer loop.
            ++i;
        } else {
            while (i < action.size() && action[i] != ' ' && action[i] != '\t') word += action[i++];
        }
        words.push_back(word);
    }
    return words;
}

// Returns false so that callers can write "return fail(...)". The message goes to three places:
// this object's error_, the shared list and the command line.
bool ScriptedUser::fail(const std::string& message) {
    error_ = "dialog " + std::to_string(dialog_.templateId()) + ": " + message;
    failures().push_back(error_);
    qv::cmdline::write("; scripted action failed: " + error_ + "\n");
    return false;
}

// A number is always taken as a control id, so a control whose text is "7" can be reached only by
// its id. Any other name is compared with each child's text, first as it stands and then without
// mnemonics, so OK finds "&OK". The first matching child wins.
CWnd* ScriptedUser::findControl(const std::string& name) {
    if (isNumber(name))
        return dialog_.GetDlgItem(std::stoi(name));
    for (CWnd* child : dialog_.children()) {
        std::string text = child->GetWindowTextString().str();
        if (text == name || withoutMnemonic(text) == name)
            return child;
    }
    return nullptr;
}

// Finds a control, checks its type and then that a person could use it. A null result has already
// been reported through fail, so callers just return false and add no message of their own.
template <class T>
T* ScriptedUser::control(const std::string& name, const char* kindText) {
    CWnd* w = findControl(name);
    if (!w) {
        fail("no control " + quoted(name));
        return nullptr;
    }
    T* t = dynamic_cast<T*>(w);
    if (!t) {
        fail("control " + quoted(name) + " is a " + controlKindName(w->controlKind()) + ", not " +
             kindText);
        return nullptr;
    }
    if (!w->IsWindowEnabled() || !w->IsWindowVisible()) {
        // A control that is both hidden and disabled is reported as disabled.
        fail("control " + quoted(name) + " is " + (w->IsWindowEnabled() ? "hidden" : "disabled"));
        return nullptr;
    }
    return t;
}

// Stands for the focus leaving a grid when the user turns to something else. All grids of the
// dialog are asked, since an action does not know which one holds an open editor.
void ScriptedUser::endOpenEdits() {
    for (CWnd* child : dialog_.children()) {
        if (auto* grid = dynamic_cast<gridkit::CGridCtrl*>(child)) {
            grid->killEditorFocus();
            grid->freeClosedEditors();
        }
    }
}

// Returns true when the action was carried out. Every false has gone through fail, so the reason
// is in the failure list.
bool ScriptedUser::perform(const std::string& action) {
    std::vector<std::string> w = splitActionWords(action);
    if (w.empty())
        return fail("empty action");
    const std::string& verb = w[0];
    // Checks the number of words after the verb, hence n + 1. It reports a mismatch itself, so
    // "need(1) && click(...)" yields false without touching w[1].
    auto need = [&](std::size_t n) {
        if (w.size() == n + 1)
            return true;
        fail("\"" + verb + "\" takes " + std::to_string(n) + " argument(s): " + action);
        return false;
    };
    if (verb == "click")
        return need(1) && click(w[1]);
    if (verb == "select")
        return need(2) && selectListRow(w[1], w[2]);
    if (verb == "double-click") {
        if (w.size() < 2)
            return fail("\"double-click\" needs a control");
        // All words after the control are handed on, because their number depends on its type: up
        // to one for a list or tree, two for a grid.
        return doubleClick(w[1], std::vector<std::string>(w.begin() + 2, w.end()));
    }
    if (verb == "choose")
        return need(2) && chooseComboEntry(w[1], w[2]);
    if (verb == "type")
        return need(2) && typeText(w[1], w[2]);
    if (verb == "select-tree")
        return need(2) && selectTreeItem(w[1], w[2]);
    if (verb == "expand")
        return need(2) && expandTreeItem(w[1], w[2], true);
    if (verb == "collapse")
        return need(2) && expandTreeItem(w[1], w[2], false);
    if (verb == "grid-click")
        return need(3) && clickGridCell(w[1], w[2], w[3]);
    if (verb == "grid-edit")
        return need(4) && editGridCell(w[1], w[2], w[3], w[4]);
    if (verb == "grid-choose")
        return need(4) && chooseGridCell(w[1], w[2], w[3], w[4]);
    if (verb == "grid-check")
        return need(3) && toggleGridCheck(w[1], w[2], w[3]);
    if (verb == "resize") {
        if (!need(2))
            return false;
        // Must come before std::stoi, which would throw on a word such as "wide".
        if (!isNumber(w[1]) || !isNumber(w[2]))
            return fail("resize takes a width and a height");
        dialog_.MoveWindow(0, 0, std::stoi(w[1]), std::stoi(w[2]));
        return true;
    }
    if (verb == "enter")
        return need(0) && pressEnter();
    if (verb == "esc")
        return need(0) && pressEsc();
    if (verb == "print") {
        // The description starts on a line of its own.
        const std::string& written = qv::cmdline::text();
        // Output already written may end in the middle of a line.
        if (!written.empty() && written.back() != '\n')
            qv::cmdline::write("\n");
        qv::cmdline::write(describeDialog(dialog_));
        return true;
    }
    return fail("unknown action \"" + verb + "\"");
}

bool ScriptedUser::click(const std::string& name) {
    // Done before the lookup, so the checks for enabled and visible see the dialog as the ended
    // edit has left it.
    endOpenEdits();
    CButton* b = control<CButton>(name, "a button");
    if (!b)
        return false;
    // Focus moves first, as with a real mouse click, so code run by the click already finds the
    // button focused.
    b->SetFocus();
    b->click();
    return true;
}

namespace {
// Used for list boxes and combo boxes alike. "#2" means index 2, the third row; any other word is
// compared with the row texts, and the first of several equal rows is taken. "#" alone or "#abc"
// is an ordinary text. Gives -1 when nothing fits.
int rowIndex(const CListRows& rows, const std::string& row) {
    if (row.size() > 1 && row[0] == '#' && isNumber(row.substr(1))) {
        int i = std::stoi(row.substr(1));
        return rows.valid(i) ? i : -1;
    }
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.row(i).text.str() == row)
            return i;
    }
    return -1;
}
}  // namespace

bool ScriptedUser::selectListRow(const std::string& name, const std::string& row) {
    endOpenEdits();
    CListBox* list = control<CListBox>(name, "a list box");
    if (!list)
        return false;
    int i = rowIndex(list->rows(), row);
    // rowIndex reports nothing itself, so the message is made here, where the control's name is
    // known.
    if (i < 0)
        return fail("list " + quoted(name) + " has no row " + quoted(row));
    list->SetFocus();
    list->userSelect(i);
    return true;
}

// The meaning of the extra words is settled only once the control's type is known, which is why
// this uses findControl and not the typed lookup.
bool ScriptedUser::doubleClick(const std::string& name, const std::vector<std::string>& where) {
    endOpenEdits();
    CWnd* w = findControl(name);
    if (!w)
        return fail("no control " + quoted(name));
    if (auto* list = dynamic_cast<CListBox*>(w)) {
        // Without a row the current selection is used; a list with no selection gives a negative
        // index and fails below.
        int i = where.empty() ? list->GetCurSel() : rowIndex(list->rows(), where[0]);
        if (i < 0)
            return fail("list " + quoted(name) + " has no row to double-click");
        list->userDoubleClick(i);
        return true;
    }
    if (auto* tree = dynamic_cast<CTreeCtrl*>(w)) {
        // The tree's double-click takes no item, so the named one is selected first.
        // selectTreeItem has already reported any failure.
        if (!where.empty() && !selectTreeItem(name, where[0]))
            return false;
        tree->userDoubleClick();
        return true;
    }
    if (auto* grid = dynamic_cast<gridkit::CGridCtrl*>(w)) {
        if (where.size() != 2)
            return fail("double-click on a grid takes a row and a column");
        int r = 0, c = 0;
        if (!gridCell(*grid, where[0], where[1], r, c))
            return false;
        grid->userDoubleClick(r, c);
        return true;
    }
    return fail("control " + quoted(name) + " cannot be double-clicked");
}

bool ScriptedUser::chooseComboEntry(const std::string& name, const std::string& entry) {
    endOpenEdits();
    CComboBox* combo = control<CComboBox>(name, "a combo box");
    if (!combo)
        return false;
    int i = rowIndex(combo->rows(), entry);
    if (i < 0)
        return fail("combo " + quoted(name) + " has no entry " + quoted(entry));
    combo->userChoose(i);
    return true;
}

// Two types of control take typing, so this looks the control up untyped and tests each type in
// turn.
bool ScriptedUser::typeText(const std::string& name, const std::string& text) {
    endOpenEdits();
    CWnd* w = findControl(name);
    if (!w)
        return fail("no control " + quoted(name));
    if (!w->IsWindowEnabled())
        return fail("control " + quoted(name) + " is disabled");
    if (auto* edit = dynamic_cast<CEdit*>(w)) {
        if (edit->GetStyle() & ES_READONLY)
            return fail("edit " + quoted(name) + " is read-only");
        edit->SetFocus();
        edit->type(text);
        return true;
    }
    if (auto* combo = dynamic_cast<CComboBox*>(w)) {
        // A drop list has no text field; its entries are picked with "choose".
        if (!combo->editable())
            return fail("combo " + quoted(name) + " is a drop list");
        combo->userType(text);
        return true;
    }
    return fail("control " + quoted(name) + " takes no typing");
}

bool ScriptedUser::selectTreeItem(const std::string& name, const std::string& path) {
    endOpenEdits();
    CTreeCtrl* tree = control<CTreeCtrl>(name, "a tree");
    if (!tree)
        return false;
    HTREEITEM item = resolveTreePath(*tree, TVI_ROOT, splitPath(path), 0);
    if (!item)
        return fail("tree " + quoted(name) + " has no item " + quoted(path));
    // A person can only pick an item that shows: every parent must be open.
    for (HTREEITEM p = tree->GetParentItem(item); p; p = tree->GetParentItem(p)) {
        // Each ancestor is tested, not just the nearest: an open parent may itself sit inside a
        // collapsed item.
        if (!(tree->GetItemState(p, TVIS_EXPANDED) & TVIS_EXPANDED))
            return fail("tree item " + quoted(path) + " is inside a collapsed item");
    }
    tree->SetFocus();
    tree->userSelect(item);
    return true;
}

// Serves both "expand" and "collapse". Unlike selectTreeItem it does not ask whether the parents
// are open.
bool ScriptedUser::expandTreeItem(const std::string& name, const std::string& path, bool expand) {
    endOpenEdits();
    CTreeCtrl* tree = control<CTreeCtrl>(name, "a tree");
    if (!tree)
        return false;
    HTREEITEM item = resolveTreePath(*tree, TVI_ROOT, splitPath(path), 0);
    if (!item)
        return fail("tree " + quoted(name) + " has no item " + quoted(path));
    tree->userExpand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
    return true;
}

// Turns the row and column words into indexes and checks that the cell exists and shows. Use r and
// c only after a true result; on false the reason has been reported.
bool ScriptedUser::gridCell(gridkit::CGridCtrl& grid, const std::string& row,
                            const std::string& col, int& r, int& c) {
    if (!isNumber(row))
        return fail("grid row " + quoted(row) + " is not a number");
    r = std::stoi(row);
    // -1 stands for "not found yet". It drives the header search below, and if it remains the
    // validity check gets it.
    c = -1;
    if (isNumber(col)) {
        c = std::stoi(col);
    } else {
        // A column by its name, else by the text of its header (the first fixed row).
        c = grid.columnByName(col.c_str());
        // Runs only while c is negative, so a column name wins over a header text and the first
        // matching header ends the loop. Without a fixed row there are no headers to read.
        for (int k = 0; c < 0 && k < grid.GetColumnCount() && grid.GetFixedRowCount() > 0; ++k) {
            if (grid.GetItemText(0, k).str() == col)
                c = k;
        }
    }
    if (!grid.IsValid(r, c))
        return fail("grid " + std::to_string(grid.GetDlgCtrlID()) + " has no cell " + row + "," +
                    col);
    // A size of zero is how a hidden row or column shows up here; a person could not click such a
    // cell.
    if (grid.GetRowHeight(r) == 0)
        return fail("grid row " + row + " is hidden");
    if (grid.GetColumnWidth(c) == 0)
        return fail("grid column " + col + " is hidden");
    return true;
}

// The grid actions do not call endOpenEdits, so an editor still open is left to the grid itself.
bool ScriptedUser::clickGridCell(const std::string& name, const std::string& row,
                                 const std::string& col) {
    auto* grid = control<gridkit::CGridCtrl>(name, "a grid");
    int r = 0, c = 0;
    // The order matters: gridCell dereferences the grid, and a null one has already been reported
    // by control.
    if (!grid || !gridCell(*grid, row, col, r, c))
        return false;
    grid->SetFocus();
    grid->userClick(r, c);
    return true;
}

bool ScriptedUser::editGridCell(const std::string& name, const std::string& row,
                                const std::string& col, const std::string& text) {
    auto* grid = control<gridkit::CGridCtrl>(name, "a grid");
    int r = 0, c = 0;
    if (!grid || !gridCell(*grid, row, col, r, c))
        return false;
    std::string error;
    // The grid decides whether the cell takes this text and supplies the message when it does not.
    if (!grid->userEditText(r, c, text, error))
        return fail(error);
    return true;
}

bool ScriptedUser::chooseGridCell(const std::string& name, const std::string& row,
                                  const std::string& col, const std::string& entry) {
    auto* grid = control<gridkit::CGridCtrl>(name, "a grid");
    int r = 0, c = 0;
    if (!grid || !gridCell(*grid, row, col, r, c))
        return false;
    std::string error;
    if (!grid->userChoose(r, c, entry, error))
        return fail(error);
    return true;
}

bool ScriptedUser::toggleGridCheck(const std::string& name, const std::string& row,
                                   const std::string& col) {
    auto* grid = control<gridkit::CGridCtrl>(name, "a grid");
    int r = 0, c = 0;
    if (!grid || !gridCell(*grid, row, col, r, c))
        return false;
    // Without this test a click on an ordinary cell would pass as a successful toggle.
    if (!dynamic_cast<gridkit::CGridBtnCellBase*>(grid->GetCell(r, c)))
        return fail("grid cell " + row + "," + col + " is not a check box");
    grid->userClick(r, c);
    return true;
}

// Tells whether the key was used up by an edit. Only the first grid found editing gets it; false
// means that the key belongs to the dialog.
bool ScriptedUser::endEditByKey(bool cancel) {
    for (CWnd* child : dialog_.children()) {
        auto* grid = dynamic_cast<gridkit::CGridCtrl*>(child);
        if (grid && grid->editing()) {
            grid->userEndEdit(cancel);
            return true;
        }
    }
    return false;
}

bool ScriptedUser::pressEnter() {
    // Enter in an open in-place edit ends that edit only.
    if (!endEditByKey(false))
        dialog_.pressEnter();
    return true;
}

bool ScriptedUser::pressEsc() {
    // Esc in an open in-place edit cancels that edit only.
    if (!endEditByKey(true))
        dialog_.pressEscape();
    return true;
}

// Writes one line for the dialog and one for each child, in child order, with rows or items
// indented below. A child's words come in a fixed order: kind, id, text, then hidden, disabled,
// focus, check mark, default and preview path, each only where it applies.
std::string describeDialog(const CDialog& dialog) {
    std::ostringstream out;
    out << "dialog " << dialog.templateId() << " \"" << dialog.GetWindowTextString().str() << "\"";
    if (auto* host = dynamic_cast<const CAdUiBaseDialog*>(&dialog))
        if (!host->GetDialogName().IsEmpty())
            out << " name " << host->GetDialogName().str();
    // Zero means no icon, so nothing is printed for it.
    if (int icon = qvIconResourceId(dialog.GetIcon(TRUE)))
        out << " icon " << icon;
    out << "\n";
    CWnd* focus = CWnd::GetFocus();
    for (CWnd* w : dialog.children()) {
        out << "  " << controlKindName(w->controlKind()) << " " << w->GetDlgCtrlID();
        std::string text = w->GetWindowTextString().str();
        if (!text.empty())
            out << " \"" << text << "\"";
        if (!w->IsWindowVisible())
            out << " hidden";
        if (!w->IsWindowEnabled())
            out << " disabled";
        if (w == focus)
            out << " focus";
        // Only BST_CHECKED shows as [x]; any other state, an indeterminate one included, shows as
        // [ ].
        if (auto* b = dynamic_cast<CButton*>(w); b && b->isCheckBox())
            out << (b->GetCheck() == BST_CHECKED ? " [x]" : " [ ]");
        if (auto* b = dynamic_cast<CButton*>(w); b && b->isDefault())
            out << " default";
        if (w->controlSite())
            out << " shows \"" << previewPath(*w) << "\"";
        out << "\n";
        // Marks the selected row with "*" and puts the row's data value in parentheses, so a row
        // reads like "* Red (3)".
        auto rowsOf = [&](const CListRows& rows) {
            for (int i = 0; i < rows.count(); ++i) {
                out << "    " << (i == rows.selection() ? "* " : "  ") << rows.row(i).text.str()
                    << " (" << static_cast<long long>(rows.row(i).data) << ")\n";
            }
        };
        if (auto* list = dynamic_cast<CListBox*>(w))
            rowsOf(list->rows());
        if (auto* combo = dynamic_cast<CComboBox*>(w))
            rowsOf(combo->rows());
        if (auto* tree = dynamic_cast<CTreeCtrl*>(w)) {
            // A std::function because the lambda calls itself. The loop covers the siblings of one
            // level and the recursion goes one level down.
            std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
                for (; item; item = tree->GetNextSiblingItem(item)) {
                    bool open = tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED;
                    // Two spaces per level, then "- " for an open item with children, "+ " for a
                    // closed one and blanks for a leaf. The data passes through a signed type, so
                    // that a stored -1 prints as -1 and not as a huge number.
                    out << "    " << std::string(static_cast<std::size_t>(depth) * 2, ' ')
                        << (tree->ItemHasChildren(item) ? (open ? "- " : "+ ") : "  ")
                        << tree->GetItemText(item).str() << " ("
                        << static_cast<long long>(
                               static_cast<std::intptr_t>(tree->GetItemData(item)))
                        << ")" << (item == tree->GetSelectedItem() ? " *" : "") << "\n";
                    // Children of a collapsed item are left out, so the text shows what a person
                    // would see.
                    if (open)
                        walk(tree->GetChildItem(item), depth + 1);
                }
            };
            walk(tree->GetRootItem(), 0);
        }
        if (auto* grid = dynamic_cast<gridkit::CGridCtrl*>(w))
            out << "    " << grid->describe();
    }
    return out.str();
}

}  // namespace qv::ui
