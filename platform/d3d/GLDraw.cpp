/*
 * Turns Direct3D 9 fixed-function state and draw calls into OpenGL ones. Each draw goes through
 * PrepareDraw, which brings the framebuffer, render states, samplers, vertex layout, programs,
 * textures, uniforms and vertex streams up to date, and then issues one GL draw. Work is avoided
 * by dirty flags, by per-program version numbers for uniform groups, and by remembering what is
 * bound in GL, so code that changes device state must mark the matching flag or version. Vertex
 * layouts are cached by their declaration, and programs are chosen by a key built from the state
 * that affects shading.
 */
#include "platform/d3d/GLDeviceImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace d3d::gl {

namespace {

// Values outside the enumeration fall to GL_ALWAYS along with D3DCMP_ALWAYS, so an unset function
// rejects nothing.
GLenum CompareOf(DWORD f)
{
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The two BOTH... source modes do not belong here: they set source and destination together, so
// ApplyRenderStates expands them before calling.
GLenum BlendOf(DWORD b)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum BlendOpOf(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over: Direct3D's INCRSAT and DECRSAT clamp, which is GL's plain INCR and DECR,
// while Direct3D's INCR and DECR wrap around and need the _WRAP forms.
GLenum StencilOpOf(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLint AddressOf(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// Unpacks 0xAARRGGBB into r, g, b, a from 0 to 1. For example 0x80FF4000 gives 1.0, 0.251, 0.0 and
// 0.502.
void ColourOf(D3DCOLOR c, float* out)
{
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

// Vertices, or indices, consumed by n primitives. Two triangles take 6 as a list but 4 as a strip
// or fan. Zero primitives give 0 rather than the 1 or 2 that the strip formulas would leave.
uint32_t VerticesOf(D3DPRIMITIVETYPE type, UINT n)
{
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n ? n + 1 : 0;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n ? n + 2 : 0;
    }
    return 0;
}

GLenum ModeOf(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Lays the FVF's fields out in the fixed order Direct3D prescribes, each starting where the last
// one ended. Position, normal, diffuse and one two-float coordinate set land at offsets 0, 12, 24
// and 28, making a 36-byte vertex.
std::vector<D3DVERTEXELEMENT9> ElementsOfFVF(DWORD fvf)
{
    std::vector<D3DVERTEXELEMENT9> e;
    WORD offset = 0;
    // The order of the calls to add is the memory layout; moving one shifts the offset of every
    // field after it.
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        e.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = WORD(offset + size);
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    } else if (position == D3DFVF_XYZRHW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    } else if (position == D3DFVF_XYZW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16);
    } else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        int betas = int(position - D3DFVF_XYZ) / 2;
        const bool indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        const int weights = indices ? betas - 1 : betas;
        if (weights > 0)
            add(BYTE(D3DDECLTYPE_FLOAT1 + std::min(weights, 4) - 1), D3DDECLUSAGE_BLENDWEIGHT, 0, WORD(4 * weights));
        if (indices)
            add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES,
                0, 4);
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    const int sets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int i = 0; i < sets && i < 8; ++i) {
        static const int sizes[4] = {2, 3, 4, 1};
        // Each coordinate set has two format bits starting at bit 16, and the zero pattern means
        // two floats. For set 1 the bits are 18 and 19; a value of 1 there gives three floats, 12
        // bytes.
        const int size = sizes[(fvf >> (16 + 2 * i)) & 3];
        add(BYTE(D3DDECLTYPE_FLOAT1 + size - 1), D3DDECLUSAGE_TEXCOORD, BYTE(i), WORD(4 * size));
    }
    // LayoutFor stops at this end marker, just as it does for an application's own declaration.
    e.push_back(D3DDECL_END);
    return e;
}

// Components of a declaration type, for the texture coordinate sizes.
int ComponentsOf(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case 9:
    case 11:
    case 15: return 2;
    case D3DDECLTYPE_FLOAT3: return 3;
    default: return 4;
    }
}

} // namespace

// A vertex declaration takes precedence over the FVF code; with neither set the result is null and
// PrepareDraw refuses the draw. Each FVF is expanded once and kept, because PrepareDraw holds on
// to the returned pointer between draws.
const std::vector<D3DVERTEXELEMENT9>* Device::CurrentElements()
{
    if (m_declaration) return &m_declaration->elements;
    if (!m_fvf) return nullptr;
    auto it = m_fvfElements.find(m_fvf);
    if (it == m_fvfElements.end()) it = m_fvfElements.emplace(m_fvf, ElementsOfFVF(m_fvf)).first;
    return &it->second;
}

// Returns the vertex array for a declaration, building it the first time. It fixes attribute
// formats and stream numbers only; buffers, offsets and strides are left to BindStreams, so one
// layout serves many buffers.
VertexLayout* Device::LayoutFor(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    // The raw bytes of the elements, end marker included, form the key, so two declarations with
    // identical contents share a layout.
    const std::string key(reinterpret_cast<const char*>(elements.data()), elements.size() * sizeof(D3DVERTEXELEMENT9));
    auto it = m_layouts.find(key);
    if (it != m_layouts.end()) return &it->second;
    VertexLayout layout;
    layout.vertexArray = GLName::Make(GLName::VertexArray);
    const GLuint vao = layout.vertexArray.name;
    for (const D3DVERTEXELEMENT9& e : elements) {
        if (e.Stream == 0xFF) break;
        // Stays at -1 for a usage or index the shaders have no input for, and such elements are
        // skipped below.
        GLint location = -1;
        switch (e.Usage) {
        case D3DDECLUSAGE_POSITIONT:
            // Marks vertices already in screen space; ChooseProgram then turns lighting and
            // computed vertex fog off.
            layout.transformed = true;
            location = e.UsageIndex == 0 ? GLint(kPosition) : -1;
            break;
        case D3DDECLUSAGE_POSITION: location = e.UsageIndex == 0 ? GLint(kPosition) : -1; break;
        case D3DDECLUSAGE_NORMAL:
            location = e.UsageIndex == 0 ? GLint(kNormal) : -1;
            layout.hasNormal = layout.hasNormal || location >= 0;
            break;
        case D3DDECLUSAGE_COLOR:
            if (e.UsageIndex == 0) {
                location = kColour0;
                layout.hasColour0 = true;
            } else if (e.UsageIndex == 1) {
                location = kColour1;
                layout.hasColour1 = true;
            }
            break;
        case D3DDECLUSAGE_PSIZE:
            location = kPointSize;
            layout.hasPointSize = true;
            break;
        case D3DDECLUSAGE_BLENDWEIGHT: location = kBlendWeight; break;
        case D3DDECLUSAGE_BLENDINDICES: location = kBlendIndices; break;
        case D3DDECLUSAGE_FOG: location = kFog; break;
        case D3DDECLUSAGE_TEXCOORD:
            // Coordinate sets beyond kStages have neither an attribute slot nor an entry in
            // coordSize.
            if (e.UsageIndex < kStages) {
                location = GLint(kTexCoord0 + e.UsageIndex);
                layout.coordSize[e.UsageIndex] = uint8_t(ComponentsOf(e.Type));
            }
            break;
        default: break;
        }
        if (location < 0) continue;
        const GLuint l = GLuint(location);
        glEnableVertexArrayAttrib(vao, l);
        switch (e.Type) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_FLOAT3:
        // The float types are numbered from zero, so the type plus one is the component count:
        // FLOAT3 is 2 and gives 3.
        case D3DDECLTYPE_FLOAT4: glVertexArrayAttribFormat(vao, l, e.Type + 1, GL_FLOAT, GL_FALSE, e.Offset); break;
        // Direct3D colours are the bytes B, G, R, A.
        case D3DDECLTYPE_D3DCOLOR:
            // GL_BGRA as the size makes GL swap the bytes into r, g, b, a order; it demands
            // normalised unsigned bytes here.
            glVertexArrayAttribFormat(vao, l, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, e.Offset);
            break;
        case D3DDECLTYPE_UBYTE4: glVertexArrayAttribFormat(vao, l, 4, GL_UNSIGNED_BYTE, GL_FALSE, e.Offset); break;
        case D3DDECLTYPE_SHORT2: glVertexArrayAttribFormat(vao, l, 2, GL_SHORT, GL_FALSE, e.Offset); break;
        case D3DDECLTYPE_SHORT4: glVertexArrayAttribFormat(vao, l, 4, GL_SHORT, GL_FALSE, e.Offset); break;
        case D3DDECLTYPE_UBYTE4N: glVertexArrayAttribFormat(vao, l, 4, GL_UNSIGNED_BYTE, GL_TRUE, e.Offset); break;
        case 9: glVertexArrayAttribFormat(vao, l, 2, GL_SHORT, GL_TRUE, e.Offset); break;
        case 10: glVertexArrayAttribFormat(vao, l, 4, GL_SHORT, GL_TRUE, e.Offset); break;
        case 11: glVertexArrayAttribFormat(vao, l, 2, GL_UNSIGNED_SHORT, GL_TRUE, e.Offset); break;
        case 12: glVertexArrayAttribFormat(vao, l, 4, GL_UNSIGNED_SHORT, GL_TRUE, e.Offset); break;
        case 13: glVertexArrayAttribFormat(vao, l, 4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE, e.Offset); break;
        case 14: glVertexArrayAttribFormat(vao, l, 4, GL_INT_2_10_10_10_REV, GL_TRUE, e.Offset); break;
        case 15: glVertexArrayAttribFormat(vao, l, 2, GL_HALF_FLOAT, GL_FALSE, e.Offset); break;
        case 16: glVertexArrayAttribFormat(vao, l, 4, GL_HALF_FLOAT, GL_FALSE, e.Offset); break;
        // The continue moves on to the next element, so a type with no GL format neither binds a
        // stream nor sets a bit in streams.
        default: glDisableVertexArrayAttrib(vao, l); continue;
        }
        // Attributes of one Direct3D stream share the GL binding point of the same number, so
        // BindStreams sets one buffer per stream.
        glVertexArrayAttribBinding(vao, l, e.Stream);
        // BindStreams visits only the streams whose bits are set here.
        layout.streams |= 1u << e.Stream;
    }
    return &m_layouts.emplace(key, std::move(layout)).first->second;
}

// Attaches the current render target and depth surface to the drawing framebuffer when either has
// been marked changed. Without a render target it returns false and leaves the flag set, so the
// next draw tries again.
bool Device::BindFramebuffer()
{
    if (!m_framebufferDirty) return true;
    Surface* rt = m_renderTargets[0];
    if (!rt) return false;
    const GLuint fbo = m_drawFbo.name;
    rt->AttachTo(fbo, GL_COLOR_ATTACHMENT0);
    // The old depth and stencil images are removed first; otherwise they would stay attached when
    // there is no depth surface now.
    glNamedFramebufferTexture(fbo, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    glNamedFramebufferTexture(fbo, GL_DEPTH_ATTACHMENT, 0, 0);
    if (m_depthStencil) m_depthStencil->AttachTo(fbo, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(fbo, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    m_framebufferDirty = false;
    return glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Device::ApplyRenderStates()
{
    // Takes the pending groups and clears them in one step; only the groups marked since the last
    // call are sent to GL.
    const uint32_t g = std::exchange(m_stateGroups, 0);
    if (g & kDepthState) {
        // Depth testing needs a depth surface as well as the state, so a change of depth surface
        // must also mark this group.
        if (m_rs[D3DRS_ZENABLE] && m_depthStencil)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthFunc(CompareOf(m_rs[D3DRS_ZFUNC]));
        glDepthMask(m_rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
    if (g & kRasterState) {
        // Facing is decided in clip space, where Direct3D's screen winding holds:
        // counter-clockwise on screen is GL's counter-clockwise.
        const DWORD cull = m_rs[D3DRS_CULLMODE];
        if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            // With GL's front set to counter-clockwise, culling counter-clockwise faces means
            // culling GL's front, and culling clockwise ones means its back.
            glCullFace(cull == D3DCULL_CCW ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        const DWORD fill = m_rs[D3DRS_FILLMODE];
        glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                         : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                     : GL_FILL);
        if (m_rs[D3DRS_MULTISAMPLEANTIALIAS])
            glEnable(GL_MULTISAMPLE);
        else
            glDisable(GL_MULTISAMPLE);
    }
    if (g & kBlendEnableState) {
        if (m_rs[D3DRS_ALPHABLENDENABLE])
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
    if (g & kBlendState) {
        DWORD src = m_rs[D3DRS_SRCBLEND], dst = m_rs[D3DRS_DESTBLEND];
        // The two BOTH... modes override the destination state. BOTHSRCALPHA becomes source alpha
        // and inverse source alpha, whatever D3DRS_DESTBLEND holds.
        if (src == D3DBLEND_BOTHSRCALPHA) {
            src = D3DBLEND_SRCALPHA;
            dst = D3DBLEND_INVSRCALPHA;
        } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
            src = D3DBLEND_INVSRCALPHA;
            dst = D3DBLEND_SRCALPHA;
        }
        // Without separate alpha blending the colour factors and operation serve alpha too, after
        // the expansion above.
        const bool separate = m_rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        glBlendFuncSeparate(BlendOf(src), BlendOf(dst), BlendOf(separate ? m_rs[D3DRS_SRCBLENDALPHA] : src),
                            BlendOf(separate ? m_rs[D3DRS_DESTBLENDALPHA] : dst));
        glBlendEquationSeparate(BlendOpOf(m_rs[D3DRS_BLENDOP]),
                                BlendOpOf(separate ? m_rs[D3DRS_BLENDOPALPHA] : m_rs[D3DRS_BLENDOP]));
        float c[4];
        ColourOf(m_rs[D3DRS_BLENDFACTOR], c);
        glBlendColor(c[0], c[1], c[2], c[3]);
    }
    if (g & kStencilState) {
        if (m_rs[D3DRS_STENCILENABLE])
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        const GLint ref = GLint(m_rs[D3DRS_STENCILREF] & 0xFF);
        const GLuint mask = m_rs[D3DRS_STENCILMASK];
        const bool twoSided = m_rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        // Front faces are the clockwise ones unless culling says otherwise: GL's back faces here.
        glStencilFuncSeparate(GL_BACK, CompareOf(m_rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOpOf(m_rs[D3DRS_STENCILFAIL]), StencilOpOf(m_rs[D3DRS_STENCILZFAIL]),
                            StencilOpOf(m_rs[D3DRS_STENCILPASS]));
        // With two-sided stencil off, both faces get the same functions and operations. The
        // reference and the masks are shared by both sides in either mode.
        const DWORD f = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
        glStencilFuncSeparate(GL_FRONT, CompareOf(m_rs[f]), ref, mask);
        glStencilOpSeparate(GL_FRONT, StencilOpOf(m_rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            StencilOpOf(m_rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            StencilOpOf(m_rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
        glStencilMask(m_rs[D3DRS_STENCILWRITEMASK]);
    }
    if (g & kScissorState) {
        if (m_rs[D3DRS_SCISSORTESTENABLE]) {
            glEnable(GL_SCISSOR_TEST);
            // The rectangle's top goes in as GL's y without flipping, as the viewport's Y does in
            // PrepareDraw. An inverted rectangle is clamped to zero size, since GL rejects
            // negative sizes.
            glScissor(m_scissor.left, m_scissor.top, std::max(0, m_scissor.right - m_scissor.left),
                      std::max(0, m_scissor.bottom - m_scissor.top));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    if (g & kBiasState) {
        // Both states hold the bits of a float inside a DWORD, so they are reinterpreted rather
        // than converted.
        const float bias = BitsFloat(m_rs[D3DRS_DEPTHBIAS]), slope = BitsFloat(m_rs[D3DRS_SLOPESCALEDEPTHBIAS]);
        if (bias != 0.0f || slope != 0.0f) {
            // GL has a separate switch for each polygon mode, and D3DRS_FILLMODE can choose any of
            // the three.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            glEnable(GL_POLYGON_OFFSET_POINT);
            // The slope factor carries over directly, but the constant bias is a depth value in
            // Direct3D and a count of units in GL, hence the scale.
            glPolygonOffset(slope, bias * kDepthBiasScale);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
            glDisable(GL_POLYGON_OFFSET_POINT);
        }
    }
    // Sends all three write masks together. The depth and stencil masks also belong to their own
    // groups, so marking this group alone is enough to restore every mask.
    if (g & kMaskState) {
        const DWORD m = m_rs[D3DRS_COLORWRITEENABLE];
        glColorMask(m & 1 ? GL_TRUE : GL_FALSE, m & 2 ? GL_TRUE : GL_FALSE, m & 4 ? GL_TRUE : GL_FALSE,
                    m & 8 ? GL_TRUE : GL_FALSE);
        glDepthMask(m_rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        glStencilMask(m_rs[D3DRS_STENCILWRITEMASK]);
    }
}

// Copies sampler states into the GL sampler objects of the stages whose bits are set in
// m_samplersDirty.
void Device::ApplySamplers()
{
    for (int i = 0; i < kStages; ++i) {
        if (!(m_samplersDirty & (1u << i))) continue;
        const auto& s = m_samp[i];
        const GLuint n = m_samplers[i].name;
        glSamplerParameteri(n, GL_TEXTURE_WRAP_S, AddressOf(s[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(n, GL_TEXTURE_WRAP_T, AddressOf(s[D3DSAMP_ADDRESSV]));
        glSamplerParameteri(n, GL_TEXTURE_WRAP_R, AddressOf(s[D3DSAMP_ADDRESSW]));
        float border[4];
        ColourOf(s[D3DSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(n, GL_TEXTURE_BORDER_COLOR, border);
        const DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER], mip = s[D3DSAMP_MIPFILTER];
        glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER,
                            mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
        const bool linear = !(min == D3DTEXF_POINT || min == D3DTEXF_NONE);
        // GL folds the minification and mip filters into one value. Linear with no mip filter
        // stays GL_LINEAR and reads only the base level; linear with mip point becomes
        // GL_LINEAR_MIPMAP_NEAREST; anisotropic counts as linear.
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (mip == D3DTEXF_POINT) minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mip >= D3DTEXF_LINEAR) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, minFilter);
        const bool anisotropic = min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
        // GL rejects an anisotropy below one, so a zero state is raised to 1, and 1 also switches
        // it off for the other filters.
        glSamplerParameterf(n, GL_TEXTURE_MAX_ANISOTROPY,
                            anisotropic ? float(std::max<DWORD>(1, s[D3DSAMP_MAXANISOTROPY])) : 1.0f);
        glSamplerParameterf(n, GL_TEXTURE_LOD_BIAS, BitsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
        // Direct3D's maximum mip level is the index of the most detailed level allowed, which is
        // GL's minimum LOD: a value of 2 keeps levels 0 and 1 from being used.
        glSamplerParameterf(n, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
    }
    m_samplersDirty = 0;
}

// Builds the key describing what the shaders must do and gets the matching stages. Fields that
// have no effect are left at zero, so that irrelevant state does not lead to a different key.
// m_layout and m_points must be current before the call.
const ProgramStages* Device::ChooseProgram()
{
    ProgramKey k{};
    const VertexLayout& l = *m_layout;
    k.transformed = l.transformed;
    k.hasNormal = l.hasNormal;
    k.hasColour0 = l.hasColour0;
    k.hasColour1 = l.hasColour1;
    k.hasPointSize = l.hasPointSize;
    std::copy(std::begin(l.coordSize), std::end(l.coordSize), k.coordSize);
    // Pre-transformed vertices are never lit, whatever the state says.
    k.lighting = m_rs[D3DRS_LIGHTING] && !l.transformed;
    k.specular = m_rs[D3DRS_SPECULARENABLE] != 0;
    if (k.lighting) {
        int n = 0;
        // Takes the first kLights enabled lights in the order of m_enabledLights. UploadUniforms
        // walks the same set with the same limit, so slot n of the key and slot n of the uniforms
        // are the same light.
        for (DWORD index : m_enabledLights)
            if (n < kLights) k.lightTypes[n++] = uint8_t(m_lights[index].Type);
        k.normalize = m_rs[D3DRS_NORMALIZENORMALS] != 0;
        k.localViewer = m_rs[D3DRS_LOCALVIEWER] != 0;
        const bool vertexColours = m_rs[D3DRS_COLORVERTEX] != 0;
        // With vertex colours off each source is 0, the material, even if the source states name a
        // vertex colour.
        k.diffuseSource = vertexColours ? uint8_t(m_rs[D3DRS_DIFFUSEMATERIALSOURCE]) : 0;
        k.ambientSource = vertexColours ? uint8_t(m_rs[D3DRS_AMBIENTMATERIALSOURCE]) : 0;
        k.specularSource = vertexColours ? uint8_t(m_rs[D3DRS_SPECULARMATERIALSOURCE]) : 0;
        k.emissiveSource = vertexColours ? uint8_t(m_rs[D3DRS_EMISSIVEMATERIALSOURCE]) : 0;
    }
    if (m_rs[D3DRS_FOGENABLE]) {
        const DWORD table = m_rs[D3DRS_FOGTABLEMODE], vertex = m_rs[D3DRS_FOGVERTEXMODE];
        // Table fog wins over vertex fog. The key holds 1 to 3 for a table mode, 5 to 7 for a
        // vertex mode and 4 when fog is on with neither usable; vertex linear, for instance, is 4
        // + 3 = 7. Zero means no fog.
        if (table >= D3DFOG_EXP && table <= D3DFOG_LINEAR)
            k.fog = uint8_t(table);
        else if (vertex >= D3DFOG_EXP && vertex <= D3DFOG_LINEAR && !l.transformed)
            k.fog = uint8_t(4 + vertex);
        else
            k.fog = 4;
        k.rangeFog = m_rs[D3DRS_RANGEFOGENABLE] != 0;
    }
    // A disabled test and an ALWAYS test both let everything through, so both leave alphaFunc at 0
    // and share a program.
    if (m_rs[D3DRS_ALPHATESTENABLE] && m_rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS)
        k.alphaFunc = uint8_t(m_rs[D3DRS_ALPHAFUNC]);
    k.flat = m_rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    k.pointSprite = m_rs[D3DRS_POINTSPRITEENABLE] != 0;
    k.pointScale = m_rs[D3DRS_POINTSCALEENABLE] != 0;
    k.points = m_points;
    for (int i = 0; i < kStages; ++i) {
        const auto& t = m_tss[i];
        StageKey& st = k.stages[i];
        st.colourOp = uint8_t(t[D3DTSS_COLOROP]);
        // The first disabled stage ends the chain. Later stages keep their zeroed keys, so
        // leftover state in them does not affect the choice; an operation of 0 is treated as
        // disabled.
        if (st.colourOp == D3DTOP_DISABLE || st.colourOp == 0) {
            st.colourOp = D3DTOP_DISABLE;
            break;
        }
        st.alphaOp = uint8_t(t[D3DTSS_ALPHAOP]);
        st.colourArg[0] = uint8_t(t[D3DTSS_COLORARG0]);
        st.colourArg[1] = uint8_t(t[D3DTSS_COLORARG1]);
        st.colourArg[2] = uint8_t(t[D3DTSS_COLORARG2]);
        st.alphaArg[0] = uint8_t(t[D3DTSS_ALPHAARG0]);
        st.alphaArg[1] = uint8_t(t[D3DTSS_ALPHAARG1]);
        st.alphaArg[2] = uint8_t(t[D3DTSS_ALPHAARG2]);
        if (IDirect3DBaseTexture9* tex = m_textures[i]) {
            const D3DRESOURCETYPE type = tex->GetType();
            // A missing texture leaves the kind at 0, distinct from 1 for plain, 2 for cube and 3
            // for volume textures.
            st.textureKind = type == D3DRTYPE_CUBETEXTURE ? 2 : type == D3DRTYPE_VOLUMETEXTURE ? 3 : 1;
        } else {
            // Without a texture, selecting it passes the current colour on (and
            // the other operations see white), so untextured draws keep their colours.
            auto select = [](uint8_t op, uint8_t* args) {
                if (op == D3DTOP_SELECTARG1 && (args[1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) args[1] = D3DTA_CURRENT;
                if (op == D3DTOP_SELECTARG2 && (args[2] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) args[2] = D3DTA_CURRENT;
            };
            select(st.colourOp, st.colourArg);
            select(st.alphaOp, st.alphaArg);
        }
        // The low word picks the coordinate set and the high word the way coordinates are
        // generated: 0x00020001 gives set 1 and generation mode 2.
        st.coordSet = uint8_t(t[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        st.coordGen = uint8_t(t[D3DTSS_TEXCOORDINDEX] >> 16);
        // The count sits in the low byte and the projection flag above it, so 0x103 means three
        // components, projected.
        st.transformCount = uint8_t(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF);
        st.projected = (t[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0;
    }
    std::string log;
    const ProgramStages* p = m_programs.Get(k, &log);
    // A program GL refuses is a fault of this device: say why, the draw then fails.
    if (!p) std::fprintf(stderr, "colvex: the drawing device's program was refused: %s\n", log.c_str());
    return p;
}

// Sends a program the uniform groups it uses whose values have changed since it last received
// them. PrepareDraw calls it for the vertex and the fragment stage separately, and each keeps its
// own versions.
void Device::UploadUniforms(Program* p)
{
    const GLuint n = p->name;
    const ProgramUniforms& u = p->uniforms;
    // Reports whether a group needs sending and records it as sent, so a true answer must be
    // followed by the upload. A program last used at version 3 while the device has reached 5 is
    // updated once, not twice.
    auto stale = [&](UniformGroup g) {
        if (!(p->groups & (1u << g)) || p->versions[g] == m_versions[g]) return false;
        p->versions[g] = m_versions[g];
        return true;
    };
    // A transform that was never set counts as identity.
    auto matrix = [this](DWORD state) {
        const auto it = m_transforms.find(state);
        D3DXMATRIX m;
        if (it != m_transforms.end())
            m = it->second;
        else
            D3DXMatrixIdentity(&m);
        return m;
    };
    if (stale(kTransformGroup)) {
        D3DXMATRIX world = matrix(D3DTS_WORLD), view = matrix(D3DTS_VIEW), projection = matrix(D3DTS_PROJECTION);
        D3DXMATRIX worldView, wvp, inverse;
        D3DXMatrixMultiply(&worldView, &world, &view);
        D3DXMatrixMultiply(&wvp, &worldView, &projection);
        // Row vectors times the matrix equal the GL matrix made from the same
        // sixteen numbers times column vectors.
        glProgramUniformMatrix4fv(n, u.worldView, 1, GL_FALSE, &worldView.m[0][0]);
        glProgramUniformMatrix4fv(n, u.worldViewProjection, 1, GL_FALSE, &wvp.m[0][0]);
        // A singular matrix, such as a scale by zero, has no inverse; identity then stands in so
        // that the normals stay defined.
        if (!D3DXMatrixInverse(&inverse, nullptr, &worldView)) D3DXMatrixIdentity(&inverse);
        const float normal[9] = {inverse._11, inverse._12, inverse._13, inverse._21, inverse._22,
                                 inverse._23, inverse._31, inverse._32, inverse._33};
        // Normals need the inverse transpose of the world-view matrix so that they stay
        // perpendicular under uneven scaling: stretching x by 2 scales a normal's x by 0.5. The
        // rows of the inverse are sent with GL_TRUE, so GL's matrix times a column normal gives
        // that result.
        glProgramUniformMatrix3fv(n, u.normalMatrix, 1, GL_TRUE, normal);
    }
    if (stale(kViewportGroup)) {
        glProgramUniform4f(n, u.viewport, float(m_viewport.X), float(m_viewport.Y), float(m_viewport.Width),
                           float(m_viewport.Height));
        glProgramUniform2f(n, u.depthRange, m_viewport.MinZ, m_viewport.MaxZ);
    }
    if (stale(kLightGroup)) {
        // Lights are handed over in view space, so a change of the view matrix must raise this
        // group's version as well as the transform group's.
        const D3DXMATRIX view = matrix(D3DTS_VIEW);
        // Room for eight lights at four floats each, or two for spot; kLights must not exceed
        // eight. Unused slots are sent as zeros.
        float diffuse[32] = {}, specular[32] = {}, ambient[32] = {}, position[32] = {}, direction[32] = {},
              attenuation[32] = {}, spot[16] = {};
        int count = 0;
        for (DWORD index : m_enabledLights) {
            if (count == kLights) break;
            const D3DLIGHT9& l = m_lights[index];
            const int i = count++;
            const D3DCOLORVALUE* colours[3] = {&l.Diffuse, &l.Specular, &l.Ambient};
            float* targets[3] = {diffuse, specular, ambient};
            for (int c = 0; c < 3; ++c) {
                targets[c][i * 4 + 0] = colours[c]->r;
                targets[c][i * 4 + 1] = colours[c]->g;
                targets[c][i * 4 + 2] = colours[c]->b;
                targets[c][i * 4 + 3] = colours[c]->a;
            }
            D3DXVECTOR3 p(l.Position.x, l.Position.y, l.Position.z), d(l.Direction.x, l.Direction.y, l.Direction.z);
            D3DXVECTOR3 pv, dv;
            // A position takes the view's translation, a direction only its rotation and scale;
            // normalising afterwards removes the scale.
            D3DXVec3TransformCoord(&pv, &p, &view);
            D3DXVec3TransformNormal(&dv, &d, &view);
            D3DXVec3Normalize(&dv, &dv);
            position[i * 4 + 0] = pv.x;
            position[i * 4 + 1] = pv.y;
            position[i * 4 + 2] = pv.z;
            // The spare fourth components carry scalars: the type with the position, the range
            // with the direction, the falloff with the attenuation.
            position[i * 4 + 3] = float(l.Type);
            direction[i * 4 + 0] = dv.x;
            direction[i * 4 + 1] = dv.y;
            direction[i * 4 + 2] = dv.z;
            direction[i * 4 + 3] = l.Range;
            attenuation[i * 4 + 0] = l.Attenuation0;
            attenuation[i * 4 + 1] = l.Attenuation1;
            attenuation[i * 4 + 2] = l.Attenuation2;
            attenuation[i * 4 + 3] = l.Falloff;
            // Theta and Phi are full cone angles, so half of each is compared from the axis. A Phi
            // of 90 degrees gives cos 45, about 0.707.
            spot[i * 2 + 0] = std::cos(l.Theta / 2);
            spot[i * 2 + 1] = std::cos(l.Phi / 2);
        }
        glProgramUniform1i(n, u.lightCount, count);
        glProgramUniform4fv(n, u.lightDiffuse, kLights, diffuse);
        glProgramUniform4fv(n, u.lightSpecular, kLights, specular);
        glProgramUniform4fv(n, u.lightAmbient, kLights, ambient);
        glProgramUniform4fv(n, u.lightPosition, kLights, position);
        glProgramUniform4fv(n, u.lightDirection, kLights, direction);
        glProgramUniform4fv(n, u.lightAttenuation, kLights, attenuation);
        glProgramUniform2fv(n, u.lightSpot, kLights, spot);
    }
    if (stale(kMaterialGroup)) {
        const D3DMATERIAL9& m = m_material;
        glProgramUniform4fv(n, u.materialDiffuse, 1, &m.Diffuse.r);
        glProgramUniform4fv(n, u.materialAmbient, 1, &m.Ambient.r);
        glProgramUniform4fv(n, u.materialSpecular, 1, &m.Specular.r);
        glProgramUniform4fv(n, u.materialEmissive, 1, &m.Emissive.r);
        glProgramUniform1f(n, u.materialPower, m.Power);
        float a[4];
        // The global ambient colour travels with the material, so a change of D3DRS_AMBIENT has to
        // raise this group's version.
        ColourOf(m_rs[D3DRS_AMBIENT], a);
        glProgramUniform4fv(n, u.ambient, 1, a);
    }
    if (stale(kFogGroup)) {
        // Table fog of an orthographic projection goes by the depth, else by the distance w.
        const D3DXMATRIX projection = matrix(D3DTS_PROJECTION);
        // A last column of 0, 0, 0, 1 leaves w at 1 for every vertex, which makes w useless as a
        // distance. A perspective matrix with _34 at 1 gives useZ 0. A new projection must
        // therefore raise the fog version too.
        const float useZ =
            projection._14 == 0 && projection._24 == 0 && projection._34 == 0 && projection._44 == 1 ? 1.0f : 0.0f;
        glProgramUniform4f(n, u.fog, BitsFloat(m_rs[D3DRS_FOGSTART]), BitsFloat(m_rs[D3DRS_FOGEND]),
                           BitsFloat(m_rs[D3DRS_FOGDENSITY]), useZ);
        float c[4];
        ColourOf(m_rs[D3DRS_FOGCOLOR], c);
        glProgramUniform4fv(n, u.fogColour, 1, c);
    }
    if (stale(kPixelGroup)) {
        float c[4];
        ColourOf(m_rs[D3DRS_TEXTUREFACTOR], c);
        glProgramUniform4fv(n, u.textureFactor, 1, c);
        // Kept on the scale of 0 to 255 instead of being divided: a reference of 0x80 is sent as
        // 128.0.
        glProgramUniform1f(n, u.alphaReference, float(m_rs[D3DRS_ALPHAREF] & 0xFF));
    }
    if (stale(kTextureMatrixGroup))
        for (int i = 0; i < kStages; ++i)
            if (u.textureMatrix[i] >= 0) {
                // Looked up only for stages whose matrix the program has; a location of -1 means
                // the uniform is absent.
                const D3DXMATRIX m = matrix(D3DTS_TEXTURE0 + DWORD(i));
                glProgramUniformMatrix4fv(n, u.textureMatrix[i], 1, GL_FALSE, &m.m[0][0]);
            }
    if (stale(kPointGroup)) {
        // Two four-float vectors: size, minimum, maximum and viewport height, then the three scale
        // factors and padding. Because of the height, a new viewport must raise this group's
        // version as well.
        const float point[8] = {BitsFloat(m_rs[D3DRS_POINTSIZE]),     BitsFloat(m_rs[D3DRS_POINTSIZE_MIN]),
                                BitsFloat(m_rs[D3DRS_POINTSIZE_MAX]), float(m_viewport.Height),
                                BitsFloat(m_rs[D3DRS_POINTSCALE_A]),  BitsFloat(m_rs[D3DRS_POINTSCALE_B]),
                                BitsFloat(m_rs[D3DRS_POINTSCALE_C]),  0.0f};
        glProgramUniform4fv(n, u.point, 2, point);
    }
}

// Points the layout's vertex array at the current buffers and makes it the bound one. Non-zero
// user names stand in for stream 0 and the index buffer during draws from the caller's memory.
void Device::BindStreams(VertexLayout* layout, GLuint userVertices, UINT userStride, GLuint userIndices)
{
    const GLuint vao = layout->vertexArray.name;
    for (uint32_t s = 0; s < 16; ++s) {
        if (!(layout->streams & (1u << s))) continue;
        VertexLayout::Binding b;
        if (s == 0 && userVertices) {
            b = {userVertices, 0, GLsizei(userStride)};
        } else {
            const Stream& st = m_streams[s];
            b = {st.buffer ? st.buffer->Name() : 0, GLintptr(st.offset), GLsizei(st.stride)};
        }
        // Bindings are part of the vertex array, not of the context, so what was last set is
        // remembered per layout. The offset and stride count as well as the buffer name.
        if (layout->bound[s] == b) continue;
        glVertexArrayVertexBuffer(vao, s, b.buffer, b.offset, b.stride);
        layout->bound[s] = b;
    }
    // The user index buffer wins, then the device's own, then none. Like the streams, the element
    // buffer belongs to the vertex array.
    const GLuint indices = userIndices ? userIndices : m_indices ? m_indices->Name() : 0;
    if (layout->boundIndices != indices) {
        glVertexArrayElementBuffer(vao, indices);
        layout->boundIndices = indices;
    }
    if (m_boundVertexArray != vao) {
        glBindVertexArray(vao);
        m_boundVertexArray = vao;
    }
}

// Makes GL match the device state for one draw and returns false when it cannot: no vertex format,
// no usable framebuffer or no program. The steps are ordered, since the program choice needs the
// layout, and the uniforms and streams need the program and layout.
bool Device::PrepareDraw(D3DPRIMITIVETYPE type, GLuint userVertices, UINT userStride, GLuint userIndices)
{
    MakeCurrent();
    // Filling in point mode draws points from triangles as well, and the programs differ for
    // points, so a switch either way forces a new choice.
    const bool points = type == D3DPT_POINTLIST || m_rs[D3DRS_FILLMODE] == D3DFILL_POINT;
    if (points != m_points) {
        m_points = points;
        m_programDirty = true;
    }
    // Must run while m_programDirty is still set; later draws reuse the saved pointer until the
    // flag is raised again.
    if (m_programDirty) m_elements = CurrentElements();
    const std::vector<D3DVERTEXELEMENT9>* elements = m_elements;
    if (!elements || !BindFramebuffer()) return false;
    if (m_viewportDirty) {
        glViewport(GLint(m_viewport.X), GLint(m_viewport.Y), GLsizei(m_viewport.Width), GLsizei(m_viewport.Height));
        glDepthRangef(m_viewport.MinZ, m_viewport.MaxZ);
        m_viewportDirty = false;
    }
    if (m_stateGroups) ApplyRenderStates();
    if (m_samplersDirty) ApplySamplers();
    if (m_programDirty) {
        // ChooseProgram reads m_layout, so the layout is settled first.
        m_layout = LayoutFor(*elements);
        m_program = ChooseProgram();
        // Cleared even if no program came back: the refusal is printed once, and draws go on
        // failing at the check below until some state marks the program dirty again.
        m_programDirty = false;
    }
    if (!m_program) return false;
    // Vertex and fragment programs are swapped separately, so a change of pixel state alone leaves
    // the vertex stage in place.
    if (m_boundVertexStage != m_program->vertex->name) {
        glUseProgramStages(m_pipeline.name, GL_VERTEX_SHADER_BIT, m_program->vertex->name);
        m_boundVertexStage = m_program->vertex->name;
    }
    if (m_boundFragmentStage != m_program->fragment->name) {
        glUseProgramStages(m_pipeline.name, GL_FRAGMENT_SHADER_BIT, m_program->fragment->name);
        m_boundFragmentStage = m_program->fragment->name;
    }
    for (int i = 0; i < kStages; ++i) {
        GLuint name = 0;
        if (TextureStore* store = m_stores[i]) {
            // Runs on every draw, even when the binding does not change, and before the name is
            // read.
            store->Prepare();
            name = store->Name();
        }
        if (m_boundTextures[i] != name) {
            glBindTextureUnit(GLuint(i), name);
            m_boundTextures[i] = name;
        }
    }
    UploadUniforms(m_program->vertex);
    UploadUniforms(m_program->fragment);
    BindStreams(m_layout, userVertices, userStride, userIndices);
    return true;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
    // An empty draw succeeds without touching GL or checking the rest of the state.
    if (!primitiveCount) return D3D_OK;
    if (!PrepareDraw(type)) return D3DERR_INVALIDCALL;
    glDrawArrays(ModeOf(type), GLint(startVertex), GLsizei(VerticesOf(type, primitiveCount)));
    m_renderTargets[0]->Touched();
    return D3D_OK;
}

namespace {

// Runs GL can draw together: of one kind, whatever their list or strip form.
int KindOf(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return 1;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return 2;
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP: return 3;
    case D3DPT_TRIANGLEFAN: return 4;
    }
    return 0;
}

bool IsListType(D3DPRIMITIVETYPE type)
{
    return type == D3DPT_POINTLIST || type == D3DPT_LINELIST || type == D3DPT_TRIANGLELIST;
}

} // namespace

// Draws many runs with few GL calls by joining neighbours of the same kind into one
// glMultiDrawArrays, keeping their order. State is prepared once per group. If a later run has an
// invalid type, the groups before it have already been drawn.
HRESULT Device::DrawPrimitives(const D3DDRAWRUN* runs, UINT count)
{
    if (!runs && count) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < count;) {
        const int kind = KindOf(runs[i].Type);
        if (!kind) return D3DERR_INVALIDCALL;
        UINT end = i;
        bool lists = true;
        // Extends the group as far as the kind stays the same, and notes whether it holds list
        // types only, which can keep their own GL mode.
        for (; end < count && KindOf(runs[end].Type) == kind; ++end) lists = lists && IsListType(runs[end].Type);
        // Mixed with strips, a list's pieces become strips of one primitive
        // each: GL rasterises them as it does the list.
        m_runFirsts.clear();
        m_runCounts.clear();
        // Vertices per split primitive. Only line and triangle lists are ever split: a group of
        // points is all lists, and a group of fans has none.
        const UINT piece = kind == 2 ? 2 : 3;
        for (UINT k = i; k < end; ++k) {
            const D3DDRAWRUN& r = runs[k];
            if (!r.PrimitiveCount) continue;
            if (lists || !IsListType(r.Type)) {
                m_runFirsts.push_back(GLint(r.StartVertex));
                m_runCounts.push_back(GLsizei(VerticesOf(r.Type, r.PrimitiveCount)));
            } else {
                for (UINT p = 0; p < r.PrimitiveCount; ++p) {
                    // A triangle list of 2 primitives from vertex 10, beside a strip, becomes two
                    // strips of 3 vertices starting at 10 and 13.
                    m_runFirsts.push_back(GLint(r.StartVertex + p * piece));
                    m_runCounts.push_back(GLsizei(piece));
                }
            }
        }
        const D3DPRIMITIVETYPE type = runs[i].Type;
        i = end;
        // A group whose runs all have zero primitives is passed over without preparing any state.
        if (m_runFirsts.empty()) continue;
        // The first run's type can stand for the group, as PrepareDraw only asks whether it is a
        // point list.
        if (!PrepareDraw(type)) return D3DERR_INVALIDCALL;
        // Fans and pure list groups use the type of their first run; other groups are drawn as
        // strips, since their lists were split above.
        const GLenum mode = lists || kind == 4 ? ModeOf(type) : kind == 2 ? GL_LINE_STRIP : GL_TRIANGLE_STRIP;
        glMultiDrawArrays(mode, m_runFirsts.data(), m_runCounts.data(), GLsizei(m_runFirsts.size()));
        m_renderTargets[0]->Touched();
    }
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount)
{
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !m_indices) return D3DERR_INVALIDCALL;
    if (!primitiveCount) return D3D_OK;
    if (!PrepareDraw(type)) return D3DERR_INVALIDCALL;
    const bool wide = m_indices->format == D3DFMT_INDEX32;
    // With an element buffer bound, GL takes the pointer argument as a byte offset into it: start
    // index 6 is byte 12 with 16-bit indices and byte 24 with 32-bit ones.
    const uintptr_t offset = uintptr_t(startIndex) * (wide ? 4 : 2);
    glDrawElementsBaseVertex(ModeOf(type), GLsizei(VerticesOf(type, primitiveCount)),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset),
                             baseVertex);
    m_renderTargets[0]->Touched();
    return D3D_OK;
}

// Shared by both calls that draw from the caller's memory: copies vertices, and indices if given,
// into the device's own buffers and draws from those. Null indices select the non-indexed path.
HRESULT Device::DrawUser(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                         const void* indices, D3DFORMAT indexFormat, UINT minIndex, UINT vertexCount)
{
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !vertices || !stride) return D3DERR_INVALIDCALL;
    MakeCurrent();
    const uint32_t count = VerticesOf(type, primitiveCount);
    // Indices count from the start of the caller's array, so the copy has to include the vertices
    // before minIndex. With minIndex 4, 8 vertices and a stride of 20 that is 240 bytes; without
    // indices, two listed triangles take 6 * 20 = 120.
    const size_t vertexBytes = indices ? size_t(minIndex + vertexCount) * stride : size_t(count) * stride;
    // A new store each time, so that queued draws keep theirs.
    glNamedBufferData(m_userVertices.name, GLsizeiptr(vertexBytes), vertices, GL_STREAM_DRAW);
    const bool wide = indexFormat == D3DFMT_INDEX32;
    if (indices) glNamedBufferData(m_userIndices.name, GLsizeiptr(count) * (wide ? 4 : 2), indices, GL_STREAM_DRAW);
    // The drawing calls with the caller's memory unbind stream 0 (and the indices), as the interface has it.
    m_streams[0] = {};
    if (indices) m_indices = nullptr;
    if (!count) return D3D_OK;
    if (!PrepareDraw(type, m_userVertices.name, stride, indices ? m_userIndices.name : 0)) return D3DERR_INVALIDCALL;
    if (indices)
        glDrawElements(ModeOf(type), GLsizei(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    else
        glDrawArrays(ModeOf(type), 0, GLsizei(count));
    m_renderTargets[0]->Touched();
    return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    // The index format is only a filler here, because null indices keep it from being used.
    return DrawUser(type, primitiveCount, vertices, stride, nullptr, D3DFMT_INDEX16, 0, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                       const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
    // The index arguments are checked here, since DrawUser would take null indices for a
    // non-indexed draw and any other format for 16-bit.
    if (!indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    return DrawUser(type, primitiveCount, vertices, stride, indices, indexFormat, minIndex, vertexCount);
}

} // namespace d3d::gl
