/*
 * Describes a slice of a mesh's faces and vertices and turns it into draw parameters. SetUp has to
 * run first: ComputeCentroid reads the face range it stores, and FillRenderOperation also needs
 * the mesh pointer.
 */
#include "program/scene/SubMesh.h"

#include "program/scene/DxError.h"
#include "program/scene/Mesh.h"
#include "program/scene/RenderSystem.h"

#include <algorithm>
#include <cstring>

namespace dx {

void SubMesh::SetUp(Mesh* mesh, const D3DXATTRIBUTERANGE& range)
{
    m_pMesh = mesh;
    m_nAttribId = range.AttribId;
    m_nFaceStart = range.FaceStart, m_nFaceCount = range.FaceCount;
    m_nVertexStart = range.VertexStart, m_nVertexCount = range.VertexCount;
    // The bone overload calls this one first and counts up from here, filling m_boneIds from slot
    // 0.
    m_nBoneCount = 0;
}

void SubMesh::SetUp(Mesh* mesh, const D3DXATTRIBUTERANGE& range, const DWORD* boneIds, uint32_t maxFaceInfluences)
{
    SetUp(mesh, range);
    const uint32_t n = std::min(maxFaceInfluences, kMaxBones);
    // Ids {5, 9, 0xFFFFFFFF, 3} keep two bones; whatever follows the empty slot is ignored.
    while (m_nBoneCount < n && boneIds[m_nBoneCount] != 0xFFFFFFFFu) {
        m_boneIds[m_nBoneCount] = boneIds[m_nBoneCount];
        ++m_nBoneCount;
    }
}

void SubMesh::ComputeCentroid(const void* vertices, uint32_t vertexCount, uint32_t stride, const void* indices,
                              uint32_t faceCount, bool wideIndices)
{
    double sum[3] = {0, 0, 0};
    const size_t first = size_t(m_nFaceStart) * 3, count = size_t(m_nFaceCount) * 3;
    // Added in 64 bits, because a 32-bit sum could wrap round and pass the test.
    if (uint64_t(m_nFaceStart) + m_nFaceCount > faceCount) DxError::_Raise(D3DERR_INVALIDCALL);
    const auto* base = static_cast<const uint8_t*>(vertices);
    for (size_t k = first; k < first + count; ++k) {
        const uint32_t v =
            wideIndices ? static_cast<const uint32_t*>(indices)[k] : static_cast<const uint16_t*>(indices)[k];
        if (v >= vertexCount) DxError::_Raise(D3DERR_INVALIDCALL);
        float p[3];
        // The position must be the first three floats of a vertex; copying bytes makes no demand
        // on the alignment of the stride.
        std::memcpy(p, base + size_t(v) * stride, sizeof p);
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
    for (int c = 0; c < 3; ++c) m_centroid[c] = count ? float(sum[c] / double(count)) : 0.0f;
}

void SubMesh::FillRenderOperation(RenderOperation& op) const
{
    // The mesh's values go in first and are then narrowed to this part: faces 10 to 13 become
    // start index 30 and 12 indices.
    m_pMesh->FillRenderOperation(op);
    op.m_nStartIndex = m_nFaceStart * 3;
    op.m_nIndexCount = m_nFaceCount * 3;
    op.m_nMinVertexIndex = m_nVertexStart;
    op.m_nVertexCount = m_nVertexCount;
    op.m_nStartVertex = 0;
    op.m_nBlendMatrixCount = m_nBoneCount;
    op.m_nWorldMatrixCount = m_nBoneCount;
}

} // namespace dx
