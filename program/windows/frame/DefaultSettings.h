#pragma once
// The default-settings grid's arithmetic without windows: which display bits
// have rows, the position-mark mode carried through without one, and the
// rear colour that Save derives from the front colour.
#include <cstdint>

namespace DefaultSettings {

// The display bits that have a row; the others end up clear at Apply.
constexpr uint32_t kDisplayRowBits = 0x10 | 0x40 | 0x20 | 0x200000 | 0x400000 | 0x800000 | 0x1000000 | 0x800 | 0x80 |
                                     0x8 | 0x2000000 | 0x20000000 | 0x40000000 | 0x10000 | 0x4000000 | 0x80000 |
                                     0x100000 | 0x8000000 | 0x10000000 | 0x40000;
// Its row is ticked while the bit is clear.
constexpr uint32_t kInvertedRowBit = 0x20000000;
constexpr int32_t kWhen2SaveRowBit = 0x8;

// 0 no intermediate marks, 1 the stored steps, 2 time, 3 distance, 4 every step.
int MarkModeFromBits(uint32_t refreshMode, int32_t when2Save);

struct DisplaySet {
    uint32_t refreshMode = 0;
    int16_t when2Save = 0;
};
// Apply's display set, rebuilt from nothing: the rows' bits (rowBits already
// holds the bits the rows stand for, the inverted one turned back), the
// WHEN2SAVE row, then the mark mode written back.
DisplaySet RebuildDisplaySet(uint32_t rowBits, bool when2SaveRow, int markMode);

// Windows colour values (red in the low byte): limited to 24 bits, and each
// component of the rear colour the front's shifted right by one.
constexpr uint32_t ColourOf(int64_t value)
{
    return static_cast<uint32_t>(value) & 0xFFFFFF;
}
constexpr uint32_t RearColour(uint32_t front)
{
    return (ColourOf(front) >> 1) & 0x7F7F7F;
}

} // namespace DefaultSettings
