/*
 * Checks that a stored option length is multiplied into display units and held between the two
 * bounds, with NaN going to the lower one.
 */
#include "zeichna/propui/SmallDialogValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Zeichna;

TEST(SmallDialogValues, OptionLengthsInDisplayUnits)
{
    // Feet per metre, so a stored 0.3048 shows as 1.
    const double feet = 1 / 0.3048;
    EXPECT_NEAR(OptionLengthShown(0.3048, feet), 1.0, 1e-12);
    EXPECT_EQ(OptionLengthShown(0.5, 1.0), 0.5);
    // Damaged profile values show as the nearest bound.
    EXPECT_EQ(OptionLengthShown(std::numeric_limits<double>::quiet_NaN(), 1.0), kOptionLengthMin);
    EXPECT_EQ(OptionLengthShown(-3, 1.0), kOptionLengthMin);
    EXPECT_EQ(OptionLengthShown(1e9, 1.0), kOptionLengthMax);
}
