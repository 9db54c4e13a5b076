/*
 * Checks how bitmaps are written to and read from the binary streams as BMP images. The helpers
 * build headers, colour tables and pixel rows byte by byte, so the expected file and memory
 * contents can be compared exactly. The tests cover a round trip, top-down and core headers, a
 * compressed image and a set of damaged files. Blocks returned by ReadDIB belong to the caller,
 * and each test frees them.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include "platform/fw/BitmapInfo.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace test_support;
using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;

// Builds the 40-byte information header with its numbers in little-endian order. The size argument
// changes only the size stated in the first field; 40 bytes are produced in any case, which one of
// the damaged files relies on.
std::string InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t imageSize, uint32_t used, uint32_t size = 40)
{
    std::string s = Le32(static_cast<int32_t>(size)) + Le32(w) + Le32(h) + Bytes({1, 0, bits, 0}) + Le32(0) +
                    Le32(static_cast<int32_t>(imageSize)) + Le32(2953) + Le32(2953) + Le32(static_cast<int32_t>(used)) +
                    Le32(0);
    return s;
}

// A 1-bit bitmap of 3 x 2 pixels: two colour entries, rows of 4 bytes.
std::string SmallBlock(int32_t height = 2, const std::string& tail = {})
{
    // 40 bytes of header, 8 of colours and 8 of pixels make 56. Colours used is 0, which for one
    // bit per pixel means the full table of two entries.
    return InfoHeader(3, height, 1, 8, 0) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) +
           Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0}) + tail;
}

fw::HGLOBAL MakeBlock(const std::string& bytes)
{
    fw::HGLOBAL block = fw::GlobalAlloc(fw::GHND, bytes.size());
    std::memcpy(fw::GlobalLock(block), bytes.data(), bytes.size());
    fw::GlobalUnlock(block);
    return block;
}

// Copies as many bytes as the block reports, so excess memory in a result would show.
std::string BlockBytes(fw::HGLOBAL block)
{
    fw::GlobalLockScope lock(block);
    return std::string(static_cast<const char*>(lock.get()), fw::GlobalSize(block));
}

std::string FileHeader(uint32_t blockSize, uint32_t pixelOffset)
{
    // The stated size includes this header of 2 + 4 + 4 + 4 = 14 bytes, so a block of 56 gives 70.
    return "BM" + Le32(static_cast<int32_t>(blockSize + 14)) + Bytes({0, 0, 0, 0}) +
           Le32(static_cast<int32_t>(pixelOffset));
}

TEST(BinStreamDib, WritesABmpImageAndReadsItBack)
{
    TempFolder dir;
    // Four bytes behind the pixel rows are written but not read: the enclosing
    // section skips them.
    const std::string block = SmallBlock(2, "tail");
    {
        CBinOutputFile out;
        out.Open(dir.Wide("d.bin"));
        fw::HGLOBAL dib = MakeBlock(block);
        // A null bitmap writes nothing: the file compared below holds a single image.
        out.WriteDIB(nullptr);
        out.WriteDIB(dib);
        // Writing leaves the block with the caller, who still has to free it.
        fw::GlobalFree(dib);
        out.Close();
    }
    // 14 + 40 + 2 x 4: the pixel rows start at 62.
    EXPECT_EQ(FileHeader(60, 62) + block, ReadFile(dir.Path("d.bin")));

    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("d.bin")));
    fw::HGLOBAL back = in.ReadDIB();
    ASSERT_NE(nullptr, back);
    // The reader fills in the number of colours at offset 32, so that field is set back to 0 for
    // this comparison and checked by itself in the next line.
    EXPECT_EQ(SmallBlock(), BlockBytes(back).substr(0, 56).replace(32, 4, Le32(0)));
    EXPECT_EQ(Le32(2), BlockBytes(back).substr(32, 4)); // colours used filled in
    EXPECT_EQ(56u, fw::GlobalSize(back));
    EXPECT_EQ(14u + 56u, in.GetPosition());
    fw::GlobalFree(back);
}

TEST(BinStreamDib, TopDownAndCoreHeaders)
{
    TempFolder dir;
    {
        // A negative height marks rows stored from the top. Sizes must come from its absolute
        // value, and the rows must keep their stored order.
        const std::string block = SmallBlock(-2);
        WriteFile(dir.Path("top.bin"), FileHeader(56, 62) + block);
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("top.bin")));
        fw::HGLOBAL back = in.ReadDIB();
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(56u, fw::GlobalSize(back));
        EXPECT_EQ(block.substr(40), BlockBytes(back).substr(40));
        fw::GlobalFree(back);
    }
    {
        // Core header: 12 bytes, colour entries of 3 bytes (blue, green, red).
        const std::string core = Le32(12) + Bytes({3, 0, 2, 0, 1, 0, 1, 0}) + Bytes({1, 2, 3, 4, 5, 6}) +
                                 Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0});
        WriteFile(dir.Path("core.bin"), FileHeader(static_cast<uint32_t>(core.size()), 14 + 12 + 6) + core);
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("core.bin")));
        fw::HGLOBAL back = in.ReadDIB();
        ASSERT_NE(nullptr, back);
        const std::string bytes = BlockBytes(back);
        ASSERT_EQ(56u, bytes.size());
        // The 26 bytes of the core bitmap become 40 + 8 + 8 = 56. The new header also states image
        // size, colour count and a resolution of 2953, none of which a core header holds.
        EXPECT_EQ(InfoHeader(3, 2, 1, 8, 2), bytes.substr(0, 40));
        // Each colour of three bytes gains a fourth byte of 0.
        EXPECT_EQ(Bytes({1, 2, 3, 0, 4, 5, 6, 0}), bytes.substr(40, 8));
        EXPECT_EQ(Bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0}), bytes.substr(48));
        fw::GlobalFree(back);
    }
}

TEST(BinStreamDib, CompressedBitmapKeepsItsStoredSize)
{
    // Run-length coded 8-bit bitmap of 4000 x 4000 pixels whose whole image is
    // one "end of bitmap" code: 4 bytes stored, 16 MB once expanded.
    TempFolder dir;
    const std::string block =
        InfoHeader(4000, 4000, 8, 4, 1).replace(16, 4, Le32(1)) + Bytes({9, 8, 7, 0}) + Bytes({0, 0, 0, 1});
    // One colour entry puts the pixels at 14 + 40 + 4 = 58, and the block is 40 + 4 + 4 = 48 bytes
    // long.
    WriteFile(dir.Path("rle.bin"), FileHeader(48, 58) + block);
    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("rle.bin")));
    fw::HGLOBAL back = in.ReadDIB();
    ASSERT_NE(nullptr, back);
    // For compressed pixels the size comes from the header's image size, 4 bytes, and not from
    // width times height.
    EXPECT_EQ(block, BlockBytes(back));
    EXPECT_EQ(14u + 48u, in.GetPosition());
    fw::GlobalFree(back);
}

TEST(BinStreamDib, DamagedBitmapsGiveNoBitmap)
{
    TempFolder dir;
    const std::string good = SmallBlock();
    // Each case spoils one property of a readable file. With 8 bits and 0 colours used, the table
    // needs 256 * 4 = 1024 bytes but only 600 follow; INT32_MIN has no positive counterpart in 32
    // bits, so the height cannot simply be negated.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong signature", "BX" + FileHeader(56, 62).substr(2) + good},
        {"unknown header size", FileHeader(56, 62) + InfoHeader(3, 2, 1, 8, 0, 20) + good.substr(40)},
        {"header cut short", FileHeader(56, 62) + good.substr(0, 30)},
        {"colours used beyond the file", FileHeader(56, 62) + InfoHeader(3, 2, 1, 8, 0x40000000) + good.substr(40)},
        {"pixel rows beyond the file", FileHeader(56, 62) + good.substr(0, 52)},
        {"huge top-down height", FileHeader(56, 62) + InfoHeader(0x7FFFFFFF, INT32_MIN, 32, 0, 0) + good.substr(40)},
        {"negative width", FileHeader(56, 62) + InfoHeader(-3, 2, 1, 8, 0) + good.substr(40)},
        {"zero width", FileHeader(56, 62) + InfoHeader(0, 2, 1, 8, 0) + good.substr(40)},
        {"zero height", FileHeader(56, 62) + InfoHeader(3, 0, 1, 8, 0) + good.substr(40)},
        {"pixel offset beyond the file", FileHeader(56, 100000) + good},
        {"colour table cut short", FileHeader(56, 62) + InfoHeader(1, 1, 8, 4, 0) + std::string(600, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.Path("bad.bin"), c.bytes);
        CBinInputFile in;
        // Opening succeeds because the damage lies in the content. ReadDIB then reports it with a
        // null result instead of an exception.
        ASSERT_TRUE(in.Open(dir.Wide("bad.bin")));
        EXPECT_EQ(nullptr, in.ReadDIB());
    }
}

} // namespace
