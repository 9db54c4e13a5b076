#pragma once
// The one render queue of the program: what every scene manager and overlay
// wants drawn this frame, in groups by id, inside a group by priority, the
// opaque renderables gathered by pass and the transparent ones back to front.
#include "program/scene/RadixSorter.h"
#include "program/scene/ResourceGroup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace dx {

class Camera;
class Pass;
class QueueGroup;
class Renderable;
class Technique;

class QueuedRenderableVisitor {
public:
    virtual ~QueuedRenderableVisitor() = default;
    virtual bool VisitPass(Pass* pass) = 0;
    virtual void VisitRenderable(Renderable* renderable) = 0;
    virtual void EndPass() = 0;
};

class RenderableCollection {
public:
    enum GroupingMode : uint32_t { GROUP_BY_PASS = 1, SORT_BACK_TO_FRONT = 2, SORT_FRONT_TO_BACK = 4 };
    using SortedEntry = std::pair<Renderable*, Pass*>;

    explicit RenderableCollection(uint32_t mode) : m_nMode(mode) {}

    void Add(Pass* pass, Renderable* renderable);
    void Accept(QueuedRenderableVisitor& visitor, uint32_t mode) const;
    void Clear(int level);
    void Sort(Camera& camera);

    uint32_t GetMode() const { return m_nMode; }
    void SetMode(uint32_t mode) { m_nMode = mode; }
    size_t GetPassEntryCount() const { return m_PassMap.size(); }
    const std::vector<SortedEntry>& GetSortedList() const { return m_Sorted; }
    std::vector<SortedEntry>& GetSortedList() { return m_Sorted; }

private:
    // Entries are found again under the hash they were entered with.
    struct PassKey {
        uint32_t hash;
        Pass* pass;
        bool operator<(const PassKey& o) const { return hash != o.hash ? hash < o.hash : pass < o.pass; }
    };
    void RemovePass(Pass* pass);

    uint32_t m_nMode;
    std::map<PassKey, std::vector<Renderable*>> m_PassMap;
    std::vector<SortedEntry> m_Sorted;
};

class QueuePriorityGroup {
public:
    enum Collection { BASIC = 0, PER_LIGHT = 1, DECAL = 2, NON_RECEIVERS = 3, TRANSPARENT = 4, COLLECTIONS = 5 };

    explicit QueuePriorityGroup(QueueGroup* owner);
    void AddRenderable(Renderable* renderable, Technique* technique);
    void Sort(Camera& camera);
    void Clear(int level);

    QueueGroup* GetOwner() const { return m_pOwner; }
    void SetOwner(QueueGroup* owner) { m_pOwner = owner; }
    RenderableCollection& GetCollection(Collection c) { return m_Collections[c]; }

private:
    QueueGroup* m_pOwner;
    RenderableCollection m_Collections[COLLECTIONS];
};

class QueueGroup {
public:
    QueueGroup(uint32_t splitFlags, bool shadows) : m_nSplitFlags(splitFlags), m_bShadowsEnabled(shadows) {}
    void AddRenderable(Renderable* renderable, Technique* technique, uint32_t priority);
    void Clear(int level);

    std::map<uint32_t, std::unique_ptr<QueuePriorityGroup>>& GetPriorityGroups() { return m_Priorities; }
    uint32_t m_nSplitFlags;
    bool m_bShadowsEnabled;

private:
    std::map<uint32_t, std::unique_ptr<QueuePriorityGroup>> m_Priorities;
};

class RenderQueue : public RenderQueueClearer {
public:
    enum SplitFlags : uint32_t { SPLIT_ILLUMINATION = 1, SPLIT_NON_RECEIVERS = 2 };

    RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;
    ~RenderQueue() override;

    void AddRenderable(Renderable* renderable, int32_t groupId, uint32_t priority);
    void AddRenderable(Renderable* renderable) { AddRenderable(renderable, m_nDefaultGroup, m_nDefaultPriority); }
    QueueGroup* GetGroup(int32_t id);
    void SetSplitFlags(uint32_t flags);
    void ResetGroupingModes();
    // Level 0 drops everything but the default group; higher levels keep the
    // structure and empty it, so that a running view allocates nothing.
    void Clear(int level) override;

    std::map<int32_t, std::unique_ptr<QueueGroup>>& GetGroups() { return m_Groups; }
    int32_t m_nDefaultGroup = 0;
    uint32_t m_nDefaultPriority = 500;

private:
    std::map<int32_t, std::unique_ptr<QueueGroup>> m_Groups;
    uint32_t m_nSplitFlags = 0;
};

// Sorts transparent collections back to front: a comparison sort for short
// lists, two radix passes kept from frame to frame above.
class RenderableSorter : public RadixSorter {
public:
    static constexpr size_t kComparisonLimit = 25;
    void Sort(std::vector<RenderableCollection::SortedEntry>& list, Camera& camera);

private:
    using Entry = RenderableCollection::SortedEntry;
    bool Before(const Entry& a, const Entry& b) const;
    void MergeSort(Entry* first, size_t n);

    Camera* m_pCamera = nullptr;
    std::vector<Entry> m_Pairs;
    std::vector<uint32_t> m_Hashes;
    std::vector<uint32_t> m_Keys; // float bits
};

// The program's one sorter, made on first use.
RenderableSorter& TheRenderableSorter();

} // namespace dx

extern dx::RenderQueue* g_pRenderQueue;
