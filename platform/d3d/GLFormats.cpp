/*
 * Translates Direct3D pixel formats into the OpenGL storage, transfer layout and channel swizzle
 * that stand for them. Four small helpers fill in the records: the plain one sets the three GL
 * enums, and the others start from it and add a swizzle or flags. The lookup keeps one constant
 * record per supported layout and picks it with a switch, answering null for the rest. A separate
 * predicate classifies depth-stencil formats without consulting those records.
 */
#include "platform/d3d/GLFormats.h"

namespace d3d {

namespace {

GLFormat Colour(GLenum internal, GLenum format, GLenum type)
{
    GLFormat f;
    f.internal = internal;
    f.format = format;
    f.type = type;
    return f;
}

// The last four arguments say what a shader reads as red, green, blue and alpha: a stored
// component or the constant GL_ZERO or GL_ONE.
GLFormat Swizzled(GLenum internal, GLenum format, GLenum type, GLint r, GLint g, GLint b, GLint a)
{
    GLFormat f = Colour(internal, format, type);
    f.swizzle[0] = r;
    f.swizzle[1] = g;
    f.swizzle[2] = b;
    f.swizzle[3] = a;
    return f;
}

GLFormat Compressed(GLenum internal)
{
    // Compressed transfers in GL take the internal format and a byte count, so format and type
    // stay 0. Check the compressed flag before using either.
    GLFormat f = Colour(internal, 0, 0);
    f.compressed = true;
    return f;
}

GLFormat Depth(GLenum internal, GLenum format, GLenum type, bool stencil)
{
    GLFormat f = Colour(internal, format, type);
    f.depth = true;
    f.stencil = stencil;
    return f;
}

} // namespace

// The records are function statics, built on the first call and alive until the program ends, so
// callers may keep the pointer and must not free it. A new format needs both a record and a case
// below.
const GLFormat* GLFormatOf(D3DFORMAT format)
{
    // With a _REV type the first component takes the lowest bits, so GL_BGRA puts blue at the
    // bottom and alpha on top: 0x80FF4020 is alpha 80, red FF, green 40, blue 20.
    static const GLFormat a8r8g8b8 = Colour(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
    // The unused byte reads back as 0xFF: the storage has no alpha.
    static const GLFormat x8r8g8b8 = Colour(GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
    static const GLFormat r8g8b8 = Colour(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
    // Not a _REV type: the first component takes the highest bits, so 0xF800 is pure red.
    static const GLFormat r5g6b5 = Colour(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    static const GLFormat a1r5g5b5 = Colour(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    static const GLFormat x1r5g5b5 = Colour(GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    static const GLFormat a4r4g4b4 = Colour(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    static const GLFormat x4r4g4b4 = Colour(GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    static const GLFormat a2r10g10b10 = Colour(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV);
    // Red sits in the lowest ten bits here, hence GL_RGBA where the format above needs GL_BGRA.
    static const GLFormat a2b10g10r10 = Colour(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    static const GLFormat a8b8g8r8 = Colour(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    static const GLFormat x8b8g8r8 = Colour(GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE);
    static const GLFormat g16r16 = Colour(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
    static const GLFormat a16b16g16r16 = Colour(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    // The single byte is stored as red and sampled as alpha with black colour: 0xFF reads as (0,
    // 0, 0, 1).
    static const GLFormat a8 = Swizzled(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    static const GLFormat l8 = Swizzled(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
    // Luminance is the low byte and alpha the high one: 0x40FF reads as full white with alpha
    // 0x40.
    static const GLFormat a8l8 = Swizzled(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_GREEN);
    static const GLFormat l16 = Swizzled(GL_R16, GL_RED, GL_UNSIGNED_SHORT, GL_RED, GL_RED, GL_RED, GL_ONE);
    // Without the swizzle GL would return 0 for the absent green and blue; here they read as 1.
    static const GLFormat r16f = Swizzled(GL_R16F, GL_RED, GL_HALF_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
    static const GLFormat g16r16f = Swizzled(GL_RG16F, GL_RG, GL_HALF_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    static const GLFormat a16b16g16r16f = Colour(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    static const GLFormat r32f = Swizzled(GL_R32F, GL_RED, GL_FLOAT, GL_RED, GL_ONE, GL_ONE, GL_ONE);
    static const GLFormat g32r32f = Swizzled(GL_RG32F, GL_RG, GL_FLOAT, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    static const GLFormat a32b32g32r32f = Colour(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    // The RGBA variant keeps the one-bit transparency of DXT1 blocks; the RGB variant would sample
    // those texels as opaque black.
    static const GLFormat dxt1 = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    static const GLFormat dxt3 = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
    static const GLFormat dxt5 = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    static const GLFormat d16 = Depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false);
    static const GLFormat d24x8 = Depth(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false);
    // Depth and stencil travel in one 32-bit word, and this is the only record with the stencil
    // flag set.
    static const GLFormat d24s8 = Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
    static const GLFormat d32 = Depth(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false);
    switch (format) {
    case D3DFMT_A8R8G8B8: return &a8r8g8b8;
    case D3DFMT_X8R8G8B8: return &x8r8g8b8;
    case D3DFMT_R8G8B8: return &r8g8b8;
    case D3DFMT_R5G6B5: return &r5g6b5;
    case D3DFMT_A1R5G5B5: return &a1r5g5b5;
    case D3DFMT_X1R5G5B5: return &x1r5g5b5;
    case D3DFMT_A4R4G4B4: return &a4r4g4b4;
    case D3DFMT_X4R4G4B4: return &x4r4g4b4;
    case D3DFMT_A2R10G10B10: return &a2r10g10b10;
    case D3DFMT_A2B10G10R10: return &a2b10g10r10;
    case D3DFMT_A8B8G8R8: return &a8b8g8r8;
    case D3DFMT_X8B8G8R8: return &x8b8g8r8;
    case D3DFMT_G16R16: return &g16r16;
    case D3DFMT_A16B16G16R16: return &a16b16g16r16;
    case D3DFMT_A8: return &a8;
    case D3DFMT_L8: return &l8;
    case D3DFMT_A8L8: return &a8l8;
    case D3DFMT_L16: return &l16;
    case D3DFMT_R16F: return &r16f;
    case D3DFMT_G16R16F: return &g16r16f;
    case D3DFMT_A16B16G16R16F: return &a16b16g16r16f;
    case D3DFMT_R32F: return &r32f;
    case D3DFMT_G32R32F: return &g32r32f;
    case D3DFMT_A32B32G32R32F: return &a32b32g32r32f;
    case D3DFMT_DXT1: return &dxt1;
    case D3DFMT_DXT3: return &dxt3;
    case D3DFMT_DXT5: return &dxt5;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: return &d16;
    case D3DFMT_D24X8: return &d24x8;
    case D3DFMT_D24S8: return &d24s8;
    case D3DFMT_D32: return &d32;
    default: return nullptr;
    }
}

// True does not promise a GL record: D15S1 and D24X4S4 count as depth-stencil here, yet GLFormatOf
// returns null for them, so test its result separately.
bool IsDepthStencilFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16: return true;
    default: return false;
    }
}

} // namespace d3d
