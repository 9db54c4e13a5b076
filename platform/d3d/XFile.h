#pragma once
// Model files in the X format, text ("txt ") and binary ("bin "), read into
// plain records: frames with their matrices and meshes, materials, skin
// weights and key-framed animations. Model files come from outside: every
// count and index is checked against the values that remain and the tables it
// indexes before anything is allocated, and a bad file gives
// D3DXERR_INVALIDDATA with nothing kept. Compressed files are refused.
#include "platform/d3d/D3D9Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d {

using XMatrix = std::array<float, 16>; // row by row, Direct3D's row-vector convention

struct XMaterial {
    std::string name;
    std::array<float, 4> diffuse{}; // r, g, b, a
    float power = 0;
    std::array<float, 3> specular{};
    std::array<float, 3> emissive{};
    std::string textureFilename; // as written; may be a Windows path
};

struct XSkinWeights {
    std::string transformNodeName;
    std::vector<uint32_t> vertexIndices;
    std::vector<float> weights;
    XMatrix matrixOffset{};
};

struct XMesh {
    std::string name;
    std::vector<float> positions; // x, y, z per vertex
    // Polygons: face f uses faceIndices[faceStarts[f] .. faceStarts[f + 1]).
    std::vector<uint32_t> faceStarts;
    std::vector<uint32_t> faceIndices;
    // Normals with their own faces of the same shape; empty when the file has none.
    std::vector<float> normals;
    std::vector<uint32_t> normalFaceIndices;
    std::vector<float> texCoords;        // u, v per vertex; empty when none
    std::vector<uint32_t> colors;        // A8R8G8B8 per vertex; empty when none
    std::vector<uint32_t> faceMaterials; // one per face; empty without a material list
    std::vector<XMaterial> materials;
    bool hasSkinHeader = false;
    uint16_t maxSkinWeightsPerVertex = 0, maxSkinWeightsPerFace = 0, bones = 0;
    std::vector<XSkinWeights> skinWeights;

    uint32_t VertexCount() const { return uint32_t(positions.size() / 3); }
    uint32_t FaceCount() const { return faceStarts.empty() ? 0 : uint32_t(faceStarts.size() - 1); }
};

struct XFrame {
    std::string name;
    XMatrix transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<XMesh> meshes;
    std::vector<XFrame> children;
};

enum class XKeyType : uint32_t { Rotation = 0, Scale = 1, Position = 2, Matrix = 4 };

struct XAnimationKey {
    XKeyType type = XKeyType::Rotation;
    std::vector<uint32_t> times;
    // 4 (w, x, y, z as written), 3 or 16 values per key by the type.
    std::vector<float> values;
};

struct XAnimation {
    std::string name;
    std::string frameName; // the frame it drives
    std::vector<XAnimationKey> keys;
    bool closed = true; // AnimationOptions: 1 closed (the default), 0 open
    bool splinePositions = false;
};

struct XAnimationSet {
    std::string name;
    std::vector<XAnimation> animations;
};

struct XFileContent {
    // Unnamed; holds the file's top-level frames and the meshes outside any frame.
    XFrame root;
    std::vector<XAnimationSet> animationSets;
    uint32_t ticksPerSecond = 0; // 0 when the file does not say
};

HRESULT ParseXFile(const uint8_t* data, size_t size, XFileContent* out);
// HRESULT_FILE_NOT_FOUND when there is no such file.
HRESULT ReadXFile(const std::wstring& path, XFileContent* out);

} // namespace d3d
