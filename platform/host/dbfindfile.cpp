// The host's file search and its alert box.
#include <cstring>
#include <filesystem>

#include "platform/host/dbhostapp.h"
#include "platform/host/docman.h"
#include "platform/ui/msgbox.h"

namespace {

bool hasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

bool endsWithDwg(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dwg";
}

// The names a request stands for, in the order they are tried.
std::vector<std::string> candidates(const std::string& name) {
    if (!endsWithDwg(name)) return {name};
    std::string stem = name.substr(0, name.size() - 4);
    return {stem + ".qvd", stem + ".dxf"};
}

}  // namespace

Acad::ErrorStatus AcDbHostApplicationServices::findFile(char* fileFound, int bufferLength, const char* fileName,
                                                        AcDbDatabase*, FindFileHint) {
    if (fileName == nullptr || *fileName == '\0' || fileFound == nullptr || bufferLength <= 0)
        return Acad::eInvalidInput;
    std::vector<std::string> folders;
    if (hasFolder(fileName)) folders.emplace_back("");
    else folders = supportPath_;
    // The first folder of the path that holds the file wins; within a folder, NAME.qvd comes
    // before NAME.dxf.
    for (const auto& folder : folders) {
        for (const auto& name : candidates(fileName)) {
            std::filesystem::path p = folder.empty() ? std::filesystem::path(name) : std::filesystem::path(folder) / name;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(p, ec)) continue;
            std::string found = p.string();
            if (static_cast<int>(found.size()) + 1 > bufferLength) return Acad::eBufferTooSmall;
            std::memcpy(fileFound, found.c_str(), found.size() + 1);
            return Acad::eOk;
        }
    }
    fileFound[0] = '\0';
    return Acad::eFileNotFound;
}

int acedAlert(const char* text) {
    MessageBox(nullptr, text ? text : "", qv::ui::applicationName().c_str(), MB_OK | MB_ICONWARNING);
    return RTNORM;
}
