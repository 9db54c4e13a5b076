#pragma once
// The refresh page's arithmetic without windows: the position criterion, the
// increments, the scroll bars and the display bits that the page owns. Bits
// it does not show (0x20000 among them) are never touched.
#include <cstdint>

class CRefreshParams;

namespace RefreshOptions {

// The criterion radio of m_nWhen2Save: 0 time, 1 distance (0x4), 2 every
// stored step (0x1); 0x1 wins over 0x4.
int RadioFromWhen2Save(int32_t when2Save);
// The low three bits from the radio, bit 0x8 from its grid item; the others kept.
int16_t When2SaveFromPage(int16_t when2Save, int radio, bool alsoOtherViews);

// Time increment [s] and distance increment [display units] as taken at OK;
// a field that holds no number takes the lower limit.
double ClampTimeIncrement(double t);
double ClampDistanceIncrement(double s);
// A value as the two-decimal field shows it and gives it back.
double AsShownToTwoDecimals(double v);

// Scroll codes of the bars' notifications.
enum ScrollCode : int {
    kLineLeft = 0,
    kLineRight = 1,
    kPageLeft = 2,
    kPageRight = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kLeft = 6,
    kRight = 7,
};
// The bar's new position: line ±1, page ±10, the far ends, the thumb's
// reported position; limited to min .. max. Other codes keep the position.
int ScrollBarPosition(int code, int pos, int thumb, int min, int max);
constexpr int kTimeBarMin = 1, kTimeBarMax = 200; // tenths of a second
constexpr int kDistanceBarMin = 1, kDistanceBarMax = 100;

// The display bits the page owns, in the order OnApply sets them.
constexpr uint32_t kPageBits[] = {
    0x1,      0x2,       0x8,       0x10,      0x20,      0x40,       0x80,       0x400,      0x800,
    0x1000,   0x2000,    0x4000,    0x10000,   0x40000,   0x80000,    0x100000,   0x200000,   0x400000,
    0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000, 0x40000000,
};
// Its item reads "ticked" while this bit is clear.
constexpr uint32_t kInvertedBit = 0x20000000;

// The page's checks and items as one bit set of the shown state (the
// inverted item already turned back into its bit).
uint32_t PageBitsFromMode(uint32_t mode);
// Sets each owned bit from pageBits through SetRefreshMode, one bit at a
// time in the page's order; other bits stay.
void ApplyPageBits(CRefreshParams& params, uint32_t pageBits);

} // namespace RefreshOptions
