/*
 * Converts between the stored display bits and the single mark mode, in both directions, as pure
 * functions on their arguments.
 */
#include "program/windows/frame/DefaultSettings.h"

namespace DefaultSettings {

int MarkModeFromBits(uint32_t r, int32_t w)
{
    int m = 0;
    if (r & 0x1) m = 1;
    // Later tests win: with r = 2 and w = 6 the mode is 3, and without a known w bit it keeps its
    // earlier value.
    if (r & 0x2) {
        if (w & 0x2) m = 2;
        if (w & 0x4) m = 3;
        if (w & 0x1) m = 4;
    }
    return m;
}

DisplaySet RebuildDisplaySet(uint32_t rowBits, bool when2SaveRow, int markMode)
{
    DisplaySet s;
    // The two lowest bits are left to markMode alone.
    s.refreshMode = rowBits & kDisplayRowBits & ~0x3u;
    int w = when2SaveRow ? kWhen2SaveRowBit : 0;
    switch (markMode) {
    case 1: s.refreshMode |= 0x1; break;
    case 2:
        s.refreshMode |= 0x2;
        w |= 0x2;
        break;
    case 3:
        s.refreshMode |= 0x2;
        w |= 0x4;
        break;
    case 4:
        s.refreshMode |= 0x2;
        w |= 0x1;
        break;
    default: break;
    }
    s.when2Save = static_cast<int16_t>(w);
    return s;
}

} // namespace DefaultSettings
