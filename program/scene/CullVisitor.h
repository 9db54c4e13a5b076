#pragma once
// Walks a scene manager's tree before a view is drawn and queues the
// renderables of every visible object, skipping subtrees the camera cannot see.
#include "program/scene/NodeVisitor.h"

namespace dx {

class SceneManager;

class CullVisitor : public NodeVisitor {
public:
    CullVisitor(SceneManager& manager, bool onlyFlagged)
        : NodeVisitor(TRAVERSE_ACTIVE_CHILDREN), m_pSceneManager(&manager), m_bOnlyFlagged(onlyFlagged)
    {}
    void Apply(SceneNode& node) override;

private:
    SceneManager* m_pSceneManager;
    bool m_bOnlyFlagged; // only objects with render flag 0x4
};

} // namespace dx
