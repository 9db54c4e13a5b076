/*
 * Turns a fixed-function state key into GLSL for a vertex and a fragment stage, then compiles and
 * caches the result. ProgramCache::Get looks the key up by its bytes; on a miss it has both texts
 * written and hands them to Stage, which returns a separable program. Stage caches by text, so
 * keys that differ in one stage still share the program of the other. The two generators never see
 * each other's output: they agree on the values passed between stages because both apply the same
 * tests to the same key.
 */
#include "platform/d3d/GLFixedFunction.h"

#include "platform/d3d/D3D9States.h"

#include <initializer_list>
#include <sstream>

namespace d3d::gl {

namespace {

const char* kCommon = "#version 450 compatibility\n";

std::string Source(uint8_t source, const char* material, const ProgramKey& k)
{
    // A material source names a vertex colour the vertex may not have: then the material holds.
    if (source == D3DMCS_COLOR1 && k.hasColour0) return "a_colour0";
    if (source == D3DMCS_COLOR2 && k.hasColour1) return "a_colour1";
    return material;
}

// Stages before the first disabled one; only they get coordinates.
int ActiveStages(const ProgramKey& k)
{
    // Counting stops at the first gap, and a zero operation ends the chain like a disabled one.
    // Operations MODULATE, DISABLE, ADD give 1: the third stage is ignored.
    int n = 0;
    while (n < kStages && k.stages[n].colourOp != 0 && k.stages[n].colourOp != D3DTOP_DISABLE) ++n;
    return n;
}

// Whether the pixels read the specular colour.
bool UsesSpecular(const ProgramKey& k)
{
    // The specular add after the last stage reads v_colour1 even if no stage names it.
    if (k.specular) return true;
    // The mask strips the complement and alpha-replicate flags, so a modified specular argument is
    // found too. Arguments count even when the stage's operation ignores them, which at worst
    // passes a colour nobody reads.
    for (int i = 0; i < ActiveStages(k); ++i)
        for (int a = 0; a < 3; ++a)
            if ((k.stages[i].colourArg[a] & D3DTA_SELECTMASK) == D3DTA_SPECULAR ||
                (k.stages[i].alphaArg[a] & D3DTA_SELECTMASK) == D3DTA_SPECULAR)
                return true;
    return false;
}

} // namespace

// Writes the vertex stage as text in a fixed order: inputs, uniforms, outputs, position, colours,
// fog, texture coordinates, point size. Later blocks read the GLSL locals of earlier ones (eye, N,
// w, c1), so the blocks can't be reordered freely.
std::string VertexShaderOf(const ProgramKey& k)
{
    std::ostringstream s;
    s << kCommon;
    // These locations are a contract with whoever sets up the vertex arrays. Texture coordinate
    // sets follow from kTexCoord0, one location per set.
    s << "layout(location = 0) in vec4 a_position;\n"
         "layout(location = 1) in vec3 a_normal;\n"
         "layout(location = 2) in vec4 a_colour0;\n"
         "layout(location = 3) in vec4 a_colour1;\n"
         "layout(location = 4) in float a_pointSize;\n";
    for (int i = 0; i < kStages; ++i)
        if (k.coordSize[i]) s << "layout(location = " << (kTexCoord0 + i) << ") in vec4 a_tex" << i << ";\n";
    // The whole list is declared whatever the key says. Uniforms that main doesn't use become
    // inactive and get location -1, which is how Stage learns what the program needs. The arrays
    // have 8 elements, so kLights and kStages must not exceed 8.
    s << "uniform mat4 u_worldView, u_worldViewProjection;\n"
         "uniform mat3 u_normalMatrix;\n"
         "uniform vec4 u_viewport;\n"
         "uniform vec2 u_depthRange;\n"
         "uniform int u_lightCount;\n"
         "uniform vec4 u_lightDiffuse[8], u_lightSpecular[8], u_lightAmbient[8], u_lightPosition[8],"
         " u_lightDirection[8], u_lightAttenuation[8];\n"
         "uniform vec2 u_lightSpot[8];\n"
         "uniform vec4 u_materialDiffuse, u_materialAmbient, u_materialSpecular, u_materialEmissive, u_ambient;\n"
         "uniform float u_materialPower;\n"
         "uniform vec4 u_fog;\n"
         "uniform vec4 u_point[2];\n"
         "uniform mat4 u_textureMatrix[8];\n";
    // Flat shading applies to the colours alone; texture coordinates and fog are still
    // interpolated.
    const char* flat = k.flat ? "flat " : "";
    s << flat << "out vec4 v_colour0;\n";
    if (UsesSpecular(k)) s << flat << "out vec4 v_colour1;\n";
    const int stages = ActiveStages(k);
    // FragmentShaderOf declares its inputs under the same condition. The stages are linked
    // separately, so a mismatch would not show up as a link error.
    for (int i = 0; i < stages; ++i)
        if (k.stages[i].textureKind) s << "out vec4 v_tex" << i << ";\n";
    if (k.fog) s << "out float v_fog;\n";
    s << "void main() {\n";
    // For these vertices a_position.w is a reciprocal, so 0.5 gives w = 2. Position and depth are
    // multiplied by w because GL divides by it again, while the other outputs get
    // perspective-correct interpolation. With a viewport at 0 and 640 wide, x = 320 gives (320.492
    // / 640) * 2 - 1, about 0.0015. Depth is mapped back from u_depthRange: 0.25 in a range of 0
    // to 0.5 becomes 0.5.
    if (k.transformed) {
        // Screen positions: Direct3D 9 puts pixel centres on whole coordinates.
        // The shift a little short of half a pixel makes edges through pixel
        // centres take the top and left pixels, as Direct3D's fill rule does.
        s << "  float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n"
             "  const float hp = 0.5 - 1.0 / 128.0;\n"
             "  vec2 ndc = vec2((a_position.x + hp - u_viewport.x) / u_viewport.z * 2.0 - 1.0,\n"
             "                  1.0 - (a_position.y + hp - u_viewport.y) / u_viewport.w * 2.0);\n"
             "  float range = u_depthRange.y - u_depthRange.x;\n"
             "  float z = range != 0.0 ? (a_position.z - u_depthRange.x) / range : a_position.z;\n"
             "  gl_Position = vec4(ndc * w, z * w, w);\n"
             "  vec3 eye = vec3(0.0, 0.0, w);\n"
             "  vec3 N = vec3(0.0, 0.0, -1.0);\n";
    } else {
        s << "  vec4 p = vec4(a_position.xyz, 1.0);\n"
             "  gl_Position = u_worldViewProjection * p;\n"
             "  vec3 eye = (u_worldView * p).xyz;\n";
        if (k.hasNormal) {
            s << "  vec3 N = u_normalMatrix * a_normal;\n";
            if (k.normalize) s << "  N = normalize(N);\n";
        } else {
            // A zero normal makes each dot(N, L) zero, so lit vertices without normals keep just
            // their emissive and ambient parts.
            s << "  vec3 N = vec3(0.0);\n";
        }
    }
    // Defaults for absent colours: white diffuse, black specular. They reach the output when
    // lighting is skipped; otherwise the lighting block reads the attributes through Source and
    // overwrites c0 and c1.
    s << "  vec4 c0 = " << (k.hasColour0 ? "a_colour0" : "vec4(1.0)") << ";\n";
    s << "  vec4 c1 = " << (k.hasColour1 ? "a_colour1" : "vec4(0.0)") << ";\n";
    if (k.lighting && !k.transformed) {
        s << "  vec4 md = " << Source(k.diffuseSource, "u_materialDiffuse", k) << ";\n";
        s << "  vec4 ma = " << Source(k.ambientSource, "u_materialAmbient", k) << ";\n";
        s << "  vec4 ms = " << Source(k.specularSource, "u_materialSpecular", k) << ";\n";
        s << "  vec4 me = " << Source(k.emissiveSource, "u_materialEmissive", k) << ";\n";
        // V points from the vertex to the viewer. Eye space looks along +z, so a viewer at
        // infinity is the constant -z direction, while a local viewer at the origin needs a
        // direction per vertex.
        s << "  vec3 V = " << (k.localViewer ? "-normalize(eye)" : "vec3(0.0, 0.0, -1.0)") << ";\n";
        s << "  vec3 ds = vec3(0.0), ss = vec3(0.0), as = vec3(0.0);\n";
        // One block per light, written for its type.
        for (int i = 0; i < kLights && k.lightTypes[i]; ++i) {
            // Type 3 has a direction but no position, type 2 is a spot light, and other non-zero
            // types are plain point lights. The loop ends at the first zero type, so lights must
            // be packed from index 0.
            const int type = k.lightTypes[i];
            std::string n = "[";
            // A single character is enough for the index because there are at most 8 lights.
            n += char('0' + i);
            n += ']';
            s << "  {\n    vec3 L;\n    float att = 1.0;\n";
            if (type == 3) {
                s << "    L = -u_lightDirection" << n << ".xyz;\n";
            } else {
                // Attenuation holds the constant, linear and quadratic factors in xyz; the light's
                // range sits in the w of its direction. Factors (1, 0, 0.25) at distance 2 give
                // den = 2 and att = 0.5. A vertex at the light's own position gets a fixed L
                // instead of a division by zero.
                s << "    vec3 d = u_lightPosition" << n
                  << ".xyz - eye;\n"
                     "    float dist = length(d);\n"
                     "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
                     "    vec4 a = u_lightAttenuation"
                  << n
                  << ";\n"
                     "    float den = a.x + a.y * dist + a.z * dist * dist;\n"
                     "    att = dist > u_lightDirection"
                  << n << ".w ? 0.0 : den > 0.0 ? 1.0 / den : 1.0;\n";
                // rho is the cosine of the angle off the spot's axis; sp.x and sp.y are the
                // cosines of the inner and outer cone. With sp = (0.9, 0.7), rho = 0.8 and a
                // falloff of 1, the light is halved. The divisor can't be zero, because that
                // branch needs sp.y < rho < sp.x.
                if (type == 2)
                    s << "    float rho = dot(-u_lightDirection" << n
                      << ".xyz, L);\n"
                         "    vec2 sp = u_lightSpot"
                      << n
                      << ";\n"
                         "    if (rho <= sp.y) att = 0.0;\n"
                         "    else if (rho < sp.x) att *= pow((rho - sp.y) / (sp.x - sp.y), a.w);\n";
            }
            // Ambient light fades with distance and cone but ignores the angle to the surface.
            s << "    as += att * u_lightAmbient" << n
              << ".rgb;\n"
                 "    float nl = max(dot(N, L), 0.0);\n"
                 "    ds += att * nl * u_lightDiffuse"
              << n << ".rgb;\n";
            // The nl test keeps highlights off surfaces turned away from the light. The nh test
            // keeps pow away from a zero base, which GLSL leaves undefined when the exponent is
            // zero.
            if (k.specular)
                s << "    vec3 H = normalize(L + V);\n"
                     "    float nh = max(dot(N, H), 0.0);\n"
                     "    if (nl > 0.0 && nh > 0.0) ss += att * pow(nh, u_materialPower) * u_lightSpecular"
                  << n << ".rgb;\n";
            s << "  }\n";
        }
        // Lights add to colour only: alpha comes straight from the diffuse and specular sources.
        s << "  c0 = vec4(me.rgb + ma.rgb * (u_ambient.rgb + as) + md.rgb * ds, md.a);\n"
             "  c1 = vec4(ms.rgb * ss, ms.a);\n";
    }
    // Clamping happens per vertex, before interpolation, so an overbright vertex doesn't spread
    // its excess across the triangle.
    s << "  v_colour0 = clamp(c0, 0.0, 1.0);\n";
    if (UsesSpecular(k)) s << "  v_colour1 = clamp(c1, 0.0, 1.0);\n";
    // Fog: vertex fog gives the factor, table fog the depth it is taken from.
    const int fog = k.fog;
    // Values 1 to 3 are the D3DFOG modes evaluated per pixel, 4 takes the factor from the specular
    // alpha, and 5 to 7 are the same three modes plus 4, evaluated here. For 1 to 3, u_fog.w
    // chooses between z and w as the depth.
    if (fog >= 1 && fog <= 3) {
        if (k.transformed)
            s << "  v_fog = u_fog.w != 0.0 ? a_position.z : w;\n";
        else
            s << "  v_fog = u_fog.w != 0.0 ? gl_Position.z / gl_Position.w : gl_Position.w;\n";
    } else if (fog == 4) {
        s << "  v_fog = c1.a;\n";
    } else if (fog >= 5) {
        // u_fog holds start, end and density in xyz, and a factor of 1 means no fog. Linear fog
        // from 10 to 50 at distance 30 gives (50 - 30) / 40 = 0.5.
        s << "  float fd = " << (k.rangeFog ? "length(eye)" : "abs(eye.z)") << ";\n";
        if (fog == 5 + 2) // linear
            s << "  v_fog = clamp((u_fog.y - fd) / (u_fog.y - u_fog.x), 0.0, 1.0);\n";
        else if (fog == 5)
            s << "  v_fog = clamp(exp(-fd * u_fog.z), 0.0, 1.0);\n";
        else
            s << "  v_fog = clamp(exp(-(fd * u_fog.z) * (fd * u_fog.z)), 0.0, 1.0);\n";
    }
    // Texture coordinates per stage that samples.
    for (int i = 0; i < stages; ++i) {
        const StageKey& st = k.stages[i];
        if (!st.textureKind) continue;
        // The braces give each stage its own scope, so t, E, R and m can be declared again by the
        // next one.
        s << "  {\n    vec4 t;\n";
        // Generated coordinates: 1 is the eye-space normal, 2 the eye-space position, 3 the
        // reflection vector, 4 a sphere map. Anything else reads a coordinate set of the vertex.
        switch (st.coordGen) {
        case 1: s << "    t = vec4(N, 1.0);\n"; break;
        case 2: s << "    t = vec4(eye, 1.0);\n"; break;
        case 3: s << "    vec3 E = -normalize(eye);\n    t = vec4(2.0 * dot(N, E) * N - E, 1.0);\n"; break;
        case 4:
            // The sphere map packs the reflection into 0 to 1: R = (0, 0, 1) gives m = 4 and lands
            // in the centre, (0.5, 0.5).
            s << "    vec3 E = -normalize(eye);\n    vec3 R = 2.0 * dot(N, E) * N - E;\n"
                 "    float m = 2.0 * sqrt(R.x * R.x + R.y * R.y + (R.z + 1.0) * (R.z + 1.0));\n"
                 "    t = vec4(R.x / m + 0.5, -R.y / m + 0.5, 0.0, 1.0);\n";
            break;
        default: {
            const int set = st.coordSet;
            // A set number past the last stage counts as absent, which keeps the array access in
            // range.
            const int size = set < kStages ? k.coordSize[set] : 0;
            if (!size) {
                s << "    t = vec4(0.0, 0.0, 0.0, 1.0);\n";
            } else {
                // Missing components: 1 right after the given ones, as the interface extends them.
                static const char* pad[5] = {"", "vec4(%.x, 1.0, 0.0, 0.0)", "vec4(%.xy, 1.0, 0.0)", "vec4(%.xyz, 1.0)",
                                             "%"};
                // The percent sign stands for the attribute name: size 2 of set 0 becomes
                // vec4(a_tex0.xy, 1.0, 0.0). The 1 in z lets the third column of a texture matrix
                // move 2D coordinates.
                std::string e = pad[size];
                e.replace(e.find('%'), 1, "a_tex" + std::to_string(set));
                s << "    t = " << e << ";\n";
            }
        }
        }
        // Just whether the count is zero matters here; its value picks the divisor for projected
        // textures in FragmentShaderOf.
        if (st.transformCount) s << "    t = u_textureMatrix[" << i << "] * t;\n";
        s << "    v_tex" << i << " = t;\n  }\n";
    }
    // u_point[0] packs size, minimum, maximum and scale; u_point[1] holds the distance factors.
    // Factors (0, 0, 1) at distance 2 multiply the size by 0.5. The lower bound of 1e-12 avoids a
    // division by zero when the factors are all zero.
    if (k.points) {
        if (k.hasPointSize)
            s << "  float ps = a_pointSize;\n";
        else
            s << "  float ps = u_point[0].x;\n";
        if (k.pointScale && !k.transformed)
            s << "  float de = length(eye);\n"
                 "  vec3 abc = u_point[1].xyz;\n"
                 "  ps = u_point[0].w * ps * sqrt(1.0 / max(abc.x + abc.y * de + abc.z * de * de, 1e-12));\n";
        s << "  gl_PointSize = clamp(ps, u_point[0].y, u_point[0].z);\n";
    }
    s << "}\n";
    return s.str();
}

namespace {

// Builds the GLSL for one stage argument. Alpha replication is applied before the complement, and
// the channel suffix comes last: a complemented, replicated texture in stage 1 gives (vec4(1.0) -
// vec4(tex1.a)).rgb. The result is a single term, so Operation can join it to others without more
// brackets.
std::string Arg(uint8_t arg, int stage, bool alpha)
{
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "v_colour0"; break;
    case D3DTA_CURRENT: v = "cur"; break;
    case D3DTA_TEXTURE: v = "tex" + std::to_string(stage); break;
    case D3DTA_SPECULAR: v = "v_colour1"; break;
    case D3DTA_TEMP: v = "temp"; break;
    default: v = "u_textureFactor"; break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) v = "vec4(" + v + ".a)";
    if (arg & D3DTA_COMPLEMENT) v = "(vec4(1.0) - " + v + ")";
    return v + (alpha ? ".a" : ".rgb");
}

// One stage operation on the colour (.rgb) or alpha (.a) channel.
std::string Operation(uint8_t op, const uint8_t* args, int stage, bool alpha)
{
    // args[0] is the third argument, read by MULTIPLYADD and LERP; the two usual ones are args[1]
    // and args[2].
    const std::string a1 = Arg(args[1], stage, alpha), a2 = Arg(args[2], stage, alpha), a0 = Arg(args[0], stage, alpha);
    const std::string ch = alpha ? ".a" : ".rgb";
    const std::string t = "tex" + std::to_string(stage);
    // f is the weight of the first argument: 1 yields a1, 0 yields a2.
    auto blend = [&](const std::string& f) { return "mix(" + a2 + ", " + a1 + ", " + f + ")"; };
    // The colour-only operations read whole arguments.
    auto full = [&](uint8_t a) {
        // Dropping the four characters of ".rgb" leaves the vec4 expression, so the caller can
        // pick colour and alpha from the same argument.
        std::string s = Arg(a, stage, false);
        return s.substr(0, s.size() - 4);
    };
    switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    // Results may leave the range 0 to 1 here; FragmentShaderOf clamps after each stage.
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA: return blend("v_colour0.a");
    case D3DTOP_BLENDTEXTUREALPHA: return blend(t + ".a");
    case D3DTOP_BLENDFACTORALPHA: return blend("u_textureFactor.a");
    // The first argument is added unscaled, as its colour is taken to be multiplied by alpha
    // already.
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + t + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return blend("cur.a");
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        if (alpha) return a1;
        return full(args[1]) + ".rgb + " + full(args[1]) + ".a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        if (alpha) return a1;
        return full(args[1]) + ".rgb * " + a2 + " + " + full(args[1]) + ".a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        if (alpha) return a1;
        return "(1.0 - " + full(args[1]) + ".a) * " + a2 + " + " + full(args[1]) + ".rgb";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        if (alpha) return a1;
        return "(vec3(1.0) - " + full(args[1]) + ".rgb) * " + a2 + " + " + full(args[1]) + ".a";
    case D3DTOP_DOTPRODUCT3: {
        // Arguments are expanded from 0..1 to -1..1 before the dot product, so a component of 0.5
        // counts as zero.
        const std::string d = "dot(" + full(args[1]) + ".rgb * 2.0 - 1.0, " + full(args[2]) + ".rgb * 2.0 - 1.0)";
        return alpha ? d : "vec3(" + d + ")";
    }
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
    // An operation not listed above passes the current value through unchanged.
    default: return alpha ? "cur.a" : "cur.rgb";
    }
}

// The text refers to a and r, which FragmentShaderOf must declare just before using it.
const char* Comparison(uint8_t func)
{
    switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < r";
    case D3DCMP_EQUAL: return "a == r";
    case D3DCMP_LESSEQUAL: return "a <= r";
    case D3DCMP_GREATER: return "a > r";
    case D3DCMP_NOTEQUAL: return "a != r";
    case D3DCMP_GREATEREQUAL: return "a >= r";
    default: return "true";
    }
}

} // namespace

// Writes the fragment stage: the texture stages run in order on cur, then come specular, alpha
// test and fog. The alpha test thus sees the final stage alpha, and fog covers the specular
// highlight as well.
std::string FragmentShaderOf(const ProgramKey& k)
{
    std::ostringstream s;
    s << kCommon;
    const char* flat = k.flat ? "flat " : "";
    s << flat << "in vec4 v_colour0;\n";
    if (UsesSpecular(k)) s << flat << "in vec4 v_colour1;\n";
    const int stages = ActiveStages(k);
    for (int i = 0; i < stages; ++i)
        if (k.stages[i].textureKind) s << "in vec4 v_tex" << i << ";\n";
    if (k.fog) s << "in float v_fog;\n";
    s << "uniform vec4 u_textureFactor, u_fogColour, u_fog;\nuniform float u_alphaReference;\n";
    static const char* samplers[4] = {"", "sampler2D", "samplerCube", "sampler3D"};
    for (int i = 0; i < kStages; ++i)
        if (k.stages[i].textureKind) s << "uniform " << samplers[k.stages[i].textureKind] << " u_tex" << i << ";\n";
    s << "layout(location = 0) out vec4 o_colour;\n";
    // Starting cur from the diffuse colour means a first stage that reads CURRENT gets the vertex
    // colour, and with no active stage that colour goes straight on.
    s << "void main() {\n  vec4 cur = v_colour0;\n  vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < stages; ++i) {
        const StageKey& st = k.stages[i];
        s << "  {\n";
        if (st.textureKind) s << "    vec4 t = v_tex" << i << ";\n";
        if (st.textureKind && st.projected) {
            // The divisor is the last component the texture transform produces: z for a count of
            // 3, w when there is no transform. With a count of 3, (2, 4, 2) samples at (1, 2).
            const int c = st.transformCount ? st.transformCount : 4;
            static const char* last[5] = {"w", "x", "y", "z", "w"};
            s << "    t /= t." << last[c] << ";\n";
        }
        // This follows the projection so that the point's own coordinates replace t undivided.
        if (k.pointSprite && st.textureKind) s << "    t = vec4(gl_PointCoord, 0.0, 1.0);\n";
        switch (st.textureKind) {
        case 1: s << "    vec4 tex" << i << " = texture(u_tex" << i << ", t.xy);\n"; break;
        case 2:
        case 3: s << "    vec4 tex" << i << " = texture(u_tex" << i << ", t.xyz);\n"; break;
        // A stage without a texture reads white, so modulating by it changes nothing.
        default: s << "    vec4 tex" << i << " = vec4(1.0);\n"; break;
        }
        // Colour and alpha go into separate locals because both must read the cur of the previous
        // stage; it is replaced once both are known.
        s << "    vec3 rgb = " << Operation(st.colourOp, st.colourArg, i, false) << ";\n";
        if (st.alphaOp == 0 || st.alphaOp == D3DTOP_DISABLE)
            s << "    float alpha = cur.a;\n";
        else
            s << "    float alpha = " << Operation(st.alphaOp, st.alphaArg, i, true) << ";\n";
        s << "    cur = clamp(vec4(rgb, alpha), 0.0, 1.0);\n  }\n";
    }
    if (k.specular) s << "  cur.rgb = clamp(cur.rgb + v_colour1.rgb, 0.0, 1.0);\n";
    // Rounding matters for the equality tests: an alpha of 0.5 becomes floor(127.5 + 0.5) = 128.
    // The reference must therefore be supplied on the 0 to 255 scale.
    if (k.alphaFunc) {
        // The reference and the colour compared as 8-bit numbers.
        s << "  float a = floor(cur.a * 255.0 + 0.5), r = u_alphaReference;\n";
        s << "  if (!(" << Comparison(k.alphaFunc) << ")) discard;\n";
    }
    if (k.fog >= 1 && k.fog <= 3) {
        s << "  float d = v_fog, f;\n";
        if (k.fog == D3DFOG_LINEAR)
            s << "  f = (u_fog.y - d) / (u_fog.y - u_fog.x);\n";
        else if (k.fog == D3DFOG_EXP)
            s << "  f = exp(-d * u_fog.z);\n";
        else
            s << "  f = exp(-(d * u_fog.z) * (d * u_fog.z));\n";
        // A factor of 1 keeps the pixel and 0 gives pure fog colour. Alpha is left alone, so
        // blending isn't affected by fog.
        s << "  cur.rgb = mix(u_fogColour.rgb, cur.rgb, clamp(f, 0.0, 1.0));\n";
    } else if (k.fog >= 4) {
        s << "  cur.rgb = mix(u_fogColour.rgb, cur.rgb, clamp(v_fog, 0.0, 1.0));\n";
    }
    s << "  o_colour = cur;\n}\n";
    return s.str();
}

// Deletes the GL program, so the GL context must still be current when the owning cache goes away.
Program::~Program()
{
    if (name) glDeleteProgram(name);
}

namespace {

// Returns 0 on failure, with the shader already deleted and the message, cut to 4095 characters,
// in log if one was given. On success the caller owns the shader.
GLuint Compile(GLenum type, const std::string& text, std::string* log)
{
    const GLuint shader = glCreateShader(type);
    const char* p = text.c_str();
    glShaderSource(shader, 1, &p, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (log) {
            char buffer[4096] = {};
            glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
            *log = buffer;
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Returns the program for a shader text, building it on first use. The text alone is a sufficient
// key because vertex and fragment texts differ. Failures aren't stored, so the same text is
// compiled again on the next request.
Program* ProgramCache::Stage(GLenum type, const std::string& text, std::string* log)
{
    const auto it = m_stages.find(text);
    if (it != m_stages.end()) return it->second.get();
    const GLuint shader = Compile(type, text, log);
    if (!shader) return nullptr;
    auto program = std::make_unique<Program>();
    program->name = glCreateProgram();
    // The separable flag takes effect at link time, so it has to be set before glLinkProgram.
    glProgramParameteri(program->name, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(program->name, shader);
    glLinkProgram(program->name);
    // The linked program no longer needs the shader; detaching first lets the delete free it at
    // once.
    glDetachShader(program->name, shader);
    glDeleteShader(shader);
    GLint ok = 0;
    glGetProgramiv(program->name, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            char buffer[4096] = {};
            glGetProgramInfoLog(program->name, sizeof buffer, nullptr, buffer);
            *log = buffer;
        }
        // Returning destroys the unique_ptr, and with it the failed GL program.
        return nullptr;
    }
    const GLuint n = program->name;
    ProgramUniforms& u = program->uniforms;
    // Uniforms the linker dropped, or that belong to the other stage, yield -1.
    auto at = [n](const char* name) { return glGetUniformLocation(n, name); };
    u.worldView = at("u_worldView");
    u.worldViewProjection = at("u_worldViewProjection");
    u.normalMatrix = at("u_normalMatrix");
    u.viewport = at("u_viewport");
    u.depthRange = at("u_depthRange");
    u.lightCount = at("u_lightCount");
    u.lightDiffuse = at("u_lightDiffuse");
    u.lightSpecular = at("u_lightSpecular");
    u.lightAmbient = at("u_lightAmbient");
    u.lightPosition = at("u_lightPosition");
    u.lightDirection = at("u_lightDirection");
    u.lightAttenuation = at("u_lightAttenuation");
    u.lightSpot = at("u_lightSpot");
    u.materialDiffuse = at("u_materialDiffuse");
    u.materialAmbient = at("u_materialAmbient");
    u.materialSpecular = at("u_materialSpecular");
    u.materialEmissive = at("u_materialEmissive");
    u.materialPower = at("u_materialPower");
    u.ambient = at("u_ambient");
    u.fog = at("u_fog");
    u.fogColour = at("u_fogColour");
    u.textureFactor = at("u_textureFactor");
    u.alphaReference = at("u_alphaReference");
    u.point = at("u_point");
    bool textureMatrix = false;
    for (int i = 0; i < kStages; ++i) {
        u.textureMatrix[i] = at(("u_textureMatrix[" + std::to_string(i) + "]").c_str());
        textureMatrix = textureMatrix || u.textureMatrix[i] >= 0;
        u.sampler[i] = at(("u_tex" + std::to_string(i)).c_str());
        // Sampler i is tied to texture unit i once, here; this call works without making the
        // program current.
        if (u.sampler[i] >= 0) glProgramUniform1i(n, u.sampler[i], i);
    }
    // Sets the group's bit if at least one of its uniforms is active in this program.
    const auto uses = [&program](UniformGroup g, std::initializer_list<GLint> locations) {
        for (const GLint l : locations)
            if (l >= 0) program->groups |= 1u << g;
    };
    uses(kTransformGroup, {u.worldView, u.worldViewProjection, u.normalMatrix});
    uses(kViewportGroup, {u.viewport, u.depthRange});
    uses(kLightGroup, {u.lightCount, u.lightDiffuse, u.lightSpecular, u.lightAmbient, u.lightPosition, u.lightDirection,
                       u.lightAttenuation, u.lightSpot});
    uses(kMaterialGroup,
         {u.materialDiffuse, u.materialAmbient, u.materialSpecular, u.materialEmissive, u.materialPower, u.ambient});
    uses(kFogGroup, {u.fog, u.fogColour});
    uses(kPixelGroup, {u.textureFactor, u.alphaReference});
    if (textureMatrix) program->groups |= 1u << kTextureMatrixGroup;
    uses(kPointGroup, {u.point});
    // The raw pointer is taken before the move empties program. The map owns the object from then
    // on.
    Program* result = program.get();
    m_stages.emplace(text, std::move(program));
    return result;
}

// Returns the pair of programs for a key, or null with the reason in log. The pair holds plain
// pointers to programs owned by m_stages, so entries there must outlive those in m_programs.
const ProgramStages* ProgramCache::Get(const ProgramKey& key, std::string* log)
{
    const std::string bytes = key.Bytes();
    const auto it = m_programs.find(bytes);
    if (it != m_programs.end()) return &it->second;
    ProgramStages stages;
    stages.vertex = Stage(GL_VERTEX_SHADER, VertexShaderOf(key), log);
    // Skipping the fragment stage after a vertex failure keeps the vertex error in log from being
    // overwritten.
    stages.fragment = stages.vertex ? Stage(GL_FRAGMENT_SHADER, FragmentShaderOf(key), log) : nullptr;
    // Nothing is stored for the key on failure, but a vertex program that did build stays in
    // m_stages for the next attempt.
    if (!stages.fragment) return nullptr;
    return &m_programs.emplace(bytes, stages).first->second;
}

} // namespace d3d::gl
