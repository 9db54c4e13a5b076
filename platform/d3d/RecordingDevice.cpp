/*
 * Implements the Direct3D 9 factory, device and resources in ordinary memory, writing down calls
 * and their results instead of drawing. A factory creates devices, devices create objects, and
 * each object registers with its device to get an id and have its bindings cleared when it dies.
 * Logged device methods begin with Enter, which counts the call and may return an injected
 * failure, and end with Leave, which stores the final result. Draw calls also copy the current
 * state and the vertex and index bytes they use. Bindings are uncounted pointers, so the order of
 * registering, releasing and unregistering matters.
 */
#include "platform/d3d/RecordingDevice.h"

#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace d3d {

namespace {

// CreateDepthStencilSurface accepts just these formats, and the default format check refuses them
// for other uses than depth.
bool IsDepthFormat(D3DFORMAT f)
{
    switch (f) {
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

// Used by the default answers for device types and format conversions.
bool IsBackBufferFormat(D3DFORMAT f)
{
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
           f == D3DFMT_A1R5G5B5 || f == D3DFMT_A2R10G10B10;
}

// Tells the draw methods how many vertices or indices to copy. Four triangles need 12 as a list
// but 6 as a strip or fan. With no primitives the strips and the fan give 0 rather than their one
// or two starting vertices, and an unknown type gives 0 too.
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

} // namespace

// What every object of the device has: an id, its pool, and the link to the
// device that keeps the device alive while it exists.
struct RecordedObject {
    // A registered object stands on its own and holds a reference on the device. One inside a
    // container, such as a texture level, holds none, because its container already keeps the
    // device alive.
    RecordedObject(RecordingDevice* d, D3DPOOL p, bool registered) : device(d), pool(p), m_registered(registered)
    {
        device->Register(this);
        if (m_registered) device->AddRef();
    }
    virtual ~RecordedObject()
    {
        // Unregistering comes first: the release after it may be the last one and destroy the
        // device, whose tables Unregister still needs.
        device->Unregister(this);
        if (m_registered) device->Release();
    }
    // The device was reset: objects of the default pool lose their content.
    virtual void Lose() {}
    // Tells Register whether the object goes into the list that Reset walks.
    bool Registered() const { return m_registered; }

    // A plain pointer, kept valid by the reference taken in the constructor or by the container's
    // own.
    RecordingDevice* device;
    D3DPOOL pool;
    // Given by Register. Logs and snapshots use it in place of the pointer, and IdOf keeps 0 for
    // no object.
    uint32_t id = 0;
    // The object as the interface sees it.
    const IUnknown* self = nullptr;

private:
    // Set once, so that the destructor gives back a reference exactly when the constructor took
    // one.
    bool m_registered;
};

namespace {

// Pixels of one surface or volume level.
struct Plane {
    // Rows lie one after another without padding, and depth slices follow each other in the same
    // way. For block formats a row means a row of blocks.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t pitch = 0;
    std::vector<uint8_t> bytes;
    // Allows one lock at a time. Texture levels use the same flag whether they are locked through
    // the texture or through the level's surface.
    bool locked = false;

    Plane(D3DFORMAT f, uint32_t w, uint32_t h, uint32_t d = 1) : format(f), width(w), height(h), depth(d)
    {
        pitch = uint32_t(RowBytes(f, w));
        // The content starts as zeros. An 8 x 8 DXT1 plane has a pitch of 16 and 2 rows of blocks,
        // so it takes 32 bytes.
        bytes.assign(size_t(pitch) * RowCount(f, h) * d, 0);
    }
    uint32_t SlicePitch() const { return pitch * RowCount(format, height); }
    void Clear() { std::fill(bytes.begin(), bytes.end(), 0); }
};

// Adds reference counting to an interface. Without a container the object counts for itself and is
// deleted at zero; with one, both calls go to the container, so a reference on a level or back
// buffer keeps the whole texture or chain alive.
template <class Interface>
class Counted : public Interface, public RecordedObject {
public:
    // The absence of a container is what makes the object registered, and so an owner of a device
    // reference.
    Counted(RecordingDevice* d, D3DPOOL p, IUnknown* container = nullptr)
        : RecordedObject(d, p, container == nullptr), m_container(container)
    {
        // Stored now because Unregister runs from the base destructor, when the interface part is
        // already gone and could no longer be reached by a cast.
        self = this;
    }
    ULONG AddRef() override { return m_container ? m_container->AddRef() : ++m_refs; }
    ULONG Release() override
    {
        if (m_container) return m_container->Release();
        const ULONG left = --m_refs;
        // Nothing may touch members after this, so the count to return is held in a local.
        if (left == 0) delete this;
        return left;
    }

protected:
    IUnknown* m_container;
    // The first reference belongs to whoever created the object. For contained objects this field
    // stays unused.
    ULONG m_refs = 1;
};

// Gives the resource kinds their common GetDevice, which hands the caller a counted reference on
// the device that the caller must release.
template <class Interface>
class Resource : public Counted<Interface> {
public:
    using Counted<Interface>::Counted;
    HRESULT GetDevice(IDirect3DDevice9** out) override
    {
        if (!out) return D3DERR_INVALIDCALL;
        *out = this->device;
        this->device->AddRef();
        return D3D_OK;
    }
};

// The automatic mip-map calls of the three texture kinds.
template <class Interface>
class TextureResource : public Resource<Interface> {
public:
    // The usage flag is reduced to a bool here and decides whether later filter changes are kept.
    TextureResource(RecordingDevice* d, D3DPOOL p, DWORD usage)
        : Resource<Interface>(d, p), m_autoGen(usage & D3DUSAGE_AUTOGENMIPMAP)
    {}
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override
    {
        RecordingDevice* dev = this->device;
        // The pattern of the logged methods: a non-zero value from Enter is an injected failure,
        // and it goes back through Leave before any argument is checked or any state changes.
        if (HRESULT f =
                dev->Enter("IDirect3DBaseTexture9::SetAutoGenFilterType", {double(dev->IdOf(this)), double(filter)}))
            return dev->Leave(f);
        if (filter == D3DTEXF_NONE) return dev->Leave(D3DERR_INVALIDCALL);
        // A texture made without automatic mip maps accepts the call but keeps its old filter.
        if (m_autoGen) m_filter = filter;
        return dev->Leave(D3D_OK);
    }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return m_filter; }
    void GenerateMipSubLevels() override
    {
        // The call is only logged, and no level changes. As the method returns nothing, an
        // injected failure shows in the log alone.
        this->device->Enter("IDirect3DBaseTexture9::GenerateMipSubLevels", {double(this->device->IdOf(this))});
    }

private:
    bool m_autoGen;
    D3DTEXTUREFILTERTYPE m_filter = D3DTEXF_LINEAR;
};

// A single two-dimensional image, used alone as a render target, depth buffer or plain surface, or
// as a level of a texture or a back buffer of a chain. Its bytes sit in a Plane, which the copy
// methods of the device read and write directly.
class Surface final : public Resource<IDirect3DSurface9> {
public:
    Surface(RecordingDevice* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, IUnknown* container,
            D3DMULTISAMPLE_TYPE ms = D3DMULTISAMPLE_NONE, DWORD quality = 0)
        : Resource(d, p, container), plane(f, w, h), m_usage(usage), m_multiSample(ms), m_quality(quality)
    {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = {plane.format, D3DRTYPE_SURFACE, m_usage, pool, m_multiSample, m_quality, plane.width, plane.height};
        return D3D_OK;
    }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        // With no rectangle the four coordinates are logged as -1, which tells a whole-surface
        // lock apart from a rectangle at 0, 0.
        if (HRESULT f = device->Enter("IDirect3DSurface9::LockRect",
                                      {double(device->IdOf(this)), rect ? double(rect->left) : -1.0,
                                       rect ? double(rect->top) : -1.0, rect ? double(rect->right) : -1.0,
                                       rect ? double(rect->bottom) : -1.0, double(flags)}))
            return device->Leave(f);
        return device->Leave(Lock(plane, locked, rect, flags, device));
    }
    HRESULT UnlockRect() override
    {
        if (HRESULT f = device->Enter("IDirect3DSurface9::UnlockRect", {double(device->IdOf(this))}))
            return device->Leave(f);
        // An unlock without a lock before it is an error, so unbalanced pairs show in the results.
        if (!plane.locked) return device->Leave(D3DERR_INVALIDCALL);
        plane.locked = false;
        return device->Leave(D3D_OK);
    }
    void Lose() override
    {
        if (pool == D3DPOOL_DEFAULT) plane.Clear();
    }

    // Shared with the two texture classes that have surface levels. It is static and does no
    // logging, so a lock through a texture appears once in the log, under the name of the
    // texture's method.
    static HRESULT Lock(Plane& plane, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags, RecordingDevice* device)
    {
        if (!locked || plane.locked) return D3DERR_INVALIDCALL;
        // The busy answer comes only when the caller asked not to wait. Without the flag the lock
        // goes ahead at once, whatever StillDrawing says.
        if ((flags & D3DLOCK_DONOTWAIT) && device->StillDrawing()) return D3DERR_WASSTILLDRAWING;
        RECT r{0, 0, LONG(plane.width), LONG(plane.height)};
        if (rect) {
            // Empty rectangles are refused along with those outside. As left is at least 0 and
            // right is greater, the casts to unsigned below cannot turn a negative number into a
            // large one.
            if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
                uint32_t(rect->right) > plane.width || uint32_t(rect->bottom) > plane.height)
                return D3DERR_INVALIDCALL;
            r = *rect;
        }
        const FormatLayout l = LayoutOf(plane.format);
        // For block formats the position is rounded down to its block. In a DXT5 surface, left 8
        // and top 4 give row 1 and column 2 * 16 = 32 bytes.
        const size_t row = l.blocks ? size_t(r.top / 4) : size_t(r.top);
        const size_t column = l.blocks ? size_t(r.left / 4) * l.bytes : size_t(r.left) * l.bytes;
        locked->Pitch = INT(plane.pitch);
        // The caller gets the plane's own storage, so writes take effect straight away and
        // unlocking only has to clear the flag.
        locked->pBits = plane.bytes.data() + row * plane.pitch + column;
        plane.locked = true;
        return D3D_OK;
    }

    // Public because the texture classes lock it and the device's copy, fill and readback methods
    // work on it.
    Plane plane;

private:
    DWORD m_usage;
    D3DMULTISAMPLE_TYPE m_multiSample;
    DWORD m_quality;
};

// A chain of surfaces that it owns. The levels pass their reference counts to the texture, so a
// level taken with GetSurfaceLevel stays valid for as long as it is held, even after the texture's
// own pointer is released.
class Texture final : public TextureResource<IDirect3DTexture9> {
public:
    Texture(RecordingDevice* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, uint32_t levels)
        : TextureResource(d, p, usage)
    {
        // Each side is halved per level but kept at 1 or more: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x
        // 1.
        for (uint32_t i = 0; i < levels; ++i)
            m_levels.push_back(new Surface(d, p, usage, f, std::max(1u, w >> i), std::max(1u, h >> i), this));
    }
    ~Texture() override
    {
        // Deleted directly, since their Release would only count down the texture that is being
        // destroyed.
        for (Surface* s : m_levels) delete s;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override
    {
        return level < m_levels.size() ? m_levels[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
    }
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override
    {
        if (!surface || level >= m_levels.size()) return D3DERR_INVALIDCALL;
        *surface = m_levels[level];
        // The reference goes on the texture, which is also where the surface's Release takes it
        // off.
        AddRef();
        return D3D_OK;
    }
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        if (HRESULT f = device->Enter("IDirect3DTexture9::LockRect",
                                      {double(device->IdOf(this)), double(level), double(flags)}))
            return device->Leave(f);
        // Checked after Enter, so a call with a bad level is still counted and logged.
        if (level >= m_levels.size()) return device->Leave(D3DERR_INVALIDCALL);
        return device->Leave(Surface::Lock(m_levels[level]->plane, locked, rect, flags, device));
    }
    HRESULT UnlockRect(UINT level) override
    {
        if (HRESULT f = device->Enter("IDirect3DTexture9::UnlockRect", {double(device->IdOf(this)), double(level)}))
            return device->Leave(f);
        // The level is tested first because the second test indexes with it.
        if (level >= m_levels.size() || !m_levels[level]->plane.locked) return device->Leave(D3DERR_INVALIDCALL);
        m_levels[level]->plane.locked = false;
        return device->Leave(D3D_OK);
    }
    void Lose() override
    {
        // The device knows only the texture, so the texture has to pass the loss on to its levels.
        for (Surface* s : m_levels) s->Lose();
    }

private:
    std::vector<Surface*> m_levels;
};

// Six faces of square surfaces with the same number of levels each. Ownership and reference
// counting work as in Texture: the surfaces belong to the cube and count on it.
class CubeTexture final : public TextureResource<IDirect3DCubeTexture9> {
public:
    CubeTexture(RecordingDevice* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t edge, uint32_t levels)
        : TextureResource(d, p, usage), m_levelCount(levels)
    {
        // Face by face, with the levels of a face together. At depends on this order.
        for (int face = 0; face < 6; ++face)
            for (uint32_t i = 0; i < levels; ++i)
                m_surfaces.push_back(
                    new Surface(d, p, usage, f, std::max(1u, edge >> i), std::max(1u, edge >> i), this));
    }
    ~CubeTexture() override
    {
        for (Surface* s : m_surfaces) delete s;
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return m_levelCount; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override
    {
        // The first entries are the levels of face 0, and they answer for the other faces because
        // all six have the same sizes and format.
        return level < m_levelCount ? m_surfaces[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
    }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override
    {
        Surface* s = At(face, level);
        if (!surface || !s) return D3DERR_INVALIDCALL;
        *surface = s;
        AddRef();
        return D3D_OK;
    }
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        if (HRESULT f = device->Enter("IDirect3DCubeTexture9::LockRect",
                                      {double(device->IdOf(this)), double(face), double(level), double(flags)}))
            return device->Leave(f);
        // At returns null for a bad face or level, which becomes D3DERR_INVALIDCALL below.
        Surface* s = At(face, level);
        return device->Leave(s ? Surface::Lock(s->plane, locked, rect, flags, device) : D3DERR_INVALIDCALL);
    }
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override
    {
        if (HRESULT f = device->Enter("IDirect3DCubeTexture9::UnlockRect",
                                      {double(device->IdOf(this)), double(face), double(level)}))
            return device->Leave(f);
        Surface* s = At(face, level);
        if (!s || !s->plane.locked) return device->Leave(D3DERR_INVALIDCALL);
        s->plane.locked = false;
        return device->Leave(D3D_OK);
    }
    void Lose() override
    {
        for (Surface* s : m_surfaces) s->Lose();
    }

private:
    // Finds a surface in the face-by-face order: with 3 levels, face 2 level 1 is entry 2 * 3 + 1
    // = 7.
    Surface* At(D3DCUBEMAP_FACES face, UINT level) const
    {
        // The unsigned cast makes a negative face value large, so one comparison refuses it as
        // well.
        if (uint32_t(face) >= 6 || level >= m_levelCount) return nullptr;
        return m_surfaces[face * m_levelCount + level];
    }
    uint32_t m_levelCount;
    std::vector<Surface*> m_surfaces;
};

// A texture with depth. Its levels are bare planes and not objects, since no method here hands one
// out, so locking, describing and clearing them is done in this class.
class VolumeTexture final : public TextureResource<IDirect3DVolumeTexture9> {
public:
    VolumeTexture(RecordingDevice* d, D3DPOOL p, DWORD usage, D3DFORMAT f, uint32_t w, uint32_t h, uint32_t depth,
                  uint32_t levels)
        : TextureResource(d, p, usage), m_usage(usage)
    {
        // Depth is halved along with the other two sides, also stopping at 1.
        for (uint32_t i = 0; i < levels; ++i)
            m_levels.emplace_back(f, std::max(1u, w >> i), std::max(1u, h >> i), std::max(1u, depth >> i));
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return DWORD(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override
    {
        if (!desc || level >= m_levels.size()) return D3DERR_INVALIDCALL;
        const Plane& p = m_levels[level];
        *desc = {p.format, D3DRTYPE_VOLUME, m_usage, pool, p.width, p.height, p.depth};
        return D3D_OK;
    }
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override
    {
        if (HRESULT f = device->Enter("IDirect3DVolumeTexture9::LockBox",
                                      {double(device->IdOf(this)), double(level), double(flags)}))
            return device->Leave(f);
        if (!locked || level >= m_levels.size() || m_levels[level].locked) return device->Leave(D3DERR_INVALIDCALL);
        // Follows the same rule as the surface locks, but after the lock flag is tested, so a
        // level that is already locked gives D3DERR_INVALIDCALL even while drawing.
        if ((flags & D3DLOCK_DONOTWAIT) && device->StillDrawing()) return device->Leave(D3DERR_WASSTILLDRAWING);
        Plane& p = m_levels[level];
        // The box lists left, top, right and bottom first and then front and back, which is why
        // the zeros are not paired up.
        D3DBOX b{0, 0, p.width, p.height, 0, p.depth};
        if (box) {
            // The box fields are unsigned, so no test for negative values is needed, only for
            // empty and oversized ranges.
            if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back || box->Right > p.width ||
                box->Bottom > p.height || box->Back > p.depth)
                return device->Leave(D3DERR_INVALIDCALL);
            b = *box;
        }
        const FormatLayout l = LayoutOf(p.format);
        const size_t row = l.blocks ? b.Top / 4 : b.Top;
        const size_t column = size_t(l.blocks ? b.Left / 4 : b.Left) * l.bytes;
        locked->RowPitch = INT(p.pitch);
        locked->SlicePitch = INT(p.SlicePitch());
        // Whole slices come first, then rows, then the column. In a 4 x 4 x 2 level of
        // D3DFMT_A8R8G8B8, front 1, top 2 and left 3 give 64 + 32 + 12 = byte 108.
        locked->pBits = p.bytes.data() + size_t(b.Front) * p.SlicePitch() + row * p.pitch + column;
        p.locked = true;
        return device->Leave(D3D_OK);
    }
    HRESULT UnlockBox(UINT level) override
    {
        if (HRESULT f =
                device->Enter("IDirect3DVolumeTexture9::UnlockBox", {double(device->IdOf(this)), double(level)}))
            return device->Leave(f);
        if (level >= m_levels.size() || !m_levels[level].locked) return device->Leave(D3DERR_INVALIDCALL);
        m_levels[level].locked = false;
        return device->Leave(D3D_OK);
    }
    void Lose() override
    {
        if (pool == D3DPOOL_DEFAULT)
            for (Plane& p : m_levels) p.Clear();
    }

private:
    DWORD m_usage;
    std::vector<Plane> m_levels;
};

// One class for vertex and index buffers, which differ only in interface, description and the
// meaning of one extra value. That value is the FVF for vertices and the index format for indices.
template <class Interface, class Desc, D3DRESOURCETYPE Type>
class Buffer final : public Resource<Interface> {
public:
    Buffer(RecordingDevice* d, D3DPOOL p, const char* name, UINT length, DWORD usage, DWORD extra)
        : Resource<Interface>(d, p), bytes(length, 0), m_name(name), m_usage(usage), m_extra(extra)
    {}
    D3DRESOURCETYPE GetType() override { return Type; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        RecordingDevice* dev = this->device;
        // The interface name is put in front, so that locks of vertex and index buffers are
        // counted and can be failed separately.
        if (HRESULT f = dev->Enter((m_name + "::Lock").c_str(),
                                   {double(dev->IdOf(this)), double(offset), double(size), double(flags)}))
            return dev->Leave(f);
        if (!data || m_locked) return dev->Leave(D3DERR_INVALIDCALL);
        if ((flags & D3DLOCK_DONOTWAIT) && dev->StillDrawing()) return dev->Leave(D3DERR_WASSTILLDRAWING);
        // Size 0 at offset 0 means the whole buffer. The replacement is made after logging, so the
        // log shows the 0 that the caller passed.
        if (size == 0 && offset == 0) size = UINT(bytes.size());
        // Added in 64 bits, so a large offset and size cannot wrap round to a small sum and pass.
        if (uint64_t(offset) + size > bytes.size()) return dev->Leave(D3DERR_INVALIDCALL);
        // Discarding clears the whole buffer and not just the locked range, so old vertices do not
        // remain in later snapshots.
        if (flags & D3DLOCK_DISCARD) std::fill(bytes.begin(), bytes.end(), 0);
        *data = bytes.data() + offset;
        m_locked = true;
        return dev->Leave(D3D_OK);
    }
    HRESULT Unlock() override
    {
        RecordingDevice* dev = this->device;
        if (HRESULT f = dev->Enter((m_name + "::Unlock").c_str(), {double(dev->IdOf(this))})) return dev->Leave(f);
        if (!m_locked) return dev->Leave(D3DERR_INVALIDCALL);
        m_locked = false;
        return dev->Leave(D3D_OK);
    }
    HRESULT GetDesc(Desc* desc) override
    {
        if (!desc) return D3DERR_INVALIDCALL;
        // The two description types have different fields, so only the branch that fits the type
        // may be compiled.
        if constexpr (Type == D3DRTYPE_VERTEXBUFFER)
            *desc = {D3DFMT_VERTEXDATA, Type, m_usage, this->pool, UINT(bytes.size()), m_extra};
        else
            *desc = {D3DFORMAT(m_extra), Type, m_usage, this->pool, UINT(bytes.size())};
        return D3D_OK;
    }
    void Lose() override
    {
        if (this->pool == D3DPOOL_DEFAULT) std::fill(bytes.begin(), bytes.end(), 0);
    }

    // Public because the draw methods copy vertices and indices straight from it.
    std::vector<uint8_t> bytes;

private:
    std::string m_name;
    DWORD m_usage;
    // FVF or index format, depending on the kind of buffer; GetDesc turns it back into the right
    // field.
    DWORD m_extra;
    bool m_locked = false;
};

using VertexBuffer = Buffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC, D3DRTYPE_VERTEXBUFFER>;
using IndexBuffer = Buffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC, D3DRTYPE_INDEXBUFFER>;

// Keeps a copy of the vertex elements, including the end marker. It sits in the managed pool, so
// Reset passes over it.
class Declaration final : public Counted<IDirect3DVertexDeclaration9> {
public:
    Declaration(RecordingDevice* d, std::vector<D3DVERTEXELEMENT9> e)
        : Counted(d, D3DPOOL_MANAGED), elements(std::move(e))
    {}
    HRESULT GetDevice(IDirect3DDevice9** out) override
    {
        if (!out) return D3DERR_INVALIDCALL;
        *out = device;
        device->AddRef();
        return D3D_OK;
    }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override
    {
        // A caller can pass no array to learn the count first. The incoming count is not read as a
        // limit, so the array must have room for every element with the end marker.
        if (!count) return D3DERR_INVALIDCALL;
        if (out) std::copy(elements.begin(), elements.end(), out);
        *count = UINT(elements.size());
        return D3D_OK;
    }
    std::vector<D3DVERTEXELEMENT9> elements;
};

// Owns its back buffers in the way a texture owns its levels: they count on the chain. The device
// keeps one chain for itself, and CreateAdditionalSwapChain hands further ones to the caller.
class SwapChain final : public Counted<IDirect3DSwapChain9> {
public:
    SwapChain(RecordingDevice* d, const D3DPRESENT_PARAMETERS& p) : Counted(d, D3DPOOL_DEFAULT), parameters(p)
    {
        // A count of 0 still gives one back buffer, so index 0 exists in any chain and the device
        // can bind it as its render target.
        const uint32_t count = std::max(1u, p.BackBufferCount);
        const D3DFORMAT f = p.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
        // Passing the chain as container keeps these surfaces from taking device references of
        // their own.
        for (uint32_t i = 0; i < count; ++i)
            m_backBuffers.push_back(new Surface(d, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, f,
                                                std::max(1u, p.BackBufferWidth), std::max(1u, p.BackBufferHeight), this,
                                                p.MultiSampleType, p.MultiSampleQuality));
    }
    ~SwapChain() override
    {
        for (Surface* s : m_backBuffers) delete s;
    }
    HRESULT Present(const RECT*, const RECT*, HWND, DWORD) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) override
    {
        if (!surface || index >= m_backBuffers.size()) return D3DERR_INVALIDCALL;
        *surface = m_backBuffers[index];
        AddRef();
        return D3D_OK;
    }
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* out) override
    {
        if (!out) return D3DERR_INVALIDCALL;
        *out = parameters;
        return D3D_OK;
    }
    HRESULT GetDevice(IDirect3DDevice9** out) override
    {
        if (!out) return D3DERR_INVALIDCALL;
        *out = device;
        device->AddRef();
        return D3D_OK;
    }
    void Lose() override
    {
        // Back buffers are not in the device's list of live objects, so Reset reaches them through
        // here.
        for (Surface* s : m_backBuffers) s->Lose();
    }
    // Kept as given: a back buffer count of 0 is reported as 0, although one buffer was made.
    D3DPRESENT_PARAMETERS parameters;

private:
    std::vector<Surface*> m_backBuffers;
};

// Gives null for a null pointer and for a surface of another class, so callers need a single test
// for both.
Surface* AsSurface(IDirect3DSurface9* s)
{
    return dynamic_cast<Surface*>(s);
}

} // namespace

// --- The factory ---

RecordingConfig::RecordingConfig()
{
    // The values below are defaults that the user of the config may change. The device enforces
    // some of them: the texture and volume sizes when textures are made, the render target count
    // in SetRenderTarget and the stream count in SetStreamSource.
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.TextureCaps = D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 8192;
    caps.MaxVolumeExtent = 2048;
    caps.MaxTextureAspectRatio = 8192;
    caps.MaxTextureRepeat = 8192;
    caps.MaxAnisotropy = 16;
    caps.GuardBandLeft = caps.GuardBandTop = -8192;
    caps.GuardBandRight = caps.GuardBandBottom = 8192;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxPointSize = 64;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.NumSimultaneousRTs = 1;
    caps.NumberOfAdaptersInGroup = 1;
    // Writes into the first adapter, so the list must already hold one entry at this point.
    std::strcpy(adapters[0].identifier.Description, "Recording device");
    std::strcpy(adapters[0].identifier.Driver, "recording");
    // Only the back buffer format decides; the adapter format and windowed mode are ignored.
    checkDeviceType = [](D3DFORMAT, D3DFORMAT backBuffer, BOOL) {
        return IsBackBufferFormat(backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    checkDeviceFormat = [](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) {
        // Depth use is answered on its own and first, because the test after it refuses depth
        // formats.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return format == D3DFMT_D24S8 || format == D3DFMT_D16 || format == D3DFMT_D24X8 ? D3D_OK
                                                                                            : D3DERR_NOTAVAILABLE;
        // LayoutOf knows the sizes of depth and index formats too, so they have to be ruled out by
        // name; the last test drops what has no known size.
        if (IsDepthFormat(format) || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32 || !LayoutOf(format).bytes)
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    };
    // Accepts any combination. Replace the function in the config to have one refused.
    checkDepthStencilMatch = [](D3DFORMAT, D3DFORMAT, D3DFORMAT) { return D3D_OK; };
    checkFormatConversion = [](D3DFORMAT s, D3DFORMAT t) {
        return IsBackBufferFormat(s) && IsBackBufferFormat(t) ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
}

namespace {

// Counted up and down by the constructors and destructors, so a number that does not return to its
// earlier value shows that a reference was left behind.
int g_liveFactories = 0;
int g_liveDevices = 0;

} // namespace

RecordingDirect3D::RecordingDirect3D(RecordingConfig config) : m_config(std::move(config))
{
    ++g_liveFactories;
}

RecordingDirect3D::~RecordingDirect3D()
{
    --g_liveFactories;
}

int RecordingDirect3D::Live()
{
    return g_liveFactories;
}

// Counts this call of the method and looks for a failure planned under that number, starting from
// 1. An entry for "CreateDevice" under 2 lets the first call through and fails the second. The
// entries stay in the config, but the count only grows, so each is met once.
HRESULT RecordingDirect3D::InjectedFault(const std::string& method)
{
    const int n = ++m_callCounts[method];
    const auto faults = m_config.factoryFaults.find(method);
    if (faults == m_config.factoryFaults.end()) return S_OK;
    const auto fault = faults->second.find(n);
    return fault == faults->second.end() ? S_OK : fault->second;
}

ULONG RecordingDirect3D::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Hands the result back, so that a method can log and return in one statement.
HRESULT RecordingDirect3D::Log(const char* method, std::vector<double> args, HRESULT hr)
{
    m_calls.push_back({method, std::move(args), hr});
    return hr;
}

UINT RecordingDirect3D::GetAdapterCount()
{
    return UINT(m_config.adapters.size());
}

HRESULT RecordingDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    // Refused calls are logged as well, with their error.
    if (!identifier || adapter >= m_config.adapters.size())
        return Log("GetAdapterIdentifier", {double(adapter), double(flags)}, D3DERR_INVALIDCALL);
    *identifier = m_config.adapters[adapter].identifier;
    return Log("GetAdapterIdentifier", {double(adapter), double(flags)}, D3D_OK);
}

UINT RecordingDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter >= m_config.adapters.size()) return 0;
    const auto& modes = m_config.adapters[adapter].modes;
    // Counts only modes of the asked format, which is the range of indexes that EnumAdapterModes
    // accepts.
    return UINT(std::count_if(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) { return m.Format == format; }));
}

HRESULT RecordingDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    if (!out || adapter >= m_config.adapters.size()) return D3DERR_INVALIDCALL;
    for (const D3DDISPLAYMODE& m : m_config.adapters[adapter].modes) {
        if (m.Format != format) continue;
        // The index runs over matching modes only. If modes one and three of the list have the
        // format, index 1 skips the first match and returns the third entry.
        if (mode-- == 0) {
            *out = m;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT RecordingDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    if (!out || adapter >= m_config.adapters.size()) return D3DERR_INVALIDCALL;
    *out = m_config.adapters[adapter].current;
    return D3D_OK;
}

HRESULT RecordingDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT backBufferFormat, BOOL windowed)
{
    // The adapter is tested first, so the config's function runs only for an adapter that exists.
    // The device type is logged but does not affect the answer; the other checks below work the
    // same way.
    const HRESULT hr = adapter < m_config.adapters.size()
                           ? m_config.checkDeviceType(adapterFormat, backBufferFormat, windowed)
                           : D3DERR_INVALIDCALL;
    return Log("CheckDeviceType",
               {double(adapter), double(type), double(adapterFormat), double(backBufferFormat), double(windowed)}, hr);
}

HRESULT RecordingDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                             D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    const HRESULT hr = adapter < m_config.adapters.size()
                           ? m_config.checkDeviceFormat(adapterFormat, usage, resourceType, checkFormat)
                           : D3DERR_INVALIDCALL;
    return Log("CheckDeviceFormat",
               {double(adapter), double(type), double(adapterFormat), double(usage), double(resourceType),
                double(checkFormat)},
               hr);
}

HRESULT RecordingDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                      BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                                      DWORD* qualityLevels)
{
    HRESULT hr = D3DERR_NOTAVAILABLE;
    // A sample type missing from the map is not available. For one that is present, the map holds
    // the number of quality levels, which is written only on success and only if the caller asked
    // for it.
    const auto it = m_config.multisampleQualities.find(multiSample);
    if (adapter >= m_config.adapters.size()) {
        hr = D3DERR_INVALIDCALL;
    } else if (it != m_config.multisampleQualities.end()) {
        hr = D3D_OK;
        if (qualityLevels) *qualityLevels = it->second;
    }
    return Log("CheckDeviceMultiSampleType",
               {double(adapter), double(type), double(surfaceFormat), double(windowed), double(multiSample)}, hr);
}

HRESULT RecordingDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                  D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    const HRESULT hr = adapter < m_config.adapters.size()
                           ? m_config.checkDepthStencilMatch(adapterFormat, renderTargetFormat, depthStencilFormat)
                           : D3DERR_INVALIDCALL;
    return Log(
        "CheckDepthStencilMatch",
        {double(adapter), double(type), double(adapterFormat), double(renderTargetFormat), double(depthStencilFormat)},
        hr);
}

HRESULT RecordingDirect3D::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                                       D3DFORMAT targetFormat)
{
    const HRESULT hr = adapter < m_config.adapters.size() ? m_config.checkFormatConversion(sourceFormat, targetFormat)
                                                          : D3DERR_INVALIDCALL;
    return Log("CheckDeviceFormatConversion",
               {double(adapter), double(type), double(sourceFormat), double(targetFormat)}, hr);
}

HRESULT RecordingDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (!caps || adapter >= m_config.adapters.size()) return D3DERR_INVALIDCALL;
    // Planned failures are looked up after the argument check, so a call with bad arguments does
    // not use up a number.
    if (const HRESULT fault = InjectedFault("GetDeviceCaps"); FAILED(fault)) return fault;
    *caps = m_config.caps;
    // The shared caps are adjusted to the question, so the caller sees the type and adapter it
    // asked about.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return D3D_OK;
}

HRESULT RecordingDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND, DWORD behaviorFlags,
                                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    const std::vector<double> args{double(adapter), double(type), double(behaviorFlags)};
    if (!device || !parameters || adapter >= m_config.adapters.size())
        return Log("CreateDevice", args, D3DERR_INVALIDCALL);
    // As in GetDeviceCaps, refused arguments do not advance the count. The failure is logged, and
    // the device pointer is left untouched.
    if (const HRESULT fault = InjectedFault("CreateDevice"); FAILED(fault)) return Log("CreateDevice", args, fault);
    // The new device takes a reference on this factory, so the factory lives on if the caller
    // releases it first.
    m_lastDevice = new RecordingDevice(m_config, parameters, this);
    *device = m_lastDevice;
    return Log("CreateDevice", args, D3D_OK);
}

// --- The device ---

RecordingDevice* RecordingDevice::Create(const RecordingConfig& config, const D3DPRESENT_PARAMETERS* parameters)
{
    // Its own factory, so that the device answers the format checks.
    auto* factory = new RecordingDirect3D(config);
    auto* device = new RecordingDevice(config, parameters, factory);
    // The device's constructor took its own reference, so dropping this one leaves the device as
    // the factory's owner, and both go away together.
    factory->Release();
    return device;
}

RecordingDevice::RecordingDevice(const RecordingConfig& config, const D3DPRESENT_PARAMETERS* parameters,
                                 RecordingDirect3D* owner)
    : m_config(config), m_owner(owner)
{
    ++g_liveDevices;
    // The owner may be null, in which case GetDirect3D fails.
    if (m_owner) m_owner->AddRef();
    if (parameters) m_parameters = *parameters;
    // Zero sizes become 640 x 480 and an unknown format becomes D3DFMT_X8R8G8B8. Reset fills in
    // the same values.
    if (!m_parameters.BackBufferWidth) m_parameters.BackBufferWidth = 640;
    if (!m_parameters.BackBufferHeight) m_parameters.BackBufferHeight = 480;
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN) m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    // Must come last, because the chain and the depth buffer are sized from the completed
    // parameters.
    MakeBackBuffers();
}

void RecordingDevice::MakeBackBuffers()
{
    auto* chain = new SwapChain(this, m_parameters);
    // The chain's constructor took a reference on the device. The device owns the chain, so
    // keeping that reference would make the two hold each other and the device would never reach
    // zero.
    --m_refs;
    m_swapChain = ComPtr<IDirect3DSwapChain9>::Adopt(chain);
    IDirect3DSurface9* back = nullptr;
    chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    // GetBackBuffer added a reference on the chain. Bindings are not counted, so it is given back,
    // and the chain stays alive through m_swapChain.
    back->Release();
    // Replaces the whole table, so targets bound at higher indexes are dropped too.
    m_renderTargets = {{0, back}};
    m_depthStencil = nullptr;
    if (m_parameters.EnableAutoDepthStencil) {
        auto* ds = new Surface(this, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, m_parameters.AutoDepthStencilFormat,
                               m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, nullptr);
        // The depth buffer has no container and also took a device reference, which is cancelled
        // for the same reason as the chain's.
        --m_refs;
        m_autoDepth = ComPtr<IDirect3DSurface9>::Adopt(ds);
        // The binding is kept apart from the owning pointer, so the caller can bind another depth
        // buffer without destroying this one.
        m_depthStencil = ds;
    }
}

// The chain and the depth buffer were made without a reference on the device:
// each gets one to drop.
void RecordingDevice::DropOwnObjects()
{
    if (m_autoDepth) {
        // Added before the reset because the object's destructor will release the device. If the
        // caller still holds the object, it lives on and keeps the device alive through this
        // reference.
        ++m_refs;
        m_autoDepth.Reset();
    }
    if (m_swapChain) {
        ++m_refs;
        m_swapChain.Reset();
    }
}

RecordingDevice::~RecordingDevice()
{
    --g_liveDevices;
    // Comes after the device has dropped its objects, and may destroy the factory.
    if (m_owner) m_owner->Release();
}

int RecordingDevice::Live()
{
    return g_liveDevices;
}

ULONG RecordingDevice::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) {
        // Destroying the chain and the depth buffer releases the device again. Starting from 1,
        // each of them goes to 2 and back, so the count does not reach zero a second time and
        // delete the device twice.
        m_refs = 1;
        DropOwnObjects();
        delete this;
    }
    return left;
}

// Contained objects get an id too, so levels and back buffers can be told apart in the log. Only
// registered ones enter the live list, as containers pass a loss on to their parts.
void RecordingDevice::Register(RecordedObject* object)
{
    object->id = m_nextId++;
    if (object->Registered()) m_live.insert(object);
}

// Removes the object from every binding that could still point to it. The bindings hold no
// references, so without this a later getter or snapshot would use a destroyed object.
void RecordingDevice::Unregister(RecordedObject* object)
{
    m_live.erase(object);
    // Compares addresses only, as the object is already partly destroyed. The null test keeps
    // empty bindings from matching.
    auto same = [object](const IUnknown* p) { return p && p == object->self; };
    std::erase_if(m_textures, [&](const auto& e) { return same(e.second); });
    std::erase_if(m_streams, [&](const auto& e) { return same(e.second.buffer); });
    std::erase_if(m_renderTargets, [&](const auto& e) { return same(e.second); });
    if (same(m_declaration)) m_declaration = nullptr;
    if (same(m_indices)) m_indices = nullptr;
    if (same(m_depthStencil)) m_depthStencil = nullptr;
}

// Casts across from the interface to the recorded part. Null, an object of another implementation
// and an object of another device all give 0.
uint32_t RecordingDevice::IdOf(const IUnknown* object) const
{
    if (!object) return 0;
    const auto* r = dynamic_cast<const RecordedObject*>(object);
    return r && r->device == this ? r->id : 0;
}

// Counts go on in count-only mode and are not reset by ClearCalls, so they cover the device's
// whole life.
uint64_t RecordingDevice::CountOf(const std::string& method) const
{
    const auto it = m_counts.find(method);
    return it == m_counts.end() ? 0 : it->second;
}

void RecordingDevice::ClearCalls()
{
    // The counts and the planned failures stay, because FailCall stores its call numbers against
    // those counts.
    m_calls.clear();
    m_draws.clear();
}

void RecordingDevice::FailCall(const std::string& method, int nth, HRESULT hr)
{
    // Counted from now on: after 5 calls of "Present", nth 2 is stored as call number 7. Values
    // below 1 mean the next call.
    m_faults[method].push_back({CountOf(method) + uint64_t(std::max(1, nth)), hr});
}

// Starts a logged call. The number is taken first, then matched with the planned failures, and the
// call is logged with S_OK or the failure as a provisional result that Leave replaces.
HRESULT RecordingDevice::Enter(const char* method, std::vector<double> args)
{
    const uint64_t n = ++m_counts[method];
    HRESULT hr = S_OK;
    const auto it = m_faults.find(method);
    if (it != m_faults.end()) {
        auto& list = it->second;
        const auto f = std::find_if(list.begin(), list.end(), [n](const auto& e) { return e.first == n; });
        if (f != list.end()) {
            hr = f->second;
            // Used up once met, unlike the factory's failures, which remain in its config.
            list.erase(f);
        }
    }
    // Count-only mode saves the memory of the log, while counting and failures go on working.
    if (!m_countOnly) m_calls.push_back({method, std::move(args), hr});
    return hr;
}

HRESULT RecordingDevice::Leave(HRESULT hr)
{
    // Writes to the last logged call, so a method must not run another logged method between its
    // own Enter and Leave, or the result would land on the wrong entry.
    if (!m_countOnly && !m_calls.empty()) m_calls.back().result = hr;
    return hr;
}

// Opens a logged method and returns at once on an injected failure. Any non-zero value ends the
// method, even a success code. The arguments become a list of doubles, empty if there are none.
#define RECORD(name, ...)                                                                                              \
    if (HRESULT injected_ = Enter(name, {__VA_ARGS__})) return Leave(injected_)

HRESULT RecordingDevice::TestCooperativeLevel()
{
    RECORD("TestCooperativeLevel");
    // The pending loss is reported once, by whichever of TestCooperativeLevel, Reset and Present
    // runs first. An injected failure returns earlier and leaves it pending.
    if (std::exchange(m_loseNext, false)) return Leave(D3DERR_DEVICELOST);
    return Leave(D3D_OK);
}

UINT RecordingDevice::GetAvailableTextureMem()
{
    // A fixed number from the config, which does not go down as textures are made.
    return m_config.availableTextureMemory;
}

HRESULT RecordingDevice::GetDirect3D(IDirect3D9** d3d)
{
    if (!d3d || !m_owner) return D3DERR_INVALIDCALL;
    *d3d = m_owner;
    m_owner->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_config.caps;
    return D3D_OK;
}

HRESULT RecordingDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    // Only swap chain 0 is known, and it reports the first adapter's current mode.
    if (!mode || swapChain != 0 || m_config.adapters.empty()) return D3DERR_INVALIDCALL;
    *mode = m_config.adapters[0].current;
    return D3D_OK;
}

HRESULT RecordingDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (!parameters) return D3DERR_INVALIDCALL;
    *parameters = {0, D3DDEVTYPE_HAL, nullptr, 0};
    return D3D_OK;
}

HRESULT RecordingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** out)
{
    RECORD("CreateAdditionalSwapChain", parameters ? double(parameters->BackBufferWidth) : 0.0,
           parameters ? double(parameters->BackBufferHeight) : 0.0);
    if (!parameters || !out) return Leave(D3DERR_INVALIDCALL);
    // Works on a copy, so the caller's structure is not changed. A zero size becomes 1 here and
    // not the 640 x 480 of the device. Unlike the device's own chain, this one keeps its device
    // reference, since the caller owns it.
    D3DPRESENT_PARAMETERS p = *parameters;
    if (!p.BackBufferWidth) p.BackBufferWidth = 1;
    if (!p.BackBufferHeight) p.BackBufferHeight = 1;
    *out = new SwapChain(this, p);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetSwapChain(UINT index, IDirect3DSwapChain9** out)
{
    // Additional chains are known only to their callers and cannot be found by index.
    if (!out || index != 0) return D3DERR_INVALIDCALL;
    *out = m_swapChain.get();
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    RECORD("Reset", parameters ? double(parameters->BackBufferWidth) : 0.0,
           parameters ? double(parameters->BackBufferHeight) : 0.0);
    if (!parameters) return Leave(D3DERR_INVALIDCALL);
    // A loss stops the reset before anything changes, so the old state and bindings are still in
    // place for the next try.
    if (std::exchange(m_loseNext, false)) return Leave(D3DERR_DEVICELOST);
    // The objects stay alive and usable, but the bytes of default pool resources go back to zero.
    // Textures and chains pass this on to their surfaces.
    for (RecordedObject* o : m_live)
        if (o->pool == D3DPOOL_DEFAULT) o->Lose();
    m_parameters = *parameters;
    if (!m_parameters.BackBufferWidth) m_parameters.BackBufferWidth = 640;
    if (!m_parameters.BackBufferHeight) m_parameters.BackBufferHeight = 480;
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN) m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    // A reset returns the device to its first state.
    m_renderStates.clear();
    // What is cleared here reads as unset in the getters and is missing from later snapshots.
    m_samplerStates.clear();
    m_stageStates.clear();
    m_transforms.clear();
    m_lights.clear();
    m_enabledLights.clear();
    m_material = {};
    m_textures.clear();
    m_streams.clear();
    m_indices = nullptr;
    m_declaration = nullptr;
    m_fvf = 0;
    // The old chain and depth buffer must be dropped this way before new ones are made. Assigning
    // over them would release device references that had been cancelled earlier.
    DropOwnObjects();
    MakeBackBuffers();
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    RECORD("Present");
    if (std::exchange(m_loseNext, false)) return Leave(D3DERR_DEVICELOST);
    return Leave(D3D_OK);
}

HRESULT SwapChain::Present(const RECT*, const RECT*, HWND, DWORD)
{
    // Goes through the device, so it is counted under "Present" and meets the failures planned for
    // that name, whichever chain was presented.
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

HRESULT RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out)
{
    if (swapChain != 0) return D3DERR_INVALIDCALL;
    // The reference given to the caller is one on the swap chain.
    return m_swapChain->GetBackBuffer(index, type, out);
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture9** out, void*)
{
    RECORD("CreateTexture", double(width), double(height), double(levels), double(usage), double(format), double(pool));
    // A format without a known size is refused, since no storage could be laid out for it. More
    // levels than the full chain are refused as well: 256 x 256 allows 9 at most.
    if (!out || !width || !height || !LayoutOf(format).bytes || width > m_config.caps.MaxTextureWidth ||
        height > m_config.caps.MaxTextureHeight || levels > FullMipChain(width, height))
        return Leave(D3DERR_INVALIDCALL);
    // With automatic mip maps the caller sees one level, even if it asked for 0 or more. The level
    // count was already checked above.
    if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
    *out = new Texture(this, pool, usage, format, width, height, levels ? levels : FullMipChain(width, height));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** out, void*)
{
    RECORD("CreateVolumeTexture", double(width), double(height), double(depth), double(levels), double(usage),
           double(format), double(pool));
    const UINT maxExtent = m_config.caps.MaxVolumeExtent;
    // One limit serves all three sides. The longest side, depth included, sets the number of
    // levels: 4 x 4 x 16 allows 5.
    if (!out || !width || !height || !depth || !LayoutOf(format).bytes || width > maxExtent || height > maxExtent ||
        depth > maxExtent || levels > FullMipChain(width, height, depth))
        return Leave(D3DERR_INVALIDCALL);
    *out = new VolumeTexture(this, pool, usage, format, width, height, depth,
                             levels ? levels : FullMipChain(width, height, depth));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DCubeTexture9** out, void*)
{
    RECORD("CreateCubeTexture", double(edge), double(levels), double(usage), double(format), double(pool));
    // The edge is checked against the width limit alone, as the faces are square.
    if (!out || !edge || !LayoutOf(format).bytes || edge > m_config.caps.MaxTextureWidth ||
        levels > FullMipChain(edge, edge))
        return Leave(D3DERR_INVALIDCALL);
    *out = new CubeTexture(this, pool, usage, format, edge, levels ? levels : FullMipChain(edge, edge));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer9** out, void*)
{
    RECORD("CreateVertexBuffer", double(length), double(usage), double(fvf), double(pool));
    // An empty buffer is refused, so the bytes behind a successful lock exist.
    if (!out || length == 0) return Leave(D3DERR_INVALIDCALL);
    *out = new VertexBuffer(this, pool, "IDirect3DVertexBuffer9", length, usage, fvf);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer9** out, void*)
{
    RECORD("CreateIndexBuffer", double(length), double(usage), double(format), double(pool));
    // The format is limited to the two index sizes, which lets DrawIndexedPrimitive treat what is
    // not 16-bit as 4 bytes.
    if (!out || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return Leave(D3DERR_INVALIDCALL);
    *out = new IndexBuffer(this, pool, "IDirect3DIndexBuffer9", length, usage, format);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                            DWORD quality, BOOL lockable, IDirect3DSurface9** out, void*)
{
    RECORD("CreateRenderTarget", double(width), double(height), double(format), double(ms), double(quality),
           double(lockable));
    // Render targets go into the default pool, so they can be used with StretchRect and ColorFill,
    // and Reset clears them.
    if (!out || !width || !height || !LayoutOf(format).bytes) return Leave(D3DERR_INVALIDCALL);
    *out = new Surface(this, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, format, width, height, nullptr, ms, quality);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                                   DWORD quality, BOOL discard, IDirect3DSurface9** out, void*)
{
    RECORD("CreateDepthStencilSurface", double(width), double(height), double(format), double(ms), double(quality),
           double(discard));
    // The depth formats all have a size in LayoutOf, so no separate test for an unknown format is
    // needed.
    if (!out || !width || !height || !IsDepthFormat(format)) return Leave(D3DERR_INVALIDCALL);
    *out = new Surface(this, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, format, width, height, nullptr, ms, quality);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                     IDirect3DSurface9** out, void*)
{
    RECORD("CreateOffscreenPlainSurface", double(width), double(height), double(format), double(pool));
    if (!out || !width || !height || !LayoutOf(format).bytes) return Leave(D3DERR_INVALIDCALL);
    *out = new Surface(this, pool, 0, format, width, height, nullptr);
    return Leave(D3D_OK);
}

namespace {

// Sets the same rule as the surface lock: not empty and wholly inside. CopyRect checks no bounds,
// so its callers must test both rectangles with this first.
bool InsidePlane(const RECT& r, const Plane& p)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && uint32_t(r.right) <= p.width &&
           uint32_t(r.bottom) <= p.height;
}

// Copies (and converts, and scales by the nearest pixel) a rectangle.
bool CopyRect(const Plane& s, const RECT& sr, Plane& d, const RECT& dr)
{
    if (LayoutOf(s.format).blocks || LayoutOf(d.format).blocks) {
        // Blocks are copied as they are, without decoding, so neither a change of format nor
        // scaling is possible.
        if (s.format != d.format || sr.right - sr.left != dr.right - dr.left ||
            sr.bottom - sr.top != dr.bottom - dr.top)
            return false;
        // Counts rows of blocks and not of pixels; the offsets below divide the coordinates by 4
        // for the same reason.
        const uint32_t rows = RowCount(s.format, uint32_t(sr.bottom - sr.top));
        const uint64_t bytes = RowBytes(s.format, uint32_t(sr.right - sr.left));
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(d.bytes.data() + (dr.top / 4 + y) * size_t(d.pitch) + dr.left / 4 * LayoutOf(d.format).bytes,
                        s.bytes.data() + (sr.top / 4 + y) * size_t(s.pitch) + sr.left / 4 * LayoutOf(s.format).bytes,
                        bytes);
        return true;
    }
    // Equal formats pass even if they cannot be converted, because ConvertRow then only copies
    // bytes.
    if (s.format != d.format && !(IsConvertible(s.format) && IsConvertible(d.format))) return false;
    const uint32_t sw = uint32_t(sr.right - sr.left), sh = uint32_t(sr.bottom - sr.top);
    const uint32_t dw = uint32_t(dr.right - dr.left), dh = uint32_t(dr.bottom - dr.top);
    const uint32_t sb = LayoutOf(s.format).bytes;
    // Holds one row of chosen source pixels, still in the source format but at the destination
    // width, so that conversion runs once per row.
    std::vector<uint8_t> row(size_t(dw) * sb);
    std::vector<Pixel16> scratch(dw);
    for (uint32_t y = 0; y < dh; ++y) {
        // Picks the source row by proportion, rounding down: from 2 rows to 4 the choices are 0,
        // 0, 1, 1, and from 4 to 2 they are 0 and 2. The product is taken in 64 bits so that it
        // cannot overflow.
        const uint32_t sy = uint32_t(sr.top) + uint32_t(uint64_t(y) * sh / dh);
        const uint8_t* srow = s.bytes.data() + size_t(sy) * s.pitch;
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t sx = uint32_t(sr.left) + uint32_t(uint64_t(x) * sw / dw);
            std::memcpy(row.data() + size_t(x) * sb, srow + size_t(sx) * sb, sb);
        }
        ConvertRow(s.format, row.data(), d.format,
                   d.bytes.data() + size_t(dr.top + y) * d.pitch + size_t(dr.left) * LayoutOf(d.format).bytes, dw,
                   scratch.data());
    }
    return true;
}

} // namespace

HRESULT RecordingDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                       const POINT* destPoint)
{
    RECORD("UpdateSurface", Id(source), Id(dest));
    Surface* s = AsSurface(source);
    Surface* d = AsSurface(dest);
    // Uploads go one way, from system memory to the default pool, and do not convert.
    if (!s || !d || s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT || s->plane.format != d->plane.format)
        return Leave(D3DERR_INVALIDCALL);
    const RECT sr = sourceRect ? *sourceRect : RECT{0, 0, LONG(s->plane.width), LONG(s->plane.height)};
    const POINT p = destPoint ? *destPoint : POINT{0, 0};
    // The destination takes the size of the source rectangle, so this copy does not scale.
    const RECT dr{p.x, p.y, p.x + (sr.right - sr.left), p.y + (sr.bottom - sr.top)};
    // Both rectangles are tested before the copy begins, so a refused call leaves the destination
    // unchanged.
    if (!InsidePlane(sr, s->plane) || !InsidePlane(dr, d->plane) || !CopyRect(s->plane, sr, d->plane, dr))
        return Leave(D3DERR_INVALIDCALL);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    RECORD("GetRenderTargetData", Id(renderTarget), Id(dest));
    Surface* s = AsSurface(renderTarget);
    Surface* d = AsSurface(dest);
    if (!s || !d || d->pool != D3DPOOL_SYSTEMMEM || s->plane.format != d->plane.format ||
        s->plane.width != d->plane.width || s->plane.height != d->plane.height)
        return Leave(D3DERR_INVALIDCALL);
    // Equal format and size mean equal pitch and length, so the whole storage can be copied at
    // once.
    d->plane.bytes = s->plane.bytes;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                     const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    RECORD("StretchRect", Id(source), Id(dest), double(filter));
    Surface* s = AsSurface(source);
    Surface* d = AsSurface(dest);
    if (!s || !d || s->pool != D3DPOOL_DEFAULT || d->pool != D3DPOOL_DEFAULT) return Leave(D3DERR_INVALIDCALL);
    const RECT sr = sourceRect ? *sourceRect : RECT{0, 0, LONG(s->plane.width), LONG(s->plane.height)};
    const RECT dr = destRect ? *destRect : RECT{0, 0, LONG(d->plane.width), LONG(d->plane.height)};
    // The filter is only logged, and scaling takes the nearest pixel whatever was asked for.
    if (!InsidePlane(sr, s->plane) || !InsidePlane(dr, d->plane) || !CopyRect(s->plane, sr, d->plane, dr))
        return Leave(D3DERR_INVALIDCALL);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    RECORD("ColorFill", Id(surface), double(color));
    Surface* s = AsSurface(surface);
    // The colour must be converted to the surface's format, so block and depth formats are
    // refused.
    if (!s || s->pool != D3DPOOL_DEFAULT || !IsConvertible(s->plane.format)) return Leave(D3DERR_INVALIDCALL);
    const RECT r = rect ? *rect : RECT{0, 0, LONG(s->plane.width), LONG(s->plane.height)};
    if (!InsidePlane(r, s->plane)) return Leave(D3DERR_INVALIDCALL);
    // The colour as D3DFMT_A8R8G8B8 lies in memory, blue first: 0xFF102030 becomes 30 20 10 FF.
    const uint8_t argb[4] = {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), uint8_t(color >> 24)};
    // One pixel is enough, since the loop converts a single pixel at a time.
    Pixel16 scratch;
    const uint32_t b = LayoutOf(s->plane.format).bytes;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            ConvertRow(D3DFMT_A8R8G8B8, argb, s->plane.format,
                       s->plane.bytes.data() + size_t(y) * s->plane.pitch + size_t(x) * b, 1, &scratch);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget)
{
    RECORD("SetRenderTarget", double(index), Id(renderTarget));
    // Target 0 must always be bound, while higher ones may be set to null. At least one index is
    // allowed even if the caps say 0.
    if (index >= std::max(1u, m_config.caps.NumSimultaneousRTs) || (index == 0 && !renderTarget))
        return Leave(D3DERR_INVALIDCALL);
    // No reference is taken. If the surface dies, Unregister removes the entry.
    m_renderTargets[index] = renderTarget;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    const auto it = m_renderTargets.find(index);
    // A slot that was set to null counts as not found, the same as one that was never set.
    if (!out || it == m_renderTargets.end() || !it->second) return D3DERR_NOTFOUND;
    *out = it->second;
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* depthStencil)
{
    RECORD("SetDepthStencilSurface", Id(depthStencil));
    // Null is allowed and unbinds the depth buffer; the automatic one is still owned by the
    // device.
    m_depthStencil = depthStencil;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    if (!out || !m_depthStencil) return D3DERR_NOTFOUND;
    *out = m_depthStencil;
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::BeginScene()
{
    RECORD("BeginScene");
    // Scenes cannot be nested, and EndScene refuses a call without an open scene.
    if (m_inScene) return Leave(D3DERR_INVALIDCALL);
    m_inScene = true;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::EndScene()
{
    RECORD("EndScene");
    if (!m_inScene) return Leave(D3DERR_INVALIDCALL);
    m_inScene = false;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::Clear(DWORD count, const RECT*, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // The call is only logged, and the bytes of the bound surfaces keep their old values.
    RECORD("Clear", double(count), double(flags), double(color), double(z), double(stencil));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // Built by hand instead of with the macro, because the number of values varies: the state
    // alone for a null matrix, or the state and 16 elements.
    std::vector<double> args{double(state)};
    if (matrix)
        for (int i = 0; i < 16; ++i) args.push_back(matrix->m[i / 4][i % 4]);
    if (HRESULT f = Enter("SetTransform", std::move(args))) return Leave(f);
    if (!matrix) return Leave(D3DERR_INVALIDCALL);
    m_transforms[state] = *matrix;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    const auto it = m_transforms.find(state);
    // A transform that was not set reads as the identity matrix.
    if (it != m_transforms.end())
        *matrix = it->second;
    else
        D3DXMatrixIdentity(matrix);
    return D3D_OK;
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* v)
{
    // A null viewport is logged as zeros, so the error result is what tells it apart from a real
    // one.
    RECORD("SetViewport", v ? double(v->X) : 0.0, v ? double(v->Y) : 0.0, v ? double(v->Width) : 0.0,
           v ? double(v->Height) : 0.0, v ? double(v->MinZ) : 0.0, v ? double(v->MaxZ) : 0.0);
    if (!v) return Leave(D3DERR_INVALIDCALL);
    m_viewport = *v;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL9* material)
{
    // The log has no values for the material; they can be seen in the snapshot of a later draw.
    RECORD("SetMaterial");
    if (!material) return Leave(D3DERR_INVALIDCALL);
    m_material = *material;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_material;
    return D3D_OK;
}

HRESULT RecordingDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    RECORD("SetLight", double(index), light ? double(light->Type) : 0.0);
    if (!light) return Leave(D3DERR_INVALIDCALL);
    // Setting a light does not switch it on. That is held separately by LightEnable.
    m_lights[index] = *light;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    const auto it = m_lights.find(index);
    if (!light || it == m_lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second;
    return D3D_OK;
}

HRESULT RecordingDevice::LightEnable(DWORD index, BOOL enable)
{
    RECORD("LightEnable", double(index), double(enable));
    if (enable) {
        // Enabling a light never set gives the default light, as the interface has it.
        if (!m_lights.count(index)) {
            // The default is a white directional light shining along positive z. It is stored like
            // any other, so GetLight and the snapshots find it.
            D3DLIGHT9 l{};
            l.Type = D3DLIGHT_DIRECTIONAL;
            l.Diffuse = {1, 1, 1, 0};
            l.Direction = {0, 0, 1};
            m_lights[index] = l;
        }
        m_enabledLights.insert(index);
    } else {
        // Switching off a light that was never set does nothing and creates no entry.
        m_enabledLights.erase(index);
    }
    return Leave(D3D_OK);
}

// Knows only lights that were set or enabled before. An enabled light reads as 128 and not 1, so
// callers have to test for non-zero instead of comparing with TRUE.
HRESULT RecordingDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || !m_lights.count(index)) return D3DERR_INVALIDCALL;
    *enable = m_enabledLights.count(index) ? 128 : 0;
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    RECORD("SetRenderState", double(state), double(value));
    m_renderStates[state] = value;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value) return D3DERR_INVALIDCALL;
    // A state that was not set since the device was made or reset reads as 0.
    const auto it = m_renderStates.find(state);
    *value = it == m_renderStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    RECORD("SetTexture", double(stage), Id(texture));
    // Unbinding removes the entry, so snapshots list only stages that have a texture.
    if (texture)
        m_textures[stage] = texture;
    else
        m_textures.erase(stage);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    const auto it = m_textures.find(stage);
    *out = it == m_textures.end() ? nullptr : it->second;
    // The caller receives a counted reference, although the binding itself is not counted.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    RECORD("SetTextureStageState", double(stage), double(type), double(value));
    // The key is the pair of stage and type, so the same type can differ between stages.
    m_stageStates[{stage, type}] = value;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value) return D3DERR_INVALIDCALL;
    const auto it = m_stageStates.find({stage, type});
    *value = it == m_stageStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    RECORD("SetSamplerState", double(sampler), double(type), double(value));
    m_samplerStates[{sampler, type}] = value;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value) return D3DERR_INVALIDCALL;
    // Like the other state getters, gives 0 for a pair that was not set.
    const auto it = m_samplerStates.find({sampler, type});
    *value = it == m_samplerStates.end() ? 0 : it->second;
    return D3D_OK;
}

HRESULT RecordingDevice::SetScissorRect(const RECT* rect)
{
    RECORD("SetScissorRect", rect ? double(rect->left) : 0.0, rect ? double(rect->top) : 0.0,
           rect ? double(rect->right) : 0.0, rect ? double(rect->bottom) : 0.0);
    // The rectangle is kept only in the log; neither a getter nor the snapshot uses it.
    return Leave(rect ? D3D_OK : D3DERR_INVALIDCALL);
}

// Copies the state that a draw would use. Objects are stored as ids and not pointers, so a
// snapshot stays readable after they are destroyed. The draw methods add the method name, the
// primitive and the vertex and index bytes.
void RecordingDevice::Snapshot(DrawSnapshot& draw) const
{
    draw.renderStates = m_renderStates;
    draw.samplerStates = m_samplerStates;
    draw.stageStates = m_stageStates;
    draw.transforms = m_transforms;
    draw.lights = m_lights;
    draw.enabledLights = m_enabledLights;
    draw.material = m_material;
    for (const auto& [stage, texture] : m_textures) draw.textures[stage] = IdOf(texture);
    // The elements are copied, since the declaration may be released before the snapshot is read.
    // The cast relies on the declaration having been made by this device's class.
    if (m_declaration) draw.declaration = static_cast<Declaration*>(m_declaration)->elements;
    draw.fvf = m_fvf;
    for (const auto& [n, s] : m_streams) draw.streams[n] = {IdOf(s.buffer), s.offset, s.stride};
    draw.indexBuffer = IdOf(m_indices);
}

namespace {

// Copies what exists of a range and leaves out the rest, so a draw past the end of a buffer gives
// a short snapshot instead of reading outside. From 90, a count of 24 in a buffer of 100 bytes
// adds 10.
void AppendRange(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, uint64_t from, uint64_t count)
{
    // Also makes the subtraction in the next step correct, which would wrap if the start lay past
    // the end.
    if (from >= bytes.size()) return;
    count = std::min<uint64_t>(count, bytes.size() - from);
    out.insert(out.end(), bytes.begin() + ptrdiff_t(from), bytes.begin() + ptrdiff_t(from + count));
}

} // namespace

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    RECORD("DrawPrimitive", double(type), double(startVertex), double(primitiveCount));
    // In count-only mode the call is still counted and can still fail, but no snapshot is made.
    if (m_countOnly) return Leave(D3D_OK);
    DrawSnapshot draw;
    draw.method = "DrawPrimitive";
    draw.primitive = type;
    draw.primitiveCount = primitiveCount;
    Snapshot(draw);
    // Vertex bytes are copied from stream 0 only; the other streams appear in the snapshot with
    // buffer id, offset and stride.
    const auto it = m_streams.find(0);
    if (it != m_streams.end() && it->second.buffer) {
        const auto* vb = static_cast<VertexBuffer*>(it->second.buffer);
        const uint64_t stride = it->second.stride;
        // With offset 16, stride 20 and start vertex 3 the copy begins at byte 76, and a list of 2
        // triangles takes 6 * 20 = 120 bytes.
        AppendRange(draw.vertices, vb->bytes, it->second.offset + uint64_t(startVertex) * stride,
                    uint64_t(VerticesOf(type, primitiveCount)) * stride);
    }
    m_draws.push_back(std::move(draw));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                              UINT startIndex, UINT primitiveCount)
{
    RECORD("DrawIndexedPrimitive", double(type), double(baseVertex), double(minIndex), double(vertexCount),
           double(startIndex), double(primitiveCount));
    // Comes before the count-only return, so a missing index buffer gives the same error in both
    // modes.
    if (!m_indices) return Leave(D3DERR_INVALIDCALL);
    if (m_countOnly) return Leave(D3D_OK);
    DrawSnapshot draw;
    draw.method = "DrawIndexedPrimitive";
    draw.primitive = type;
    draw.primitiveCount = primitiveCount;
    Snapshot(draw);
    const auto it = m_streams.find(0);
    if (it != m_streams.end() && it->second.buffer) {
        const auto* vb = static_cast<VertexBuffer*>(it->second.buffer);
        // The base may be negative, so the sum is signed and 64 bits wide: base -4 with lowest
        // index 6 starts at vertex 2. If the sum is still below 0, no vertices are copied.
        const int64_t first = int64_t(baseVertex) + minIndex;
        if (first >= 0)
            AppendRange(draw.vertices, vb->bytes, it->second.offset + uint64_t(first) * it->second.stride,
                        uint64_t(vertexCount) * it->second.stride);
    }
    const auto* ib = static_cast<IndexBuffer*>(m_indices);
    D3DINDEXBUFFER_DESC desc;
    m_indices->GetDesc(&desc);
    // The index format is read back from the buffer's description, where it was stored on
    // creation.
    const uint64_t size = desc.Format == D3DFMT_INDEX16 ? 2 : 4;
    // Indices are copied unchanged and still count from the base vertex. Index i therefore refers
    // to entry i - minIndex of the copied vertices.
    AppendRange(draw.indices, ib->bytes, uint64_t(startIndex) * size,
                uint64_t(VerticesOf(type, primitiveCount)) * size);
    m_draws.push_back(std::move(draw));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    RECORD("DrawPrimitiveUP", double(type), double(primitiveCount), double(stride));
    if (!vertices) return Leave(D3DERR_INVALIDCALL);
    // The drawing calls with the caller's memory unbind stream 0, as the interface has it.
    m_streams.erase(0);
    if (m_countOnly) return Leave(D3D_OK);
    DrawSnapshot draw;
    draw.method = "DrawPrimitiveUP";
    draw.primitive = type;
    draw.primitiveCount = primitiveCount;
    Snapshot(draw);
    const auto* p = static_cast<const uint8_t*>(vertices);
    // The caller's memory is only lent for the call, so its bytes must be copied. Its length is
    // not known here, and the caller must supply stride bytes for each vertex that the primitives
    // need.
    draw.vertices.assign(p, p + size_t(VerticesOf(type, primitiveCount)) * stride);
    m_draws.push_back(std::move(draw));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                                const void* vertices, UINT stride)
{
    RECORD("DrawIndexedPrimitiveUP", double(type), double(minIndex), double(vertexCount), double(primitiveCount),
           double(indexFormat), double(stride));
    if (!indices || !vertices) return Leave(D3DERR_INVALIDCALL);
    m_streams.erase(0);
    // The indexed form unbinds the index buffer as well, so a later DrawIndexedPrimitive fails
    // until SetIndices is called again.
    m_indices = nullptr;
    if (m_countOnly) return Leave(D3D_OK);
    DrawSnapshot draw;
    draw.method = "DrawIndexedPrimitiveUP";
    draw.primitive = type;
    draw.primitiveCount = primitiveCount;
    Snapshot(draw);
    const auto* v = static_cast<const uint8_t*>(vertices);
    // Copies only the range of vertices that the caller named. As in DrawIndexedPrimitive, index i
    // is found at entry i - minIndex.
    draw.vertices.assign(v + size_t(minIndex) * stride, v + size_t(minIndex + vertexCount) * stride);
    const auto* i = static_cast<const uint8_t*>(indices);
    draw.indices.assign(i, i + size_t(VerticesOf(type, primitiveCount)) * (indexFormat == D3DFMT_INDEX16 ? 2 : 4));
    m_draws.push_back(std::move(draw));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    RECORD("CreateVertexDeclaration");
    if (!elements || !out) return Leave(D3DERR_INVALIDCALL);
    std::vector<D3DVERTEXELEMENT9> list;
    // Reads up to and including the end marker, whose stream is 0xFF. The limit stops the reading
    // if the marker is missing.
    for (int i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
        list.push_back(elements[i]);
        if (elements[i].Stream == 0xFF) break;
    }
    // The loop ended at its limit without a marker, so the list is refused.
    if (list.back().Stream != 0xFF) return Leave(D3DERR_INVALIDCALL);
    *out = new Declaration(this, std::move(list));
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    RECORD("SetVertexDeclaration", Id(declaration));
    // A declaration and an FVF replace each other: setting one clears the other, so a snapshot
    // never has both.
    m_declaration = declaration;
    m_fvf = 0;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = m_declaration;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::SetFVF(DWORD fvf)
{
    RECORD("SetFVF", double(fvf));
    m_fvf = fvf;
    // The other half of the rule in SetVertexDeclaration.
    m_declaration = nullptr;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetFVF(DWORD* fvf)
{
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    RECORD("SetStreamSource", double(stream), Id(buffer), double(offset), double(stride));
    // Stream 0 is accepted even if the caps give no streams.
    if (stream >= std::max(1u, m_config.caps.MaxStreams)) return Leave(D3DERR_INVALIDCALL);
    // A null buffer removes the stream with its offset and stride, and GetStreamSource then
    // reports null and zeros.
    if (buffer)
        m_streams[stream] = {buffer, offset, stride};
    else
        m_streams.erase(stream);
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    if (!buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    const auto it = m_streams.find(stream);
    *buffer = it == m_streams.end() ? nullptr : it->second.buffer;
    *offset = it == m_streams.end() ? 0 : it->second.offset;
    *stride = it == m_streams.end() ? 0 : it->second.stride;
    if (*buffer) (*buffer)->AddRef();
    return D3D_OK;
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    RECORD("SetIndices", Id(indices));
    // Not counted, like the other bindings; null unbinds the buffer.
    m_indices = indices;
    return Leave(D3D_OK);
}

HRESULT RecordingDevice::GetIndices(IDirect3DIndexBuffer9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = m_indices;
    // An unbound index buffer is no error here: the caller gets null and D3D_OK.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

#undef RECORD

// --- The factory hook ---

namespace {

// Built on first use, so it does not depend on the order in which global objects are set up. The
// one config is shared by the hook and the scope object.
RecordingConfig& ScopeConfig()
{
    static RecordingConfig config;
    return config;
}
// Holds no reference, so it may be used only while the factory is alive.
RecordingDirect3D* g_lastFactory = nullptr;

IDirect3D9* MakeRecordingFactory()
{
    // The factory takes a copy of the config. Changes made through Config() must therefore come
    // before the program creates its factory.
    g_lastFactory = new RecordingDirect3D(ScopeConfig());
    return g_lastFactory;
}

} // namespace

// Installs the hook and keeps the one it replaces, so that the destructor can put it back. Scopes
// must therefore end in the reverse order of their creation.
ScopedRecordingDirect3D::ScopedRecordingDirect3D() : m_previous(InstallDirect3DFactory(&MakeRecordingFactory))
{
    // Starts from the defaults, so nothing set before the scope carries over into it.
    ScopeConfig() = RecordingConfig{};
    g_lastFactory = nullptr;
}

ScopedRecordingDirect3D::~ScopedRecordingDirect3D()
{
    InstallDirect3DFactory(m_previous);
    // The scope's faults and adapters end with it.
    ScopeConfig() = RecordingConfig{};
    g_lastFactory = nullptr;
}

RecordingConfig& ScopedRecordingDirect3D::Config()
{
    return ScopeConfig();
}
RecordingDirect3D* ScopedRecordingDirect3D::Last()
{
    // Null until the hook has made a factory in this scope.
    return g_lastFactory;
}

} // namespace d3d
