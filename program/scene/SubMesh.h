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
    // Over the faces' index entries; a vertex counts once per use. Faces
    // outside the index data or indices beyond vertexCount (a caller's
    // mistake in a mesh it filled) raise dx::DxError.
    void ComputeCentroid(const void* vertices, uint32_t vertexCount, uint32_t stride, const void* indices,
                         uint32_t faceCount, bool wideIndices);
    void FillRenderOperation(RenderOperation& op) const;
};

} // namespace dx
