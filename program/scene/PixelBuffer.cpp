/*
 * Wraps one Direct3D surface: a level of a 2D texture, a face and level of a cube texture, or a
 * surface created on its own. Every constructor ends in Construct, which obtains the surface,
 * enters the buffer in its texture's table and registers it. Blit copies between two buffers, on
 * the device where pools and formats allow and through D3DX otherwise, while LoadFromMemory fills
 * the whole surface from an image.
 */
#include "program/scene/PixelBuffer.h"

#include "platform/d3d/D3DX9Tex.h"
#include "platform/d3d/PixelFormat.h"
#include "program/scene/CubeTexture.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/Texture.h"

namespace dx {

namespace {

IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

bool IsEmpty(const RECT& r)
{
    // Rectangles turned inside out count as empty too, such as left 10 and right 4.
    return r.left >= r.right || r.top >= r.bottom;
}

// Null for a rectangle that covers the whole surface.
const RECT* Whole(const RECT& r, int32_t width, int32_t height)
{
    return (r.left == 0 && r.top == 0 && r.right == width && r.bottom == height) ? nullptr : &r;
}

} // namespace

PixelBuffer2D::PixelBuffer2D(int32_t width, int32_t height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : HardwareBuffer(usage, pool), m_nWidth(width), m_nHeight(height), m_nFormat(format)
{
    Construct();
}

PixelBuffer2D::PixelBuffer2D(Texture2D* texture, uint32_t level)
    : HardwareBuffer(texture->GetUsage(), texture->GetPool()), m_nLevel(level), m_pTexture(texture)
{
    Construct();
}

PixelBuffer2D::PixelBuffer2D(CubeTexture* texture, uint32_t face, uint32_t level)
    : HardwareBuffer(texture->GetUsage(), texture->GetPool()), m_nLevel(level), m_nFace(face), m_pCubeTexture(texture)
{
    Construct();
}

void PixelBuffer2D::Construct()
{
    // The owners' references are members: a throw here gives them back.
    CreateSurface();
    Texture* owner = m_pTexture ? static_cast<Texture*>(m_pTexture.get()) : m_pCubeTexture.get();
    if (owner) {
        // The slot is kept because the destructor needs the same one again, and computing it anew
        // would depend on the cube texture's level count at that time.
        const uint32_t slot = m_nSlot = Slot();
        if (owner->m_PixelBuffers.size() <= slot) owner->m_PixelBuffers.resize(slot + 1, nullptr);
        owner->m_PixelBuffers[slot] = this;
    }
    Register(KIND_PIXEL);
}

PixelBuffer2D::~PixelBuffer2D()
{
    // Must come before the owner references are dropped, since the table is reached through them.
    ClearSlot();
    m_pCubeTexture = nullptr;
    m_pTexture = nullptr;
    ReleaseSurface();
}

uint32_t PixelBuffer2D::Slot() const
{
    // Cube slots run face by face: with 3 levels, face 2 level 1 gets slot 3 * 2 + 1 = 7.
    if (m_pCubeTexture) return m_pCubeTexture->GetLevelCount() * m_nFace + m_nLevel;
    return m_nLevel;
}

void PixelBuffer2D::ClearSlot()
{
    Texture* owner = m_pTexture ? static_cast<Texture*>(m_pTexture.get()) : m_pCubeTexture.get();
    if (!owner) return;
    const uint32_t slot = m_nSlot;
    // The entry is cleared only while it still names this buffer, so a successor in the same slot
    // is kept.
    if (slot < owner->m_PixelBuffers.size() && owner->m_PixelBuffers[slot] == this)
        owner->m_PixelBuffers[slot] = nullptr;
}

void PixelBuffer2D::CreateSurface()
{
    if (m_pSurface) return;
    IDirect3DSurface9* surface = nullptr;
    if (m_pTexture || m_pCubeTexture) {
        // Starts as a failure, so a texture without its Direct3D object raises instead of going on
        // with a null surface.
        HRESULT hr = D3DERR_INVALIDCALL;
        if (m_pTexture && m_pTexture->GetD3DTexture2D())
            hr = m_pTexture->GetD3DTexture2D()->GetSurfaceLevel(m_nLevel, &surface);
        else if (m_pCubeTexture && m_pCubeTexture->GetD3DCubeTexture())
            hr = m_pCubeTexture->GetD3DCubeTexture()->GetCubeMapSurface(D3DCUBEMAP_FACES(m_nFace), m_nLevel, &surface);
        ThrowIfFailed(hr);
        D3DSURFACE_DESC desc{};
        hr = surface->GetDesc(&desc);
        if (FAILED(hr)) {
            // Fetching the surface added a reference, which no member holds yet.
            surface->Release();
            DxError::_Raise(hr);
        }
        // The surface's own description decides: level 2 of a 256 x 128 texture gives 64 x 32.
        m_nWidth = int32_t(desc.Width);
        m_nHeight = int32_t(desc.Height);
        m_nFormat = desc.Format;
        m_pool = desc.Pool;
    } else if (m_usage & D3DUSAGE_RENDERTARGET) {
        ThrowIfFailed(Device()->CreateRenderTarget(UINT(m_nWidth), UINT(m_nHeight), m_nFormat, D3DMULTISAMPLE_NONE, 0,
                                                   FALSE, &surface, nullptr));
    } else {
        ThrowIfFailed(Device()->CreateOffscreenPlainSurface(UINT(m_nWidth), UINT(m_nHeight), m_nFormat, m_pool,
                                                            &surface, nullptr));
    }
    m_pSurface = surface;
    m_size = UINT(d3d::RowBytes(m_nFormat, UINT(m_nWidth)) * d3d::RowCount(m_nFormat, UINT(m_nHeight)));
}

void PixelBuffer2D::ReleaseSurface()
{
    if (m_pSurface) m_pSurface->Release();
    m_pSurface = nullptr;
    m_size = 0;
}

// Empty rectangles or a null source do nothing. A device copy that does not apply or fails falls
// through to the D3DX copy at the end, and only a failure there raises.
void PixelBuffer2D::Blit(const RECT& destRect, PixelBuffer2D* source, const RECT& sourceRect, DWORD filter)
{
    if (!source || IsEmpty(destRect) || IsEmpty(sourceRect)) return;
    if (!m_pSurface || !source->m_pSurface) DxError::_Raise(D3DERR_INVALIDCALL);
    // Null stands for the whole surface, both for the Direct3D calls and for the test before
    // GetRenderTargetData.
    const RECT* rd = Whole(destRect, m_nWidth, m_nHeight);
    const RECT* rs = Whole(sourceRect, source->m_nWidth, source->m_nHeight);
    IDirect3DDevice9* device = Device();
    const bool sameSize = (destRect.right - destRect.left) == (sourceRect.right - sourceRect.left) &&
                          (destRect.bottom - destRect.top) == (sourceRect.bottom - sourceRect.top);
    if (m_pool == D3DPOOL_DEFAULT) {
        if (source->m_pool == D3DPOOL_DEFAULT) {
            if (g_pD3D &&
                SUCCEEDED(g_pD3D->CheckDeviceFormatConversion(0, D3DDEVTYPE_HAL, source->m_nFormat, m_nFormat)) &&
                SUCCEEDED(device->StretchRect(source->m_pSurface, rs, m_pSurface, rd, D3DTEXTUREFILTERTYPE(filter))))
                return;
        } else if (source->m_pool == D3DPOOL_SYSTEMMEM && source->m_nFormat == m_nFormat && sameSize) {
            // UpdateSurface takes only a target corner and can neither scale nor convert, hence
            // the tests for equal size and format.
            const POINT corner{destRect.left, destRect.top};
            if (SUCCEEDED(device->UpdateSurface(source->m_pSurface, rs, m_pSurface, &corner))) return;
        }
    } else if (m_pool == D3DPOOL_SYSTEMMEM && source->m_pool == D3DPOOL_DEFAULT &&
               (source->m_usage & D3DUSAGE_RENDERTARGET) && source->m_nFormat == m_nFormat && !rd && !rs) {
        // This call copies whole surfaces only. Two null rectangles do not prove equal sizes; on a
        // mismatch it fails and D3DX takes over.
        if (SUCCEEDED(device->GetRenderTargetData(source->m_pSurface, m_pSurface))) return;
    }
    // D3DX numbers its filters differently, so the Direct3D value is translated: 0 is none, 1 is
    // point, and anything else becomes linear.
    const DWORD d3dxFilter = filter == 0 ? D3DX_FILTER_NONE : filter == 1 ? D3DX_FILTER_POINT : D3DX_FILTER_LINEAR;
    ThrowIfFailed(D3DXLoadSurfaceFromSurface(m_pSurface, nullptr, rd, source->m_pSurface, nullptr, rs, d3dxFilter, 0));
}

void PixelBuffer2D::BlitFrom(PixelBuffer2D* source, DWORD filter)
{
    if (!source) return;
    Blit(RECT{0, 0, m_nWidth, m_nHeight}, source, RECT{0, 0, source->m_nWidth, source->m_nHeight}, filter);
}

void PixelBuffer2D::LoadFromMemory(const MemoryImage& image, DWORD filter)
{
    // Nothing to copy returns quietly, before a missing surface or missing bits would raise.
    if (m_nWidth <= 0 || m_nHeight <= 0 || IsEmpty(image.m_Rect)) return;
    if (!m_pSurface || !image.m_pBits || image.m_nPitch <= 0) DxError::_Raise(D3DERR_INVALIDCALL);
    const RECT whole{0, 0, m_nWidth, m_nHeight};
    // The filter goes to D3DX as it is, so callers pass a D3DX_FILTER value here, not the texture
    // filter numbers that Blit translates.
    ThrowIfFailed(D3DXLoadSurfaceFromMemory(m_pSurface, nullptr, &whole, image.m_pBits, image.m_nFormat,
                                            UINT(image.m_nPitch), nullptr, &image.m_Rect, filter, 0));
}

std::unique_ptr<SurfaceLock> PixelBuffer2D::Lock(DWORD flags)
{
    return std::make_unique<SurfaceLock>(m_pSurface, RECT{0, 0, m_nWidth, m_nHeight}, m_nFormat, flags, false);
}

} // namespace dx
