/*
 * Creates, loads, releases and rebuilds Direct3D textures, with the shared steps in the base and
 * the two-dimensional kind built on them. LoadImpl and CreateDeviceObjects both fit format, usage
 * and mip levels to the device, create the object, then let ReadBack copy the real size, format
 * and level count into the members. The base pointer and the level count describe a live texture
 * only between ReadBack and ReleaseDeviceObjects. The requested values outlive a release, so a
 * default-pool texture can be made again after a device reset.
 */
#include "program/scene/Texture.h"

#include "platform/d3d/D3D9States.h"
#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/PixelFormats.h"

namespace dx {

namespace {

IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

bool IsPowerOfTwo(UINT n)
{
    // Clearing the lowest set bit leaves nothing only for a power of two: 64 & 63 is 0, but 640 &
    // 639 is 512. Zero is ruled out first.
    return n && !(n & (n - 1));
}

} // namespace

Texture::~Texture() = default;

void Texture::OnDeviceLost()
{
    if (m_nPool != D3DPOOL_DEFAULT) return;
    // UnloadImpl is called rather than Unload, so the use count stays as it was and OnDeviceReset
    // can tell by it whether the contents must come back.
    if (GetUseCount() > 0)
        UnloadImpl();
    else
        ReleaseDeviceObjects();
}

void Texture::OnDeviceReset()
{
    if (m_nPool != D3DPOOL_DEFAULT) return;
    if (GetUseCount() > 0) {
        // A loader refills a texture it made; without one the contents come from LoadImpl. An
        // unused texture gets only its empty device objects.
        if (GetLoader())
            GetLoader()->LoadResource(this, false);
        else
            LoadImpl();
    } else {
        CreateDeviceObjects();
    }
}

void Texture::UnloadImpl()
{
    if (m_pD3DTexture) ReleaseDeviceObjects();
}

void Texture::ReleaseDeviceObjects()
{
    // This pointer carries no reference, so it is just cleared; Texture2D releases its own
    // reference before calling here.
    m_pD3DTexture = nullptr;
    m_nLevelCount = 0;
    m_nFormat = D3DFMT_UNKNOWN;
}

uint32_t Texture::SetFileName(const std::wstring& fileName)
{
    Unload();
    m_strFileName = fileName;
    return Load();
}

void Texture::EnsureCreated()
{
    if (!m_pD3DTexture) CreateDeviceObjects();
}

PixelBuffer2D* Texture::MakeBuffer(uint32_t)
{
    return nullptr;
}

util::ref_ptr<PixelBuffer2D> Texture::GetBuffer(uint32_t index)
{
    // The level count is 0 while no texture exists, so every index then gives null.
    if (index >= m_nLevelCount) return nullptr;
    if (m_PixelBuffers.size() != m_nLevelCount) m_PixelBuffers.resize(m_nLevelCount, nullptr);
    if (PixelBuffer2D* existing = m_PixelBuffers[index]) return existing;
    return MakeBuffer(index);
}

void Texture::ChooseWorkingFormat(D3DFORMAT sourceFormat)
{
    // An explicit request wins over the source format and the preferred depths. The L8 to A8 swap
    // below applies to either outcome.
    m_nWorkingFormat = m_nRequestedFormat != D3DFMT_UNKNOWN
                           ? m_nRequestedFormat
                           : ConvertFormatDepth(sourceFormat, m_nIntegerDepth, m_nFloatDepth);
    if (m_bLuminanceAsAlpha && m_nWorkingFormat == D3DFMT_L8) m_nWorkingFormat = D3DFMT_A8;
}

void Texture::ReadImageInfo(const std::wstring& file, D3DRESOURCETYPE type, HRESULT refusal, D3DXIMAGE_INFO& info)
{
    ThrowIfFailed(D3DXGetImageInfoFromFileW(file.c_str(), &info));
    if (info.ResourceType != type) DxError::_Raise(refusal);
}

void Texture::DropUnsupportedDynamicUsage(D3DRESOURCETYPE type)
{
    // The device is asked about the working format, so that has to be settled first. Without
    // device information the dynamic flag is dropped as well.
    if ((m_nUsage & D3DUSAGE_DYNAMIC) &&
        !(g_pDeviceInfo &&
          g_pDeviceInfo->CanCreateDynamicTexture(type, (m_nUsage & D3DUSAGE_RENDERTARGET) != 0, m_nWorkingFormat)))
        m_nUsage &= ~D3DUSAGE_DYNAMIC;
}

void Texture::FitMipLevels(D3DRESOURCETYPE type)
{
    // A single level needs no device support, so the request stands as it is.
    if (m_nMipLevels == 1) return;
    const DWORD textureCaps = g_pDeviceInfo ? g_pDeviceInfo->m_Caps.TextureCaps : 0;
    if (!(textureCaps & D3DPTEXTURECAPS_MIPMAP)) {
        m_nMipLevels = 1;
    } else if (m_nUsage & D3DUSAGE_AUTOGENMIPMAP) {
        // If the device can generate the chain, 0 asks for all levels; if not, only the flag goes
        // and the requested count stays.
        if (g_pDeviceInfo && g_pDeviceInfo->CanAutoGenMipmaps(type, m_nUsage, m_nWorkingFormat))
            m_nMipLevels = 0;
        else
            m_nUsage &= ~D3DUSAGE_AUTOGENMIPMAP;
    }
}

Texture2D::~Texture2D()
{
    if (m_pTexture) m_pTexture->Release();
}

PixelBuffer2D* Texture2D::MakeBuffer(uint32_t index)
{
    return new PixelBuffer2D(this, index);
}

void Texture2D::ApplyRequirements()
{
    // The order matters: D3DX may replace the chosen format with one the device supports, and the
    // usage and mip checks must ask about that final format. The results are written to the
    // members, so a later rebuild starts from the adjusted values.
    ChooseWorkingFormat(m_nWorkingFormat);
    ThrowIfFailed(D3DXCheckTextureRequirements(Device(), nullptr, nullptr, nullptr, 0, &m_nWorkingFormat, m_nPool));
    DropUnsupportedDynamicUsage(D3DRTYPE_TEXTURE);
    FitMipLevels(D3DRTYPE_TEXTURE);
}

void Texture2D::CreateDeviceObjects()
{
    if (m_pTexture) return;
    ApplyRequirements();
    if (m_nRequestedWidth == 0) m_nRequestedWidth = 1;
    if (m_nRequestedHeight == 0) m_nRequestedHeight = 1;
    if (!IsPowerOfTwo(m_nRequestedWidth) || !IsPowerOfTwo(m_nRequestedHeight)) m_nUsage &= ~D3DUSAGE_AUTOGENMIPMAP;
    IDirect3DTexture9* texture = nullptr;
    ThrowIfFailed(D3DXCreateTexture(Device(), m_nRequestedWidth, m_nRequestedHeight, m_nMipLevels, m_nUsage,
                                    m_nWorkingFormat, m_nPool, &texture));
    m_pTexture = texture;
    ReadBack();
}

void Texture2D::LoadImpl()
{
    if (m_pTexture) return;
    D3DXIMAGE_INFO info{};
    ReadImageInfo(m_strFileName, D3DRTYPE_TEXTURE, D3DERR_WRONGTEXTUREFORMAT, info);
    m_nRequestedWidth = info.Width;
    m_nRequestedHeight = info.Height;
    m_nWorkingFormat = info.Format;
    // Levels stored in the file are kept in preference to generated ones, so the generation flag
    // goes before FitMipLevels sees it.
    if (info.MipLevels > 1) {
        m_nMipLevels = info.MipLevels;
        m_nUsage &= ~D3DUSAGE_AUTOGENMIPMAP;
    }
    ApplyRequirements();
    IDirect3DTexture9* texture = nullptr;
    // A file texture is made without usage, whatever was asked.
    ThrowIfFailed(D3DXCreateTextureFromFileExW(Device(), m_strFileName.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                               m_nMipLevels, 0, m_nWorkingFormat, m_nPool, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, &info, nullptr, &texture));
    m_pTexture = texture;
    ReadBack();
}

void Texture2D::ReadBack()
{
    // The base pointer is set before the query so that a failure can go through the normal
    // release, which drops the reference and clears both pointers before raising.
    m_pD3DTexture = m_pTexture;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = m_pTexture->GetLevelDesc(0, &desc);
    if (FAILED(hr)) {
        ReleaseDeviceObjects();
        DxError::_Raise(hr);
    }
    // The size is read from the created object because D3DX rounds default file sizes up to powers
    // of two: a 100 by 60 image becomes 128 by 64, with texel steps of 1/128 and 1/64.
    m_nWidth = desc.Width;
    m_nHeight = desc.Height;
    m_nFormat = desc.Format;
    m_fTexelWidth = m_nWidth ? 1.0f / float(m_nWidth) : 1.0f;
    m_fTexelHeight = m_nHeight ? 1.0f / float(m_nHeight) : 1.0f;
    m_nLevelCount = m_pTexture->GetLevelCount();
    // The filter is a wish: a device that cannot take it still has a usable texture.
    if ((m_nUsage & D3DUSAGE_AUTOGENMIPMAP) && g_pDeviceInfo)
        m_pTexture->SetAutoGenFilterType(g_pDeviceInfo->GetBestMinFilter(D3DRTYPE_TEXTURE));
}

void Texture2D::ReleaseDeviceObjects()
{
    m_nWidth = m_nHeight = 0;
    m_fTexelWidth = m_fTexelHeight = 1.0f;
    if (m_pTexture) m_pTexture->Release();
    // LoadImpl and CreateDeviceObjects return at once while this is set, so clearing it is what
    // allows the next creation.
    m_pTexture = nullptr;
    Texture::ReleaseDeviceObjects();
}

} // namespace dx
