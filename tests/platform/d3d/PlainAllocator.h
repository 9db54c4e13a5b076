#pragma once
// A frame allocator for loading model files in tests and benches: keeps each
// mesh and skin the loader hands over, no names, and frees what it made.
#include "platform/d3d/D3DX9Mesh.h"

namespace test_d3d {

class PlainAllocator final : public ID3DXAllocateHierarchy {
public:
    HRESULT CreateFrame(const char*, D3DXFRAME** out) override
    {
        *out = new D3DXFRAME{};
        return S_OK;
    }
    HRESULT CreateMeshContainer(const char*, const D3DXMESHDATA* data, const D3DXMATERIAL*, const void*, DWORD,
                                const DWORD*, ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out) override
    {
        *out = new D3DXMESHCONTAINER{};
        (*out)->MeshData = *data;
        data->pMesh->AddRef();
        (*out)->pSkinInfo = skin;
        if (skin) skin->AddRef();
        return S_OK;
    }
    HRESULT DestroyFrame(D3DXFRAME* f) override
    {
        delete f;
        return S_OK;
    }
    HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override
    {
        c->MeshData.pMesh->Release();
        if (c->pSkinInfo) c->pSkinInfo->Release();
        delete c;
        return S_OK;
    }
};

} // namespace test_d3d
