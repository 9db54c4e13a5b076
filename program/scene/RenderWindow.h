#pragma once
// A render target shown in a window through a swap chain of its own. A lost
// device shows when it presents, and it is reset when the window next makes
// its device objects.
#include "program/scene/RenderTarget.h"

namespace dx {

// Repaints a window whose picture was lost with the device; the window glue
// fills it.
class WindowInvalidator {
public:
    virtual void InvalidateWindow(HWND window) = 0;

protected:
    ~WindowInvalidator() = default;
};
// Not owned; null for none.
void SetWindowInvalidator(WindowInvalidator* invalidator);

class RenderWindow : public RenderTarget {
public:
    // The 3D window uses priority 1000.
    explicit RenderWindow(uint32_t priority);
    ~RenderWindow() override;

    void Update(bool force) override;
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;

    // Nothing is released: the next present goes to the new window.
    void SetHWnd(HWND window) { m_Parameters.hDeviceWindow = window; }
    void DetachWindow();
    void SetBackBufferFormat(D3DFORMAT format);
    void SetDepthStencilFormat(D3DFORMAT format);
    // False when the picture could not be shown; a lost device is marked.
    bool Present();

    HWND GetHWnd() const { return m_Parameters.hDeviceWindow; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_Parameters; }
    IDirect3DSwapChain9* GetSwapChain() const { return m_pSwapChain; }

    // The plan view draws into the back buffer through its device context.
    bool m_bLockableBackBuffer = false;

private:
    D3DFORMAT m_nRequestedColorFormat = D3DFMT_UNKNOWN; // 0: the display's
    D3DFORMAT m_nRequestedDepthFormat = D3DFMT_UNKNOWN; // 0: none
    IDirect3DSwapChain9* m_pSwapChain = nullptr;        // one reference
    D3DPRESENT_PARAMETERS m_Parameters{};
};

} // namespace dx
