// Registration of the module's custom entity classes with the host's class dictionary.
#pragma once

#include "platform/host/rxobject.h"

// What the host is told about one class. description is the host's three-field text: the class
// description, the company name and the company's web address, separated by "|".
struct EntityClassSpec {
    const char* name;
    const char* parentName;
    const char* dxfName;
    const char* description;
    AcRxPseudoConstructor make;
    int proxyFlags;  // 1: a proxy of the class may be erased
};

// The description text of a class: the class description, then the company name and web
// address (product settings).
#define QV_ENTITY_CLASS_DESCRIPTION(text) text "|Quorvane Software|www.quorvane.com"

// Registers the class and caches its descriptor in cached. A class already in the dictionary
// under that name is kept when it is the same class (same parent and DXF name, and the cached
// descriptor when there is one); a different class of that name ends the module through the
// host's abort with "Class mismatch".
AcRxClass* registerEntityClass(const EntityClassSpec& spec, AcRxClass*& cached);
// Removes the class from the dictionary and clears the cache.
void unregisterEntityClass(const char* name, AcRxClass*& cached);
// The cached descriptor, looked up once in the dictionary when the cache is empty.
AcRxClass* lookUpEntityClass(const char* name, AcRxClass*& cached);
