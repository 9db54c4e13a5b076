#include "program/scene/RenderBuffer.h"

#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/RenderSystem.h"

namespace dx {

namespace {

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

RenderBuffer::RenderBuffer(int32_t width, int32_t height, D3DFORMAT colour, D3DFORMAT depth, uint32_t priority)
    : RenderTarget(priority, width, height)
{
    m_nColorFormat = colour;
    m_nDepthFormat = depth;
    if (g_pDeviceInfo) ChooseFormats(*g_pDeviceInfo, colour, depth, m_nColorFormat, m_nDepthFormat);
    m_pPixelBuffer = new PixelBuffer2D(width, height, m_nColorFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
}

RenderBuffer::~RenderBuffer()
{
    ReleaseDeviceObjects();
    m_pPixelBuffer = nullptr;
}

IDirect3DSurface9* RenderBuffer::GetRenderSurface() const
{
    return m_pMultisampled ? m_pMultisampled : m_pColorSurface;
}

void RenderBuffer::CreateDeviceObjects()
{
    if (m_pColorSurface) return;
    if (m_nMultisampleType != D3DMULTISAMPLE_NONE) {
        DWORD levels = 0;
        bool ok = g_pD3D && SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, m_nColorFormat, FALSE,
                                                                         m_nMultisampleType, &levels));
        if (ok) {
            if (levels && m_nMultisampleQuality > levels - 1) m_nMultisampleQuality = levels - 1;
            if (m_nDepthFormat != D3DFMT_UNKNOWN)
                ok = SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, m_nDepthFormat, FALSE,
                                                                  m_nMultisampleType, &levels));
        }
        if (!ok) {
            m_nMultisampleType = D3DMULTISAMPLE_NONE;
            m_nMultisampleQuality = 0;
        }
    }
    // The pixel buffer lost its surface with the device: it is made again first.
    m_pPixelBuffer->CreateSurface();
    m_pColorSurface = m_pPixelBuffer->GetSurface();
    m_pColorSurface->AddRef();
    if (m_nMultisampleType != D3DMULTISAMPLE_NONE &&
        FAILED(Device()->CreateRenderTarget(UINT(m_nWidth), UINT(m_nHeight), m_nColorFormat, m_nMultisampleType,
                                            m_nMultisampleQuality, FALSE, &m_pMultisampled, nullptr))) {
        m_pMultisampled = nullptr;
        m_nMultisampleType = D3DMULTISAMPLE_NONE;
        m_nMultisampleQuality = 0;
    }
    if (m_nDepthFormat != D3DFMT_UNKNOWN) {
        const HRESULT hr =
            Device()->CreateDepthStencilSurface(UINT(m_nWidth), UINT(m_nHeight), m_nDepthFormat, m_nMultisampleType,
                                                m_nMultisampleQuality, TRUE, &m_pDepthSurface, nullptr);
        if (FAILED(hr)) {
            m_pDepthSurface = nullptr;
            ReleaseDeviceObjects();
            DxError::_Raise(hr);
        }
    }
    m_bDirty = true;
}

void RenderBuffer::ReleaseDeviceObjects()
{
    Release(m_pMultisampled);
    ReleaseSurfaces();
}

void RenderBuffer::Update(bool force)
{
    NotifyPreUpdate();
    RenderTarget::Update(force);
    if (m_nMultisampleType != D3DMULTISAMPLE_NONE) {
        if (g_pRenderSystem && g_pRenderSystem->IsDeviceLost()) return;
        if (m_pMultisampled && m_pColorSurface)
            ThrowIfFailed(Device()->StretchRect(m_pMultisampled, nullptr, m_pColorSurface, nullptr, D3DTEXF_NONE));
    }
    NotifyPostUpdate();
}

} // namespace dx
