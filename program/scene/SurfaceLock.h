#pragma once
// A surface locked for as long as the record lives; it holds a reference on
// the surface and unlocks it when it ends.
#include "platform/d3d/D3D9.h"

namespace dx {

class SurfaceLock {
public:
    // Locks the rectangle (the whole surface when whole is set); a failure
    // gives the reference back and throws.
    SurfaceLock(IDirect3DSurface9* surface, D3DFORMAT format, const RECT& rect, DWORD flags, bool whole);
    // The pixel buffers' lock: the same, except that with D3DLOCK_DONOTWAIT a
    // surface the device is still drawing to is left unlocked and
    // IsStillDrawing says so instead of a throw.
    SurfaceLock(IDirect3DSurface9* surface, const RECT& box, D3DFORMAT format, DWORD flags, bool whole);
    ~SurfaceLock();
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

    const RECT& GetRect() const { return m_rect; }
    INT GetPitch() const { return m_locked.Pitch; }
    void* GetBits() const { return m_locked.pBits; }
    D3DFORMAT GetFormat() const { return m_format; }
    // Only the tolerant lock sets it.
    bool IsStillDrawing() const { return m_stillDrawing; }

private:
    RECT m_rect;
    D3DLOCKED_RECT m_locked{};
    D3DFORMAT m_format;
    d3d::ComPtr<IDirect3DSurface9> m_surface;
    bool m_stillDrawing = false;
};

} // namespace dx
