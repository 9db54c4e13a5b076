/*
 * Creates volume textures through D3DX, either from an image file or empty at a requested size.
 * Both paths pass through ApplyRequirements before creation and ReadBack after it, and both do
 * nothing while a texture already exists. ReleaseDeviceObjects drops the one reference and then
 * lets the base class clear its borrowed pointer.
 */
#include "program/scene/Texture3D.h"

#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"

namespace dx {

namespace {

IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

} // namespace

Texture3D::~Texture3D()
{
    if (m_pTexture) m_pTexture->Release();
}

void Texture3D::ApplyRequirements()
{
    // The format passed in is the file's on the loading path, or whatever an earlier pass left on
    // the creating path. The usage check follows the D3DX call because that call may change the
    // format.
    ChooseWorkingFormat(m_nWorkingFormat);
    ThrowIfFailed(D3DXCheckVolumeTextureRequirements(Device(), nullptr, nullptr, nullptr, nullptr, 0, &m_nWorkingFormat,
                                                     m_nPool));
    DropUnsupportedDynamicUsage(D3DRTYPE_VOLUMETEXTURE);
}

void Texture3D::LoadImpl()
{
    if (m_pTexture) return;
    D3DXIMAGE_INFO info{};
    ReadImageInfo(m_strFileName, D3DRTYPE_VOLUMETEXTURE, D3DERR_INVALIDCALL, info);
    m_nRequestedWidth = info.Width;
    m_nRequestedHeight = info.Height;
    m_nRequestedDepth = info.Depth;
    m_nWorkingFormat = info.Format;
    // A file with one level leaves the requested mip count alone; one with more replaces it.
    if (info.MipLevels > 1) m_nMipLevels = info.MipLevels;
    ApplyRequirements();
    IDirect3DVolumeTexture9* texture = nullptr;
    ThrowIfFailed(D3DXCreateVolumeTextureFromFileExW(Device(), m_strFileName.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                     D3DX_DEFAULT, m_nMipLevels, m_nUsage, m_nWorkingFormat, m_nPool,
                                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
    m_pTexture = texture;
    ReadBack();
}

void Texture3D::CreateDeviceObjects()
{
    if (m_pTexture) return;
    ApplyRequirements();
    // A zero extent would describe no volume, so a request of 0 by 16 by 16 becomes 1 by 16 by 16,
    // and the change stays in the members.
    if (m_nRequestedWidth == 0) m_nRequestedWidth = 1;
    if (m_nRequestedHeight == 0) m_nRequestedHeight = 1;
    if (m_nRequestedDepth == 0) m_nRequestedDepth = 1;
    IDirect3DVolumeTexture9* texture = nullptr;
    ThrowIfFailed(D3DXCreateVolumeTexture(Device(), m_nRequestedWidth, m_nRequestedHeight, m_nRequestedDepth,
                                          m_nMipLevels, m_nUsage, m_nWorkingFormat, m_nPool, &texture));
    m_pTexture = texture;
    ReadBack();
}

void Texture3D::ReadBack()
{
    m_pD3DTexture = m_pTexture;
    D3DVOLUME_DESC desc{};
    const HRESULT hr = m_pTexture->GetLevelDesc(0, &desc);
    if (FAILED(hr)) {
        // The error code is already saved, so the release can undo the half-finished state before
        // it is raised.
        ReleaseDeviceObjects();
        DxError::_Raise(hr);
    }
    m_nWidth = desc.Width;
    m_nHeight = desc.Height;
    m_nDepth = desc.Depth;
    m_nFormat = desc.Format;
    m_nLevelCount = m_pTexture->GetLevelCount();
}

void Texture3D::ReleaseDeviceObjects()
{
    m_nWidth = m_nHeight = m_nDepth = 0;
    if (m_pTexture) m_pTexture->Release();
    m_pTexture = nullptr;
    Texture::ReleaseDeviceObjects();
}

} // namespace dx
