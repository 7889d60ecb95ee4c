// CObject and CRuntimeClass: MFC's run-time class records. A class that wants one holds a static
// CRuntimeClass (made with CRuntimeClass::make) and returns it from GetRuntimeClass. Dynamic
// creation is a factory in the record; classes without it have none.
#pragma once

#include <string>
#include <type_traits>

#include "platform/win/wintypes.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName = "";
    int m_nObjectSize = 0;
    UINT m_wSchema = 0xFFFF;
    CObject* (*m_pfnCreateObject)() = nullptr;
    const CRuntimeClass* m_pBaseClass = nullptr;

    // A new object of the class, or nullptr when the class has no dynamic creation.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // A registered class by name (classes register themselves when their record is made).
    static const CRuntimeClass* FromName(const char* className);

    // The record of a class; withCreation gives it dynamic creation (a default constructor).
    template <class T>
    static CRuntimeClass make(const char* name, const CRuntimeClass* base, bool withCreation,
                              UINT schema = 0xFFFF) {
        CRuntimeClass rc;
        rc.m_lpszClassName = name;
        rc.m_nObjectSize = static_cast<int>(sizeof(T));
        rc.m_wSchema = schema;
        if constexpr (std::is_default_constructible_v<T>) {
            if (withCreation)
                rc.m_pfnCreateObject = []() -> CObject* { return new T(); };
        }
        rc.m_pBaseClass = base;
        registerClass(rc);
        return rc;
    }

  private:
    static void registerClass(const CRuntimeClass& rc);
};

class CObject {
  public:
    virtual ~CObject() = default;
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// MFC's RUNTIME_CLASS(name) is the address of the class record.
template <class T>
const CRuntimeClass* runtimeClassOf() {
    return &T::runtimeClass;
}
