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

SurfaceLock::~SurfaceLock() { m_surface->UnlockRect(); }

} // namespace dx
