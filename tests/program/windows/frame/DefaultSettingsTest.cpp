/*
 * Checks the arithmetic behind the settings without a dialog. Display bits are taken apart into a
 * mark mode and put together again, and a rear colour is derived from a front colour.
 */
#include "program/windows/frame/DefaultSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace DefaultSettings;

TEST(DefaultSettings, DisplayBitsAndTheMarkMode)
{
    struct Case {
        uint32_t refreshMode;
        int32_t when2Save;
        int mode;
        uint32_t applied;
        int16_t when2SaveApplied;
    };
    for (const Case c : {
             // Bit 0x1000 has no row: 4216 is stored as 120.
             Case{4216, 8, 0, 120, 8},
             Case{0x2 | 0x10, 8, 0, 0x10, 8},
             Case{0x2 | 0x10, 12, 3, 0x12, 12},
             Case{0x2, 0xA, 2, 0x2, 0xA},
             Case{0x2, 0x7, 4, 0x2, 0x1},
             Case{0x2, 0xF, 4, 0x2, 0x9},
             Case{0x1 | 0x20000 | 0x80000000u, 0, 1, 0x1, 0},
             Case{0x3, 0, 1, 0x1, 0},
         }) {
        SCOPED_TRACE(c.refreshMode);
        // The mode is read from both values, then the bits are rebuilt from it. For 0x3 the lower
        // bit wins: mode 1, and 0x2 is gone. For 0x2 with 0xF the mode is 4, which leaves 0x9 of
        // the second value.
        const int m = MarkModeFromBits(c.refreshMode, c.when2Save);
        EXPECT_EQ(m, c.mode);
        const DisplaySet s = RebuildDisplaySet(c.refreshMode, (c.when2Save & 0x8) != 0, m);
        EXPECT_EQ(s.refreshMode, c.applied);
        EXPECT_EQ(s.when2Save, c.when2SaveApplied);
    }
    // An unknown mode from nowhere sets no position bits.
    EXPECT_EQ(RebuildDisplaySet(0x3, false, 9).refreshMode, 0u);
}

TEST(DefaultSettings, RearColourIsHalfTheFront)
{
    EXPECT_EQ(RearColour(255), 127u); // (255, 0, 0) -> (127, 0, 0)
    EXPECT_EQ(RearColour(0xFFFFFF), 0x7F7F7Fu);
    // Each component is halved by itself and rounded down. Shifting the whole number would carry
    // bits into the next component and give 0x008080.
    EXPECT_EQ(RearColour(0x010101), 0u);
    EXPECT_EQ(RearColour(0xFF000000u | 0x020202), 0x010101u); // beyond 24 bits
    EXPECT_EQ(ColourOf(-1), 0xFFFFFFu);
}

} // namespace
