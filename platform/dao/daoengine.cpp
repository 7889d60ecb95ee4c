/*
 * Starting and stopping flip a process-wide running flag together with the flag in a
 * heap-allocated state object, which a stop leaves in place for the next start to reuse.
 */
#include "platform/dao/daoengine.h"

namespace {

AFX_MODULE_STATE g_moduleState;
bool g_running = false;
bool g_failStart = false;

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() { return &g_moduleState; }

void AfxDaoInit() {
    // Tested before anything changes, so a failed start leaves an engine that is already running
    // as it was.
    if (g_failStart)
        throw qv::dao::EngineStartError("the database engine could not be started");
    if (g_moduleState.m_pDaoState == nullptr)
        g_moduleState.m_pDaoState = new _AFX_DAO_STATE;
    g_moduleState.m_pDaoState->initialized = true;
    g_running = true;
}

void AfxDaoTerm() {
    if (g_moduleState.m_pDaoState != nullptr)
        g_moduleState.m_pDaoState->initialized = false;
    g_running = false;
}

namespace qv::dao {

bool engineRunning() { return g_running; }

void setFailEngineStart(bool fail) { g_failStart = fail; }

void simulateEngineStartedElsewhere() {
    // The failure switch is not consulted here, so this works even while AfxDaoInit is set to
    // throw.
    if (g_moduleState.m_pDaoState == nullptr)
        g_moduleState.m_pDaoState = new _AFX_DAO_STATE;
    g_moduleState.m_pDaoState->initialized = true;
    g_running = true;
}

void resetEngineState() {
    delete g_moduleState.m_pDaoState;
    // Cleared so that the next start allocates a new state instead of writing to the deleted one.
    g_moduleState.m_pDaoState = nullptr;
    g_moduleState.m_dwVersion = 0;
    g_running = false;
    g_failStart = false;
}

}  // namespace qv::dao
