#pragma once
// BMP files built by the tests: known size and pixels.
#include <cstdint>
#include <functional>
#include <string>

namespace test_support {

// A bottom-up 24-bit BMP file; pixel(x, y) gives 0xRRGGBB with y = 0 the top row.
std::string Bmp24(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel);
// The same pixels as a plain grey ramp.
std::string Bmp24(int32_t width, int32_t height);

} // namespace test_support
