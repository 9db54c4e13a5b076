/*
 * Keeps grips in a point quadtree keyed by window position and answers window queries by skipping
 * subtrees whose bounding box misses the window. Add takes nodes from a free list filled a block
 * at a time and widens the boxes on its way down. The tree stores grip pointers without owning
 * them and copies the position on insertion, so a grip that moves later needs a rebuilt set.
 */
#include "zeichna/tools/GripSet.h"

#include <algorithm>
#include <vector>

namespace Zeichna {

namespace {

int ChildIndex(const GripSet::Node& n, int32_t x, int32_t y)
{
    // Ties count as right and below, so grips at the same spot chain through child 0. For a node
    // at (10, 10), the point (12, 5) gives 2 and (10, 10) gives 0.
    return (y < n.y ? 2 : 0) + (x < n.x ? 1 : 0);
}

// A walk with its own stack: a tree of grips along a line degenerates into a
// chain as deep as the grips are many.
struct Frame {
    const GripSet::Node* node;
    int next; // the next child to visit; 4 when all were
};

} // namespace

GripSet::GripSet() = default;

GripSet::~GripSet()
{
    Reset();
}

void GripSet::Reset()
{
    // One block at a time: a long chain of owners would recurse on destruction.
    while (m_pBlocks) m_pBlocks = std::move(m_pBlocks->next);
    // Both pointers led into the blocks just freed.
    m_pRoot = nullptr;
    m_pFree = nullptr;
}

GripSet::Node* GripSet::TakeNode()
{
    if (!m_pFree) {
        auto block = std::make_unique<Block>();
        for (int i = 0; i < kNodesPerBlock; ++i)
            block->nodes[i].child[0] = i + 1 < kNodesPerBlock ? &block->nodes[i + 1] : nullptr;
        m_pFree = &block->nodes[0];
        block->next = std::move(m_pBlocks);
        m_pBlocks = std::move(block);
    }
    Node* node = m_pFree;
    // child[0] still holds the free-list link in the returned node, which is why Add resets the
    // node before linking it into the tree.
    m_pFree = node->child[0];
    return node;
}

void GripSet::Add(Grip* grip)
{
    Node* node = TakeNode();
    *node = Node{};
    node->x = node->minX = node->maxX = grip->x;
    node->y = node->minY = node->maxY = grip->y;
    node->grip = grip;
    if (!m_pRoot) {
        m_pRoot = node;
        return;
    }
    for (Node* n = m_pRoot;;) {
        // The new node will end up below n, so n's box must take it in, or WindowQuery would skip
        // the subtree.
        n->minX = std::min(n->minX, node->x);
        n->minY = std::min(n->minY, node->y);
        n->maxX = std::max(n->maxX, node->x);
        n->maxY = std::max(n->maxY, node->y);
        Node*& slot = n->child[ChildIndex(*n, node->x, node->y)];
        if (!slot) {
            slot = node;
            return;
        }
        n = slot;
    }
}

int GripSet::WindowQuery(const POINT rect[2], util::PtrVector<Grip>& out) const
{
    const int32_t left = rect[0].x, top = rect[0].y, right = rect[1].x, bottom = rect[1].y;
    int found = 0;
    std::vector<Frame> stack;
    if (m_pRoot) stack.push_back({m_pRoot, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Node* n = f.node;
        // The box includes its bounds but the window excludes right and bottom, hence >= on one
        // side and < on the other. The test runs on the first visit, before any child is pushed.
        if (f.next == 0 && (n->minX >= right || n->maxX < left || n->minY >= bottom || n->maxY < top)) {
            stack.pop_back();
            continue;
        }
        if (f.next < 4) {
            const Node* c = n->child[f.next++];
            // The push may move the stack's storage and leave f dangling, so next is advanced
            // beforehand and the loop starts over.
            if (c) stack.push_back({c, 0});
            continue;
        }
        if (n->x >= left && n->x < right && n->y >= top && n->y < bottom) {
            // Children are reported before their node, so of several grips at one spot the last
            // added comes first.
            out.PushBack(n->grip);
            ++found;
        }
        stack.pop_back();
    }
    return found;
}

int GripSet::PreOrderTrav(TravProc proc, void* data) const
{
    std::vector<const Node*> stack;
    if (m_pRoot) stack.push_back(m_pRoot);
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (const int r = proc(n, data)) return r;
        // Pushed in reverse, so child 0 is popped and visited first.
        for (int i = 3; i >= 0; --i)
            if (n->child[i]) stack.push_back(n->child[i]);
    }
    return 0;
}

int GripSet::PostOrderTrav(TravProc proc, void* data) const
{
    std::vector<Frame> stack;
    if (m_pRoot) stack.push_back({m_pRoot, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < 4) {
            const Node* c = f.node->child[f.next++];
            if (c) stack.push_back({c, 0});
            continue;
        }
        const Node* n = f.node;
        stack.pop_back();
        if (const int r = proc(n, data)) return r;
    }
    return 0;
}

} // namespace Zeichna
