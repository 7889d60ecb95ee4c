/*
 * Keeps one process-wide chain of resource-module links, newest first. A link copies its record's
 * resource handle when constructed, so AfxInitExtensionModule has to fill the record before the
 * link is made.
 */
#include "platform/ui/afxextension.h"

#include <algorithm>
#include <vector>

namespace {
bool g_failInit = false;
// Never destroyed: modules unload after the process's static objects are gone.
std::vector<CDynLinkLibrary*>& chain() {
    static auto* libraries = new std::vector<CDynLinkLibrary*>();
    return *libraries;
}
QvHandle_ g_hostResources{0};
}  // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    if (g_failInit || module == nullptr) return FALSE;
    state.hModule = module;
    // The module's own handle serves as its resource handle too.
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    // Walks a copy, because each deleted link erases itself from the chain; the links must
    // therefore come from new.
    for (CDynLinkLibrary* library : std::vector<CDynLinkLibrary*>(chain())) {
        if (library->resourceHandle() == state.hResource) delete library;
    }
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : resource_(state.hResource) {
    chain().insert(chain().begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary() { std::erase(chain(), this); }

HINSTANCE AfxGetResourceHandle() { return &g_hostResources; }

namespace qv::ui {
void setFailExtensionInit(bool fail) { g_failInit = fail; }
int dynLinkLibraryCount() { return static_cast<int>(chain().size()); }
}  // namespace qv::ui
