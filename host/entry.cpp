#include "host/entry.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "entities/raceway.h"
#include "host/application.h"
#include "host/constants.h"
#include "host/lisp_table.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLinePanel.h"
#include "platform/dao/daoengine.h"
#include "platform/host/cmdline.h"
#include "platform/host/docman.h"
#include "platform/host/rxapp.h"
#include "platform/host/rxobject.h"
#include "platform/ui/afxexception.h"
#include "platform/ui/afxextension.h"
#include "platform/ui/cwnd.h"
#include "platform/win/winapi.h"

namespace {

constexpr const char* kTitleTag = "QV Elec 8";
constexpr const char* kCannotStart =
    "\nQuorvane Electrical could not initialise its library and cannot start.\n";

// The extension-module object.
struct ExtensionModule {
    bool attached = false;
    HINSTANCE previousResource = nullptr;  // current when the module attached
    HINSTANCE ownResource = nullptr;       // the module's instance handle
    AFX_EXTENSION_MODULE record;
};
ExtensionModule g_module;
bool g_usable = false;
bool g_daoStarted = false;

// The module's instance handle: a token, since a shared library has no Windows handle.
QvHandle_ g_instanceToken{0};

// The eight custom entity classes, in the order they are registered; each entry is filled in
// when its class is built (registration then runs its rxInit, removal its rxUninit).
struct EntityClass {
    const char* name;
    void (*rxInit)();
    void (*rxUninit)();
};
EntityClass g_entityClasses[] = {
    {"elecRoom", elecRoom::rxInit, elecRoom::rxUninit},
    {"ElecCableTray", ElecCableTray::rxInit, ElecCableTray::rxUninit},
    {"ElecConduit", ElecConduit::rxInit, ElecConduit::rxUninit},
    {"ltgGroup", ltgGroup::rxInit, ltgGroup::rxUninit},
    {"oneLineDevice", oneLineDevice::rxInit, oneLineDevice::rxUninit},
    {"oneLineBlock", oneLineBlock::rxInit, oneLineBlock::rxUninit},
    {"oneLinePanel", oneLinePanel::rxInit, oneLinePanel::rxUninit},
    {"oneLineConnection", oneLineConnection::rxInit, oneLineConnection::rxUninit},
};
// Removal order: the classes derived from oneLineDevice go before it.
constexpr int kRemovalOrder[] = {0, 1, 2, 3, 6, 5, 4, 7};

void registerEntityClasses() {
    for (const EntityClass& cls : g_entityClasses)
        if (cls.rxInit) cls.rxInit();
}

void removeEntityClasses() {
    for (int index : kRemovalOrder)
        if (g_entityClasses[index].rxUninit) g_entityClasses[index].rxUninit();
}

bool startDaoEngine() {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (state->m_pDaoState != nullptr) return true;  // another component started it
    g_daoStarted = true;
    state->m_dwVersion = 0x0601;
    try {
        AfxDaoInit();
        return true;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    g_daoStarted = false;
    offerDatabaseDriverFix();
    return false;
}

void stopDaoEngine() {
    if (!g_daoStarted) return;
    AfxDaoTerm();
    AFX_MODULE_STATE* state = AfxGetModuleState();
    delete state->m_pDaoState;
    state->m_pDaoState = nullptr;
    g_daoStarted = false;
}

}  // namespace

// --- Library load and unload ---------------------------------------------------------------------

BOOL DllMain(HINSTANCE instance, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        if (!g_module.attached) {
            if (AfxInitExtensionModule(g_module.record, instance)) {
                g_module.previousResource = AfxGetResourceHandle();
                g_module.ownResource = instance;
                g_module.attached = true;
                new CDynLinkLibrary(g_module.record);  // owned by MFC's chain
                g_usable = true;
            } else {
                g_usable = false;
            }
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (g_module.attached) {
            AfxTermExtensionModule(g_module.record, TRUE);
            g_module.attached = false;
            g_module.ownResource = nullptr;
        }
        g_usable = false;
    }
    return TRUE;
}

HINSTANCE getModuleInstance() { return &g_instanceToken; }

__attribute__((constructor)) static void qvModuleLoad() {
    DllMain(getModuleInstance(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) static void qvModuleUnload() {
    DllMain(getModuleInstance(), DLL_PROCESS_DETACH, nullptr);
}

bool isModuleUsable() { return g_usable; }
bool isDaoStartedByModule() { return g_daoStarted; }

// --- CResourceOverride ---------------------------------------------------------------------------

HINSTANCE getModuleResourceHandle() { return g_module.ownResource; }

CResourceOverride::CResourceOverride() {
    acDocManager->pushResourceHandle(getModuleResourceHandle());
}

CResourceOverride::~CResourceOverride() { acDocManager->popResourceHandle(); }

// --- Messages ------------------------------------------------------------------------------------

void tagMainFrameTitle() {
    CWnd* frame = acedGetAcadFrame();
    if (frame == nullptr) return;
    CString title;
    frame->GetWindowText(title);
    if (title.Find(kTitleTag) >= 0) return;
    int cut = title.Find(" - [");
    if (cut >= 0) title = title.Left(cut);
    frame->SetWindowText(CString(kTitleTag) + " - " + title);
}

AcRx::AppRetCode initApplication(AcRxAppId appId) {
    tagMainFrameTitle();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (!startDaoEngine()) return AcRx::kRetError;
    acrxUnlockApplication(appId);
    acrxRegisterAppMDIAware(appId);
    createApplication();
    if (CApplicationElec* application = getApplication()) {
        if (CDrawingData* drawing = application->GetCurrentDrawing()) drawing->Connect(false);
    }
    registerEntityClasses();
    acrxBuildClassHierarchy();
    return AcRx::kRetOK;
}

void unloadApplication() {
    deleteApplication();
    removeEntityClasses();
    stopDaoEngine();
}

void loadDrawing() {
    tagMainFrameTitle();
    acutPrintf("%s", "\nLoading Quorvane Electrical ARX ");
    acutPrintf("%s", getVersionText());
    acutPrintf("%s", "\nCopyright (c) Quorvane Software. All rights reserved.\n");
    registerMainLispTable();
    registerOneLineDiagramFunctions();
}

extern "C" int acrxEntryPoint(int message, AcRxAppId appId) {
    try {
        switch (message) {
            case AcRx::kInitAppMsg:
                if (!isModuleUsable()) {
                    acutPrintf("%s", kCannotStart);
                    return AcRx::kRetError;
                }
                return initApplication(appId);
            case AcRx::kUnloadAppMsg:
                unloadApplication();
                return AcRx::kRetOK;
            case AcRx::kLoadDwgMsg:
                if (!isModuleUsable()) return AcRx::kRetError;
                loadDrawing();
                return AcRx::kRetOK;
            default:
                return AcRx::kRetOK;
        }
    } catch (CException* e) {
        char message[1000] = "";
        e->GetErrorMessage(message, sizeof message);
        acutPrintf("\nGeneral Error:  %s", message);
        e->Delete();
    } catch (...) {
        DWORD code = GetLastError();
        if (code != 0)
            acutPrintf("\nSystem error %u.\n", code);
        else
            acutPrintf("%s",
                       "\nQuorvane error.\nClosing AutoCAD and reopening it should fix this "
                       "problem.\nIf that doesn't work, try using the \"Database Utilities->Repair "
                       "Database\" command.\n");
    }
    return AcRx::kRetError;
}

extern "C" int acrxGetApiVersion() { return QV_ACRX_API_VERSION; }
