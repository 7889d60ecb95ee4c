// Message boxes without a window system. Every box is recorded (caption, text, icon, buttons) and
// answered from the scripted input queue: a message-box answer carries the button id (IDOK,
// IDYES ...). An Enter answer presses the box's default button.
//
// When no answer is queued (or a cancel is), the box answers as a user who closes it with Esc or
// the close button: IDCANCEL when the box has a Cancel button, IDOK for an OK-only box, IDNO for
// a Yes/No box and IDABORT for an Abort/Retry/Ignore box (the last two cannot be closed on
// Windows; we take the refusing answer so that an unattended run never agrees to anything).
// A button id that the box does not offer is a malformed script: it is reported and read as a
// close.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

// Buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and other flags (recorded, no effect here).
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// MFC's message box: the caption is the application's name (qv::ui::applicationName).
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// The Windows call. A NULL caption shows "Error", as Windows does.
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);

namespace qv::ui {

enum class MessageBoxIcon { None, Error, Question, Warning, Information };

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    MessageBoxIcon icon = MessageBoxIcon::None;
    UINT buttons = MB_OK;  // the MB_TYPEMASK part of the flags
    UINT flags = 0;        // all flags as given
    int result = 0;        // the button that answered
    HWND owner = nullptr;  // MessageBox's owner; for AfxMessageBox the window active then
};

// Every box shown since the last clear, oldest first.
const std::vector<MessageBoxRecord>& messageBoxes();
void clearMessageBoxes();

// The caption of AfxMessageBox boxes; "qvhost" unless the host program sets its own.
const std::string& applicationName();
void setApplicationName(std::string name);

// Called for every box after it is answered (the host program prints them); returns the previous
// observer. An empty function removes it.
using MessageBoxObserver = std::function<void(const MessageBoxRecord&)>;
MessageBoxObserver setMessageBoxObserver(MessageBoxObserver observer);

// The answer a user closing the box gives (see above), and the default button's id.
int closeAnswer(UINT type);
int defaultButton(UINT type);

}  // namespace qv::ui
