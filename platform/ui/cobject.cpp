#include "platform/ui/cobject.h"

#include <cstring>
#include <map>

namespace {
std::map<std::string, const CRuntimeClass*>& registry() {
    static std::map<std::string, const CRuntimeClass*> classes;
    return classes;
}
}  // namespace

const CRuntimeClass CObject::classCObject = [] {
    CRuntimeClass rc;
    rc.m_lpszClassName = "CObject";
    rc.m_nObjectSize = static_cast<int>(sizeof(CObject));
    return rc;
}();

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    if (!base)
        return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base || std::strcmp(c->m_lpszClassName, base->m_lpszClassName) == 0)
            return TRUE;
    }
    // Every record derives from CObject.
    return std::strcmp(base->m_lpszClassName, "CObject") == 0 ? TRUE : FALSE;
}

void CRuntimeClass::registerClass(const CRuntimeClass& rc) {
    // The record is copied into its static home after make returns, so the registry keeps the
    // name and looks the record up through FromName's static copies.
    static std::map<std::string, CRuntimeClass> copies;
    copies[rc.m_lpszClassName] = rc;
    registry()[rc.m_lpszClassName] = &copies[rc.m_lpszClassName];
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    if (!className)
        return nullptr;
    auto it = registry().find(className);
    return it == registry().end() ? nullptr : it->second;
}
