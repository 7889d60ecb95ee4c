// What the host keeps about a loaded application (module): whether it may be unloaded and
// whether it works with several documents. The module asks for both at its start.
#pragma once

#include "platform/host/acadstatus.h"

// The version of this host's module interface. A module exports acrxGetApiVersion() returning
// the version it was built against; the host loads only a module of its own version.
constexpr int QV_ACRX_API_VERSION = 1;

// Allows the host to unload the application (until then it is locked in).
bool acrxUnlockApplication(AcRxAppId appId);
// Declares the application able to work with several open documents.
bool acrxRegisterAppMDIAware(AcRxAppId appId);

namespace qv::host {
bool isApplicationUnlocked(AcRxAppId appId);
bool isApplicationMDIAware(AcRxAppId appId);
// Forgets what was declared for an application (it was unloaded).
void forgetApplication(AcRxAppId appId);
}  // namespace qv::host
