#pragma once
// The engine's handle on one 2D surface: a level of a 2D texture, a face and
// level of a cube texture, or a surface of its own. It copies images between
// surfaces by the fastest path the device allows for their pools and formats.
#include "platform/d3d/D3D9.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/SurfaceLock.h"

#include <cstdint>
#include <memory>

namespace dx {

class CubeTexture;
class Texture2D;

// Pixels in memory to load from.
struct MemoryImage {
    RECT m_Rect{0, 0, 0, 0};
    int32_t m_nPitch = 0; // bytes
    const void* m_pBits = nullptr;
    D3DFORMAT m_nFormat = D3DFMT_UNKNOWN;
};

class PixelBuffer2D : public HardwareBuffer {
public:
    // A surface of its own: a render target with render-target usage, else
    // an off-screen plain surface in the pool.
    PixelBuffer2D(int32_t width, int32_t height, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    PixelBuffer2D(Texture2D* texture, uint32_t level);
    PixelBuffer2D(CubeTexture* texture, uint32_t face, uint32_t level);
    ~PixelBuffer2D() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
    void CreateDeviceObject() override { CreateSurface(); }
    void ReleaseDeviceObject() override { ReleaseSurface(); }

    void CreateSurface();
    void ReleaseSurface();
    // Empty rectangles copy nothing; filter is a D3DTEXTUREFILTERTYPE.
    void Blit(const RECT& destRect, PixelBuffer2D* source, const RECT& sourceRect, DWORD filter);
    void BlitFrom(PixelBuffer2D* source, DWORD filter);
    // filter is a D3DX filter.
    void LoadFromMemory(const MemoryImage& image, DWORD filter);
    std::unique_ptr<SurfaceLock> Lock(DWORD flags);

    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    D3DFORMAT GetFormat() const { return m_nFormat; }
    IDirect3DSurface9* GetSurface() const { return m_pSurface; }

private:
    void Construct();
    uint32_t Slot() const;
    void ClearSlot();

    int32_t m_nWidth = 0, m_nHeight = 0;
    D3DFORMAT m_nFormat = D3DFMT_UNKNOWN;
    IDirect3DSurface9* m_pSurface = nullptr; // one reference
    uint32_t m_nLevel = 0;
    uint32_t m_nFace = 0;
    uint32_t m_nSlot = 0; // in the owner's buffer list
    util::ref_ptr<Texture2D> m_pTexture;
    util::ref_ptr<CubeTexture> m_pCubeTexture;
};

} // namespace dx
