#pragma once
// Readers of the vehicle model files: the W61 text model, the FCE car model
// and the ".xfrm" side file of an X model. They come from outside, so every
// count and offset is checked against the file before anything is allocated,
// and a file that fails leaves the caller's lists as they were.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One corner of a model triangle, in vehicle axes (x forward, y left, z up);
// three in a row form a triangle. 32 bytes, as the meshes take them.
struct ModelVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ModelVertex) == 32);

struct ModelTriangles {
    std::vector<ModelVertex> body;  // 3 per triangle, the opaque ones first
    std::vector<ModelVertex> wheel; // 3 per triangle, the face ones first
    int32_t bodyOpaque = 0;         // body triangles before the glass ones
    int32_t wheelFace = 0;          // wheel triangles that show the wheel picture

    int32_t BodyTriangles() const { return static_cast<int32_t>(body.size() / 3); }
    int32_t WheelTriangles() const { return static_cast<int32_t>(wheel.size() / 3); }
};

enum class ModelFileError {
    None,
    CannotOpen,
    BadHeader, // W61: neither tag; FCE: another version word
    Damaged,   // counts, offsets or numbers that the file cannot hold
};

struct ModelFileResult {
    ModelFileError error = ModelFileError::None;
    std::wstring message; // what the user is told; empty when nothing is shown
    bool Ok() const { return error == ModelFileError::None; }
};

// W61 text model. The model is stretched in x and y so that its length is the
// vehicle's; the wheel is the unit cylinder textured from the picture circle.
ModelFileResult ParseW61(std::string_view text, double vehicleLength, ModelTriangles& out);
// FCE car model (version word 0x00101014). Glass triangles go after the
// opaque ones; the wheel part, if any, is moved into the unit cube.
ModelFileResult ParseFCE(std::string_view bytes, ModelTriangles& out);
// ".xfrm" side file: the three rotation angles of its first three lines.
ModelFileResult ParseXfrm(std::string_view text, std::array<float, 3>& angles);

// The same from files. A file that cannot be opened gives CannotOpen; the W61
// reader words it with the path, the FCE reader keeps quiet about it, and a
// missing side file simply means three zero angles.
ModelFileResult ReadW61File(const std::filesystem::path& file, double vehicleLength, ModelTriangles& out);
ModelFileResult ReadFCEFile(const std::filesystem::path& file, ModelTriangles& out);
ModelFileResult ReadXfrmFile(const std::filesystem::path& modelFile, std::array<float, 3>& angles);

// The wheel of a W61 model: 80 triangles around the y axis from -1 to 1, the
// two faces textured from the circle (cu, cv, cr) of the picture.
void MakeWheelCylinder(float cu, float cv, float cr, ModelTriangles& model);
// Moves and scales the wheel triangles per axis into the cube from -1 to 1.
void NormalizeWheel(std::vector<ModelVertex>& wheel);

// The picture next to a model file: the same name with ".tga", else ".jpg",
// else ".bmp"; a name whose case differs on disk is found too. Empty when none exists.
std::optional<std::filesystem::path> FindModelPicture(const std::filesystem::path& modelFile);
// The side file of an X model (".xfrm" beside it), found the same way.
std::optional<std::filesystem::path> FindXfrmFile(const std::filesystem::path& modelFile);
