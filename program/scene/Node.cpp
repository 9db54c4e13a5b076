/*
 * Keeps the tree links and the cached matrices of a node consistent while nodes are added,
 * removed, moved and cloned. A change to a local matrix clears the valid flags of the node and of
 * its descendants, and the getters recompute on demand, climbing first to the nearest ancestor
 * whose world matrix is still valid. This rests on one rule: a node in the tree with a valid cache
 * has a parent with a valid world matrix. A parent holds one reference on each child, taken in
 * AddChild and given back in RemoveChild or the destructor.
 */
#include "program/scene/Node.h"

#include "program/scene/AffineDecomposition.h"
#include "program/scene/EngineMath.h"

#include <cstring>

namespace dx {

Node::Node() : m_pMatrices(std::make_unique<MatrixBlock>())
{
    // World and inverse start as the identity rather than undefined.
    D3DXMatrixIdentity(&m_pMatrices->local);
    D3DXMatrixIdentity(&m_pMatrices->world);
    D3DXMatrixIdentity(&m_pMatrices->inverse);
}

Node::Node(const Node& other)
    : util::RefBase(), m_pMatrices(std::make_unique<MatrixBlock>()), m_strName(other.m_strName),
      m_nNameHash(other.m_nNameHash), m_nFlags(other.m_nFlags)
{
    m_pMatrices->local = other.m_pMatrices->local;
    D3DXMatrixIdentity(&m_pMatrices->world);
    D3DXMatrixIdentity(&m_pMatrices->inverse);
    // The valid bits came over with the flags, so the matching matrices must come too; otherwise
    // the identity would pass for a computed result.
    if (m_nFlags & FLAG_WORLD_VALID) m_pMatrices->world = other.m_pMatrices->world;
    if (m_nFlags & FLAG_INVERSE_VALID) m_pMatrices->inverse = other.m_pMatrices->inverse;
}

Node::~Node()
{
    if (m_pParent) m_pParent->Unlink(this);
    Node* child = m_pFirstChild;
    m_pFirstChild = m_pLastChild = nullptr;
    m_nChildren = 0;
    while (child) {
        Node* next = child->m_pNextSibling;
        // The links are cleared before the release: a child that dies here must not unlink itself
        // from this half-destroyed parent, and one that others still hold lives on as a root.
        child->m_pParent = child->m_pNextSibling = child->m_pPrevSibling = nullptr;
        child->Release();
        child = next;
    }
}

void Node::Unlink(Node* child)
{
    if (child->m_pPrevSibling)
        child->m_pPrevSibling->m_pNextSibling = child->m_pNextSibling;
    else
        m_pFirstChild = child->m_pNextSibling;
    if (child->m_pNextSibling)
        child->m_pNextSibling->m_pPrevSibling = child->m_pPrevSibling;
    else
        m_pLastChild = child->m_pPrevSibling;
    child->m_pParent = child->m_pNextSibling = child->m_pPrevSibling = nullptr;
    --m_nChildren;
}

void Node::OnAttached()
{
    if (HasValidMatrices()) Invalidate();
}

void Node::AddChild(Node* child)
{
    child->m_pPrevSibling = m_pLastChild;
    child->m_pNextSibling = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNextSibling = child;
    else
        m_pFirstChild = child;
    m_pLastChild = child;
    ++m_nChildren;
    child->m_pParent = this;
    child->AddRef();
    // The child is fully linked and referenced before the notification, so OnAttached can already
    // use its parent; a throw undoes both steps.
    try {
        child->OnAttached();
    } catch (...) {
        Unlink(child);
        child->Release();
        throw;
    }
}

void Node::RemoveChild(Node* child)
{
    // Notified while still linked, so OnDetached can see the parent. The release comes last
    // because it may delete the child.
    child->OnDetached();
    Unlink(child);
    child->Release();
}

void Node::Detach()
{
    if (m_pParent) m_pParent->RemoveChild(this);
}

void Node::RemoveAllChildren()
{
    while (m_pLastChild) RemoveChild(m_pLastChild);
}

Node* Node::FindChild(const NameKey& key, int depth) const
{
    // Each child is tested before its subtree, and this node itself is not tested. Depth 1 reaches
    // the grandchildren.
    for (Node* child = m_pFirstChild; child; child = child->m_pNextSibling) {
        if (child->m_nNameHash == key.GetHash() && child->m_strName == key.GetName()) return child;
        if (depth > 0)
            if (Node* found = child->FindChild(key, depth - 1)) return found;
    }
    return nullptr;
}

Node* Node::CloneTree(const util::CopyOp& op) const
{
    // The cast is unchecked: an override of Clone must return a Node or null.
    Node* copy = static_cast<Node*>(Clone(op));
    if (!copy) return nullptr;
    try {
        for (const Node* child = m_pFirstChild; child; child = child->m_pNextSibling)
            if (Node* childCopy = child->CloneTree(op)) copy->AddChild(childCopy);
    } catch (...) {
        util::RefBase::Destroy(copy);
        throw;
    }
    return copy;
}

void Node::SetPosition(float x, float y, float z)
{
    float* row = m_pMatrices->local.m[3];
    if (row[0] == x && row[1] == y && row[2] == z) return;
    row[0] = x;
    row[1] = y;
    row[2] = z;
    if (HasValidMatrices()) Invalidate();
}

void Node::SetLocalMatrix(const D3DXMATRIX& m)
{
    // A bytewise comparison: 0.0 and -0.0 count as different, which costs just a recomputation.
    if (std::memcmp(&m, &m_pMatrices->local, sizeof m) == 0) return;
    m_pMatrices->local = m;
    if (HasValidMatrices()) Invalidate();
}

void Node::SetTransform(const D3DXVECTOR3& scale, const D3DXQUATERNION& rotation, const D3DXVECTOR3& translation)
{
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &rotation);
    MatrixPreScale(m, scale.x, scale.y, scale.z);
    // Written after the scaling, so the translation itself stays unscaled.
    m.m[3][0] = translation.x;
    m.m[3][1] = translation.y;
    m.m[3][2] = translation.z;
    SetLocalMatrix(m);
}

void Node::GetTransform(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) const
{
    // The decomposition reads column vectors: the transposed matrix, in doubles.
    double m[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = m_pMatrices->local.m[j][i];
    AffineDecomposition parts;
    DecomposeAffine(m, parts);
    scale = D3DXVECTOR3(float(parts.scale.x), float(parts.scale.y), float(parts.scale.z));
    rotation = D3DXQUATERNION(float(parts.rotation.x), float(parts.rotation.y), float(parts.rotation.z),
                              float(parts.rotation.w));
    translation = D3DXVECTOR3(float(parts.translation.x), float(parts.translation.y), float(parts.translation.z));
}

void Node::Invalidate()
{
    m_nFlags &= ~uint32_t(FLAG_WORLD_VALID | FLAG_INVERSE_VALID);
    // A child without valid caches is skipped with its whole subtree, since nothing below it can
    // be valid either. Repeated moves therefore cost little until someone asks for a world matrix
    // again.
    for (Node* child = m_pFirstChild; child; child = child->m_pNextSibling)
        if (child->HasValidMatrices()) child->Invalidate();
}

void Node::UpdateWorld()
{
    if (Node* parent = m_pParent) {
        if (!(parent->m_nFlags & FLAG_WORLD_VALID)) parent->UpdateWorld();
        // Row vectors put the local matrix on the left: p x local x parent world.
        D3DXMatrixMultiply(&m_pMatrices->world, &m_pMatrices->local, &parent->m_pMatrices->world);
    } else {
        m_pMatrices->world = m_pMatrices->local;
    }
    m_nFlags |= FLAG_WORLD_VALID;
}

bool Node::UpdateInverseWorld()
{
    if (!(m_nFlags & FLAG_WORLD_VALID)) UpdateWorld();
    const bool ok = MatrixInvert(m_pMatrices->inverse, m_pMatrices->world);
    m_nFlags |= FLAG_INVERSE_VALID;
    return ok;
}

const D3DXMATRIX& Node::GetWorldMatrix()
{
    if (!(m_nFlags & FLAG_WORLD_VALID)) UpdateWorld();
    return m_pMatrices->world;
}

const D3DXMATRIX& Node::GetInverseWorldMatrix()
{
    if (!(m_nFlags & FLAG_INVERSE_VALID)) UpdateInverseWorld();
    return m_pMatrices->inverse;
}

void Node::SetName(const std::string& name)
{
    m_strName = name;
    // FindChild compares hashes first, so a stale hash would make the node unfindable by its new
    // name.
    m_nNameHash = HashName(name);
}

} // namespace dx
