#pragma once
// A search tree over the pick extents of a block's entities: a pick tries
// only the entities whose extent reaches the pick rectangle, in drawing
// order, and so finds what trying every entity finds. Entities added or
// changed since the tree was built, and those that give no extent, are
// tried one by one until the block builds a new index.
#include "platform/fw/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace util {
template <class T>
class RefVector;
}

namespace Zeichna {

class DrawContext;
class Entity;

class PickIndex {
public:
    PickIndex() = default;
    PickIndex(const PickIndex&) = delete;
    PickIndex& operator=(const PickIndex&) = delete;

    // Over the entities in their drawing order; the buffers are kept.
    void Rebuild(const util::RefVector<Entity>& entities);
    // Out of use until the next rebuild.
    void Invalidate()
    {
        m_bValid = false;
        m_bCollecting = false;
    }
    bool IsValid() const { return m_bValid; }
    // Out of use, or so much changed since the build that a new one
    // searches faster.
    bool NeedsRebuild() const;

    // A paint that draws the entities in their order hands each over right
    // after drawing it, while what it is made of is at hand, and the index is
    // built from them when the paint ends: the first pick after it only
    // searches. A change of the list on the way drops what was handed over.
    void BeginCollecting(size_t entities);
    void Collect(Entity& entity);
    // Built when every entity of the list was handed over in its order;
    // otherwise left to the next pick.
    void FinishCollecting(const util::RefVector<Entity>& entities);

    // The entity goes after all others in drawing order.
    void Append(Entity& entity);
    // The entity goes between two others (null: the start or the end of the
    // list); false when the index cannot take it there.
    bool Insert(Entity& entity, const Entity* previous, const Entity* next);
    void Remove(Entity& entity);
    // The new entity takes the old one's place in drawing order; false
    // when the old one is not in the index.
    bool Replace(Entity& old, Entity& entity);
    // The entity's pick extent may have changed.
    void Changed(Entity& entity);

    // Whether the index can answer for the device's view: an orthographic
    // view with the identity as world matrix.
    static bool CanSearch(const DrawContext& dc);
    // Appends the entities a pick through the device's clip rectangle can
    // hit, in drawing order. The device must pass CanSearch.
    void FindCandidates(const DrawContext& dc, std::vector<Entity*>& out);

private:
    enum State : uint8_t { InTree, Loose, Stale, Removed };
    struct Box {
        float lo[3];
        float hi[3];
        // The largest screen-relative half width on top of the box.
        float screenSize;
    };
    struct Item {
        Box box;
        State state;
        // False: the entity gives no extent and is tried at every pick.
        bool bounded;
        Entity* entity;
        // Rises along the drawing order, with room between neighbours.
        uint64_t order;
    };
    struct Node {
        Box box;
        // Leaves: a range of m_order; others: a range of m_nodes.
        uint32_t first;
        uint32_t count;
    };
    class Query;
    // A box, the slot of its item and its sort key, as the tree is packed.
    struct Tiled {
        Box box;
        uint32_t slot;
        uint32_t key;
    };
    // A box's centre as sort keys, and what it stands for.
    struct Keyed {
        uint32_t x;
        uint32_t y;
        uint32_t index;
    };
    // Sorts by the key, keeping the order of equal keys; scratch holds n.
    template <uint32_t Keyed::*Key>
    static void RadixSort(Keyed* data, Keyed* scratch, size_t n);

    Item* ItemOf(const Entity* entity);
    uint32_t AddItem(Entity& entity, uint64_t order);
    void Refresh(Item& item);
    void MakeLoose(uint32_t slot);
    // Reorders indices so that each run of kFanOut lies close together in
    // the plan; boxOf gives an index's box.
    template <class BoxOf>
    void TileOrder(uint32_t* order, size_t n, BoxOf boxOf);
    void Build();

    // A plan's million entities fill these at its first paint: in huge
    // pages, they fault once per 2 MB.
    template <class T>
    using Large = std::vector<T, fw::HugeBlockAllocator<T>>;

    bool m_bValid = false;
    // Entities are being handed over by a paint.
    bool m_bCollecting = false;
    Large<Item> m_items;
    // Tree items in tiles of neighbours; the leaves cover it in runs.
    Large<uint32_t> m_order;
    // The leaves first, then each level above; the root last.
    Large<Node> m_nodes;
    size_t m_nLeaves = 0;
    // Slots tried one by one.
    std::vector<uint32_t> m_loose;
    // Room to pack the tree in: the counts of the sort keys' digits, the
    // items sorted by the low digit and by both.
    std::vector<uint32_t> m_counts;
    std::unique_ptr<Tiled[], fw::HugeBlockDeleter<Tiled>> m_tiled;
    std::unique_ptr<Tiled[], fw::HugeBlockDeleter<Tiled>> m_sorted;
    size_t m_nTiled = 0;
    // Sort keys of TileOrder and room to sort them.
    Large<Keyed> m_keyed;
    Large<Keyed> m_scratch;
    uint64_t m_nLastOrder = 0;
    size_t m_nTreeItems = 0;
    size_t m_nChanges = 0;
};

} // namespace Zeichna
