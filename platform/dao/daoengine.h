// The DAO engine of the process, as MFC keeps it: one engine state in the module state under
// which a component runs. AfxDaoInit starts the engine (creating that state), AfxDaoTerm stops
// it. Our engine is SQLite, which needs no start; the state exists so that the module can tell
// whether it or another component of the process started the engine, and so that the database
// classes can refuse to run before the engine is started.
#pragma once

#include <functional>
#include <stdexcept>

#include "platform/win/wintypes.h"

// What MFC keeps per module state for DAO.
struct _AFX_DAO_STATE {
    bool initialized = false;  // AfxDaoInit ran
};

struct AFX_MODULE_STATE {
    // The DAO release the engine is started with; 0x0601 selects DAO 3.6.
    DWORD m_dwVersion = 0;
    // NULL until the DAO engine is started in this module state.
    _AFX_DAO_STATE* m_pDaoState = nullptr;
};

// The module state of the process (one, shared by every component).
AFX_MODULE_STATE* AfxGetModuleState();

// Starts the DAO engine: creates the module state's DAO state when it is missing. Throws
// qv::dao::EngineStartError when tests asked it to fail; on failure nothing is created.
void AfxDaoInit();
// Stops the engine. The DAO state object stays in the module state (as in MFC); the caller that
// started the engine deletes and clears it when it wants a later start to begin afresh.
void AfxDaoTerm();

namespace qv::dao {

struct EngineStartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// True when the engine was started (AfxDaoInit ran) and not terminated since.
bool engineRunning();

// Test hooks.
// The next calls of AfxDaoInit throw EngineStartError while set (true), as a missing or broken
// driver would make it.
void setFailEngineStart(bool fail);
// Simulates another component of the process that started the engine before the module loads:
// creates the DAO state (and marks the engine running) when it does not exist.
void simulateEngineStartedElsewhere();
// Forgets everything: deletes the DAO state, engine stopped, failures off, version 0.
void resetEngineState();

}  // namespace qv::dao
