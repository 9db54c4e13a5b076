#pragma once
// Flat grids for the ground: a plane cut into N1 x N2 quads, each two
// triangles, with normal, colour and tiled texture coordinates as the vertex
// format asks; two-sided grids repeat every triangle with the other winding.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/d3d/D3DXMath.h"
#include "program/scene/MeshLoader.h"

#include <cstdint>

namespace dx {

class PlaneMeshBuilder : public MeshBuilder {
public:
    D3DXPLANE m_plane{0, 0, 1, 0};    // a, b, c: unit normal; the plane a x + b y + c z + d = 0
    float m_fSize1 = 1, m_fSize2 = 1; // along the first and second axis
    uint32_t m_nSegments1 = 1, m_nSegments2 = 1;
    DWORD m_dwFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    D3DCOLOR m_diffuse = 0xFFFFFFFFu;     // ARGB
    float m_fTiling1 = 1, m_fTiling2 = 1; // texture repeats along each axis
    bool m_bTwoSided = false;

    // A new system-memory mesh on the program's device; raises dx::DxError.
    // Grids of more vertices than 16-bit indices reach get 32-bit ones.
    ID3DXMesh* CreateMesh() const override;
};

} // namespace dx
