/*
 * Keeps the registry from stored class names to class records, and answers kind questions by
 * walking each record's base chain. Serial classes enter during static initialisation; FromName
 * then finds the record whose CreateObject builds the object.
 */
#include "platform/fw/Object.h"

#include "platform/fw/Archive.h"

#include <map>
#include <string>

namespace fw {

namespace {

std::map<std::string, const CRuntimeClass*, std::less<>>& Registry()
{
    // Made on first use, because registrations in other source files may run before this file's
    // own globals are set up.
    static std::map<std::string, const CRuntimeClass*, std::less<>> classes;
    return classes;
}

} // namespace

const CRuntimeClass CObject::classCObject{"CObject", kNoSchema, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    const auto& classes = Registry();
    const auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

bool RegisterSerialClass(const CRuntimeClass* cls)
{
    if (!cls || !cls->m_pfnCreateObject || !cls->IsSerializable() || !cls->m_lpszClassName) return false;
    return Registry().emplace(cls->m_lpszClassName, cls).second;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

} // namespace fw
