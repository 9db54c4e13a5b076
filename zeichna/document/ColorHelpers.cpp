/*
 * Turns packed colour words, DXF indices and scale values into colours, and colours into pens and
 * brushes that the caller then owns. The two DXF conversions use the colour table in
 * g_LibSettings, one searching it and the other indexing it, and the bold pen takes its width from
 * the same settings. Of the false-colour scales one computes the channels directly, the other goes
 * through a hue and HlsToRgb. Font records are converted through the ANSI code page, and the
 * line-end previews are painted with stock objects.
 */
#include "zeichna/document/ColorHelpers.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/DeviceMetrics.h"
#include "zeichna/document/LibSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

COLORREF GetRGB(uint16_t first, uint16_t second)
{
    // For example 0x04FF and 0x8040 give red 0xFF, green 0x80 and blue 0x40; the 0x04 is the style
    // byte.
    return gdi::RGB(static_cast<uint8_t>(first & 0xFF), static_cast<uint8_t>(second >> 8),
                    static_cast<uint8_t>(second & 0xFF));
}

uint16_t GetStyle(uint16_t first, uint16_t)
{
    return static_cast<uint16_t>(first >> 8);
}

gdi::HBRUSH MakeBrush(uint16_t first, uint16_t second)
{
    if (first & 0x400) return gdi::CreateSolidBrush(GetRGB(first, second));
    return static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::NULL_BRUSH));
}

gdi::HBRUSH MakeLineWidthBrush_(COLORREF colour, uint16_t hatch)
{
    if (hatch == 0) return gdi::CreateSolidBrush(colour);
    return gdi::CreateHatchBrush(hatch - 1, colour);
}

gdi::HPEN MakePen(CDC* dc, COLORREF colour, uint16_t style)
{
    if (dc) dc->SetBkMode(gdi::OPAQUE);
    // The top byte is ignored in the comparison, and only pure white is changed.
    if ((style & 4) && (colour & 0xFFFFFF) == 0xFFFFFF) colour = 0;
    switch (style & 3) {
    case 0: return gdi::CreatePen(gdi::PS_SOLID, 1, colour);
    case 1:
        // A transparent background leaves the gaps of the pattern unfilled, where the opaque mode
        // set above would paint them.
        if (dc) dc->SetBkMode(gdi::TRANSPARENT);
        return gdi::CreatePen(gdi::PS_DOT, 1, colour);
    case 2:
        if (dc) dc->SetBkMode(gdi::TRANSPARENT);
        return gdi::CreatePen(gdi::PS_DASHDOT, 1, colour);
    default: {
        float perMm = 1.0f;
        if (dc) {
            const int32_t size = dc->GetDeviceCaps(fw::HORZSIZE);
            // A device that reports a width of 0 mm keeps 1 pixel per millimetre instead of
            // dividing by zero.
            if (std::abs(size) >= 1) perMm = static_cast<float>(dc->GetDeviceCaps(fw::HORZRES)) / size;
        }
        // The bold width comes from the settings file: held to what an int holds.
        const float exact = perMm * Zeichna::g_LibSettings.m_fBoldWidth + 0.5f;
        int width = 2;
        // 1920 pixels over 480 mm are 4 per millimetre; a bold width of 0.8 gives 3.7 and so 3
        // pixels. A value that is not a number fails the comparison and keeps 2. The upper limit
        // is the largest float below 2^31, so the cast cannot overflow.
        if (exact >= 2) width = exact < 2147483520.0f ? static_cast<int>(exact) : 2147483520;
        return gdi::CreatePen(gdi::PS_SOLID, width, colour);
    }
    }
}

int GetDxfIndex(COLORREF c)
{
    int best = 0;
    // Above the largest possible distance, 3 * 255 = 765, so the first table entry is always
    // taken. The strict comparison below then keeps the lowest index on ties.
    int bestDistance = 1000;
    for (int i = 0; i < 256; ++i) {
        const COLORREF t = Zeichna::g_LibSettings.m_aColors[i];
        const int d = std::abs(int(gdi::GetRValue(c)) - gdi::GetRValue(t)) +
                      std::abs(int(gdi::GetGValue(c)) - gdi::GetGValue(t)) +
                      std::abs(int(gdi::GetBValue(c)) - gdi::GetBValue(t));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

COLORREF GetColormod(int index)
{
    if (index < 0 || index > 255) return 0;
    return Zeichna::g_LibSettings.m_aColors[index];
}

namespace {
// The low byte of the whole part. Beyond 2^62 a double holds only multiples of
// 1024, whose low byte is 0, as it is for a value that is not a number.
uint8_t Channel(double f)
{
    // Values outside 0 to 1 wrap instead of being limited: 1.2 gives 306, whose low byte is 50.
    const double v = f * 255.0 + 0.5;
    if (!(std::fabs(v) < 4611686018427387904.0)) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(v) & 0xFF);
}
} // namespace

// Four ramps of a quarter each, with one channel moving at a time: 0.6 gives red 0.4, or 102, with
// green full and blue 0. An x that is not a number reaches the last branch and comes out red.
COLORREF GetFalseColor(double x)
{
    double r, g, b;
    if (x < 0.25) {
        r = 0;
        g = 4 * x;
        b = 1;
    } else if (x < 0.5) {
        r = 0;
        g = 1;
        b = 1 - 4 * (x - 0.25);
    } else if (x < 0.75) {
        r = 4 * (x - 0.5);
        g = 1;
        b = 0;
    } else {
        r = 1;
        g = 1 - 4 * (x - 0.75);
        b = 0;
    }
    return gdi::RGB(Channel(r), Channel(g), Channel(b));
}

namespace {
// One channel on a hue circle of 100 steps: rising from m1 to m2 up to 16, at m2 up to 50, falling
// back by 66, then m1. The 8 rounds the division by 16 to the nearest.
uint16_t HueToRgb(uint16_t m1, uint16_t m2, int hue)
{
    // The blue channel may pass a hue down to -33. It wraps to a large unsigned value and ends in
    // the last case, m1, which is also right for the 67 to 99 it stands for.
    uint16_t h = static_cast<uint16_t>(hue);
    if (h > 100) h = static_cast<uint16_t>(h - 100);
    const int d = int(m2) - int(m1);
    if (h < 16) return static_cast<uint16_t>(m1 + (d * h + 8) / 16);
    if (h < 50) return m2;
    if (h < 66) return static_cast<uint16_t>(m1 + (d * (66 - h) + 8) / 16);
    return m1;
}
} // namespace

COLORREF HlsToRgb(uint16_t hue, uint16_t lightness, uint16_t saturation)
{
    if (saturation == 0) {
        const uint8_t grey = static_cast<uint8_t>(lightness * 255 / 100);
        return gdi::RGB(grey, grey, grey);
    }
    const int l = lightness, s = saturation;
    // Lightness 50 with saturation 100 gives m2 = 100 and m1 = 0, the full colour. Both are
    // percentages, which channel scales to 0 to 255.
    const uint16_t m2 = static_cast<uint16_t>(l <= 50 ? (l * (100 + s) + 50) / 100 : l + s - (l * s + 50) / 100);
    const uint16_t m1 = static_cast<uint16_t>(2 * l - m2);
    auto channel = [&](int h) { return static_cast<uint8_t>((HueToRgb(m1, m2, h) * 255 + 50) / 100); };
    return gdi::RGB(channel(hue + 33), channel(hue), channel(hue - 33));
}

COLORREF GetFalseColorOld(double x)
{
    // Written as a negation so that a value that is not a number becomes 0 too.
    if (!(x > 0)) x = 0;
    if (x > 1) x = 1;
    // 0 gives hue 66, blue; 0.8 is about hue 0, red. Beyond that the hue turns negative and wraps,
    // so 1 gives 83, magenta.
    double h = (2.0 / 3.0 - 5.0 * x / 6.0) * 100.0;
    if (h < 0) h += 100;
    return HlsToRgb(static_cast<uint16_t>(static_cast<int>(h)), 50, 100);
}

namespace {
// Serves both directions. The face name is left to the callers, as its characters differ in type
// and need converting.
template <class From, class To>
void CopyFields(const From& a, To& b)
{
    b.lfHeight = a.lfHeight;
    b.lfWidth = a.lfWidth;
    b.lfEscapement = a.lfEscapement;
    b.lfOrientation = a.lfOrientation;
    b.lfWeight = a.lfWeight;
    b.lfItalic = a.lfItalic;
    b.lfUnderline = a.lfUnderline;
    b.lfStrikeOut = a.lfStrikeOut;
    b.lfCharSet = a.lfCharSet;
    b.lfOutPrecision = a.lfOutPrecision;
    b.lfClipPrecision = a.lfClipPrecision;
    b.lfQuality = a.lfQuality;
    b.lfPitchAndFamily = a.lfPitchAndFamily;
}
} // namespace

void CopyLogFontW2A(const gdi::LOGFONTW* wide, gdi::LOGFONTA* narrow)
{
    if (!wide || !narrow) return;
    CopyFields(*wide, *narrow);
    // Stops at 32, so a name that fills the field without a terminator is not read past its end.
    size_t n = 0;
    while (n < 32 && wide->lfFaceName[n]) ++n;
    std::string bytes = fw::EncodeCodePage(std::wstring_view(wide->lfFaceName, n), fw::GetAnsiCodePage());
    // Cut after encoding, because one wide character may take more than one byte. The 32nd byte
    // stays 0 from the clearing below.
    if (bytes.size() > 31) bytes.resize(31);
    std::memset(narrow->lfFaceName, 0, sizeof narrow->lfFaceName);
    std::memcpy(narrow->lfFaceName, bytes.data(), bytes.size());
}

void CopyLogFontA2W(const gdi::LOGFONTA* narrow, gdi::LOGFONTW* wide)
{
    if (!narrow || !wide) return;
    CopyFields(*narrow, *wide);
    size_t n = 0;
    while (n < 32 && narrow->lfFaceName[n]) ++n;
    std::wstring text = fw::DecodeCodePage(std::string_view(narrow->lfFaceName, n), fw::GetAnsiCodePage());
    // Leaves the last of the 32 places for the terminator, which the fill below writes.
    if (text.size() > 31) text.resize(31);
    std::fill(std::begin(wide->lfFaceName), std::end(wide->lfFaceName), L'\0');
    std::copy(text.begin(), text.end(), wide->lfFaceName);
}

namespace {

enum class LineEnds { Plain, Arrows, Bars };

void PaintLineEndPreview(CDC* dc, const RECT& client, LineEnds ends)
{
    if (!dc) return;
    const int32_t w = client.right - client.left, h = client.bottom - client.top;
    const int32_t x0 = client.left, y0 = client.top;
    // The previous pen and brush are kept here and selected again at the end, so the caller's
    // context gets them back.
    gdi::HGDIOBJ oldPen = dc->SelectStockObject(gdi::BLACK_PEN);
    gdi::HGDIOBJ oldBrush = dc->SelectStockObject(gdi::WHITE_BRUSH);
    dc->Rectangle(client);
    const int32_t mid = y0 + h / 2;
    const int32_t left = x0 + w / 10, right = x0 + 9 * w / 10;
    dc->MoveTo(left, mid);
    dc->LineTo(right, mid);
    if (ends == LineEnds::Arrows) {
        dc->SelectStockObject(gdi::BLACK_BRUSH);
        // In an area 200 wide the line runs from 20 to 180 and the left head from its tip at 20 to
        // 60. The heads are filled with the black brush just selected, while the frame needed the
        // white one.
        const int32_t base = w / 5, half = h / 5;
        const POINT head1[3] = {{left, mid}, {left + base, mid - half}, {left + base, mid + half}};
        const POINT head2[3] = {{right, mid}, {right - base, mid - half}, {right - base, mid + half}};
        dc->Polygon(head1, 3);
        dc->Polygon(head2, 3);
    } else if (ends == LineEnds::Bars) {
        const auto top = static_cast<int32_t>(y0 + 0.2 * h), bottom = static_cast<int32_t>(y0 + 0.8 * h);
        dc->MoveTo(left, top);
        dc->LineTo(left, bottom);
        dc->MoveTo(right, top);
        dc->LineTo(right, bottom);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

} // namespace

void PaintLineEndPreviews(CDC* plain, const RECT& plainClient, CDC* arrows, const RECT& arrowsClient, CDC* bars,
                          const RECT& barsClient)
{
    PaintLineEndPreview(plain, plainClient, LineEnds::Plain);
    PaintLineEndPreview(arrows, arrowsClient, LineEnds::Arrows);
    PaintLineEndPreview(bars, barsClient, LineEnds::Bars);
}
