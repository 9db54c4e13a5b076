// Pictures of the drawing becoming textures of the 3D view on the EGL
// device: a 6000 × 4000 24-bit photograph reduced to a 4096 × 4096 texture
// and uploaded. Beside it in the same run, a plain loop that samples the
// same picture into 4096 × 4096 32-bit texels (the least any upload does).
#include "platform/d3d/GLDevice.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/TextureManager.h"
#include "program/render3d/Texture.h"
#include "rastex/Dib.h"
#include "rastex/Geometry.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int32_t kWidth = 6000, kHeight = 4000;
constexpr int32_t kSide = 4096;
constexpr int64_t kPictureBytes = int64_t(kWidth) * kHeight * 3;

// A photograph-like picture: smooth gradients with some texture.
HDIB MakePhoto()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            p[2] = uint8_t((x ^ y) & 0xFF);
        }
    return CreateDib24(kWidth, kHeight, rgb.data());
}

struct Photo {
    HDIB dib = MakePhoto();
    ~Photo() { fw::GlobalFree(dib); }
};

void BM_PictureTextureEGL(benchmark::State& state)
{
    d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) {
        state.SkipWithError("no EGL device");
        return;
    }
    {
        dx::HardwareBufferManager registry;
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::TextureManager textures;
        Photo photo;
        for (auto _ : state) {
            refact::Texture texture;
            if (!texture.InitFromDIB(photo.dib, false, nullptr, 0)) {
                state.SkipWithError("no texture");
                break;
            }
            benchmark::DoNotOptimize(texture.GetD3DTexture());
            if (texture.m_nTextureWidth != kSide || texture.m_nTextureHeight != kSide) {
                state.SkipWithError("not 4096 x 4096");
                break;
            }
        }
        state.SetBytesProcessed(state.iterations() * kPictureBytes);
        dx::g_pHardwareBuffers = nullptr;
    }
    dx::ReleaseDirect3D(list);
}
BENCHMARK(BM_PictureTextureEGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's reduction alone, the larger part of the texture's work.
void BM_PictureResizeOnly(benchmark::State& state)
{
    Photo photo;
    for (auto _ : state) {
        HDIB resized = ResizeDIB(photo.dib, kSide, kSide, 0);
        benchmark::DoNotOptimize(resized);
        fw::GlobalFree(resized);
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
}
BENCHMARK(BM_PictureResizeOnly)->Unit(benchmark::kMillisecond);

void BM_PictureTexturePlainLoop(benchmark::State& state)
{
    Photo photo;
    std::vector<uint32_t> texels(size_t(kSide) * kSide);
    const size_t stride = (size_t(kWidth) * 24 + 31) / 32 * 4;
    for (auto _ : state) {
        fw::GlobalLockScope lock(photo.dib);
        const uint8_t* bits = lock.bytes() + sizeof(BITMAPINFOHEADER);
        for (int32_t y = 0; y < kSide; ++y) {
            const uint8_t* row = bits + size_t(kHeight - 1 - int64_t(y) * kHeight / kSide) * stride;
            uint32_t* out = &texels[size_t(y) * kSide];
            for (int32_t x = 0; x < kSide; ++x) {
                const uint8_t* p = row + size_t(int64_t(x) * kWidth / kSide) * 3;
                out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
}
BENCHMARK(BM_PictureTexturePlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
