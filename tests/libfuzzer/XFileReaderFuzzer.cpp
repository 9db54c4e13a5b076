// libFuzzer entry for the model file reader of the 3D helper library: each
// input is read as a model file would be. D3DXERR_INVALIDDATA is the reader's
// answer to a bad file and must leave nothing behind; every sanitizer report
// is a finding, and so is a mesh whose faces, materials or weights point
// outside its tables or whose numbers are not finite.
#include "platform/d3d/XFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename Values>
void CheckFinite(const Values& values)
{
    for (const float v : values)
        if (!std::isfinite(v)) std::abort();
}

void Check(const d3d::XFrame& frame)
{
    CheckFinite(frame.transform);
    for (const d3d::XMesh& m : frame.meshes) {
        CheckFinite(m.positions);
        CheckFinite(m.normals);
        CheckFinite(m.texCoords);
        for (const uint32_t i : m.faceIndices)
            if (i >= m.VertexCount()) std::abort();
        if (!m.faceMaterials.empty() && m.faceMaterials.size() != m.FaceCount()) std::abort();
        for (const uint32_t i : m.faceMaterials)
            if (i >= m.materials.size()) std::abort();
        for (const d3d::XSkinWeights& s : m.skinWeights) {
            if (s.weights.size() != s.vertexIndices.size()) std::abort();
            for (const uint32_t i : s.vertexIndices)
                if (i >= m.VertexCount()) std::abort();
        }
    }
    for (const d3d::XFrame& child : frame.children) Check(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3d::XFileContent content;
    if (FAILED(d3d::ParseXFile(data, size, &content))) {
        if (!content.root.children.empty() || !content.root.meshes.empty() || !content.animationSets.empty())
            std::abort();
        return 0;
    }
    Check(content.root);
    return 0;
}
