#pragma once
// A 3D model of the drawing as a node tree in the scene of the 3D view; the
// drawing library places, measures and recolours it through its model interface.
#include "platform/util/RefBase.h"
#include "program/scene/AxisAlignedBox.h"
#include "program/scene/SceneNode.h"
#include "zeichna/document/DXMesh.h"

#include <cstdint>
#include <string>

namespace dx {
class SceneNode;
}

namespace refact {

class MeshNode;

class Mesh : public Zeichna::CDXMesh {
public:
    // Loads the model file below a new node; a model that cannot be loaded
    // raises the engine's exception and leaves nothing behind.
    Mesh(const std::wstring& modelFile, const std::wstring& textureFolder);
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    Zeichna::CDXMesh* Clone() override;
    void GetLocalBounds(Tensa::AxisAlignedBox3f& box) override;
    void GetWorldBounds(Tensa::AxisAlignedBox3f& box) override;
    void GetTransform(Tensa::Vector3f& scale, Tensa::Quat4f& rotation, Tensa::Vector3f& translation) override;
    void SetTransform(const Tensa::Vector3f& scale, const Tensa::Quat4f& rotation,
                      const Tensa::Vector3f& translation) override;
    void GetWorldTransform(Tensa::AffineTransformation3f& transform) override;
    void SetWorldTransform(const Tensa::AffineTransformation3f& transform) override;
    // Has the scene normalise the normals of every part, whatever the flag.
    void MarkEntities(bool mark) override;
    void GetColorItems(ColorItem& root) override;
    bool SetColorItems(const ColorItem& root) override;

    MeshNode* m_pNode = nullptr;              // held by the scene's root, or by m_pOwnNode without one
    dx::AxisAlignedBox m_LocalBounds;         // in the model's own frame
    bool m_Mirror[3] = {false, false, false}; // the scale along x, y, z is negative

private:
    Mesh() = default;
    // Hangs the node below the scene's root; without a scene the mesh holds it.
    void Adopt(MeshNode* node);
    util::ref_ptr<dx::SceneNode> m_pOwnNode;

    friend void SetMeshSceneRoot(dx::SceneNode* root);
};

// The root the models hang below: the 3D view's scene root, null while there
// is no 3D view (the models then keep their own nodes). The models below the
// root it replaces take their nodes back, so a scene may go before its models.
void SetMeshSceneRoot(dx::SceneNode* root);
dx::SceneNode* GetMeshSceneRoot();

// The number of the last model made ("$Msh%08X" names its node).
uint32_t LastMeshNumber();

} // namespace refact
