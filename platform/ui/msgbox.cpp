/*
 * Answers message boxes from scripted input and keeps a record of each. Both public entry points
 * settle the caption and owner, then meet in one routine that fills the record, gets the button
 * id, stores the record and tells the observer. Button choice rests on the low bits of the type,
 * which give the ordered list of offered buttons. The records, application name and observer live
 * in one function-local static without locking.
 */
#include "platform/ui/msgbox.h"

#include <algorithm>

#include "platform/host/scripted_input.h"
#include "platform/ui/cwnd.h"

namespace qv::ui {

namespace {

struct State {
    std::vector<MessageBoxRecord> boxes;
    std::string appName = "qvhost";
    MessageBoxObserver observer;
};

State& state() {
    static State s;
    return s;
}

// The order matters: defaultButton indexes this list by position. Unknown types count as a single
// OK button, as they do in closeAnswer.
std::vector<int> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

MessageBoxIcon iconOf(UINT type) {
    // The masked bits are compared as one value, not tested singly: 0x30 is the warning icon
    // although it contains the bits of both 0x10 and 0x20.
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return MessageBoxIcon::Error;
        case MB_ICONQUESTION: return MessageBoxIcon::Question;
        case MB_ICONEXCLAMATION: return MessageBoxIcon::Warning;
        case MB_ICONASTERISK: return MessageBoxIcon::Information;
        default: return MessageBoxIcon::None;
    }
}

int answer(UINT type) {
    qv::input::Answer a = qv::input::take(qv::input::AnswerKind::MessageBox, "message box");
    if (a.kind == qv::input::AnswerKind::Enter) return defaultButton(type);
    // Covers a cancel, an answer of another kind and a message-box answer that carries no button
    // id.
    if (a.kind != qv::input::AnswerKind::MessageBox || a.numbers.empty()) return closeAnswer(type);
    int id = static_cast<int>(a.numbers[0]);
    std::vector<int> offered = buttonsOf(type);
    if (std::find(offered.begin(), offered.end(), id) == offered.end()) {
        qv::input::reportMismatch("message box", "one of its buttons", a);
        return closeAnswer(type);
    }
    return id;
}

int show(const char* text, const char* caption, UINT type, HWND owner) {
    MessageBoxRecord record;
    record.owner = owner;
    record.caption = caption ? caption : "";
    record.text = text ? text : "";
    record.icon = iconOf(type);
    record.buttons = type & MB_TYPEMASK;
    record.flags = type;
    record.result = answer(type);
    // Stored before the observer is called, so the observer finds this box already last in
    // messageBoxes(). It is handed the local record, which stays valid even if it clears that
    // list.
    state().boxes.push_back(record);
    if (state().observer) state().observer(record);
    return record.result;
}

}  // namespace

int closeAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
    }
}

int defaultButton(UINT type) {
    std::vector<int> offered = buttonsOf(type);
    // Moves the default-button field down to a zero-based index: MB_YESNO with MB_DEFBUTTON2 gives
    // 0x100 >> 8 = 1, hence IDNO. An index past the end, such as MB_DEFBUTTON3 on an OK box, falls
    // back to the first button.
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < offered.size() ? offered[index] : offered[0];
}

const std::vector<MessageBoxRecord>& messageBoxes() { return state().boxes; }
void clearMessageBoxes() { state().boxes.clear(); }

const std::string& applicationName() { return state().appName; }
void setApplicationName(std::string name) { state().appName = std::move(name); }

// Handing back the previous observer lets a caller install its own for a while and then restore
// the old one.
MessageBoxObserver setMessageBoxObserver(MessageBoxObserver observer) {
    MessageBoxObserver previous = std::move(state().observer);
    state().observer = std::move(observer);
    return previous;
}

}  // namespace qv::ui

int AfxMessageBox(LPCTSTR text, UINT type, UINT /*helpId*/) {
    CWnd* active = CWnd::GetActiveWindow();
    return qv::ui::show(text, qv::ui::applicationName().c_str(), type, active ? active->GetSafeHwnd() : nullptr);
}

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
    // Only a null caption is replaced; an empty one is recorded as empty.
    return qv::ui::show(text, caption ? caption : "Error", type, owner);
}
