/*
 * Builds and frees the frames and mesh containers that the D3DX loader requests through its
 * allocator interface. Names, materials and adjacency are copied with new[], while the mesh and
 * skin info are shared by adding a reference. The Destroy methods undo just that, so they may be
 * given only objects made here. Running out of memory is reported as E_OUTOFMEMORY, so that no
 * bad_alloc passes through the loader.
 */
#include "program/scene/HierarchyFrame.h"

#include <cstring>
#include <new>

namespace dx {

namespace {

// Copies with new[]; null for a null or empty name.
char* CopyName(const char* name)
{
    if (!name || !*name) return nullptr;
    const size_t n = std::strlen(name) + 1;
    char* copy = new char[n];
    std::memcpy(copy, name, n);
    return copy;
}

} // namespace

HierarchyFrame::HierarchyFrame() : D3DXFRAME{}
{
    // The base is zeroed, and a zero matrix would collapse everything below a frame that gets no
    // matrix of its own.
    D3DXMatrixIdentity(&TransformationMatrix);
}

HRESULT AllocateHierarchy::CreateFrame(const char* name, D3DXFRAME** newFrame)
{
    if (!newFrame) return E_INVALIDARG;
    *newFrame = nullptr;
    try {
        auto* frame = new HierarchyFrame;
        try {
            frame->Name = CopyName(name);
        } catch (...) {
            // The name was not assigned yet when the copy threw, so the frame alone has to go.
            delete frame;
            throw;
        }
        *newFrame = frame;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT AllocateHierarchy::CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData,
                                               const D3DXMATERIAL* materials, const void*, DWORD numMaterials,
                                               const DWORD* adjacency, ID3DXSkinInfo* skinInfo,
                                               D3DXMESHCONTAINER** newMeshContainer)
{
    if (!newMeshContainer) return E_INVALIDARG;
    *newMeshContainer = nullptr;
    if (!meshData || !meshData->pMesh) return E_INVALIDARG;
    if (meshData->Type != D3DXMESHTYPE_MESH) return E_NOTIMPL;
    if (numMaterials && !materials) return E_INVALIDARG;
    // The braces zero every field. DestroyMeshContainer relies on this when it is given a
    // half-built container.
    auto* container = new (std::nothrow) D3DXMESHCONTAINER{};
    if (!container) return E_OUTOFMEMORY;
    try {
        container->Name = CopyName(name);
        if (numMaterials) {
            container->pMaterials = new D3DXMATERIAL[numMaterials]{};
            // Set before the names are copied, so that cleanup visits every entry. If the third of
            // five copies fails, the last three names are still null and delete[] ignores them.
            container->NumMaterials = numMaterials;
            for (DWORD i = 0; i < numMaterials; ++i) {
                container->pMaterials[i].MatD3D = materials[i].MatD3D;
                container->pMaterials[i].pTextureFilename = CopyName(materials[i].pTextureFilename);
            }
        }
        if (adjacency) {
            // One entry for each edge of a triangle: 12 faces take 36.
            const size_t n = size_t(meshData->pMesh->GetNumFaces()) * 3;
            container->pAdjacency = new DWORD[n];
            std::memcpy(container->pAdjacency, adjacency, n * sizeof(DWORD));
        }
    } catch (const std::bad_alloc&) {
        DestroyMeshContainer(container);
        return E_OUTOFMEMORY;
    }
    // References are taken only after the last step that can fail. Until then both pointers are
    // null, and the cleanup above releases nothing it does not hold.
    container->MeshData = *meshData;
    container->MeshData.pMesh->AddRef();
    container->pSkinInfo = skinInfo;
    if (skinInfo) skinInfo->AddRef();
    *newMeshContainer = container;
    return S_OK;
}

HRESULT AllocateHierarchy::DestroyFrame(D3DXFRAME* frame)
{
    if (!frame) return S_OK;
    delete[] frame->Name;
    // D3DXFRAME has no virtual destructor, so the frame must be deleted as the type it was created
    // as.
    delete static_cast<HierarchyFrame*>(frame);
    return S_OK;
}

HRESULT AllocateHierarchy::DestroyMeshContainer(D3DXMESHCONTAINER* container)
{
    if (!container) return S_OK;
    if (container->pSkinInfo) container->pSkinInfo->Release();
    if (container->MeshData.pMesh) container->MeshData.pMesh->Release();
    // The file names go first, as the array freed next holds the pointers to them.
    for (DWORD i = container->NumMaterials; i > 0; --i) delete[] container->pMaterials[i - 1].pTextureFilename;
    delete[] container->pMaterials;
    delete[] container->pAdjacency;
    delete[] container->Name;
    delete container;
    return S_OK;
}

} // namespace dx
