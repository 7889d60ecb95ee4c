/*
 * Runs modal dialogs without a window system. DoModal looks up the template, asks DoDataExchange
 * which members bind to which ids, creates the controls, calls OnInitDialog, and then loops on a
 * queued driver or scripted input until EndDialog clears running_. Button presses and
 * notifications come back through OnCommand and OnNotify, which search the registered handlers
 * before falling back to OnOK and OnCancel. After the loop destroyRun takes the window apart, so
 * the same object can run again. The last class moves and stretches controls by percentage rules
 * when its dialog is resized.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <deque>

#include "platform/grid/gridctrl.h"
#include "platform/host/cmdline.h"
#include "platform/host/scripted_input.h"
#include "platform/ui/olecontrol.h"
#include "platform/ui/scripted_user.h"

namespace qv::ui {
namespace {
// drivers is a queue: each run that reaches its loop takes one from the front. running is a stack
// of nested dialogs with the innermost last.
struct RunState {
    std::deque<ModalDriver> drivers;
    std::vector<CDialog*> running;
};
RunState& runState() {
    static RunState s;
    return s;
}
}  // namespace

void pushModalDriver(ModalDriver driver) {
    runState().drivers.push_back(std::move(driver));
}
void clearModalDrivers() {
    runState().drivers.clear();
}
CDialog* runningDialog() {
    return runState().running.empty() ? nullptr : runState().running.back();
}
}  // namespace qv::ui

using qv::ui::ControlKind;

// --- Data exchange
// ------------------------------------------------------------------------------------

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Records the pair and does nothing to the control; createFromTemplate reads the pairs back
    // and creates the windows.
    if (dx)
        dx->add(id, control);
}

void DDX_GridControl(CDataExchange* dx, int id, CWnd& grid) {
    DDX_Control(dx, id, grid);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    // In Describe mode DoDataExchange runs before the controls exist, so text moves just in Bind
    // mode.
    if (!dx || dx->mode() != CDataExchange::Mode::Bind || !dx->m_pDlgWnd)
        return;
    CWnd* control = dx->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    // TRUE copies from the control to the member, FALSE from the member to the control.
    if (dx->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

// --- CDialog
// ---------------------------------------------------------------------------------------------

const CRuntimeClass CDialog::runtimeClass =
    CRuntimeClass::make<CDialog>("CDialog", &CWnd::runtimeClass, false);
const CRuntimeClass CAcUiDialog::runtimeClass =
    CRuntimeClass::make<CAcUiDialog>("CAcUiDialog", &CDialog::runtimeClass, false);

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parentWindow_(parent) {}

CDialog::~CDialog() {
    if (m_hWnd)
        destroyRun();
}

void CDialog::onCommand(int id, WORD code, ControlKind kind, std::function<void()> handler) {
    // Handlers are searched in the order they were added, so for the same id and code the first
    // one wins and later ones are not called.
    Handler h;
    h.entry = {id, code, false, kind};
    h.command = std::move(handler);
    handlers_.push_back(std::move(h));
}

void CDialog::onNotify(int id, int code, ControlKind kind,
                       std::function<void(NMHDR*, LRESULT*)> handler) {
    Handler h;
    h.entry = {id, code, true, kind};
    h.notify = std::move(handler);
    handlers_.push_back(std::move(h));
}

std::vector<CDialog::HandlerEntry> CDialog::handlerEntries() const {
    std::vector<HandlerEntry> entries;
    for (const Handler& h : handlers_) entries.push_back(h.entry);
    return entries;
}

std::vector<CDataExchange::Binding> CDialog::describeBindings() {
    // Describe mode collects the bindings without needing a window, so a DoDataExchange override
    // must not expect its controls to exist.
    CDataExchange dx(this, FALSE, CDataExchange::Mode::Describe);
    DoDataExchange(&dx);
    return dx.bindings();
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    int id = LOWORD(wParam);
    // Ids arrive as 16 bits, so -1 comes in as 65535 and has to be restored to match a handler
    // registered for -1.
    if (id == 0xFFFF)
        id = -1;
    WORD code = HIWORD(wParam);
    // Handlers come before the defaults below: one registered for IDOK with BN_CLICKED replaces
    // OnOK, and the dialog stays open unless that handler ends it.
    for (const Handler& h : handlers_) {
        if (!h.entry.notify && h.entry.id == id && h.entry.code == code) {
            h.command();
            return TRUE;
        }
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    int id = static_cast<int>(header->idFrom);
    for (const Handler& h : handlers_) {
        if (h.entry.notify && h.entry.id == id && h.entry.code == header->code) {
            // The handler writes its answer through result; if it does not, the sender gets the 0
            // set in SendMessage.
            h.notify(header, result);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDialog::OnInitDialog() {
    // Loads the members into the controls, so an override that skips this base call must do so
    // itself. A TRUE return lets DoModal choose the first focus; an override returns FALSE to keep
    // the focus it has set.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Members are saved before the dialog ends, while the controls still exist. UpdateData returns
    // FALSE just when there is no window.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    // The first call decides the result; later ones are ignored because running_ is already false.
    // Nothing is destroyed here, so the calling handler can go on using its controls until DoModal
    // unwinds.
    if (!running_)
        return;
    modalResult_ = result;
    running_ = false;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

DWORD CDialog::GetDefID() const {
    // An id set explicitly comes first, then the first child button marked as default, then IDOK
    // even if no such control exists.
    if (defId_)
        return static_cast<DWORD>(defId_);
    for (CWnd* child : children()) {
        if (auto* button = dynamic_cast<CButton*>(child); button && button->isDefault())
            return static_cast<DWORD>(button->GetDlgCtrlID());
    }
    return IDOK;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control)
        control->SetFocus();
}

void CDialog::pressEnter() {
    // A focused push button is pressed; otherwise the default button.
    int id = static_cast<int>(GetDefID());
    // Check boxes are left out, so Enter on one presses the default button. The parent test
    // ignores focus that is still in another dialog.
    if (auto* focused = dynamic_cast<CButton*>(CWnd::GetFocus());
        focused && focused->GetParent() == this && !focused->isCheckBox())
        id = focused->GetDlgCtrlID();
    CWnd* button = GetDlgItem(id);
    // A disabled button swallows the key: Enter does nothing rather than falling back to another
    // command.
    if (button && !button->IsWindowEnabled())
        return;
    if (auto* b = dynamic_cast<CButton*>(button)) {
        b->click();
        return;
    }
    // Reached when the id has no button. The command is still sent, so Enter ends a dialog without
    // an OK button through OnOK.
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
}

void CDialog::pressEscape() {
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // A disabled Cancel button blocks Esc, but a missing one does not: the command then goes out
    // with a null handle.
    if (cancel && !cancel->IsWindowEnabled())
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
}

namespace {
std::unique_ptr<CWnd> makeControl(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
            return std::make_unique<CStatic>();
        case ControlKind::Button:
            return std::make_unique<CButton>();
        case ControlKind::Edit:
            return std::make_unique<CEdit>();
        case ControlKind::ListBox:
            return std::make_unique<CListBox>();
        case ControlKind::ComboBox:
            return std::make_unique<CComboBox>();
        case ControlKind::TreeView:
            return std::make_unique<CTreeCtrl>();
        case ControlKind::Grid:
            return std::make_unique<gridkit::CGridCtrl>();
        case ControlKind::Preview:
            // A plain window is enough here, as createFromTemplate gives it the control site that
            // stores its properties.
            return std::make_unique<CWnd>();
        case ControlKind::Any:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

bool CDialog::createFromTemplate() {
    const qv::ui::DialogTemplate* t = qv::ui::findDialogTemplate(static_cast<int>(templateId_));
    if (!t) {
        failure_ = "dialog template " + std::to_string(templateId_) + " not found";
        return false;
    }
    // Everything is checked before the handle is attached, so a wrong id or kind fails with a
    // message and no window to undo.
    CDataExchange dx(this, FALSE, CDataExchange::Mode::Describe);
    DoDataExchange(&dx);
    std::map<int, CWnd*> bound;
    for (const auto& b : dx.bindings()) {
        const qv::ui::ControlTemplate* c = t->control(b.id);
        ControlKind kind = ControlKind::Any;
        if (!c || !qv::ui::templateControlKind(*c, kind)) {
            failure_ = "dialog " + std::to_string(templateId_) + " has no control " +
                       std::to_string(b.id) + " to bind";
            return false;
        }
        // A member of kind Any, such as a plain CWnd, may bind to any control; otherwise the kinds
        // must match, so a CEdit bound to a list box id stops the dialog.
        if (b.kind != ControlKind::Any && b.kind != kind) {
            failure_ = "control " + std::to_string(b.id) + " of dialog " +
                       std::to_string(templateId_) + " is a " + qv::ui::controlKindName(kind) +
                       ", bound to a " + qv::ui::controlKindName(b.kind);
            return false;
        }
        // If one id is bound twice, the later member gets the control.
        bound[b.id] = b.control;
    }
    std::vector<std::pair<const qv::ui::ControlTemplate*, ControlKind>> kinds;
    for (const auto& c : t->controls) {
        ControlKind kind = ControlKind::Any;
        if (!qv::ui::templateControlKind(c, kind)) {
            failure_ = "control " + std::to_string(c.id) + " of dialog " +
                       std::to_string(templateId_) + ": window class \"" + c.className +
                       "\" cannot be created";
            return false;
        }
        // Keeps the template's order, which becomes the order of the children. The stored pointers
        // point into the template, so its control list must not change while they are in use.
        kinds.emplace_back(&c, kind);
    }

    template_ = t;
    attachHandle();
    setTextQuietly(t->caption);
    setStyle(t->style);
    // The base version is called by name because template_ is already set, and an override such as
    // CAdUiDialog's would start laying out controls that do not exist yet.
    CWnd::MoveWindow(0, 0, t->width, t->height, FALSE);
    // A dialog is a top-level window owned by its parent, else by the window active now.
    SetOwner(parentWindow_ ? parentWindow_ : CWnd::GetActiveWindow());
    for (const auto& [c, kind] : kinds) {
        CWnd* w = nullptr;
        auto it = bound.find(c->id);
        if (it != bound.end()) {
            w = it->second;
            boundControls_.push_back(w);
        } else {
            ownedControls_.push_back(makeControl(kind));
            w = ownedControls_.back().get();
        }
        // A bound control is a member that lives through several runs, so what the last run left
        // in it is cleared before it gets a new handle.
        w->resetContent();
        w->CreateWindowStandIn(this, static_cast<UINT>(c->id), c->rect, c->style | WS_VISIBLE);
        // With no owner of its own, GetOwner gives the parent, so the control's messages go to
        // this dialog even if an owner was set earlier.
        w->SetOwner(nullptr);
        // Set quietly, so the initial text does not trigger change handlers before OnInitDialog
        // has run.
        w->setTextQuietly(c->text);
        // A new site for each run, so properties set in an earlier run are gone.
        if (kind == ControlKind::Preview)
            w->setControlSite(std::make_unique<qv::ui::OleControlSite>(c->className));
        if (auto* combo = dynamic_cast<CComboBox*>(w)) {
            auto entries = t->comboEntries.find(c->id);
            if (entries != t->comboEntries.end()) {
                for (const auto& e : entries->second) combo->AddString(e.c_str());
            }
        }
        // Comes last, when style, text and combo box entries are in place for the control to use.
        w->afterCreate();
    }
    afterCreateControls();
    return true;
}

void CDialog::destroyRun() {
    // Goes first so that OnDestroy and the children's own cleanup run while the control objects
    // are still alive.
    DestroyWindow();
    for (CWnd* w : boundControls_) {
        // Bound controls outlive the run, so they are unlinked by hand. The controls in
        // ownedControls_ are deleted below, and their destructors take them out of the child list.
        w->SetParent(nullptr);
        w->setControlSite(nullptr);
    }
    boundControls_.clear();
    ownedControls_.clear();
    template_ = nullptr;
    SetOwner(nullptr);
}

INT_PTR CDialog::DoModal() {
    failure_.clear();
    // A second call during a run is refused with -1 and leaves the result of the current run
    // alone.
    if (m_hWnd) {
        failure_ = "the dialog is already running";
        return -1;
    }
    if (!createFromTemplate()) {
        qv::cmdline::write("; dialog " + std::to_string(templateId_) + " not created: " + failure_ +
                           "\n");
        // Nothing of a half-made window stays.
        if (m_hWnd)
            destroyRun();
        modalResult_ = -1;
        return -1;
    }
    modalResult_ = IDCANCEL;
    // Set before OnInitDialog so that EndDialog works from there; the loop is then skipped and the
    // result given there is returned.
    running_ = true;
    auto& rs = qv::ui::runState();
    rs.running.push_back(this);
    // Taken before this dialog becomes active, so that a nested dialog hands activation back to
    // the one that opened it.
    CWnd* previousActive = CWnd::GetActiveWindow();
    SetActiveWindow();
    if (OnInitDialog()) {
        // The first enabled control that takes the focus (a tab stop) gets it.
        for (CWnd* child : children()) {
            if (child->IsWindowEnabled() && (child->GetStyle() & WS_TABSTOP)) {
                child->SetFocus();
                break;
            }
        }
    }
    if (running_)
        runModalLoop();
    running_ = false;
    // The dialog is still in running here, so runningDialog() gives this dialog while OnDestroy
    // runs.
    destroyRun();
    rs.running.erase(std::remove(rs.running.begin(), rs.running.end(), this), rs.running.end());
    // The window that was active before becomes active again (not counted as a reactivation).
    if (previousActive != this)
        CWnd::restoreActiveWindow(previousActive);
    return modalResult_;
}

void CDialog::runModalLoop() {
    auto& drivers = qv::ui::runState().drivers;
    if (!drivers.empty()) {
        // Taken off the queue before it is called, so a dialog opened by this driver gets the next
        // driver and not the same one again.
        qv::ui::ModalDriver driver = std::move(drivers.front());
        drivers.pop_front();
        qv::ui::ScriptedUser user(*this);
        driver(user);
    }
    // A driver may return with the dialog still open; scripted input then carries on from there.
    while (running_) {
        // Must be noted before take, which consumes the answer: the last scripted answer would
        // otherwise look like no input at all.
        bool empty = !qv::input::peek().has_value();
        qv::input::Answer answer = qv::input::take(qv::input::AnswerKind::Dialog, "dialog");
        qv::ui::ScriptedUser user(*this);
        if (answer.kind == qv::input::AnswerKind::Dialog) {
            // An action that cannot be performed counts as Esc, so a script that no longer fits
            // the dialog normally cancels it.
            if (!user.perform(answer.text))
                user.pressEsc();
        } else if (answer.kind == qv::input::AnswerKind::Enter) {
            user.pressEnter();
        } else {
            // With no input left the user walks away: an open edit is cancelled, then the dialog.
            if (empty)
                user.cancelOpenEdit();
            user.pressEsc();
            // Esc can fail to close the dialog, for example when Cancel is disabled or OnCancel is
            // overridden. With input left the next answer gets its turn; with none the loop would
            // never end, so the dialog is closed here. EndDialog is called directly because going
            // through OnCancel could be refused again.
            if (running_ && empty) {
                qv::cmdline::write("; dialog " + std::to_string(templateId_) +
                                   " stayed open on Esc with no scripted input left; closed\n");
                EndDialog(IDCANCEL);
            }
        }
    }
}

// --- Host dialog library
// ---------------------------------------------------------------------------

BOOL CAdUiDialog::SetControlProperty(const DLGCTLINFO* rows, DWORD count) {
    if (!rows)
        return FALSE;
    // Rows are copied and added to those from earlier calls, so the caller's table need not stay
    // alive, and a repeated call applies its rules twice.
    for (DWORD i = 0; i < count; ++i) rules_.push_back(rows[i]);
    return TRUE;
}

void CAdUiDialog::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    const qv::ui::DialogTemplate* t = dialogTemplate();
    // Without a template there is no base layout to work from, so just the frame moves.
    if (!t) {
        CWnd::MoveWindow(x, y, width, height, repaint);
        return;
    }
    // The template size is the minimum, so dx and dy are never negative and controls never shrink
    // below their template size.
    width = std::max(width, t->width);
    height = std::max(height, t->height);
    CWnd::MoveWindow(x, y, width, height, repaint);
    const int dx = width - t->width;
    const int dy = height - t->height;
    for (const auto& c : t->controls) {
        // Controls with id -1 cannot be told apart by id, so they stay where they are.
        CWnd* w = c.id == -1 ? nullptr : GetDlgItem(c.id);
        if (!w)
            continue;
        // Starts from the template's rectangle and not the current one, so repeated resizing does
        // not add up shifts or rounding, and a control without rules returns to its template
        // place.
        CRect r = c.rect;
        for (const DLGCTLINFO& rule : rules_) {
            if (static_cast<int>(rule.id) != c.id)
                continue;
            // The control's share of the extra size, rounded toward zero. With a template 300 wide
            // and a new width of 425, dx is 125; at 50 percent px is 62, so MOVEX shifts the
            // control by 62 and ELASTICX widens it by 62. Several rules for one id add up.
            const int px = dx * static_cast<int>(rule.pct) / 100;
            const int py = dy * static_cast<int>(rule.pct) / 100;
            if (rule.flags & MOVEX)
                r.OffsetRect(px, 0);
            if (rule.flags & MOVEY)
                r.OffsetRect(0, py);
            if (rule.flags & ELASTICX)
                r.right += px;
            if (rule.flags & ELASTICY)
                r.bottom += py;
        }
        w->MoveWindow(&r, repaint);
    }
}
