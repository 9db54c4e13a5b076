/*
 * Checks how a text file of tyre sizes becomes a list of entries, and how the entry closest to a
 * given radius is found. The tests write bytes to a file in a temporary folder, read it back
 * through ReadTireSizes and compare the result. One covers readable lines, the other input that
 * must be skipped without losing the readable lines around it.
 */
#include "program/model/vehicledata/TireSizeList.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

std::filesystem::path WriteFile(const std::filesystem::path& dir, const std::string& bytes)
{
    const std::filesystem::path p = dir / "TireDimensions.txt";
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

TEST(TireSizeList, ReadsSizesWithTheirDiameters)
{
    test_support::TempFolder dir;
    const auto sizes = ReadTireSizes(WriteFile(dir.Path(), "175/70R14\r\n205/55R16\n225/45R17\r\n\r\n  6.50-16 \n"));
    ASSERT_EQ(sizes.size(), 4u);
    const wchar_t* texts[] = {L"175/70R14 (601 mm)", L"205/55R16 (632 mm)", L"225/45R17 (634 mm)", L"6.50-16 (677 mm)"};
    // The radius is half the rim plus one side wall: 175/70R14 gives 14 · 25.4 / 2 + 0.70 · 175 =
    // 300.3 mm. 6.50-16 names no aspect ratio and comes out with 0.82.
    const double radii[] = {0.3003, 0.31595, 0.31715, 0.338582};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sizes[i].text, texts[i]);
        EXPECT_NEAR(sizes[i].radius, radii[i], 1e-9);
    }
    EXPECT_EQ(sizes[3].size, L"6.50-16");

    EXPECT_EQ(NearestTireSize(sizes, 0.314), 1);
    EXPECT_EQ(NearestTireSize(sizes, 0.317), 2);
    EXPECT_EQ(NearestTireSize({}, 0.3), -1);
    const auto twice = ReadTireSizes(WriteFile(dir.Path(), "175/70R14\n205/55R16\n205/55R16\n"));
    // Entries 1 and 2 are equally close; the first one wins.
    EXPECT_EQ(NearestTireSize(twice, 0.316), 1);
}

TEST(TireSizeList, DamagedFilesLeaveOutWhatCannotBeRead)
{
    test_support::TempFolder dir;
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "205/55R16\n";
    struct Case {
        const char* name;
        std::string bytes;
        size_t expected;
    } cases[] = {
        {"empty", "", 0},
        {"binary", std::string("\0\xff\x01\x80\n\x7f", 6), 0},
        {"one line of 10 MB", std::string(10 << 20, '7'), 0},
        {"300 characters", std::string(300, 'x') + "\n205/55R16\n", 1},
        {"sizes without a usable radius", "0/0R0\n-5/50R15\n999/999R999\n205/55R16\n", 1},
        {"100,000 lines", many, 100000},
    };
    for (const Case& c : cases) {
        const auto sizes = ReadTireSizes(WriteFile(dir.Path(), c.bytes));
        EXPECT_EQ(sizes.size(), c.expected) << c.name;
        for (const TireSizeEntry& e : sizes) {
            EXPECT_TRUE(std::isfinite(e.radius) && e.radius > 0) << c.name;
            EXPECT_LE(e.size.size(), 256u) << c.name;
        }
    }
    EXPECT_TRUE(ReadTireSizes(dir.Path() / "missing.txt").empty());
}

} // namespace
