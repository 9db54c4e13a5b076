#pragma once
// Named groups of resources, sorted by loading order, and the manager that
// owns them. Vehicles and vehicle models keep their resources in groups of
// their own and destroy them when cleared.
#include "program/scene/NameKey.h"

#include <cstdint>

namespace dx {

class Resource;

class ResourceGroup {
public:
    explicit ResourceGroup(const NameKey& key) : m_key(key) {}
    ResourceGroup(const ResourceGroup&) = delete;
    ResourceGroup& operator=(const ResourceGroup&) = delete;
    ~ResourceGroup() { Clear(); }

    // Before the first resource of a greater loading order; equal orders keep
    // the order they were added in. The group holds a reference.
    void Add(Resource* resource);
    // Releases the group's reference, which may delete the resource.
    void Remove(Resource* resource);
    void Clear();
    void LoadAll();

    const NameKey& GetKey() const { return m_key; }
    uint32_t GetCount() const { return m_nCount; }
    Resource* GetFirst() const { return m_pFirst; }
    static Resource* GetNext(const Resource* resource);

private:
    NameKey m_key;
    uint32_t m_nCount = 0;
    Resource* m_pFirst = nullptr;
    Resource* m_pLast = nullptr;
};

// What DestroyAllGroups clears at level 0 once the groups are gone; the
// render queue fills it.
class RenderQueueClearer {
public:
    virtual ~RenderQueueClearer() = default;
    virtual void Clear(int level) = 0;
};

class ResourceGroupManager {
public:
    ResourceGroupManager();
    ResourceGroupManager(const ResourceGroupManager&) = delete;
    ResourceGroupManager& operator=(const ResourceGroupManager&) = delete;
    ~ResourceGroupManager();

    // Finds or makes the group; the manager keeps it.
    ResourceGroup* GetGroup(const NameKey& key);
    ResourceGroup* GetDefaultGroup();
    ResourceGroup* GetInternalGroup();
    // Nothing for a name no group has.
    void DestroyGroup(const NameKey& key);
    void DestroyAllGroups();

    ResourceGroup* FindGroup(const NameKey& key);
    size_t GetGroupCount() const { return m_groups.Size(); }
    // Not owned; null clears nothing.
    void SetRenderQueue(RenderQueueClearer* queue) { m_pRenderQueue = queue; }

private:
    NameMap<ResourceGroup*> m_groups;
    ResourceGroup* m_pDefaultGroup = nullptr;
    ResourceGroup* m_pInternalGroup = nullptr;
    RenderQueueClearer* m_pRenderQueue = nullptr;
};

extern ResourceGroupManager* g_pResourceGroupManager;

} // namespace dx
