/*
 * Checks the arguments and the folder first, so that a wrong call never loads the module. It then
 * loads the shared library, looks up its one creating function by name and calls it. The result
 * travels back as a return code plus a text buffer that the host owns and prints.
 */
#include "shell/create_project.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: qvhost create-project FOLDER [NAME]\n"
    "  Creates FOLDER/qv_elecNAME.qv, a new project database with every table of the schema\n"
    "  (NAME defaults to Project). FOLDER must exist; an existing file is never replaced.\n";

// The module knows the schema; the host asks it to make the file.
using CreateProjectDatabase = int (*)(const char* folder, const char* name, char* message,
                                      int messageSize);

// The module is looked for beside the executable, not in the current folder. If the link cannot be
// read, "./qvelec.so" still contains a slash, so dlopen skips its library search.
fs::path moduleFile() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : self.parent_path()) / "qvelec.so";
}

}  // namespace

int runCreateProject(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // argc counts the verb, so 2 or 3 means one or two operands. A leading dash is refused so a
    // mistyped option is not taken as FOLDER.
    if (argc < 2 || argc > 3 || std::string(argv[1]).rfind('-', 0) == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string name = argc == 3 ? argv[2] : "Project";
    if (name.find_first_of("/\\") != std::string::npos) {
        std::fprintf(stderr, "qvhost: the project name must not contain a folder separator\n");
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "qvhost: the folder %s does not exist\n", folder.c_str());
        return 1;
    }
    const fs::path module = moduleFile();
    // RTLD_NOW makes an unresolved function fail here, where dlerror can explain it, not during
    // the call.
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "qvhost: cannot load %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    auto create = reinterpret_cast<CreateProjectDatabase>(
        dlsym(library, "qvelecCreateProjectDatabase"));
    int status = 1;
    // Holds the reason on failure and the text after "Created" on success; zeroed, it prints as
    // empty if left unwritten.
    char message[1024] = {};
    if (create == nullptr) {
        std::fprintf(stderr, "qvhost: %s cannot create project databases\n", module.c_str());
    } else if (create(folder.c_str(), name.c_str(), message, sizeof message) != 0) {
        std::fprintf(stderr, "qvhost: %s\n", message);
    } else {
        std::printf("Created %s\n", message);
        status = 0;
    }
    dlclose(library);
    return status;
}
