#pragma once
// The fixed-function pipeline as a small set of GLSL programs: the states that
// change the code form a key, each key's program is compiled once and kept.
#include "platform/d3d/GLHeaders.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace d3d::gl {

inline constexpr int kStages = 8;
inline constexpr int kLights = 8;

// Vertex attribute locations of the programs.
enum Attribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kColour0 = 2,
    kColour1 = 3,
    kPointSize = 4,
    kBlendWeight = 5,
    kBlendIndices = 6,
    kFog = 7,
    kTexCoord0 = 8,
};

struct StageKey {
    uint8_t colourOp = 0, alphaOp = 0;
    uint8_t colourArg[3] = {}, alphaArg[3] = {};
    // 0 no texture, 1 2D, 2 cube, 3 volume.
    uint8_t textureKind = 0;
    // Coordinate set, generation (TCI >> 16), transform count, projected.
    uint8_t coordSet = 0, coordGen = 0, transformCount = 0, projected = 0;
};

struct ProgramKey {
    uint8_t transformed = 0;
    uint8_t hasNormal = 0, hasColour0 = 0, hasColour1 = 0, hasPointSize = 0;
    uint8_t coordSize[kStages] = {};
    uint8_t lighting = 0, normalize = 0, localViewer = 0, specular = 0;
    // The enabled lights in order: 0 none, else the light type.
    uint8_t lightTypes[kLights] = {};
    uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    // 0 none; table fog 1..3 (exp, exp2, linear); vertex fog 5..7; 4 vertex fog from the specular alpha.
    uint8_t fog = 0, rangeFog = 0;
    // 0 no alpha test, else the comparison.
    uint8_t alphaFunc = 0;
    uint8_t flat = 0, pointSprite = 0, pointScale = 0;
    // Points are drawn (a point list or the point fill mode): only then the size is written.
    uint8_t points = 0;
    StageKey stages[kStages];

    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof(*this)); }
};
static_assert(std::is_trivially_copyable_v<ProgramKey>);

// Groups of uniforms, each with a version that programs compare with theirs.
enum UniformGroup {
    kTransformGroup,
    kViewportGroup,
    kLightGroup,
    kMaterialGroup,
    kFogGroup,
    kPixelGroup,
    kTextureMatrixGroup,
    kPointGroup,
    kGroups
};

// Uniform locations of one program.
struct ProgramUniforms {
    GLint worldView, worldViewProjection, normalMatrix, viewport, depthRange;
    GLint lightCount, lightDiffuse, lightSpecular, lightAmbient, lightPosition, lightDirection, lightAttenuation,
        lightSpot;
    GLint materialDiffuse, materialAmbient, materialSpecular, materialEmissive, materialPower, ambient;
    GLint fog, fogColour, textureFactor, alphaReference, point;
    GLint textureMatrix[kStages];
    GLint sampler[kStages];
};

// The program of one stage, made for one text and shared by every key that
// makes the same text: GL keeps a stage bound while only the other changes,
// and changing the pixel stage costs the software rasteriser more than a
// small draw.
struct Program {
    GLuint name = 0;
    ProgramUniforms uniforms{};
    // The versions of the device's uniform groups this program holds.
    std::array<uint64_t, kGroups> versions{};
    // A bit per uniform group the stage reads.
    uint32_t groups = 0;
    ~Program();
};

// The stages a key draws with.
struct ProgramStages {
    Program* vertex = nullptr;
    Program* fragment = nullptr;
};

// Builds the GLSL of a key; the text is the program's whole definition.
std::string VertexShaderOf(const ProgramKey& key);
std::string FragmentShaderOf(const ProgramKey& key);

class ProgramCache {
public:
    // The stages of the key, each compiled the first time its text comes;
    // null when GL refuses one.
    const ProgramStages* Get(const ProgramKey& key, std::string* log = nullptr);
    size_t Size() const { return m_programs.size(); }

private:
    Program* Stage(GLenum type, const std::string& text, std::string* log);

    std::unordered_map<std::string, ProgramStages> m_programs;
    std::unordered_map<std::string, std::unique_ptr<Program>> m_stages; // by their text
};

} // namespace d3d::gl
