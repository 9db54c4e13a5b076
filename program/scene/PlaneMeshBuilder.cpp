#include "program/scene/PlaneMeshBuilder.h"

#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/EngineMath.h"

#include <cstring>

namespace dx {

ID3DXMesh* PlaneMeshBuilder::CreateMesh() const
{
    const uint64_t n1 = m_nSegments1, n2 = m_nSegments2;
    const uint64_t vertices = (n1 + 1) * (n2 + 1);
    const uint64_t faces = n1 * n2 * 2 * (m_bTwoSided ? 2 : 1);
    // Empty grids and counts beyond 32 bits are refused before anything is made.
    if (n1 == 0 || n2 == 0 || faces * 3 > 0xFFFFFFFFu || (m_dwFVF & D3DFVF_POSITION_MASK) != D3DFVF_XYZ)
        DxError::_Raise(D3DERR_INVALIDCALL);
    const DWORD options = D3DXMESH_SYSTEMMEM | (vertices > 0xFFFF ? D3DXMESH_32BIT : 0);
    d3d::ComPtr<ID3DXMesh> mesh;
    ThrowIfFailed(D3DXCreateMeshFVF(DWORD(faces), DWORD(vertices), options, m_dwFVF, g_pD3DDevice, mesh.Out()));

    const D3DXVECTOR3 normal(m_plane.a, m_plane.b, m_plane.c);
    D3DXVECTOR3 axis1, axis2;
    ArbitraryAxes(normal, axis1, axis2);
    const D3DXVECTOR3 origin = normal * -m_plane.d;
    const UINT stride = mesh->GetNumBytesPerVertex();
    const DWORD texSets = (m_dwFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;

    void* vb = nullptr;
    ThrowIfFailed(mesh->LockVertexBuffer(0, &vb));
    auto* row = static_cast<uint8_t*>(vb);
    for (uint32_t j = 0; j <= n2; ++j)
        for (uint32_t i = 0; i <= n1; ++i, row += stride) {
            uint8_t* p = row;
            const D3DXVECTOR3 pos = origin + axis1 * (m_fSize1 / float(n1) * float(i) - m_fSize1 / 2) +
                                    axis2 * (m_fSize2 / float(n2) * float(j) - m_fSize2 / 2);
            std::memcpy(p, &pos, 12), p += 12;
            if (m_dwFVF & D3DFVF_NORMAL) std::memcpy(p, &normal, 12), p += 12;
            if (m_dwFVF & D3DFVF_PSIZE) p += 4;
            if (m_dwFVF & D3DFVF_DIFFUSE) std::memcpy(p, &m_diffuse, 4), p += 4;
            if (m_dwFVF & D3DFVF_SPECULAR) p += 4;
            const float uv[2] = {m_fTiling1 / float(n1) * float(i), 1 - m_fTiling2 / float(n2) * float(j)};
            for (DWORD t = 0; t < texSets; ++t) std::memcpy(p + t * 8, uv, 8);
        }
    mesh->UnlockVertexBuffer();

    void* ib = nullptr;
    ThrowIfFailed(mesh->LockIndexBuffer(0, &ib));
    const bool wide = options & D3DXMESH_32BIT;
    size_t at = 0;
    auto put = [&](uint32_t v) {
        if (wide)
            static_cast<uint32_t*>(ib)[at++] = v;
        else
            static_cast<uint16_t*>(ib)[at++] = uint16_t(v);
    };
    for (int side = 0; side < (m_bTwoSided ? 2 : 1); ++side)
        for (uint32_t j = 0; j < n2; ++j)
            for (uint32_t i = 0; i < n1; ++i) {
                uint32_t r0 = j * uint32_t(n1 + 1) + i, r1 = (j + 1) * uint32_t(n1 + 1) + i;
                // The back side takes the rows the other way round, which turns the winding.
                if (side == 1) std::swap(r0, r1);
                put(r1), put(r0), put(r1 + 1);
                put(r1 + 1), put(r0), put(r0 + 1);
            }
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    ThrowIfFailed(mesh->LockAttributeBuffer(0, &attributes));
    std::memset(attributes, 0, size_t(faces) * sizeof(DWORD));
    mesh->UnlockAttributeBuffer();
    const D3DXATTRIBUTERANGE all{0, 0, DWORD(faces), 0, DWORD(vertices)};
    ThrowIfFailed(mesh->SetAttributeTable(&all, 1));

    ID3DXMesh* out = mesh.get();
    out->AddRef();
    return out;
}

} // namespace dx
