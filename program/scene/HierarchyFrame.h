#pragma once
// The frames and mesh containers of a model file while it is being loaded:
// the allocator the model reader builds them through, and the frame with the
// two links the mesh manager adds.
#include "platform/d3d/D3DX9Mesh.h"

namespace dx {

class SceneNode;

struct HierarchyFrame : D3DXFRAME {
    HierarchyFrame();
    HierarchyFrame* m_pParentFrame = nullptr; // set by the loader
    SceneNode* m_pSceneNode = nullptr;        // none until the loader makes one
};

// Stateless; the frames it makes are HierarchyFrames, the containers own
// copies of everything handed to them.
class AllocateHierarchy final : public ID3DXAllocateHierarchy {
public:
    HRESULT CreateFrame(const char* name, D3DXFRAME** newFrame) override;
    // An unnamed container is taken (its mesh is named "x" later).
    HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                const void* effectInstances, DWORD numMaterials, const DWORD* adjacency,
                                ID3DXSkinInfo* skinInfo, D3DXMESHCONTAINER** newMeshContainer) override;
    HRESULT DestroyFrame(D3DXFRAME* frame) override;
    HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) override;
};

} // namespace dx
