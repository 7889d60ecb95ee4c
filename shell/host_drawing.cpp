// Host functions that save the current drawing and export it:
//
//   (qv:save)               writes the drawing under its name
//   (qv:save-as "FILE")     writes it as FILE (.qvd added when there is no extension), which
//                           becomes the drawing's name; a .dxf name saves it as DXF with the
//                           module's entities as their own records, which open again as they were
//   (qv:export-dxf "FILE")  writes it as DXF (.dxf added when there is no extension); the
//                           drawing keeps its name
//
// Relative names are taken from the current folder, as qvhost's --drawing is. Each returns the
// full name written. The editor's reactors hear of every save, as they do after the host's own
// save commands, so the module follows a drawing that moved to another name or folder. A file is
// written to a temporary file first: a save that fails leaves the file that was there.
#include <cctype>
#include <filesystem>
#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/lisp/host_functions.h"
#include "shell/support_path.h"

namespace fs = std::filesystem;

namespace {

using qv::lisp::Args;
using qv::lisp::Error;

AcApDocument* currentDocument() {
    AcApDocument* document = acDocManager->curDocument();
    if (document == nullptr || document->database() == nullptr) throw Error("no drawing is open");
    return document;
}

// Whether the path's extension is the given one (".qvd"), in any case.
bool hasExtension(const fs::path& path, const char* extension) {
    std::string own = path.extension().string();
    for (char& c : own) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return own == extension;
}

// The full name of argument i, with the extension added when it has none; any other extension
// than that one or the other allowed one is refused (a drawing written under a foreign
// extension would not open again as what it is).
fs::path targetName(const Args& a, std::size_t i, const char* extension, const char* what,
                    const char* alternative = nullptr) {
    const std::string& text = a.string(i);
    if (text.empty()) throw Error("bad argument value: empty file name");
    std::error_code ec;  // the current folder gone: the name is kept as given
    fs::path absolute = fs::absolute(fs::path(text), ec);
    fs::path path = (ec ? fs::path(text) : absolute).lexically_normal();
    if (!path.has_filename()) throw Error("bad argument value: no file name in \"" + text + "\"");
    if (!path.has_extension()) {
        path += extension;
    } else if (!hasExtension(path, extension) && !(alternative && hasExtension(path, alternative))) {
        throw Error(std::string("bad argument value: ") + what + " file names end in " + extension +
                    (alternative ? std::string(" or ") + alternative : std::string()) + ": \"" + text + "\"");
    }
    return path;
}

// Why a file cannot be written at path before anything is tried; empty when it may be.
std::string unwritableReason(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(path.parent_path(), ec))
        return "the folder " + path.parent_path().string() + " does not exist";
    if (fs::is_directory(path, ec)) return path.string() + " is a folder";
    return {};
}

// Runs one write of the database; a failure becomes the script's error with the file's reason.
template <typename Write>
void write(AcDbDatabase* database, const fs::path& path, const char* doing, Write write) {
    if (std::string why = unwritableReason(path); !why.empty())
        throw Error(std::string("cannot ") + doing + " " + path.string() + ": " + why);
    database->qvSetLastFileError("");
    Acad::ErrorStatus es = write();
    if (es == Acad::eOk) return;
    const std::string& why = database->lastFileError();
    throw Error(std::string("cannot ") + doing + " " + path.string() + ": " +
                (why.empty() ? "error status " + std::to_string(static_cast<int>(es)) : why));
}

// Writes the current drawing as path and tells the editor's reactors, as the host does.
qv::lisp::Value saveDrawing(const fs::path& path) {
    AcApDocument* document = currentDocument();
    AcDbDatabase* database = document->database();
    write(database, path, "save the drawing as", [&] {
        return hasExtension(path, ".dxf") ? database->qvDxfSaveAs(path.c_str()) : database->saveAs(path.c_str());
    });
    document->setFileName(path.string());
    moveSupportDrawingFolder(path.parent_path().string());
    if (auto* editor = AcEditor::cast(acrxSysRegistry()->at("AcEditor")))
        editor->notifySaveComplete(database, path.c_str());
    return qv::lisp::makeString(path.string());
}

// A drawing read from a DXF file keeps that name until it is saved as .qvd: written under it,
// the DXF file would be replaced by a file of another format.
qv::lisp::HostFunctionRegistrar save("qv:save", [](const Args& a) {
    a.expectCount(0);
    fs::path path(currentDocument()->fileName());
    if (!hasExtension(path, ".qvd"))
        throw Error("cannot save the drawing as " + path.string() +
                    ": it was read from another format; save it with qv:save-as under a .qvd name");
    return saveDrawing(path);
});

qv::lisp::HostFunctionRegistrar saveAs("qv:save-as", [](const Args& a) {
    a.expectCount(1);
    return saveDrawing(targetName(a, 0, ".qvd", "drawing", ".dxf"));
});

qv::lisp::HostFunctionRegistrar exportDxf("qv:export-dxf", [](const Args& a) {
    a.expectCount(1);
    fs::path path = targetName(a, 0, ".dxf", "DXF");
    AcDbDatabase* database = currentDocument()->database();
    write(database, path, "export the drawing as", [&] { return database->dxfOut(path.c_str()); });
    return qv::lisp::makeString(path.string());
});

}  // namespace
