/*
 * Gives a window its own swap chain and depth surface, draws the viewports into them and presents
 * the result. The format setters record what is wanted and release the device objects;
 * CreateDeviceObjects later builds them from the recorded values. When presenting reports a lost
 * device, the loss is marked in the render system and the objects are dropped, and the next
 * CreateDeviceObjects has the device reset before it builds a new chain.
 */
#include "program/scene/RenderWindow.h"

#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/RenderSystem.h"

namespace dx {

namespace {

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 1;
constexpr DWORD D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 2;

WindowInvalidator* g_pInvalidator = nullptr;

IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

void Release(IDirect3DSurface9*& surface)
{
    if (surface) surface->Release();
    surface = nullptr;
}

} // namespace

void SetWindowInvalidator(WindowInvalidator* invalidator)
{
    g_pInvalidator = invalidator;
}

RenderWindow::RenderWindow(uint32_t priority) : RenderTarget(priority) {}

RenderWindow::~RenderWindow()
{
    // Must happen here: once the base destructor runs, the override that frees the swap chain can
    // no longer be reached.
    ReleaseDeviceObjects();
}

void RenderWindow::Update(bool force)
{
    NotifyPreUpdate();
    RenderTarget::Update(force);
    // Not tied to the dirty flag: an update that draws nothing still presents.
    Present();
    NotifyPostUpdate();
}

void RenderWindow::DetachWindow()
{
    ReleaseDeviceObjects();
    m_Parameters.hDeviceWindow = nullptr;
}

void RenderWindow::SetBackBufferFormat(D3DFORMAT format)
{
    if (format == m_nColorFormat) return;
    m_nRequestedColorFormat = format;
    ReleaseDeviceObjects();
}

void RenderWindow::SetDepthStencilFormat(D3DFORMAT format)
{
    if (format == m_nDepthFormat) return;
    m_nRequestedDepthFormat = format;
    ReleaseDeviceObjects();
}

void RenderWindow::CreateDeviceObjects()
{
    if (m_pSwapChain) return;
    if (m_nRequestedColorFormat == D3DFMT_UNKNOWN && g_pAdapter)
        m_nRequestedColorFormat = g_pAdapter->m_DisplayMode.Format;
    if (g_pDeviceInfo)
        ChooseFormats(*g_pDeviceInfo, m_nRequestedColorFormat, m_nRequestedDepthFormat, m_nColorFormat, m_nDepthFormat);

    D3DPRESENT_PARAMETERS& p = m_Parameters;
    p.Windowed = TRUE;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.BackBufferCount = 1;
    p.BackBufferFormat = m_nColorFormat;
    // At least 1, because Direct3D reads 0 as the size of the window.
    p.BackBufferWidth = m_nWidth > 1 ? UINT(m_nWidth) : 1;
    p.BackBufferHeight = m_nHeight > 1 ? UINT(m_nHeight) : 1;
    p.FullScreen_RefreshRateInHz = 0;
    p.AutoDepthStencilFormat = m_nDepthFormat;
    p.EnableAutoDepthStencil = m_nDepthFormat != D3DFMT_UNKNOWN;
    p.Flags = p.EnableAutoDepthStencil ? D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL : 0;
    if (m_bLockableBackBuffer) p.Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

    DWORD levels = 0;
    bool multisample = g_pDeviceInfo && g_pDeviceInfo->CheckMultiSample(m_nMultisampleType, m_nColorFormat, &levels);
    if (multisample) {
        // Quality counts from 0: with 4 levels, a quality of 7 becomes 3. The depth format must
        // then support the same type, or multisampling is given up for both surfaces.
        if (levels && m_nMultisampleQuality > levels - 1) m_nMultisampleQuality = levels - 1;
        multisample = g_pDeviceInfo->CheckMultiSample(m_nMultisampleType, m_nDepthFormat, &levels);
    }
    if (multisample) {
        // Direct3D 9 multisamples only with the discard effect.
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.MultiSampleType = m_nMultisampleType;
        p.MultiSampleQuality = m_nMultisampleQuality;
    } else {
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.MultiSampleType = D3DMULTISAMPLE_NONE;
        p.MultiSampleQuality = 0;
    }

    RenderSystem* rs = g_pRenderSystem;
    if (rs && rs->IsDeviceLost()) {
        // A device that is still lost cannot be reset yet; the window stays without objects until
        // a later call tries again.
        if (Device()->TestCooperativeLevel() == D3DERR_DEVICELOST) return;
        rs->ResetDevice(p);
        if (rs->IsDeviceLost()) return;
    }

    ThrowIfFailed(Device()->CreateAdditionalSwapChain(&p, &m_pSwapChain));
    HRESULT hr = m_pSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_pColorSurface);
    if (FAILED(hr)) {
        // Frees the chain before raising, as one left behind would make the next call return at
        // once.
        ReleaseDeviceObjects();
        DxError::_Raise(hr);
    }
    if (m_nDepthFormat != D3DFMT_UNKNOWN) {
        // An additional swap chain brings no depth surface, so one is made with the back buffer's
        // size and multisampling.
        D3DSURFACE_DESC desc{};
        m_pColorSurface->GetDesc(&desc);
        hr = Device()->CreateDepthStencilSurface(
            desc.Width, desc.Height, m_nDepthFormat, p.MultiSampleType, p.MultiSampleQuality,
            (p.Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) ? TRUE : FALSE, &m_pDepthSurface, nullptr);
        if (FAILED(hr)) {
            ReleaseDeviceObjects();
            DxError::_Raise(hr);
        }
    }
    m_bDirty = true;
}

void RenderWindow::ReleaseDeviceObjects()
{
    if (!m_pSwapChain) return;
    // Both pointers are cleared here, so ReleaseSurfaces below releases nothing twice and is left
    // to take this window out as the current target.
    Release(m_pDepthSurface);
    Release(m_pColorSurface);
    m_pSwapChain->Release();
    m_pSwapChain = nullptr;
    m_nColorFormat = m_nDepthFormat = D3DFMT_UNKNOWN;
    ReleaseSurfaces();
}

bool RenderWindow::Present()
{
    if (!m_pSwapChain) return true;
    if (g_pRenderSystem) g_pRenderSystem->SetRenderTarget(this);
    const HRESULT hr = m_pSwapChain->Present(nullptr, &m_Rect, m_Parameters.hDeviceWindow, 0);
    if (hr == D3DERR_DEVICELOST) {
        if (g_pInvalidator && m_Parameters.hDeviceWindow) g_pInvalidator->InvalidateWindow(m_Parameters.hDeviceWindow);
        if (g_pRenderSystem) g_pRenderSystem->MarkDeviceLost();
        ReleaseDeviceObjects();
        return false;
    }
    return SUCCEEDED(hr);
}

} // namespace dx
