/*
 * Carries out the Direct3D 9 device interface on one OpenGL context. Most setters only record a
 * value and mark what it makes stale: a bit for a group of GL state, a version number for a group
 * of uniforms, or the flag for the program or the framebuffer. Clears, copies and presents work on
 * GL at once, through framebuffers of their own, and mark the GL state they disturbed. Bound
 * resources are held without a reference, so Unregister has to empty their slots. Reset and the
 * constructor share the steps that build the swap chain and set the defaults.
 */
#include "platform/d3d/GLDeviceImpl.h"
#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace d3d::gl {

namespace {

bool IsUsableSize(UINT w, UINT h, UINT max)
{
    return w && h && w <= max && h <= max;
}

// Rectangles that do not meet give a reversed one, which Empty recognises: {0,0,10,10} with
// {20,0,30,10} gives {20,0,10,10}, whose left is past its right.
RECT Intersect(const RECT& a, const RECT& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Replaces the zero fields a caller may leave open. Each side is filled on its own: a width of 800
// with height 0 and a 1024 by 768 window gives 800 by 768. Without a present window, or with an
// empty one, the missing sides come from 640 by 480.
void FillParameters(D3DPRESENT_PARAMETERS& p, HWND focus)
{
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (!p.BackBufferWidth || !p.BackBufferHeight) {
        uint32_t w = 0, h = 0;
        const HWND window = p.hDeviceWindow ? p.hDeviceWindow : focus;
        if (window && IsPresentWindow(window)) static_cast<PresentWindow*>(window)->ClientSize(w, h);
        if (!p.BackBufferWidth) p.BackBufferWidth = w ? w : 640;
        if (!p.BackBufferHeight) p.BackBufferHeight = h ? h : 480;
    }
    if (!p.BackBufferCount) p.BackBufferCount = 1;
}

} // namespace

Device::Device(Direct3D* owner, std::unique_ptr<GLContext> context, const D3DPRESENT_PARAMETERS& parameters,
               HWND focusWindow, DWORD behaviorFlags)
    : m_owner(owner), m_context(std::move(context)), m_parameters(parameters), m_focusWindow(focusWindow),
      m_behaviorFlags(behaviorFlags)
{
    // The device keeps its owner alive; the destructor gives this reference back.
    m_owner->AddRef();
    MakeCurrent();
    // Direct3D's depth range and top-left origin: rows of every surface lie top first.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Direct3D takes the colour of a flat-shaded primitive from its first vertex, while GL by
    // default takes it from the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Lets the vertex program decide the point size; otherwise GL would use the fixed glPointSize
    // value.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDisable(GL_DITHER);
    m_readFbo = GLName::Make(GLName::Framebuffer);
    m_copyFbo = GLName::Make(GLName::Framebuffer);
    m_drawFbo = GLName::Make(GLName::Framebuffer);
    m_userVertices = GLName::Make(GLName::Buffer);
    m_userIndices = GLName::Make(GLName::Buffer);
    // Draws take their stages from the one pipeline; no program is ever used whole.
    m_pipeline = GLName::Make(GLName::Pipeline);
    glBindProgramPipeline(m_pipeline.name);
    for (int i = 0; i < kStages; ++i) {
        m_samplers[i] = GLName::Make(GLName::Sampler);
        // The sampler objects stay bound to their units, so a change of filter or address mode
        // does not depend on the texture bound there.
        glBindSampler(GLuint(i), m_samplers[i].name);
    }
    // The drawing framebuffer is the one normally bound for drawing. Code that binds another, as
    // ColorFill does, has to bind this one again.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo.name);
    // The order matters: the implicit objects take their size from the completed parameters, and
    // SetDefaults reads the size of the back buffer they made.
    FillParameters(m_parameters, m_focusWindow);
    MakeImplicitObjects();
    SetDefaults();
}

Device::~Device()
{
    // Members are destroyed after this body, and GL deletes names in whatever context is current,
    // so the device's own context must be current by then.
    MakeCurrent();
    m_owner->Release();
}

ULONG Device::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) {
        // Dropping the implicit objects raises and lowers the count again. Starting from 1 it goes
        // to 2 and back to 1 for each object, so it does not reach zero a second time and delete
        // the device twice.
        m_refs = 1;
        DropImplicitObjects();
        delete this;
    }
    return left;
}

void Device::MakeImplicitObjects()
{
    auto* chain = new SwapChain(this, m_parameters);
    // Gives back the reference that the new chain took on the device. Otherwise the device would
    // be kept alive by its own part, and its count could not fall to zero.
    --m_refs;
    // Adopt takes over the reference that came with the new object, so none is added here.
    m_swapChain = ComPtr<SwapChain>::Adopt(chain);
    // The slots hold plain pointers. The chain keeps the back buffer alive, and the other targets
    // start empty.
    m_renderTargets = {chain->BackBuffer(), nullptr, nullptr, nullptr};
    m_depthStencil = nullptr;
    if (m_parameters.EnableAutoDepthStencil) {
        Surface::Spec s;
        s.format = m_parameters.AutoDepthStencilFormat;
        s.width = m_parameters.BackBufferWidth;
        s.height = m_parameters.BackBufferHeight;
        s.usage = D3DUSAGE_DEPTHSTENCIL;
        s.multiSample = m_parameters.MultiSampleType;
        s.quality = m_parameters.MultiSampleQuality;
        s.lockable = false;
        // The same exchange of references as for the chain: the device owns the depth buffer, and
        // the depth buffer does not count as a user of the device.
        auto* ds = new Surface(this, s);
        --m_refs;
        m_autoDepth = ComPtr<Surface>::Adopt(ds);
        m_depthStencil = ds;
    }
    m_framebufferDirty = true;
}

// The chain and the depth buffer were made without a reference on the device:
// each gets one to drop.
void Device::DropImplicitObjects()
{
    // Dropping these objects can delete GL names, which needs this device's context.
    MakeCurrent();
    if (m_autoDepth) {
        // Makes up for the reference taken off in MakeImplicitObjects, so that the object's own
        // release of the device leaves the count as it was.
        ++m_refs;
        m_autoDepth.Reset();
    }
    if (m_swapChain) {
        ++m_refs;
        m_swapChain.Reset();
    }
}

// Puts every recorded state back to its starting value and marks all of it stale. It needs a back
// buffer in the first target slot, so it runs after MakeImplicitObjects.
void Device::SetDefaults()
{
    // Zero is the starting value for the states not named below, so only the others are listed.
    m_rs.fill(0);
    auto rs = [this](DWORD s, DWORD v) { m_rs[s] = v; };
    // The depth test starts on only when the device was given a depth buffer of its own.
    rs(D3DRS_ZENABLE, m_parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE);
    rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    rs(D3DRS_ZWRITEENABLE, TRUE);
    rs(D3DRS_LASTPIXEL, TRUE);
    rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
    rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    rs(D3DRS_CULLMODE, D3DCULL_CCW);
    rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    // Float states travel as the bits of the float in a DWORD: 1.0f is stored as 0x3F800000, not
    // as 1.
    rs(D3DRS_FOGEND, FloatBits(1.0f));
    rs(D3DRS_FOGDENSITY, FloatBits(1.0f));
    rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILMASK, 0xFFFFFFFF);
    rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    rs(D3DRS_CLIPPING, TRUE);
    rs(D3DRS_LIGHTING, TRUE);
    rs(D3DRS_COLORVERTEX, TRUE);
    rs(D3DRS_LOCALVIEWER, TRUE);
    rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    rs(D3DRS_POINTSIZE, FloatBits(1.0f));
    rs(D3DRS_POINTSIZE_MIN, FloatBits(1.0f));
    rs(D3DRS_POINTSCALE_A, FloatBits(1.0f));
    rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
    rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF);
    // The upper limit for points comes from the owner's capabilities, not from a fixed number.
    rs(D3DRS_POINTSIZE_MAX, FloatBits(m_owner->Caps().MaxPointSize));
    rs(D3DRS_COLORWRITEENABLE, 0xF);
    rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    rs(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_BLENDFACTOR, 0xFFFFFFFF);
    rs(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    rs(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
    rs(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    for (int i = 0; i < kStages; ++i) {
        auto& t = m_tss[i];
        t.fill(0);
        // Only stage 0 starts active: it multiplies texture and current colour and takes alpha
        // from its first argument. The disabled stage 1 ends the chain there.
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
        t[D3DTSS_TEXCOORDINDEX] = DWORD(i);
        auto& s = m_samp[i];
        s.fill(0);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        // The mip filter keeps the zero from the fill, which is D3DTEXF_NONE, so mip levels are
        // not used until a caller sets it.
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    m_transforms.clear();
    m_lights.clear();
    m_enabledLights.clear();
    m_material = {};
    D3DSURFACE_DESC desc{};
    // Viewport and scissor rectangle start out covering the whole back buffer, whose size may have
    // changed in a Reset.
    m_renderTargets[0]->GetDesc(&desc);
    m_viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    m_scissor = {0, 0, LONG(desc.Width), LONG(desc.Height)};
    m_textures.fill(nullptr);
    // The stores are a second view of the same textures, so both arrays are always emptied
    // together.
    m_stores.fill(nullptr);
    m_declaration = nullptr;
    m_fvf = 0;
    m_streams.fill({});
    m_indices = nullptr;
    // The recorded values were written directly, past the setters that would have marked them, so
    // everything is marked here.
    m_framebufferDirty = m_programDirty = m_viewportDirty = true;
    m_stateGroups = kAllStates;
    // One bit for each sampler, as SetSamplerState sets them; 0xFF marks the lowest eight.
    m_samplersDirty = 0xFF;
    // The versions are raised and not set to zero, so a number remembered from before differs from
    // the new one.
    for (uint64_t& v : m_versions) ++v;
}

// Takes a resource out of the live set and empties every slot that still points to it. The slots
// hold no reference, so a pointer left behind would outlive its object.
void Device::Unregister(ResourceBase* r)
{
    m_live.erase(r);
    // One object can have different addresses for its interface and for its ResourceBase part, so
    // the pointer is cast before the two are compared.
    auto same = [r](IUnknown* p) { return p && dynamic_cast<ResourceBase*>(p) == r; };
    for (int i = 0; i < kStages; ++i)
        if (same(m_textures[i])) {
            m_textures[i] = nullptr;
            m_stores[i] = nullptr;
        }
    for (auto& s : m_streams)
        if (same(s.buffer)) s = {};
    // Even the first target can become empty here, which SetRenderTarget does not allow. Clear
    // therefore checks for it.
    for (auto& t : m_renderTargets)
        if (same(t)) {
            t = nullptr;
            m_framebufferDirty = true;
        }
    if (same(m_depthStencil)) {
        m_depthStencil = nullptr;
        m_framebufferDirty = true;
    }
    if (same(m_declaration)) {
        m_declaration = nullptr;
        m_programDirty = true;
    }
    if (same(m_indices)) m_indices = nullptr;
    ForgetBindings();
}

// Turns an interface pointer into this device's own surface. Null, a foreign object and a surface
// of another device all give null, so a caller that accepts null has to look at the original
// pointer to tell them apart.
Surface* Device::Own(IDirect3DSurface9* s) const
{
    auto* surface = dynamic_cast<Surface*>(s);
    return surface && surface->device == this ? surface : nullptr;
}

// --- Device state of the whole ---

HRESULT Device::TestCooperativeLevel()
{
    // A requested loss is used up by the first call that sees it. That call reports
    // D3DERR_DEVICELOST, and the following ones D3DERR_DEVICENOTRESET until a Reset succeeds.
    if (std::exchange(m_loseNext, false)) {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D9** d3d)
{
    if (!d3d) return D3DERR_INVALIDCALL;
    *d3d = m_owner;
    // The caller gets a reference of its own and has to release it.
    m_owner->AddRef();
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps)
{
    return m_owner->GetDeviceCaps(0, D3DDEVTYPE_HAL, caps);
}

HRESULT Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    // Only the implicit chain has a number, 0; chains made by CreateAdditionalSwapChain are
    // reached through their own pointers.
    if (swapChain != 0) return D3DERR_INVALIDCALL;
    return m_owner->GetAdapterDisplayMode(0, mode);
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (!parameters) return D3DERR_INVALIDCALL;
    *parameters = {0, D3DDEVTYPE_HAL, m_focusWindow, m_behaviorFlags};
    return D3D_OK;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** out)
{
    if (!parameters || !out) return D3DERR_INVALIDCALL;
    // Works on a copy, so the caller's parameters change only on success and then hold the values
    // filled in.
    D3DPRESENT_PARAMETERS p = *parameters;
    FillParameters(p, m_focusWindow);
    if (!m_owner->RendersTo(p.BackBufferFormat)) return D3DERR_NOTAVAILABLE;
    MakeCurrent();
    // Unlike the implicit chain, this one belongs to the caller, so the reference it took on the
    // device stays in place.
    auto* chain = new SwapChain(this, p);
    *parameters = p;
    *out = chain;
    return D3D_OK;
}

HRESULT Device::GetSwapChain(UINT index, IDirect3DSwapChain9** out)
{
    if (!out || index != 0) return D3DERR_INVALIDCALL;
    *out = m_swapChain.get();
    (*out)->AddRef();
    return D3D_OK;
}

// Checks everything before it changes anything, so a refused call leaves the device and its
// objects as they were. After that the default pool is rebuilt, the implicit objects are replaced,
// and all state goes back to its defaults.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters) return D3DERR_INVALIDCALL;
    // A pending loss makes this Reset fail once; the next one can succeed and clear m_lost.
    if (std::exchange(m_loseNext, false)) {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    D3DPRESENT_PARAMETERS p = *parameters;
    FillParameters(p, m_focusWindow);
    // The depth format counts only when an automatic depth buffer is asked for; otherwise the
    // field may hold anything.
    if (!m_owner->RendersTo(p.BackBufferFormat) ||
        (p.EnableAutoDepthStencil && !m_owner->RendersTo(p.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    m_lost = false;
    m_inScene = false;
    // The default pool starts again empty; the managed pool keeps its content.
    const std::vector<ResourceBase*> live(m_live.begin(), m_live.end());
    for (ResourceBase* r : live)
        if (r->pool == D3DPOOL_DEFAULT) r->Rebuild();
    // The old chain is dropped before the parameters change, and the new one is made after,
    // because MakeImplicitObjects reads its sizes and formats from m_parameters.
    DropImplicitObjects();
    m_parameters = p;
    MakeImplicitObjects();
    // Has to follow the new chain, whose back buffer gives the size of the viewport and the
    // scissor rectangle.
    SetDefaults();
    *parameters = p;
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND window, const void*)
{
    // The source and destination rectangles and the dirty region are not used: the whole back
    // buffer is shown every time.
    return PresentChain(m_swapChain.get(), window);
}

// Reads the back buffer into memory and hands the pixels to the window. The window is the one
// passed in, else the chain's own, else the focus window.
HRESULT Device::PresentChain(SwapChain* chain, HWND window)
{
    // The loss takes effect in this very call. No picture is shown from then on until a Reset
    // clears m_lost.
    if (std::exchange(m_loseNext, false)) m_lost = true;
    if (m_lost) return D3DERR_DEVICELOST;
    HWND target = window ? window : chain->parameters.hDeviceWindow;
    if (!target) target = m_focusWindow;
    // Without a window that can show pictures the call succeeds and does nothing, so a device can
    // also draw purely off screen.
    if (!target || !IsPresentWindow(target)) return D3D_OK;
    MakeCurrent();
    Surface* back = chain->BackBuffer();
    const GLsizei w = GLsizei(back->spec.width), h = GLsizei(back->spec.height);
    back->AttachTo(m_readFbo.name, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferReadBuffer(m_readFbo.name, GL_COLOR_ATTACHMENT0);
    // A plain 32-bit buffer is read as it is; others through a plain copy,
    // which resolves multisampling and converts the format.
    D3DSURFACE_DESC made{};
    back->GetDesc(&made);
    const bool plain = made.MultiSampleType == D3DMULTISAMPLE_NONE &&
                       (made.Format == D3DFMT_A8R8G8B8 || made.Format == D3DFMT_X8R8G8B8);
    GLuint source = m_readFbo.name;
    if (!plain) {
        // The plain copy is kept between presents and made again only when the size changes, as
        // when chains of different sizes take turns.
        if (!m_presentCopy.name || w != m_presentWidth || h != m_presentHeight) {
            m_presentCopy = GLName::Make(GLName::Renderbuffer);
            glNamedRenderbufferStorage(m_presentCopy.name, GL_RGBA8, w, h);
            m_presentWidth = w;
            m_presentHeight = h;
        }
        glNamedFramebufferRenderbuffer(m_copyFbo.name, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_presentCopy.name);
        glNamedFramebufferDrawBuffer(m_copyFbo.name, GL_COLOR_ATTACHMENT0);
        // GL applies the scissor test to blits as well, and a rectangle left on would cut the
        // picture.
        ScissorOff();
        glBlitNamedFramebuffer(m_readFbo.name, m_copyFbo.name, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = m_copyFbo.name;
        glNamedFramebufferReadBuffer(m_copyFbo.name, GL_COLOR_ATTACHMENT0);
    }
    std::vector<uint8_t>& pixels = m_presentPixels;
    // Four bytes for each pixel, so 640 by 480 takes 1,228,800 bytes. The vector is a member, so
    // its memory is reused from one present to the next.
    pixels.resize(size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Zero makes GL take the row length from the width, which packs the rows tightly, as the row
    // size passed to ShowPicture expects.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // This pair of format and type gives pixels of the form 0xAARRGGBB, the layout of
    // D3DFMT_A8R8G8B8. In little-endian memory alpha is then the fourth byte of each pixel.
    glReadnPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GLsizei(pixels.size()), pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Detached so that the framebuffers do not hold on to the surface or the copy after the
    // present.
    glNamedFramebufferRenderbuffer(m_copyFbo.name, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glNamedFramebufferTexture(m_readFbo.name, GL_COLOR_ATTACHMENT0, 0, 0);
    // Formats without alpha show opaque.
    if (back->spec.format != D3DFMT_A8R8G8B8 && back->spec.format != D3DFMT_A1R5G5B5 &&
        back->spec.format != D3DFMT_A2R10G10B10)
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
    // Rows are already top first, as glClipControl was set up that way, so the picture is not
    // turned over.
    static_cast<PresentWindow*>(target)->ShowPicture(pixels.data(), uint32_t(w), uint32_t(h), uint32_t(w) * 4);
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out)
{
    if (swapChain != 0) return D3DERR_INVALIDCALL;
    return m_swapChain->GetBackBuffer(index, type, out);
}

// --- Resources ---

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, void*)
{
    // Zero levels is a request for the full mip chain, so it passes the check here and is replaced
    // when the texture is made. Asking for more levels than the chain has is refused.
    if (!out || !IsUsableSize(width, height, m_owner->Caps().MaxTextureWidth) || !m_owner->Samples(format) ||
        levels > FullMipChain(width, height))
        return D3DERR_INVALIDCALL;
    // A render target must live in the default pool and have a format that can be drawn to, while
    // a plain texture only needs one that can be sampled.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !m_owner->RendersTo(format)))
        return D3DERR_INVALIDCALL;
    // Depth buffers are available only as surfaces, through CreateDepthStencilSurface.
    if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    *out = new Texture(this, pool, usage, format, width, height, levels ? levels : FullMipChain(width, height));
    return D3D_OK;
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DVolumeTexture9** out, void*)
{
    // Volumes have a size limit of their own, and it applies to the depth as well.
    const UINT max = m_owner->Caps().MaxVolumeExtent;
    // Samples is asked before GLFormatOf, whose result is used without a null check: the order
    // lets an unsupported format be refused first.
    if (!out || !IsUsableSize(width, height, max) || !depth || depth > max || !m_owner->Samples(format) ||
        GLFormatOf(format)->compressed || levels > FullMipChain(width, height, depth) ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    *out = new VolumeTexture(this, pool, usage, format, width, height, depth,
                             levels ? levels : FullMipChain(width, height, depth));
    return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture9** out, void*)
{
    // Cube faces are square, so one edge stands for width and height in both the size check and
    // the mip chain.
    if (!out || !IsUsableSize(edge, edge, m_owner->Caps().MaxTextureWidth) || !m_owner->Samples(format) ||
        levels > FullMipChain(edge, edge) || (usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !m_owner->RendersTo(format)))
        return D3DERR_INVALIDCALL;
    *out = new CubeTexture(this, pool, usage, format, edge, levels ? levels : FullMipChain(edge, edge));
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   void*)
{
    // An empty buffer is refused. The vertex format is passed on to the buffer and not checked
    // here.
    if (!out || length == 0) return D3DERR_INVALIDCALL;
    *out = new VertexBuffer(this, pool, length, usage, fvf);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                                  void*)
{
    // Indices are 16 or 32 bits wide; any other format is refused.
    if (!out || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
    *out = new IndexBuffer(this, pool, length, usage, format);
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms, DWORD quality,
                                   BOOL lockable, IDirect3DSurface9** out, void*)
{
    // The masked multisample types have the value of their sample count, so
    // D3DMULTISAMPLE_8_SAMPLES is compared with the limit as 8. The two values that name no count,
    // none and non-maskable, skip that comparison.
    if (!out || !IsUsableSize(width, height, m_owner->Caps().MaxTextureWidth) || IsDepthStencilFormat(format) ||
        !m_owner->RendersTo(format) ||
        (ms != D3DMULTISAMPLE_NONE && ms != D3DMULTISAMPLE_NONMASKABLE && int(ms) > m_owner->MaxSamples()))
        return D3DERR_INVALIDCALL;
    Surface::Spec s;
    s.format = format;
    s.width = width;
    s.height = height;
    s.usage = D3DUSAGE_RENDERTARGET;
    s.multiSample = ms;
    s.quality = quality;
    s.lockable = lockable != FALSE;
    *out = new Surface(this, s);
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                          DWORD quality, BOOL, IDirect3DSurface9** out, void*)
{
    // The mirror of CreateRenderTarget: here the format must be a depth format, there it must not
    // be.
    if (!out || !IsUsableSize(width, height, m_owner->Caps().MaxTextureWidth) || !IsDepthStencilFormat(format) ||
        !m_owner->RendersTo(format) ||
        (ms != D3DMULTISAMPLE_NONE && ms != D3DMULTISAMPLE_NONMASKABLE && int(ms) > m_owner->MaxSamples()))
        return D3DERR_INVALIDCALL;
    Surface::Spec s;
    s.format = format;
    s.width = width;
    s.height = height;
    s.usage = D3DUSAGE_DEPTHSTENCIL;
    s.multiSample = ms;
    s.quality = quality;
    // The caller's wish for a lockable surface is ignored: depth surfaces made here are never
    // lockable.
    s.lockable = false;
    *out = new Surface(this, s);
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** out, void*)
{
    // A layout of zero bytes means the format is not known. The device's texture limit is not
    // applied here, only zero sizes are refused, and the managed pool is not allowed.
    if (!out || !width || !height || !LayoutOf(format).bytes || IsDepthStencilFormat(format) || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    Surface::Spec s;
    s.format = format;
    s.width = width;
    s.height = height;
    s.pool = pool;
    *out = new Surface(this, s);
    return D3D_OK;
}

// --- Copies between surfaces ---

bool Device::AttachForCopy(Surface* s, GLuint framebuffer, GLName& temporary, bool upload)
{
    // Attaches a surface as the colour buffer of a framebuffer. A surface that lives in GL is
    // attached directly. One in memory goes through a temporary texture, which the caller owns and
    // must keep until the copy is done.
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    if (s->IsGL()) {
        s->AttachTo(framebuffer, colour);
        return true;
    }
    const GLFormat* f = GLFormatOf(s->spec.format);
    // A temporary has to work as a colour attachment, which rules out compressed and depth formats
    // and those the owner cannot render to.
    if (!f || f->compressed || f->depth || !m_owner->RendersTo(s->spec.format)) return false;
    temporary = GLName::Make(GLName::Texture, GL_TEXTURE_2D);
    glTextureStorage2D(temporary.name, 1, f->internal, GLsizei(s->spec.width), GLsizei(s->spec.height));
    // A destination needs its old pixels too: StretchRect reads the whole temporary back into
    // memory, so pixels outside the target rectangle would otherwise be lost.
    if (upload) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL counts the row length in pixels and the surface its pitch in bytes: at 2 bytes for
        // each pixel, a pitch of 208 gives 104.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(s->Pitch() / LayoutOf(s->spec.format).bytes));
        glTextureSubImage2D(temporary.name, 0, 0, 0, GLsizei(s->spec.width), GLsizei(s->spec.height), f->format,
                            f->type, s->memory.data());
        // The row length is state of the context, and later uploads would read their rows with it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glNamedFramebufferTexture(framebuffer, colour, temporary.name, 0);
    return true;
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                              const POINT* destPoint)
{
    // Copies only from system memory to the default pool and between equal formats, so the bytes
    // need no conversion.
    Surface* s = Own(source);
    Surface* d = Own(dest);
    if (!s || !d || s->IsGL() || s->spec.pool != D3DPOOL_SYSTEMMEM || d->spec.pool != D3DPOOL_DEFAULT ||
        s->spec.format != d->spec.format)
        return D3DERR_INVALIDCALL;
    const RECT r = sourceRect ? *sourceRect : s->Whole();
    const POINT p = destPoint ? *destPoint : POINT{0, 0};
    if (r.left < 0 || r.top < 0 || r.right > LONG(s->spec.width) || r.bottom > LONG(s->spec.height) || Empty(r))
        return D3DERR_INVALIDCALL;
    // The destination takes its size from the source, as nothing is stretched: {10,10,42,26}
    // placed at (100,50) becomes {100,50,132,66}.
    const RECT to{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    // The buffer uses the full pitch of the source even for a narrow rectangle. Read and Write are
    // given the same pitch, so both find each row in the same place.
    std::vector<uint8_t> bytes(size_t(s->Pitch()) * RowCount(s->spec.format, uint32_t(r.bottom - r.top)));
    if (!s->Read(r, bytes.data(), s->Pitch()) || !d->Write(to, bytes.data(), s->Pitch())) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest)
{
    Surface* s = Own(renderTarget);
    Surface* d = Own(dest);
    // The destination must match the target exactly in format and size, because the pixels are
    // read straight into its memory with no conversion or scaling.
    if (!s || !d || !s->IsGL() || s->IsDepth() || d->IsGL() || d->spec.pool != D3DPOOL_SYSTEMMEM ||
        s->spec.format != d->spec.format || s->spec.width != d->spec.width || s->spec.height != d->spec.height)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    return s->Read(s->Whole(), d->memory.data(), d->Pitch()) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                            const RECT* destRect, D3DTEXTUREFILTERTYPE filter)
{
    Surface* s = Own(source);
    Surface* d = Own(dest);
    // Copying within one surface is refused.
    if (!s || !d || s == d) return D3DERR_INVALIDCALL;
    const RECT sr = sourceRect ? *sourceRect : s->Whole();
    const RECT dr = destRect ? *destRect : d->Whole();
    if (Empty(sr) || Empty(dr) || sr.left < 0 || sr.top < 0 || sr.right > LONG(s->spec.width) ||
        sr.bottom > LONG(s->spec.height) || dr.left < 0 || dr.top < 0 || dr.right > LONG(d->spec.width) ||
        dr.bottom > LONG(d->spec.height) || d->spec.pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    // These must live until the end of the call: they hold the temporary textures behind the
    // framebuffers during the blit and the read back.
    GLName sourceCopy, destCopy;
    if (s->IsDepth() || d->IsDepth()) {
        if (!s->IsDepth() || !d->IsDepth() || s->spec.format != d->spec.format) return D3DERR_INVALIDCALL;
        s->AttachTo(m_readFbo.name, GL_COLOR_ATTACHMENT0);
        d->AttachTo(m_copyFbo.name, GL_COLOR_ATTACHMENT0);
        mask = GL_DEPTH_BUFFER_BIT | (GLFormatOf(s->spec.format)->stencil ? GL_STENCIL_BUFFER_BIT : 0);
        // GL allows depth and stencil to be copied only with nearest filtering, so the caller's
        // filter is dropped.
        filter = D3DTEXF_POINT;
    } else if (!AttachForCopy(s, m_readFbo.name, sourceCopy, true) ||
               !AttachForCopy(d, m_copyFbo.name, destCopy, true)) {
        return D3DERR_INVALIDCALL;
    }
    // A depth copy has no colour buffer to read or draw, and GL_NONE says so.
    glNamedFramebufferReadBuffer(m_readFbo.name, mask == GL_COLOR_BUFFER_BIT ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    glNamedFramebufferDrawBuffer(m_copyFbo.name, mask == GL_COLOR_BUFFER_BIT ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    ScissorOff();
    glBlitNamedFramebuffer(m_readFbo.name, m_copyFbo.name, sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top,
                           dr.right, dr.bottom, mask,
                           filter == D3DTEXF_POINT || filter == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
    // A memory destination gets the copied pixels back.
    if (destCopy.name) {
        const FormatLayout l = LayoutOf(d->spec.format);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, GLint(d->Pitch() / l.bytes));
        const GLFormat* f = GLFormatOf(d->spec.format);
        // The whole texture is read, not just the rectangle; the rest still has the pixels
        // uploaded before the blit.
        glGetTextureImage(destCopy.name, 0, f->format, f->type, GLsizei(d->memory.size()), d->memory.data());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    // Colour and depth copies use different attachment points, so both are cleared whichever was
    // in use.
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
    for (GLenum a : attachments) {
        glNamedFramebufferTexture(m_readFbo.name, a, 0, 0);
        glNamedFramebufferTexture(m_copyFbo.name, a, 0, 0);
    }
    d->Touched();
    return D3D_OK;
}

// Fills a surface in one of two ways: one in memory gets a converted row written line by line, one
// in GL is cleared inside a scissor rectangle.
HRESULT Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color)
{
    Surface* s = Own(surface);
    if (!s || s->IsDepth() || s->spec.pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    // The rectangle is cut to the surface, and if nothing is left the call succeeds without doing
    // anything.
    const RECT r = rect ? Intersect(*rect, s->Whole()) : s->Whole();
    if (Empty(r)) return D3D_OK;
    if (!s->IsGL()) {
        if (!IsConvertible(s->spec.format)) return D3DERR_INVALIDCALL;
        std::vector<uint8_t> row(size_t(LayoutOf(s->spec.format).bytes) * size_t(r.right - r.left));
        std::vector<uint32_t> source(size_t(r.right - r.left), color);
        std::vector<Pixel16> scratch(source.size());
        // The colour is converted once, for a single row as wide as the rectangle, and that row is
        // then written to every line.
        ConvertRow(D3DFMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(source.data()), s->spec.format, row.data(),
                   source.size(), scratch.data());
        for (LONG y = r.top; y < r.bottom; ++y) s->Write({r.left, y, r.right, y + 1}, row.data(), uint32_t(row.size()));
        return D3D_OK;
    }
    MakeCurrent();
    s->AttachTo(m_copyFbo.name, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(m_copyFbo.name, GL_COLOR_ATTACHMENT0);
    // glClearBufferfv works on the bound draw framebuffer, so the copy framebuffer has to be bound
    // for the moment.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFbo.name);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The colour mask also applies to clears, and a mask left by the last draw would hold back
    // channels.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Splits 0xAARRGGBB into the order GL wants: 0xFF804000 gives red 0.502, green 0.251, blue 0
    // and alpha 1.
    const GLfloat c[4] = {float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                          float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f};
    glClearBufferfv(GL_COLOR, 0, c);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo.name);
    glNamedFramebufferTexture(m_copyFbo.name, GL_COLOR_ATTACHMENT0, 0, 0);
    // Scissor and colour mask no longer match the recorded states and have to be set again before
    // the next draw.
    m_stateGroups |= kScissorState | kMaskState;
    s->Touched();
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget)
{
    if (index >= m_owner->Caps().NumSimultaneousRTs) return D3DERR_INVALIDCALL;
    Surface* s = Own(renderTarget);
    // The first target cannot be taken away, while null empties any other slot. A surface that is
    // not this device's own is refused in every slot.
    if ((renderTarget && !s) || (index == 0 && !s)) return D3DERR_INVALIDCALL;
    if (s && (!s->IsGL() || s->IsDepth() || !(s->spec.usage & D3DUSAGE_RENDERTARGET))) return D3DERR_INVALIDCALL;
    m_renderTargets[index] = s;
    m_framebufferDirty = true;
    if (index == 0) {
        // A new first target sets the viewport and the scissor rectangle to all of it.
        m_viewport = {0, 0, s->spec.width, s->spec.height, 0.0f, 1.0f};
        m_scissor = s->Whole();
        m_viewportDirty = true;
        m_stateGroups |= kScissorState;
        // Raised here because the viewport was written directly; SetViewport raises the same two
        // groups.
        ++m_versions[kViewportGroup];
        ++m_versions[kPointGroup];
    }
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    if (!out || index >= m_renderTargets.size()) return D3DERR_INVALIDCALL;
    // An empty slot is a different answer from a bad index: D3DERR_NOTFOUND, not
    // D3DERR_INVALIDCALL.
    if (!m_renderTargets[index]) return D3DERR_NOTFOUND;
    *out = m_renderTargets[index];
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* depthStencil)
{
    Surface* s = Own(depthStencil);
    // Null is allowed and takes the depth buffer away. Own also gives null for a foreign surface,
    // so the argument itself is looked at.
    if (depthStencil && (!s || !s->IsDepth())) return D3DERR_INVALIDCALL;
    m_depthStencil = s;
    m_framebufferDirty = true;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    if (!m_depthStencil) return D3DERR_NOTFOUND;
    *out = m_depthStencil;
    (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails until EndScene has been called. A successful
    // Reset also ends an open scene.
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // The first target is needed even when only depth or stencil is cleared.
    if ((count && !rects) || !m_renderTargets[0]) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil) return D3DERR_INVALIDCALL;
    // Asking for stencil on a depth format without it fails the whole call, and nothing is
    // cleared.
    if ((flags & D3DCLEAR_STENCIL) && !GLFormatOf(m_depthStencil->spec.format)->stencil) return D3DERR_INVALIDCALL;
    MakeCurrent();
    if (!BindFramebuffer()) return D3DERR_INVALIDCALL;
    // Only the viewport is cleared, and only the scissor rectangle when the test is on.
    RECT area{LONG(m_viewport.X), LONG(m_viewport.Y), LONG(m_viewport.X + m_viewport.Width),
              LONG(m_viewport.Y + m_viewport.Height)};
    // Cuts down the area once, before the rectangles are looked at. With a viewport of 800 by 600,
    // the rectangle {700,500,900,700} then clears only {700,500,800,600}.
    if (m_rs[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, m_scissor);
    if (count == 0) return ClearRect(area, flags, color, z, stencil);
    for (DWORD i = 0; i < count; ++i) {
        const RECT r = Intersect(area, rects[i]);
        if (!Empty(r)) ClearRect(r, flags, color, z, stencil);
    }
    return D3D_OK;
}

// Clears one rectangle of the bound framebuffer. Clear binds the framebuffer first and has already
// checked that the flags fit the buffers.
HRESULT Device::ClearRect(const RECT& r, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (Empty(r)) return D3D_OK;
    // A clear of the whole target goes without the scissor test: GL clears
    // whole buffers far faster than parts.
    const Surface* target = m_renderTargets[0];
    // The depth buffer must be covered as well: with an 800 by 600 target and a 1024 by 768 depth
    // buffer, {0,0,800,600} does not count as whole and keeps the scissor test.
    const bool whole = r.left == 0 && r.top == 0 && r.right >= LONG(target->spec.width) &&
                       r.bottom >= LONG(target->spec.height) &&
                       (!m_depthStencil ||
                        (r.right >= LONG(m_depthStencil->spec.width) && r.bottom >= LONG(m_depthStencil->spec.height)));
    if (whole) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        // GL clears obey the write masks, so each mask is opened before its buffer is cleared; a
        // state such as depth writes turned off must not stop a clear.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                     float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glStencilMask(0xFF);
        // Stencil values are cut to 8 bits, so 0x1FF clears to 0xFF.
        glClearStencil(GLint(stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    // Marks all four groups whatever the flags were, so the next draw puts back the recorded
    // scissor, masks, depth and stencil state.
    m_stateGroups |= kScissorState | kMaskState | kDepthState | kStencilState;
    if (m_renderTargets[0]) m_renderTargets[0]->Touched();
    return D3D_OK;
}

// --- State ---

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    m_transforms[state] = *matrix;
    // Only the groups that depend on a matrix are raised. The view matrix touches the transforms
    // and the lights, the projection the transforms and the fog.
    if (state == D3DTS_WORLD || state == D3DTS_VIEW || state == D3DTS_PROJECTION) ++m_versions[kTransformGroup];
    if (state == D3DTS_VIEW) ++m_versions[kLightGroup];
    if (state == D3DTS_PROJECTION) ++m_versions[kFogGroup];
    // Texture matrices share one group, so a change for one stage makes those of all stages stale.
    if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kStages) ++m_versions[kTextureMatrixGroup];
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix) return D3DERR_INVALIDCALL;
    const auto it = m_transforms.find(state);
    // A matrix that was never set reads as the identity; SetDefaults relies on this when it just
    // empties the map.
    if (it != m_transforms.end())
        *matrix = it->second;
    else
        D3DXMatrixIdentity(matrix);
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* v)
{
    // An empty viewport is refused and the old one stays in force.
    if (!v || !v->Width || !v->Height) return D3DERR_INVALIDCALL;
    m_viewport = *v;
    m_viewportDirty = true;
    ++m_versions[kViewportGroup];
    ++m_versions[kPointGroup];
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material) return D3DERR_INVALIDCALL;
    // The same material again changes no uniform: the engine sets it with every lit pass.
    if (std::memcmp(&m_material, material, sizeof m_material) == 0) return D3D_OK;
    m_material = *material;
    ++m_versions[kMaterialGroup];
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material)
{
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    // The first test keeps the second from adding an entry to the map for a light that was never
    // set.
    const bool retyped = !m_lights.count(index) || m_lights[index].Type != light->Type;
    m_lights[index] = *light;
    // The program depends on the types of the enabled lights, not on their values. Moving a point
    // light only raises the version below; turning it into a spot light while enabled also marks
    // the program.
    if (retyped && m_enabledLights.count(index)) m_programDirty = true;
    ++m_versions[kLightGroup];
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light)
{
    const auto it = m_lights.find(index);
    if (!light || it == m_lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable)
{
    if (enable) {
        // Enabling a light never set gives the default light, as the interface has it.
        if (!m_lights.count(index)) {
            D3DLIGHT9 l{};
            l.Type = D3DLIGHT_DIRECTIONAL;
            l.Diffuse = {1, 1, 1, 0};
            l.Direction = {0, 0, 1};
            m_lights[index] = l;
        }
        // A light that is already on may be enabled again at the limit, since it takes no new
        // place.
        if (!m_enabledLights.count(index) && m_enabledLights.size() >= size_t(kLights)) return D3DERR_INVALIDCALL;
        // The insert reports whether the light was off before, so enabling it twice does not mark
        // the program again.
        if (m_enabledLights.insert(index).second) m_programDirty = true;
    } else if (m_enabledLights.erase(index)) {
        m_programDirty = true;
    }
    ++m_versions[kLightGroup];
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || !m_lights.count(index)) return D3DERR_INVALIDCALL;
    *enable = m_enabledLights.count(index) ? 128 : 0;
    return D3D_OK;
}

// Sorts a changed render state by what it makes stale. Some need GL state set again, some only new
// uniform values, and some another program. A state filed under the wrong kind would leave the old
// picture until something else marked the right one.
void Device::MarkRenderState(DWORD state)
{
    switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC: m_stateGroups |= kDepthState; break;
    case D3DRS_FILLMODE:
    case D3DRS_CULLMODE:
    case D3DRS_MULTISAMPLEANTIALIAS:
    case D3DRS_DITHERENABLE: m_stateGroups |= kRasterState; break;
    // The blend switch has a group of its own, so turning blending on and off does not mark the
    // factors and operations.
    case D3DRS_ALPHABLENDENABLE: m_stateGroups |= kBlendEnableState; break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_BLENDFACTOR: m_stateGroups |= kBlendState; break;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC: m_stateGroups |= kStencilState; break;
    case D3DRS_SCISSORTESTENABLE: m_stateGroups |= kScissorState; break;
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS: m_stateGroups |= kBiasState; break;
    case D3DRS_COLORWRITEENABLE: m_stateGroups |= kMaskState; break;
    // The ambient colour counts as part of the material's uniforms.
    case D3DRS_AMBIENT: ++m_versions[kMaterialGroup]; break;
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY: ++m_versions[kFogGroup]; break;
    case D3DRS_TEXTUREFACTOR:
    // The alpha reference is only a number for the program, while the alpha function and the
    // switch for the test, further down, change the program itself.
    case D3DRS_ALPHAREF: ++m_versions[kPixelGroup]; break;
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C: ++m_versions[kPointGroup]; break;
    // These states choose what the program computes, so a new value for any of them calls for the
    // program to be looked up again.
    case D3DRS_LIGHTING:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_LOCALVIEWER:
    case D3DRS_SPECULARENABLE:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_SHADEMODE:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE: m_programDirty = true; break;
    // Other states, such as D3DRS_CLIPPING, are stored and can be read back but mark nothing.
    default: break;
    }
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Unknown states are kept nowhere, as the interface ignores them.
    if (state >= D3DRS_COUNT) return D3D_OK;
    // Setting the value already in place stops here, so repeated calls do not cause GL work.
    if (m_rs[state] == value) return D3D_OK;
    m_rs[state] = value;
    MarkRenderState(state);
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    // Stricter than the setter: an unknown state is an error here, as there is no value to return.
    if (!value || state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    *value = m_rs[state];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // The displacement and vertex samplers do not exist here.
    if (stage >= DWORD(kStages)) return stage >= 256 ? D3D_OK : D3DERR_INVALIDCALL;
    // The interface does not show which device made the texture, so the object is cast to its
    // resource part to find out.
    auto* r = dynamic_cast<ResourceBase*>(texture);
    if (texture && (!r || r->device != this)) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9* old = m_textures[stage];
    if (old == texture) return D3D_OK;
    // The program depends on whether a stage has a texture and of which type. Changing one 2D
    // texture for another keeps the program, while changing to a cube texture or to none does not.
    if (!old || !texture || old->GetType() != texture->GetType()) m_programDirty = true;
    m_textures[stage] = texture;
    // Keeps the cast result beside the texture, so later users need not cast again. The two slots
    // must change together.
    m_stores[stage] = dynamic_cast<TextureStore*>(texture);
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out)
{
    if (!out || stage >= DWORD(kStages)) return D3DERR_INVALIDCALL;
    *out = m_textures[stage];
    // An empty stage is no error: the caller gets null and no reference.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= DWORD(kStages) || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    if (m_tss[stage][type] == value) return D3D_OK;
    m_tss[stage][type] = value;
    // The listed states shape the program. The rest are stored without marking anything.
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_COLORARG0:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_TEXCOORDINDEX:
    case D3DTSS_TEXTURETRANSFORMFLAGS:
    case D3DTSS_RESULTARG: m_programDirty = true; break;
    default: break;
    }
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= DWORD(kStages) || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    *value = m_tss[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // Sampler numbers from 256 up are accepted and ignored, as in SetTexture; those between the
    // last stage and 255 are errors.
    if (sampler >= DWORD(kStages)) return sampler >= 256 ? D3D_OK : D3DERR_INVALIDCALL;
    if (type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
    if (m_samp[sampler][type] == value) return D3D_OK;
    m_samp[sampler][type] = value;
    // Marks just this sampler, so the others need not be set again.
    m_samplersDirty |= 1u << sampler;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= DWORD(kStages) || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
    *value = m_samp[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect)
{
    if (!rect) return D3DERR_INVALIDCALL;
    // The rectangle is kept even while the scissor test is off and takes effect once the test is
    // turned on.
    m_scissor = *rect;
    m_stateGroups |= kScissorState;
    return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    if (!elements || !out) return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> list;
    // The caller gives no length, so reading stops at the end marker, a stream of 0xFF, or at the
    // largest size a declaration may have.
    for (int i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
        list.push_back(elements[i]);
        if (elements[i].Stream == 0xFF) break;
        // Comes after the marker test, since the marker's own stream number would fail here. Type
        // 16, D3DDECLTYPE_FLOAT16_4, is the last that describes data.
        if (elements[i].Stream >= 16 || elements[i].Type > 16) return D3DERR_INVALIDCALL;
    }
    // The loop ran to its limit without meeting the marker, so the list has no proper end.
    if (list.back().Stream != 0xFF) return D3DERR_INVALIDCALL;
    *out = new Declaration(this, std::move(list));
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    auto* d = dynamic_cast<Declaration*>(declaration);
    if (declaration && (!d || d->device != this)) return D3DERR_INVALIDCALL;
    // A declaration and an FVF code replace each other. Setting null while an FVF is active must
    // therefore not stop here, even though the declaration is already null: the code still has to
    // be cleared.
    if (d == m_declaration && !m_fvf) return D3D_OK;
    m_declaration = d;
    m_fvf = 0;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = m_declaration;
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf)
{
    // The mirror of SetVertexDeclaration: the same code counts as no change only when no
    // declaration is in force.
    if (fvf == m_fvf && !m_declaration) return D3D_OK;
    m_fvf = fvf;
    m_declaration = nullptr;
    m_programDirty = true;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf)
{
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= m_streams.size()) return D3DERR_INVALIDCALL;
    auto* b = dynamic_cast<VertexBuffer*>(buffer);
    if (buffer && (!b || b->device != this)) return D3DERR_INVALIDCALL;
    // Null empties the whole slot, and the offset and stride passed with it are dropped.
    m_streams[stream] = b ? Stream{b, offset, stride} : Stream{};
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    if (!buffer || !offset || !stride || stream >= m_streams.size()) return D3DERR_INVALIDCALL;
    const Stream& s = m_streams[stream];
    *buffer = s.buffer;
    *offset = s.offset;
    *stride = s.stride;
    // An empty stream gives a null buffer with no reference, and the call still succeeds.
    if (*buffer) (*buffer)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices)
{
    auto* b = dynamic_cast<IndexBuffer*>(indices);
    // The cast gives null both for null and for a foreign object; only the first may unbind the
    // indices.
    if (indices && (!b || b->device != this)) return D3DERR_INVALIDCALL;
    m_indices = b;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = m_indices;
    // With no index buffer set, the caller gets null and D3D_OK.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

} // namespace d3d::gl
