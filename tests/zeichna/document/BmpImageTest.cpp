/*
 * Reads BMP images from memory, first an intact one and then copies with a single defect each.
 * Every damaged copy must give a null handle; a good image gives a handle that the caller frees
 * with GlobalFree.
 */
#include "zeichna/document/BmpFile.h"

#include "platform/fw/GlobalMemory.h"
#include "tests/support/BmpBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Overwrites four bytes at an offset, low byte first, as BMP headers store numbers. The string is
// taken by value, so the good image stays unchanged. The offset must leave room for four bytes.
std::string Put32(std::string b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
    return b;
}

HDIB Read(const std::string& b)
{
    return Zeichna::ReadBmpImage(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

// The same checks as the file reader, on a file image in memory.
TEST(BmpImage, ReadsAWholeImageAndRefusesDamagedOnes)
{
    const std::string good = test_support::Bmp24(5, 3);
    HDIB dib = Read(good);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(GetDIBBitPerPixel(dib), 24u);
    fw::GlobalFree(dib);

    // Offsets 10, 18, 22 and 30 are the header's pixel offset, width, height and compression.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    } cases[] = {
        {"empty", [] { return std::string(); }},
        {"header cut", [&] { return good.substr(0, 30); }},
        {"pixels cut", [&] { return good.substr(0, good.size() - 1); }},
        {"no BM",
         [&] {
             std::string b = good;
             b[0] = 'X';
             return b;
         }},
        {"more rows claimed", [&] { return Put32(good, 22, 300); }},
        {"width far too wide", [&] { return Put32(good, 18, 0x7FFFFFFF); }},
        {"pixels beyond the end", [&] { return Put32(good, 10, 0xFFFFFFF0u); }},
        {"compressed", [&] { return Put32(good, 30, 1); }},
        {"zero width", [&] { return Put32(good, 18, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes()), nullptr);
    }
    EXPECT_EQ(Zeichna::ReadBmpImage(nullptr, 100), nullptr);
}

} // namespace
