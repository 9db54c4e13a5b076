/*
 * Carries movable objects in a scene tree and keeps what culling and visitors ask of a node.
 * Objects sit in a doubly linked list that holds one reference to each. World boxes are cached
 * behind a flag: a change clears it on the node and on valid ancestors, and the next request
 * gathers the boxes again from below. The scene manager travels down to objects and children,
 * while counts of children needing a traversal travel up. OnAttached and OnDetached join both
 * directions and read the parent pointer to do so.
 */
#include "program/scene/SceneNode.h"

#include "program/scene/Camera.h"
#include "program/scene/MovableObject.h"

#include <algorithm>

namespace dx {

void MergeBox(AxisAlignedBox& a, const AxisAlignedBox& b)
{
    if (a.IsInfinite() || b.IsNull()) return;
    if (a.IsNull() || b.IsInfinite()) {
        a = b;
        return;
    }
    const D3DXVECTOR3& amin = a.GetMinimum();
    const D3DXVECTOR3& amax = a.GetMaximum();
    const D3DXVECTOR3& bmin = b.GetMinimum();
    const D3DXVECTOR3& bmax = b.GetMaximum();
    // Both corners are finished before SetExtents runs, so a can be read and overwritten in one
    // step. On one axis, 0..2 merged with 1..5 gives 0..5.
    a.SetExtents(D3DXVECTOR3(std::min(amin.x, bmin.x), std::min(amin.y, bmin.y), std::min(amin.z, bmin.z)),
                 D3DXVECTOR3(std::max(amax.x, bmax.x), std::max(amax.y, bmax.y), std::max(amax.z, bmax.z)));
}

SceneNode::SceneNode()
{
    m_nFlags = FLAG_ACTIVE | FLAG_AUTO_BOUNDS;
}

SceneNode::SceneNode(const SceneNode& other, const util::CopyOp& op)
    : Node(other), m_nNodeMask(other.m_nNodeMask), m_LocalBounds(other.m_LocalBounds),
      m_WorldBounds(other.m_WorldBounds)
{
    for (int k = 0; k < 2; ++k) m_Traversal[k].callback = other.m_Traversal[k].callback;
    try {
        for (MovableObject* o = other.m_pFirstObject; o; o = o->m_pNextInNode) {
            MovableObject* copy = op.Copy(o);
            if (!copy) continue;
            copy->m_pPrevInNode = m_pLastObject;
            copy->m_pNextInNode = nullptr;
            if (m_pLastObject)
                m_pLastObject->m_pNextInNode = copy;
            else
                m_pFirstObject = copy;
            m_pLastObject = copy;
            copy->m_pNode = this;
            copy->AddRef();
            ++m_nObjects;
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the copies gathered so far are
        // released here.
        DetachAllObjects();
        throw;
    }
}

SceneNode::~SceneNode()
{
    DetachAllObjects();
}

void SceneNode::DetachAllObjects()
{
    // The list is emptied before the first Release, so code run by a dying object finds no objects
    // here. The next pointer is read early because the object may be gone after its Release.
    MovableObject* o = m_pFirstObject;
    m_pFirstObject = m_pLastObject = nullptr;
    m_nObjects = 0;
    while (o) {
        MovableObject* next = o->m_pNextInNode;
        o->m_pNode = nullptr;
        o->m_pNextInNode = o->m_pPrevInNode = nullptr;
        o->Release();
        o = next;
    }
}

void SceneNode::DetachObject(MovableObject* object)
{
    if (object->m_pNode != this) return;
    if (m_pSceneManager) object->SetSceneManager(nullptr);
    if (object->m_pPrevInNode)
        object->m_pPrevInNode->m_pNextInNode = object->m_pNextInNode;
    else
        m_pFirstObject = object->m_pNextInNode;
    if (object->m_pNextInNode)
        object->m_pNextInNode->m_pPrevInNode = object->m_pPrevInNode;
    else
        m_pLastObject = object->m_pPrevInNode;
    --m_nObjects;
    object->m_pNode = nullptr;
    object->m_pNextInNode = object->m_pPrevInNode = nullptr;
    if (m_nFlags & FLAG_WORLD_BOUNDS_VALID) InvalidateBounds();
    object->Release();
}

// Appends at the end and takes a reference. The object must not be in a node's list yet, as its
// old links are overwritten.
void SceneNode::AttachObject(MovableObject* object)
{
    object->m_pPrevInNode = m_pLastObject;
    object->m_pNextInNode = nullptr;
    if (m_pLastObject)
        m_pLastObject->m_pNextInNode = object;
    else
        m_pFirstObject = object;
    m_pLastObject = object;
    ++m_nObjects;
    object->m_pNode = this;
    object->AddRef();
    if (m_pSceneManager) {
        try {
            object->SetSceneManager(m_pSceneManager);
        } catch (...) {
            // Not left in the list half-attached.
            if (object->m_pPrevInNode)
                object->m_pPrevInNode->m_pNextInNode = nullptr;
            else
                m_pFirstObject = nullptr;
            m_pLastObject = object->m_pPrevInNode;
            --m_nObjects;
            object->m_pNode = nullptr;
            object->m_pPrevInNode = nullptr;
            object->Release();
            throw;
        }
    }
    if (m_nFlags & FLAG_WORLD_BOUNDS_VALID) InvalidateBounds();
}

void SceneNode::TellObjectsNone()
{
    for (MovableObject* o = m_pFirstObject; o; o = o->m_pNextInNode) o->SetSceneManager(nullptr);
}

// The old manager is withdrawn from objects and children before the new one is announced, so none
// passes straight from one manager to another. With null the work ends after the withdrawal.
void SceneNode::SetSceneManager(SceneManager* manager)
{
    if (manager == m_pSceneManager) return;
    if (m_pSceneManager) {
        TellObjectsNone();
        for (Node* c = m_pFirstChild; c; c = c->GetNextSibling())
            if (auto* child = dynamic_cast<SceneNode*>(c)) child->SetSceneManager(nullptr);
    }
    m_pSceneManager = manager;
    if (!manager) return;
    MovableObject* o = m_pFirstObject;
    try {
        for (; o; o = o->m_pNextInNode) o->SetSceneManager(manager);
    } catch (...) {
        for (MovableObject* told = m_pFirstObject; told != o; told = told->m_pNextInNode)
            told->SetSceneManager(nullptr);
        m_pSceneManager = nullptr;
        throw;
    }
    Node* c = m_pFirstChild;
    try {
        for (; c; c = c->GetNextSibling())
            if (auto* child = dynamic_cast<SceneNode*>(c)) child->SetSceneManager(manager);
    } catch (...) {
        // The child that threw has undone its own part by this same rule, so only its earlier
        // siblings are reset, and then this node's objects.
        for (Node* told = m_pFirstChild; told != c; told = told->GetNextSibling())
            if (auto* child = dynamic_cast<SceneNode*>(told)) child->SetSceneManager(nullptr);
        TellObjectsNone();
        m_pSceneManager = nullptr;
        throw;
    }
}

bool SceneNode::ParentBoundsValid() const
{
    return m_pParent && (m_pParent->GetFlags() & FLAG_WORLD_BOUNDS_VALID);
}

void SceneNode::OnAttached()
{
    SceneNode* parent = dynamic_cast<SceneNode*>(m_pParent);
    try {
        SetSceneManager(parent ? parent->m_pSceneManager : nullptr);
    } catch (...) {
        m_pSceneManager = nullptr;
        throw;
    }
    // Matrices computed before this parent was set are stale. The parent's box is checked
    // separately below, because nothing climbs from here when this node's own box is already
    // invalid.
    if (HasValidMatrices()) Invalidate();
    if (!parent) return;
    if (parent->m_nFlags & FLAG_WORLD_BOUNDS_VALID) parent->InvalidateBounds();
    // The parent counts children, not callbacks: a child with five callbacks of one kind below it
    // adds just 1.
    for (int k = 0; k < 2; ++k)
        if (NeedsTraversal(k)) parent->SetTraversalCount(k, parent->m_Traversal[k].count + 1);
}

void SceneNode::OnDetached()
{
    // The count must be taken back while m_pParent still names the old parent.
    if (SceneNode* parent = dynamic_cast<SceneNode*>(m_pParent)) {
        for (int k = 0; k < 2; ++k)
            if (NeedsTraversal(k)) parent->SetTraversalCount(k, parent->m_Traversal[k].count - 1);
        if (parent->m_nFlags & FLAG_WORLD_BOUNDS_VALID) parent->InvalidateBounds();
    }
    SetSceneManager(nullptr);
}

void SceneNode::Invalidate()
{
    if (m_nFlags & FLAG_WORLD_BOUNDS_VALID) InvalidateBounds();
    Node::Invalidate();
    for (MovableObject* o = m_pFirstObject; o; o = o->m_pNextInNode) o->OnNodeMoved();
}

// A node without automatic bounds stops the climb. So does an invalid parent: UpdateWorldBounds
// makes children valid before their parent, so a parent that lost its box has already passed the
// news up.
void SceneNode::InvalidateBounds()
{
    if (!(m_nFlags & FLAG_AUTO_BOUNDS)) return;
    m_nFlags &= ~uint32_t(FLAG_WORLD_BOUNDS_VALID);
    if (ParentBoundsValid())
        if (auto* parent = dynamic_cast<SceneNode*>(m_pParent)) parent->InvalidateBounds();
}

void SceneNode::UpdateWorldBounds()
{
    // Starting from null lets the first box be copied as it is. With no objects or children the
    // box stays null, and IsCulled then answers true.
    m_WorldBounds.SetNull();
    for (MovableObject* o = m_pFirstObject; o; o = o->m_pNextInNode) {
        if (!o->AreWorldBoundsValid()) o->UpdateWorldBounds();
        MergeBox(m_WorldBounds, o->GetWorldBounds());
    }
    for (Node* c = m_pFirstChild; c; c = c->GetNextSibling()) {
        auto* child = dynamic_cast<SceneNode*>(c);
        if (!child) continue;
        if (!(child->m_nFlags & FLAG_WORLD_BOUNDS_VALID)) child->UpdateWorldBounds();
        MergeBox(m_WorldBounds, child->m_WorldBounds);
    }
    m_nFlags |= FLAG_WORLD_BOUNDS_VALID;
}

void SceneNode::UpdateLocalBounds()
{
    m_LocalBounds.SetNull();
    for (MovableObject* o = m_pFirstObject; o; o = o->m_pNextInNode) {
        if (!o->AreLocalBoundsValid()) o->UpdateLocalBounds();
        MergeBox(m_LocalBounds, o->GetLocalBounds());
    }
    for (Node* c = m_pFirstChild; c; c = c->GetNextSibling()) {
        auto* child = dynamic_cast<SceneNode*>(c);
        if (!child) continue;
        if (!(child->m_nFlags & FLAG_LOCAL_BOUNDS_VALID)) child->UpdateLocalBounds();
        AxisAlignedBox box;
        // A child's box is in the child's own space, so its local matrix is applied first: 0..1 on
        // x under a shift of 5 counts as 5..6. The objects' boxes above are merged untransformed.
        child->m_LocalBounds.TransformTo(child->GetLocalMatrix(), box);
        MergeBox(m_LocalBounds, box);
    }
    m_nFlags |= FLAG_LOCAL_BOUNDS_VALID;
}

const AxisAlignedBox& SceneNode::GetWorldBounds()
{
    if (!(m_nFlags & FLAG_WORLD_BOUNDS_VALID)) UpdateWorldBounds();
    return m_WorldBounds;
}

const AxisAlignedBox& SceneNode::GetLocalBounds()
{
    if (!(m_nFlags & FLAG_LOCAL_BOUNDS_VALID)) UpdateLocalBounds();
    return m_LocalBounds;
}

void SceneNode::SetWorldBounds(const AxisAlignedBox& box)
{
    m_WorldBounds = box;
    m_nFlags |= FLAG_WORLD_BOUNDS_VALID;
}

bool SceneNode::IsCulled(Camera& camera)
{
    const AxisAlignedBox& box = GetWorldBounds();
    if (box.IsNull()) return true;
    if (box.IsInfinite()) return false;
    return !camera.GetFrustum().ContainsBox(box);
}

void SceneNode::Accept(NodeVisitor& visitor)
{
    // The override adds bits to the node's mask: mask 1 with override 4 passes a traversal mask of
    // 4, since 5 & 4 is not 0.
    if (((m_nNodeMask | visitor.m_nNodeMaskOverride) & visitor.m_nTraversalMask) == 0) return;
    const bool upwards = visitor.m_nTraversalMode == NodeVisitor::TRAVERSE_PARENTS;
    if (visitor.m_bKeepNodePath) {
        // Climbing meets the deepest node first, so inserting at the front keeps the path running
        // from ancestor to descendant in both directions.
        if (upwards)
            visitor.m_NodePath.insert(visitor.m_NodePath.begin(), this);
        else
            visitor.m_NodePath.push_back(this);
    }
    visitor.Apply(*this);
    if (visitor.m_bKeepNodePath && !visitor.m_NodePath.empty()) {
        if (upwards)
            visitor.m_NodePath.erase(visitor.m_NodePath.begin());
        else
            visitor.m_NodePath.pop_back();
    }
}

void SceneNode::Traverse(NodeVisitor& visitor)
{
    const bool all = visitor.m_nTraversalMode == NodeVisitor::TRAVERSE_ALL_CHILDREN;
    // The next sibling is read after Accept returns, so a visitor must not detach the child it is
    // visiting.
    for (Node* c = m_pFirstChild; c; c = c->GetNextSibling()) {
        auto* child = dynamic_cast<SceneNode*>(c);
        if (child && (all || (child->m_nFlags & FLAG_ACTIVE))) child->Accept(visitor);
    }
}

void SceneNode::Ascend(NodeVisitor& visitor)
{
    if (auto* parent = dynamic_cast<SceneNode*>(GetParent())) parent->Accept(visitor);
}

void SceneNode::SetTraversalCallback(int kind, NodeCallback* callback)
{
    const bool before = NeedsTraversal(kind);
    m_Traversal[kind].callback = callback;
    const bool after = NeedsTraversal(kind);
    // Only a change in need reaches the parent. Replacing one callback by another, or setting one
    // where children already need the traversal, leaves its count alone.
    if (before != after)
        if (auto* parent = dynamic_cast<SceneNode*>(m_pParent))
            parent->SetTraversalCount(kind, parent->m_Traversal[kind].count + (after ? 1 : -1));
}

void SceneNode::SetTraversalCount(int kind, uint32_t count)
{
    Traversal& t = m_Traversal[kind];
    if (count == t.count) return;
    // With a callback this node is counted above whatever its children need. Without one only
    // crossing zero matters: 0 to 1 adds one to the parent, 2 to 1 changes nothing there.
    if (!t.callback) {
        if (auto* parent = dynamic_cast<SceneNode*>(m_pParent)) {
            const int delta = (t.count == 0 && count != 0) ? 1 : (t.count != 0 && count == 0) ? -1 : 0;
            // A delta of -1 converts to 0xFFFFFFFF and the unsigned sum wraps, so a count of 3
            // becomes 2.
            if (delta != 0) parent->SetTraversalCount(kind, parent->m_Traversal[kind].count + uint32_t(delta));
        }
    }
    t.count = count;
}

} // namespace dx
