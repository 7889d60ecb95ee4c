// Dialogs without a window system: MFC's CDialog with its modal life cycle, and the host dialog
// library's CAdUiBaseDialog (dialog name), CAdUiDialog (resize rules) and CAcUiDialog.
//
// DoModal: finds the template (resources.h), creates the dialog window and every control of the
// template, binds the members that DoDataExchange names (DDX_Control) to their controls, calls
// OnInitDialog, runs, and destroys the window (OnDestroy runs then, after the run has ended) and
// returns the result of EndDialog. It returns -1, creating nothing, when the template is missing,
// a control's window class cannot be created, or a member is bound to an id the template lacks
// or to a control of another kind.
//
// The run: a test may hand the next run a driver (pushModalDriver) that acts as the user; then,
// while the dialog is open, actions come from the scripted input queue (answers of kind Dialog,
// see scripted_user.h). An Enter answer presses Enter, a Cancel answer or an empty queue presses
// Esc. A dialog that an Esc from an empty queue does not close is closed with IDCANCEL and the
// fault is reported, so that a script never hangs.
//
// Message maps: a dialog registers its handlers in its constructor, by control id and event:
//     onButtonClicked(IDC_FIND, [this] { OnButtonFind(); });
//     onGridNotify(IDC_GRID, GVN_BEGINLABELEDIT, [this](NMHDR* n, LRESULT* r) { OnBegin(n, r); });
// A click on IDOK or IDCANCEL without a handler runs the virtual OnOK or OnCancel.
// WM_DESTROY is the virtual OnDestroy.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/resources.h"

class CDialog;

// --- Data exchange
// ----------------------------------------------------------------------------------
class CDataExchange {
  public:
    enum class Mode { Bind, Describe };
    CDataExchange(CDialog* dialog, BOOL saveAndValidate, Mode mode = Mode::Bind)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog), mode_(mode) {}

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;

    struct Binding {
        int id;
        qv::ui::ControlKind kind;
        CWnd* control;
    };
    Mode mode() const { return mode_; }
    const std::vector<Binding>& bindings() const { return bindings_; }
    void add(int id, CWnd& control) { bindings_.push_back({id, control.controlKind(), &control}); }

  private:
    Mode mode_;
    std::vector<Binding> bindings_;
};

// Binds a member window to the template's control with that id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The grid kit's name for the same binding.
void DDX_GridControl(CDataExchange* dx, int id, CWnd& grid);
// Moves a text between a member and the control (to the control unless m_bSaveAndValidate).
void DDX_Text(CDataExchange* dx, int id, CString& value);

// --- CDialog
// ---------------------------------------------------------------------------------------------
class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the run with a result. After the run has ended it changes nothing.
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }

    void SetDefID(UINT id) { defId_ = static_cast<int>(id); }
    // The default button: the one SetDefID named, else the template's BS_DEFPUSHBUTTON, else IDOK.
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWnd* control);
    UINT templateId() const { return templateId_; }
    CWnd* parentWindow() const { return parentWindow_; }

    // --- Stand-in
    // ---------------------------------------------------------------------------------
    bool isRunning() const { return running_; }
    // The result of the last run (also after the window is gone).
    INT_PTR modalResult() const { return modalResult_; }
    // The template of the current run (nullptr outside a run).
    const qv::ui::DialogTemplate* dialogTemplate() const { return template_; }
    // Why the last DoModal returned -1 ("" when it did not).
    const std::string& creationFailure() const { return failure_; }

    struct HandlerEntry {
        int id;
        int code;
        bool notify;  // WM_NOTIFY (else WM_COMMAND)
        qv::ui::ControlKind kind;
    };
    // The registered handlers, for the resource consistency check.
    std::vector<HandlerEntry> handlerEntries() const;
    // The members DoDataExchange binds, without binding them.
    std::vector<CDataExchange::Binding> describeBindings();

    // Keyboard: Enter presses the default button (or the focused push button); Esc is IDCANCEL.
    void pressEnter();
    void pressEscape();

  protected:
    // Message-map registration (see the header comment).
    void onCommand(int id, WORD code, qv::ui::ControlKind kind, std::function<void()> handler);
    void onNotify(int id, int code, qv::ui::ControlKind kind,
                  std::function<void(NMHDR*, LRESULT*)> handler);
    void onButtonClicked(int id, std::function<void()> handler) {
        onCommand(id, BN_CLICKED, qv::ui::ControlKind::Button, std::move(handler));
    }
    void onListSelChange(int id, std::function<void()> handler) {
        onCommand(id, LBN_SELCHANGE, qv::ui::ControlKind::ListBox, std::move(handler));
    }
    void onListDoubleClick(int id, std::function<void()> handler) {
        onCommand(id, LBN_DBLCLK, qv::ui::ControlKind::ListBox, std::move(handler));
    }
    void onComboSelChange(int id, std::function<void()> handler) {
        onCommand(id, CBN_SELCHANGE, qv::ui::ControlKind::ComboBox, std::move(handler));
    }
    void onEditChange(int id, std::function<void()> handler) {
        onCommand(id, EN_CHANGE, qv::ui::ControlKind::Edit, std::move(handler));
    }
    void onTreeNotify(int id, int code, std::function<void(NMHDR*, LRESULT*)> handler) {
        onNotify(id, code, qv::ui::ControlKind::TreeView, std::move(handler));
    }
    void onGridNotify(int id, int code, std::function<void(NMHDR*, LRESULT*)> handler) {
        onNotify(id, code, qv::ui::ControlKind::Grid, std::move(handler));
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Hook of the host library: the window was created with its controls (before OnInitDialog).
    virtual void afterCreateControls() {}

  private:
    bool createFromTemplate();
    void destroyRun();
    void runModalLoop();
    struct Handler {
        HandlerEntry entry;
        std::function<void()> command;
        std::function<void(NMHDR*, LRESULT*)> notify;
    };
    UINT templateId_;
    CWnd* parentWindow_;
    std::vector<Handler> handlers_;
    std::vector<std::unique_ptr<CWnd>> ownedControls_;
    std::vector<CWnd*> boundControls_;
    const qv::ui::DialogTemplate* template_ = nullptr;
    bool running_ = false;
    INT_PTR modalResult_ = -1;
    int defId_ = 0;
    std::string failure_;
};

// --- The host dialog library
// ------------------------------------------------------------------------ One resize rule row: the
// control, one flag and a percent of the dialog's change in size.
struct DLGCTLINFO {
    DWORD id;
    BYTE flags;
    DWORD pct;
};
using PDLGCTLINFO = DLGCTLINFO*;
constexpr BYTE MOVEX = 0x1;  // moves right by pct of the change in width
constexpr BYTE MOVEY = 0x2;  // moves down by pct of the change in height
constexpr BYTE MOVEXY = 0x3;
constexpr BYTE ELASTICX = 0x10;  // grows in width by pct of the change in width
constexpr BYTE ELASTICY = 0x20;  // grows in height by pct of the change in height
constexpr BYTE ELASTICXY = 0x30;

class CAdUiBaseDialog : public CDialog {
  public:
    CAdUiBaseDialog(UINT templateId, CWnd* parent = nullptr, HINSTANCE resources = nullptr)
        : CDialog(templateId, parent) {
        (void)resources;
    }
    // The name under which the host keeps the dialog's help topic and its size and position.
    void SetDialogName(LPCTSTR name) { dialogName_ = name ? name : ""; }
    CString GetDialogName() const { return dialogName_; }

  private:
    CString dialogName_;
};

class CAdUiDialog : public CAdUiBaseDialog {
  public:
    using CAdUiBaseDialog::CAdUiBaseDialog;
    // Adds resize rule rows (a control may have several rows, one per flag).
    BOOL SetControlProperty(const DLGCTLINFO* rows, DWORD count);
    const std::vector<DLGCTLINFO>& controlProperties() const { return rules_; }
    // Resizing the running dialog lays its controls out again by the rules, from the template's
    // rectangles; the dialog never gets smaller than its template.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) override;

  private:
    std::vector<DLGCTLINFO> rules_;
};

class CAcUiDialog : public CAdUiDialog {
  public:
    CAcUiDialog(UINT templateId, CWnd* parent = nullptr, HINSTANCE resources = nullptr)
        : CAdUiDialog(templateId, parent, resources) {}
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    // The host's OK and Cancel processing: the dialog's end (no handler of the dialog runs).
    void OnOK() override { CAdUiDialog::OnOK(); }
    void OnCancel() override { CAdUiDialog::OnCancel(); }
    BOOL OnInitDialog() override { return CAdUiDialog::OnInitDialog(); }
};

namespace qv::ui {
class ScriptedUser;
// A driver for the next modal run of any dialog (runs before the scripted queue is read). Drivers
// are taken in the order they were pushed, one per run (nested runs take the next one).
using ModalDriver = std::function<void(ScriptedUser&)>;
void pushModalDriver(ModalDriver driver);
void clearModalDrivers();
// The dialog of the innermost running modal loop (nullptr when none).
CDialog* runningDialog();
}  // namespace qv::ui
