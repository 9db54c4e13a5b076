#pragma once
// Reading a render target's pixels back for the off-screen checks.
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/SurfaceLock.h"

#include <cstdint>
#include <vector>

namespace test_scene {

// The pixels of a target, row by row.
inline std::vector<uint32_t> ReadBack(dx::RenderBuffer& target, int w, int h)
{
    util::ref_ptr<dx::PixelBuffer2D> copy = new dx::PixelBuffer2D(w, h, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    copy->BlitFrom(target.GetPixelBuffer(), 0);
    auto lock = copy->Lock(D3DLOCK_READONLY);
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = static_cast<const uint32_t*>(lock->GetBits())[y * lock->GetPitch() / 4 + x];
    return pixels;
}

} // namespace test_scene
