#pragma once
// The drawing device: the 3D device interface over OpenGL. Headless it draws
// into framebuffer objects of a surfaceless EGL context; a window glue shows
// what Present hands it.
#include "platform/d3d/D3D9.h"

#include <cstdint>
#include <string>

namespace d3d {

// A window the device presents into. The window glue implements it, registers
// it and passes it as the HWND of the present parameters; Present hands an
// unregistered HWND nothing.
class PresentWindow {
public:
    // The window's client area [pixels]; back buffers of size 0 take it.
    virtual void ClientSize(uint32_t& width, uint32_t& height) const = 0;
    // A finished picture: 32-bit pixels B, G, R, A in memory, rows top first.
    virtual void ShowPicture(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch) = 0;

protected:
    ~PresentWindow() = default;
};

inline HWND WindowHandleOf(PresentWindow* window)
{
    return window;
}
void RegisterPresentWindow(PresentWindow* window);
// After this, nothing is presented into the window any more.
void UnregisterPresentWindow(PresentWindow* window);

// Leaves the calling thread without a current drawing-device context, so that
// a window's own GL context can become current (one thread holds one kind of
// context at a time). The devices make theirs current again when called; as
// they remember which is current, another context comes only after this call.
void ReleaseCurrentContext();

// The desktop's display mode, which the window glue reports; headless it is
// 1920 x 1080.
void SetDesktopDisplayMode(UINT width, UINT height);

// A new factory of the drawing device; null when the platform offers no
// OpenGL 4.5 context (the reason in error).
IDirect3D9* CreateGLDirect3D(std::string* error = nullptr);
// The factory function the program installs with InstallDirect3DFactory.
IDirect3D9* MakeGLDirect3D();

// What only the drawing device offers beside the interface.
class GLDeviceControl {
public:
    // The next Present, Reset or TestCooperativeLevel reports D3DERR_DEVICELOST;
    // the device then reports D3DERR_DEVICENOTRESET until a Reset.
    virtual void LoseDevice() = 0;
    // Programs of the fixed-function set compiled so far.
    virtual size_t ProgramCount() const = 0;

protected:
    ~GLDeviceControl() = default;
};

// Null when the device is not a drawing device.
GLDeviceControl* GLControlOf(IDirect3DDevice9* device);

// Makes Direct3DCreate9 hand out drawing-device factories while it lives.
class ScopedGLDirect3D {
public:
    ScopedGLDirect3D();
    ~ScopedGLDirect3D();
    ScopedGLDirect3D(const ScopedGLDirect3D&) = delete;
    ScopedGLDirect3D& operator=(const ScopedGLDirect3D&) = delete;

private:
    Direct3DFactory m_previous;
};

} // namespace d3d
