/*
 * Models the state and owner notifications of buttons, edits, list boxes, combo boxes and a tree
 * view; nothing is drawn here. List and combo boxes keep their rows and selected index in a
 * CListRows, which moves the index as rows come and go. The tree's nodes are owned by their
 * parents under a hidden root, and a handle is a node's address, checked with owns before it is
 * followed. Methods that act for the user change state and notify the owner. Selecting a row by
 * program is silent here, while the tree reports selection changes from either source.
 */
#include "platform/ui/controls.h"

#include <strings.h>
#include <algorithm>
#include <functional>

// An HTREEITEM is a pointer to one of these. Children are owned, so erasing an item frees its
// whole branch; parent is a plain back link, which for a top-level item is the tree's hidden root
// rather than null.
struct QvTreeItem_ {
    CString text;
    DWORD_PTR data = 0;
    bool expanded = false;
    QvTreeItem_* parent = nullptr;
    std::vector<std::unique_ptr<QvTreeItem_>> children;
};

// --- Buttons and edits
// -----------------------------------------------------------------------------

bool CButton::isCheckBox() const {
    UINT type = GetButtonStyle();
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// The new check mark is set before the owner is told, so a BN_CLICKED handler reads the state
// after the click. Other styles, BS_CHECKBOX among them, leave the mark as it is.
void CButton::click() {
    if (GetButtonStyle() == BS_AUTOCHECKBOX)
        check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (GetButtonStyle() == BS_AUTORADIOBUTTON)
        check_ = BST_CHECKED;
    NotifyOwnerCommand(BN_CLICKED);
}

void CEdit::type(const CString& text) {
    CString t = text;
    if (limit_ > 0 && t.GetLength() > limit_)
        t = t.Left(limit_);
    SetWindowText(t);
}

void CEdit::windowTextChanged() {
    NotifyOwnerCommand(EN_CHANGE);
}

// --- Rows of list boxes and combo boxes
// ---------------------------------------------------------------

int CListRows::add(const CString& text, bool sorted) {
    std::size_t at = rows_.size();
    // upper_bound puts an equal text after those already there. It needs the rows to be in order
    // already, without regard to case.
    if (sorted) {
        auto it =
            std::upper_bound(rows_.begin(), rows_.end(), text, [](const CString& t, const Row& r) {
                return strcasecmp(t.GetString(), r.text.GetString()) < 0;
            });
        at = static_cast<std::size_t>(it - rows_.begin());
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), Row{text, 0});
    // The selection stays on the same row: with row 1 selected, a row added at 0 or 1 makes it 2.
    // With nothing selected, -1 is below every position and stays.
    if (selection_ >= static_cast<int>(at))
        ++selection_;
    return static_cast<int>(at);
}

int CListRows::insert(int index, const CString& text) {
    if (index < -1 || index > count())
        return -1;
    int at = index == -1 ? count() : index;
    rows_.insert(rows_.begin() + at, Row{text, 0});
    if (selection_ >= at)
        ++selection_;
    return at;
}

// Returns the number of rows left. Removing the selected row leaves nothing selected; removing one
// before it moves the index down by one.
int CListRows::remove(int index) {
    if (!valid(index))
        return -1;
    rows_.erase(rows_.begin() + index);
    if (selection_ == index)
        selection_ = -1;
    else if (selection_ > index)
        --selection_;
    return count();
}

int CListRows::select(int index) {
    if (!valid(index)) {
        selection_ = -1;
        return -1;
    }
    selection_ = index;
    return index;
}

int CListRows::find(int start, const CString& text, bool exact) const {
    int n = count();
    if (n == 0)
        return -1;
    // The search begins after start and wraps, so start itself is tried last: with three rows and
    // start 1 the order is 2, 0, 1. A start outside the rows begins at row 0.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const CString& t = rows_[static_cast<std::size_t>(i)].text;
        // Without exact, text need only be the beginning of the row, so an empty text matches the
        // first row tried.
        bool match = exact ? strcasecmp(t.GetString(), text.GetString()) == 0
                           : strncasecmp(t.GetString(), text.GetString(),
                                         static_cast<std::size_t>(text.GetLength())) == 0;
        if (match)
            return i;
    }
    return -1;
}

int CListBox::GetText(int index, CString& text) const {
    if (!rows_.valid(index))
        return LB_ERR;
    text = rows_.row(index).text;
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const {
    return rows_.valid(index) ? rows_.row(index).text.GetLength() : LB_ERR;
}

DWORD_PTR CListBox::GetItemData(int index) const {
    return rows_.valid(index) ? rows_.row(index).data : static_cast<DWORD_PTR>(LB_ERR);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    if (!rows_.valid(index))
        return LB_ERR;
    rows_.row(index).data = data;
    return 0;
}

int CListBox::SelectString(int startAfter, LPCTSTR text) {
    int i = rows_.find(startAfter, text, false);
    if (i >= 0)
        rows_.select(i);
    return i;
}

void CListBox::userSelect(int index) {
    rows_.select(index);
    if (GetStyle() & LBS_NOTIFY)
        NotifyOwnerCommand(LBN_SELCHANGE);
}

// Selects first, so the owner gets LBN_SELCHANGE before LBN_DBLCLK and can read the chosen row in
// both.
void CListBox::userDoubleClick(int index) {
    userSelect(index);
    if (GetStyle() & LBS_NOTIFY)
        NotifyOwnerCommand(LBN_DBLCLK);
}

void CComboBox::ResetContent() {
    rows_.clear();
    text_.Empty();
}

void CComboBox::resetContent() {
    ResetContent();
}

void CComboBox::GetLBText(int index, CString& text) const {
    text = rows_.valid(index) ? rows_.row(index).text : CString();
}

int CComboBox::GetLBTextLen(int index) const {
    return rows_.valid(index) ? rows_.row(index).text.GetLength() : CB_ERR;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    return rows_.valid(index) ? rows_.row(index).data : static_cast<DWORD_PTR>(CB_ERR);
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    if (!rows_.valid(index))
        return CB_ERR;
    rows_.row(index).data = data;
    return 0;
}

// Keeps text_ in step with the selected row; an invalid index clears both.
int CComboBox::SetCurSel(int index) {
    int result = rows_.select(index);
    text_ = result >= 0 ? rows_.row(result).text : CString();
    return result;
}

int CComboBox::SelectString(int startAfter, LPCTSTR text) {
    int i = rows_.find(startAfter, text, false);
    if (i >= 0)
        SetCurSel(i);
    return i;
}

// An editable box may hold typed text that matches no row, so text_ is the answer there; otherwise
// the text comes from the selected row.
CString CComboBox::windowText() const {
    if (editable())
        return text_;
    return rows_.selection() >= 0 ? rows_.row(rows_.selection()).text : CString();
}

void CComboBox::userChoose(int index) {
    SetCurSel(index);
    NotifyOwnerCommand(CBN_SELCHANGE);
}

void CComboBox::userType(const CString& text) {
    rows_.select(-1);
    text_ = text;
    NotifyOwnerCommand(CBN_EDITCHANGE);
}

// --- Tree view
// ----------------------------------------------------------------------------------------

CTreeCtrl::CTreeCtrl() : root_(std::make_unique<QvTreeItem_>()) {
    root_->expanded = true;
}
CTreeCtrl::~CTreeCtrl() = default;

std::vector<std::unique_ptr<QvTreeItem_>>& CTreeCtrl::siblingsOf(HTREEITEM parent) {
    return (parent == nullptr || parent == TVI_ROOT) ? root_->children : parent->children;
}
const std::vector<std::unique_ptr<QvTreeItem_>>& CTreeCtrl::siblingsOf(HTREEITEM parent) const {
    return (parent == nullptr || parent == TVI_ROOT) ? root_->children : parent->children;
}

// Compares addresses while walking the tree and never follows item itself, so a handle to a
// deleted item can be asked about. The TVI_ values are markers and not nodes. The cost grows with
// the number of items.
bool CTreeCtrl::owns(HTREEITEM item) const {
    if (!item || item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST || item == TVI_SORT)
        return false;
    std::function<bool(const QvTreeItem_*)> search = [&](const QvTreeItem_* node) {
        for (const auto& child : node->children) {
            if (child.get() == item || search(child.get()))
                return true;
        }
        return false;
    };
    return search(root_.get());
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

// The image arguments are ignored, and data and the open state count only when mask names them. An
// unknown parent gives nullptr.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int, int, UINT state, UINT stateMask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after) {
    if (parent != TVI_ROOT && parent != nullptr && !owns(parent))
        return nullptr;
    auto item = std::make_unique<QvTreeItem_>();
    item->text = text ? text : "";
    if (mask & TVIF_PARAM)
        item->data = static_cast<DWORD_PTR>(data);
    if ((mask & TVIF_STATE) && (stateMask & TVIS_EXPANDED))
        item->expanded = (state & TVIS_EXPANDED) != 0;
    // Top-level items point at the root, so climbing loops can stop there and siblings can be
    // found through parent.
    item->parent = (parent == TVI_ROOT || parent == nullptr) ? root_.get() : parent;
    auto& list = siblingsOf(parent);
    std::size_t at = list.size();
    // TVI_SORT goes after equal texts and assumes sorted siblings. A null or unknown after leaves
    // the item at the end.
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_SORT) {
        at = 0;
        while (at < list.size() &&
               strcasecmp(list[at]->text.GetString(), item->text.GetString()) <= 0)
            ++at;
    } else if (after != TVI_LAST && after != nullptr) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == after)
                at = i + 1;
        }
    }
    // Taken before the move empties item; the node itself stays where it is, so the handle remains
    // valid while the list grows.
    HTREEITEM handle = item.get();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return handle;
}

void CTreeCtrl::unlink(HTREEITEM item) {
    auto& list = item->parent == root_.get() ? root_->children : item->parent->children;
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const std::unique_ptr<QvTreeItem_>& p) { return p.get() == item; }),
        list.end());
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    if (item == TVI_ROOT)
        return DeleteAllItems();
    if (!owns(item))
        return FALSE;
    // A selection inside the deleted branch goes.
    for (HTREEITEM s = selected_; s && s != root_.get(); s = s->parent) {
        if (s == item) {
            selected_ = nullptr;
            break;
        }
    }
    for (HTREEITEM s = ensured_; s && s != root_.get(); s = s->parent) {
        if (s == item) {
            ensured_ = nullptr;
            break;
        }
    }
    // Comes last, because it frees the branch whose parent links the two loops above climb.
    unlink(item);
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    root_->children.clear();
    selected_ = nullptr;
    ensured_ = nullptr;
    return TRUE;
}

UINT CTreeCtrl::GetCount() const {
    std::function<UINT(const QvTreeItem_*)> count = [&](const QvTreeItem_* node) {
        UINT n = 0;
        for (const auto& child : node->children) n += 1 + count(child.get());
        return n;
    };
    return count(root_.get());
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    return root_->children.empty() ? nullptr : root_->children.front().get();
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
    if (item != TVI_ROOT && item != nullptr && !owns(item))
        return nullptr;
    const auto& list = siblingsOf(item);
    return list.empty() ? nullptr : list.front().get();
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
    if (!owns(item))
        return nullptr;
    const auto& list = item->parent->children;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].get() == item)
            return list[i + 1].get();
    }
    return nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
    if (!owns(item))
        return nullptr;
    const auto& list = item->parent->children;
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i].get() == item)
            return list[i - 1].get();
    }
    return nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
    if (!owns(item) || item->parent == root_.get())
        return nullptr;
    return item->parent;
}

// Goes into an open item's children, else climbs until an ancestor has a next sibling. With A open
// over A1 and A2, and B after A, the order is A, A1, A2, B: from A2 the climb reaches A and finds
// B.
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
    if (!owns(item))
        return nullptr;
    if (item->expanded && !item->children.empty())
        return item->children.front().get();
    for (HTREEITEM at = item; at && at != root_.get(); at = at->parent) {
        if (HTREEITEM next = GetNextSiblingItem(at))
            return next;
    }
    return nullptr;
}

// Reverses GetNextVisibleItem: takes the previous sibling and follows last children while they are
// open, or gives the parent when there is no previous sibling. In the example there, B leads to A
// and then to its last child A2.
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const {
    if (!owns(item))
        return nullptr;
    HTREEITEM prev = GetPrevSiblingItem(item);
    if (!prev)
        return GetParentItem(item);
    while (prev->expanded && !prev->children.empty()) prev = prev->children.back().get();
    return prev;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    switch (code) {
        case TVGN_ROOT:
            return GetRootItem();
        case TVGN_NEXT:
            return GetNextSiblingItem(item);
        case TVGN_PREVIOUS:
            return GetPrevSiblingItem(item);
        case TVGN_PARENT:
            return GetParentItem(item);
        case TVGN_CHILD:
            return GetChildItem(item);
        case TVGN_FIRSTVISIBLE:
            return GetFirstVisibleItem();
        case TVGN_NEXTVISIBLE:
            return GetNextVisibleItem(item);
        case TVGN_PREVIOUSVISIBLE:
            return GetPrevVisibleItem(item);
        case TVGN_CARET:
            return GetSelectedItem();
        default:
            return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    return owns(item) && !item->children.empty() ? TRUE : FALSE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    return owns(item) ? item->text : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) {
    if (!owns(item))
        return FALSE;
    item->text = text ? text : "";
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    return owns(item) ? item->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    if (!owns(item))
        return FALSE;
    item->data = data;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
    if (!owns(item))
        return 0;
    UINT state = (item->expanded ? TVIS_EXPANDED : 0) | (item == selected_ ? TVIS_SELECTED : 0);
    return state & stateMask;
}

// Returns the owner's answer, which callers treat as a refusal when it is non-zero for a code sent
// before a change. The items' data goes along, so the owner need not ask the tree for it.
LRESULT CTreeCtrl::notifyTree(int code, UINT action, HTREEITEM oldItem, HTREEITEM newItem) {
    NMTREEVIEW nm;
    nm.action = action;
    nm.itemOld.hItem = oldItem;
    nm.itemOld.lParam = oldItem ? static_cast<LPARAM>(oldItem->data) : 0;
    nm.itemNew.hItem = newItem;
    nm.itemNew.lParam = newItem ? static_cast<LPARAM>(newItem->data) : 0;
    nm.itemNew.state = newItem && newItem->expanded ? TVIS_EXPANDED : 0;
    return NotifyOwner(nm.hdr, code);
}

// Program and user selections both come here, with action telling the owner which it was. The
// owner is asked first and can refuse; TVN_SELCHANGED follows once selected_ is set. Choosing the
// item already selected succeeds without a notification, and null clears the selection.
bool CTreeCtrl::changeSelection(HTREEITEM item, UINT action) {
    if (item != nullptr && !owns(item))
        return false;
    if (item == selected_)
        return true;
    HTREEITEM old = selected_;
    if (notifyTree(TVN_SELCHANGING, action, old, item) != 0)
        return false;
    selected_ = item;
    // Selecting an item makes it visible: its ancestors open.
    for (HTREEITEM p = item ? item->parent : nullptr; p && p != root_.get(); p = p->parent)
        p->expanded = true;
    notifyTree(TVN_SELCHANGED, action, old, item);
    return true;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    return changeSelection(item, TVC_UNKNOWN) ? TRUE : FALSE;
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
    if (code == TVGN_CARET)
        return SelectItem(item);
    if (code == TVGN_FIRSTVISIBLE)
        return EnsureVisible(item);
    return FALSE;
}

// A code other than expand or collapse toggles. No expand notifications are sent from here;
// userExpand adds them.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    if (!owns(item))
        return FALSE;
    bool open = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !item->expanded;
    item->expanded = open;
    if (!open) {
        // Starts at the selection's parent, so a collapsed item that is itself selected stays so.
        // For a selection deeper in the branch, the collapsed item is put forward through
        // changeSelection, which asks the owner.
        for (HTREEITEM s = selected_ ? selected_->parent : nullptr; s && s != root_.get();
             s = s->parent) {
            if (s == item) {
                changeSelection(item, TVC_UNKNOWN);
                break;
            }
        }
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    if (!owns(item))
        return FALSE;
    for (HTREEITEM p = item->parent; p && p != root_.get(); p = p->parent) p->expanded = true;
    ensured_ = item;
    return TRUE;
}

void CTreeCtrl::userSelect(HTREEITEM item) {
    changeSelection(item, TVC_BYMOUSE);
}

// An item already in the wanted state causes no notification. A toggle is settled into a definite
// action first, so the owner is told which way it goes and Expand does the same. A non-zero answer
// to TVN_ITEMEXPANDING leaves the item as it is.
void CTreeCtrl::userExpand(HTREEITEM item, UINT code) {
    if (!owns(item))
        return;
    bool open = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !item->expanded;
    if (open == item->expanded)
        return;
    UINT action = open ? TVE_EXPAND : TVE_COLLAPSE;
    if (notifyTree(TVN_ITEMEXPANDING, action, nullptr, item) != 0)
        return;
    Expand(item, action);
    notifyTree(TVN_ITEMEXPANDED, action, nullptr, item);
}

void CTreeCtrl::userDoubleClick() {
    NMHDR nm;
    NotifyOwner(nm, NM_DBLCLK);
}
