#pragma once
// Node allocator of the hash tables and ordered trees: nodes come from blocks
// that are freed only with the owner, so clearing and refilling a table during
// every redraw allocates nothing once its blocks exist.
#include <algorithm>
#include <cstddef>
#include <new>

namespace util {

template <class Node>
class BlockPool {
public:
    // Later blocks hold as many nodes as fit into this many bytes behind the head.
    static constexpr size_t kBlockBytes = 960;
    static constexpr size_t kFirstBlockNodes = 4;

    explicit BlockPool(size_t firstBlockNodes = kFirstBlockNodes)
    {
        if (firstBlockNodes > 0) AddBlock(firstBlockNodes);
    }
    ~BlockPool() { FreeAll(); }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Raw storage for one node; the caller constructs the node in it.
    void* Allocate()
    {
        if (!m_free) AddBlock(NodesPerLaterBlock());
        Slot* slot = m_free;
        m_free = slot->next;
        return slot;
    }
    // Returns a node (already destroyed by the caller) to the front of the free list.
    void Free(void* node) noexcept
    {
        Slot* slot = static_cast<Slot*>(node);
        slot->next = m_free;
        m_free = slot;
    }
    // Frees every block; nodes handed out before become invalid.
    void FreeAll() noexcept
    {
        while (m_blocks) {
            Block* previous = m_blocks->previous;
            ::operator delete(m_blocks, std::align_val_t(kAlign));
            m_blocks = previous;
        }
        m_free = nullptr;
    }

    static constexpr size_t NodesPerLaterBlock() { return std::max<size_t>(1, kBlockBytes / kSlotSize); }
    size_t BlockCount() const noexcept
    {
        size_t n = 0;
        for (const Block* b = m_blocks; b; b = b->previous) ++n;
        return n;
    }
    // Node counts of the blocks, newest first (index 0).
    size_t NodesInBlock(size_t index) const noexcept
    {
        const Block* b = m_blocks;
        while (b && index--) b = b->previous;
        return b ? b->count : 0;
    }
    size_t FreeCount() const noexcept
    {
        size_t n = 0;
        for (const Slot* s = m_free; s; s = s->next) ++n;
        return n;
    }

private:
    struct Slot {
        Slot* next;
    };
    struct Block {
        Block* previous;
        size_t count;
    };
    static constexpr size_t kAlign = std::max({alignof(Node), alignof(Slot), alignof(Block)});
    static constexpr size_t RoundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
    static constexpr size_t kSlotSize = RoundUp(std::max(sizeof(Node), sizeof(Slot)), kAlign);
    static constexpr size_t kHeadSize = RoundUp(sizeof(Block), kAlign);

    void AddBlock(size_t nodes)
    {
        void* memory = ::operator new(kHeadSize + nodes * kSlotSize, std::align_val_t(kAlign));
        Block* block = static_cast<Block*>(memory);
        block->previous = m_blocks;
        block->count = nodes;
        m_blocks = block;
        // Chained in address order in front of what is free already.
        char* first = static_cast<char*>(memory) + kHeadSize;
        Slot* next = m_free;
        for (size_t i = nodes; i-- > 0;) {
            Slot* slot = reinterpret_cast<Slot*>(first + i * kSlotSize);
            slot->next = next;
            next = slot;
        }
        m_free = next;
    }

    Slot* m_free = nullptr;
    Block* m_blocks = nullptr;
};

} // namespace util
