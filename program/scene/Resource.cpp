/*
 * Links each resource into one global list of live resources and loads or unloads it as its use
 * count leaves or reaches zero. A loader, when given, takes the place of LoadImpl, while unloading
 * goes to UnloadImpl in either case. Lookup by key goes through the manager's map.
 */
#include "program/scene/Resource.h"

#include "program/scene/ResourceGroup.h"
#include "program/scene/ResourceManager.h"

namespace dx {

namespace {

Resource* g_pFirstLive = nullptr;

} // namespace

Resource::Resource(const NameKey& key, ResourceLoader* loader)
    : m_strName(key.GetName()), m_nNameHash(key.GetHash()), m_pLoader(loader)
{
    m_pNextLive = g_pFirstLive;
    if (g_pFirstLive) g_pFirstLive->m_pPrevLive = this;
    g_pFirstLive = this;
}

Resource::~Resource()
{
    if (m_pManager) m_pManager->Forget(GetKey());
    if (m_pPrevLive)
        m_pPrevLive->m_pNextLive = m_pNextLive;
    else if (g_pFirstLive == this)
        g_pFirstLive = m_pNextLive;
    if (m_pNextLive) m_pNextLive->m_pPrevLive = m_pPrevLive;
}

Resource* Resource::GetFirstLive()
{
    return g_pFirstLive;
}

uint32_t Resource::Load()
{
    if (m_nUseCount == 0) {
        if (m_pLoader)
            m_pLoader->LoadResource(this, false);
        else
            LoadImpl();
    }
    // Raised only after loading, so an exception on the way leaves the count at 0.
    return ++m_nUseCount;
}

uint32_t Resource::Unload()
{
    if (m_nUseCount == 0) return 0;
    if (--m_nUseCount == 0) UnloadImpl();
    return m_nUseCount;
}

void Resource::Reload()
{
    if (m_nUseCount == 0) return;
    UnloadImpl();
    if (m_pLoader)
        m_pLoader->LoadResource(this, true);
    else
        LoadImpl();
}

void Resource::RemoveFromGroup()
{
    // The group gives up its reference here, so this object may be gone when the call returns.
    if (m_pGroup) m_pGroup->Remove(this);
}

} // namespace dx

namespace dx {

Resource* ResourceManager::Find(const NameKey& key) const
{
    auto entry = m_resources.Find(key);
    return entry == m_resources.end() ? nullptr : entry->value;
}

} // namespace dx
