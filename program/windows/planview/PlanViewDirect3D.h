#pragma once
// The plan view's Direct3D painting: its own render window with one white
// viewport, the view's scene manager and camera, the drawing context on the
// engine, and a device context over the locked back buffer so that the
// drawing library's feedback (rubber bands, grips, the camera marker) is
// inverted there exactly as in the GDI buffer and shown at once.
#include "platform/d3d/D3D9.h"
#include "platform/gdi/Surface.h"
#include "program/windows/planview/PlanViewEngine.h"
#include "program/scene/RenderWindow.h"
#include "program/windows/view3d/DrawContextDX.h"

#include <memory>
#include <optional>

class CDC;
struct D3DSettings;
namespace dx {
class Viewport;
}

class PlanViewDirect3D {
public:
    // Render targets are ordered by this value.
    static constexpr uint32_t kPriority = 1000;
    static constexpr uint32_t kBackground = 0xffffff;

    // True when the engine the context draws on is there (the first 3D
    // window makes it); without it the view paints through GDI.
    static bool EngineReady();

    // listener draws the plan after the render queue's group 0.
    PlanViewDirect3D(dx::RenderQueueListener* listener, const D3DSettings& settings);
    ~PlanViewDirect3D();
    PlanViewDirect3D(const PlanViewDirect3D&) = delete;
    PlanViewDirect3D& operator=(const PlanViewDirect3D&) = delete;

    void SetWindow(HWND window) { m_RenderWindow.SetHWnd(window); }
    // Gives up the device objects and the window.
    void DetachWindow();
    DrawContextDX& Context() { return m_dc; }
    dx::RenderWindow& Window() { return m_RenderWindow; }
    dx::Viewport* EngineViewport() const { return m_pViewport; }
    PlanViewEngine& Engine() { return *m_pEngine; }

    // The next paint renders the plan anew.
    void SetUpdateNeeded() { m_RenderWindow.SetDirty(true); }
    // One frame: rendered when an update is needed (always when the swap
    // effect discards the back buffer), then presented. False when the
    // device could not make the window's objects.
    bool Paint();

    // A device context over the back buffer's pixels, made with the device
    // objects when there are none yet; null when the buffer cannot be had.
    CDC* AcquireBackBufferDC();
    // Writes the changed pixels back and presents them at once; false for a
    // dc this object did not hand out.
    bool ReleaseBackBufferDC(CDC* dc);
    bool OwnsDC(const CDC* dc) const { return dc && m_bLent && dc == m_Copy.GetDC(); }

private:
    DrawContextDX m_dc;
    dx::RenderWindow m_RenderWindow{kPriority};
    dx::Viewport* m_pViewport = nullptr; // added to the render window, owned here
    std::unique_ptr<PlanViewEngine> m_pEngine;
    // The back buffer's pixels, read once after each frame: a feedback step
    // then moves only the pixels it changed into the buffer.
    gdi::BackBuffer m_Copy;
    IDirect3DSurface9* m_pCopied = nullptr; // the surface m_Copy holds; not referenced
    bool m_bCopyValid = false;
    bool m_bLent = false;
};
