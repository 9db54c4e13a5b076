/*
 * Shows the plan through a Direct3D 9 render window and lends out its back buffer for GDI-style
 * drawing. Paint creates the device objects when they are lacking and updates the window.
 * AcquireBackBufferDC locks the colour surface, copies it into a raster device and returns a DC on
 * that copy; ReleaseBackBufferDC writes the copy back, ends the lock and presents. The lock, the
 * raster device and the DC live and go together, so each acquired DC needs its release before the
 * next one.
 */
#include "program/planview/PlanViewDirect3D.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Viewport.h"
#include "program/view3d/D3DSettings.h"

#include <cstring>

// The device and the four engine managers must all exist; one that is null makes the answer false.
bool PlanViewDirect3D::EngineReady()
{
    return g_pD3DDevice && g_pRenderSystem && dx::g_pResourceGroupManager && g_pMaterialManager &&
           g_pRenderQueue;
}

PlanViewDirect3D::PlanViewDirect3D(dx::RenderQueueListener* listener, const D3DSettings& settings)
{
    m_RenderWindow.m_bLockableBackBuffer = true;
    m_RenderWindow.SetDepthStencilFormat(D3DFORMAT(settings.m_DepthStencilFormat));
    // Shared by the render window and the engine but deleted by this class, so it has to outlive
    // both uses.
    m_pViewport = new dx::Viewport();
    m_pViewport->m_nBackground = kBackground;
    m_RenderWindow.AddViewport(m_pViewport);
    m_pEngine = std::make_unique<PlanViewEngine>(m_dc, m_pViewport, listener);
    m_pEngine->CreateSceneManager();
    m_pEngine->CreateCamera();
}

PlanViewDirect3D::~PlanViewDirect3D()
{
    // A DC still lent out is released first, while the render window can still take its pixels and
    // present them.
    if (m_pBackDC) ReleaseBackBufferDC(m_pBackDC.get());
    // The viewport leaves the window first, then the scene and its camera go.
    m_RenderWindow.RemoveViewport(m_pViewport);
    m_pEngine.reset();
    delete m_pViewport;
}

// Ends a lent DC before the window goes, because releasing it presents to that window.
void PlanViewDirect3D::DetachWindow()
{
    if (m_pBackDC) ReleaseBackBufferDC(m_pBackDC.get());
    m_RenderWindow.DetachWindow();
}

bool PlanViewDirect3D::Paint()
{
    // With the discard swap effect the back buffer's contents are undefined after a present, so
    // the scene has to be drawn anew for each paint.
    if (m_RenderWindow.GetPresentParameters().SwapEffect == D3DSWAPEFFECT_DISCARD) SetUpdateNeeded();
    try {
        if (!m_RenderWindow.GetSwapChain()) m_RenderWindow.CreateDeviceObjects();
        // Creation may end without an exception and still leave no swap chain; the paint then
        // reports failure.
        if (!m_RenderWindow.GetSwapChain()) return false;
        // The plan is drawn after group 0, which an empty scene does not make.
        if (g_pRenderQueue) g_pRenderQueue->GetGroup(0);
        m_RenderWindow.Update(false);
    } catch (const dx::DxError&) {
        return false;
    }
    return true;
}

// Returns null while another DC is out, when there is no surface or when the engine throws. The DC
// stays owned by this object, so callers hand it back and do not delete it.
CDC* PlanViewDirect3D::AcquireBackBufferDC()
{
    if (m_pBackDC) return nullptr;   // one at a time
    try {
        if (!m_RenderWindow.GetSwapChain()) m_RenderWindow.CreateDeviceObjects();
        IDirect3DSurface9* surface = m_RenderWindow.GetColorSurface();
        if (!surface) return nullptr;
        D3DSURFACE_DESC desc{};
        if (FAILED(surface->GetDesc(&desc))) return nullptr;
        const RECT whole{0, 0, LONG(desc.Width), LONG(desc.Height)};
        m_pLock = std::make_unique<dx::SurfaceLock>(surface, desc.Format, whole, 0, true);
    } catch (const dx::DxError&) {
        m_pLock.reset();
        return nullptr;
    }
    const int32_t w = m_pLock->GetRect().right - m_pLock->GetRect().left;
    const int32_t h = m_pLock->GetRect().bottom - m_pLock->GetRect().top;
    auto device = std::make_unique<gdi::RasterDevice>(w, h);
    gdi::Bitmap* target = device->Target();
    const auto* bits = static_cast<const uint8_t*>(m_pLock->GetBits());
    // The buffer has no alpha; the raster device's pixels are opaque.
    for (int32_t y = 0; y < h; ++y) {
        // Rows are found by the lock's pitch in bytes, which may exceed four times the width.
        // Setting the top byte turns 0x00336699 into 0xFF336699.
        const auto* in = reinterpret_cast<const uint32_t*>(bits + ptrdiff_t(y) * m_pLock->GetPitch());
        uint32_t* out = target->Row(y);
        for (int32_t x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
    }
    target->MarkDirty();
    // A borrowed pointer, taken before the device moves into the DC; it is valid only as long as
    // m_pBackDC lives.
    m_pRaster = device.get();
    m_pBackDC = std::make_unique<CDC>(std::move(device));
    return m_pBackDC.get();
}

// A DC that is not the lent one changes nothing and gives false.
bool PlanViewDirect3D::ReleaseBackBufferDC(CDC* dc)
{
    if (!OwnsDC(dc)) return false;
    gdi::Bitmap* target = m_pRaster->Target();
    target->Flush();
    auto* bits = static_cast<uint8_t*>(m_pLock->GetBits());
    const int32_t w = target->Width(), h = target->Height();
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(bits + ptrdiff_t(y) * m_pLock->GetPitch(), target->Row(y), size_t(w) * 4);
    m_pBackDC.reset();
    m_pRaster = nullptr;
    // The lock has to go before the present, since Direct3D 9 does not present a back buffer that
    // is locked.
    m_pLock.reset();
    m_RenderWindow.Present();
    return true;
}
