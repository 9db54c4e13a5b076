/*
 * Answers Direct3D 9 adapter queries from what an OpenGL context can do, and creates the devices
 * that draw through OpenGL. A probe context is questioned once, when the Direct3D object is built:
 * its limits fill m_caps, and trial textures and renderbuffers fill the sets of sampleable and
 * renderable formats. The format and caps queries then answer from those results, while
 * CreateDevice opens a separate context for each new device. Beside this stand a process-wide
 * desktop size, a locked registry of present windows, and the functions that put this
 * implementation behind the Direct3D factory.
 */
#include "platform/d3d/GLDeviceImpl.h"
#include "platform/d3d/CreationFailure.h"
#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace d3d {

namespace {

// The desktop size reported as the adapter's only mode; 1920 by 1080 holds until
// SetDesktopDisplayMode is called.
std::atomic<UINT> g_desktopWidth{1920}, g_desktopHeight{1080};

// Guards the set returned by Windows(). As a function-local static it is built on first use, so a
// window may be registered during static initialisation in whatever order the files come.
std::mutex& WindowsLock()
{
    static std::mutex m;
    return m;
}

// Callers must hold WindowsLock() for as long as they use the returned reference.
std::set<PresentWindow*>& Windows()
{
    static std::set<PresentWindow*> windows;
    return windows;
}

// Colour formats that Probe tries out. Probe uses the GLFormatOf result without a null check, so a
// format added here needs an entry there too.
constexpr D3DFORMAT kColourFormats[] = {
    D3DFMT_A8R8G8B8,      D3DFMT_X8R8G8B8,     D3DFMT_R8G8B8,   D3DFMT_R5G6B5,
    D3DFMT_A1R5G5B5,      D3DFMT_X1R5G5B5,     D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
    D3DFMT_A2R10G10B10,   D3DFMT_A2B10G10R10,  D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8,
    D3DFMT_G16R16,        D3DFMT_A16B16G16R16, D3DFMT_A8,       D3DFMT_L8,
    D3DFMT_A8L8,          D3DFMT_L16,          D3DFMT_R16F,     D3DFMT_G16R16F,
    D3DFMT_A16B16G16R16F, D3DFMT_R32F,         D3DFMT_G32R32F,  D3DFMT_A32B32G32R32F,
    D3DFMT_DXT1,          D3DFMT_DXT3,         D3DFMT_DXT5,
};
constexpr D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
// Formats a swap chain may ask for. Each one is also in kColourFormats; one missing there would
// not be probed and so would never enter m_renderable.
constexpr D3DFORMAT kBackBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                            D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_A2R10G10B10};

bool IsBackBufferFormat(D3DFORMAT f)
{
    return std::find(std::begin(kBackBufferFormats), std::end(kBackBufferFormats), f) != std::end(kBackBufferFormats);
}

} // namespace

void SetDesktopDisplayMode(UINT width, UINT height)
{
    g_desktopWidth = width;
    g_desktopHeight = height;
}

// Keeps the bare pointer without taking ownership; registering the same window twice leaves one
// entry. The window has to be unregistered before it dies, or its address goes on passing
// IsPresentWindow.
void RegisterPresentWindow(PresentWindow* window)
{
    std::lock_guard<std::mutex> lock(WindowsLock());
    Windows().insert(window);
}

void UnregisterPresentWindow(PresentWindow* window)
{
    std::lock_guard<std::mutex> lock(WindowsLock());
    Windows().erase(window);
}

namespace gl {

// Compares the handle as a pointer value and never dereferences it, so a handle that is no
// PresentWindow can be asked about and simply gives false.
bool IsPresentWindow(HWND window)
{
    std::lock_guard<std::mutex> lock(WindowsLock());
    return Windows().count(static_cast<PresentWindow*>(window)) != 0;
}

// The supported stage operations: the ones the fixed-function programs build.
constexpr DWORD kTextureOpCaps =
    TextureOpCap(D3DTOP_DISABLE) | TextureOpCap(D3DTOP_SELECTARG1) | TextureOpCap(D3DTOP_SELECTARG2) |
    TextureOpCap(D3DTOP_MODULATE) | TextureOpCap(D3DTOP_MODULATE2X) | TextureOpCap(D3DTOP_MODULATE4X) |
    TextureOpCap(D3DTOP_ADD) | TextureOpCap(D3DTOP_ADDSIGNED) | TextureOpCap(D3DTOP_ADDSIGNED2X) |
    TextureOpCap(D3DTOP_SUBTRACT) | TextureOpCap(D3DTOP_ADDSMOOTH) | TextureOpCap(D3DTOP_BLENDDIFFUSEALPHA) |
    TextureOpCap(D3DTOP_BLENDTEXTUREALPHA) | TextureOpCap(D3DTOP_BLENDFACTORALPHA) |
    TextureOpCap(D3DTOP_BLENDTEXTUREALPHAPM) | TextureOpCap(D3DTOP_BLENDCURRENTALPHA) |
    TextureOpCap(D3DTOP_MODULATEALPHA_ADDCOLOR) | TextureOpCap(D3DTOP_MODULATECOLOR_ADDALPHA) |
    TextureOpCap(D3DTOP_MODULATEINVALPHA_ADDCOLOR) | TextureOpCap(D3DTOP_MODULATEINVCOLOR_ADDALPHA) |
    TextureOpCap(D3DTOP_DOTPRODUCT3) | TextureOpCap(D3DTOP_MULTIPLYADD) | TextureOpCap(D3DTOP_LERP);

// Takes ownership of the probe context and fills the caps and format sets before the object can be
// queried.
Direct3D::Direct3D(std::unique_ptr<GLContext> probe) : m_probe(std::move(probe))
{
    m_renderer = m_probe->Renderer();
    Probe();
}

// The count is copied first because m_refs no longer exists once the object has deleted itself.
ULONG Direct3D::Release()
{
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

// Finds format support by trial: it makes a 4 by 4 image of each format, attaches it to a scratch
// framebuffer and sees whether GL accepts it. Everything created here is deleted again; only the
// sets, m_maxSamples and m_caps remain.
void Direct3D::Probe()
{
    m_probe->MakeCurrent();
    // These starting values are fallbacks: a GL query that fails leaves its output untouched.
    GLint maxSamples = 1, maxTexture = 2048, max3D = 256, units = 8, bounds[2] = {-8192, 8192};
    GLfloat pointRange[2] = {1, 64}, anisotropy = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max3D);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    glGetIntegerv(GL_VIEWPORT_BOUNDS_RANGE, bounds);
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &anisotropy);
    // Empties GL's error flags, so that an error from the queries above is not blamed on the first
    // format tried below.
    while (glGetError() != GL_NO_ERROR) {}
    m_maxSamples = std::max(1, maxSamples);

    GLuint fbo = 0;
    glCreateFramebuffers(1, &fbo);
    for (D3DFORMAT f : kColourFormats) {
        const GLFormat* g = GLFormatOf(f);
        GLuint t = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &t);
        glTextureStorage2D(t, 1, g->internal, 4, 4);
        if (glGetError() == GL_NO_ERROR) {
            m_sampleable.insert(f);
            glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, t, 0);
            // Block-compressed formats such as DXT1 can be sampled but are kept out of the
            // renderable set whatever GL reports.
            if (!g->compressed && glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                m_renderable.insert(f);
            // Detached by hand, since deleting a texture only detaches it from framebuffers that
            // are currently bound, and this one never is.
            glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, 0, 0);
        }
        glDeleteTextures(1, &t);
        while (glGetError() != GL_NO_ERROR) {}
    }
    // A plain colour image stays attached during the depth trials, so each depth format is judged
    // together with a colour target.
    GLuint colour = 0;
    glCreateRenderbuffers(1, &colour);
    glNamedRenderbufferStorage(colour, GL_RGBA8, 4, 4);
    glNamedFramebufferRenderbuffer(fbo, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    for (D3DFORMAT f : kDepthFormats) {
        const GLFormat* g = GLFormatOf(f);
        GLuint rb = 0;
        glCreateRenderbuffers(1, &rb);
        glNamedRenderbufferStorage(rb, g->internal, 4, 4);
        // Formats with stencil bits must use the combined attachment; the same value is needed
        // below to detach the right point.
        const GLenum attachment = g->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glNamedFramebufferRenderbuffer(fbo, attachment, GL_RENDERBUFFER, rb);
        if (glGetError() == GL_NO_ERROR &&
            glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            m_renderable.insert(f);
        glNamedFramebufferRenderbuffer(fbo, attachment, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &rb);
        while (glGetError() != GL_NO_ERROR) {}
    }
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fbo);

    D3DCAPS9& c = m_caps;
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    c.PresentationIntervals = 0x80000001; // immediate and one
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
                D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_BLENDOP |
                          D3DPMISCCAPS_SEPARATEALPHABLEND;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                   D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_FOGRANGE |
                   D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS |
                   D3DPRASTERCAPS_DEPTHBIAS;
    c.ZCmpCaps = c.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    c.SrcBlendCaps = c.DestBlendCaps = D3DPBLENDCAPS_ALL;
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                  D3DPSHADECAPS_FOGGOURAUD;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                    D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP |
                    D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.CubeTextureFilterCaps = c.VolumeTextureFilterCaps = c.TextureFilterCaps;
    c.StretchRectFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.TextureAddressCaps = c.VolumeTextureAddressCaps = D3DPTADDRESSCAPS_ALL;
    c.LineCaps = D3DLINECAPS_ALL;
    c.MaxTextureWidth = c.MaxTextureHeight = DWORD(maxTexture);
    c.MaxVolumeExtent = DWORD(max3D);
    c.MaxTextureRepeat = DWORD(maxTexture);
    c.MaxTextureAspectRatio = DWORD(maxTexture);
    // GL may report less than one or nothing useful without anisotropic filtering; one means no
    // anisotropy.
    c.MaxAnisotropy = DWORD(std::max(1.0f, anisotropy));
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = c.GuardBandTop = float(bounds[0]);
    c.GuardBandRight = c.GuardBandBottom = float(bounds[1]);
    c.StencilCaps = D3DSTENCILCAPS_ALL;
    c.FVFCaps = D3DFVFCAPS_PSIZE | 8;
    c.TextureOpCaps = kTextureOpCaps;
    c.MaxTextureBlendStages = 8;
    // Capped at the eight blend stages declared above: a GL with 32 image units still reports 8,
    // one with 4 reports 4.
    c.MaxSimultaneousTextures = DWORD(std::min(8, units));
    c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                             D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
    // The same kLights bounds the light loops in ChooseProgram and UploadUniforms, so the promise
    // and the shader slots agree.
    c.MaxActiveLights = kLights;
    c.MaxUserClipPlanes = 0;
    c.MaxVertexBlendMatrices = 0;
    c.MaxVertexBlendMatrixIndex = 0;
    c.MaxPointSize = pointRange[1];
    c.MaxPrimitiveCount = 0xFFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    // Matches the sixteen streams that Device::BindStreams walks through.
    c.MaxStreams = 16;
    c.MaxStreamStride = 508;
    c.NumSimultaneousRTs = 1;
    c.MasterAdapterOrdinal = 0;
    c.AdapterOrdinalInGroup = 0;
    c.NumberOfAdaptersInGroup = 1;
    c.DeclTypes = 0x3FF;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (!identifier || adapter != 0) return D3DERR_INVALIDCALL;
    *identifier = {};
    // snprintf cuts a long renderer name to the field and still terminates it.
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s", m_renderer.c_str());
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "OpenGL");
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "DISPLAY1");
    return D3D_OK;
}

// One mode exists, and only in X8R8G8B8; another adapter or format has none. EnumAdapterModes
// accepts the same combination with mode index 0.
UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    return adapter == 0 && format == D3DFMT_X8R8G8B8 ? 1 : 0;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    if (!out || adapter != 0 || format != D3DFMT_X8R8G8B8 || mode != 0) return D3DERR_INVALIDCALL;
    return GetAdapterDisplayMode(adapter, out);
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out)
{
    if (!out || adapter != 0) return D3DERR_INVALIDCALL;
    *out = {g_desktopWidth.load(), g_desktopHeight.load(), 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed)
{
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (adapterFormat != D3DFMT_X8R8G8B8 && adapterFormat != D3DFMT_R5G6B5) return D3DERR_NOTAVAILABLE;
    // An unknown back buffer format means "use the desktop's", which makes sense only in a window;
    // CreateDevice turns it into X8R8G8B8.
    if (backBufferFormat == D3DFMT_UNKNOWN) return windowed ? D3D_OK : D3DERR_INVALIDCALL;
    return IsBackBufferFormat(backBufferFormat) && RendersTo(backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The order of the tests matters: buffers are settled by format alone, then depth-stencil usage,
// and only colour textures reach the sampling and rendering checks.
HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE type,
                                    D3DFORMAT format)
{
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type == D3DRTYPE_VERTEXBUFFER) return format == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (type == D3DRTYPE_INDEXBUFFER)
        return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return IsDepthStencilFormat(format) && RendersTo(format) && type != D3DRTYPE_VOLUMETEXTURE
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    // Reached only without depth-stencil usage, so depth formats are not offered as ordinary
    // textures.
    if (IsDepthStencilFormat(format)) return D3DERR_NOTAVAILABLE;
    if (!Samples(format)) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && !RendersTo(format)) return D3DERR_NOTAVAILABLE;
    if (type == D3DRTYPE_VOLUMETEXTURE && (usage & D3DUSAGE_RENDERTARGET)) return D3DERR_NOTAVAILABLE;
    // A success code with a reservation: the texture can be made, but its mip levels will not be
    // generated. DXT1 that can be sampled ends here, because it is never in the renderable set.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && !RendersTo(format)) return D3DOK_NOAUTOGEN;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT format, BOOL, D3DMULTISAMPLE_TYPE type,
                                             DWORD* qualityLevels)
{
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (!RendersTo(format)) return D3DERR_NOTAVAILABLE;
    // With m_maxSamples at 8, a request for 4 samples passes and one for 16 is not available. The
    // two exempted types name no sample count, so they are not compared.
    if (type != D3DMULTISAMPLE_NONE && type != D3DMULTISAMPLE_NONMASKABLE && int(type) > m_maxSamples)
        return D3DERR_NOTAVAILABLE;
    if (type > 16) return D3DERR_INVALIDCALL;
    if (qualityLevels) *qualityLevels = 1;
    return D3D_OK;
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT renderTarget,
                                         D3DFORMAT depthStencil)
{
    if (adapter != 0) return D3DERR_INVALIDCALL;
    return IsDepthStencilFormat(depthStencil) && RendersTo(depthStencil) && RendersTo(renderTarget)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

// The source must be a renderable colour format and the target a renderable back buffer format.
HRESULT Direct3D::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE, D3DFORMAT source, D3DFORMAT target)
{
    if (adapter != 0) return D3DERR_INVALIDCALL;
    return IsBackBufferFormat(target) && RendersTo(target) && RendersTo(source) && !IsDepthStencilFormat(source)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (!caps || adapter != 0) return D3DERR_INVALIDCALL;
    *caps = m_caps;
    // The caller's device type is echoed back; the remaining caps are the same for every type.
    caps->DeviceType = type;
    return D3D_OK;
}

// Checks the request against the probed formats, opens a GL context, and builds the device around
// it. On success the caller's parameters are overwritten with those the swap chain reports.
HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device || !parameters || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    // Work goes on in a copy, so a refused request leaves the caller's structure as it was.
    D3DPRESENT_PARAMETERS p = *parameters;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (!IsBackBufferFormat(p.BackBufferFormat) || !RendersTo(p.BackBufferFormat)) return D3DERR_NOTAVAILABLE;
    if (p.EnableAutoDepthStencil && !RendersTo(p.AutoDepthStencilFormat)) return D3DERR_NOTAVAILABLE;
    std::string failure;
    auto context = GLContext::Create(&failure);
    if (!context) {
        // The HRESULT carries no text, so the reason the context failed is stored separately.
        SetCreationFailure(failure);
        return D3DERR_NOTAVAILABLE;
    }
    auto* d = new Device(this, std::move(context), p, focusWindow, behaviorFlags);
    d->GetSwapChain(0, nullptr);
    IDirect3DSwapChain9* chain = nullptr;
    d->GetSwapChain(0, &chain);
    // Gives the caller the values in use, for instance a concrete format where it had passed
    // D3DFMT_UNKNOWN.
    chain->GetPresentParameters(parameters);
    // Gives back the reference that GetSwapChain added.
    chain->Release();
    *device = d;
    return D3D_OK;
}

} // namespace gl

// Returns null, with the reason left to GLContext::Create to write into error, when no context can
// be made. Otherwise the context becomes the new object's probe.
IDirect3D9* CreateGLDirect3D(std::string* error)
{
    auto context = GLContext::Create(error);
    if (!context) return nullptr;
    return new gl::Direct3D(std::move(context));
}

// Has the argument-free form the factory hook needs, and so passes the failure text on through
// SetCreationFailure.
IDirect3D9* MakeGLDirect3D()
{
    std::string failure;
    IDirect3D9* made = CreateGLDirect3D(&failure);
    if (!made) SetCreationFailure(failure);
    return made;
}

// The checked cast yields null for a null device or one of another implementation, so callers can
// use it as a test.
GLDeviceControl* GLControlOf(IDirect3DDevice9* device)
{
    return dynamic_cast<gl::Device*>(device);
}

// Installs this factory and remembers the one it replaced; the destructor puts that one back.
// Nested scopes must therefore end in reverse order.
ScopedGLDirect3D::ScopedGLDirect3D() : m_previous(InstallDirect3DFactory(&MakeGLDirect3D)) {}
ScopedGLDirect3D::~ScopedGLDirect3D()
{
    InstallDirect3DFactory(m_previous);
}

} // namespace d3d
