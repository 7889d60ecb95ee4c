// MFC's file dialog, answered from the scripted input queue (answers of kind File: the chosen
// path; an empty path, a Cancel or an empty queue cancels). Every run is recorded with what the
// user would see: open or save, default extension, initial file name, filter, flags and owner.
// With OFN_FILEMUSTEXIST a path that does not exist is refused as the real dialog refuses it:
// the fault is reported and the dialog answers as cancelled.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/cwnd.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog : public CWnd {
  public:
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr,
                         LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR filter = nullptr, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    // The chosen file: full path, name with extension, name without extension, extension.
    CString GetPathName() const { return path_; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;

  private:
    bool open_;
    CString defaultExtension_;
    CString initialFile_;
    DWORD flags_;
    CString filter_;
    CWnd* parent_;
    CString path_;
};

namespace qv::ui {
struct FileDialogRecord {
    bool open = true;
    std::string defaultExtension;
    std::string initialFile;
    std::string filter;
    DWORD flags = 0;
    CWnd* owner = nullptr;  // the parent given, else the active window
    std::string chosen;     // "" when cancelled
    INT_PTR result = 0;
};
const std::vector<FileDialogRecord>& fileDialogs();
void clearFileDialogs();
}  // namespace qv::ui
