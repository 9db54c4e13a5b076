// The model files of vehicles and scenes: X files, text and binary, and the
// W61 and FCE car models. A model read holds every face index in its vertex
// table, every table as long as its count says and only finite numbers; a
// refused one keeps nothing and, from a file, says why.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/d3d/XFile.h"
#include "platform/fw/MessageService.h"
#include "program/model/vehicle/Car3DModelFiles.h"
#include "tests/program/model/vehicle/FceWriter.h"
#include "tests/program/model/vehicle/W61Model.h"
#include "tests/support/Files.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XFileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

template <typename Values>
bool AllFinite(const Values& values)
{
    for (const float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A mesh's faces, tables and materials against each other.
std::string CheckMesh(const d3d::XMesh& m)
{
    if (m.positions.size() % 3 != 0 || !AllFinite(m.positions)) return "vertex table";
    if (!m.faceStarts.empty() && (m.faceStarts.front() != 0 || m.faceStarts.back() != m.faceIndices.size()))
        return "faces and their indices disagree";
    for (size_t f = 1; f < m.faceStarts.size(); ++f)
        if (m.faceStarts[f] < m.faceStarts[f - 1]) return "face starts go back";
    for (const uint32_t i : m.faceIndices)
        if (i >= m.VertexCount()) return "face index beyond the vertices";
    if (m.normals.size() % 3 != 0 || !AllFinite(m.normals)) return "normal table";
    if (!m.normals.empty() && m.normalFaceIndices.size() != m.faceIndices.size()) return "normal faces";
    for (const uint32_t i : m.normalFaceIndices)
        if (i >= m.normals.size() / 3) return "normal index beyond the normals";
    if (!m.texCoords.empty() && (m.texCoords.size() != 2 * size_t(m.VertexCount()) || !AllFinite(m.texCoords)))
        return "texture coordinates";
    if (!m.colors.empty() && m.colors.size() != m.VertexCount()) return "vertex colours";
    if (!m.faceMaterials.empty() && m.faceMaterials.size() != m.FaceCount()) return "face materials";
    for (const uint32_t i : m.faceMaterials)
        if (i >= m.materials.size()) return "material index beyond the list";
    for (const d3d::XMaterial& mat : m.materials)
        if (!AllFinite(mat.diffuse) || !std::isfinite(mat.power) || !AllFinite(mat.specular) ||
            !AllFinite(mat.emissive))
            return "material value";
    for (const d3d::XSkinWeights& s : m.skinWeights) {
        if (s.weights.size() != s.vertexIndices.size()) return "weights and their vertices";
        for (const uint32_t i : s.vertexIndices)
            if (i >= m.VertexCount()) return "weighted vertex beyond the vertices";
        if (!AllFinite(s.weights) || !AllFinite(s.matrixOffset)) return "skin value";
    }
    return {};
}

std::string CheckFrame(const d3d::XFrame& frame)
{
    if (!AllFinite(frame.transform)) return "frame matrix";
    for (const d3d::XMesh& m : frame.meshes)
        if (std::string fault = CheckMesh(m); !fault.empty()) return fault;
    for (const d3d::XFrame& child : frame.children)
        if (std::string fault = CheckFrame(child); !fault.empty()) return fault;
    return {};
}

size_t KeyWidth(d3d::XKeyType type)
{
    switch (type) {
    case d3d::XKeyType::Rotation: return 4;
    case d3d::XKeyType::Scale:
    case d3d::XKeyType::Position: return 3;
    case d3d::XKeyType::Matrix: return 16;
    }
    return 0;
}

TEST(Fuzz, XFiles)
{
    // A skinned, animated triangle with normals, texture coordinates, colours and a material.
    const std::string animated = test_support::ReadFile(test_support::TestDataDir() / "xfile" / "animated.x");
    ASSERT_FALSE(animated.empty());
    const std::vector<std::string> valid = {test_support::kCubeText, animated, test_support::CubeBinary(false),
                                            test_support::CubeBinary(true)};
    const auto check = [](const std::string& bytes) -> std::string {
        d3d::XFileContent content;
        const HRESULT hr = d3d::ParseXFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &content);
        if (FAILED(hr)) {
            if (hr != D3DXERR_INVALIDDATA) return "refused with another code";
            const bool empty =
                content.root.children.empty() && content.root.meshes.empty() && content.animationSets.empty();
            return empty ? "" : "a refused file kept its frames";
        }
        if (std::string fault = CheckFrame(content.root); !fault.empty()) return fault;
        for (const d3d::XAnimationSet& set : content.animationSets)
            for (const d3d::XAnimation& a : set.animations)
                for (const d3d::XAnimationKey& k : a.keys)
                    if (k.values.size() != k.times.size() * KeyWidth(k.type) || !AllFinite(k.values))
                        return "animation keys";
        return {};
    };
    fuzz::Run("X files", valid, check, fuzz::SettingsFor(800));
}

std::string CheckTriangles(const ModelTriangles& m)
{
    if (m.body.size() % 3 != 0 || m.wheel.size() % 3 != 0) return "a triangle cut short";
    if (m.bodyOpaque < 0 || m.bodyOpaque > m.BodyTriangles()) return "opaque count beyond the body";
    if (m.wheelFace < 0 || m.wheelFace > m.WheelTriangles()) return "face count beyond the wheel";
    for (const auto* list : {&m.body, &m.wheel})
        for (const ModelVertex& v : *list)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.nx) ||
                !std::isfinite(v.ny) || !std::isfinite(v.nz) || !std::isfinite(v.u) || !std::isfinite(v.v))
                return "a corner that is no number";
    return {};
}

// Reads the case with read into a model that holds one triangle already.
template <typename Read>
fuzz::Check ModelCheck(const test_support::TempFolder& dir, const char* name, Read read)
{
    return [&dir, name, read](const std::string& bytes) -> std::string {
        dir.Write(name, bytes);
        fw::ScopedRecordingMessages messages;
        ModelTriangles model;
        model.body.resize(3);
        model.bodyOpaque = 1;
        const ModelFileResult result = read(dir / name, model);
        if (!result.Ok()) {
            if (model.body.size() != 3 || model.bodyOpaque != 1 || !model.wheel.empty())
                return "a refused file changed the model";
            return messages.service.shown.empty() ? "refused without a message" : "";
        }
        return CheckTriangles(model);
    };
}

TEST(Fuzz, CarModelFiles)
{
    test_support::TempFolder dir;
    test_vehicle::FceWriter plain = test_vehicle::SmallCar();
    plain.normals = plain.vertices;
    const std::vector<std::string> w61 = {test_vehicle::W61Model(), "V61CAR\r\n" + test_vehicle::W61Model().substr(7)};
    const std::vector<std::string> fce = {test_vehicle::SmallCar().Bytes(), plain.Bytes()};
    fuzz::Run("W61 models", w61,
              ModelCheck(dir, "case.w61",
                         [](const std::filesystem::path& f, ModelTriangles& m) { return ReadW61File(f, 4.5, m); }),
              fuzz::SettingsFor(300));
    fuzz::Run("FCE models", fce,
              ModelCheck(dir, "case.fce",
                         [](const std::filesystem::path& f, ModelTriangles& m) { return ReadFCEFile(f, m); }),
              fuzz::SettingsFor(300));
}

} // namespace
