#pragma once
// Raw frames of a camera's colour sensor: 512 x 384 one-byte samples behind
// a Bayer pattern, made into 24-bit bitmaps with the white values and limits
// of "rastex32.ini" in the settings folder.
#include "rastex/Dib.h"

#include <cstdint>

extern "C" {

// A new 24-bit 512 x 384 bitmap of the frame file: interpolated, scaled by
// the white values, gamma applied and, with sharpen, sharpened; with raw
// view the samples as grey with those above and below the limits in red and
// blue. Null after a warning when the file cannot be read.
HDIB ReadBAY(const wchar_t* path, float gamma, int sharpen, int rawView);

} // extern "C"

namespace rastex {

constexpr int kBayerWidth = 512;
constexpr int kBayerHeight = 384;
constexpr uint64_t kBayerFrameBytes = uint64_t(kBayerWidth) * kBayerHeight;

// The sharpening weights ReadBAY gives the filter; they add up to 1.
extern const float kSharpenKernel[25];

// A new block holding only the frame's bitmap header; reads nothing.
HDIB ReadBAYInfo(int fd);

} // namespace rastex

// One frame's samples and interpolated channels, [row from the top][column].
struct BayerCell {
    int32_t blue, green, red;
};
extern BayerCell g_BayerGrid[rastex::kBayerHeight][rastex::kBayerWidth];
