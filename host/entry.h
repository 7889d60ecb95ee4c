// The module's outermost layer: the library load and unload, and the host entry point with its
// three messages (application start, application unload, drawing load).
#pragma once

#include "platform/host/acadstatus.h"
#include "platform/win/wintypes.h"

extern "C" {
// The host's entry point: 0 (success) or 3 (error). No exception leaves it.
// message is an AcRx::AppMsgCode, the result an AcRx::AppRetCode.
__attribute__((visibility("default"))) int acrxEntryPoint(int message, AcRxAppId appId);
// The host interface version the module was built against.
__attribute__((visibility("default"))) int acrxGetApiVersion();
}

// The library entry, run when the shared library is loaded (attach) and unloaded (detach).
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
// The module's instance handle, as the library load gives it.
HINSTANCE getModuleInstance();

// False when the library could not initialise at load: the module then refuses to start.
bool isModuleUsable();
// True when this module started the DAO engine (and so stops it at unload).
bool isDaoStartedByModule();

AcRx::AppRetCode initApplication(AcRxAppId appId);
void unloadApplication();
void loadDrawing();
// Marks the host main window's title as running the product ("QV Elec 8 - ...").
void tagMainFrameTitle();
