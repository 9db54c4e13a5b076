/*
 * Creates a cube texture either from up to six face images or from an image file. LoadImpl takes
 * the face images if one is set and otherwise the file; each way settles format, usage and mip
 * levels through ApplyRequirements before the device texture is made. ReadBack then records what
 * the device really gave, and GetBuffer relies on that level count. A non-null m_pTexture marks
 * the texture as made, so LoadImpl and CreateDeviceObjects return early until ReleaseDeviceObjects
 * clears it.
 */
#include "program/scene/CubeTexture.h"

#include "platform/d3d/D3D9States.h"
#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/SurfaceLock.h"

namespace dx {

namespace {

IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

bool IsPowerOfTwo(UINT n)
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
    // Zero itself is rejected first.
    return n && !(n & (n - 1));
}

} // namespace

CubeFaceImage::CubeFaceImage(IDirect3DSurface9* surface, UINT width, UINT height, D3DFORMAT format)
    : m_pSurface(surface), m_nWidth(width), m_nHeight(height), m_nFormat(format)
{
    if (m_pSurface) m_pSurface->AddRef();
}

CubeFaceImage::~CubeFaceImage()
{
    if (m_pSurface) m_pSurface->Release();
}

CubeTexture::~CubeTexture()
{
    if (m_pTexture) m_pTexture->Release();
}

void CubeTexture::SetFaceImage(uint32_t face, CubeFaceImage* image)
{
    if (face >= 6) DxError::_Raise(D3DERR_INVALIDCALL);
    m_FaceImages[face] = image;
}

util::ref_ptr<PixelBuffer2D> CubeTexture::GetBuffer(uint32_t face, uint32_t level)
{
    if (level >= m_nLevelCount || face >= 6) return nullptr;
    const size_t size = size_t(6) * m_nLevelCount;
    if (m_PixelBuffers.size() != size) m_PixelBuffers.resize(size, nullptr);
    // Buffers lie face by face, each face holding all its levels: with 4 levels, face 2 at level 1
    // is slot 9. A changed level count would move every slot, which is why the table size is
    // checked first.
    const size_t index = size_t(face) * m_nLevelCount + level;
    if (PixelBuffer2D* existing = m_PixelBuffers[index]) return existing;
    return new PixelBuffer2D(this, face, level);
}

void CubeTexture::ApplyRequirements()
{
    ChooseWorkingFormat(m_nWorkingFormat);
    // The null size and mip arguments leave those alone, so this check adjusts only the working
    // format.
    ThrowIfFailed(D3DXCheckCubeTextureRequirements(Device(), nullptr, nullptr, 0, &m_nWorkingFormat, m_nPool));
    DropUnsupportedDynamicUsage(D3DRTYPE_CUBETEXTURE);
    FitMipLevels(D3DRTYPE_CUBETEXTURE);
}

void CubeTexture::LoadImpl()
{
    if (m_pTexture) return;
    const CubeFaceImage* first = nullptr;
    for (const auto& image : m_FaceImages)
        if (image && !first) first = image.get();
    // One face image is enough to bypass the file. An image without a surface still supplies size
    // and format here, though its face is skipped in the upload below.
    if (first) {
        m_nRequestedEdge = first->m_nWidth;
        m_nWorkingFormat = first->m_nFormat;
        CreateDeviceObjects();
        try {
            for (uint32_t face = 0; face < 6; ++face) {
                const CubeFaceImage* image = m_FaceImages[face].get();
                if (!image || !image->m_pSurface) continue;
                const RECT whole{0, 0, LONG(image->m_nWidth), LONG(image->m_nHeight)};
                SurfaceLock lock(image->m_pSurface, image->m_nFormat, whole, D3DLOCK_READONLY, true);
                MemoryImage memory;
                memory.m_Rect = whole;
                memory.m_nPitch = lock.GetPitch();
                memory.m_pBits = lock.GetBits();
                memory.m_nFormat = image->m_nFormat;
                // Only level 0 is filled, and the filter asks for no scaling, so a face image
                // should match the first one's size.
                GetBuffer(face, 0)->LoadFromMemory(memory, D3DX_FILTER_NONE);
            }
        } catch (...) {
            // Without this release, m_pTexture would stay set and the next load would return early
            // with some faces unfilled.
            ReleaseDeviceObjects();
            throw;
        }
        return;
    }
    D3DXIMAGE_INFO info{};
    ReadImageInfo(m_strFileName, D3DRTYPE_CUBETEXTURE, D3DERR_INVALIDCALL, info);
    m_nRequestedEdge = info.Width;
    m_nWorkingFormat = info.Format;
    if (info.MipLevels > 1) {
        m_nMipLevels = info.MipLevels;
        // The file brings its own mip chain, so the device must not generate one over it.
        m_nUsage &= ~D3DUSAGE_AUTOGENMIPMAP;
    }
    ApplyRequirements();
    IDirect3DCubeTexture9* texture = nullptr;
    ThrowIfFailed(D3DXCreateCubeTextureFromFileExW(Device(), m_strFileName.c_str(), D3DX_DEFAULT, m_nMipLevels,
                                                   m_nUsage, m_nWorkingFormat, m_nPool, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   nullptr, nullptr, &texture));
    m_pTexture = texture;
    ReadBack();
}

void CubeTexture::CreateDeviceObjects()
{
    if (m_pTexture) return;
    ApplyRequirements();
    if (m_nRequestedEdge == 0) m_nRequestedEdge = 1;
    if (!IsPowerOfTwo(m_nRequestedEdge)) m_nUsage &= ~D3DUSAGE_AUTOGENMIPMAP;
    IDirect3DCubeTexture9* texture = nullptr;
    ThrowIfFailed(
        D3DXCreateCubeTexture(Device(), m_nRequestedEdge, m_nMipLevels, m_nUsage, m_nWorkingFormat, m_nPool, &texture));
    m_pTexture = texture;
    ReadBack();
}

void CubeTexture::ReadBack()
{
    m_pD3DTexture = m_pTexture;
    D3DSURFACE_DESC desc{};
    const HRESULT hr = m_pTexture->GetLevelDesc(0, &desc);
    if (FAILED(hr)) {
        // Releasing before raising keeps a texture whose description failed from passing as
        // loaded.
        ReleaseDeviceObjects();
        DxError::_Raise(hr);
    }
    // The real edge and format may differ from those requested, as D3DX can adjust both.
    m_nEdge = desc.Width;
    m_nFormat = desc.Format;
    m_nLevelCount = m_pTexture->GetLevelCount();
    if ((m_nUsage & D3DUSAGE_AUTOGENMIPMAP) && g_pDeviceInfo)
        m_pTexture->SetAutoGenFilterType(g_pDeviceInfo->GetBestMinFilter(D3DRTYPE_CUBETEXTURE));
}

void CubeTexture::ReleaseDeviceObjects()
{
    m_nEdge = 0;
    if (m_pTexture) m_pTexture->Release();
    m_pTexture = nullptr;
    Texture::ReleaseDeviceObjects();
}

} // namespace dx
