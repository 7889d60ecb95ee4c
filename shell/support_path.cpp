/*
 * Builds the ordered folder list that the host searches and hands it over whole. setSupportPath
 * rebuilds the shared tail from the environment and the options, then apply puts the drawing's
 * folder in front. When the drawing moves, just apply runs again, so setSupportPath has to come
 * first for that tail to be filled.
 */
#include "shell/support_path.h"

#include <cstdlib>
#include <filesystem>

#include "platform/host/docman.h"

namespace fs = std::filesystem;

namespace {

std::string full(const std::string& folder) {
    std::error_code ec;  // the current folder gone: the name is kept as given
    fs::path absolute = fs::absolute(fs::path(folder), ec);
    return (ec ? fs::path(folder) : absolute).lexically_normal().string();
}

// The folders after the drawing's own, kept for a drawing that moves.
std::vector<std::string>& others() {
    static std::vector<std::string> folders;
    return folders;
}

void apply(const std::string& drawingFolder) {
    std::vector<std::string> path{full(drawingFolder)};
    path.insert(path.end(), others().begin(), others().end());
    acdbHostApplicationServices()->setSupportPath(std::move(path));
}

}  // namespace

void setSupportPath(const std::string& drawingFolder,
                    const std::vector<std::string>& supportOptions) {
    // Without this a second call would append to the folders of the first.
    others().clear();
    if (const char* variable = std::getenv("QV_SUPPORT_PATH")) {
        std::string text = variable;
        std::size_t start = 0;
        // The bound includes text.size() so that a trailing colon ends on an empty piece. Empty
        // pieces are dropped: "a::b" gives a and b.
        while (start <= text.size()) {
            std::size_t colon = text.find(':', start);
            std::string folder =
                text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!folder.empty())
                others().push_back(full(folder));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const auto& folder : supportOptions) others().push_back(full(folder));
    apply(drawingFolder);
}

void moveSupportDrawingFolder(const std::string& drawingFolder) {
    apply(drawingFolder);
}
