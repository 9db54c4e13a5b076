#pragma once
// One drawable part of a mesh: an attribute range of its faces (or a bone
// combination of a mesh the device blends), drawn with the material of its
// attribute id.
#include "platform/d3d/D3DX9Mesh.h"

#include <cstdint>

namespace dx {

class Mesh;
struct RenderOperation;

struct SubMesh {
    static constexpr uint32_t kMaxBones = 4;

    Mesh* m_pMesh = nullptr;
    uint32_t m_nAttribId = 0; // index into the mesh's materials
    uint32_t m_nFaceStart = 0, m_nFaceCount = 0;
    uint32_t m_nVertexStart = 0, m_nVertexCount = 0;
    float m_centroid[3] = {0, 0, 0}; // mean position of the vertices used, mesh coordinates
    uint32_t m_nBoneCount = 0;
    uint32_t m_boneIds[kMaxBones] = {};

    void SetUp(Mesh* mesh, const D3DXATTRIBUTERANGE& range);
    // The bone ids are taken in order, at most min(maxFaceInfluences, 4), up
    // to the first empty slot (all bits set).
    void SetUp(Mesh* mesh, const D3DXATTRIBUTERANGE& range, const DWORD* boneIds, uint32_t maxFaceInfluences);
    // Over the faces' index entries; a vertex counts once per use. Indices
    // are not checked here: the mesh's own faces index its own vertices.
    void ComputeCentroid(const void* vertices, uint32_t stride, const void* indices, bool wideIndices);
    void FillRenderOperation(RenderOperation& op) const;
};

} // namespace dx
