/*
 * Converts between the stored refresh settings and what the options page shows, in both
 * directions. Everything works on plain values except ApplyPageBits, which writes to the
 * parameters object. Bits outside the page's own set pass through unchanged.
 */
#include "program/windows/frame/RefreshOptions.h"

#include "program/core/RefreshParams.h"

#include <algorithm>
#include <cmath>

namespace RefreshOptions {

int RadioFromWhen2Save(int32_t when2Save)
{
    int radio = 0;
    if (when2Save & 0x4) radio = 1;
    if (when2Save & 0x1) radio = 2;
    return radio;
}

int16_t When2SaveFromPage(int16_t when2Save, int radio, bool alsoOtherViews)
{
    // With 0x15, radio 1 and the other views ticked, 0x10 remains, then 0x14, then 0x1C. Any radio
    // but 1 and 2 stores 0x2, which RadioFromWhen2Save reads back as 0.
    int v = when2Save & ~0x7;
    v |= radio == 1 ? 0x4 : radio == 2 ? 0x1 : 0x2;
    v = alsoOtherViews ? v | 0x8 : v & ~0x8;
    return static_cast<int16_t>(v);
}

double ClampTimeIncrement(double t)
{
    // NaN fails the comparison and so takes the lower limit, as minus infinity does.
    if (!std::isfinite(t)) return t > 0 ? 20 : 0.001;
    return std::min(std::max(t, 0.001), 20.0);
}

double ClampDistanceIncrement(double s)
{
    if (!std::isfinite(s)) return s > 0 ? 100 : 0.01;
    return std::min(std::max(s, 0.01), 100.0);
}

double AsShownToTwoDecimals(double v)
{
    if (!std::isfinite(v)) return v;
    return std::round(v * 100) / 100;
}

int ScrollBarPosition(int code, int pos, int thumb, int min, int max)
{
    switch (code) {
    case kLineLeft: pos -= 1; break;
    case kLineRight: pos += 1; break;
    case kPageLeft: pos -= 10; break;
    case kPageRight: pos += 10; break;
    case kThumbPosition:
    case kThumbTrack: pos = thumb; break;
    case kLeft: pos = min; break;
    case kRight: pos = max; break;
    default: break;
    }
    // Needs min <= max, as std::clamp is undefined otherwise.
    return std::clamp(pos, min, max);
}

uint32_t PageBitsFromMode(uint32_t mode)
{
    uint32_t bits = 0;
    for (const uint32_t b : kPageBits) bits |= mode & b;
    return bits;
}

void ApplyPageBits(CRefreshParams& params, uint32_t pageBits)
{
    for (const uint32_t b : kPageBits) {
        // Read again on each pass, so that the bits set by earlier passes are kept.
        const uint32_t mode = params.m_RefreshMode;
        params.SetRefreshMode((pageBits & b) ? mode | b : mode & ~b);
    }
}

} // namespace RefreshOptions
