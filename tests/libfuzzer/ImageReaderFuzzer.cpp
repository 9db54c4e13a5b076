// libFuzzer entry for the image readers of the 3D helper library: each input
// is decoded as a file would be (BMP, PNG, JPEG, TGA or DDS by its first
// bytes), and a decoded image is converted level by level as a texture load
// would. D3DXERR_INVALIDDATA is the readers' answer to a bad file; every
// sanitizer report is a finding, and so is an image that claims more pixels
// than it holds.
#include "platform/d3d/ImageFile.h"
#include "platform/d3d/PixelFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    d3d::ImageData image;
    if (FAILED(d3d::DecodeImage(data, size, &image, false))) {
        if (!image.levels.empty()) std::abort();
        return 0;
    }
    if (image.levels.size() != size_t(image.Faces()) * image.info.MipLevels) std::abort();
    for (const d3d::ImageLevel& level : image.levels) {
        if (level.bytes.size() < size_t(level.slicePitch) * level.depth) std::abort();
        const uint32_t w = std::max(1u, level.width / 2), h = std::max(1u, level.height / 2);
        std::vector<uint8_t> out(size_t(w) * h * 4);
        d3d::ConvertImage(level.bytes.data(), image.info.Format, level.pitch, level.width, level.height, out.data(),
                          D3DFMT_A8R8G8B8, w * 4, w, h, 5, 0);
    }
    return 0;
}
