#pragma once
// The drawing device's own objects: the factory, the device, its resources.
// Private to the device's sources.
#include "platform/d3d/D3D9.h"
#include "platform/d3d/GLContext.h"
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/GLFixedFunction.h"
#include "platform/d3d/GLFormats.h"

#include <array>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace d3d::gl {

class Device;

// What the device's resources share: the device they keep alive and their
// pool; the device reaches every live one on Reset.
class ResourceBase {
public:
    ResourceBase(Device* device, D3DPOOL pool, bool ownsDeviceReference);
    virtual ~ResourceBase();
    ResourceBase(const ResourceBase&) = delete;
    ResourceBase& operator=(const ResourceBase&) = delete;
    // Reset: a default-pool object gets new, empty GL storage.
    virtual void Rebuild() {}
    Device* device;
    D3DPOOL pool;

private:
    bool m_ownsDeviceReference;
};

// Reference counting, or forwarding to the object that contains this one.
template <class Interface>
class Counted : public Interface, public ResourceBase {
public:
    Counted(Device* d, D3DPOOL p, IUnknown* container = nullptr)
        : ResourceBase(d, p, container == nullptr), m_container(container)
    {}
    ULONG AddRef() override { return m_container ? m_container->AddRef() : ++m_refs; }
    ULONG Release() override
    {
        if (m_container) return m_container->Release();
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    IUnknown* m_container;
    ULONG m_refs = 1;
};

// One GL object name with its deleter.
struct GLName {
    enum Kind { Texture, Renderbuffer, Buffer, Framebuffer, VertexArray, Sampler, Pipeline };
    GLName() = default;
    GLName(Kind k, GLuint n) : kind(k), name(n) {}
    GLName(GLName&& o) noexcept : kind(o.kind), name(std::exchange(o.name, 0)) {}
    GLName& operator=(GLName&& o) noexcept
    {
        if (this != &o) {
            Reset();
            kind = o.kind;
            name = std::exchange(o.name, 0);
        }
        return *this;
    }
    ~GLName() { Reset(); }
    void Reset();
    static GLName Make(Kind kind, GLenum target = 0);
    Kind kind = Texture;
    GLuint name = 0;
};

// A surface: a level (or cube face) of a texture, a render target, a depth
// buffer, a back buffer, or plain processor memory.
class Surface final : public Counted<IDirect3DSurface9> {
public:
    enum class Store { Memory, Texture, Renderbuffer };
    struct Spec {
        D3DFORMAT format = D3DFMT_UNKNOWN;
        uint32_t width = 0, height = 0;
        D3DPOOL pool = D3DPOOL_DEFAULT;
        DWORD usage = 0;
        D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE;
        DWORD quality = 0;
        bool lockable = true;
    };
    // A surface with storage of its own.
    Surface(Device* d, const Spec& spec, IUnknown* container = nullptr);
    // A level of a texture that the container owns.
    Surface(Device* d, const Spec& spec, IUnknown* container, GLuint texture, GLenum target, GLint level, GLint layer);

    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    void Rebuild() override;

    // Pixels of a rectangle, rows top first, in the surface's format.
    bool Read(const RECT& r, uint8_t* out, uint32_t pitch);
    bool Write(const RECT& r, const uint8_t* in, uint32_t pitch);
    // Attaches the surface to a framebuffer (colour or depth as its format is).
    void AttachTo(GLuint framebuffer, GLenum colourAttachment) const;
    bool IsGL() const { return m_store != Store::Memory; }
    bool IsDepth() const { return m_gl && m_gl->depth; }
    uint32_t Pitch() const { return m_pitch; }
    RECT Whole() const { return {0, 0, LONG(spec.width), LONG(spec.height)}; }
    // Called after drawing into the surface (mip-maps of its texture are stale).
    void Touched();
    void SetOnTouched(std::function<void()> f) { m_onTouched = std::move(f); }

    Spec spec;
    // Processor copy: the content of a memory surface, the lock buffer of a GL one.
    std::vector<uint8_t> memory;

private:
    void MakeStorage();
    Store m_store = Store::Memory;
    const GLFormat* m_gl = nullptr;
    GLName m_own;
    GLuint m_name = 0;
    GLenum m_target = 0;
    GLint m_level = 0;
    GLint m_layer = -1;
    uint32_t m_pitch = 0;
    bool m_locked = false;
    RECT m_lockRect{};
    DWORD m_lockFlags = 0;
    std::function<void()> m_onTouched;
};

// What the three texture kinds share: one GL texture with its mip chain.
class TextureStore {
public:
    GLuint Name() const { return m_texture.name; }
    GLenum Target() const { return m_target; }
    // Brings automatic mip-maps up to date before sampling.
    void Prepare();
    void MarkStale() { m_stale = true; }
    bool autoGen = false;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;

protected:
    void Allocate(GLenum target, const GLFormat* f, uint32_t levels, uint32_t w, uint32_t h, uint32_t d);
    // Reset: every level back to zero.
    void Empty(const GLFormat* f);
    GLName m_texture;
    GLenum m_target = 0;
    bool m_stale = false;
};

class Texture final : public Counted<IDirect3DTexture9>, public TextureStore {
public:
    Texture(Device* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, uint32_t levels);
    ~Texture() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(m_levels.size()); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    void Rebuild() override;

private:
    void Build();
    DWORD m_usage;
    D3DFORMAT m_format;
    uint32_t m_width, m_height, m_levelCount;
    std::vector<Surface*> m_levels;
};

class CubeTexture final : public Counted<IDirect3DCubeTexture9>, public TextureStore {
public:
    CubeTexture(Device* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t edge, uint32_t levels);
    ~CubeTexture() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return m_levelCount; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    void Rebuild() override;

private:
    void Build();
    Surface* At(D3DCUBEMAP_FACES face, UINT level) const;
    DWORD m_usage;
    D3DFORMAT m_format;
    uint32_t m_edge, m_levelCount;
    std::vector<Surface*> m_surfaces;
};

class VolumeTexture final : public Counted<IDirect3DVolumeTexture9>, public TextureStore {
public:
    VolumeTexture(Device* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, uint32_t depth,
                  uint32_t levels);
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return m_levelCount; }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;
    void Rebuild() override;

private:
    struct Level {
        uint32_t width, height, depth, rowPitch, slicePitch;
    };
    void Build();
    DWORD m_usage;
    D3DFORMAT m_format;
    uint32_t m_width, m_height, m_depth, m_levelCount;
    std::vector<Level> m_levels;
    std::vector<uint8_t> m_lockBytes;
    int m_lockedLevel = -1;
    D3DBOX m_lockBox{};
    DWORD m_lockFlags = 0;
};

// Vertex and index buffers: a GL buffer and the processor copy that locks
// hand out; Unlock uploads what was locked. A dynamic buffer's GL storage
// stays mapped instead and locks hand out its bytes: writing between draws
// then needs no GL call, each of which costs the software rasteriser a
// revalidation of its vertex state. A discarding lock moves such a buffer to
// a storage no queued draw reads.
class BufferStore {
public:
    BufferStore() = default;
    BufferStore(const BufferStore&) = delete;
    BufferStore& operator=(const BufferStore&) = delete;
    ~BufferStore();
    GLuint Name() const { return m_buffer.name; }
    size_t Size() const { return m_size; }
    std::vector<uint8_t> bytes; // empty while mapped

protected:
    void Build(size_t size, DWORD usage);
    HRESULT LockBytes(Device* device, UINT offset, UINT size, void** data, DWORD flags);
    HRESULT UnlockBytes(Device* device);
    GLName m_buffer;
    DWORD m_usage = 0;
    bool m_locked = false;
    UINT m_lockOffset = 0, m_lockSize = 0;
    DWORD m_lockFlags = 0;

private:
    // A storage left by a discarding lock, free again once GL has passed the fence.
    struct Retired {
        GLName buffer;
        uint8_t* mapped = nullptr;
        GLsync passed = nullptr;
    };
    bool MapNewStorage();
    void Renew(Device* device);
    void ForgetRetired();
    size_t m_size = 0;
    uint8_t* m_mapped = nullptr;
    std::vector<Retired> m_retired;
};

class VertexBuffer final : public Counted<IDirect3DVertexBuffer9>, public BufferStore {
public:
    VertexBuffer(Device* d, D3DPOOL p, UINT length, DWORD usage, DWORD fvf);
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    void Rebuild() override;

private:
    DWORD m_fvf;
};

class IndexBuffer final : public Counted<IDirect3DIndexBuffer9>, public BufferStore {
public:
    IndexBuffer(Device* d, D3DPOOL p, UINT length, DWORD usage, D3DFORMAT format);
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    void Rebuild() override;
    D3DFORMAT format;
};

class Declaration final : public Counted<IDirect3DVertexDeclaration9> {
public:
    Declaration(Device* d, std::vector<D3DVERTEXELEMENT9> e);
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override;
    std::vector<D3DVERTEXELEMENT9> elements;
};

class SwapChain final : public Counted<IDirect3DSwapChain9> {
public:
    SwapChain(Device* d, const D3DPRESENT_PARAMETERS& p);
    ~SwapChain() override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* out) override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    Surface* BackBuffer() const { return m_backBuffers.front(); }
    D3DPRESENT_PARAMETERS parameters;

private:
    void Build();
    std::vector<Surface*> m_backBuffers;
};

class Direct3D final : public IDirect3D9 {
public:
    explicit Direct3D(std::unique_ptr<GLContext> probe);
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                        D3DFORMAT targetFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

    // What the platform offers, found once with the probing context.
    bool RendersTo(D3DFORMAT format) const { return m_renderable.count(format) != 0; }
    bool Samples(D3DFORMAT format) const { return m_sampleable.count(format) != 0; }
    const D3DCAPS9& Caps() const { return m_caps; }
    int MaxSamples() const { return m_maxSamples; }

private:
    ~Direct3D() = default;
    void Probe();
    ULONG m_refs = 1;
    std::unique_ptr<GLContext> m_probe;
    std::string m_renderer;
    std::set<D3DFORMAT> m_renderable, m_sampleable;
    D3DCAPS9 m_caps{};
    int m_maxSamples = 1;
};

// The present window registry.
bool IsPresentWindow(HWND window);

} // namespace d3d::gl
