/*
 * Runs the real module in the test process, with settings and inputs confined to one folder per
 * process. The first call of workDir() creates that folder and points the settings at it;
 * writeFile() and startModule() both go through it. resetHost() clears host state only: the module
 * stays started and the folder keeps its files.
 */
#include "tests/fuzz/support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/entry.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/host/rxapp.h"
#include "platform/host/scripted_input.h"
#include "platform/ui/msgbox.h"
#include "platform/win/winapi.h"

namespace qvfuzz {

namespace {
int g_appIdToken = 0;
}

const std::string& workDir() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const std::string& dir = *new std::string([] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("qv-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        ::setenv("QV_CONFIG_DIR", path.c_str(), 1);
        // Must follow the setenv, so that the settings are read with the new folder in place.
        qv::win::reloadSettings();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(workDir(), ec);
        });
        return path.string();
    }());
    return dir;
}

std::string writeFile(const std::string& name, std::string_view bytes) {
    std::string path = workDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void startModule() {
    static const bool started = [] {
        // Called for its side effect: the settings folder is switched before the module gets its
        // start message.
        workDir();
        return acrxEntryPoint(AcRx::kInitAppMsg, &g_appIdToken) == AcRx::kRetOK;
    }();
    (void)started;
}

void resetHost() {
    acDocManager->destroyAllDocuments();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    qv::cmdline::clear();
    qv::input::clear();
    qv::input::clearPrompts();
    qv::ui::clearMessageBoxes();
}

}  // namespace qvfuzz
