// MFC's extension-module record: a module that shares MFC with its host records, when it is
// loaded, the resource handle that was current then and its own resource handle, and links
// itself into MFC's chain of resource modules (CDynLinkLibrary).
#pragma once

#include "platform/win/wintypes.h"

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Initialises the record for the module. FALSE when MFC cannot take the module on (tests make
// it fail with qv::ui::setFailExtensionInit).
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// The module's link in MFC's chain of resource modules.
class CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state);
    ~CDynLinkLibrary();
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
    HMODULE resourceHandle() const { return resource_; }

private:
    HMODULE resource_;
};

// The resource handle MFC uses now (the host's, unless a module made its own current).
HINSTANCE AfxGetResourceHandle();

namespace qv::ui {
void setFailExtensionInit(bool fail);
// The chain of resource modules, newest first.
int dynLinkLibraryCount();
}  // namespace qv::ui
