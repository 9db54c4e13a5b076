/*
 * Collects resources in named groups, each a linked list sorted by loading order that holds one
 * reference to each member. The manager maps keys to groups, makes a group on first request and
 * deletes it in DestroyGroup or DestroyAllGroups. The default and internal groups are ordinary map
 * entries whose pointers are also cached, so destroying a group must clear its cached pointer too.
 */
#include "program/scene/ResourceGroup.h"

#include "program/scene/Resource.h"

namespace dx {

ResourceGroupManager* g_pResourceGroupManager = nullptr;

// The resource must not be in a group yet, since its links are overwritten. It goes before the
// first member with a higher order: with 50, 100 and 100 in the list, a new 100 goes last and a
// new 75 second.
void ResourceGroup::Add(Resource* resource)
{
    const int order = resource->GetLoadingOrder();
    Resource* before = m_pFirst;
    while (before && before->GetLoadingOrder() <= order) before = before->m_pNextInGroup;
    resource->m_pNextInGroup = before;
    resource->m_pPrevInGroup = before ? before->m_pPrevInGroup : m_pLast;
    if (resource->m_pPrevInGroup)
        resource->m_pPrevInGroup->m_pNextInGroup = resource;
    else
        m_pFirst = resource;
    if (before)
        before->m_pPrevInGroup = resource;
    else
        m_pLast = resource;
    resource->AddRef();
    resource->m_pGroup = this;
    ++m_nCount;
}

void ResourceGroup::Remove(Resource* resource)
{
    if (!resource) return;
    if (resource->m_pPrevInGroup)
        resource->m_pPrevInGroup->m_pNextInGroup = resource->m_pNextInGroup;
    else
        m_pFirst = resource->m_pNextInGroup;
    if (resource->m_pNextInGroup)
        resource->m_pNextInGroup->m_pPrevInGroup = resource->m_pPrevInGroup;
    else
        m_pLast = resource->m_pPrevInGroup;
    resource->m_pGroup = nullptr;
    resource->m_pNextInGroup = resource->m_pPrevInGroup = nullptr;
    --m_nCount;
    // Comes last, because it may destroy the resource.
    resource->Release();
}

void ResourceGroup::Clear()
{
    Resource* r = m_pFirst;
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    while (r) {
        // Read before Release, which may destroy r.
        Resource* next = r->m_pNextInGroup;
        r->m_pGroup = nullptr;
        r->m_pNextInGroup = r->m_pPrevInGroup = nullptr;
        r->Release();
        r = next;
    }
}

void ResourceGroup::LoadAll()
{
    // Each call adds one use to every member, so a repeated call needs its own Unload to match.
    for (Resource* r = m_pFirst; r; r = r->m_pNextInGroup) r->Load();
}

Resource* ResourceGroup::GetNext(const Resource* resource)
{
    return resource->m_pNextInGroup;
}

ResourceGroupManager::ResourceGroupManager()
{
    g_pResourceGroupManager = this;
}

ResourceGroupManager::~ResourceGroupManager()
{
    if (g_pResourceGroupManager == this) g_pResourceGroupManager = nullptr;
    DestroyAllGroups();
}

ResourceGroup* ResourceGroupManager::GetGroup(const NameKey& key)
{
    bool inserted = false;
    auto entry = m_groups.FindOrInsert(key, &inserted);
    if (!entry->value) {
        try {
            entry->value = new ResourceGroup(key);
        } catch (...) {
            // Without this an entry with no group would stay in the map.
            m_groups.Erase(entry);
            throw;
        }
    }
    return entry->value;
}

ResourceGroup* ResourceGroupManager::FindGroup(const NameKey& key)
{
    auto entry = m_groups.Find(key);
    return entry == m_groups.end() ? nullptr : entry->value;
}

ResourceGroup* ResourceGroupManager::GetDefaultGroup()
{
    if (!m_pDefaultGroup) m_pDefaultGroup = GetGroup(NameKey("Default"));
    return m_pDefaultGroup;
}

ResourceGroup* ResourceGroupManager::GetInternalGroup()
{
    if (!m_pInternalGroup) m_pInternalGroup = GetGroup(NameKey("Internal"));
    return m_pInternalGroup;
}

void ResourceGroupManager::DestroyGroup(const NameKey& key)
{
    auto entry = m_groups.Find(key);
    if (entry == m_groups.end()) return;
    ResourceGroup* group = entry->value;
    // Taken out of the map first, so that no lookup during the deletion finds the group.
    m_groups.Erase(entry);
    if (m_pDefaultGroup == group) m_pDefaultGroup = nullptr;
    if (m_pInternalGroup == group) m_pInternalGroup = nullptr;
    delete group;
}

void ResourceGroupManager::DestroyAllGroups()
{
    m_pDefaultGroup = m_pInternalGroup = nullptr;
    for (auto& entry : m_groups) {
        ResourceGroup* group = entry.value;
        // A FindGroup during the deletion gets null rather than the dying group.
        entry.value = nullptr;
        delete group;
    }
    m_groups.Clear();
    if (m_pRenderQueue) m_pRenderQueue->Clear(0);
}

} // namespace dx
