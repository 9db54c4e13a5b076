/*
 * Drives the Direct3D 9 device and remembers what was last sent to it, so that repeating a render
 * state, transform, texture, stream, index buffer or declaration costs no device call. A frame
 * picks a target and a viewport, calls BeginScene, sets state and draws through Render or
 * RenderRuns, and EndScene hands the face, line and batch counts to the current viewport. The
 * memory is only true while state changes pass through here; ResetStateCache empties it after a
 * device reset. Transforms also feed matrices derived from them, which are computed when their
 * flag is missing. Failed device calls go to ThrowIfFailed.
 */
#include "program/scene/RenderSystem.h"

#include "platform/d3d/D3D9States.h"
#include "platform/fw/FwException.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/Light.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/Resource.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/TextureUnitState.h"
#include "program/scene/Viewport.h"

#include <cstdlib>
#include <cstring>

dx::RenderSystem* g_pRenderSystem = nullptr;

namespace dx {

namespace {

// Offsets that keep three kinds of state apart in one cache. Render states use their own small
// numbers as keys, sampler states start at 1000 and stage states at 2000, each with the unit times
// 65536 added. Sampler 2 with type 6 gives 131072 + 6 + 1000 = 132078; stage 2 with type 1 gives
// 133073.
constexpr uint32_t kSamplerKey = 1000;
constexpr uint32_t kStageKey = 2000;

// Without device info the caps read as zeros: no streams, no texture units and no optional
// feature, so callers skip work instead of testing for null.
const D3DCAPS9& Caps()
{
    static const D3DCAPS9 none{};
    return g_pDeviceInfo ? g_pDeviceInfo->m_Caps : none;
}

// Float-valued states travel through a DWORD parameter as their bit pattern, not as a converted
// number: 1.0f is sent as 0x3F800000. The copy through memcpy avoids the undefined behaviour of a
// pointer cast.
DWORD FloatBits(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A viewport whose size changed is set on the device again and loses the overlays laid out for it.
struct EngineViewportHooks : ViewportResizeHooks {
    // The viewport is still the same object after a resize, so SetViewport would return early on
    // the equal pointer. Forgetting it makes the next call send the new rectangle.
    void ForgetCurrentViewport(Viewport& viewport) override
    {
        if (g_pRenderSystem) g_pRenderSystem->ForgetViewport(&viewport);
    }
    void DetachViewportFromOverlays(Viewport& viewport) override
    {
        if (g_pOverlayManager) g_pOverlayManager->DetachViewport(&viewport);
    }
} g_ViewportHooks;

// Raises D3DERR_INVALIDCALL when there is no device, so callers can use the result without a test.
IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

} // namespace

// The matrices come from std::aligned_alloc, so they have to go back through std::free and not
// through delete.
void RenderSystem::AlignedFree::operator()(D3DXMATRIX* p) const noexcept
{
    std::free(p);
}

RenderSystem::RenderSystem()
{
    // Room for 16 matrices on a 16-byte boundary. The size, 16 * 64 = 1024 bytes, is a multiple of
    // the alignment, as aligned_alloc wants.
    void* block = std::aligned_alloc(16, 16 * sizeof(D3DXMATRIX));
    if (!block) throw fw::MemoryException();
    m_pMatrices.reset(static_cast<D3DXMATRIX*>(block));
    std::memset(block, 0, 16 * sizeof(D3DXMATRIX));
    ResetStateCache();
    // Published last, so that a failed allocation above leaves neither the global pointer nor the
    // resize hooks pointing at a half-built object.
    g_pRenderSystem = this;
    SetViewportResizeHooks(&g_ViewportHooks);
}

RenderSystem::~RenderSystem()
{
    // The global and the hooks go first: a viewport resized from here on no longer reaches this
    // object.
    g_pRenderSystem = nullptr;
    SetViewportResizeHooks(nullptr);
    if (g_pD3DDevice) {
        // The device may be in any state at the end: nothing may escape here.
        try {
            for (DWORD u = 0; u < MaxTextureUnits(); ++u) DisableTextureUnit(u);
            ClearStreamSources(0);
        } catch (const Tavlin::Throwable&) {}
    }
    // Runs with or without a device, since the cache holds a reference to each declaration it
    // created.
    ReleaseDeclarations();
}

// The smaller of the device's limit and the size of the arrays here, so an index below it is good
// for both.
uint32_t RenderSystem::MaxStreams() const
{
    const DWORD n = Caps().MaxStreams;
    return n < kMaxStreams ? n : kMaxStreams;
}

uint32_t RenderSystem::MaxTextureUnits() const
{
    const DWORD n = Caps().MaxSimultaneousTextures;
    return n < kMaxTextureUnits ? n : kMaxTextureUnits;
}

Resource* RenderSystem::GetFirstResource() const
{
    return Resource::GetFirstLive();
}

// Compares the address only and never looks into the viewport.
void RenderSystem::ForgetViewport(const Viewport* viewport)
{
    if (m_pCurrentViewport == viewport) m_pCurrentViewport = nullptr;
}

void RenderSystem::UpdateAllRenderTargets()
{
    for (RenderTarget* t = m_pFirstTarget; t;) {
        // The next target is read before the update, so a target may unlink itself while it is
        // being updated.
        RenderTarget* next = t->m_pNext;
        if (t->m_bActive && t->m_bAutoUpdate) t->Update(false);
        t = next;
    }
}

// Null only forgets the current target and leaves the device as it is. A target without a colour
// surface makes its device objects here, on first use. Colour and depth surfaces are set as a
// pair, so the depth surface always belongs to the target being drawn.
void RenderSystem::SetRenderTarget(RenderTarget* target)
{
    if (target == m_pCurrentTarget) return;
    m_pCurrentTarget = target;
    if (!target) return;
    if (!target->m_pColorSurface) {
        target->CreateDeviceObjects();
        // A reset on the way forgot every target.
        m_pCurrentTarget = target;
    }
    // A window that could not make its surfaces while the device is lost has
    // nothing to render into: it becomes current once it has them.
    if (!target->GetRenderSurface()) {
        m_pCurrentTarget = nullptr;
        return;
    }
    IDirect3DDevice9* device = Device();
    ThrowIfFailed(device->SetRenderTarget(0, target->GetRenderSurface()));
    ThrowIfFailed(device->SetDepthStencilSurface(target->m_pDepthSurface));
}

void RenderSystem::SetViewport(Viewport* viewport)
{
    if (viewport == m_pCurrentViewport) return;
    m_pCurrentViewport = viewport;
    if (!viewport) return;
    D3DVIEWPORT9 vp{DWORD(viewport->GetLeft()),
                    DWORD(viewport->GetTop()),
                    DWORD(viewport->GetWidth()),
                    DWORD(viewport->GetHeight()),
                    0.0f,
                    1.0f};
    // The edges are kept as floats for UpdateWorldToScreen, which needs them to map clip space to
    // pixels.
    m_fViewportLeft = float(viewport->GetLeft());
    m_fViewportTop = float(viewport->GetTop());
    m_fViewportRight = float(viewport->GetLeft() + viewport->GetWidth());
    m_fViewportBottom = float(viewport->GetTop() + viewport->GetHeight());
    ThrowIfFailed(Device()->SetViewport(&vp));
}

// With no rectangles given, Direct3D clears the area of the viewport set on the device, so the
// viewport has to be set before this.
void RenderSystem::Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    ThrowIfFailed(Device()->Clear(0, nullptr, flags, colour, z, stencil));
}

void RenderSystem::BeginScene()
{
    ThrowIfFailed(Device()->BeginScene());
    // Starts the scene from the global specular switch; SetMaterial narrows it later for each
    // material.
    SetRenderState(D3DRS_SPECULARENABLE, m_bSpecularAllowed ? 1 : 0);
    // The counters cover one scene. EndScene copies them out, so they must not be reset between
    // the two calls.
    m_nFaces = m_nLines = m_nBatches = 0;
}

void RenderSystem::EndScene()
{
    ThrowIfFailed(Device()->EndScene());
    // The counts go to whichever viewport is current at the end of the scene; with none they are
    // dropped.
    if (m_pCurrentViewport) {
        m_pCurrentViewport->m_nStatistics[0] = m_nFaces;
        m_pCurrentViewport->m_nStatistics[1] = m_nLines;
        m_pCurrentViewport->m_nStatistics[2] = m_nBatches;
    }
}

// Direct3D refuses a reset while resources in the default pool are alive, so everything is unbound
// and released first and only then is the device reset. If the device is still lost, the method
// returns with the flag set and the resources released, and has to be called again later. After
// success the cache is emptied before resources and buffers are restored.
void RenderSystem::ResetDevice(D3DPRESENT_PARAMETERS& parameters)
{
    if (m_pRenderQueue) m_pRenderQueue->Clear(0);
    DisableTextureUnitsFrom(0);
    ClearStreamSources(0);
    // Forgotten so that the next SetRenderTarget does not take the target for one already set.
    m_pCurrentTarget = nullptr;
    for (RenderTarget* t = m_pFirstTarget; t; t = t->m_pNext) t->ReleaseDeviceObjects();
    if (g_pHardwareBuffers) g_pHardwareBuffers->ReleaseDeviceObjects();
    for (Resource* r = GetFirstResource(); r; r = r->GetNextLive()) r->OnDeviceLost();

    const HRESULT hr = Device()->Reset(&parameters);
    if (hr == D3DERR_DEVICELOST) {
        m_bDeviceLost = true;
        return;
    }
    ThrowIfFailed(hr);
    m_bDeviceLost = false;
    // The device has its default states again, so each remembered value would wrongly suppress a
    // call.
    ResetStateCache();
    for (Resource* r = GetFirstResource(); r; r = r->GetNextLive()) r->OnDeviceReset();
    if (g_pHardwareBuffers) g_pHardwareBuffers->RestoreDeviceObjects();
}

// Gives back the one reference the cache holds for each declaration. m_pDeclaration is a plain
// copy of such a pointer, so whoever goes on using the object must null it too, as ResetStateCache
// does.
void RenderSystem::ReleaseDeclarations()
{
    for (auto& entry : m_DeclarationCache)
        if (entry.value) entry.value->Release();
    m_DeclarationCache.Clear();
}

// Forgets what was sent without telling the device anything; the next setter of each kind goes
// through. Clearing the matrix flags keeps the stored matrices but marks them as not sent and the
// derived ones as out of date.
void RenderSystem::ResetStateCache()
{
    for (uint32_t s = 0; s < kMaxStreams; ++s) {
        m_pStreams[s] = nullptr;
        m_nStreamStrides[s] = 0;
    }
    m_pIndexBuffer = nullptr;
    m_StateCache.Clear();
    ReleaseDeclarations();
    m_pDeclaration = nullptr;
    m_nEnabledLights = 0;
    m_nMatrixFlags = 0;
    for (auto& t : m_pTextures) t = nullptr;
}

// Sends a matrix only if it differs from the stored one. The flag must be tested as well as the
// bytes: after a cache reset the stored matrix may be equal though the device no longer has it. A
// change also clears the flags of the matrices computed from this one, so they are built again
// when needed.
void RenderSystem::SetTransform(int index, uint32_t derivedFlags, D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix)
{
    const uint32_t flag = 1u << index;
    D3DXMATRIX& stored = m_pMatrices[index];
    if ((m_nMatrixFlags & flag) && std::memcmp(&stored, &matrix, sizeof matrix) == 0) return;
    stored = matrix;
    m_nMatrixFlags = (m_nMatrixFlags | flag) & ~derivedFlags;
    ThrowIfFailed(Device()->SetTransform(state, &matrix));
}

namespace {
// Flag bits of the matrices that go stale. A new world or view matrix drops bits 3, 5 and 6; a new
// projection drops 5 and 6 only, so the world-view product under bit 3 survives it.
constexpr uint32_t kDerivedOfWorld = (1u << 3) | (1u << 5) | (1u << 6);
constexpr uint32_t kDerivedOfProjection = (1u << 5) | (1u << 6);
} // namespace

void RenderSystem::SetWorldMatrix(uint32_t n, const D3DXMATRIX& matrix)
{
    // Further world matrices serve vertex blending. They are sent each time without being
    // remembered, and the derived matrices depend on matrix 0 alone.
    if (n != 0) {
        ThrowIfFailed(Device()->SetTransform(D3DTS_WORLDMATRIX(n), &matrix));
        return;
    }
    SetTransform(kWorld, kDerivedOfWorld, D3DTS_WORLDMATRIX(0), matrix);
}

void RenderSystem::SetViewMatrix(const D3DXMATRIX& matrix)
{
    // The view is a factor of the same products as the world matrix, hence the same set of stale
    // flags.
    SetTransform(kView, kDerivedOfWorld, D3DTS_VIEW, matrix);
}

void RenderSystem::SetProjectionMatrix(const D3DXMATRIX& matrix)
{
    SetTransform(kProjection, kDerivedOfProjection, D3DTS_PROJECTION, matrix);
}

void RenderSystem::SetTextureMatrix(uint32_t unit, const D3DXMATRIX& matrix)
{
    if (unit >= kMaxTextureUnits) DxError::_Raise(D3DERR_INVALIDCALL);
    SetTransform(kTexture0 + int(unit), 0, D3DTS_TEXTURE0 + unit, matrix);
}

// Multiplies in row-vector order, world then view then projection. The world-view product is
// rebuilt only if its flag is missing, so a change of projection alone costs one multiplication.
void RenderSystem::UpdateWorldViewProjection()
{
    m_nMatrixFlags |= 1u << kWorldViewProjection;
    if (!(m_nMatrixFlags & (1u << kWorldView))) {
        D3DXMatrixMultiply(&m_pMatrices[kWorldView], &m_pMatrices[kWorld], &m_pMatrices[kView]);
        m_nMatrixFlags |= 1u << kWorldView;
    }
    D3DXMatrixMultiply(&m_pMatrices[kWorldViewProjection], &m_pMatrices[kWorldView], &m_pMatrices[kProjection]);
}

// Appends the viewport mapping to the world-view-projection matrix, so that one transform and a
// division by w give pixels. For a viewport from 0,0 to 640,480 cx = 320, hw = 320, cy = 240 and
// hh = -240: the clip point x = 1, y = 1, w = 1 lands on 640, 0, the top right corner.
void RenderSystem::UpdateWorldToScreen()
{
    m_nMatrixFlags |= 1u << kWorldToScreen;
    if (!(m_nMatrixFlags & (1u << kWorldViewProjection))) UpdateWorldViewProjection();
    const float cx = (m_fViewportLeft + m_fViewportRight) / 2;
    const float hw = (m_fViewportRight - m_fViewportLeft) / 2;
    const float cy = (m_fViewportTop + m_fViewportBottom) / 2;
    // Top minus bottom, thus negative: clip space has y upwards and the screen has it downwards.
    const float hh = (m_fViewportTop - m_fViewportBottom) / 2;
    const D3DXMATRIX& p = m_pMatrices[kWorldViewProjection];
    D3DXMATRIX& s = m_pMatrices[kWorldToScreen];
    for (int r = 0; r < 4; ++r) {
        // The centre is scaled by the w column, so that it comes out unscaled after the division
        // by w.
        s.m[r][0] = p.m[r][0] * hw + p.m[r][3] * cx;
        s.m[r][1] = p.m[r][1] * hh + p.m[r][3] * cy;
        s.m[r][2] = p.m[r][2];
        s.m[r][3] = p.m[r][3];
    }
}

// Tells whether the value has to be sent: true for a key not seen since the last reset or for a
// changed value, false for a repeat. A state set on the device by another route makes the entry
// stale, and a later request for the old value would then be swallowed.
bool RenderSystem::CacheState(uint32_t key, uint32_t value)
{
    bool inserted = false;
    auto it = m_StateCache.Insert(key, value, &inserted);
    if (inserted) return true;
    if (it->value == value) return false;
    it->value = value;
    return true;
}

void RenderSystem::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (CacheState(state, value)) ThrowIfFailed(Device()->SetRenderState(state, value));
}

void RenderSystem::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (CacheState(sampler * 65536u + type + kSamplerKey, value))
        ThrowIfFailed(Device()->SetSamplerState(sampler, type, value));
}

void RenderSystem::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (CacheState(stage * 65536u + type + kStageKey, value))
        ThrowIfFailed(Device()->SetTextureStageState(stage, type, value));
}

void RenderSystem::SetMaterial(const PassMaterial& material)
{
    ThrowIfFailed(Device()->SetMaterial(&material.m_Material));
    // With all four sources taken from the material, vertex colours are switched off and the
    // source states can stay as they are, as the device does not consult them then. One source
    // from the vertex is enough to need all four set.
    if (material.m_nDiffuseSource != D3DMCS_MATERIAL || material.m_nAmbientSource != D3DMCS_MATERIAL ||
        material.m_nSpecularSource != D3DMCS_MATERIAL || material.m_nEmissiveSource != D3DMCS_MATERIAL) {
        SetRenderState(D3DRS_COLORVERTEX, 1);
        SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, material.m_nAmbientSource);
        SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, material.m_nDiffuseSource);
        SetRenderState(D3DRS_SPECULARMATERIALSOURCE, material.m_nSpecularSource);
        SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, material.m_nEmissiveSource);
    } else {
        SetRenderState(D3DRS_COLORVERTEX, 0);
    }
    SetRenderState(D3DRS_SPECULARENABLE, (m_bSpecularAllowed && material.m_bSpecular) ? 1 : 0);
}

void RenderSystem::SetPointParameters(const PointParameters& p)
{
    SetRenderState(D3DRS_POINTSPRITEENABLE, p.m_bSprites ? 1 : 0);
    if (p.m_bScaling) {
        SetRenderState(D3DRS_POINTSCALEENABLE, 1);
        SetRenderState(D3DRS_POINTSCALE_A, FloatBits(p.m_fScaleA));
        SetRenderState(D3DRS_POINTSCALE_B, FloatBits(p.m_fScaleB));
        SetRenderState(D3DRS_POINTSCALE_C, FloatBits(p.m_fScaleC));
    } else {
        SetRenderState(D3DRS_POINTSCALEENABLE, 0);
    }
    SetRenderState(D3DRS_POINTSIZE, FloatBits(p.m_fSize));
    SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(p.m_fMinSize));
    const float deviceMax = Caps().MaxPointSize;
    // A maximum of 0 means no limit of its own. On a device that allows 64, both 0 and 100 become
    // 64 and 32 stays 32.
    const float max = (p.m_fMaxSize == 0.0f || p.m_fMaxSize > deviceMax) ? deviceMax : p.m_fMaxSize;
    SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(max));
}

// Uses table fog where the device has it and vertex fog otherwise. The other mode is set to 0 when
// fog is on, so that fog is not computed by the two together.
void RenderSystem::SetFog(const FogParameters& f)
{
    const bool table = (Caps().RasterCaps & D3DPRASTERCAPS_FOGTABLE) != 0;
    const D3DRENDERSTATETYPE active = table ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE;
    const D3DRENDERSTATETYPE passive = table ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE;
    if (f.m_nMode == 0) {
        SetRenderState(active, 0);
        SetRenderState(D3DRS_FOGENABLE, 0);
        return;
    }
    SetRenderState(D3DRS_FOGENABLE, 1);
    SetRenderState(passive, 0);
    SetRenderState(active, f.m_nMode);
    SetRenderState(D3DRS_FOGCOLOR, f.m_nColor);
    // Mode 3 is linear fog, which works from a start and an end; the exponential modes work from a
    // density.
    if (f.m_nMode == 3) {
        SetRenderState(D3DRS_FOGSTART, FloatBits(f.m_fStart));
        SetRenderState(D3DRS_FOGEND, FloatBits(f.m_fEnd));
    } else {
        SetRenderState(D3DRS_FOGDENSITY, FloatBits(f.m_fDensity));
    }
}

void RenderSystem::SetAlphaTest(DWORD function, DWORD reference)
{
    // Function 8 is D3DCMP_ALWAYS: each pixel would pass, so the test is switched off instead.
    if (function == 8) {
        SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        return;
    }
    SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    SetRenderState(D3DRS_ALPHAFUNC, function);
    SetRenderState(D3DRS_ALPHAREF, reference & 0xFF);
}

void RenderSystem::SetBlending(DWORD source, DWORD destination)
{
    // Source 2 and destination 1 are D3DBLEND_ONE and D3DBLEND_ZERO: the new colour simply
    // replaces the old one, which needs no blending.
    if (source == 2 && destination == 1) {
        SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        return;
    }
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SRCBLEND, source);
    SetRenderState(D3DRS_DESTBLEND, destination);
}

void RenderSystem::SetSeparateAlphaBlending(DWORD source, DWORD destination)
{
    if (!(Caps().PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND)) return;
    if (source == 2 && destination == 1) {
        SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 0);
        return;
    }
    SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SRCBLENDALPHA, source);
    SetRenderState(D3DRS_DESTBLENDALPHA, destination);
}

// Each bias is sent only if the device reports support for it; otherwise the request is dropped in
// silence.
void RenderSystem::SetDepthBias(float bias, float slopeScaledBias)
{
    if (Caps().RasterCaps & D3DPRASTERCAPS_DEPTHBIAS) SetRenderState(D3DRS_DEPTHBIAS, FloatBits(bias));
    if (Caps().RasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS)
        SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(slopeScaledBias));
}

// Puts the visible lights into device slots without gaps and switches off the slots left from the
// last call. With three lights of which the second is hidden, slots 0 and 1 are filled, and slot 2
// is disabled if it was counted before.
void RenderSystem::SetLights(Light* const* lights, uint32_t listLength, uint32_t count)
{
    // A device that reports 0 gets a limit of 16 here.
    const DWORD maxLights = Caps().MaxActiveLights ? Caps().MaxActiveLights : 16;
    uint32_t n = count < listLength ? count : listLength;
    if (n > maxLights) n = maxLights;
    IDirect3DDevice9* device = Device();
    DWORD k = 0;
    for (uint32_t i = 0; i < n; ++i) {
        Light* light = lights[i];
        if (!light || !light->IsVisible()) continue;
        const D3DLIGHTTYPE type = light->GetRecord().Type;
        // Only what the type uses is brought up to date before the record is sent: a directional
        // light has no position, a point light no direction, and a spot light needs both.
        if (type != D3DLIGHT_DIRECTIONAL && !light->IsWorldPositionValid()) light->UpdateWorldPosition();
        if (type != D3DLIGHT_POINT && !light->IsWorldDirectionValid()) light->UpdateWorldDirection();
        ThrowIfFailed(device->SetLight(k, &light->GetRecord()));
        ThrowIfFailed(device->LightEnable(k, TRUE));
        ++k;
    }
    for (DWORD j = k; j < m_nEnabledLights; ++j) ThrowIfFailed(device->LightEnable(j, FALSE));
    // Holds the number of lights looked at, which is never below the number enabled, so the next
    // call covers every slot that may be on.
    m_nEnabledLights = n;
}

// A null texture also disables the colour operation of the stage, which ends the texture cascade
// there. The device is asked to unbind only if a texture is remembered for the unit.
void RenderSystem::SetTexture(DWORD unit, IDirect3DBaseTexture9* texture)
{
    if (unit >= kMaxTextureUnits) DxError::_Raise(D3DERR_INVALIDCALL);
    if (texture) {
        if (texture == m_pTextures[unit]) return;
        ThrowIfFailed(Device()->SetTexture(unit, texture));
        m_pTextures[unit] = texture;
        return;
    }
    if (m_pTextures[unit]) ThrowIfFailed(Device()->SetTexture(unit, nullptr));
    SetTextureStageState(unit, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pTextures[unit] = nullptr;
}

void RenderSystem::DisableTextureUnitsFrom(DWORD unit)
{
    for (DWORD u = unit; u < MaxTextureUnits(); ++u) DisableTextureUnit(u);
}

void RenderSystem::SetTextureFiltering(DWORD unit, DWORD minification, DWORD magnification, DWORD mip)
{
    DWORD min = 0, mag = 0, mipFilter = 0;
    // The filters depend on the type of the bound texture, so SetTexture has to come first. An
    // empty unit gets 0, no filtering, for all three.
    if (unit < kMaxTextureUnits && m_pTextures[unit]) {
        const D3DRESOURCETYPE type = m_pTextures[unit]->GetType();
        if (g_pDeviceInfo) {
            min = g_pDeviceInfo->GetSupportedFilter(D3DSAMP_MINFILTER, minification, type);
            mag = g_pDeviceInfo->GetSupportedFilter(D3DSAMP_MAGFILTER, magnification, type);
            mipFilter = g_pDeviceInfo->GetSupportedFilter(D3DSAMP_MIPFILTER, mip, type);
        } else {
            min = minification;
            mag = magnification;
            mipFilter = mip;
        }
    }
    SetSamplerState(unit, D3DSAMP_MINFILTER, min);
    SetSamplerState(unit, D3DSAMP_MAGFILTER, mag);
    SetSamplerState(unit, D3DSAMP_MIPFILTER, mipFilter);
}

// Shared by colour and alpha; states lists the operation, argument 1, argument 2 and argument 0 in
// that order. A disabled stage ignores its arguments, so they are not sent. Argument 0 matters
// only to the two operations with three inputs.
void RenderSystem::SetOperation(DWORD unit, const DWORD* states, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0,
                                D3DCOLOR factor)
{
    SetTextureStageState(unit, states[0], op);
    if (op == D3DTOP_DISABLE) return;
    SetTextureStageState(unit, states[1], arg1);
    SetTextureStageState(unit, states[2], arg2);
    if (op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP) SetTextureStageState(unit, states[3], arg0);
    // The texture factor is one value for the whole device, so units that use it in the same pass
    // share the last one set. D3DTA_CONSTANT below is kept per stage.
    if (op == D3DTOP_BLENDFACTORALPHA || arg1 == D3DTA_TFACTOR || arg2 == D3DTA_TFACTOR || arg0 == D3DTA_TFACTOR)
        SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    if (arg1 == D3DTA_CONSTANT || arg2 == D3DTA_CONSTANT || arg0 == D3DTA_CONSTANT)
        SetTextureStageState(unit, D3DTSS_CONSTANT, factor);
}

void RenderSystem::SetColorOperation(DWORD unit, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, D3DCOLOR factor)
{
    static constexpr DWORD states[4] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLORARG0};
    SetOperation(unit, states, op, arg1, arg2, arg0, factor);
}

void RenderSystem::SetAlphaOperation(DWORD unit, DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, D3DCOLOR factor)
{
    static constexpr DWORD states[4] = {D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0};
    SetOperation(unit, states, op, arg1, arg2, arg0, factor);
}

void RenderSystem::SetTextureUnit(DWORD unit, const TextureUnitState& s)
{
    // Comes first for two reasons: the filtering asks the bound texture for its type, and the
    // colour operation set below must replace the D3DTOP_DISABLE written for a null texture. A
    // unit can thus work without a texture.
    SetTexture(unit, s.GetCurrentD3DTexture());
    SetTextureFiltering(unit, s.m_nMinFilter, s.m_nMagFilter, s.m_nMipFilter);
    SetSamplerState(unit, D3DSAMP_MAXANISOTROPY, s.m_nMaxAnisotropy);
    if (Caps().RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS)
        SetSamplerState(unit, D3DSAMP_MIPMAPLODBIAS, FloatBits(s.m_fMipLodBias));
    SetColorOperation(unit, s.m_nColorOp, s.m_nColorArg1, s.m_nColorArg2, s.m_nColorArg0, s.m_nConstant);
    SetAlphaOperation(unit, s.m_nAlphaOp, s.m_nAlphaArg1, s.m_nAlphaArg2, s.m_nAlphaArg0, s.m_nConstant);
    SetSamplerState(unit, D3DSAMP_ADDRESSU, s.m_nAddressU);
    SetSamplerState(unit, D3DSAMP_ADDRESSV, s.m_nAddressV);
    SetSamplerState(unit, D3DSAMP_ADDRESSW, s.m_nAddressW);
    SetSamplerState(unit, D3DSAMP_BORDERCOLOR, s.m_nBorderColor);

    const bool sphereMap = (Caps().VertexProcessingCaps & D3DVTXPCAPS_TEXGEN_SPHEREMAP) != 0;
    DWORD generation = 0;
    // A projector takes precedence over environment mapping, as both need the one coordinate
    // generator of the stage.
    if (s.m_pProjector) {
        generation = D3DTSS_TCI_CAMERASPACEPOSITION;
    } else {
        switch (s.m_nEnvironmentMapping) {
        // Cases 1 and 2 prefer the sphere map and fall back to reflection vector or normal on
        // devices that cannot generate it.
        case 1: generation = sphereMap ? D3DTSS_TCI_SPHEREMAP : D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR; break;
        case 2: generation = sphereMap ? D3DTSS_TCI_SPHEREMAP : D3DTSS_TCI_CAMERASPACENORMAL; break;
        case 3: generation = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR; break;
        case 4: generation = D3DTSS_TCI_CAMERASPACENORMAL; break;
        default: break;
        }
    }
    // The coordinate set sits in the low 16 bits and the generator above them, so the two can be
    // joined: set 1 with the reflection vector, 0x30000, gives 0x30001.
    SetTextureStageState(unit, D3DTSS_TEXCOORDINDEX, s.m_nCoordinateSet | generation);
}

void RenderSystem::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t stride)
{
    // Streams beyond the limit are ignored without an error.
    if (stream >= MaxStreams()) return;
    if (m_pStreams[stream] == buffer && m_nStreamStrides[stream] == stride) return;
    m_pStreams[stream] = buffer;
    m_nStreamStrides[stream] = stride;
    ThrowIfFailed(Device()->SetStreamSource(stream, buffer, 0, stride));
}

// Stops at the first empty slot, which counts on streams being filled from 0 without gaps.
void RenderSystem::ClearStreamSources(uint32_t firstStream)
{
    const uint32_t max = MaxStreams();
    for (uint32_t s = firstStream; s < max && m_pStreams[s]; ++s) {
        m_pStreams[s] = nullptr;
        m_nStreamStrides[s] = 0;
        ThrowIfFailed(Device()->SetStreamSource(s, nullptr, 0, 0));
    }
}

// Device declarations are cached under the contents of the declaration, so two equal ones share a
// device object and switching between them costs nothing. The cache owns the created object;
// m_pDeclaration only borrows it.
void RenderSystem::SetVertexDeclaration(const VertexDeclaration* declaration)
{
    if (!declaration) {
        if (m_pDeclaration) {
            ThrowIfFailed(Device()->SetVertexDeclaration(nullptr));
            m_pDeclaration = nullptr;
        }
        return;
    }
    IDirect3DVertexDeclaration9* d3dDeclaration = nullptr;
    auto it = m_DeclarationCache.Find(*declaration);
    if (it != m_DeclarationCache.end()) {
        d3dDeclaration = it->value;
    } else {
        ThrowIfFailed(Device()->CreateVertexDeclaration(declaration->GetElements().data(), &d3dDeclaration));
        m_DeclarationCache.Insert(*declaration, d3dDeclaration);
    }
    if (d3dDeclaration == m_pDeclaration) return;
    ThrowIfFailed(Device()->SetVertexDeclaration(d3dDeclaration));
    m_pDeclaration = d3dDeclaration;
}

// Turns a vertex or index count into primitives and adds them to the statistics on the way, so it
// should be called once per draw. Ten vertices make 3 triangles as a list, with one left over, and
// 8 as a strip or fan. Too few give 0, which also avoids an underflow in the subtraction. Points
// are drawn but not counted.
uint32_t RenderSystem::CountPrimitives(D3DPRIMITIVETYPE type, uint32_t count)
{
    uint32_t primitives = 0;
    uint32_t* statistic = nullptr;
    switch (type) {
    case D3DPT_POINTLIST: primitives = count; break;
    case D3DPT_LINELIST:
        primitives = count >= 2 ? count / 2 : 0;
        statistic = &m_nLines;
        break;
    case D3DPT_LINESTRIP:
        primitives = count >= 2 ? count - 1 : 0;
        statistic = &m_nLines;
        break;
    case D3DPT_TRIANGLELIST:
        primitives = count >= 3 ? count / 3 : 0;
        statistic = &m_nFaces;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        primitives = count >= 3 ? count - 2 : 0;
        statistic = &m_nFaces;
        break;
    default: break;
    }
    if (statistic) *statistic += primitives;
    return primitives;
}

void RenderSystem::ApplyVertexState(const RenderOperation& op)
{
    SetVertexDeclaration(op.m_pVertexDeclaration);
    // Clamped to the streams the arrays can hold. A last stream of -1 binds nothing, and the line
    // after the loop then clears from stream 0.
    const int32_t last = op.m_nLastStream < int32_t(kMaxStreams) ? op.m_nLastStream : int32_t(kMaxStreams) - 1;
    for (int32_t s = 0; s <= last; ++s) SetStreamSource(uint32_t(s), op.m_pVertexBuffers[s], op.m_nStrides[s]);
    ClearStreamSources(uint32_t(last + 1));
    SetRenderState(D3DRS_CULLMODE, op.m_nCullMode);
    // The weights of a vertex add up to 1, so the last one is implied and n matrices need n - 1
    // weights: 4 matrices give 3. One matrix needs none, which has its own constant, and 0 turns
    // blending off.
    const DWORD blend = op.m_nBlendMatrixCount == 0   ? DWORD(D3DVBF_DISABLE)
                        : op.m_nBlendMatrixCount == 1 ? DWORD(D3DVBF_0WEIGHTS)
                                                      : op.m_nBlendMatrixCount - 1;
    SetRenderState(D3DRS_VERTEXBLEND, blend);
    SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, op.m_bIndexedVertexBlending ? 1 : 0);
}

// Draws several non-indexed runs that share one vertex state in a single device call, counted as
// one batch. Runs too short for a primitive are dropped, and if none is left neither the state nor
// the device is touched. m_Runs is a member so that its memory is reused from call to call.
void RenderSystem::RenderRuns(const RenderOperation& op, const RenderRun* runs, size_t count, bool applyVertexState)
{
    m_Runs.clear();
    for (size_t i = 0; i < count; ++i)
        if (const uint32_t primitives = CountPrimitives(runs[i].type, runs[i].vertexCount))
            m_Runs.push_back({runs[i].type, runs[i].startVertex, primitives});
    if (m_Runs.empty()) return;
    ++m_nBatches;
    if (applyVertexState) ApplyVertexState(op);
    ThrowIfFailed(Device()->DrawPrimitives(m_Runs.data(), UINT(m_Runs.size())));
}

// Pass applyVertexState as false only when the streams, declaration and cull mode of this
// operation are already set. The index buffer is not part of that state and is checked here each
// time.
void RenderSystem::Render(const RenderOperation& op, bool applyVertexState)
{
    // Indexed geometry makes its primitives from the indices, so their number counts and not that
    // of the vertices.
    const uint32_t count = op.m_pIndexBuffer ? op.m_nIndexCount : op.m_nVertexCount;
    const uint32_t primitives = CountPrimitives(op.m_nPrimitiveType, count);
    if (primitives == 0) return;
    ++m_nBatches;
    if (applyVertexState) ApplyVertexState(op);

    IDirect3DDevice9* device = Device();
    if (op.m_pIndexBuffer) {
        if (op.m_pIndexBuffer != m_pIndexBuffer) {
            ThrowIfFailed(device->SetIndices(op.m_pIndexBuffer));
            m_pIndexBuffer = op.m_pIndexBuffer;
        }
        // Here the start vertex is added to each index, while in the non-indexed call below it is
        // the first vertex drawn.
        ThrowIfFailed(device->DrawIndexedPrimitive(op.m_nPrimitiveType, op.m_nStartVertex, op.m_nMinVertexIndex,
                                                   op.m_nVertexCount, op.m_nStartIndex, primitives));
    } else {
        ThrowIfFailed(device->DrawPrimitive(op.m_nPrimitiveType, UINT(op.m_nStartVertex), primitives));
    }
}

} // namespace dx
