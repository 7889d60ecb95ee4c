// Registration of the one-line entity classes with the host's class dictionary.
#pragma once

#include "platform/host/rxobject.h"

// Registers the class unless this very class (own) already is; a different class of the same
// name already registered ends the host ("Class mismatch"). appField is the first field of the
// application text shown in proxy notices. Returns the class descriptor.
AcRxClass* registerOneLineClass(AcRxClass* own, const char* name, const char* parent,
                                AcRxPseudoConstructor constructor, const char* dxfName,
                                const char* appField);
// Removes the class from the dictionary.
void unregisterOneLineClass(const char* name);

// The runtime class members of a one-line class: desc looks the class up in the class
// dictionary on first use and caches it; rxInit registers it as registerOneLineClass does.
#define QV_ONELINE_CLASS_MEMBERS(CLASS, PARENT, DXFNAME)                                  \
    static AcRxObject* qvCreate_##CLASS() {                                               \
        return new CLASS();                                                               \
    }                                                                                     \
    AcRxClass* CLASS::gpDesc = nullptr;                                                   \
    AcRxClass* CLASS::desc() {                                                            \
        if (!gpDesc)                                                                      \
            gpDesc = acrxClassDictionary->classAt(#CLASS);                                \
        return gpDesc;                                                                    \
    }                                                                                     \
    AcRxClass* CLASS::isA() const {                                                       \
        return CLASS::desc();                                                             \
    }                                                                                     \
    void CLASS::rxInit() {                                                                \
        gpDesc = registerOneLineClass(gpDesc, #CLASS, #PARENT, qvCreate_##CLASS, DXFNAME, \
                                      "qv_elec-" #CLASS);                                 \
    }                                                                                     \
    void CLASS::rxUninit() {                                                              \
        unregisterOneLineClass(#CLASS);                                                   \
        gpDesc = nullptr;                                                                 \
    }
