#pragma once
// The common part of the material, texture, mesh, font and overlay managers:
// one resource per name. The map holds no reference, so a resource nobody
// holds dies and frees its name.
#include "platform/util/RefBase.h"
#include "program/scene/NameKey.h"
#include "program/scene/Resource.h"
#include "program/scene/ResourceGroup.h"

#include <string>
#include <string_view>
#include <utility>

namespace dx {

class ResourceManager {
public:
    ResourceManager() : m_resources(100) {}
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    // Resources that outlive the manager no longer reach back into it.
    virtual ~ResourceManager()
    {
        for (auto& entry : m_resources)
            if (entry.value) entry.value->SetManager(nullptr);
    }

    // The resource of that name, made by make(key) when there is none yet and
    // given its further settings by setup, then added to group. A name that
    // already has a resource returns it as it is: the kind's arguments and the
    // group are not compared.
    template <class T, class Make, class Setup>
    util::ref_ptr<T> GetOrCreate(const std::string& name, ResourceGroup* group, Make&& make, Setup&& setup);
    template <class T, class Make>
    util::ref_ptr<T> GetOrCreate(const std::string& name, ResourceGroup* group, Make&& make)
    {
        return GetOrCreate<T>(name, group, std::forward<Make>(make), [](T&) {});
    }

    Resource* Find(std::string_view name) const
    {
        auto entry = m_resources.FindName(name);
        return entry == m_resources.end() ? nullptr : entry->value;
    }
    Resource* Find(const NameKey& key) const;
    size_t GetCount() const { return m_resources.Size(); }

    // A dying resource frees its name.
    void Forget(const NameKey& key) { m_resources.Erase(key); }

protected:
    // In the map's order.
    const NameMap<Resource*>& GetResources() const { return m_resources; }

private:
    NameMap<Resource*> m_resources;
};

template <class T, class Make, class Setup>
util::ref_ptr<T> ResourceManager::GetOrCreate(const std::string& name, ResourceGroup* group, Make&& make, Setup&& setup)
{
    bool inserted = false;
    auto entry = m_resources.FindOrInsert(NameKey(name), &inserted);
    if (!entry->value) {
        T* made = nullptr;
        try {
            made = make(entry->key);
            entry->value = made;
            setup(*made);
            if (group) group->Add(made);
        } catch (...) {
            // No half-made entry stays behind; adding to the group is the
            // last step and cannot throw, so no group holds the resource here.
            m_resources.EraseAndDelete(entry);
            throw;
        }
        made->SetManager(this);
    }
    return util::ref_ptr<T>(static_cast<T*>(entry->value));
}

} // namespace dx
