/*
 * Holds the runtime class registry: one map owns the registered AcRxClass descriptors by name, and
 * lookups hand out raw pointers into it. newAcRxClass adds a descriptor below a registered parent,
 * and isKindOf climbs those parent links. The children lists are not touched by registration, so
 * acrxBuildClassHierarchy has to run after the last class is added.
 */
#include "platform/host/rxobject.h"

#include <cstdio>
#include <memory>

#include "platform/host/dbobject.h"

namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<AcRxClass>> classes;
    // The root is put in directly because newAcRxClass refuses a class without a registered
    // parent.
    Registry() {
        classes["AcRxObject"] =
            std::make_unique<AcRxClass>("AcRxObject", nullptr, nullptr, "", "", 0);
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void acrx_abort(const char* format, ...) {
    // A longer message is cut to 1023 characters.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    throw AcRxAbort(buffer);
}

AcRxClass* AcRxObject::desc() { return acrxClassDictionary->classAt("AcRxObject"); }
AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

bool AcRxObject::isKindOf(const AcRxClass* cls) const {
    // isA() is virtual, so this is the descriptor of the object's actual class; it is null when
    // that class is not registered, and the answer is then false.
    const AcRxClass* mine = isA();
    return cls != nullptr && mine != nullptr && mine->isDerivedFrom(cls);
}

AcRxClass::AcRxClass(std::string name, AcRxClass* parent, AcRxPseudoConstructor constructor,
                     std::string dxfName, std::string appName, int proxyFlags)
    : name_(std::move(name)),
      parent_(parent),
      constructor_(constructor),
      dxfName_(std::move(dxfName)),
      appName_(std::move(appName)),
      proxyFlags_(proxyFlags) {}

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    // Comparing addresses is enough, as the registry keeps one descriptor per name.
    for (const AcRxClass* c = this; c != nullptr; c = c->parent_) {
        if (c == other) return true;
    }
    return false;
}

AcRxObject* AcRxDictionary::at(const char*) const { return nullptr; }

AcRxClass* AcRxDictionary::classAt(const std::string& name) const {
    auto& classes = registry().classes;
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second.get();
}

std::size_t AcRxDictionary::numEntries() const { return registry().classes.size(); }

AcRxDictionary* acrxClassDictionaryPtr() {
    static AcRxDictionary dictionary;
    return &dictionary;
}

AcRxClass* newAcRxClass(const char* className, const char* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor constructor, const char* dxfName,
                        const char* appName) {
    auto& classes = registry().classes;
    // For a known name the other arguments are ignored: parent, constructor and names stay as
    // first registered.
    if (AcRxClass* existing = acrxClassDictionary->classAt(className)) return existing;
    AcRxClass* parent = acrxClassDictionary->classAt(parentClassName ? parentClassName : "");
    if (parent == nullptr) {
        // The host's own classes exist before any application registers: they are registered
        // on first use here.
        qv::db::registerHostClasses();
        parent = acrxClassDictionary->classAt(parentClassName ? parentClassName : "");
    }
    if (parent == nullptr) {
        acrx_abort("Class %s: parent class %s is not registered", className,
                   parentClassName ? parentClassName : "(none)");
    }
    auto cls = std::make_unique<AcRxClass>(className, parent, constructor, dxfName ? dxfName : "",
                                           appName ? appName : "", proxyFlags);
    AcRxClass* result = cls.get();
    classes[className] = std::move(cls);
    return result;
}

void deleteAcRxClass(AcRxClass* cls) {
    if (cls == nullptr) return;
    auto& classes = registry().classes;
    // The pointer is taken out of the children lists first, because erasing the map entry destroys
    // the descriptor it points to.
    for (auto& [name, c] : classes) {
        auto& kids = c->children_;
        std::erase(kids, cls);
    }
    classes.erase(cls->name());
}

void acrxBuildClassHierarchy() {
    auto& classes = registry().classes;
    // Clearing first keeps a repeated build from listing children twice. It needs its own loop:
    // cleared during the filling, a parent later in name order would lose children already added.
    for (auto& [name, c] : classes) c->children_.clear();
    for (auto& [name, c] : classes) {
        if (c->parent_ != nullptr) c->parent_->children_.push_back(c.get());
    }
}
