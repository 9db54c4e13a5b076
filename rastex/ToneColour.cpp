/*
 * Changes the colours of bitmaps and palettes through small function objects that rewrite one
 * blue, green, red triple by reference. EditInPlace runs such an edit over the pixels of a 24-bit
 * bitmap or over the colour table of another, and ChangePalette runs it over a palette's entries
 * to make a new palette. The exported functions pair an edit with one of the two. RgbToHsv and
 * HsvToRgb serve the hue edit, which converts there and back for each colour.
 */
#include "rastex/ToneColour.h"

#include "rastex/DibAccess.h"
#include "rastex/PixelEdits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace rastex {

Hsv RgbToHsv(double r, double g, double b)
{
    Hsv out;
    const double v = std::max({r, g, b});
    const double m = std::min({r, g, b});
    out.value = v;
    // Black gets saturation 0 instead of a division by zero. Greys leave at the next line, before
    // v - m = 0 can become a divisor.
    out.saturation = v != 0 ? (v - m) / v : 0;
    if (out.saturation == 0) return out;
    const double rc = (v - r) / (v - m), gc = (v - g) / (v - m), bc = (v - b) / (v - m);
    double h;
    // The largest channel picks a third of the circle, the smallest one half of that. Orange (1,
    // 0.5, 0) gives 1 - gc = 0.5, hence 30 degrees; pure red gives 5 + bc = 6, hence 360.
    if (r == v)
        h = g == m ? 5 + bc : 1 - gc;
    else if (g == v)
        h = b == m ? 1 + rc : 3 - bc;
    else
        h = r == m ? 3 + gc : 5 - rc;
    out.hue = 60 * h;
    return out;
}

RgbUnit HsvToRgb(double hue, double saturation, double value)
{
    // 360 and above count as 0, so the 360 of pure red finds sector 0. A hue of 30 gives sector 0
    // with f = 0.5 and, fully saturated at value 1, t = 0.5: orange (1, 0.5, 0) again. A negative
    // hue matches no case and comes out black.
    const double h = (hue >= 360 ? 0 : hue) / 60;
    const double floored = std::floor(h);
    // A hue far out of range makes no sector rather than a wrapped one.
    const int i = floored >= -32768 && floored <= 32767 ? int(int16_t(floored)) : -1;
    const double f = h - i;
    const double v = value, s = saturation;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    case 5: return {v, p, q};
    default: return {};
    }
}

} // namespace rastex

namespace {

using rastex::ChannelByte;

// Limited to 0..255, then the fraction dropped.
uint8_t Clamp(double x)
{
    // Written as a negated test so that NaN gives 0 too.
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return uint8_t(x);
}

struct HlsChange {
    double fh, fv, fs;

    HlsChange(double hue, double lightness, double saturation)
        : fh(hue / 100), fv(lightness / 100), fs(saturation / 100)
    {
        // Above 100 per cent the hue works three times as strongly: 110 becomes a factor of 1.3.
        if (fh > 1) fh = 1 + (fh - 1) * 3;
    }

    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        // The hue is multiplied, not shifted, and stops at 360. Pure red, which counts as 360,
        // turns to cyan at 50 per cent; greys stay grey because their saturation of 0 stays 0.
        const rastex::Hsv c = rastex::RgbToHsv(r / 255.0, g / 255.0, b / 255.0);
        const rastex::RgbUnit o = rastex::HsvToRgb(std::min(c.hue * fh, 360.0), std::min(c.saturation * fs, 1.0),
                                                   std::min(c.value * fv, 1.0));
        r = ChannelByte(o.r);
        g = ChannelByte(o.g);
        b = ChannelByte(o.b);
    }
};

// Every byte goes through the same curve, so one table serves all three.
struct ContrastBrightness {
    std::array<uint8_t, 256> curve{};

    ContrastBrightness(double contrast, double brightness)
    {
        // Contrast above 100 is steepened: 130 becomes a slope of 1.6, and 160 one of 2.8.
        double c = contrast / 100;
        if (c > 1 && c <= 1.5)
            c = 1 + (c - 1) * 2;
        else if (c > 1.5)
            c = 1 + (c - 1) * 3;
        const double k = brightness / 100;
        for (int v = 0; v < 256; ++v) {
            // Up to 100, brightness scales towards black; above that it shrinks the distance to
            // white: 100 at 150 per cent gives 255 - 155 * 0.5 = 177.5, cut to 177. Contrast then
            // pivots on 128, so a slope of 1.6 makes that 206.
            const uint8_t lit = k <= 1 ? Clamp(v * k) : Clamp(255 - (255 - v) * (2 - k));
            curve[size_t(v)] = Clamp((lit - 128) * c + 128);
        }
    }

    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        b = curve[b];
        g = curve[g];
        r = curve[r];
    }
};

// Darkens the colours above 255 minus the thresholds, or brightens those
// below the thresholds.
struct AdaptiveBrightness {
    bool darken;
    int tr, tg, tb;
    std::array<uint8_t, 256> curve{};

    AdaptiveBrightness(double brightness, int red, int green, int blue)
        : darken(brightness / 100 <= 1), tr(red & 0xFF), tg(green & 0xFF), tb(blue & 0xFF)
    {
        const double k = brightness / 100;
        for (int v = 0; v < 256; ++v) curve[size_t(v)] = darken ? Clamp(v * k) : Clamp(255 - (255 - v) * (2 - k));
    }

    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        // All three channels must pass. With thresholds of 50, darkening takes colours whose
        // channels are all above 205, brightening those with all below 50.
        const bool chosen = darken ? r > 255 - tr && g > 255 - tg && b > 255 - tb : r < tr && g < tg && b < tb;
        if (!chosen) return;
        b = curve[b];
        g = curve[g];
        r = curve[r];
    }
};

// The palette form: a shift by 255 (k - 1) of the colours beyond the
// thresholds themselves.
struct PaletteAdaptiveBrightness {
    // Darkening compares with the thresholds as given, not with 255 minus them as
    // AdaptiveBrightness does. At 50 per cent d is -127.5 and a chosen 200 becomes 72.
    bool darken;
    double d;
    int tr, tg, tb;

    PaletteAdaptiveBrightness(double brightness, int red, int green, int blue)
        : darken(brightness / 100 <= 1), d(255 * (brightness / 100 - 1)), tr(red & 0xFF), tg(green & 0xFF),
          tb(blue & 0xFF)
    {}

    void operator()(uint8_t& b, uint8_t& g, uint8_t& r) const
    {
        const bool chosen = darken ? r > tr && g > tg && b > tb : r < tr && g < tg && b < tb;
        if (!chosen) return;
        b = Clamp(b + d);
        g = Clamp(g + d);
        r = Clamp(r + d);
    }
};

// Changes the 24-bit pixels under the progress window (result null) or the
// colour-table entries (result the handle). A refused bitmap stays as it was.
template <typename Edit>
HDIB EditInPlace(HDIB dib, const Edit& edit, const wchar_t* name)
{
    // A null name refuses silently; the caller then sees only the null result.
    auto refuse = [name](const std::wstring& why) -> HDIB {
        if (name) rastex::Warn(name + why);
        return nullptr;
    };
    BITMAPINFOHEADER h;
    if (!dib || !rastex::ReadHeader(dib, h)) return refuse(L"Keine DIB vorhanden!");
    if (h.biSize != 40) return refuse(L"Keine Unterstützung für OS/2-Bitmaps!");
    if (rastex::IsCompressed(h)) return refuse(L"Keine Unterstützung für RLE-Bitmaps!");
    const rastex::Layout l = rastex::LayoutOf(h);
    if (!rastex::BlockHolds(dib, l)) return nullptr;
    fw::GlobalLockScope lock(dib);
    if (h.biBitCount != 24) {
        auto* table = reinterpret_cast<RGBQUAD*>(lock.bytes() + 40);
        for (uint64_t i = 0; i < l.colors; ++i) edit(table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed);
        return dib;
    }
    const fw::ProgressHandle progress = OpenConversionDialog(kDlgConversion);
    fw::Progress().SetCaption(progress, L"Progress: ");
    uint8_t* pixels = lock.bytes() + l.pixelOffset;
    for (uint64_t y = 0; y < l.rows; ++y) {
        if (y % 20 == 0)
            SetConversionProgress(progress, kDlgConversion.progressId, int(double(y) * 100.0 / double(l.rows)));
        // Set anew for each row, because the stride can be longer than the pixels of a row.
        uint8_t* p = pixels + l.stride * y;
        for (uint64_t x = 0; x < l.width; ++x, p += 3) edit(p[0], p[1], p[2]);
    }
    fw::Progress().Destroy(progress);
    return nullptr;
}

// A new palette of the given one's entries as the edit leaves them; the
// given palette holds the changed entries only while the copy is made.
template <typename Edit>
HPALETTE ChangePalette(gdi::HDC, HPALETTE palette, const Edit& edit)
{
    if (!palette) return nullptr;
    // An empty palette comes back as the same handle, not as a copy.
    if (palette->entries.empty()) return palette;
    std::vector<PALETTEENTRY> working = palette->entries;
    const std::vector<PALETTEENTRY> backup = working;
    for (PALETTEENTRY& e : working) edit(e.peBlue, e.peGreen, e.peRed);
    // Selecting and realising in the device do nothing: no device here
    // draws through a palette.
    palette->entries = working;
    HPALETTE changed = CopyPaletteWithChangingFlags(palette, 0xFF);
    palette->entries = backup;
    return changed;
}

} // namespace

HDIB SetHLSValues(HDIB dib, double hue, double lightness, double saturation)
{
    return EditInPlace(dib, HlsChange(hue, lightness, saturation), L"Sat: ");
}

HDIB SetContrastAndBrithness(HDIB dib, double contrast, double brightness)
{
    return EditInPlace(dib, ContrastBrightness(contrast, brightness), nullptr);
}

HDIB SetAdaptivBrithness(HDIB dib, double brightness, int red, int green, int blue)
{
    return EditInPlace(dib, AdaptiveBrightness(brightness, red, green, blue), nullptr);
}

HPALETTE ChangeHLS(gdi::HDC dc, HPALETTE palette, double hue, double lightness, double saturation)
{
    return ChangePalette(dc, palette, HlsChange(hue, lightness, saturation));
}

HPALETTE ChangeContrastAndBrithness(gdi::HDC dc, HPALETTE palette, double contrast, double brightness)
{
    return ChangePalette(dc, palette, ContrastBrightness(contrast, brightness));
}

HPALETTE ChangeAdaptivBrithness(gdi::HDC dc, HPALETTE palette, double brightness, int red, int green, int blue)
{
    return ChangePalette(dc, palette, PaletteAdaptiveBrightness(brightness, red, green, blue));
}
