// CWnd: the base of windows, dialogs and controls. The main frame of the host is one.
#pragma once

#include "platform/ui/cstring.h"
#include "platform/win/wintypes.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    void SetWindowText(LPCTSTR text) { text_ = text ? text : ""; }
    void GetWindowText(CString& text) const { text = text_; }
    CString GetWindowTextString() const { return text_; }
    int GetWindowTextLength() const { return text_.GetLength(); }
    HWND GetSafeHwnd() const { return m_hWnd; }

    HWND m_hWnd = nullptr;

protected:
    CString text_;
};
