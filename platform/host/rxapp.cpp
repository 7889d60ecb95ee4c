/*
 * Keeps two flags for each application id in one process-wide map, which the acrx functions set
 * and the qv::host queries read.
 */
#include "platform/host/rxapp.h"

#include <map>

namespace {
struct AppState {
    bool unlocked = false;
    bool mdiAware = false;
};
std::map<AcRxAppId, AppState>& apps() {
    static std::map<AcRxAppId, AppState> states;
    return states;
}
}  // namespace

bool acrxUnlockApplication(AcRxAppId appId) {
    apps()[appId].unlocked = true;
    return true;
}

bool acrxRegisterAppMDIAware(AcRxAppId appId) {
    apps()[appId].mdiAware = true;
    return true;
}

namespace qv::host {
bool isApplicationUnlocked(AcRxAppId appId) {
    // Uses find because operator[] would add an entry for an id that was merely asked about.
    auto it = apps().find(appId);
    return it != apps().end() && it->second.unlocked;
}
bool isApplicationMDIAware(AcRxAppId appId) {
    auto it = apps().find(appId);
    return it != apps().end() && it->second.mdiAware;
}
void forgetApplication(AcRxAppId appId) { apps().erase(appId); }
}  // namespace qv::host
