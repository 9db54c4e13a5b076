#pragma once
// A render target off screen: its image lands in a pixel buffer, through a
// multisampled surface where the device offers one.
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderTarget.h"

namespace dx {

class RenderBuffer : public RenderTarget {
public:
    RenderBuffer(int32_t width, int32_t height, D3DFORMAT colour, D3DFORMAT depth, uint32_t priority);
    ~RenderBuffer() override;

    void Update(bool force) override;
    void CreateDeviceObjects() override;
    void ReleaseDeviceObjects() override;
    // The multisampled surface while there is one.
    IDirect3DSurface9* GetRenderSurface() const override;

    PixelBuffer2D* GetPixelBuffer() const { return m_pPixelBuffer.get(); }

private:
    util::ref_ptr<PixelBuffer2D> m_pPixelBuffer;
    IDirect3DSurface9* m_pMultisampled = nullptr; // one reference
};

} // namespace dx
