#pragma once
// A picture made into a texture of the 3D device. The library reads the
// sizes and scales directly; only the program's device knows the texture.
#include "platform/d3d/D3D9.h"

#include <cstdint>

namespace Zeichna {

class CDXTexture {
public:
    virtual ~CDXTexture() = default;

    // The device's texture; null when there is none.
    virtual IDirect3DBaseTexture9* GetD3DTexture() = 0;

    // The picture as it lies in the texture, and the texture itself [pixels].
    int32_t m_nImageWidth = 1;
    int32_t m_nImageHeight = 1;
    int32_t m_nTextureWidth = 1;
    int32_t m_nTextureHeight = 1;
    // The part of the texture the picture covers: picture coordinates 0..1 are multiplied by these.
    float m_fScaleU = 1.0f;
    float m_fScaleV = 1.0f;
};

} // namespace Zeichna
