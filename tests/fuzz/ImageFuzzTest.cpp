// The image readers of the 3D layer fed damaged copies of small valid files
// of every kind: each is read whole or refused with nothing kept, and what is
// read holds as many bytes as its levels claim and makes a texture on the
// recording device.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/d3d/D3DX9Tex.h"
#include "platform/d3d/ImageFile.h"
#include "platform/d3d/RecordingDevice.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(Fuzz, ImageFiles)
{
    test_support::TempFolder dir;
    const auto pixel = [](uint32_t x, uint32_t y) { return 0x80000000u | ((x * 0x10305u) ^ (y * 0x70301u)); };
    test_support::DdsShape chain;
    chain.width = chain.height = 8;
    chain.mips = 4;
    test_support::DdsShape cube;
    cube.faces = 6;
    cube.mips = 2;
    const std::vector<std::string> valid = {
        test_support::Bmp24(5, 3),        test_support::Png(6, 4, true, pixel), test_support::Jpeg(8, 8, pixel),
        test_support::Tga32(3, 5, pixel), test_support::Dds(chain, pixel),      test_support::Dds(cube, pixel),
    };
    d3d::ComPtr<d3d::RecordingDevice> device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    const auto check = [&](const std::string& bytes) -> std::string {
        d3d::ImageData image;
        const HRESULT hr =
            d3d::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, false);
        if (FAILED(hr)) {
            if (hr != D3DXERR_INVALIDDATA) return "refused with another code";
            return image.levels.empty() ? "" : "levels kept after a refusal";
        }
        if (image.levels.size() != size_t(image.Faces()) * image.info.MipLevels) return "level count";
        for (const d3d::ImageLevel& level : image.levels)
            if (level.bytes.size() < size_t(level.slicePitch) * level.depth) return "level shorter than it claims";
        // Only small images go on to make a texture, so that a lying header
        // the reader accepted cannot make the case slow.
        if (uint64_t(image.info.Width) * image.info.Height > (1u << 16)) return "";
        test_support::WriteFile(dir.Path("case.img"), bytes);
        const size_t live = device->LiveResources();
        {
            d3d::ComPtr<IDirect3DTexture9> texture;
            d3d::ComPtr<IDirect3DCubeTexture9> cubeTexture;
            d3d::ComPtr<IDirect3DVolumeTexture9> volumeTexture;
            const std::wstring path = dir.Wide("case.img");
            HRESULT made;
            if (image.info.ResourceType == D3DRTYPE_CUBETEXTURE)
                made = D3DXCreateCubeTextureFromFileExW(device.get(), path.c_str(), 0, 0, 0, D3DFMT_UNKNOWN,
                                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                        nullptr, cubeTexture.Out());
            else if (image.info.ResourceType == D3DRTYPE_VOLUMETEXTURE)
                made = D3DXCreateVolumeTextureFromFileExW(device.get(), path.c_str(), 0, 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                          nullptr, volumeTexture.Out());
            else
                made = D3DXCreateTextureFromFileExW(device.get(), path.c_str(), 0, 0, 0, 0, D3DFMT_UNKNOWN,
                                                    D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                    texture.Out());
            // Compressed blocks are kept, never converted; a format the device lacks is its answer.
            if (FAILED(made) && made != E_NOTIMPL && made != D3DERR_NOTAVAILABLE) return "no texture from a read image";
        }
        return device->LiveResources() == live ? "" : "a texture left behind";
    };
    fuzz::Run("image files", valid, check, fuzz::SettingsFor(1000));
}

} // namespace
