/*
 * Renders the plan into a window's swap chain and lends its back buffer out as a device context
 * for feedback drawing. Paint renders or presents a frame; between paints, AcquireBackBufferDC
 * copies the buffer into m_Copy and ReleaseBackBufferDC writes the changed rectangle back.
 * m_bCopyValid and m_pCopied tie the copy to one frame and surface, so repeated loans need no new
 * read. A loan has to be released before the next is granted.
 */
#include "program/windows/planview/PlanViewDirect3D.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/Viewport.h"
#include "program/windows/view3d/D3DSettings.h"

#include <cstring>

bool PlanViewDirect3D::EngineReady()
{
    return g_pD3DDevice && g_pRenderSystem && dx::g_pResourceGroupManager && g_pMaterialManager && g_pRenderQueue;
}

PlanViewDirect3D::PlanViewDirect3D(dx::RenderQueueListener* listener, const D3DSettings& settings)
{
    // Direct3D 9 refuses to lock a back buffer that was not created lockable, and both device
    // context methods lock it.
    m_RenderWindow.m_bLockableBackBuffer = true;
    m_RenderWindow.SetDepthStencilFormat(D3DFORMAT(settings.m_DepthStencilFormat));
    m_pViewport = new dx::Viewport();
    m_pViewport->m_nBackground = kBackground;
    m_RenderWindow.AddViewport(m_pViewport);
    m_pEngine = std::make_unique<PlanViewEngine>(m_dc, m_pViewport, listener);
    // The scene manager has to come first: CreateCamera hands the camera the one that exists then.
    m_pEngine->CreateSceneManager();
    m_pEngine->CreateCamera();
}

PlanViewDirect3D::~PlanViewDirect3D()
{
    // The viewport leaves the window first, then the scene and its camera go.
    m_RenderWindow.RemoveViewport(m_pViewport);
    // The engine's destructor still asks the viewport for its camera, so the viewport is deleted
    // after it.
    m_pEngine.reset();
    delete m_pViewport;
}

void PlanViewDirect3D::DetachWindow()
{
    // A device context still out is disowned here: releasing it later returns false and writes
    // nothing.
    m_bLent = false;
    m_bCopyValid = false;
    m_RenderWindow.DetachWindow();
}

bool PlanViewDirect3D::Paint()
{
    // Presenting leaves a discarded back buffer undefined, so it cannot be shown again without
    // rendering.
    if (m_RenderWindow.GetPresentParameters().SwapEffect == D3DSWAPEFFECT_DISCARD) SetUpdateNeeded();
    try {
        if (!m_RenderWindow.GetSwapChain()) m_RenderWindow.CreateDeviceObjects();
        if (!m_RenderWindow.GetSwapChain()) return false;
        // A rendered frame is read again by the next feedback step.
        if (m_RenderWindow.IsDirty()) m_bCopyValid = false;
        // The plan is drawn after group 0, which an empty scene does not make.
        if (g_pRenderQueue) g_pRenderQueue->GetGroup(0);
        m_RenderWindow.Update(false);
    } catch (const dx::DxError&) {
        return false;
    }
    return true;
}

CDC* PlanViewDirect3D::AcquireBackBufferDC()
{
    if (m_bLent) return nullptr; // one at a time
    try {
        if (!m_RenderWindow.GetSwapChain()) {
            // New surfaces hold nothing of the copy.
            m_bCopyValid = false;
            m_RenderWindow.CreateDeviceObjects();
        }
        IDirect3DSurface9* surface = m_RenderWindow.GetColorSurface();
        if (!surface) return nullptr;
        D3DSURFACE_DESC desc{};
        if (FAILED(surface->GetDesc(&desc))) return nullptr;
        const int32_t w = int32_t(desc.Width), h = int32_t(desc.Height);
        // m_pCopied is only compared, never dereferenced, as its surface may be gone; the size
        // test also catches a differently sized surface at a reused address.
        if (!m_bCopyValid || surface != m_pCopied || w != m_Copy.Width() || h != m_Copy.Height()) {
            m_Copy.Resize(w, h);
            const dx::SurfaceLock lock(surface, desc.Format, RECT{0, 0, w, h}, D3DLOCK_READONLY, true);
            const gdi::Bitmap* pixels = m_Copy.GetPixels();
            const auto* bits = static_cast<const uint8_t*>(lock.GetBits());
            // The buffer has no alpha; the raster device's pixels are opaque.
            for (int32_t y = 0; y < h; ++y) {
                // Rows are stepped by the lock's pitch, which may exceed w * 4 bytes.
                const auto* in = reinterpret_cast<const uint32_t*>(bits + ptrdiff_t(y) * lock.GetPitch());
                uint32_t* out = pixels->Row(y);
                for (int32_t x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
            }
            pixels->MarkDirty();
            m_Copy.MarkShown();
            m_pCopied = surface;
            m_bCopyValid = true;
        }
    } catch (const dx::DxError&) {
        // The copy may be half filled, so the next loan reads it anew.
        m_bCopyValid = false;
        return nullptr;
    }
    m_bLent = true;
    return m_Copy.Acquire();
}

bool PlanViewDirect3D::ReleaseBackBufferDC(CDC* dc)
{
    if (!OwnsDC(dc)) return false;
    // The loan ends even if the write below fails; otherwise every later acquire would return
    // null.
    m_bLent = false;
    IDirect3DSurface9* surface = m_RenderWindow.GetColorSurface();
    // The device objects went meanwhile: nothing to write back into.
    if (!surface || surface != m_pCopied) {
        m_bCopyValid = false;
        return true;
    }
    const RECT area = m_Copy.TakeChangedArea();
    if (area.right > area.left && area.bottom > area.top) {
        try {
            D3DSURFACE_DESC desc{};
            surface->GetDesc(&desc);
            // Every pixel of the area is written: nothing needs reading first.
            const dx::SurfaceLock lock(surface, desc.Format, area, D3DLOCK_DISCARD, false);
            const gdi::Bitmap* pixels = m_Copy.GetPixels();
            auto* bits = static_cast<uint8_t*>(lock.GetBits());
            // The lock's bits start at the area's corner, and right and bottom are exclusive: for
            // left 10, top 20, right 50, bottom 30, ten rows of 160 bytes are copied, buffer row
            // 20 going to locked row 0.
            const size_t bytes = size_t(area.right - area.left) * 4;
            for (int32_t y = area.top; y < area.bottom; ++y)
                std::memcpy(bits + ptrdiff_t(y - area.top) * lock.GetPitch(), pixels->Row(y) + area.left, bytes);
        } catch (const dx::DxError&) {
            // Copy and buffer may now differ, so the copy is dropped; the result stays true
            // because the device context was this object's own.
            m_bCopyValid = false;
            return true;
        }
    }
    m_RenderWindow.Present();
    return true;
}
