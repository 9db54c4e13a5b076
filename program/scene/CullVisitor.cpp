/*
 * Queues a node's visible objects and then descends into its children, all against the current
 * camera's frustum. Each level pushes a plane mask that narrows the tests below it, and the mask
 * stays pushed until the whole subtree is done.
 */
#include "program/scene/CullVisitor.h"

#include "program/scene/AxisAlignedBox.h"
#include "program/scene/Camera.h"
#include "program/scene/MovableObject.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"

namespace dx {

void CullVisitor::Apply(SceneNode& node)
{
    Camera* camera = m_pSceneManager->GetCurrentCamera();
    if (!camera || node.IsCulled(*camera)) return;
    PlaneSet& frustum = camera->GetFrustum();
    // The node's children need test only the planes its box straddles.
    struct MaskScope {
        PlaneSet& planes;
        ~MaskScope() { planes.PopMask(); }
    };
    // An unbounded node straddles every plane still to be tested.
    frustum.PushMask(node.GetWorldBounds().IsInfinite() ? frustum.GetTopMask() : frustum.GetResultMask());
    // Built straight after the push, so its destructor pops that mask exactly once, even if
    // queueing or traversal throws.
    MaskScope scope{frustum};

    for (MovableObject* o = node.GetFirstObject(); o; o = o->GetNextInNode()) {
        if (m_bOnlyFlagged && !(o->GetRenderFlags() & MovableObject::RENDER_CASTS_SHADOWS)) continue;
        if (o->IsCulled(*camera)) continue;
        if (g_pRenderQueue) o->QueueRenderables(*g_pRenderQueue);
    }
    // Traversal must run while this node's mask is on top.
    if (node.GetFirstChild()) node.Traverse(*this);
    if (m_pSceneManager->GetShowBoundingBoxes() && node.HasFlag(SceneNode::FLAG_SHOW_BOUNDS))
        m_pSceneManager->DrawBoundingBox(node, 0x00FF00);
}

} // namespace dx
