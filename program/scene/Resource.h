#pragma once
// Everything the engine loads (textures, materials, meshes, fonts, overlays)
// is a resource: named, counted, kept in a group, loaded by a use count and
// told of device loss.
#include "platform/util/RefBase.h"
#include "program/scene/NameKey.h"

#include <cstdint>
#include <string>

namespace dx {

class Resource;
class ResourceGroup;
class ResourceManager;

// Loads or rebuilds a resource in place of the resource's own loading.
class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;
    virtual void LoadResource(Resource* resource, bool reload) = 0;
};

class Resource : public util::RefBase {
public:
    Resource(const NameKey& key, ResourceLoader* loader);
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Resources are not copied.
    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
    ~Resource() override;
    // Textures load before the materials and meshes that use them.
    virtual int GetLoadingOrder() const { return 100; }
    virtual bool IsManual() const { return m_pLoader != nullptr; }
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}

    // The first Load loads; a failed load leaves the count as it was.
    uint32_t Load();
    // The last Unload unloads; below zero nothing happens.
    uint32_t Unload();
    // Unloads and loads again, only while loaded; the count stays.
    void Reload();
    void RemoveFromGroup();

    const std::string& GetName() const { return m_strName; }
    uint32_t GetNameHash() const { return m_nNameHash; }
    NameKey GetKey() const { return NameKey(m_strName, m_nNameHash); }
    ResourceLoader* GetLoader() const { return m_pLoader; }
    uint32_t GetUseCount() const { return m_nUseCount; }
    ResourceGroup* GetGroup() const { return m_pGroup; }
    ResourceManager* GetManager() const { return m_pManager; }
    void SetManager(ResourceManager* manager) { m_pManager = manager; }

    // The list of live resources, newest first; the render system walks it on
    // device loss and reset.
    static Resource* GetFirstLive();
    Resource* GetNextLive() const { return m_pNextLive; }

protected:
    virtual void LoadImpl() = 0;
    virtual void UnloadImpl() = 0;

private:
    friend class ResourceGroup;

    ResourceManager* m_pManager = nullptr;
    std::string m_strName;
    uint32_t m_nNameHash = 0;
    ResourceLoader* m_pLoader = nullptr; // not owned
    uint32_t m_nUseCount = 0;
    Resource* m_pNextLive = nullptr;
    Resource* m_pPrevLive = nullptr;
    ResourceGroup* m_pGroup = nullptr;
    Resource* m_pNextInGroup = nullptr;
    Resource* m_pPrevInGroup = nullptr;
};

} // namespace dx
