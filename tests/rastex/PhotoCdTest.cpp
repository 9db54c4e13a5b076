/*
 * Builds Photo CD image packs in memory, writes them to a temporary folder and checks what the
 * converter makes of them. Pack lays out the bytes from sample functions, and the fixture's Read
 * stores them as a.pcd and returns the converted bitmap. The expected pixels come from the same
 * sample functions, so position, chroma sharing and colour arithmetic can be checked apart from
 * one another. A message recorder surrounds the conversions, since refusals are told apart by
 * their texts and a successful read has to stay silent.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "rastex/PhotoCd.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace rastex_test;

namespace {

using Sample = std::function<int(size_t, size_t)>;

// An image pack as laid out on the disc: the signature at 2048, the
// orientation byte at 194635, and from 196608 the 256 row pairs of the Base
// image (two luma rows of 768, then C1 and C2 of 384). luma takes column and
// row; the chroma samples take the sample index and the pair.
std::string Pack(uint8_t orientation, const Sample& luma, const Sample& c1, const Sample& c2)
{
    std::string pack(196608, '\0');
    pack.replace(2048, 7, "PCD_IPI");
    pack[194635] = char(orientation);
    // A pair takes 2 * 768 + 2 * 384 = 2304 bytes, so the pack ends at 196608 + 256 * 2304 =
    // 786432. Nothing follows the last pair, which is why dropping a single byte is enough to
    // damage the picture.
    for (size_t k = 0; k < 256; ++k) {
        std::string pair;
        for (size_t r = 0; r < 2; ++r)
            for (size_t x = 0; x < 768; ++x) pair += char(luma(x, 2 * k + r));
        for (size_t i = 0; i < 384; ++i) pair += char(c1(i, k));
        for (size_t i = 0; i < 384; ++i) pair += char(c2(i, k));
        pack += pair;
    }
    return pack;
}

// 156 and 137 are the zero points of C1 and C2: both chroma terms vanish there and blue, green and
// red all become 1.3584 Y.
const Sample kNeutral1 = [](size_t, size_t) { return 156; };
const Sample kNeutral2 = [](size_t, size_t) { return 137; };

class PhotoCd : public ::testing::Test {
protected:
    // Overwrites a.pcd on each call, so one test can read several packs in turn. The caller owns
    // the returned bitmap.
    HDIB Read(const std::string& bytes)
    {
        folder.Write("a.pcd", bytes);
        return ConvertPCDtoDIB(folder.Wide("a.pcd").c_str());
    }
    test_support::TempFolder folder;
};

TEST(PhotoCdColour, YccGivesTheTruncatedAndLimitedColours)
{
    struct Case {
        int y, c1, c2;
        int blue, green, red;
    };
    // 1.3584 Y; blue + 2.2179 (C1 - 156); green - 0.9271435 (C2 - 137) - 0.4302726 (C1 - 156);
    // red + 1.8215 (C2 - 137).
    const Case cases[] = {
        {100, 156, 137, 135, 135, 135}, // 135.84
        {255, 156, 137, 255, 255, 255}, // 346.39, limited
        {0, 156, 0, 0, 127, 0},         // red -249.5 -> -249 -> 0; green 127.02
        {100, 200, 180, 233, 77, 214},  // 233.43, 77.04, 214.16
        {100, 122, 111, 60, 174, 88},   // 60.43, 174.58, 88.48
    };
    for (const Case& c : cases) {
        uint8_t bgr[3];
        rastex::PcdYccToBgr(c.y, c.c1, c.c2, bgr);
        EXPECT_EQ((std::vector<int>{bgr[0], bgr[1], bgr[2]}), (std::vector<int>{c.blue, c.green, c.red}))
            << c.y << "," << c.c1 << "," << c.c2;
    }
}

TEST_F(PhotoCd, LandscapeStandsAsStoredAndPortraitIsTurnedAnticlockwise)
{
    fw::ScopedRecordingMessages messages;
    // Neutral chroma: each byte is trunc(1.3584 Y), Y below 188 keeps it under 255.
    const Sample luma = [](size_t x, size_t y) { return int((3 * x + 5 * y) % 187); };
    const auto value = [&](size_t x, size_t y) { return char(int(1.3584 * luma(x, y))); };
    std::string portrait;
    // Only the two low bits decide: 4 and 8 leave them clear and count as landscape like 0, while
    // 1, 2 and 3 give portrait.
    for (const uint8_t orientation : {0, 4, 8, 1, 2, 3}) {
        SCOPED_TRACE(int(orientation));
        Dib dib(Read(Pack(orientation, luma, kNeutral1, kNeutral2)));
        ASSERT_NE(dib, nullptr);
        const BITMAPINFOHEADER h = HeaderOf(dib.get());
        const bool upright = (orientation & 3) != 0;
        EXPECT_EQ(h.biWidth, upright ? 512 : 768);
        EXPECT_EQ(h.biHeight, upright ? 768 : 512);
        // Rows of 3 * 512 = 1536 and 3 * 768 = 2304 bytes are multiples of four already, so the
        // sizes and offsets here contain no row padding.
        EXPECT_EQ(h.biSizeImage, upright ? 1536u * 768u : 2304u * 512u);
        EXPECT_EQ(h.biXPelsPerMeter, 2953);
        const std::string pixels = PixelsOf(dib.get());
        size_t wrong = 0;
        for (size_t y = 0; y < 512; ++y)
            for (size_t x = 0; x < 768; ++x) {
                // Bitmap rows run from the bottom up. Landscape therefore only flips the row
                // number, while in portrait the stored column x becomes bitmap row x and the
                // stored row y becomes the column: (767, 0) lands at 1536 * 767, the start of the
                // top row.
                const size_t at = upright ? 1536 * x + 3 * y : 2304 * (511 - y) + 3 * x;
                if (pixels.substr(at, 3) != std::string(3, value(x, y))) ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
        if (upright) {
            // The stored top-right pixel is the top-left one.
            EXPECT_EQ(pixels.substr(1536 * 767, 3), std::string(3, value(767, 0)));
            // The first upright picture is kept as the measure for the later ones, so 1, 2 and 3
            // must all turn the same way.
            if (portrait.empty()) portrait = pixels;
            EXPECT_TRUE(pixels == portrait);
        }
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(PhotoCd, ChromaIsSharedByColumnPairsAndWithTheNextRowPair)
{
    fw::ScopedRecordingMessages messages;
    const Sample luma = [](size_t, size_t) { return 100; };
    // C1 grows by 1 per sample and 3 per pair, C2 by 2 and 1. The unequal steps make a swap of the
    // two directions or of the two channels visible, and the constant luma leaves chroma as the
    // only source of differences.
    const Sample c1 = [](size_t i, size_t k) { return int(120 + (i + 3 * k) % 64); };
    const Sample c2 = [](size_t i, size_t k) { return int(110 + (2 * i + k) % 64); };
    Dib dib(Read(Pack(0, luma, c1, c2)));
    ASSERT_NE(dib, nullptr);
    // Picture (x, y) lies in stored row 511 - y.
    const std::string pixels = PixelsOf(dib.get());
    const auto at = [&](size_t x, size_t y) { return pixels.substr(2304 * (511 - y) + 3 * x, 3); };
    // Row 1, column 1: C1 (120 + 121 + 123 + 124) / 4 = 122, C2 (110 + 112 + 111 + 113) / 4 = 111.
    EXPECT_EQ(at(1, 1), Bytes({60, 174, 88}));
    // Row 0, column 0: C1 120, C2 110: blue 135.84 - 79.8444, green 135.84 + 25.03 + 15.49,
    // red 135.84 - 49.18.
    EXPECT_EQ(at(0, 0), Bytes({55, 176, 86}));
    // The last row pair and the last sample have no neighbour to be averaged with, so rows 510 and
    // 511, and columns 766 and 767, must match exactly.
    size_t lastPair = 0, lastColumn = 0;
    for (size_t x = 0; x < 768; ++x)
        if (at(x, 511) != at(x, 510)) ++lastPair;
    for (size_t y = 0; y < 512; ++y)
        if (at(767, y) != at(766, y)) ++lastColumn;
    EXPECT_EQ(lastPair, 0u);
    EXPECT_EQ(lastColumn, 0u);
    EXPECT_NE(at(3, 0), at(2, 0)); // elsewhere the odd column has a mean of its own
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(PhotoCd, DamagedPacksAreRefusedWithTheirMessages)
{
    const std::string whole = Pack(
        0, [](size_t, size_t) { return 50; }, kNeutral1, kNeutral2);
    // Offset 2050 is the third character of the signature, so the pack now starts with PCX_IPI at
    // 2048 and is otherwise intact.
    std::string unsigned_ = whole;
    unsigned_[2050] = 'X';
    struct Case {
        const char* name;
        std::string bytes;
        const char* messages;
    };
    const Case cases[] = {
        {"no signature", unsigned_, "Keine gültige PCD-Datei!;"},
        {"shorter than the signature", whole.substr(0, 2050), "Keine gültige PCD-Datei!;"},
        {"cut before the orientation", whole.substr(0, 194635), "Fehler beim Lesen der PCD-Datei!;"},
        {"cut inside the Base image", whole.substr(0, 196608 + 1000), "Fehler beim Lesen der PCD-Datei!;"},
        {"last byte missing", whole.substr(0, whole.size() - 1), "Fehler beim Lesen der PCD-Datei!;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScopedRecordingMessages messages;
        EXPECT_EQ(Read(c.bytes), nullptr);
        EXPECT_EQ(Messages(messages), std::string(c.messages));
        // Refusing a pack must leave the source file as it was.
        EXPECT_EQ(folder.Read("a.pcd"), c.bytes);
    }
    fw::ScopedRecordingMessages messages;
    // A file that cannot be opened gets the same text as one without a signature.
    EXPECT_EQ(ConvertPCDtoDIB(folder.Wide("missing.pcd").c_str()), nullptr);
    EXPECT_EQ(Messages(messages), "Keine gültige PCD-Datei!;");
}

TEST_F(PhotoCd, OnlyPacksPassTheTestAndNothingIsWritten)
{
    fw::ScopedRecordingMessages messages;
    folder.Write("short.pcd", std::string(2050, 'P'));
    // These 2055 bytes end with the signature: the test for the format looks no further, although
    // such a file could not be converted.
    folder.Write("pack.pcd", std::string(2048, '\0') + "PCD_IPI");
    EXPECT_EQ(ConvertIsPCDFile(folder.Wide("short.pcd").c_str()), 0);
    EXPECT_EQ(ConvertIsPCDFile(folder.Wide("missing.pcd").c_str()), 0);
    EXPECT_EQ(ConvertIsPCDFile(folder.Wide("pack.pcd").c_str()), 1);
    EXPECT_EQ(Messages(messages), "");

    Dib picture(Uniform24(2, 2, 1, 2, 3));
    PcdOptions options;
    // The writer refuses before it matters whether there is a bitmap: the null one and the real
    // one give the same text, once per call.
    EXPECT_EQ(ConvertDIBtoPCD(folder.Wide("out.pcd").c_str(), nullptr), 0);
    EXPECT_EQ(ConvertDIBtoPCDEx(folder.Wide("out.pcd").c_str(), picture.get(), &options), 0);
    EXPECT_EQ(Messages(messages),
              "Schreiben einer PCD-Datei wird nicht unterstützt!;Schreiben einer PCD-Datei wird nicht unterstützt!;");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pcd"));
}

} // namespace
