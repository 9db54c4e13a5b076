/*
 * Checks how CSideViewBmp takes a length and a height from the last two words of a picture's file
 * name, where an underscore stands for the decimal point, and what the object holds after loading.
 * Load is run on a good, a missing and a damaged file in turn with one object, so values left over
 * from an earlier load would show up.
 */
#include "program/model/vehicle/SideViewBmp.h"

#include "platform/fw/CodePage.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SideViewBmp, LengthAndHeightFromTheFileName)
{
    // The two numbers count only as a pair: "car 0 1_46.bmp" gives 0, 0 although 1_46 alone would
    // be readable. 1e308 still fits in a double and is kept, while 1e309 exceeds its range and
    // discards both.
    const struct {
        const char* what;
        std::wstring name;
        double length, height;
    } cases[] = {
        {"two numbers", L"C:\\pics\\car 4_21 1_46.bmp", 4.21, 1.46},
        {"fewer than two blanks", L"car.bmp", 0, 0},
        {"one blank", L"car 4_21.bmp", 0, 0},
        {"not a number", L"car nan_0 1_46.bmp", 0, 0},
        {"infinite", L"car inf 1.bmp", 0, 0},
        {"negative", L"car -4_21 1_46.bmp", 0, 0},
        {"zero", L"car 0 1_46.bmp", 0, 0},
        {"overflowing", L"car 1e308 1e308.bmp", 1e308, 1e308},
        {"far too large", L"car 1e309 1.bmp", 0, 0},
        {"words", L"my red car.bmp", 0, 0},
        {"blanks only", std::wstring(10000, L' '), 0, 0},
        {"non-ASCII around", L"\u00e4 car 2_5 1\u00b5.bmp", 2.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSideViewBmp picture;
        picture.m_strFileName = c.name;
        picture.ReadNumbersFromName();
        // Compared without tolerance, so 4_21 has to become the very double that the literal 4.21
        // gives.
        EXPECT_EQ(picture.m_dLength, c.length);
        EXPECT_EQ(picture.m_dHeight, c.height);
    }
}

TEST(SideViewBmp, LoadKeepsTheNameAndReadsThePicture)
{
    test_support::TempFolder dir;
    const auto path = dir.Path() / "car 4_21 1_46.bmp";
    // 842 x 292 pixels are 200 pixels per unit of the 4.21 and 1.46 in the name.
    test_support::WriteFile(path, test_support::Bmp24(842, 292));
    CSideViewBmp picture;
    ASSERT_TRUE(picture.Load(fw::FromUtf8(path.string())));
    EXPECT_TRUE(picture.IsLoaded());
    EXPECT_EQ(picture.PixelWidth(), 842);
    EXPECT_EQ(picture.PixelHeight(), 292);
    EXPECT_EQ(picture.m_dLength, 4.21);
    EXPECT_EQ(picture.m_dHeight, 1.46);

    // A failed load replaces the name and drops the earlier picture, so the width falls from 842
    // to 0.
    const std::wstring missing = fw::FromUtf8((dir.Path() / "gone 3 1.bmp").string());
    EXPECT_FALSE(picture.Load(missing));
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_EQ(picture.GetFileName(), missing);
    EXPECT_EQ(picture.PixelWidth(), 0);

    // Bytes that are no picture.
    const auto broken = dir.Path() / "broken 2 1.bmp";
    // The signature is right, but the data ends after four bytes, before a complete header.
    test_support::WriteFile(broken, std::string("BM\x01\x02", 4));
    EXPECT_FALSE(picture.Load(fw::FromUtf8(broken.string())));
    EXPECT_FALSE(picture.IsLoaded());
    picture.Clear();
    EXPECT_EQ(picture.m_dLength, 0);
    EXPECT_TRUE(picture.GetFileName().empty());
}

} // namespace
