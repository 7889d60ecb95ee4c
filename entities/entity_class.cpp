#include "entities/entity_class.h"

#include <map>
#include <string>

namespace {
// Product settings that the class registration shows.
constexpr const char* kCompanyName = "Quorvane Software";
constexpr const char* kCompanyWebAddress = "www.quorvane.com";
}  // namespace

const char* entityAppDescription(const char* caption) {
    static std::map<std::string, std::string> texts;
    std::string& text = texts[caption];
    if (text.empty())
        text = std::string(caption) + "|" + kCompanyName + "|" + kCompanyWebAddress;
    return text.c_str();
}

void registerEntityClass(AcRxClass*& kept, const char* className, const char* parentName,
                         AcRxPseudoConstructor create, const char* dxfName, const char* caption) {
    if (AcRxClass* registered = acrxClassDictionary->classAt(className)) {
        if (registered == kept)
            return;
        // Another class of this name: one the module did not make, or one that is not this one.
        bool same = kept == nullptr && std::string(registered->dxfName()) == dxfName &&
                    registered->myParent() != nullptr &&
                    std::string(registered->myParent()->name()) == parentName;
        if (!same)
            acrx_abort("Class mismatch");
        kept = registered;
        return;
    }
    // The drawing-file and maintenance versions of every class are 1.
    kept = newAcRxClass(className, parentName, 1, create, dxfName, entityAppDescription(caption));
}

void removeEntityClass(AcRxClass*& kept, const char* className) {
    if (AcRxClass* registered = acrxClassDictionary->classAt(className))
        deleteAcRxClass(registered);
    kept = nullptr;
}
