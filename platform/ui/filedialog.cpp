/*
 * Turns one queued answer into a file dialog's outcome: the chosen path is completed, checked,
 * stored in the object and logged. DoModal does all of this in one pass, and the name getters
 * afterwards split the stored path on demand. The log is shared by all dialogs in the process and
 * grows until it is cleared.
 */
#include "platform/ui/filedialog.h"

#include <filesystem>

#include "platform/host/cmdline.h"
#include "platform/host/scripted_input.h"

namespace qv::ui {
namespace {
std::vector<FileDialogRecord>& records() {
    static std::vector<FileDialogRecord> r;
    return r;
}
}  // namespace
const std::vector<FileDialogRecord>& fileDialogs() {
    return records();
}
void clearFileDialogs() {
    records().clear();
}
}  // namespace qv::ui

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName,
                         DWORD flags, LPCTSTR filter, CWnd* parent)
    : open_(openFileDialog != FALSE),
      defaultExtension_(defaultExtension),
      initialFile_(fileName),
      flags_(flags),
      filter_(filter),
      parent_(parent) {}

INT_PTR CFileDialog::DoModal() {
    qv::ui::FileDialogRecord record;
    record.open = open_;
    record.defaultExtension = defaultExtension_.str();
    record.initialFile = initialFile_.str();
    record.filter = filter_.str();
    record.flags = flags_;
    record.owner = parent_ ? parent_ : CWnd::GetActiveWindow();
    qv::input::Answer answer = qv::input::take(qv::input::AnswerKind::File, "file dialog");
    // An answer of another kind leaves the path empty, which from here on means cancelled.
    std::string chosen = answer.kind == qv::input::AnswerKind::File ? answer.text : std::string();
    // With default extension "dwg", "plan" becomes "plan.dwg" while "plan.dxf" stays. This must
    // come before the existence test, which has to see the completed name.
    if (!chosen.empty() && !defaultExtension_.IsEmpty() &&
        std::filesystem::path(chosen).extension().empty())
        chosen += "." + defaultExtension_.str();
    if (!chosen.empty() && (flags_ & OFN_FILEMUSTEXIST) && !std::filesystem::exists(chosen)) {
        qv::cmdline::write("; file dialog: \"" + chosen + "\" does not exist; cancelled\n");
        qv::input::reportMismatch("file dialog", "an existing file", answer);
        chosen.clear();
    }
    // Assigned on cancel too, so a path from an earlier run of the same object does not survive.
    path_ = chosen;
    record.chosen = chosen;
    record.result = chosen.empty() ? IDCANCEL : IDOK;
    qv::ui::records().push_back(record);
    return record.result;
}

CString CFileDialog::GetFileName() const {
    return CString(std::filesystem::path(path_.str()).filename().string());
}

CString CFileDialog::GetFileTitle() const {
    return CString(std::filesystem::path(path_.str()).stem().string());
}

CString CFileDialog::GetFileExt() const {
    // The library's extension keeps its dot, so ".dwg" is cut to "dwg"; the empty case is kept
    // apart because substr(1) on an empty string throws.
    std::string ext = std::filesystem::path(path_.str()).extension().string();
    return CString(ext.empty() ? ext : ext.substr(1));
}
