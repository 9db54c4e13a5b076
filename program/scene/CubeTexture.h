#pragma once
// Cube maps with six square faces, loaded from an image file, from face
// images, or made empty.
#include "program/scene/Texture.h"

#include <array>

namespace dx {

// An image for one face of a cube texture: its surface and what it holds.
struct CubeFaceImage : util::RefBase {
    CubeFaceImage(IDirect3DSurface9* surface, UINT width, UINT height, D3DFORMAT format);
    ~CubeFaceImage() override;
    CubeFaceImage(const CubeFaceImage&) = delete;
    CubeFaceImage& operator=(const CubeFaceImage&) = delete;
    util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }

    IDirect3DSurface9* m_pSurface; // one reference
    UINT m_nWidth, m_nHeight;
    D3DFORMAT m_nFormat;
};

class CubeTexture : public Texture {
public:
    CubeTexture(const NameKey& key, ResourceLoader* loader) : Texture(key, loader) {}
    ~CubeTexture() override;

    D3DRESOURCETYPE GetResourceType() const override { return D3DRTYPE_CUBETEXTURE; }
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;
    // The surface of a face's level; null at or beyond the level count.
    util::ref_ptr<PixelBuffer2D> GetBuffer(uint32_t face, uint32_t level);

    // Faces in the device's order +X, -X, +Y, -Y, +Z, -Z; a face without an
    // image stays as created. The first face's image gives size and format.
    void SetFaceImage(uint32_t face, CubeFaceImage* image);

    UINT GetEdgeLength() const { return m_nEdge; }
    IDirect3DCubeTexture9* GetD3DCubeTexture() const { return m_pTexture; }

    UINT m_nRequestedEdge = 0; // 0: 1

protected:
    void LoadImpl() override;

private:
    void ApplyRequirements();
    void ReadBack();

    UINT m_nEdge = 0;
    IDirect3DCubeTexture9* m_pTexture = nullptr; // one reference
    std::array<util::ref_ptr<CubeFaceImage>, 6> m_FaceImages;
};

} // namespace dx
