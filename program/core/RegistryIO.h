#pragma once
// Settings objects: each group of settings kept in the profile derives from
// CRegistryIO and registers itself in the one settings registry while it
// lives, so that a program-state reset reloads all of them at once.
#include "platform/util/PodVector.h"

class CRegistryIO {
public:
    CRegistryIO();
    CRegistryIO(const CRegistryIO&);
    CRegistryIO& operator=(const CRegistryIO&) = default;
    virtual ~CRegistryIO();

    virtual void Save() {}
    virtual void Load() {}
};

// The registry, in registration order. The application object holds the one
// instance, constructed before and destroyed after every settings object.
class CRegistryIOList {
public:
    CRegistryIOList();
    ~CRegistryIOList();
    CRegistryIOList(const CRegistryIOList&) = delete;
    CRegistryIOList& operator=(const CRegistryIOList&) = delete;

    void Add(CRegistryIO* object);
    // Removes the first entry of the object; nothing when it is not registered.
    void Remove(CRegistryIO* object);
    void LoadAll();

    size_t Count() const { return m_objects.Size(); }
    CRegistryIO* At(size_t i) const { return m_objects[i]; }

private:
    util::PodVector<CRegistryIO*> m_objects;
};

// The registry while it exists, else null.
extern CRegistryIOList* g_pRegistryIOList;
