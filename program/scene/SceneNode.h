#pragma once
// A node of a scene manager's tree: carries movable objects, keeps the boxes
// of its objects and subtree, and answers culling and visitors.
#include "program/scene/AxisAlignedBox.h"
#include "program/scene/Node.h"
#include "program/scene/NodeVisitor.h"

#include <cstdint>

namespace dx {

class Camera;
class MovableObject;
class SceneManager;

class SceneNode : public Node {
public:
    SceneNode();
    // The copy hands each object to the copy operation and attaches what it
    // gives back; it belongs to no manager.
    SceneNode(const SceneNode& other, const util::CopyOp& op);
    ~SceneNode() override;

    util::RefBase* Clone(const util::CopyOp& op) const override { return new SceneNode(*this, op); }
    void OnAttached() override;
    void OnDetached() override;
    void Invalidate() override;
    // Objects and children follow; on a throw those already told get null again.
    virtual void SetSceneManager(SceneManager* manager);
    virtual bool IsCulled(Camera& camera);
    virtual void Accept(NodeVisitor& visitor);
    virtual void Ascend(NodeVisitor& visitor);
    virtual void Traverse(NodeVisitor& visitor);
    // Climbs while the nodes above have valid automatic bounds.
    virtual void InvalidateBounds();
    virtual void UpdateWorldBounds();
    // Computed once: nothing clears the local bounds again.
    virtual void UpdateLocalBounds();

    void AttachObject(MovableObject* object);
    void DetachAllObjects();
    // Told it has no scene manager any more, then let go.
    void DetachObject(MovableObject* object);

    SceneManager* GetSceneManager() const { return m_pSceneManager; }
    MovableObject* GetFirstObject() const { return m_pFirstObject; }
    int32_t GetObjectCount() const { return m_nObjects; }
    void SetNodeMask(uint32_t mask) { m_nNodeMask = mask; }
    void SetFlag(uint32_t flag, bool on) { m_nFlags = on ? (m_nFlags | flag) : (m_nFlags & ~flag); }
    bool HasFlag(uint32_t flag) const { return (m_nFlags & flag) != 0; }
    // Brought up to date first.
    const AxisAlignedBox& GetWorldBounds();
    const AxisAlignedBox& GetLocalBounds();
    // For nodes without automatic bounds, which keep the box they are given.
    void SetWorldBounds(const AxisAlignedBox& box);

    // Kind 0 or 1 of the two traversals.
    void SetTraversalCallback(int kind, NodeCallback* callback);
    void SetTraversalCount(int kind, uint32_t count);
    uint32_t GetTraversalCount(int kind) const { return m_Traversal[kind].count; }
    bool NeedsTraversal(int kind) const { return m_Traversal[kind].callback || m_Traversal[kind].count > 0; }

private:
    friend class MovableObject;

    bool ParentBoundsValid() const;
    void TellObjectsNone();

    struct Traversal {
        util::ref_ptr<NodeCallback> callback;
        uint32_t count = 0; // children that need this traversal
    };

    SceneManager* m_pSceneManager = nullptr;
    MovableObject* m_pFirstObject = nullptr;
    MovableObject* m_pLastObject = nullptr;
    int32_t m_nObjects = 0;
    uint32_t m_nNodeMask = 0xFFFFFFFFu;
    AxisAlignedBox m_LocalBounds;
    AxisAlignedBox m_WorldBounds;
    Traversal m_Traversal[2];
};

// Merging b into a: an infinite a or a null b changes nothing; a null a or
// an infinite b makes a copy; else a grows.
void MergeBox(AxisAlignedBox& a, const AxisAlignedBox& b);

} // namespace dx
