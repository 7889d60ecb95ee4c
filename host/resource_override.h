// Makes the module's own resources current for the life of the object (the run of a modal
// dialog): the constructor pushes the module's resource handle on the host's resource stack and
// the destructor pops it. Exactly one pop follows each push.
#pragma once

#include "platform/win/wintypes.h"

class CResourceOverride {
public:
    CResourceOverride();
    ~CResourceOverride();
    CResourceOverride(const CResourceOverride&) = delete;
    CResourceOverride& operator=(const CResourceOverride&) = delete;
};

// The module's own resource handle (its instance handle); NULL when the library did not attach.
HINSTANCE getModuleResourceHandle();
