/*
 * Backs Direct3D 9 surfaces, textures, buffers, vertex declarations and swap chains with OpenGL
 * objects. Pixels pass through Surface, whose Read and Write copy rectangles between the caller's
 * rows and a byte vector or a GL texture or renderbuffer; locks on GL surfaces work on a copy in
 * memory. A texture owns one GL texture and gives out its levels as surfaces that borrow the name,
 * and a write to level 0 marks generated mipmaps stale until Prepare makes them again. Buffers are
 * either mapped for their whole life or kept as bytes and uploaded at unlock. GL work needs the
 * device's context to be current first.
 */
#include "platform/d3d/GLDeviceImpl.h"
#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace d3d::gl {

ResourceBase::ResourceBase(Device* d, D3DPOOL p, bool ownsDeviceReference)
    : device(d), pool(p), m_ownsDeviceReference(ownsDeviceReference)
{
    device->Register(this);
    if (m_ownsDeviceReference) device->AddRef();
}

ResourceBase::~ResourceBase()
{
    // Unregistering comes first, because the Release below may drop the last reference, after
    // which the device must not be touched.
    device->Unregister(this);
    if (m_ownsDeviceReference) device->Release();
}

// A name of 0 means that nothing is owned, so a second call does nothing. Each kind of object has
// its own delete call in GL, which is why the kind is kept beside the name.
void GLName::Reset()
{
    if (!name) return;
    switch (kind) {
    case Texture: glDeleteTextures(1, &name); break;
    case Renderbuffer: glDeleteRenderbuffers(1, &name); break;
    case Buffer: glDeleteBuffers(1, &name); break;
    case Framebuffer: glDeleteFramebuffers(1, &name); break;
    case VertexArray: glDeleteVertexArrays(1, &name); break;
    case Sampler: glDeleteSamplers(1, &name); break;
    case Pipeline: glDeleteProgramPipelines(1, &name); break;
    }
    name = 0;
}

// The glCreate calls give objects that exist at once, where glGen names become objects only at
// their first bind, so the direct state calls can use them without binding. The target matters for
// textures alone.
GLName GLName::Make(Kind kind, GLenum target)
{
    GLuint n = 0;
    switch (kind) {
    case Texture: glCreateTextures(target, 1, &n); break;
    case Renderbuffer: glCreateRenderbuffers(1, &n); break;
    case Buffer: glCreateBuffers(1, &n); break;
    case Framebuffer: glCreateFramebuffers(1, &n); break;
    case VertexArray: glCreateVertexArrays(1, &n); break;
    case Sampler: glCreateSamplers(1, &n); break;
    case Pipeline: glCreateProgramPipelines(1, &n); break;
    }
    return GLName(kind, n);
}

namespace {

// Signs are checked before the casts, as a negative coordinate would turn into a huge unsigned
// one. Empty rectangles fail too: on a 64 by 64 surface {0, 0, 64, 64} passes, while {10, 0, 10,
// 5} does not.
bool ValidRect(const RECT& r, uint32_t w, uint32_t h)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= w &&
           uint32_t(r.bottom) <= h;
}

// Rows of the given pitch for GL's pixel transfers. Tight rows keep GL's
// defaults: its fast copies take only those.
void PixelRows(GLenum alignment, GLenum rowLength, uint32_t pitch, size_t rowBytes, uint32_t pixelBytes)
{
    // GL rounds each row up to the alignment. A pitch of 10 bytes under an alignment of 4 would be
    // stepped through as 12, so such pitches take 1.
    glPixelStorei(alignment, pitch % 4 == 0 ? 4 : 1);
    // GL counts the row length in pixels: rows 256 bytes apart with 4-byte pixels give 64. The
    // setting stays in the context, so callers put it back to 0 after the transfer.
    glPixelStorei(rowLength, pitch == rowBytes ? 0 : GLint(pitch / pixelBytes));
}

// Byte offset of a rectangle's first pixel in rows of the format.
size_t OffsetOf(D3DFORMAT f, const RECT& r, uint32_t pitch)
{
    const FormatLayout l = LayoutOf(f);
    // Block formats store 4 by 4 pixels per block, and l.bytes is then the size of a block. Left 8
    // and top 4 with 8-byte blocks and a pitch of 128 give 1 * 128 + 2 * 8 = 144. Corners within a
    // block round down to its start.
    if (l.blocks) return size_t(r.top / 4) * pitch + size_t(r.left / 4) * l.bytes;
    return size_t(r.top) * pitch + size_t(r.left) * l.bytes;
}

template <class T>
HRESULT HandOutDevice(T* self, IDirect3DDevice9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = self->device;
    // The caller gets a reference of its own, as COM asks, and has to release it.
    self->device->AddRef();
    return D3D_OK;
}

// Returns 0 for a surface without multisampling. D3DMULTISAMPLE_NONMASKABLE has the value 1, which
// is no sample count, so it gets the maximum; the other types are their own count, capped: 16
// samples on a limit of 8 become 8.
int Samples(D3DMULTISAMPLE_TYPE type, int maxSamples)
{
    if (type == D3DMULTISAMPLE_NONE) return 0;
    if (type == D3DMULTISAMPLE_NONMASKABLE) return maxSamples;
    return std::min(int(type), maxSamples);
}

} // namespace

// --- Surfaces ---

Surface::Surface(Device* d, const Spec& s, IUnknown* container)
    : Counted(d, s.pool, container), spec(s), m_gl(GLFormatOf(s.format))
{
    // The pitch has to be known before MakeStorage, which sizes the memory from it.
    m_pitch = uint32_t(RowBytes(spec.format, spec.width));
    MakeStorage();
}

Surface::Surface(Device* d, const Spec& s, IUnknown* container, GLuint texture, GLenum target, GLint level, GLint layer)
    : Counted(d, s.pool, container), spec(s), m_store(Store::Texture), m_gl(GLFormatOf(s.format)), m_name(texture),
      m_target(target), m_level(level), m_layer(layer)
{
    // This surface is a view of one level of a texture. The name is borrowed and m_own stays
    // empty, which is how Rebuild tells such a view from a surface with its own texture. A layer
    // of -1 stands for a texture without layers.
    m_pitch = uint32_t(RowBytes(spec.format, spec.width));
}

void Surface::MakeStorage()
{
    // Only render targets and depth surfaces in the default pool get a GL object. The rest, and
    // formats that GL has no match for, live in memory.
    const bool gpu = spec.pool == D3DPOOL_DEFAULT && (spec.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
    if (!gpu || !m_gl) {
        m_store = Store::Memory;
        memory.assign(size_t(m_pitch) * RowCount(spec.format, spec.height), 0);
        return;
    }
    device->MakeCurrent();
    const int samples = Samples(spec.multiSample, device->Owner()->MaxSamples());
    // Depth and multisampled surfaces become renderbuffers, which Write cannot fill. Plain colour
    // targets become textures of one level, so they can be both written and read.
    if (m_gl->depth || samples) {
        m_store = Store::Renderbuffer;
        m_own = GLName::Make(GLName::Renderbuffer);
        if (samples)
            glNamedRenderbufferStorageMultisample(m_own.name, samples, m_gl->internal, GLsizei(spec.width),
                                                  GLsizei(spec.height));
        else
            glNamedRenderbufferStorage(m_own.name, m_gl->internal, GLsizei(spec.width), GLsizei(spec.height));
        m_target = GL_RENDERBUFFER;
    } else {
        m_store = Store::Texture;
        m_own = GLName::Make(GLName::Texture, GL_TEXTURE_2D);
        glTextureStorage2D(m_own.name, 1, m_gl->internal, GLsizei(spec.width), GLsizei(spec.height));
        glTextureParameteri(m_own.name, GL_TEXTURE_MAX_LEVEL, 0);
        // New GL storage has undefined contents, so it is cleared. The clear value is a single
        // texel, and 16 bytes hold four channels of 32 bits.
        const uint8_t zero[16] = {};
        glClearTexImage(m_own.name, 0, m_gl->format, m_gl->type, zero);
        m_target = GL_TEXTURE_2D;
    }
    m_name = m_own.name;
    m_level = 0;
    m_layer = -1;
    // The surface now has a new GL name, so a framebuffer set up with the old one is out of date.
    device->InvalidateFramebuffer();
}

// Only surfaces in the default pool are emptied. Memory is zeroed in place and keeps its address,
// while GL storage is made anew under another name.
void Surface::Rebuild()
{
    // Levels of textures are emptied by their texture.
    if (pool != D3DPOOL_DEFAULT || (m_store == Store::Texture && !m_own.name)) return;
    if (m_store == Store::Memory)
        std::fill(memory.begin(), memory.end(), 0);
    else
        MakeStorage();
}

HRESULT Surface::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {spec.format,      D3DRTYPE_SURFACE, spec.usage, spec.pool,
             spec.multiSample, spec.quality,     spec.width, spec.height};
    return D3D_OK;
}

// Copies the rectangle so that its first pixel lands at out and rows lie pitch bytes apart.
// Returns false for a bad rectangle or a format without a known layout. Where the pixels are kept
// decides the path: memory, compressed texture, other texture or renderbuffer.
bool Surface::Read(const RECT& r, uint8_t* out, uint32_t pitch)
{
    const FormatLayout l = LayoutOf(spec.format);
    if (!l.bytes || !ValidRect(r, spec.width, spec.height)) return false;
    // Block formats are counted in blocks, rounded up: a rectangle of 10 by 10 pixels has (10 + 3)
    // / 4 = 3 rows of 3 blocks, so 48 bytes per row with 16-byte blocks.
    const uint32_t rows = l.blocks ? uint32_t((r.bottom - r.top + 3) / 4) : uint32_t(r.bottom - r.top);
    const size_t rowBytes =
        l.blocks ? size_t((r.right - r.left + 3) / 4) * l.bytes : size_t(r.right - r.left) * l.bytes;
    if (m_store == Store::Memory) {
        const uint8_t* from = memory.data() + OffsetOf(spec.format, r, m_pitch);
        for (uint32_t y = 0; y < rows; ++y) std::memcpy(out + size_t(y) * pitch, from + size_t(y) * m_pitch, rowBytes);
        return true;
    }
    if (!m_gl) return false;
    device->MakeCurrent();
    const GLsizei w = r.right - r.left, h = r.bottom - r.top;
    if (m_gl->compressed) {
        // GL delivers the blocks without gaps between rows, so they go through a tight buffer and
        // are then spread out to the caller's pitch.
        std::vector<uint8_t> tight(rowBytes * rows);
        // The z offset picks the face of a cube map. Plain 2D textures have a layer of -1 and need
        // 0 here.
        glGetCompressedTextureSubImage(m_name, m_level, r.left, r.top, std::max(m_layer, 0), w, h, 1,
                                       GLsizei(tight.size()), tight.data());
        for (uint32_t y = 0; y < rows; ++y) std::memcpy(out + size_t(y) * pitch, tight.data() + y * rowBytes, rowBytes);
        return true;
    }
    PixelRows(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, pitch, rowBytes, l.bytes);
    // The last row counts only its own bytes, as the caller's memory may end there: 16 rows of 64
    // bytes at a pitch of 256 make 256 * 15 + 64 = 3904. GL raises an error rather than write past
    // this size.
    const GLsizei size = GLsizei(size_t(pitch) * (rows - 1) + rowBytes);
    // A format that cannot be rendered to cannot be read through a framebuffer either, so its
    // image is fetched from the texture directly.
    if (m_store == Store::Texture && !device->Owner()->RendersTo(spec.format)) {
        glGetTextureSubImage(m_name, m_level, r.left, r.top, std::max(m_layer, 0), w, h, 1, m_gl->format, m_gl->type,
                             size, out);
    } else if (m_store == Store::Texture) {
        // Reading through a framebuffer is many times faster than getting the texture's image.
        const GLuint fbo = device->ReadFramebuffer();
        AttachTo(fbo, GL_COLOR_ATTACHMENT0);
        glNamedFramebufferReadBuffer(fbo, GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glReadnPixels(r.left, r.top, w, h, m_gl->format, m_gl->type, size, out);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The read framebuffer is shared between reads. A texture left attached could clash with
        // the next attachment, and its storage would outlive its deletion.
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, 0, 0);
    } else {
        // A renderbuffer: multisampled ones are resolved into a plain one first.
        GLName resolved;
        GLuint source = m_name;
        const int samples = Samples(spec.multiSample, device->Owner()->MaxSamples());
        // glReadPixels fails on a multisampled framebuffer, hence the blit into a plain
        // renderbuffer. That one has the full size of the surface, so the same rectangle serves
        // for the blit and for the read after it.
        if (samples) {
            resolved = GLName::Make(GLName::Renderbuffer);
            glNamedRenderbufferStorage(resolved.name, m_gl->internal, GLsizei(spec.width), GLsizei(spec.height));
            const GLuint fbo = device->CopyFramebuffer();
            glNamedFramebufferRenderbuffer(device->ReadFramebuffer(), GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_name);
            glNamedFramebufferRenderbuffer(fbo, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved.name);
            // The scissor test also clips blits and would leave parts of the target unwritten.
            device->ScissorOff();
            glBlitNamedFramebuffer(device->ReadFramebuffer(), fbo, r.left, r.top, r.right, r.bottom, r.left, r.top,
                                   r.right, r.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = resolved.name;
        }
        const GLuint fbo = device->ReadFramebuffer();
        const GLenum attachment =
            m_gl->depth ? (m_gl->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT) : GL_COLOR_ATTACHMENT0;
        glNamedFramebufferRenderbuffer(fbo, attachment, GL_RENDERBUFFER, source);
        // A depth surface has no colour attachment to read from, so the read buffer is set to
        // none.
        glNamedFramebufferReadBuffer(fbo, m_gl->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glReadnPixels(r.left, r.top, w, h, m_gl->format, m_gl->type, size, out);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glNamedFramebufferRenderbuffer(fbo, attachment, GL_RENDERBUFFER, 0);
    }
    // VolumeTexture::LockBox sets only the pack alignment and counts on a row length of 0.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}

// Copies rows that lie pitch bytes apart into the rectangle, the reverse of Read. It returns false
// for renderbuffers as well, since GL has no call that uploads client pixels into one.
bool Surface::Write(const RECT& r, const uint8_t* in, uint32_t pitch)
{
    const FormatLayout l = LayoutOf(spec.format);
    if (!l.bytes || !ValidRect(r, spec.width, spec.height)) return false;
    const uint32_t rows = l.blocks ? uint32_t((r.bottom - r.top + 3) / 4) : uint32_t(r.bottom - r.top);
    const size_t rowBytes =
        l.blocks ? size_t((r.right - r.left + 3) / 4) * l.bytes : size_t(r.right - r.left) * l.bytes;
    if (m_store == Store::Memory) {
        uint8_t* to = memory.data() + OffsetOf(spec.format, r, m_pitch);
        // When source and target are the same address the pixels are already in place. Otherwise
        // the two may still overlap within this memory, so memmove is used and not memcpy.
        if (to != in)
            for (uint32_t y = 0; y < rows; ++y)
                std::memmove(to + size_t(y) * m_pitch, in + size_t(y) * pitch, rowBytes);
        return true;
    }
    if (m_store != Store::Texture || !m_gl) return false;
    device->MakeCurrent();
    const GLsizei w = r.right - r.left, h = r.bottom - r.top;
    if (m_gl->compressed) {
        std::vector<uint8_t> tight(rowBytes * rows);
        for (uint32_t y = 0; y < rows; ++y) std::memcpy(tight.data() + y * rowBytes, in + size_t(y) * pitch, rowBytes);
        // The direct state calls treat a cube map as a layered image, with the face as z, so a
        // face needs the 3D call although the data is flat.
        if (m_layer >= 0)
            glCompressedTextureSubImage3D(m_name, m_level, r.left, r.top, m_layer, w, h, 1, m_gl->internal,
                                          GLsizei(tight.size()), tight.data());
        else
            glCompressedTextureSubImage2D(m_name, m_level, r.left, r.top, w, h, m_gl->internal, GLsizei(tight.size()),
                                          tight.data());
    } else {
        PixelRows(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, pitch, rowBytes, l.bytes);
        if (m_layer >= 0)
            glTextureSubImage3D(m_name, m_level, r.left, r.top, m_layer, w, h, 1, m_gl->format, m_gl->type, in);
        else
            glTextureSubImage2D(m_name, m_level, r.left, r.top, w, h, m_gl->format, m_gl->type, in);
        // VolumeTexture::UnlockBox sets only the unpack alignment and counts on a row length of 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    Touched();
    return true;
}

void Surface::Touched()
{
    // Texture and CubeTexture set this callback on their level 0 alone, since the other levels are
    // not the source of generated mipmaps.
    if (m_onTouched) m_onTouched();
}

void Surface::AttachTo(GLuint framebuffer, GLenum colourAttachment) const
{
    // Depth surfaces go to the depth or depth-stencil point whatever colour attachment was asked
    // for.
    const GLenum attachment = !m_gl || !m_gl->depth ? colourAttachment
                              : m_gl->stencil       ? GL_DEPTH_STENCIL_ATTACHMENT
                                                    : GL_DEPTH_ATTACHMENT;
    // A cube face has to be attached as a single layer. Attaching the level as a whole would bind
    // all six faces as a layered target.
    if (m_store == Store::Renderbuffer)
        glNamedFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, m_name);
    else if (m_layer >= 0)
        glNamedFramebufferTextureLayer(framebuffer, attachment, m_name, m_level, m_layer);
    else
        glNamedFramebufferTexture(framebuffer, attachment, m_name, m_level);
}

// Only one lock may be open at a time. A surface in memory gives out a pointer straight into its
// storage; one in GL gives a pointer into a copy, which UnlockRect writes back.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || m_locked || !spec.lockable || IsDepth() || spec.multiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    const RECT r = rect ? *rect : Whole();
    if (!ValidRect(r, spec.width, spec.height) || !LayoutOf(spec.format).bytes) return D3DERR_INVALIDCALL;
    if (m_store != Store::Memory) {
        // The copy covers the whole surface, so the pitch and the offsets are the same as for a
        // surface in memory, whatever the rectangle.
        memory.resize(size_t(m_pitch) * RowCount(spec.format, spec.height));
        // With D3DLOCK_DISCARD the copy is not filled from GL and holds whatever it held before.
        // UnlockRect writes the entire rectangle back, so the caller has to fill all of it.
        if (!(flags & D3DLOCK_DISCARD) && !Read(r, memory.data() + OffsetOf(spec.format, r, m_pitch), m_pitch))
            return D3DERR_INVALIDCALL;
    }
    locked->Pitch = INT(m_pitch);
    locked->pBits = memory.data() + OffsetOf(spec.format, r, m_pitch);
    m_locked = true;
    m_lockRect = r;
    m_lockFlags = flags;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    // Surfaces in memory were changed in place and need no copy. Read-only locks skip the upload,
    // which also keeps generated mipmaps from being marked stale.
    if (m_store != Store::Memory && !(m_lockFlags & D3DLOCK_READONLY))
        Write(m_lockRect, memory.data() + OffsetOf(spec.format, m_lockRect, m_pitch), m_pitch);
    return D3D_OK;
}

// --- Textures ---

void TextureStore::Allocate(GLenum target, const GLFormat* f, uint32_t levels, uint32_t w, uint32_t h, uint32_t d)
{
    // The storage is immutable: size, format and level count are fixed here, and later calls can
    // change only the contents. The depth d counts for 3D textures alone; for a cube map the 2D
    // call allocates all six faces.
    m_target = target;
    m_texture = GLName::Make(GLName::Texture, target);
    if (target == GL_TEXTURE_3D)
        glTextureStorage3D(m_texture.name, GLsizei(levels), f->internal, GLsizei(w), GLsizei(h), GLsizei(d));
    else
        glTextureStorage2D(m_texture.name, GLsizei(levels), f->internal, GLsizei(w), GLsizei(h));
    // The swizzle acts only when the texture is sampled. Copies in and out see the channels as
    // they are stored.
    glTextureParameteriv(m_texture.name, GL_TEXTURE_SWIZZLE_RGBA, f->swizzle);
    // This is a setting of the whole context, not of this texture. It lets filtering cross the
    // edges between faces.
    if (target == GL_TEXTURE_CUBE_MAP) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // glClearTexImage does not accept compressed formats, so their contents stay undefined until
    // they are written.
    if (!f->compressed) {
        const uint8_t zero[16] = {};
        for (uint32_t i = 0; i < levels; ++i) glClearTexImage(m_texture.name, GLint(i), f->format, f->type, zero);
    }
}

void TextureStore::Empty(const GLFormat* f)
{
    if (f->compressed) return;
    GLint levels = 0;
    // GL is asked for the count because it can be higher than the number of levels given out: a
    // 256 by 256 texture with generated mipmaps has 9 levels in GL but a single surface.
    glGetTextureParameteriv(m_texture.name, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    const uint8_t zero[16] = {};
    for (GLint i = 0; i < levels; ++i) glClearTexImage(m_texture.name, i, f->format, f->type, zero);
}

void TextureStore::Prepare()
{
    // Generation waits until here, so several writes to level 0 cost one pass. The context must
    // already be current.
    if (autoGen && m_stale) glGenerateTextureMipmap(m_texture.name);
    m_stale = false;
}

namespace {

HRESULT SetFilter(TextureStore& t, D3DTEXTUREFILTERTYPE filter)
{
    // A texture without generated mipmaps accepts a valid filter and ignores it. On the others the
    // new filter marks the chain stale.
    if (filter == D3DTEXF_NONE || filter > D3DTEXF_ANISOTROPIC) return D3DERR_INVALIDCALL;
    if (!t.autoGen) return D3D_OK;
    t.autoGenFilter = filter;
    t.MarkStale();
    return D3D_OK;
}

} // namespace

Texture::Texture(Device* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, uint32_t levels)
    : Counted(d, p), m_usage(usage), m_format(f), m_width(w), m_height(h), m_levelCount(levels)
{
    autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    // With generated mipmaps only level 0 is open to the caller. Build still allocates the full
    // chain, and GL fills the lower levels.
    if (autoGen) m_levelCount = 1;
    Build();
}

void Texture::Build()
{
    device->MakeCurrent();
    const GLFormat* f = GLFormatOf(m_format);
    Allocate(GL_TEXTURE_2D, f, autoGen ? FullMipChain(m_width, m_height) : m_levelCount, m_width, m_height, 1);
    for (uint32_t i = 0; i < m_levelCount; ++i) {
        Surface::Spec s;
        s.format = m_format;
        // Each level halves the size but never goes below 1: at level 7 a texture of 256 by 64
        // measures 2 by 1, as 64 >> 7 would be 0.
        s.width = std::max(1u, m_width >> i);
        s.height = std::max(1u, m_height >> i);
        s.pool = pool;
        s.usage = m_usage;
        s.lockable = !(m_usage & D3DUSAGE_RENDERTARGET) || pool != D3DPOOL_DEFAULT;
        auto* level = new Surface(device, s, this, m_texture.name, GL_TEXTURE_2D, GLint(i), -1);
        // The callback may hold a bare this pointer because the surfaces are deleted by the
        // texture's own destructor.
        if (i == 0) level->SetOnTouched([this] { MarkStale(); });
        m_levels.push_back(level);
    }
    MarkStale();
}

Texture::~Texture()
{
    // The surfaces only borrow the GL name, so they go here, before the member that owns it is
    // destroyed.
    for (Surface* s : m_levels) delete s;
}

void Texture::Rebuild()
{
    // Only the contents are cleared. The GL name and the level surfaces stay as they are, so
    // pointers held by callers remain good.
    if (pool == D3DPOOL_DEFAULT) Empty(GLFormatOf(m_format));
}

HRESULT Texture::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}
HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter)
{
    return SetFilter(*this, filter);
}
void Texture::GenerateMipSubLevels()
{
    device->MakeCurrent();
    // Marking the chain stale first makes Prepare generate it even if no write was noted since the
    // last time.
    MarkStale();
    Prepare();
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return level < m_levels.size() ? m_levels[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface || level >= m_levels.size()) return D3DERR_INVALIDCALL;
    *surface = m_levels[level];
    // The reference is taken on the texture, not on the surface: the surface lives exactly as long
    // as the texture, so a caller holding the level keeps both alive.
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return level < m_levels.size() ? m_levels[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level)
{
    return level < m_levels.size() ? m_levels[level]->UnlockRect() : D3DERR_INVALIDCALL;
}

CubeTexture::CubeTexture(Device* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t edge, uint32_t levels)
    : Counted(d, p), m_usage(usage), m_format(f), m_edge(edge), m_levelCount(levels)
{
    autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    if (autoGen) m_levelCount = 1;
    Build();
}

void CubeTexture::Build()
{
    device->MakeCurrent();
    Allocate(GL_TEXTURE_CUBE_MAP, GLFormatOf(m_format), autoGen ? FullMipChain(m_edge, m_edge) : m_levelCount, m_edge,
             m_edge, 1);
    // Surfaces are stored face by face with all levels of a face together, the order At counts on.
    // The face number doubles as the GL layer, since Direct3D and GL list the faces in the same
    // order.
    for (int face = 0; face < 6; ++face)
        for (uint32_t i = 0; i < m_levelCount; ++i) {
            Surface::Spec s;
            s.format = m_format;
            s.width = s.height = std::max(1u, m_edge >> i);
            s.pool = pool;
            s.usage = m_usage;
            s.lockable = !(m_usage & D3DUSAGE_RENDERTARGET) || pool != D3DPOOL_DEFAULT;
            auto* surface = new Surface(device, s, this, m_texture.name, GL_TEXTURE_CUBE_MAP, GLint(i), face);
            if (i == 0) surface->SetOnTouched([this] { MarkStale(); });
            m_surfaces.push_back(surface);
        }
}

CubeTexture::~CubeTexture()
{
    for (Surface* s : m_surfaces) delete s;
}

void CubeTexture::Rebuild()
{
    if (pool == D3DPOOL_DEFAULT) Empty(GLFormatOf(m_format));
}

HRESULT CubeTexture::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}
HRESULT CubeTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter)
{
    return SetFilter(*this, filter);
}
void CubeTexture::GenerateMipSubLevels()
{
    device->MakeCurrent();
    MarkStale();
    Prepare();
}

Surface* CubeTexture::At(D3DCUBEMAP_FACES face, UINT level) const
{
    // The cast turns a negative face into a large number, so one comparison covers both ends.
    if (uint32_t(face) >= 6 || level >= m_levelCount) return nullptr;
    // With 3 levels, level 1 of face 2 is at 2 * 3 + 1 = 7.
    return m_surfaces[face * m_levelCount + level];
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // The index falls within face 0, which serves for the rest because the faces share their
    // sizes.
    return level < m_levelCount ? m_surfaces[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    Surface* s = At(face, level);
    if (!surface || !s) return D3DERR_INVALIDCALL;
    *surface = s;
    AddRef();
    return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    Surface* s = At(face, level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    Surface* s = At(face, level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

VolumeTexture::VolumeTexture(Device* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, uint32_t depth,
                             uint32_t levels)
    : Counted(d, p), m_usage(usage), m_format(f), m_width(w), m_height(h), m_depth(depth), m_levelCount(levels)
{
    autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    if (autoGen) m_levelCount = 1;
    Build();
}

void VolumeTexture::Build()
{
    device->MakeCurrent();
    Allocate(GL_TEXTURE_3D, GLFormatOf(m_format), autoGen ? FullMipChain(m_width, m_height, m_depth) : m_levelCount,
             m_width, m_height, m_depth);
    // Volume levels have no surfaces of their own; only their sizes and pitches are kept, and
    // LockBox works on the texture directly.
    m_levels.clear();
    for (uint32_t i = 0; i < m_levelCount; ++i) {
        Level l{std::max(1u, m_width >> i), std::max(1u, m_height >> i), std::max(1u, m_depth >> i), 0, 0};
        l.rowPitch = uint32_t(RowBytes(m_format, l.width));
        l.slicePitch = l.rowPitch * RowCount(m_format, l.height);
        m_levels.push_back(l);
    }
}

void VolumeTexture::Rebuild()
{
    if (pool == D3DPOOL_DEFAULT) Empty(GLFormatOf(m_format));
}

HRESULT VolumeTexture::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}
HRESULT VolumeTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter)
{
    return SetFilter(*this, filter);
}
void VolumeTexture::GenerateMipSubLevels()
{
    device->MakeCurrent();
    MarkStale();
    Prepare();
}

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    if (!desc || level >= m_levels.size()) return D3DERR_INVALIDCALL;
    const Level& l = m_levels[level];
    *desc = {m_format, D3DRTYPE_VOLUME, m_usage, pool, l.width, l.height, l.depth};
    return D3D_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    // One level can be locked at a time, and -1 means that none is.
    if (!locked || level >= m_levels.size() || m_lockedLevel >= 0) return D3DERR_INVALIDCALL;
    const Level& l = m_levels[level];
    const GLFormat* f = GLFormatOf(m_format);
    D3DBOX b{0, 0, l.width, l.height, 0, l.depth};
    if (box) {
        if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back || box->Right > l.width ||
            box->Bottom > l.height || box->Back > l.depth)
            return D3DERR_INVALIDCALL;
        b = *box;
    }
    if (f->compressed) return D3DERR_INVALIDCALL;
    // The buffer holds the whole level, zeroed, even when a smaller box is locked. UnlockBox
    // uploads all of it, so the level is read in first; with D3DLOCK_DISCARD it is not, and bytes
    // the caller leaves alone end up as zero.
    m_lockBytes.assign(size_t(l.slicePitch) * l.depth, 0);
    device->MakeCurrent();
    if (!(flags & D3DLOCK_DISCARD)) {
        // With an alignment of 1 and a row length of 0 GL leaves no gaps between rows, so rowPitch
        // and slicePitch must be the tight sizes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTextureImage(m_texture.name, GLint(level), f->format, f->type, GLsizei(m_lockBytes.size()),
                          m_lockBytes.data());
    }
    const uint32_t bytes = LayoutOf(m_format).bytes;
    locked->RowPitch = INT(l.rowPitch);
    locked->SlicePitch = INT(l.slicePitch);
    // For a slice pitch of 1024, a row pitch of 64 and 4-byte pixels, a box at front 1, top 2,
    // left 3 starts at 1024 + 128 + 12 = 1164.
    locked->pBits = m_lockBytes.data() + size_t(b.Front) * l.slicePitch + size_t(b.Top) * l.rowPitch + b.Left * bytes;
    m_lockedLevel = int(level);
    m_lockBox = b;
    m_lockFlags = flags;
    return D3D_OK;
}

HRESULT VolumeTexture::UnlockBox(UINT level)
{
    if (int(level) != m_lockedLevel) return D3DERR_INVALIDCALL;
    m_lockedLevel = -1;
    if (m_lockFlags & D3DLOCK_READONLY) return D3D_OK;
    device->MakeCurrent();
    const GLFormat* f = GLFormatOf(m_format);
    const Level& l = m_levels[level];
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage3D(m_texture.name, GLint(level), 0, 0, 0, GLsizei(l.width), GLsizei(l.height), GLsizei(l.depth),
                        f->format, f->type, m_lockBytes.data());
    if (level == 0) MarkStale();
    return D3D_OK;
}

// --- Buffers ---

namespace {

// Persistent lets the buffer stay mapped while GL draws from it, and coherent makes writes visible
// to GL without a flush. The same bits go to both the storage and the mapping, as GL requires.
constexpr GLbitfield kMapping = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;

// The fence has been passed; it is not waited for.
bool Passed(GLsync fence)
{
    // A timeout of 0 makes this a poll that returns at once.
    const GLenum state = glClientWaitSync(fence, 0, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

} // namespace

BufferStore::~BufferStore()
{
    ForgetRetired();
}

// Sync objects are bare handles, so clearing the list alone would leak them.
void BufferStore::ForgetRetired()
{
    for (Retired& r : m_retired)
        if (r.passed) glDeleteSync(r.passed);
    m_retired.clear();
}

// Returns false when GL gives no mapping. Build then falls back to bytes, and Renew to the storage
// it had.
bool BufferStore::MapNewStorage()
{
    m_buffer = GLName::Make(GLName::Buffer);
    glNamedBufferStorage(m_buffer.name, GLsizeiptr(m_size), nullptr, kMapping);
    m_mapped = static_cast<uint8_t*>(glMapNamedBufferRange(m_buffer.name, 0, GLsizeiptr(m_size), kMapping));
    return m_mapped != nullptr;
}

void BufferStore::Build(size_t size, DWORD usage)
{
    m_usage = usage;
    m_size = size;
    m_mapped = nullptr;
    ForgetRetired();
    // Dynamic buffers are mapped if possible; a size of 0 is left out because GL refuses immutable
    // storage of that size. From here on a non-null m_mapped tells LockBytes and UnlockBytes which
    // of the two ways is in use, and bytes stays empty for mapped buffers.
    if ((usage & D3DUSAGE_DYNAMIC) && size && MapNewStorage()) {
        bytes.clear();
        std::memset(m_mapped, 0, size);
        return;
    }
    bytes.assign(size, 0);
    m_buffer = GLName::Make(GLName::Buffer);
    glNamedBufferData(m_buffer.name, GLsizeiptr(size), bytes.data(),
                      (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

void BufferStore::Renew(Device* device)
{
    // The fence comes after all draws issued so far, so once it has passed GL no longer reads the
    // old storage.
    m_retired.push_back({std::move(m_buffer), m_mapped, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)});
    // The last entry is the storage retired just now and is left out of the search. If A was
    // retired earlier and B is retired now, A is taken back once its fence has passed, so a buffer
    // discarded again and again can swap between two storages. A storage taken back still holds
    // its old bytes.
    const auto free =
        std::find_if(m_retired.begin(), m_retired.end() - 1, [](const Retired& r) { return Passed(r.passed); });
    if (free != m_retired.end() - 1) {
        glDeleteSync(free->passed);
        m_buffer = std::move(free->buffer);
        m_mapped = free->mapped;
        m_retired.erase(free);
    } else if (!MapNewStorage()) {
        // No storage to be had: the old one, once GL has drawn from it.
        Retired& last = m_retired.back();
        // The flush sends the fence to GL; without it the wait might never end.
        glClientWaitSync(last.passed, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(last.passed);
        m_buffer = std::move(last.buffer);
        m_mapped = last.mapped;
        m_retired.pop_back();
    }
    // Another GL buffer under this one's name: no vertex array may count on what it was given.
    device->ForgetBindings();
}

HRESULT BufferStore::LockBytes(Device* device, UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data || m_locked) return D3DERR_INVALIDCALL;
    const UINT total = UINT(m_size);
    if (size == 0 && offset == 0) size = total;
    // A size of 0 means the rest of the buffer: 1000 bytes at offset 600 leave 400. The min keeps
    // an offset past the end from wrapping below zero, and the next check then refuses it.
    if (size == 0) size = total - std::min<UINT>(offset, total);
    // The sum is taken in 64 bits, since in 32 bits a large offset plus the size could wrap to a
    // small number and pass.
    if (uint64_t(offset) + size > total) return D3DERR_INVALIDCALL;
    if (m_mapped) {
        device->MakeCurrent();
        // Discarding moves to other storage without waiting for the GPU. D3DLOCK_NOOVERWRITE
        // returns the same storage at once, as the caller promises not to touch bytes in use. Any
        // other lock waits for all GL work issued so far.
        if (flags & D3DLOCK_DISCARD) {
            Renew(device);
        } else if (!(flags & D3DLOCK_NOOVERWRITE)) {
            // Bytes queued draws may read are changed only after them.
            if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {
                glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
                glDeleteSync(fence);
            }
        }
        *data = m_mapped + offset;
    } else {
        *data = bytes.data() + offset;
    }
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    return D3D_OK;
}

HRESULT BufferStore::UnlockBytes(Device* device)
{
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    // Writes to a coherent mapping are already visible to GL, so there is nothing to upload.
    if (m_mapped || (m_lockFlags & D3DLOCK_READONLY)) return D3D_OK;
    device->MakeCurrent();
    if (m_lockFlags & D3DLOCK_DISCARD) {
        // A new store for GL, so that draws still queued keep the old one.
        glNamedBufferData(m_buffer.name, GLsizeiptr(bytes.size()), nullptr,
                          (m_usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    if (m_lockSize) glNamedBufferSubData(m_buffer.name, m_lockOffset, m_lockSize, bytes.data() + m_lockOffset);
    return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* d, D3DPOOL p, UINT length, DWORD usage, DWORD fvf) : Counted(d, p), m_fvf(fvf)
{
    d->MakeCurrent();
    Build(length, usage);
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}
HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return LockBytes(device, offset, size, data, flags);
}
HRESULT VertexBuffer::Unlock()
{
    return UnlockBytes(device);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, pool, UINT(Size()), m_fvf};
    return D3D_OK;
}

void VertexBuffer::Rebuild()
{
    if (pool != D3DPOOL_DEFAULT) return;
    Build(Size(), m_usage);
    // Build made a buffer under a new GL name, so bindings that refer to the old one must go.
    device->ForgetBindings();
}

IndexBuffer::IndexBuffer(Device* d, D3DPOOL p, UINT length, DWORD usage, D3DFORMAT f) : Counted(d, p), format(f)
{
    d->MakeCurrent();
    Build(length, usage);
}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}
HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return LockBytes(device, offset, size, data, flags);
}
HRESULT IndexBuffer::Unlock()
{
    return UnlockBytes(device);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_INDEXBUFFER, m_usage, pool, UINT(Size())};
    return D3D_OK;
}

// Works as VertexBuffer::Rebuild does: only the default pool loses its contents, and the new GL
// name makes the old bindings useless.
void IndexBuffer::Rebuild()
{
    if (pool != D3DPOOL_DEFAULT) return;
    Build(Size(), m_usage);
    device->ForgetBindings();
}

// --- Declarations and swap chains ---

Declaration::Declaration(Device* d, std::vector<D3DVERTEXELEMENT9> e)
    : Counted(d, D3DPOOL_MANAGED), elements(std::move(e))
{}

HRESULT Declaration::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}

HRESULT Declaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (!count) return D3DERR_INVALIDCALL;
    // With a null out only the count is returned, so a caller can ask for it first. Otherwise out
    // must have room for every element.
    if (out) std::copy(elements.begin(), elements.end(), out);
    *count = UINT(elements.size());
    return D3D_OK;
}

SwapChain::SwapChain(Device* d, const D3DPRESENT_PARAMETERS& p) : Counted(d, D3DPOOL_DEFAULT), parameters(p)
{
    Build();
}

void SwapChain::Build()
{
    // The old back buffers are deleted outright, whatever references callers took through
    // GetBackBuffer, so none of those pointers may be used after a rebuild.
    for (Surface* s : m_backBuffers) delete s;
    m_backBuffers.clear();
    // A count of 0 is taken as one back buffer, as Direct3D 9 does.
    const uint32_t count = std::max(1u, parameters.BackBufferCount);
    for (uint32_t i = 0; i < count; ++i) {
        Surface::Spec s;
        s.format = parameters.BackBufferFormat;
        s.width = parameters.BackBufferWidth;
        s.height = parameters.BackBufferHeight;
        s.pool = D3DPOOL_DEFAULT;
        s.usage = D3DUSAGE_RENDERTARGET;
        s.multiSample = parameters.MultiSampleType;
        s.quality = parameters.MultiSampleQuality;
        s.lockable = (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
        m_backBuffers.push_back(new Surface(device, s, this));
    }
}

SwapChain::~SwapChain()
{
    for (Surface* s : m_backBuffers) delete s;
}

HRESULT SwapChain::Present(const RECT*, const RECT*, HWND window, DWORD)
{
    return device->PresentChain(this, window);
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (!surface || index >= m_backBuffers.size()) return D3DERR_INVALIDCALL;
    *surface = m_backBuffers[index];
    // The reference goes to the swap chain, which owns the back buffer and deletes it in its
    // destructor.
    AddRef();
    return D3D_OK;
}

HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = parameters;
    return D3D_OK;
}

HRESULT SwapChain::GetDevice(IDirect3DDevice9** out)
{
    return HandOutDevice(this, out);
}

} // namespace d3d::gl
