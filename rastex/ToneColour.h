#pragma once
// Hue, lightness, saturation, contrast and brightness of bitmaps and logical
// palettes. The Set functions change the given bitmap in place: the pixels of
// a 24-bit one, else its colour table. The Change functions leave the given
// palette as it was and return a new one that the caller deletes.
#include "platform/gdi/Gdi.h"
#include "rastex/Dib.h"
#include "rastex/Palette.h"

#include <cstdint>

extern "C" {

// Null after a 24-bit change, the same handle after a colour-table change,
// null on failure. Percentages: 100 changes nothing.
HDIB SetHLSValues(HDIB dib, double hue, double lightness, double saturation);
HDIB SetContrastAndBrithness(HDIB dib, double contrast, double brightness);
// Only the low byte of each threshold counts.
HDIB SetAdaptivBrithness(HDIB dib, double brightness, int red, int green, int blue);

HPALETTE ChangeHLS(gdi::HDC dc, HPALETTE palette, double hue, double lightness, double saturation);
HPALETTE ChangeContrastAndBrithness(gdi::HDC dc, HPALETTE palette, double contrast, double brightness);
HPALETTE ChangeAdaptivBrithness(gdi::HDC dc, HPALETTE palette, double brightness, int red, int green, int blue);

} // extern "C"

namespace rastex {

struct Hsv {
    double hue = 0;        // degrees, 0..360
    double saturation = 0; // 0..1
    double value = 0;      // 0..1
};
struct RgbUnit {
    double r = 0, g = 0, b = 0; // 0..1
};

// The hexcone model: pure red has the hue 360; a grey has no hue (0 here).
Hsv RgbToHsv(double r, double g, double b);
RgbUnit HsvToRgb(double hue, double saturation, double value);
// A channel of HsvToRgb as a byte; the 0.1 keeps the round trip exact.
// Percentages out of range give channels beyond 0..1: they stop at the ends.
inline uint8_t ChannelByte(double x)
{
    const double v = x * 255.0 + 0.1;
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : uint8_t(v);
}

} // namespace rastex
