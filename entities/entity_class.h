// Registration of the module's custom entity classes with the host.
#pragma once

#include "platform/host/rxobject.h"

// The application description given at class registration: "caption|company|web address".
const char* entityAppDescription(const char* caption);

// Registers the class with the host and keeps its descriptor in kept: class name, parent,
// proxy flags 1, the create function and the exchange-file name. When a descriptor is kept
// already and the class dictionary holds another class of that name, the host is stopped
// ("Class mismatch"), as it is when the dictionary holds a class of that name with another
// parent or exchange-file name; when it holds the same class nothing is registered again.
void registerEntityClass(AcRxClass*& kept, const char* className, const char* parentName,
                         AcRxPseudoConstructor create, const char* dxfName, const char* caption);
// Removes the class from the host and forgets the kept descriptor.
void removeEntityClass(AcRxClass*& kept, const char* className);
