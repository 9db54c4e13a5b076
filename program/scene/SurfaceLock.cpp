/*
 * Ties LockRect and UnlockRect to an object's lifetime. The two constructors differ in argument
 * order and in how they treat a surface still in use.
 */
#include "program/scene/SurfaceLock.h"

#include "program/scene/DxError.h"

namespace dx {

SurfaceLock::SurfaceLock(IDirect3DSurface9* surface, D3DFORMAT format, const RECT& rect, DWORD flags, bool whole)
    : m_rect(rect), m_format(format), m_surface(surface)
{
    if (!m_surface) DxError::_Raise(D3DERR_INVALIDCALL);
    const HRESULT hr = m_surface->LockRect(&m_locked, whole ? nullptr : &m_rect, flags);
    // The member's reference goes with the throw.
    if (hr != 0) DxError::_Raise(hr);
}

SurfaceLock::SurfaceLock(IDirect3DSurface9* surface, const RECT& box, D3DFORMAT format, DWORD flags, bool whole)
    : m_rect(box), m_format(format), m_surface(surface)
{
    if (!m_surface) DxError::_Raise(D3DERR_INVALIDCALL);
    const HRESULT hr = m_surface->LockRect(&m_locked, whole ? nullptr : &m_rect, flags);
    if (hr == D3DERR_WASSTILLDRAWING && (flags & D3DLOCK_DONOTWAIT)) {
        // The destructor goes by this flag and skips UnlockRect. The cleared record gives null
        // bits and zero pitch, so callers must ask IsStillDrawing before they touch pixels.
        m_stillDrawing = true;
        m_locked = D3DLOCKED_RECT{};
        return;
    }
    if (hr != 0) DxError::_Raise(hr);
}

SurfaceLock::~SurfaceLock()
{
    if (!m_stillDrawing) m_surface->UnlockRect();
}

} // namespace dx
