/*
 * Models windows in memory as a tree of CWnd objects plus one process-wide table from handle to
 * object. Creating a window attaches a handle, enters it in the table and links it to its parent;
 * destroying it runs OnDestroy, destroys the children and removes the entry. Controls report
 * events through NotifyOwnerCommand and NotifyOwner, which call the owner's SendMessage, and that
 * calls OnCommand or OnNotify before it returns. Focus and the active window live beside the table
 * and are cleared when their window is destroyed.
 */
#include "platform/ui/cwnd.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>

#include "platform/host/docman.h"
#include "platform/ui/olecontrol.h"

namespace {
// Holds plain pointers and owns no window. A window is in byHandle just while its m_hWnd is set,
// so both must change together.
struct WindowState {
    std::map<HWND, CWnd*> byHandle;
    CWnd* focus = nullptr;
    CWnd* active = nullptr;
};
// Never destroyed: windows that are static objects (the host's main frame) go after it.
WindowState& windows() {
    static auto* state = new WindowState();
    return *state;
}
}  // namespace

namespace qv::ui {
// The switch has no default, so a compiler can warn when a new kind lacks a case; "?" is reached
// just for a value outside the enumeration.
const char* controlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Any:
            return "window";
        case ControlKind::Static:
            return "static";
        case ControlKind::Button:
            return "button";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::ListBox:
            return "listbox";
        case ControlKind::ComboBox:
            return "combobox";
        case ControlKind::TreeView:
            return "tree";
        case ControlKind::Grid:
            return "grid";
        case ControlKind::Preview:
            return "preview";
    }
    return "?";
}

void OleControlSite::setProperty(DISPID dispid, const VARIANT& value) {
    properties_[dispid] = value;
    // properties_ keeps the latest value, while paths_ gains an entry each time property 1 is set,
    // repeats included. A value that is not a string adds an empty entry, so the count still
    // equals the number of sets.
    if (dispid == 1)
        paths_.push_back(value.vt == VT_BSTR ? value.bstrVal.str() : std::string());
}

VARIANT OleControlSite::property(DISPID dispid) const {
    auto it = properties_.find(dispid);
    return it == properties_.end() ? VARIANT() : it->second;
}

bool isKnownControlClassId(const std::string& classId) {
    return classId == kPreviewControlClassId;
}

std::string previewPath(const CWnd& window) {
    const OleControlSite* site = window.controlSite();
    if (!site)
        return {};
    VARIANT v = site->property(1);
    return v.vt == VT_BSTR ? v.bstrVal.str() : std::string();
}
}  // namespace qv::ui

const CRuntimeClass CWnd::runtimeClass =
    CRuntimeClass::make<CWnd>("CWnd", &CObject::classCObject, true);

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd) {
        // A window destroyed with its object: no OnDestroy (the object is going), only cleanup.
        windows().byHandle.erase(m_hWnd);
        m_hWnd = nullptr;
    }
    // Children are not owned here: they lose the link to this parent but keep their own handles.
    for (CWnd* child : children_) child->parent_ = nullptr;
    detachFromParent();
    WindowState& w = windows();
    if (w.focus == this)
        w.focus = nullptr;
    if (w.active == this)
        w.active = nullptr;
    // An owner keeps no list of the windows it owns, so the whole table is searched for links back
    // to this one.
    for (auto& [handle, wnd] : w.byHandle) {
        if (wnd->owner_ == this)
            wnd->owner_ = nullptr;
    }
}

void CWnd::SetWindowText(LPCTSTR text) {
    text_ = text ? text : "";
    windowTextChanged();
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const {
    if (!buffer || maxCount <= 0)
        return 0;
    CString text = windowText();
    // maxCount includes the closing zero: with 10 bytes of text and maxCount 4, 3 bytes are
    // copied, buffer[3] is zero and 3 is returned.
    int n = std::min(text.GetLength(), maxCount - 1);
    std::memcpy(buffer, text.GetString(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

void CWnd::attachHandle() {
    // A window that already has a handle keeps it. The handle is the address of a heap object held
    // by the window, so no two living windows share one.
    if (m_hWnd)
        return;
    handle_ = std::make_unique<QvHandle_>();
    m_hWnd = handle_.get();
    windows().byHandle[m_hWnd] = this;
}

BOOL CWnd::CreateWindowStandIn(CWnd* parent, UINT id, const RECT& rect, DWORD style) {
    if (m_hWnd)
        return FALSE;
    attachHandle();
    SetParent(parent);
    id_ = static_cast<int>(id);
    rect_ = rect;
    style_ = style;
    // A window without a parent starts visible whatever its style says; a child needs WS_VISIBLE.
    visible_ = (style & WS_VISIBLE) != 0 || !parent;
    enabled_ = (style & WS_DISABLED) == 0;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // Runs first, while the handle, the children and their contents can still be read.
    OnDestroy();
    // Children go first (a copy: destroying a child changes the list).
    std::vector<CWnd*> kids = children_;
    for (CWnd* child : kids) child->DestroyWindow();
    WindowState& w = windows();
    if (w.focus == this)
        w.focus = nullptr;
    if (w.active == this)
        w.active = nullptr;
    // The entry goes before the handle object is freed, so FromHandle cannot return this window
    // for a dead handle. The link to the parent stays; SetParent or the destructor removes it.
    w.byHandle.erase(m_hWnd);
    m_hWnd = nullptr;
    handle_.reset();
    return TRUE;
}

CWnd* CWnd::FromHandle(HWND handle) {
    auto it = windows().byHandle.find(handle);
    return it == windows().byHandle.end() ? nullptr : it->second;
}

void CWnd::detachFromParent() {
    if (!parent_)
        return;
    auto& kids = parent_->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
    parent_ = nullptr;
}

CWnd* CWnd::SetParent(CWnd* parent) {
    CWnd* old = parent_;
    if (parent == old)
        return old;
    detachFromParent();
    parent_ = parent;
    // Added at the end, so children_ keeps the order of creation, on which GetDlgItem and the
    // dialog's choice of first focus depend.
    if (parent)
        parent->children_.push_back(this);
    return old;
}

int CWnd::SetDlgCtrlID(int id) {
    int old = id_;
    id_ = id;
    return old;
}

CWnd* CWnd::GetDlgItem(int id) const {
    for (CWnd* child : children_) {
        // Destroyed children can still be in the list, hence the handle test. With duplicate ids
        // the earliest child wins.
        if (child->id_ == id && child->m_hWnd)
            return child;
    }
    return nullptr;
}

BOOL CWnd::ShowWindow(int showCommand) {
    bool was = visible_;
    visible_ = showCommand != SW_HIDE;
    return was ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    bool wasDisabled = !enabled_;
    enabled_ = enable != FALSE;
    return wasDisabled ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    CWnd* old = windows().focus;
    windows().focus = this;
    return old;
}

CWnd* CWnd::GetFocus() {
    return windows().focus;
}

CWnd* CWnd::SetActiveWindow() {
    // Asks GetActiveWindow rather than the stored pointer, so the caller gets the host's frame
    // when nothing was made active.
    CWnd* old = GetActiveWindow();
    windows().active = this;
    ++activations_;
    return old;
}

void CWnd::restoreActiveWindow(CWnd* window) {
    windows().active = window;
}

CWnd* CWnd::GetActiveWindow() {
    // With no window made active, the host's main window is.
    return windows().active ? windows().active : acedGetAcadFrame();
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    rect_ = CRect(x, y, x + width, y + height);
    if (repaint)
        Invalidate();
}

void CWnd::Invalidate(BOOL erase) {
    (void)erase;
    ++invalidations_;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    HICON& slot = bigIcon ? bigIcon_ : smallIcon_;
    HICON old = slot;
    slot = icon;
    return old;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam);
    if (message == WM_NOTIFY) {
        // Starts at 0, which is the answer when no handler writes one; the BOOL from OnNotify is
        // not passed on.
        LRESULT result = 0;
        OnNotify(wParam, lParam, &result);
        return result;
    }
    if (message == WM_SETTEXT) {
        SetWindowText(reinterpret_cast<LPCTSTR>(lParam));
        return TRUE;
    }
    return 0;
}

void CWnd::NotifyOwnerCommand(WORD code) {
    CWnd* owner = GetOwner();
    if (!owner || !m_hWnd)
        return;
    // The id travels in the low word and the code in the high word, so id -1 arrives as 0xFFFF,
    // which CDialog::OnCommand turns back into -1.
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id_), code),
                       reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyOwner(NMHDR& header, int code) {
    CWnd* owner = GetOwner();
    if (!owner || !m_hWnd)
        return 0;
    // Filled in place and passed by address, so a larger structure that begins with this header
    // reaches the handler whole. The call is synchronous, so the header may be on the caller's
    // stack.
    header.hwndFrom = m_hWnd;
    header.idFrom = static_cast<UINT_PTR>(id_);
    header.code = code;
    return owner->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

void CWnd::SetProperty(DISPID dispid, VARTYPE type, ...) {
    if (!site_)
        return;
    va_list args;
    va_start(args, type);
    VARIANT value;
    // type decides how the next argument is read, so the caller must pass the matching C type: a
    // const char* for VT_BSTR, a long for VT_I4.
    switch (type) {
        case VT_BSTR: {
            const char* text = va_arg(args, const char*);
            value.vt = VT_BSTR;
            value.bstrVal = CString(text ? text : "");
            break;
        }
        case VT_I4:
            value.vt = VT_I4;
            value.lVal = va_arg(args, long);
            break;
        case VT_BOOL:
            value.vt = VT_BOOL;
            // Read as int because a short is promoted to int when passed through "...".
            value.boolVal = static_cast<VARIANT_BOOL>(va_arg(args, int));
            break;
        default:
            break;
    }
    va_end(args);
    // A type without a case above leaves the value empty, and the control's property keeps its old
    // value.
    if (value.vt != VT_EMPTY)
        site_->setProperty(dispid, value);
}

void CWnd::setControlSite(std::unique_ptr<qv::ui::OleControlSite> site) {
    site_ = std::move(site);
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
    return ::MessageBox(m_hWnd, text, caption ? caption : qv::ui::applicationName().c_str(), type);
}

CWnd* AfxGetMainWnd() {
    return acedGetAcadFrame();
}

COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(212, 208, 200);
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        case COLOR_INFOBK:
            return RGB(255, 255, 225);
        // An index not listed gives black, the same as COLOR_WINDOWTEXT.
        default:
            return RGB(0, 0, 0);
    }
}
