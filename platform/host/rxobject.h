// The host's runtime class registry: class descriptors, the class dictionary, isKindOf and casts.
#pragma once

#include <cstdarg>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/acadstatus.h"

class AcRxClass;
class AcRxObject;

using AcRxPseudoConstructor = AcRxObject* (*)();

// acrx_abort ends the host on the real platform. Here it throws, so that tests can catch it.
class AcRxAbort : public std::runtime_error {
public:
    explicit AcRxAbort(const std::string& message) : std::runtime_error(message) {}
};
[[noreturn]] void acrx_abort(const char* format, ...) __attribute__((format(printf, 1, 2)));

class AcRxObject {
public:
    virtual ~AcRxObject() = default;
    static AcRxClass* desc();
    static AcRxObject* cast(const AcRxObject* object) { return const_cast<AcRxObject*>(object); }
    virtual AcRxClass* isA() const;
    bool isKindOf(const AcRxClass* cls) const;
};

class AcRxClass {
public:
    AcRxClass(std::string name, AcRxClass* parent, AcRxPseudoConstructor constructor,
              std::string dxfName, std::string appName, int proxyFlags);

    const char* name() const { return name_.c_str(); }
    const char* dxfName() const { return dxfName_.c_str(); }
    const char* appName() const { return appName_.c_str(); }
    AcRxClass* myParent() const { return parent_; }
    int proxyFlags() const { return proxyFlags_; }
    // A new object of the class through its pseudo-constructor; nullptr for abstract classes.
    AcRxObject* create() const { return constructor_ ? constructor_() : nullptr; }
    // True when this class is other or is derived from it.
    bool isDerivedFrom(const AcRxClass* other) const;
    // The classes whose parent is this one, as of the last acrxBuildClassHierarchy.
    const std::vector<AcRxClass*>& children() const { return children_; }

private:
    friend void acrxBuildClassHierarchy();
    friend void deleteAcRxClass(AcRxClass* cls);
    std::string name_;
    AcRxClass* parent_;
    AcRxPseudoConstructor constructor_;
    std::string dxfName_;
    std::string appName_;
    int proxyFlags_;
    std::vector<AcRxClass*> children_;
};

// The host's "ClassDictionary": class descriptors by name.
class AcRxDictionary {
public:
    AcRxObject* at(const char* key) const;
    AcRxClass* classAt(const std::string& name) const;
    bool has(const std::string& name) const { return classAt(name) != nullptr; }
    std::size_t numEntries() const;
};
AcRxDictionary* acrxClassDictionaryPtr();
#define acrxClassDictionary acrxClassDictionaryPtr()
// The system registry's "ClassDictionary" entry, as the host's lookup by that name gives it.
constexpr const char* ACRX_CLASS_DICTIONARY = "ClassDictionary";

// Registers a class descriptor under its name; its parent must be registered (acrx_abort
// otherwise). Registering a name twice returns the existing descriptor.
AcRxClass* newAcRxClass(const char* className, const char* parentClassName, int proxyFlags = 0,
                        AcRxPseudoConstructor constructor = nullptr, const char* dxfName = nullptr,
                        const char* appName = nullptr);
// Removes a class descriptor from the dictionary and frees it.
void deleteAcRxClass(AcRxClass* cls);
// Links every registered class to its parent (children lists).
void acrxBuildClassHierarchy();

// Declares the runtime class members of a class; ACRX_DEFINE_MEMBERS / ACRX_DXF_DEFINE_MEMBERS
// define them and rxInit() registers the class. The descriptor pointer is cleared when the class
// is deleted through CLASS::rxUninit().
#define ACRX_DECLARE_MEMBERS(CLASS)                                              \
public:                                                                          \
    static AcRxClass* desc();                                                    \
    static CLASS* cast(const AcRxObject* object) {                               \
        return (object && object->isKindOf(CLASS::desc()))                       \
                   ? static_cast<CLASS*>(const_cast<AcRxObject*>(object))        \
                   : nullptr;                                                    \
    }                                                                            \
    AcRxClass* isA() const override;                                             \
    static AcRxClass* gpDesc;                                                    \
    static void rxInit();                                                        \
    static void rxUninit();

#define QV_RX_DEFINE_COMMON(CLASS, PARENT, CONSTRUCTOR, DXFNAME, APPNAME)                    \
    AcRxClass* CLASS::gpDesc = nullptr;                                                       \
    AcRxClass* CLASS::desc() {                                                                \
        if (!gpDesc) gpDesc = acrxClassDictionary->classAt(#CLASS);                           \
        return gpDesc;                                                                        \
    }                                                                                         \
    AcRxClass* CLASS::isA() const { return CLASS::desc(); }                                   \
    void CLASS::rxInit() {                                                                    \
        gpDesc = newAcRxClass(#CLASS, #PARENT, 0, CONSTRUCTOR, DXFNAME, APPNAME);             \
    }                                                                                         \
    void CLASS::rxUninit() {                                                                  \
        if (AcRxClass* d = acrxClassDictionary->classAt(#CLASS)) deleteAcRxClass(d);          \
        gpDesc = nullptr;                                                                     \
    }

// A class that cannot be created by the host (abstract, or created only by code).
#define ACRX_DEFINE_MEMBERS(CLASS, PARENT) QV_RX_DEFINE_COMMON(CLASS, PARENT, nullptr, "", "")
// A class the host creates when it reads a drawing: it needs a default constructor.
#define ACRX_DXF_DEFINE_MEMBERS(CLASS, PARENT, DXFNAME, APPNAME)                               \
    static AcRxObject* qvMake_##CLASS() { return new CLASS(); }                               \
    QV_RX_DEFINE_COMMON(CLASS, PARENT, qvMake_##CLASS, DXFNAME, APPNAME)
