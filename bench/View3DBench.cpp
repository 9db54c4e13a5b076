// Pictures of the drawing becoming textures of the 3D view on the EGL
// device: a 6000 × 4000 24-bit photograph reduced to a 4096 × 4096 texture
// and uploaded. Beside it in the same run, a plain loop that samples the
// same picture into 4096 × 4096 32-bit texels (the least any upload does).
// And the status panel filled for 32 vehicles, every line changing each
// frame, beside a plain loop that formats the same lines.
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/Profile.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "program/model/render3d/Texture.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Camera.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/Label.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/StatusOverlay.h"
#include "rastex/Dib.h"
#include "rastex/Geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Times two jobs of the 3D view, turning a large picture into a texture and refreshing the status
// panel, each against a plain loop with the same input. MakePhoto supplies the picture and
// MakeVehicles the records; both run before the timed loops. The benches that need a device first
// create it and then, in an inner block, the managers that depend on it, so that these are gone
// before ReleaseDirect3D runs. Global pointers to locals are cleared before the locals end. The
// picture benches report bytes of the source picture, which makes their rates comparable.
constexpr int32_t kWidth = 6000, kHeight = 4000;
constexpr int32_t kSide = 4096;
// Held in 64 bits because it is multiplied by the iteration count: at 72,000,000 bytes a picture,
// 30 passes already exceed a 32-bit int.
constexpr int64_t kPictureBytes = int64_t(kWidth) * kHeight * 3;

// A photograph-like picture: smooth gradients with some texture.
HDIB MakePhoto()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            // The two gradients run from 0 to 254, across the width and down the height.
            p[0] = uint8_t(x * 255 / kWidth);
            p[1] = uint8_t(y * 255 / kHeight);
            // Changes from pixel to pixel, which gives the fine texture on top of the gradients.
            p[2] = uint8_t((x ^ y) & 0xFF);
        }
    return CreateDib24(kWidth, kHeight, rgb.data());
}

// Owns the picture's handle and frees it when the bench ends, also on an early exit. It must not
// be copied, as two owners would free the same handle.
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
        // The registry has to exist, and the global has to point to it, before the render system
        // and the texture manager are made.
        dx::HardwareBufferManager registry;
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::TextureManager textures;
        Photo photo;
        for (auto _ : state) {
            // Made and destroyed in each pass, so textures do not pile up on the device, and the
            // release counts as part of the time.
            refact::Texture texture;
            if (!texture.InitFromDIB(photo.dib, false, nullptr, 0)) {
                state.SkipWithError("no texture");
                // SkipWithError does not leave the loop by itself, so the break is needed.
                break;
            }
            benchmark::DoNotOptimize(texture.GetD3DTexture());
            // Guards the comparison: with any other size the plain loop would fill a different
            // number of texels.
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
// Wall time is used because work done outside the calling thread, such as in the driver, would not
// show in its CPU time.
BENCHMARK(BM_PictureTextureEGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's reduction alone, the larger part of the texture's work.
void BM_PictureResizeOnly(benchmark::State& state)
{
    Photo photo;
    for (auto _ : state) {
        HDIB resized = ResizeDIB(photo.dib, kSide, kSide, 0);
        benchmark::DoNotOptimize(resized);
        // Freed within the pass, or every iteration would keep another picture of 4096 × 4096
        // pixels in memory.
        fw::GlobalFree(resized);
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
}
BENCHMARK(BM_PictureResizeOnly)->Unit(benchmark::kMillisecond);

void BM_PictureTexturePlainLoop(benchmark::State& state)
{
    Photo photo;
    std::vector<uint32_t> texels(size_t(kSide) * kSide);
    // DIB rows are padded to a multiple of 4 bytes. Here 6000 pixels take exactly 18,000 bytes; a
    // width of 5 would need 15 and take 16.
    const size_t stride = (size_t(kWidth) * 24 + 31) / 32 * 4;
    for (auto _ : state) {
        fw::GlobalLockScope lock(photo.dib);
        // A 24-bit DIB has no colour table here, so the pixels follow the header directly.
        const uint8_t* bits = lock.bytes() + sizeof(BITMAPINFOHEADER);
        for (int32_t y = 0; y < kSide; ++y) {
            // The rows are stored bottom up: texel row 0 reads picture row 3999, and texel row
            // 4095 reads row 0. With 4000 rows for 4096, some rows are read twice.
            const uint8_t* row = bits + size_t(kHeight - 1 - int64_t(y) * kHeight / kSide) * stride;
            uint32_t* out = &texels[size_t(y) * kSide];
            for (int32_t x = 0; x < kSide; ++x) {
                // Picks the nearest column to the left without blending: x = 4095 gives column
                // 5998, so the read stays inside the row.
                const uint8_t* p = row + size_t(int64_t(x) * kWidth / kSide) * 3;
                // The DIB stores blue, green, red; the texel keeps blue in the lowest byte and
                // gets full alpha on top.
                out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetBytesProcessed(state.iterations() * kPictureBytes);
}
BENCHMARK(BM_PictureTexturePlainLoop)->Unit(benchmark::kMillisecond);

constexpr int kShownVehicles = 32;

// 32 vehicles, each with two records a second apart that differ in every
// shown value, so that the lines change between the two times asked for.
std::unique_ptr<CCar[]> MakeVehicles()
{
    // The returned array owns the cars, so it must outlive the raw pointers that the benches take
    // from it.
    auto cars = std::make_unique<CCar[]>(kShownVehicles);
    for (int i = 0; i < kShownVehicles; ++i)
        for (int k = 0; k < 2; ++k) {
            CDataSet* set = cars[i].CreateDataSet();
            // The times are 0 and 1, the values the panel bench asks for, and the records are
            // appended in that order.
            set->time = k;
            set->vel = {10.0 + i + k, 1.0, 0};
            set->acc = {-2.0 - k, 0.5 * i, 0};
            set->phi = {0.01 * k, 0, 0.1 * i};
            set->way = 20.0 * i + 13.0 * k;
            cars[i].AddDataSetAtEnd(set);
        }
    return cars;
}

void BM_StatusOverlay32Vehicles(benchmark::State& state)
{
    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    dx::AdapterList list;
    if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) {
        state.SkipWithError("no device");
        return;
    }
    {
        dx::HardwareBufferManager registry;
        // Both this pointer and the text factory are set before the objects that follow, and
        // cleared after the inner block with the panel has ended.
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::SetSceneTextFactory(&dx::TheEngineTextFactory());
        dx::RenderQueue queue;
        dx::ResourceGroupManager groups;
        dx::MaterialManager materials;
        dx::TextureManager textures;
        dx::FontManager fonts;
        dx::OverlayManager overlays;
        dx::SceneManager scene;
        dx::Camera camera;
        dx::Viewport viewport(&camera);
        C3DStatusTextOptions options;
        options.m_nTextPos = 3;
        options.m_bDispDist = 1;
        options.m_bDispAcc = 1;
        {
            // The panel gets a block of its own, so it is destroyed while the scene, the viewport
            // and the text factory are still there.
            C3DStatusOverlay status(options);
            status.CreateOverlays(scene, viewport);
            std::unique_ptr<CCar[]> cars = MakeVehicles();
            StatusOverlayInput input;
            input.pCars = cars.get();
            input.nCars = kShownVehicles;
            int frame = 0;
            for (auto _ : state) {
                // Switches between the two record times, 0 in the first pass and 1 in the second,
                // so that the panel cannot keep the text of the frame before.
                input.tEdit = (frame++ & 1) ? 1.0 : 0.0;
                status.UpdateStatusOverlay(input);
            }
            // Checked once after the loop, at no cost to the timing: a panel that left this label
            // empty would otherwise pass as a fast one.
            if (status.GetStatusLabel(129)->GetText().empty()) state.SkipWithError("not every line filled");
        }
        dx::SetSceneTextFactory(nullptr);
        dx::g_pHardwareBuffers = nullptr;
    }
    dx::ReleaseDirect3D(list);
    fw::SetAppProfile(nullptr);
}
BENCHMARK(BM_StatusOverlay32Vehicles)->Unit(benchmark::kMicrosecond);

// The same 128 lines from the same records, formatted and nothing else.
void BM_StatusLinesPlainLoop(benchmark::State& state)
{
    std::unique_ptr<CCar[]> cars = MakeVehicles();
    char lines[4 * kShownVehicles][64];
    int frame = 0;
    for (auto _ : state) {
        const CDataSet* set[kShownVehicles];
        for (int i = 0; i < kShownVehicles; ++i) {
            set[i] = cars[i].GetFirstPos();
            // The second record follows the first in the car's list. Odd frames take it, which
            // matches the times the panel bench asks for.
            if (frame & 1) set[i] = set[i]->next;
        }
        ++frame;
        for (int i = 0; i < kShownVehicles; ++i) {
            const CDataSet& d = *set[i];
            // Turns the acceleration by the angle phi.z into the vehicle's own axes. For i = 2 in
            // an even frame the acceleration is (-2, 1) and the angle 0.2, which gives a3x=-1.8
            // and a3y=1.4.
            const double c = std::cos(d.phi.z), s = std::sin(d.phi.z);
            std::snprintf(lines[4 * i], 64, "v%d=%.1lf [km/h]", i + 1, d.vel.Length() * Tensa::kMsToKmh);
            std::snprintf(lines[4 * i + 1], 64, "s%d=%.1lf [m]", i + 1, d.way);
            std::snprintf(lines[4 * i + 2], 64, "a%dx=%.1lf [m/s2]", i + 1, c * d.acc.x + s * d.acc.y);
            std::snprintf(lines[4 * i + 3], 64, "a%dy=%.1lf [m/s2]", i + 1, c * d.acc.y - s * d.acc.x);
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_StatusLinesPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
