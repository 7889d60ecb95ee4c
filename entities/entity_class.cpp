#include "entities/entity_class.h"

#include <cstring>

AcRxClass* registerEntityClass(const EntityClassSpec& spec, AcRxClass*& cached) {
    if (AcRxClass* existing = acrxClassDictionary->classAt(spec.name)) {
        const AcRxClass* parent = existing->myParent();
        bool same = parent != nullptr && std::strcmp(parent->name(), spec.parentName) == 0 &&
                    std::strcmp(existing->dxfName(), spec.dxfName) == 0 &&
                    (cached == nullptr || cached == existing);
        if (!same)
            acrx_abort("Class mismatch");
        cached = existing;
        return existing;
    }
    cached = newAcRxClass(spec.name, spec.parentName, spec.proxyFlags, spec.make, spec.dxfName,
                          spec.description);
    return cached;
}

void unregisterEntityClass(const char* name, AcRxClass*& cached) {
    if (AcRxClass* cls = acrxClassDictionary->classAt(name))
        deleteAcRxClass(cls);
    cached = nullptr;
}

AcRxClass* lookUpEntityClass(const char* name, AcRxClass*& cached) {
    if (cached == nullptr)
        cached = acrxClassDictionary->classAt(name);
    return cached;
}
