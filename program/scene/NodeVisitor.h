#pragma once
// The base of the visitors that walk the scene tree: which way they go, which
// nodes they see, and the path of nodes they keep while they walk.
#include "platform/util/RefBase.h"

#include <cstdint>
#include <vector>

namespace dx {

class SceneNode;

class NodeVisitor {
public:
    enum TraversalMode : int32_t {
        TRAVERSE_NONE = 0,
        TRAVERSE_PARENTS = 1,
        TRAVERSE_ALL_CHILDREN = 2,
        TRAVERSE_ACTIVE_CHILDREN = 3,
    };

    explicit NodeVisitor(TraversalMode mode = TRAVERSE_ALL_CHILDREN) : m_nTraversalMode(mode) {}
    virtual ~NodeVisitor() = default;

    // Called for each visited node; by default walks on the way the mode says.
    virtual void Apply(SceneNode& node);

    TraversalMode m_nTraversalMode;
    uint32_t m_nTraversalMask = 0xFFFFFFFFu;
    uint32_t m_nNodeMaskOverride = 0;
    // Root first, except when walking towards the parents.
    std::vector<SceneNode*> m_NodePath;
    bool m_bKeepNodePath = false;
};

// A traversal callback a node may carry; the nodes above count the subtrees
// that need one.
class NodeCallback : public util::RefBase {};

} // namespace dx
