#pragma once
// The geometry resource: a mesh kept in system memory, one material per
// attribute, and the device copy (vertex and index buffers cut into
// sub-meshes) that the render queue draws.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/util/RefBase.h"
#include "program/scene/AxisAlignedBox.h"
#include "program/scene/Resource.h"
#include "program/scene/SubMesh.h"
#include "program/scene/VertexDeclaration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dx {

class Entity;
class Material;
class MeshBuilder;
class SkinData;
struct HierarchyFrame;
class ResourceGroup;
struct RenderOperation;

class Mesh : public Resource {
public:
    // Bits of the options word: the low 24 are the mesh flags of the device
    // copy, these the optimisations applied to the system-memory mesh.
    static constexpr DWORD kOptimiseMask = 0x0FF00000;
    static constexpr DWORD kMeshFlagsMask = 0x00FFFFFF;

    Mesh(const NameKey& key, MeshBuilder* builder);
    ~Mesh() override;

    // Meshes outside the default pool keep their device copy over a reset.
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // The system-memory mesh is locked; the matching unlock ends the lock.
    template <class T>
    struct Lock {
        ID3DXMesh* pMesh;
        T* pData;
    };
    Lock<void> LockVertexBuffer(DWORD flags);
    Lock<void> LockIndexBuffer(DWORD flags);
    Lock<DWORD> LockAttributeBuffer(DWORD flags);
    void UnlockVertexBuffer();
    void UnlockIndexBuffer();
    void UnlockAttributeBuffer();

    // Appends the material; the result is the attribute id that draws with it.
    uint32_t AddMaterial(Material* material);
    // Materials named "<mesh>#000" onwards, made in the group unless they
    // exist; a file without materials draws with the default material.
    void CreateMaterials(const D3DXMATERIAL* materials, uint32_t count, ResourceGroup* group,
                         const std::wstring& textureFolder);
    // Replaces the skinning record by one made from the skin and the model's frames.
    void SetSkinInfo(ID3DXSkinInfo* skin, const HierarchyFrame* root);
    void ComputeBounds();
    // Remakes the sub-meshes and the device copy from the system-memory mesh.
    void BuildRenderData(DWORD optimisation, bool freeAdjacency);
    // Geometry, declaration and buffers of the device copy; sub-meshes add their ranges.
    void FillRenderOperation(RenderOperation& op) const;

    ID3DXMesh* GetD3DXMesh() const { return m_pMesh; }
    DWORD GetOptions() const { return m_dwOptions; }
    DWORD GetFVF() const { return m_dwFVF; }
    uint32_t GetFaceCount() const { return m_nFaceCount; }
    uint32_t GetVertexCount() const { return m_nVertexCount; }
    uint32_t GetVertexSize() const { return m_nVertexSize; }
    uint32_t GetSubMeshCount() const { return uint32_t(m_subMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_subMeshes[index]; }
    uint32_t GetMaterialCount() const { return uint32_t(m_materials.size()); }
    Material* GetMaterial(uint32_t index) const { return m_materials[index].get(); }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_pVertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_pIndexBuffer; }
    const DWORD* GetAdjacency() const { return m_adjacency.empty() ? nullptr : m_adjacency.data(); }
    SkinData* GetSkinData() const { return m_pSkinData.get(); }
    // Set when the device cannot blend the bones: each entity skins its own vertices.
    bool IsSoftwareSkinning() const { return m_bSoftwareSkinning; }
    void SetSoftwareSkinning(bool software) { m_bSoftwareSkinning = software; }
    Entity* GetFirstEntity() const { return m_pFirstEntity; }
    bool AreBoundsValid() const { return m_bBoundsValid; }
    const AxisAlignedBox& GetBounds() const { return m_bounds; }
    const std::wstring& GetFileName() const { return m_strFileName; }
    const std::wstring& GetTextureFolder() const { return m_strTextureFolder; }

    DWORD m_nCullMode = 1; // D3DCULL, every draw of the mesh; none by default

protected:
    void LoadImpl() override;
    void UnloadImpl() override;

private:
    friend class Entity;
    friend class MeshLoader;
    friend class MeshManager;

    void TakeMesh(ID3DXMesh* mesh);
    void ReleaseD3DXMesh();
    void ReleaseRenderData();
    bool KeepsDeviceCopy() const;

    uint32_t m_nFaceCount = 0, m_nVertexCount = 0, m_nVertexSize = 0;
    DWORD m_dwFVF = 0;
    DWORD m_dwOptions = 0;
    std::wstring m_strFileName;
    std::wstring m_strTextureFolder;
    util::ref_ptr<MeshBuilder> m_pBuilder;
    ID3DXMesh* m_pMesh = nullptr; // one reference, system memory
    std::vector<util::ref_ptr<Material>> m_materials;
    std::vector<DWORD> m_adjacency; // three words per face, empty for none
    std::unique_ptr<SkinData> m_pSkinData;
    bool m_bSoftwareSkinning = false;
    std::vector<SubMesh> m_subMeshes;
    Entity* m_pFirstEntity = nullptr;                  // the entities that show this mesh, newest first
    IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr; // one reference each
    IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
    std::unique_ptr<VertexDeclaration> m_pDeclaration;
    uint32_t m_nRenderVertexSize = 0;
    bool m_bMaterialsLoaded = false;
    bool m_bBoundsValid = false;
    AxisAlignedBox m_bounds;
};

} // namespace dx
