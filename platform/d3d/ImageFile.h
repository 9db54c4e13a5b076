#pragma once
// Image files read into memory: every size, count and offset is checked
// against the file before anything is allocated, and a file that is cut,
// lies or is of no known kind gives D3DXERR_INVALIDDATA with nothing kept.
#include "platform/d3d/D3DX9Tex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d {

struct ImageLevel {
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t pitch = 0;      // bytes per row (per row of blocks)
    uint32_t slicePitch = 0; // bytes per depth slice
    std::vector<uint8_t> bytes;
};

struct ImageData {
    D3DXIMAGE_INFO info{};
    // Face-major: levels[face * info.MipLevels + level]; six faces for cubes.
    std::vector<ImageLevel> levels;
    uint32_t Faces() const { return info.ResourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1; }
};

// The file's information, and with headerOnly false its pixels.
HRESULT DecodeImage(const uint8_t* data, size_t size, ImageData* out, bool headerOnly);
// HRESULT_FILE_NOT_FOUND when there is no such file; D3DXERR_INVALIDDATA for a folder.
HRESULT ReadImageFile(const std::wstring& path, ImageData* out, bool headerOnly);

// Converts (and scales with the filter) one image in memory into another.
HRESULT ConvertImage(const uint8_t* src, D3DFORMAT srcFormat, uint32_t srcPitch, uint32_t srcWidth, uint32_t srcHeight,
                     uint8_t* dst, D3DFORMAT dstFormat, uint32_t dstPitch, uint32_t dstWidth, uint32_t dstHeight,
                     DWORD filter, D3DCOLOR colorKey);

} // namespace d3d
