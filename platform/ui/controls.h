// The standard controls of a dialog without a window system: static text, button (push, default
// push, check box), edit, list box, combo box and tree view. Each keeps what the real control
// shows; code drives it through the MFC members and the scripted user (qv::ui::ScriptedUser)
// drives it as a person would.
//
// Which calls notify the owner (the dialog) is part of the contract and follows Windows:
// - Calls made in code never notify, except where Windows itself notifies:
//   CTreeCtrl::SelectItem (TVN_SELCHANGING, TVN_SELCHANGED) and a collapse in code that hides
//   the selected item (the selection moves to the collapsed item, with both notifications), and
//   CEdit::SetWindowText (EN_CHANGE).
//   So CListBox::SetCurSel, CComboBox::SetCurSel, CButton::SetCheck and CTreeCtrl::Expand do not
//   notify.
// - The user's actions notify: a click (BN_CLICKED; a check box toggles first), a list row chosen
//   (LBN_SELCHANGE, with LBS_NOTIFY only) or double-clicked (LBN_DBLCLK), a combo entry chosen
//   (CBN_SELCHANGE), text typed (EN_CHANGE, CBN_EDITCHANGE), a tree item chosen (the
//   selection notifications) or expanded and collapsed (TVN_ITEMEXPANDING, TVN_ITEMEXPANDED), and
//   a double-click on a tree (NM_DBLCLK).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cwnd.h"

class CStatic : public CWnd {
  public:
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::Static; }
};

class CButton : public CWnd {
  public:
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::Button; }
    int GetCheck() const { return check_; }
    void SetCheck(int check) { check_ = check; }
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    bool isCheckBox() const;
    bool isDefault() const { return GetButtonStyle() == BS_DEFPUSHBUTTON; }
    void resetContent() override { check_ = BST_UNCHECKED; }
    // The user clicks: a check box toggles, then the owner hears BN_CLICKED.
    void click();

  private:
    int check_ = BST_UNCHECKED;
};

class CEdit : public CWnd {
  public:
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::Edit; }
    void SetSel(int start, int end, BOOL noScroll = FALSE) {
        (void)noScroll;
        selStart_ = start;
        selEnd_ = end;
    }
    void GetSel(int& start, int& end) const {
        start = selStart_;
        end = selEnd_;
    }
    void LimitText(int maxChars = 0) { limit_ = maxChars; }
    void SetReadOnly(BOOL readOnly = TRUE) {
        ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    }
    // The user types a text (it replaces the content).
    void type(const CString& text);

  protected:
    void windowTextChanged() override;

  private:
    int selStart_ = 0;
    int selEnd_ = 0;
    int limit_ = 0;
};

// A list of rows (text and item data) with one selection, shared by the list box and the list of
// a combo box. Sorting follows Windows: without regard to case, a new row after its equals.
class CListRows {
  public:
    struct Row {
        CString text;
        DWORD_PTR data = 0;
    };
    int count() const { return static_cast<int>(rows_.size()); }
    int add(const CString& text, bool sorted);
    int insert(int index, const CString& text);
    int remove(int index);
    void clear() {
        rows_.clear();
        selection_ = -1;
    }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    Row& row(int index) { return rows_[static_cast<std::size_t>(index)]; }
    int selection() const { return selection_; }
    // -1 clears the selection; an index out of range clears it and gives -1 (LB_ERR).
    int select(int index);
    // First row from after start (wrapping) whose text begins with (prefix) or equals (exact)
    // text, without regard to case; -1 when none.
    int find(int start, const CString& text, bool exact) const;

  private:
    std::vector<Row> rows_;
    int selection_ = -1;
};

class CListBox : public CWnd {
  public:
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::ListBox; }
    int AddString(LPCTSTR text) { return rows_.add(text, (GetStyle() & LBS_SORT) != 0); }
    int InsertString(int index, LPCTSTR text) { return rows_.insert(index, text); }
    int DeleteString(UINT index) { return rows_.remove(static_cast<int>(index)); }
    void ResetContent() { rows_.clear(); }
    int GetCount() const { return rows_.count(); }
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetCurSel() const { return rows_.selection(); }
    int SetCurSel(int index) { return rows_.select(index); }
    int FindString(int startAfter, LPCTSTR text) const {
        return rows_.find(startAfter, text, false);
    }
    int FindStringExact(int startAfter, LPCTSTR text) const {
        return rows_.find(startAfter, text, true);
    }
    int SelectString(int startAfter, LPCTSTR text);
    void resetContent() override { rows_.clear(); }
    // The user chooses a row (LBN_SELCHANGE) or double-clicks it (LBN_DBLCLK); with LBS_NOTIFY
    // only, as the real list box.
    void userSelect(int index);
    void userDoubleClick(int index);
    const CListRows& rows() const { return rows_; }

  private:
    CListRows rows_;
};

class CComboBox : public CWnd {
  public:
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::ComboBox; }
    int AddString(LPCTSTR text) { return rows_.add(text, (GetStyle() & CBS_SORT) != 0); }
    int InsertString(int index, LPCTSTR text) { return rows_.insert(index, text); }
    int DeleteString(UINT index) { return rows_.remove(static_cast<int>(index)); }
    void ResetContent();
    int GetCount() const { return rows_.count(); }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetCurSel() const { return rows_.selection(); }
    int SetCurSel(int index);
    int FindString(int startAfter, LPCTSTR text) const {
        return rows_.find(startAfter, text, false);
    }
    int FindStringExact(int startAfter, LPCTSTR text) const {
        return rows_.find(startAfter, text, true);
    }
    int SelectString(int startAfter, LPCTSTR text);
    bool editable() const { return (GetStyle() & 0x3) != CBS_DROPDOWNLIST; }
    void resetContent() override;
    // The user picks an entry of the list (CBN_SELCHANGE) or types into an editable combo
    // (CBN_EDITCHANGE; the selection goes).
    void userChoose(int index);
    void userType(const CString& text);
    const CListRows& rows() const { return rows_; }

  protected:
    // An editable combo shows its edit field; a drop list shows its selected entry.
    CString windowText() const override;

  private:
    CListRows rows_;
};

// --- Tree view
// ------------------------------------------------------------------------------------
struct QvTreeItem_;
using HTREEITEM = QvTreeItem_*;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFD)))

constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
constexpr UINT TVE_TOGGLE = 0x3;
constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
constexpr UINT TVGN_NEXTVISIBLE = 0x6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
constexpr UINT TVGN_CARET = 0x9;
constexpr UINT TVIS_SELECTED = 0x2;
constexpr UINT TVIS_EXPANDED = 0x20;
constexpr UINT TVIF_TEXT = 0x1;
constexpr UINT TVIF_PARAM = 0x4;
constexpr UINT TVIF_STATE = 0x8;
constexpr UINT TVIF_HANDLE = 0x10;
constexpr UINT TVC_UNKNOWN = 0x0;
constexpr UINT TVC_BYMOUSE = 0x1;

struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    LPTSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEW = NMTREEVIEW*;

class CTreeCtrl : public CWnd {
  public:
    CTreeCtrl();
    ~CTreeCtrl() override;
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::TreeView; }

    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetFirstVisibleItem() const { return GetRootItem(); }
    // The next item in display order that is not inside a collapsed item.
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetSelectedItem() const { return selected_; }
    BOOL ItemHasChildren(HTREEITEM item) const;

    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    UINT GetItemState(HTREEITEM item, UINT stateMask) const;

    // Selects an item as the caret (nullptr clears); notifies TVN_SELCHANGING (a non-zero answer
    // keeps the old selection) and TVN_SELCHANGED, as Windows does for a selection made in code.
    BOOL SelectItem(HTREEITEM item);
    BOOL Select(HTREEITEM item, UINT code);
    // Expands or collapses without notifying (as TVM_EXPAND); collapsing an item whose branch
    // holds the selection moves the selection to it (with the selection notifications).
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);
    HTREEITEM lastEnsuredVisible() const { return ensured_; }

    void resetContent() override { DeleteAllItems(); }
    // The user's actions (see the header comment).
    void userSelect(HTREEITEM item);
    void userExpand(HTREEITEM item, UINT code);
    void userDoubleClick();
    // Whether the handle is an item of this tree (actions check before they act).
    bool owns(HTREEITEM item) const;

  private:
    bool changeSelection(HTREEITEM item, UINT action);
    LRESULT notifyTree(int code, UINT action, HTREEITEM oldItem, HTREEITEM newItem);
    void unlink(HTREEITEM item);
    std::vector<std::unique_ptr<QvTreeItem_>>& siblingsOf(HTREEITEM parent);
    const std::vector<std::unique_ptr<QvTreeItem_>>& siblingsOf(HTREEITEM parent) const;
    std::unique_ptr<QvTreeItem_> root_;
    HTREEITEM selected_ = nullptr;
    HTREEITEM ensured_ = nullptr;
};
