// CWnd: the base of windows, dialogs and controls, without a window system. A window exists
// (has a handle) between its creation and its destruction; it has a text, a parent, an owner, a
// control id, a rectangle, and shown and enabled states, and it takes the two messages through
// which controls talk to their dialog: WM_COMMAND and WM_NOTIFY. The host's main frame is one.
//
// One window has the keyboard focus and one top-level window is active at a time; both are kept
// here (GetFocus, GetActiveWindow) and forgotten when their window goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cobject.h"
#include "platform/ui/crect.h"
#include "platform/ui/cstring.h"
#include "platform/ui/variant.h"
#include "platform/ui/winuser.h"
#include "platform/win/wintypes.h"

namespace qv::ui {
class OleControlSite;
// What a window is, as a dialog resource names its controls. Any: a plain window, which a dialog
// can bind to a control of any kind.
enum class ControlKind { Any, Static, Button, Edit, ListBox, ComboBox, TreeView, Grid, Preview };
const char* controlKindName(ControlKind kind);
}  // namespace qv::ui

class CWnd : public CObject {
  public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    // --- Text --------------------------------------------------------------------------------
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const { text = windowText(); }
    int GetWindowText(LPTSTR buffer, int maxCount) const;
    CString GetWindowTextString() const { return windowText(); }
    int GetWindowTextLength() const { return windowText().GetLength(); }

    // --- Life --------------------------------------------------------------------------------
    HWND GetSafeHwnd() const { return m_hWnd; }
    // A window that is not a dialog's control: gives it a handle, a parent, an id and a rect.
    BOOL CreateWindowStandIn(CWnd* parent, UINT id, const RECT& rect, DWORD style);
    // Destroys the window: OnDestroy runs, the children go, the handle goes. FALSE when it has
    // no window.
    virtual BOOL DestroyWindow();
    static CWnd* FromHandle(HWND handle);

    // --- Relations ----------------------------------------------------------------------------
    CWnd* GetParent() const { return parent_; }
    CWnd* SetParent(CWnd* parent);
    // The owner, else the parent (the window that hears a control's notifications).
    CWnd* GetOwner() const { return owner_ ? owner_ : parent_; }
    void SetOwner(CWnd* owner) { owner_ = owner; }
    int GetDlgCtrlID() const { return id_; }
    int SetDlgCtrlID(int id);
    // The child window with that id, or nullptr.
    CWnd* GetDlgItem(int id) const;
    const std::vector<CWnd*>& children() const { return children_; }

    // --- States -------------------------------------------------------------------------------
    // Returns whether the window was visible before.
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const { return visible_ ? TRUE : FALSE; }
    // Returns whether the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const { return enabled_ ? TRUE : FALSE; }
    DWORD GetStyle() const { return style_; }
    void ModifyStyle(DWORD remove, DWORD add) { style_ = (style_ & ~remove) | add; }

    // Focus and activation. Both return the window that had it before.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    // Makes a window active again without counting it (the end of a modal run).
    static void restoreActiveWindow(CWnd* window);
    // The count of SetActiveWindow calls made on this window (tests follow reactivation).
    int activationCount() const { return activations_; }

    // --- Geometry -----------------------------------------------------------------------------
    void GetWindowRect(LPRECT rect) const { *rect = rect_; }
    void GetClientRect(LPRECT rect) const {
        *rect = CRect(0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top);
    }
    virtual void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
    }

    // --- Painting (no pixels here; redraws are counted) ----------------------------------------
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow() {}
    void RedrawWindow() { Invalidate(); }
    void SetRedraw(BOOL redraw = TRUE) { redraw_ = redraw != FALSE; }
    bool redrawOn() const { return redraw_; }
    int invalidateCount() const { return invalidations_; }

    // --- Icon -----------------------------------------------------------------------------------
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const { return bigIcon ? bigIcon_ : smallIcon_; }

    // --- Messages -------------------------------------------------------------------------------
    // WM_COMMAND (wParam: id and code, lParam: the control's handle) and WM_NOTIFY (lParam: the
    // NMHDR) go to OnCommand and OnNotify; the notification's result is returned.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A control tells its owner about an event (WM_COMMAND with its id and the code).
    void NotifyOwnerCommand(WORD code);
    // A control sends its owner a WM_NOTIFY: fills the header (this window, its id, the code)
    // and returns the owner's answer; 0 when the control has no window or no owner.
    LRESULT NotifyOwner(NMHDR& header, int code);

    // A message box owned by this window (the application's name when caption is NULL).
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // --- ActiveX controls -----------------------------------------------------------------------
    // Sets a property of the ActiveX control this window hosts; nothing happens for a window
    // that hosts none (as the real call fails there).
    void SetProperty(DISPID dispid, VARTYPE type, ...);
    qv::ui::OleControlSite* controlSite() const { return site_.get(); }
    void setControlSite(std::unique_ptr<qv::ui::OleControlSite> site);

    // --- Stand-in -----------------------------------------------------------------------------
    // The kind of resource control this class stands for (Any for plain windows).
    virtual qv::ui::ControlKind controlKind() const { return qv::ui::ControlKind::Any; }
    // Prepares the window for one life as a dialog's control: forgets the content of an earlier
    // life (controls override it and call the base).
    virtual void resetContent() {}
    // Called by the dialog after creating the window from its resource (style and text set).
    virtual void afterCreate() {}
    void setStyle(DWORD style) { style_ = style; }
    // Sets the text without the notifications a change would send (a control's initial text).
    void setTextQuietly(const CString& text) { text_ = text; }

  protected:
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void OnDestroy() {}
    // The text as the window shows it (controls with a text of their own override it).
    virtual CString windowText() const { return text_; }
    virtual void windowTextChanged() {}

  public:
    HWND m_hWnd = nullptr;

  protected:
    CString text_;

  private:
    friend class CDialog;
    void attachHandle();
    void detachFromParent();
    CWnd* parent_ = nullptr;
    CWnd* owner_ = nullptr;
    std::vector<CWnd*> children_;
    int id_ = 0;
    CRect rect_;
    DWORD style_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool redraw_ = true;
    int invalidations_ = 0;
    int activations_ = 0;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::unique_ptr<QvHandle_> handle_;
    std::unique_ptr<qv::ui::OleControlSite> site_;
};

// The host program's main window (the frame that acedGetAcadFrame gives).
CWnd* AfxGetMainWnd();
