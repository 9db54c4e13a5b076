#include "kzvlib/ui/LibraryBitmaps.h"

#include <gtest/gtest.h>

using namespace KZVLib;

TEST(LibraryPictures, StripsButtonsAndFlagsHaveTheirSizes)
{
    struct Case {
        int number, width, height;
    };
    for (const Case& c :
         {Case{2001, 30, 15}, Case{2002, 30, 15}, Case{1218, 16, 15}, Case{1231, 16, 15}, Case{2005, 16, 15},
          Case{2006, 16, 15}, Case{2003, 16, 16}, Case{2010, 16, 16}, Case{354, 25, 15}, Case{2009, 25, 15}}) {
        const wxImage image = DrawLibraryImage(c.number);
        ASSERT_TRUE(image.IsOk()) << c.number;
        EXPECT_EQ(image.GetWidth(), c.width) << c.number;
        EXPECT_EQ(image.GetHeight(), c.height) << c.number;
    }
    EXPECT_FALSE(DrawLibraryImage(1217).IsOk());
    EXPECT_FALSE(DrawLibraryImage(2011).IsOk());

    // Every language with a radio button but Arabic has its flag.
    const int flags[] = {354, 360, 356, 375, 369, 363, 370, 371, 362, 357, 373,
                         376, 358, 365, 367, 364, 361, 368, 355, 359, 372, 2009};
    for (const int f : flags) EXPECT_TRUE(DrawFlagImage(f).IsOk()) << f;

    // Black, red and gold from the top; blue, white and red from the left.
    const wxImage german = DrawFlagImage(354), french = DrawFlagImage(356);
    EXPECT_EQ(german.GetRed(12, 2) + german.GetGreen(12, 2) + german.GetBlue(12, 2), 0);
    EXPECT_EQ(german.GetRed(12, 7), 221);
    EXPECT_EQ(german.GetGreen(12, 12), 206);
    EXPECT_EQ(french.GetBlue(2, 7), 164);
    EXPECT_EQ(french.GetRed(12, 7), 255);
    EXPECT_EQ(french.GetRed(22, 7), 239);

    // The LED pictures: the key colour in the corner, off darker than on.
    const wxImage led = DrawLibraryImage(2001);
    EXPECT_EQ(led.GetRed(0, 0), 255);
    EXPECT_EQ(led.GetBlue(0, 0), 255);
    EXPECT_LT(led.GetGreen(7 + 2, 7), led.GetGreen(15 + 7 + 2, 7));
}
