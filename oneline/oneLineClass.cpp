/*
 * Adds the one-line entity classes to the host's class dictionary and removes them, looking each
 * one up by name first, so registering the same class twice returns it and removing an absent one
 * does nothing.
 */
#include "oneline/oneLineClass.h"

#include <string>

namespace {
constexpr const char* kMaker = "Quorvane Software";
constexpr const char* kMakerWeb = "www.quorvane.com";
}  // namespace

AcRxClass* registerOneLineClass(AcRxClass* own, const char* name, const char* parent,
                                AcRxPseudoConstructor constructor, const char* dxfName,
                                const char* appField) {
    if (AcRxClass* existing = acrxClassDictionary->classAt(name)) {
        if (existing == own)
            return own;
        acrx_abort("Class mismatch");
    }
    // The quotation marks are part of the text itself.
    std::string appName = std::string("\"") + appField + "|" + kMaker + "|" + kMakerWeb + "\"";
    return newAcRxClass(name, parent, 1, constructor, dxfName, appName.c_str());
}

void unregisterOneLineClass(const char* name) {
    if (AcRxClass* cls = acrxClassDictionary->classAt(name))
        deleteAcRxClass(cls);
}
