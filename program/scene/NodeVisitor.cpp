/*
 * Sends a visited node on through Ascend or Traverse, or nowhere for TRAVERSE_NONE; both child
 * modes share Traverse.
 */
#include "program/scene/NodeVisitor.h"

#include "program/scene/SceneNode.h"

namespace dx {

void NodeVisitor::Apply(SceneNode& node)
{
    if (m_nTraversalMode == TRAVERSE_PARENTS)
        node.Ascend(*this);
    else if (m_nTraversalMode != TRAVERSE_NONE)
        node.Traverse(*this);
}

} // namespace dx
