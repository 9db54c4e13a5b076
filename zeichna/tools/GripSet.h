#pragma once
// The grips of a view sorted by window position, so that the grips under the
// cursor are found on every mouse move without scanning them all: a point
// quadtree whose nodes come in blocks and are freed only with their block.
#include "platform/gdi/GdiTypes.h"
#include "platform/util/PodVector.h"
#include "zeichna/entities/Grip.h"

#include <cstdint>
#include <memory>

namespace Zeichna {

class GripSet {
public:
    struct Node {
        int32_t x = 0; // the grip's window position
        int32_t y = 0;
        // Box of the positions in this subtree, bounds included.
        int32_t minX = 0;
        int32_t minY = 0;
        int32_t maxX = 0;
        int32_t maxY = 0;
        // 0 right and below, 1 left, 2 above, 3 left and above (y grows downwards).
        Node* child[4] = {nullptr, nullptr, nullptr, nullptr};
        Grip* grip = nullptr;
    };
    // A traversal stops at the first non-zero answer and returns it.
    using TravProc = int (*)(const Node* node, void* data);

    static constexpr int kNodesPerBlock = 50;

    GripSet();
    ~GripSet();
    GripSet(const GripSet&) = delete;
    GripSet& operator=(const GripSet&) = delete;

    void Reset();
    bool IsEmpty() const { return m_pRoot == nullptr; }
    void Add(Grip* grip);
    // Appends the grips in [rect[0].x, rect[1].x) × [rect[0].y, rect[1].y)
    // and returns how many.
    int WindowQuery(const POINT rect[2], util::PtrVector<Grip>& out) const;
    int PreOrderTrav(TravProc proc, void* data) const;
    int PostOrderTrav(TravProc proc, void* data) const;

private:
    struct Block {
        std::unique_ptr<Block> next;
        int32_t count = kNodesPerBlock;
        Node nodes[kNodesPerBlock];
    };

    Node* TakeNode();

    Node* m_pRoot = nullptr;
    Node* m_pFree = nullptr; // chained through child[0]
    std::unique_ptr<Block> m_pBlocks;
};

} // namespace Zeichna
