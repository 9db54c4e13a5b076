#pragma once
// The root node of a 3D model in the scene: its matrix kept free of rounding
// noise, its mirrored axes remembered, hidden in orthographic views.
#include "program/scene/SceneNode.h"

namespace refact {

class Mesh;

class MeshNode : public dx::SceneNode {
public:
    MeshNode() = default;
    // A copy belongs to no model until one takes it.
    MeshNode(const MeshNode& other, const util::CopyOp& op) : dx::SceneNode(other, op) {}
    ~MeshNode() override;

    util::RefBase* Clone(const util::CopyOp& op) const override { return new MeshNode(*this, op); }
    // Entries of the 3 x 3 part within 1e-6 of 0, 1 or -1 become exactly that
    // while the node belongs to a model.
    void SetLocalMatrix(const D3DXMATRIX& m) override;
    void SetTransform(const D3DXVECTOR3& scale, const D3DXQUATERNION& rotation,
                      const D3DXVECTOR3& translation) override;
    // A mirrored axis comes back as a negative scale, not as a half turn.
    void GetTransform(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) const override;
    bool IsCulled(dx::Camera& camera) override;

    Mesh* m_pMesh = nullptr; // not counted
};

} // namespace refact
