/*
 * Holds a D3DX mesh as the source and builds from it the buffers, submeshes and vertex declaration
 * used for drawing. LoadImpl obtains the source from a file if one is named, while
 * MeshLoader::LoadResource first has one created if it is missing; both lead to BuildRenderData.
 * The source and the render data have separate lifetimes, so device buffers can be dropped on
 * device loss and rebuilt from the source. Entities linked to the mesh get their sub-entities
 * built after loading and cleared before unloading.
 */
#include "program/scene/Mesh.h"

#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshLoader.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/SkinData.h"

#include <cstring>
#include <utility>

namespace dx {

namespace {

template <class T>
void ReleaseCom(T*& p)
{
    // The pointer is nulled before Release runs, so a second call does nothing.
    if (p) std::exchange(p, nullptr)->Release();
}

// Pool and usage of a device buffer from the mesh flags of its kind
// (shift 0 for vertices, 4 for indices).
D3DPOOL PoolOf(DWORD options, int shift)
{
    // The index flags are the vertex flags moved up four bits, which lets one function serve both.
    // System memory wins if both pool flags are set.
    if (options & (D3DXMESH_VB_SYSTEMMEM << shift)) return D3DPOOL_SYSTEMMEM;
    if (options & (D3DXMESH_VB_MANAGED << shift)) return D3DPOOL_MANAGED;
    return D3DPOOL_DEFAULT;
}

DWORD UsageOf(DWORD options, int shift)
{
    return ((options & (D3DXMESH_VB_WRITEONLY << shift)) ? D3DUSAGE_WRITEONLY : 0) |
           ((options & (D3DXMESH_VB_DYNAMIC << shift)) ? D3DUSAGE_DYNAMIC : 0);
}

} // namespace

Mesh::Mesh(const NameKey& key, MeshBuilder* builder)
    : Resource(key, builder ? static_cast<MeshLoader*>(builder) : nullptr), m_pBuilder(builder)
{}

Mesh::~Mesh()
{
    ReleaseRenderData();
    m_pSkinData.reset();
    m_adjacency.clear();
    m_materials.clear();
    ReleaseD3DXMesh();
}

void Mesh::SetSkinInfo(ID3DXSkinInfo* skin, const HierarchyFrame* root)
{
    // The new data is built before anything changes, so an exception keeps the old skin. After the
    // swap the local holds the old data, which lives until the entities have reset their
    // skeletons.
    auto data = std::make_unique<SkinData>(skin, root);
    // The old skeletons would go on skinning with the old bones.
    std::swap(m_pSkinData, data);
    for (Entity* e = m_pFirstEntity; e; e = e->GetNextOfMesh()) e->ResetSkeleton();
}

// Takes over the caller's reference without adding one; the mesh must not be null. The sizes
// cached here are used later for buffer sizes and strides, so a source mesh should be replaced
// through this method.
void Mesh::TakeMesh(ID3DXMesh* mesh)
{
    ReleaseD3DXMesh();
    m_pMesh = mesh;
    m_dwFVF = mesh->GetFVF();
    m_nFaceCount = mesh->GetNumFaces();
    m_nVertexCount = mesh->GetNumVertices();
    m_nVertexSize = mesh->GetNumBytesPerVertex();
    m_bBoundsValid = false;
}

void Mesh::ReleaseD3DXMesh()
{
    ReleaseCom(m_pMesh);
}

// Leaves the source mesh in place, so BuildRenderData can run again afterwards.
void Mesh::ReleaseRenderData()
{
    m_subMeshes.clear();
    ReleaseCom(m_pVertexBuffer);
    ReleaseCom(m_pIndexBuffer);
    m_pDeclaration.reset();
}

// Raises an error if there is no source mesh. The caller ends a successful lock with
// UnlockVertexBuffer.
Mesh::Lock<void> Mesh::LockVertexBuffer(DWORD flags)
{
    if (!m_pMesh) DxError::_Raise(D3DERR_INVALIDCALL);
    void* data = nullptr;
    ThrowIfFailed(m_pMesh->LockVertexBuffer(flags, &data));
    return {m_pMesh, data};
}

Mesh::Lock<void> Mesh::LockIndexBuffer(DWORD flags)
{
    if (!m_pMesh) DxError::_Raise(D3DERR_INVALIDCALL);
    void* data = nullptr;
    ThrowIfFailed(m_pMesh->LockIndexBuffer(flags, &data));
    return {m_pMesh, data};
}

Mesh::Lock<DWORD> Mesh::LockAttributeBuffer(DWORD flags)
{
    if (!m_pMesh) DxError::_Raise(D3DERR_INVALIDCALL);
    DWORD* data = nullptr;
    ThrowIfFailed(m_pMesh->LockAttributeBuffer(flags, &data));
    return {m_pMesh, data};
}

void Mesh::UnlockVertexBuffer()
{
    if (m_pMesh) m_pMesh->UnlockVertexBuffer();
}

void Mesh::UnlockIndexBuffer()
{
    if (m_pMesh) m_pMesh->UnlockIndexBuffer();
}

void Mesh::UnlockAttributeBuffer()
{
    if (m_pMesh) m_pMesh->UnlockAttributeBuffer();
}

// Returns the position in the list, so the third material gets 2. Null is not checked, and
// LoadImpl calls Load on every entry.
uint32_t Mesh::AddMaterial(Material* material)
{
    m_materials.emplace_back(material);
    return uint32_t(m_materials.size() - 1);
}

// Reads the source mesh, so it works without device buffers. The result counts as valid until
// TakeMesh or an optimisation clears the flag.
void Mesh::ComputeBounds()
{
    const Lock<void> lock = LockVertexBuffer(D3DLOCK_READONLY);
    m_bounds.SetFromPoints(lock.pData, m_nVertexCount, m_nVertexSize);
    UnlockVertexBuffer();
    m_bBoundsValid = true;
}

// Rebuilds everything needed for drawing from the source mesh. The order matters: optimisation may
// renumber vertices and faces, so the attribute table, centroids and buffer copies are taken after
// it.
void Mesh::BuildRenderData(DWORD optimisation, bool freeAdjacency)
{
    ReleaseRenderData();
    if (!m_pMesh) DxError::_Raise(D3DERR_INVALIDCALL);
    // Adjacency has three entries per face, so 12 faces need 36. Any other size is regenerated,
    // treating vertices within 0.0001 of each other as the same, and stored only if that succeeds.
    if (m_adjacency.size() != size_t(m_nFaceCount) * 3) {
        std::vector<DWORD> adjacency(size_t(m_nFaceCount) * 3);
        ThrowIfFailed(m_pMesh->GenerateAdjacency(0.0001f, adjacency.data()));
        m_adjacency = std::move(adjacency);
    }
    // The blended mesh serves only to learn the influence count and is then discarded. With 5
    // influences and a device limit of 4, software skinning is chosen; the flag stays set, so
    // later builds skip the test.
    if (m_pSkinData && !m_bSoftwareSkinning) {
        // Blending on the device needs as many blend matrices as one face has bones.
        DWORD influences = 0, combinations = 0;
        d3d::ComPtr<ID3DXBuffer> table;
        d3d::ComPtr<ID3DXMesh> blended;
        ThrowIfFailed(m_pSkinData->GetSkinInfo()->ConvertToBlendedMesh(m_pMesh, 0x4000110, m_adjacency.data(), nullptr,
                                                                       nullptr, nullptr, &influences, &combinations,
                                                                       table.Out(), blended.Out()));
        D3DCAPS9 caps{};
        ThrowIfFailed(g_pD3DDevice->GetDeviceCaps(&caps));
        if (caps.MaxVertexBlendMatrices < influences || !blended) m_bSoftwareSkinning = true;
    }
    optimisation &= kOptimiseMask;
    if (optimisation) {
        // The skin's vertex numbers follow the vertices.
        d3d::ComPtr<ID3DXBuffer> remap;
        // Adjacency is both input and output, so it keeps matching the reordered faces. The remap
        // table is requested only for a skinned mesh, whose bone weights refer to vertex numbers
        // and would otherwise move the wrong vertices.
        ThrowIfFailed(m_pMesh->OptimizeInplace(optimisation, m_adjacency.data(), m_adjacency.data(), nullptr,
                                               m_pSkinData ? remap.Out() : nullptr));
        if (m_pSkinData && remap)
            ThrowIfFailed(m_pSkinData->GetSkinInfo()->Remap(remap->GetBufferSize() / sizeof(DWORD),
                                                            static_cast<const DWORD*>(remap->GetBufferPointer())));
        m_nVertexCount = m_pMesh->GetNumVertices();
        m_bBoundsValid = false;
    }
    DWORD ranges = 0;
    // The first call only asks for the number of ranges; an empty table gives a mesh without
    // submeshes.
    ThrowIfFailed(m_pMesh->GetAttributeTable(nullptr, &ranges));
    std::vector<D3DXATTRIBUTERANGE> table(ranges);
    if (ranges) ThrowIfFailed(m_pMesh->GetAttributeTable(table.data(), &ranges));
    std::vector<SubMesh> subMeshes(table.size());
    for (size_t i = 0; i < table.size(); ++i) subMeshes[i].SetUp(this, table[i]);
    m_nRenderVertexSize = m_nVertexSize;

    // The device copy: the same vertices and indices in buffers of the pool
    // and usage the options ask for.
    const bool wide = m_pMesh->GetOptions() & D3DXMESH_32BIT;
    // For 24 vertices of 32 bytes and 12 faces with 16-bit indices, this gives 768 and 72 bytes.
    const UINT vertexBytes = m_nVertexCount * m_nVertexSize;
    const UINT indexBytes = m_nFaceCount * 3 * (wide ? 4 : 2);
    const DWORD options = m_dwOptions & kMeshFlagsMask;
    d3d::ComPtr<IDirect3DVertexBuffer9> vb;
    d3d::ComPtr<IDirect3DIndexBuffer9> ib;
    const Lock<void> vertices = LockVertexBuffer(D3DLOCK_READONLY);
    // The nested blocks release the two locks in reverse order on failure, and the vertex lock is
    // also released when locking the indices fails.
    try {
        const Lock<void> indices = LockIndexBuffer(D3DLOCK_READONLY);
        try {
            // Needs both locks, since a centroid is computed from the indices and the vertices
            // they name.
            for (SubMesh& s : subMeshes)
                s.ComputeCentroid(vertices.pData, m_nVertexCount, m_nVertexSize, indices.pData, m_nFaceCount, wide);
            ThrowIfFailed(g_pD3DDevice->CreateVertexBuffer(vertexBytes, UsageOf(options, 0), m_dwFVF,
                                                           PoolOf(options, 0), vb.Out(), nullptr));
            ThrowIfFailed(g_pD3DDevice->CreateIndexBuffer(indexBytes, UsageOf(options, 4),
                                                          wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, PoolOf(options, 4),
                                                          ib.Out(), nullptr));
            void* p = nullptr;
            // Offset and size 0 lock the whole buffer.
            ThrowIfFailed(vb->Lock(0, 0, &p, 0));
            std::memcpy(p, vertices.pData, vertexBytes);
            vb->Unlock();
            ThrowIfFailed(ib->Lock(0, 0, &p, 0));
            std::memcpy(p, indices.pData, indexBytes);
            ib->Unlock();
        } catch (...) {
            UnlockIndexBuffer();
            throw;
        }
        UnlockIndexBuffer();
    } catch (...) {
        UnlockVertexBuffer();
        throw;
    }
    UnlockVertexBuffer();
    m_pDeclaration = std::make_unique<VertexDeclaration>(m_dwFVF);
    // Submeshes and buffers reach the members only now, so a failure above leaves them empty, as
    // ReleaseRenderData left them.
    m_subMeshes = std::move(subMeshes);
    // The local smart pointers drop their references on return, so the members need their own.
    m_pVertexBuffer = vb.get(), m_pVertexBuffer->AddRef();
    m_pIndexBuffer = ib.get(), m_pIndexBuffer->AddRef();
    // Swapping with an empty vector gives the memory back, which clear would not. The next build
    // then generates the adjacency again.
    if (freeAdjacency) std::vector<DWORD>().swap(m_adjacency);
}

// Sets what the submeshes have in common. The mesh keeps ownership of the declaration, so the
// operation must not be used after ReleaseRenderData.
void Mesh::FillRenderOperation(RenderOperation& op) const
{
    op.m_nPrimitiveType = D3DPT_TRIANGLELIST;
    op.m_nCullMode = m_nCullMode;
    op.m_pVertexDeclaration = m_pDeclaration.get();
    op.m_nLastStream = 0;
    op.m_pVertexBuffers[0] = m_pVertexBuffer;
    op.m_nStrides[0] = m_nRenderVertexSize;
    op.m_pIndexBuffer = m_pIndexBuffer;
}

void Mesh::LoadImpl()
{
    if (!m_strFileName.empty()) {
        d3d::ComPtr<ID3DXBuffer> adjacency, materials;
        d3d::ComPtr<ID3DXMesh> mesh;
        DWORD count = 0;
        ThrowIfFailed(D3DXLoadMeshFromXW(m_strFileName.c_str(), D3DXMESH_SYSTEMMEM, g_pD3DDevice, adjacency.Out(),
                                         materials.Out(), nullptr, &count, mesh.Out()));
        std::vector<DWORD> adj(size_t(mesh->GetNumFaces()) * 3);
        // A missing or short adjacency buffer leaves the list empty, which makes BuildRenderData
        // generate it.
        if (adjacency && adjacency->GetBufferSize() >= adj.size() * sizeof(DWORD))
            std::memcpy(adj.data(), adjacency->GetBufferPointer(), adj.size() * sizeof(DWORD));
        else
            adj.clear();
        ID3DXMesh* taken = mesh.get();
        // TakeMesh keeps this reference; the smart pointer releases its own at the end of the
        // block.
        taken->AddRef();
        TakeMesh(taken);
        m_adjacency = std::move(adj);
        // A file without materials draws with the default one.
        if (!materials || materials->GetBufferSize() < count * sizeof(D3DXMATERIAL)) count = 0;
        CreateMaterials(count ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr, count,
                        GetGroup(), m_strTextureFolder);
    }
    // Existing device buffers are kept. The adjacency is freed once the build is done.
    if (!m_pVertexBuffer) BuildRenderData(m_dwOptions, true);
    // A material that fails to load leaves the mesh loaded without them.
    size_t loaded = 0;
    // If the material at index 2 fails, those at 1 and 0 are unloaded again and m_bMaterialsLoaded
    // stays false. Exceptions other than DxError pass through.
    try {
        for (; loaded < m_materials.size(); ++loaded) m_materials[loaded]->Load();
        m_bMaterialsLoaded = true;
    } catch (const DxError&) {
        while (loaded > 0) m_materials[--loaded]->Unload();
    }
    for (Entity* e = m_pFirstEntity; e; e = e->GetNextOfMesh()) e->BuildSubEntities();
}

void Mesh::UnloadImpl()
{
    // Sub-entities go first, before ReleaseRenderData destroys the submeshes.
    for (Entity* e = m_pFirstEntity; e; e = e->GetNextOfMesh()) e->ClearSubEntities();
    // Materials shared with other meshes keep their counts when ours never loaded.
    if (std::exchange(m_bMaterialsLoaded, false))
        for (auto& material : m_materials) material->Unload();
    ReleaseRenderData();
    // A mesh with a file name can be read again by LoadImpl. Without one, the source stays and
    // serves the next build.
    if (!m_strFileName.empty()) ReleaseD3DXMesh();
}

// True when both the vertex and the index options name system or managed memory. Such buffers
// survive a device reset, unlike those in the default pool.
bool Mesh::KeepsDeviceCopy() const
{
    return (m_dwOptions & 0x30) && (m_dwOptions & 0x300);
}

// Default-pool buffers must be released before Direct3D can reset the device. A mesh in use is
// unloaded in full, an unused one loses only its render data.
void Mesh::OnDeviceLost()
{
    if (KeepsDeviceCopy()) return;
    if (GetUseCount() > 0)
        UnloadImpl();
    else
        ReleaseRenderData();
}

void Mesh::OnDeviceReset()
{
    if (KeepsDeviceCopy()) return;
    if (GetUseCount() > 0) {
        // Passing false for reload lets the loader reuse a source mesh that is still there.
        if (GetLoader())
            GetLoader()->LoadResource(this, false);
        else
            LoadImpl();
    } else if (m_pMesh) {
        // Nobody uses the mesh, so its device copy is restored without loading materials or
        // building sub-entities.
        BuildRenderData(m_dwOptions, true);
    }
}

void MeshLoader::LoadResource(Resource* resource, bool reload)
{
    auto* mesh = static_cast<Mesh*>(resource);
    // Dropping the source forces CreateMesh to run; otherwise it runs only when there is no source
    // yet.
    if (reload) mesh->ReleaseD3DXMesh();
    if (!mesh->m_pMesh) mesh->TakeMesh(CreateMesh());
    mesh->LoadImpl();
}

} // namespace dx
