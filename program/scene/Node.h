#pragma once
// A node of the scene tree: a name and a local transform relative to its
// parent, with the world transform and its inverse cached until something
// above moves. Row-vector matrices: p' = p x M, translation in row 3.
#include "platform/d3d/D3DXMath.h"
#include "platform/util/CopyOp.h"
#include "platform/util/RefBase.h"
#include "program/scene/NameKey.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dx {

class Node : public util::RefBase {
public:
    enum Flags : uint32_t {
        FLAG_ACTIVE = 0x01,
        FLAG_AUTO_BOUNDS = 0x02,
        FLAG_SHOW_BOUNDS = 0x04,
        FLAG_LOCAL_BOUNDS_VALID = 0x08,
        FLAG_WORLD_BOUNDS_VALID = 0x10,
        FLAG_WORLD_VALID = 0x20,
        FLAG_INVERSE_VALID = 0x40,
    };

    Node();
    // No links; name, flags, the local matrix and the valid caches copied.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    ~Node() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
    virtual void OnAttached();
    virtual void OnDetached() {}
    virtual void SetLocalMatrix(const D3DXMATRIX& m);
    // Scale, then rotation, then translation.
    virtual void SetTransform(const D3DXVECTOR3& scale, const D3DXQUATERNION& rotation, const D3DXVECTOR3& translation);
    virtual void GetTransform(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) const;
    virtual Node* GetParent() const { return m_pParent; }
    virtual void Invalidate();
    virtual void UpdateWorld();
    // False for a singular world matrix: the inverse slot keeps its old content.
    virtual bool UpdateInverseWorld();

    // The child must have no parent; a child whose OnAttached throws is not kept.
    void AddChild(Node* child);
    void RemoveChild(Node* child);
    void Detach();
    // Last child first.
    void RemoveAllChildren();
    // Depth 0: direct children only; a child's subtree is searched before its next sibling.
    Node* FindChild(const NameKey& key, int depth) const;
    // Null when this node cannot be cloned; children that cannot be cloned are left out.
    Node* CloneTree(const util::CopyOp& op) const;
    void SetPosition(float x, float y, float z);

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_strName; }
    uint32_t GetNameHash() const { return m_nNameHash; }
    uint32_t GetFlags() const { return m_nFlags; }
    Node* GetFirstChild() const { return m_pFirstChild; }
    Node* GetLastChild() const { return m_pLastChild; }
    Node* GetNextSibling() const { return m_pNextSibling; }
    int32_t GetChildCount() const { return m_nChildren; }
    const D3DXMATRIX& GetLocalMatrix() const { return m_pMatrices->local; }
    // Brought up to date first.
    const D3DXMATRIX& GetWorldMatrix();
    const D3DXMATRIX& GetInverseWorldMatrix();
    const D3DXMATRIX& PeekInverseWorldMatrix() const { return m_pMatrices->inverse; }

protected:
    struct alignas(16) MatrixBlock {
        D3DXMATRIX local;
        D3DXMATRIX world;
        D3DXMATRIX inverse;
    };

    bool HasValidMatrices() const { return (m_nFlags & (FLAG_WORLD_VALID | FLAG_INVERSE_VALID)) != 0; }
    // Takes the child out of the list and clears its links; no notification, no release.
    void Unlink(Node* child);

    Node* m_pParent = nullptr;
    Node* m_pNextSibling = nullptr;
    Node* m_pPrevSibling = nullptr;
    Node* m_pFirstChild = nullptr;
    Node* m_pLastChild = nullptr;
    int32_t m_nChildren = 0;
    std::unique_ptr<MatrixBlock> m_pMatrices;
    std::string m_strName;
    uint32_t m_nNameHash = 0;
    uint32_t m_nFlags = 0;
};

} // namespace dx
