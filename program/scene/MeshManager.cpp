#include "program/scene/MeshManager.h"

#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/MeshLoader.h"

dx::MeshManager* g_pMeshManager = nullptr;

namespace dx {

MeshManager::MeshManager() { g_pMeshManager = this; }

MeshManager::~MeshManager()
{
    if (g_pMeshManager == this) g_pMeshManager = nullptr;
}

util::ref_ptr<Mesh> MeshManager::CreateManual(const std::string& name, ResourceGroup* group, uint32_t faceCount,
                                              uint32_t vertexCount, DWORD fvf, DWORD options)
{
    return GetOrCreate<Mesh>(name, group, [&](const NameKey& key) {
        d3d::ComPtr<ID3DXMesh> made;
        ThrowIfFailed(D3DXCreateMeshFVF(faceCount, vertexCount, (options & D3DXMESH_32BIT) | D3DXMESH_SYSTEMMEM, fvf,
                                        g_pD3DDevice, made.Out()));
        auto* mesh = new Mesh(key, nullptr);
        mesh->m_dwOptions = options;
        made->AddRef();
        mesh->TakeMesh(made.get());
        return mesh;
    });
}

util::ref_ptr<Mesh> MeshManager::CreateFromBuilder(const std::string& name, ResourceGroup* group,
                                                   MeshBuilder* builder, DWORD options)
{
    if (!builder) DxError::_Raise(D3DERR_INVALIDCALL);
    return GetOrCreate<Mesh>(name, group, [&](const NameKey& key) {
        auto* mesh = new Mesh(key, builder);
        mesh->m_dwOptions = options;
        return mesh;
    });
}

} // namespace dx
