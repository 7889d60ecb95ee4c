/*
 * Takes a module through its life: open the library, find the entry point, send messages, close.
 * Two fields hold the state: entry_ is set while messages may be sent, and library_ while there is
 * a library to close. A module begun through start() alone has no library, so close() then does
 * nothing. All messages pass through send(), which turns an escaped exception into an error
 * answer.
 */
#include "platform/host/module_loader.h"

#include <dlfcn.h>

#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"

namespace qv::host {

namespace {
// The application id the host hands the module with every message.
int applicationId;

// "/opt/apps/tool.so" gives "tool.so"; a path without a slash is returned whole.
std::string baseName(const std::string& path) {
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}
}  // namespace

bool ModuleLoader::load(const std::string& path) {
    // A loader holds one module, so the previous one is told to unload and closed first, even if
    // the new load then fails.
    unload();
    // RTLD_LOCAL: the module's own symbols stay its own; it reaches the host through qvplatform.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        // dlerror() clears its message when read, so it is called once and kept; it can return
        // null.
        const char* why = dlerror();
        acutPrintf("\nCannot load the application %s: %s\n", path.c_str(), why ? why : "unknown");
        return false;
    }
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library_, "acrxEntryPoint"));
    if (!entry) {
        acutPrintf("\nThe application %s has no entry point acrxEntryPoint.\n", path.c_str());
        close();
        return false;
    }
    return start(entry, baseName(path));
}

bool ModuleLoader::start(EntryPoint entry, const std::string& name) {
    name_ = name;
    // Set before the start message because send() calls through it.
    entry_ = entry;
    if (send(AcRx::kInitAppMsg) != AcRx::kRetOK) {
        acutPrintf("\nThe application %s failed to load.\n", name_.c_str());
        // Cleared before closing, so a later unload(), including the destructor's, sends nothing
        // to a module that failed to start.
        entry_ = nullptr;
        close();
        return false;
    }
    return true;
}

bool ModuleLoader::loadDrawing() {
    if (!entry_) return false;
    if (send(AcRx::kLoadDwgMsg) == AcRx::kRetOK) return true;
    // The module stays started after this error and can receive further messages.
    acutPrintf("\nThe application %s reported an error loading the drawing.\n", name_.c_str());
    return false;
}

void ModuleLoader::unload() {
    if (entry_) {
        if (send(AcRx::kUnloadAppMsg) != AcRx::kRetOK) {
            acutPrintf("\nThe application %s reported an error while unloading.\n", name_.c_str());
        }
        // The unload message goes out while the code is still mapped; clearing the pointer keeps a
        // second call from sending it again.
        entry_ = nullptr;
    }
    close();
}

int ModuleLoader::send(AcRx::AppMsgCode message) {
    try {
        lastAnswer_ = entry_(message, &applicationId);
    } catch (const std::exception& e) {
        acutPrintf("\nThe application %s let an exception escape: %s\n", name_.c_str(), e.what());
        lastAnswer_ = AcRx::kRetError;
    } catch (...) {
        acutPrintf("\nThe application %s let an exception escape.\n", name_.c_str());
        lastAnswer_ = AcRx::kRetError;
    }
    return lastAnswer_;
}

void ModuleLoader::close() {
    if (library_) {
        // The functions the module registered point into its code.
        qv::lisp::clearExternals();
        dlclose(library_);
        library_ = nullptr;
    }
}

}  // namespace qv::host
