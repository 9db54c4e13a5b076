#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "rastex/BmpFile.h"
#include "rastex/DepthConversion.h"
#include "rastex/WholeBitmap.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/rastex/OutsideViews.h"
#include "tests/rastex/PictureModels.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using namespace rastex_test;
using test_support::TempFolder;

namespace {

// A test bitmap: w x h pixels of the depth, a colour table of its own, and
// pixel bytes that differ from row to row.
std::string ModelDib(int32_t w, int32_t h, uint16_t bits)
{
    // 1, 4 and 8 bits get full tables of 2, 16 and 256 entries, 24 bits none.
    // WrittenFilesReadBackWhole repeats this rule to work out the pixel offset, so the two must
    // change together.
    const uint32_t colors = bits <= 8 ? 1u << bits : (bits == 32 ? 1u : 0u);
    std::string table;
    // The factors 37 and 91 are odd, so i * 37 and i * 91 run through 256 different values before
    // they repeat: no two entries of a table are alike, and a shifted or swapped entry shows.
    // Entry 1 is 37, 91, 254, 0.
    for (uint32_t i = 0; i < colors; ++i) table += Bytes({int(i * 37 % 256), int(i * 91 % 256), int(255 - i % 256), 0});
    // Rows are rounded up to whole groups of 32 bits: 13 pixels of 24 bits are 312 bits, (312 +
    // 31) / 32 = 10 groups, so 40 bytes. The loop below fills the padding byte with the pattern
    // too, so a comparison of the block covers padding as well as pixels.
    const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
    std::string pixels;
    // The fourth byte of 32-bit pixels is 255, so that other programs see no transparency.
    for (int32_t y = 0; y < h; ++y)
        for (size_t i = 0; i < stride; ++i)
            pixels += char(bits == 32 && i % 4 == 3 ? 0xFF : (y * 29 + int(i) * 7 + 3) & 0xFF);
    // 32 bits: biClrUsed 0, so the one table entry is by the colour rule.
    return InfoHeader(w, h, bits, bits == 32 ? 0 : colors, 0, uint32_t(pixels.size())) + table + pixels;
}

// Binary PPM as the outside programs take it: rgb holds three bytes a pixel, top row first and
// without row padding, so its length must be w * h * 3 to agree with the size in the header.
std::string Ppm(int32_t w, int32_t h, const std::string& rgb)
{
    return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + rgb;
}

// ImageMagick's own program, not a stand-in earlier in the path.
const std::string kConvert = "/usr/bin/convert";

// Both conditions must hold, since the tests start the program by this full path: a convert found
// elsewhere in the path is of no use if this file cannot be executed.
bool ImageMagickNeeded()
{
    return colvex_test::ToolNeeded("convert") && access(kConvert.c_str(), X_OK) == 0;
}

// GoogleTest builds a new fixture for every test, so each starts with its own folder and an empty
// list of messages, and file names such as a.bmp may be reused between tests.
class BmpFiles : public ::testing::Test {
protected:
    TempFolder dir;
    fw::ScopedRecordingMessages messages;

    // The texts come in the order they were shown since the list was last cleared; captions and
    // button types are left out, so a test that cares for those looks at the recorded messages
    // itself.
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : messages.service.shown) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(BmpFiles, WrittenFilesReadBackWhole)
{
    // A width of 13 leaves padding at the end of the row at 1, 4, 8 and 24 bits; only at 32 bits
    // do the pixels fill it exactly.
    for (const uint16_t bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        const std::string model = ModelDib(13, 5, bits);
        Dib dib(DibOf(model));
        const std::string name = "m" + std::to_string(bits) + ".bmp";
        ASSERT_EQ(WriteDIB(dir.Wide(name).c_str(), dib.get()), 1);
        const std::string file = dir.Read(name);
        const uint32_t colors = bits <= 8 ? 1u << bits : (bits == 32 ? 1u : 0u);
        // The file is the 14-byte file header and then the block unchanged. The pixel offset is 14
        // + 40 + 4 bytes an entry: 1078 at 8 bits, 54 at 24 bits, and 58 at 32 bits, where the
        // single entry counts although biClrUsed is 0.
        EXPECT_EQ(file.substr(0, 14), FileHeader(uint32_t(model.size() + 14), 54 + 4 * colors));
        EXPECT_EQ(file.substr(14), model);

        Dib back(ReadDIB(dir.Wide(name).c_str()));
        ASSERT_NE(back, nullptr);
        std::string expected = model;
        // Offset 32 in the 40-byte header is biClrUsed, which ModelDib leaves at 0 for 32 bits. It
        // is the one field in which the block read back may differ from the block written.
        if (bits == 32) expected.replace(32, 4, Le32(1)); // the count found is stored
        EXPECT_EQ(BytesOf(back.get()), expected);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(BmpFiles, ImageMagicksUncompressedAndRunLengthFilesReadAsTheirSource)
{
    if (!ImageMagickNeeded()) GTEST_SKIP() << "ImageMagick is not installed (CI has it)";
    // 7 x 4 pixels of six colours, so that an 8-bit file keeps them all.
    const std::string colours[] = {Bytes({255, 0, 0}),     Bytes({0, 255, 0}),  Bytes({0, 0, 255}),
                                   Bytes({255, 255, 255}), Bytes({16, 32, 48}), Bytes({0, 0, 0})};
    std::string rgb;
    // Each row opens with three red pixels and then changes colour every pixel or two: row 0 uses
    // colours 0 0 0 1 2 2 3, row 3 uses 0 0 0 4 5 5 0. Run-length encoding thus meets runs as well
    // as single pixels, and the four rows together use all six colours.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) rgb += colours[(x < 3 ? 0 : x / 2 + y) % 6];
    dir.Write("src.ppm", Ppm(7, 4, rgb));
    // "BMP3:" asks for the 40-byte header; without it ImageMagick writes the
    // 124-byte header of version 5, as image editors do by default.
    const struct {
        const char* name;
        std::vector<std::string> options;
        uint32_t compression;
        // Serves twice: it decides whether the output name gets the "BMP3:" prefix, and it is
        // compared with the size found in the file made.
        uint32_t headerSize;
    } cases[] = {
        {"c24.bmp", {"-type", "TrueColor"}, BI_RGB, 40},
        {"c8.bmp", {"-type", "Palette"}, BI_RGB, 40},
        {"r8.bmp", {"-type", "Palette", "-compress", "RLE"}, BI_RLE8, 40},
        {"v5c24.bmp", {"-type", "TrueColor"}, BI_RGB, 124},
        {"v5c8.bmp", {"-type", "Palette"}, BI_RGB, 124},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ImageMagick works through its arguments in order, so the source comes first, then the
        // options that act on it, and the output name last.
        std::vector<std::string> args{kConvert, (dir / "src.ppm").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back((c.headerSize == 40 ? "BMP3:" : "") + (dir / c.name).string());
        const auto made = colvex_test::RunTool(args);
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Bytes 14 to 17 are the size field of the information header. Without this check a case
        // meant for the 124-byte header could pass on a 40-byte one and prove nothing about
        // version 5.
        ASSERT_EQ(dir.Read(c.name).substr(14, 4), Le32(c.headerSize));
        EXPECT_EQ(IsBMPFile(dir.Wide(c.name).c_str()), 1);
        Dib dib(ReadDIB(dir.Wide(c.name).c_str()));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(HeaderOf(dib.get()).biCompression, c.compression);
        // ReadDIB leaves run-length data packed, so those pictures are expanded first. The others
        // are copied rather than passed on, so that plain has a handle of its own to free and does
        // not share the one dib holds.
        Dib plain(c.compression == BI_RGB ? CopyDIB(dib.get()) : RLEtoDIB(dib.get()));
        ASSERT_NE(plain, nullptr);
        // ImageMagick takes the smallest depth that holds the colours.
        const unsigned bits = GetDIBBitPerPixel(plain.get());
        // Six colours fit in 4 bits, so a file asked for as a palette may come back with 4 or 8.
        // Every other depth takes the DIB8To24 branch, the 24-bit pictures included, and must come
        // out with its pixels unchanged.
        Dib wide(bits == 4 ? DIB4To24(plain.get()) : DIB8To24(plain.get(), 0));
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(RgbTopDown(BytesOf(wide.get())), rgb);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(BmpFiles, OutsideProgramsAndWeSeeTheSamePixels)
{
    const std::string missing = test_support::MissingProgram({kImageMagick, "bmptopnm", "ppmtobmp", "pamtogif"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (CI has it)";

    // Ours, every depth at every odd size.
    struct Ours {
        // The text in what labels a failure with size and depth, because the file names carry only
        // a number. rgb holds the pixels worked out from the model, not from the written file.
        std::string name, what;
        Size size;
        std::string rgb;
    };
    std::vector<Ours> ours;
    // ImageMagick takes all files in one go, bmptopnm one at a time.
    std::vector<std::vector<std::string>> views = {{kImageMagick}};
    for (const Size size : kOddSizes)
        for (const uint16_t bits : {1, 4, 8, 24, 32}) {
            const std::string model = ModelDib(size.w, size.h, bits);
            // The number is taken before the entry is added, so o0.bmp belongs to ours[0], and so
            // on. The checks below rely on files, expectations and program runs sharing this
            // order.
            const std::string name = "o" + std::to_string(ours.size()) + ".bmp";
            Dib dib(DibOf(model));
            ASSERT_EQ(WriteDIB(dir.Wide(name).c_str(), dib.get()), 1);
            ours.push_back({name, SizeText(size) + ", " + std::to_string(bits) + " bits", size, RgbTopDown(model)});
            views[0].push_back((dir / name).string());
            views.push_back({"bmptopnm", "-quiet", (dir / name).string()});
        }
    // The output options must follow all the input names, so they can be added only when the loop
    // is done. ImageMagick then writes every picture as PPM to its standard output, one after
    // another.
    views[0].insert(views[0].end(), {"-depth", "8", "ppm:-"});
    // The results stand in the order of views: runs[0] is ImageMagick with all files, and runs[1 +
    // i] is bmptopnm with the file of ours[i].
    const auto runs = test_support::RunPrograms(views);
    for (const auto& run : runs) ExpectQuiet(run);
    // One output holds many pictures here, so it is split and picture i is set against ours[i].
    // The count is compared first, since a picture left out would shift all those after it.
    const auto magick = NetpbmPictures(runs[0].out);
    EXPECT_EQ(magick.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(ours[i].what);
        {
            SCOPED_TRACE("ImageMagick");
            ExpectShown(magick, i, ours[i].size, ours[i].rgb);
        }
        {
            SCOPED_TRACE("bmptopnm");
            ExpectShown(NetpbmPictures(runs[1 + i].out), 0, ours[i].size, ours[i].rgb);
        }
    }

    // Theirs, at every depth they write in the header we read; ppmtobmp
    // writes to its standard output.
    struct Case {
        TheirFile file;
        uint16_t bits;
        // Uncompressed unless a case says otherwise; the run-length cases name BI_RLE8.
        uint32_t compression = BI_RGB;
    };
    // 257 pixels are more than the 255 that one run can count, so a long run has to be split, and
    // they leave padding at 1, 4, 8 and 24 bits.
    const Size wide{257, 23}, small{5, 3};
    // Palette pictures reach ImageMagick as "$gif" and true colour ones as "$in". The Colours7
    // source is expected at 4 bits when uncompressed but at 8 bits when run-length encoding is
    // asked for, which is why its small run-length case names 8.
    const Case cases[] = {
        {{"im-bilevel", Source::Bilevel, wide, {kImageMagick, "$gif", "-compress", "None", "BMP3:$out"}}, 1},
        {{"im-palette4", Source::Colours7, small, {kImageMagick, "$gif", "-compress", "None", "BMP3:$out"}}, 4},
        {{"im-palette8", Source::Colours40, wide, {kImageMagick, "$gif", "-compress", "None", "BMP3:$out"}}, 8},
        {{"im-palette8-rle", Source::Colours40, wide, {kImageMagick, "$gif", "-compress", "RLE", "BMP3:$out"}},
         8,
         BI_RLE8},
        {{"im-palette8-rle-small", Source::Colours7, {7, 4}, {kImageMagick, "$gif", "-compress", "RLE", "BMP3:$out"}},
         8,
         BI_RLE8},
        {{"im-rgb", Source::Rgb, {1, 1}, {kImageMagick, "$in", "-type", "TrueColor", "BMP3:$out"}}, 24},
        {{"im-rgb-wide", Source::Rgb, wide, {kImageMagick, "$in", "-type", "TrueColor", "BMP3:$out"}}, 24},
        {{"pnm-bilevel", Source::Bilevel, small, {"ppmtobmp", "-quiet", "-bpp=1", "$in"}}, 1},
        {{"pnm-palette4", Source::Colours7, wide, {"ppmtobmp", "-quiet", "-bpp=4", "$in"}}, 4},
        {{"pnm-palette8", Source::Colours40, wide, {"ppmtobmp", "-quiet", "-bpp=8", "$in"}}, 8},
        {{"pnm-rgb", Source::Rgb, wide, {"ppmtobmp", "-quiet", "-bpp=24", "$in"}}, 24},
    };
    std::vector<TheirFile> files;
    for (const Case& c : cases) files.push_back(c.file);
    // The files are made in one call before the loop below, which finds each by its case name with
    // ".bmp" added; two cases with one name would therefore share a file.
    MakeTheirFiles(dir, files, ".bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        Dib read(ReadDIB(dir.Wide(c.file.name + ".bmp").c_str()));
        ASSERT_NE(read, nullptr) << Messages(messages);
        const BITMAPINFOHEADER h = HeaderOf(read.get());
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, c.compression);
        Dib plain(c.compression == BI_RGB ? CopyDIB(read.get()) : RLEtoDIB(read.get()));
        ASSERT_NE(plain, nullptr);
        // The expectation comes from the source picture and not from another reading of the file,
        // so an error shared by both readings cannot hide.
        const std::string rgb = RgbTopDown(plain.get()), expected = SourceRgb(c.file.source, c.file.size);
        // Compared as a plain truth value because a wide picture has 257 * 23 * 3 = 17733 bytes:
        // on failure FirstDifference describes the place instead of both strings being printed in
        // full.
        EXPECT_TRUE(rgb == expected) << FirstDifference(rgb, expected, c.file.size.w);
    }
    EXPECT_EQ(Messages(messages), "");
}

// Reads a file with the 12-byte core header, whose colour entries have three bytes, and expects
// the block in memory to have the 40-byte header and four-byte entries that the other functions
// work with.
TEST_F(BmpFiles, CoreHeadersWidenTheirColourTable)
{
    if (!test_support::MissingProgram({"ppmtobmp"}).empty()) GTEST_SKIP() << "netpbm is not installed (CI has it)";
    std::string rgb;
    // Six different colours, such as 40, 215, 10 for i = 1, so that a table entry out of place
    // changes the picture.
    for (int i = 0; i < 6; ++i) rgb += std::string{char(i * 40), char(255 - i * 40), char(i * 10)};
    dir.Write("s.ppm", Ppm(3, 2, rgb));
    const auto made = test_support::RunProgram({"ppmtobmp", "-quiet", "-os2", "-bpp", "4", (dir / "s.ppm").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    dir.Write("os2.bmp", made.out);
    const std::string file = dir.Read("os2.bmp");
    // Confirms that ppmtobmp did write the 12-byte header; with any other size the checks below
    // would test the wrong branch.
    ASSERT_EQ(file.substr(14, 4), Le32(12));
    Dib dib(ReadDIB(dir.Wide("os2.bmp").c_str()));
    ASSERT_NE(dib, nullptr);
    const BITMAPINFOHEADER h = HeaderOf(dib.get());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biBitCount, 4);
    // The core header has no field for the number of colours or for the resolution, so this value
    // and the one for biXPelsPerMeter are supplied on reading. At 4 bits the table is 1 << 4 = 16
    // entries long.
    EXPECT_EQ(h.biClrUsed, 16u);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    const std::string bytes = BytesOf(dib.get());
    // In the file the table starts at 14 + 12 = 26 with 3 bytes an entry, in the block at 40 with
    // 4. Entry 2 therefore moves from offset 32 to offset 48 and gains a zero as its fourth byte.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes.substr(40 + 4 * size_t(i), 4), file.substr(26 + 3 * size_t(i), 3) + '\0') << i;
    Dib wide(DIB4To24(dib.get()));
    EXPECT_EQ(RgbTopDown(BytesOf(wide.get())), rgb);
    EXPECT_EQ(IsBMPFile(dir.Wide("os2.bmp").c_str()), 1);
}

TEST_F(BmpFiles, HeadersAreReadAsTheFormatSays)
{
    // A 2 x 2 24-bit picture stored top-down: its first stored row is the top.
    const std::string rows = Bytes({1, 2, 3, 4, 5, 6, 0, 0}) + Bytes({7, 8, 9, 10, 11, 12, 0, 0});
    // 14 + 40 + 16 = 70 bytes of file with the pixels at 54. The height of -2 marks the rows as
    // stored from the top.
    dir.Write("down.bmp", FileHeader(70, 54) + InfoHeader(2, -2, 24, 0, 0, 16) + rows);
    Dib down(ReadDIB(dir.Wide("down.bmp").c_str()));
    ASSERT_NE(down, nullptr);
    // The header asked for -2, yet the height is reported without its sign, so callers can use it
    // directly as a number of rows.
    EXPECT_EQ(GetDIBHeight(down.get()), 2);
    EXPECT_EQ(PixelsOf(down.get()), rows); // kept as stored: upside down

    // Compression 0 with a wrong size reads the computed one.
    dir.Write("size0.bmp", FileHeader(70, 54) + InfoHeader(2, 2, 24, 0, 0, 3) + rows);
    Dib size0(ReadDIB(dir.Wide("size0.bmp").c_str()));
    // Two pixels take 6 bytes, padded to 8, and two rows make 16; the 3 in the file is replaced.
    EXPECT_EQ(HeaderOf(size0.get()).biSizeImage, 16u);
    EXPECT_EQ(PixelsOf(size0.get()), rows);

    // Bitfields keep the stored size, but the block holds every row.
    const std::string masks = Le32(0x7C00) + Le32(0x03E0) + Le32(0x001F);
    // The three masks take the place of a colour table and move the pixels to 54 + 12 = 66. The
    // stored size of 4 covers only the first of two 4-byte rows.
    dir.Write("bf.bmp", FileHeader(0, 66) + InfoHeader(2, 2, 16, 0, BI_BITFIELDS, 4) + masks +
                            Bytes({0xFF, 0x7F, 0x1F, 0x00, 9, 9, 9, 9}));
    Dib bitfields(ReadDIB(dir.Wide("bf.bmp").c_str()));
    ASSERT_NE(bitfields, nullptr);
    EXPECT_EQ(HeaderOf(bitfields.get()).biSizeImage, 4u);
    // Only the 4 bytes the size field admits are taken from the file. The second row exists in the
    // block but stays zero, and the 9s that follow in the file do not get into it.
    EXPECT_EQ(PixelsOf(bitfields.get()), Bytes({0xFF, 0x7F, 0x1F, 0x00, 0, 0, 0, 0}));
    Dib wide(DIB16To24(bitfields.get(), 0));
    ASSERT_NE(wide, nullptr);
    // 0x7FFF has 31 in each 5-bit channel, and 31 * 8 = 248, so the first pixel is 248, 248, 248.
    // 0x001F is blue alone and gives 248, 0, 0. Two padding bytes complete the row, and the empty
    // second row stays zero.
    EXPECT_EQ(PixelsOf(wide.get()), Bytes({248, 248, 248, 248, 0, 0, 0, 0}) + std::string(8, '\0'));
    EXPECT_TRUE(messages.service.shown.empty());

    // Version 4 and 5 headers read as the 40-byte one: what follows its first
    // 40 bytes (masks, colour space, profile) is passed over.
    const std::string v3 =
        InfoHeader(2, 2, 8, 2, 0, 8) + Bytes({1, 2, 3, 0, 4, 5, 6, 0}) + Bytes({0, 1, 0, 0, 1, 0, 0, 0});
    for (const uint32_t size : {108u, 124u}) {
        SCOPED_TRACE(size);
        const std::string extra(size - 40, '\x5A');
        // The size field is swapped for the larger one, and 68 or 84 filler bytes are put between
        // the first 40 bytes and the table. A reader that took the table from offset 40 would pick
        // up 0x5A as colours.
        dir.Write("v.bmp", FileHeader(0, 0) + Le32(size) + v3.substr(4, 36) + extra + v3.substr(40));
        Dib later(ReadDIB(dir.Wide("v.bmp").c_str()));
        ASSERT_NE(later, nullptr);
        // The whole block must equal the 40-byte form, so the size field has to come back as 40 as
        // well; otherwise later code would look for the table in the wrong place.
        EXPECT_EQ(BytesOf(later.get()), v3);
        EXPECT_EQ(IsBMPFile(dir.Wide("v.bmp").c_str()), 1);
    }
    EXPECT_TRUE(messages.service.shown.empty());
    // 4 + 132 bytes make a complete header of the claimed 136, so the refusal is for the unknown
    // size and not because the file ends early.
    dir.Write("v6.bmp", FileHeader(0, 0) + Le32(136) + std::string(132, '\0'));
    EXPECT_EQ(ReadDIB(dir.Wide("v6.bmp").c_str()), nullptr);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"ReadDIBInfo: Unknown DIB-Format!"}));
    EXPECT_EQ(IsBMPFile(dir.Wide("v6.bmp").c_str()), 0);
}

// Long writes and reads show their progress rising to the end; Cancel
// part-way leaves no file, the file that was there, or loads nothing.
TEST_F(BmpFiles, LongWorkShowsProgressAndCancelChangesNothing)
{
    // Held by pointer so that it can be ended in mid-test: the long jobs run under the stepping
    // clock, and the short write at the end runs after reset().
    auto clock = std::make_unique<test_support::ScopedSteppingClock>();
    // 256 * 3 = 768 bytes a row and 4000 rows make about three million bytes, enough work for
    // several progress updates.
    const Dib picture(DibOf(ModelDib(256, 4000, 24)));
    {
        // The recorder lives only in this block, so the cancelled jobs below begin with an empty
        // list and their windows can be counted from 0.
        fw::ScopedRecordingProgress progress;
        EXPECT_EQ(WriteDIB(dir.Wide("a.bmp").c_str(), picture.get()), 1);
        const Dib back(ReadDIB(dir.Wide("a.bmp").c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(BytesOf(back.get()), BytesOf(picture.get()));
        // One window for the write and one for the read, in that order.
        ASSERT_EQ(progress.service.windows.size(), 2u);
        for (const auto& window : progress.service.windows) {
            EXPECT_EQ(window.captions[0], L"a.bmp");
            EXPECT_GE(window.positions.size(), 4u); // a few updates, not one for each stretch
            EXPECT_TRUE(std::is_sorted(window.positions.begin(), window.positions.end()));
            EXPECT_GE(window.positions.back(), 90);
            EXPECT_TRUE(window.destroyed);
        }
        EXPECT_EQ(g_bConversionCancelled, 0);
    }
    const std::string written = dir.Read("a.bmp");
    // Stands for a picture the user already has: a cancelled write to the same name must leave
    // these bytes as they are.
    dir.Write("b.bmp", "the picture before");
    {
        fw::ScopedRecordingProgress progress;
        // Applies to the three jobs that follow: a write over an existing file, a write to a new
        // name, and a read. Each has to give up and leave g_bConversionCancelled set.
        progress.service.cancelAt = 1;
        EXPECT_EQ(WriteDIB(dir.Wide("b.bmp").c_str(), picture.get()), 0);
        EXPECT_EQ(g_bConversionCancelled, 1);
        EXPECT_EQ(WriteDIB(dir.Wide("new.bmp").c_str(), picture.get()), 0);
        EXPECT_EQ(ReadDIB(dir.Wide("a.bmp").c_str()), nullptr);
        EXPECT_EQ(g_bConversionCancelled, 1);
        // Three windows show that a cancelled job does not stop the next one from starting. Number
        // 2 belongs to the read, whose last position must lie short of the end.
        ASSERT_EQ(progress.service.windows.size(), 3u);
        EXPECT_LT(progress.service.windows[2].positions.back(), 100);
    }
    clock.reset();
    EXPECT_EQ(dir.Read("b.bmp"), "the picture before");
    EXPECT_EQ(dir.Read("a.bmp"), written);
    // Only a.bmp and b.bmp may be left: the cancelled write made no new.bmp, and no half-written
    // file under another name remains either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    // A short write shows no window at all.
    fw::ScopedRecordingProgress progress;
    const Dib small(DibOf(ModelDib(13, 5, 8)));
    EXPECT_EQ(WriteDIB(dir.Wide("c.bmp").c_str(), small.get()), 1);
    EXPECT_TRUE(progress.service.windows.empty());
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(BmpFiles, OpeningAndWritingFailuresAreReported)
{
    dir.Write("text.txt", "Just some words, more than fifty-four bytes of them, in a file.");
    EXPECT_EQ(IsBMPFile(dir.Wide("text.txt").c_str()), 0);
    // A file that is simply something else gets the answer 0 in silence; the messages further down
    // are for files that cannot be opened or read far enough.
    EXPECT_TRUE(messages.service.shown.empty());

    EXPECT_EQ(ReadDIB(dir.Wide("missing.bmp").c_str()), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"ReadDIB");
    EXPECT_EQ(messages.service.shown[0].text, L"No such file or directory");
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_OK | fw::MB_ICONINFORMATION);
    // Cleared so that Texts() below starts with the first of the refusals that follow.
    messages.service.shown.clear();

    Dib dib(CreateEmptyDIB_RGB(1, 1));
    // From here to the check of info.bmp each call adds exactly one text, and the list below has
    // them in the same order. A call put in between needs its text at the same place in the list.
    EXPECT_EQ(ReadDIB(nullptr), nullptr);
    EXPECT_EQ(IsBMPFile(nullptr), 0);
    EXPECT_EQ(IsBMPFile(dir.Wide("missing.bmp").c_str()), 0);
    // With both arguments null the text is about the bitmap, so that one is checked before the
    // name; the next call passes a bitmap to reach the check of the name.
    EXPECT_EQ(WriteDIB(nullptr, nullptr), 0);
    EXPECT_EQ(WriteDIB(nullptr, dib.get()), 0);
    EXPECT_EQ(WriteDIB(dir.Wide("no/folder/a.bmp").c_str(), dib.get()), 0);
    // Four bytes begin like a bitmap but are fewer than the 14 of the file header.
    dir.Write("short.bmp", "BM12");
    EXPECT_EQ(IsBMPFile(dir.Wide("short.bmp").c_str()), 0);
    // Here the file header is whole and the information block has only 4 bytes, so the failure
    // arises one step later and is reported under the name of ReadDIBInfo.
    dir.Write("info.bmp", FileHeader(0, 0) + "1234");
    EXPECT_EQ(IsBMPFile(dir.Wide("info.bmp").c_str()), 0);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{
                           L"ReadDIB: No filename!",
                           L"IsBMPFile: No Dateiname!",
                           L"IsBMPFile: Fehler beim Öffnen der Datei!",
                           L"WriteDIB: No DIB!",
                           L"WriteDIB: No filename!",
                           L"WriteDIB: Failed to created file (" + dir.Wide("no/folder/a.bmp") + L")!",
                           L"IsBMPFile: Error in reading od bmpheader!",
                           L"ReadDIBInfo: Error in reading of DIB-Informationblocks!",
                       }));
    // A failed write must not create the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// Damaged files: each gives its message, loads nothing, and reads and writes
// only inside its blocks (the tests run under the address sanitizer).
TEST_F(BmpFiles, RefusesDamagedFiles)
{
    // 14 + 40 + 8 + 8 = 70 bytes, the smallest complete file used here; its pixels begin at 62.
    // The cases below change one thing about it, and the loop at the end cuts it short.
    const std::string good = FileHeader(0, 0) + InfoHeader(2, 2, 8, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) +
                             Bytes({0, 1, 0, 0, 1, 0, 0, 0});
    // The numbers are chosen to pass 32 bits: 0x40000000 entries of 4 bytes are 2^32, which would
    // wrap to 0, and 100000 x 100000 pixels of 4 bytes are 40,000,000,000. Sizes must be worked
    // out in a wider type for these files to be refused.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> texts;
    } cases[] = {
        {"colours beyond the file",
         FileHeader(0, 0) + InfoHeader(2, 2, 8, 0x40000000) + Bytes({0, 0, 0, 0}),
         {L"ReadDIBInfo: Error in reading of dibinformationblock!"}},
        {"32 bits of 100000 x 100000",
         FileHeader(0, 0) + InfoHeader(100000, 100000, 32, 1),
         {L"ReadDIBInfo: Error in reading of dibinformationblock!"}},
        {"not BM", "XM" + good.substr(2), {L"ReadDIBInfo: No valid bmpfile!"}},
        {"no file header", "BM", {L"ReadDIBInfo: Error in reading bmpheader!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder outlives the loop, so without this the texts of one case would be counted
        // against the next.
        messages.service.shown.clear();
        dir.Write("bad.bmp", c.bytes);
        EXPECT_EQ(ReadDIB(dir.Wide("bad.bmp").c_str()), nullptr);
        EXPECT_EQ(Texts(), c.texts);
    }

    // Run-length data whose stored size passes the file takes no more room than the file has.
    messages.service.shown.clear();
    // The size field claims almost 4 GB while only 4 bytes of data follow the table.
    dir.Write("rle.bmp", FileHeader(0, 0) + InfoHeader(2, 1, 8, 2, BI_RLE8, 0xFFFFFFF0u) +
                             Bytes({0, 0, 0, 0, 9, 9, 9, 0}) + Bytes({2, 1, 0, 1}));
    Dib rle(ReadDIB(dir.Wide("rle.bmp").c_str()));
    ASSERT_NE(rle, nullptr);
    // The header keeps the claim as it was stored, so biSizeImage must not be taken as the length
    // of the data. The size of the block is the limit: 40 + 8 + 4 = 52 bytes.
    EXPECT_EQ(HeaderOf(rle.get()).biSizeImage, 0xFFFFFFF0u);
    EXPECT_EQ(fw::GlobalSize(rle.get()), 40u + 8 + 4);
    Dib expanded(RLEtoDIB(rle.get()));
    // The pair 2, 1 is a run of two pixels of value 1, and 0, 1 ends the bitmap; two zero bytes
    // pad the row to 4.
    EXPECT_EQ(PixelsOf(expanded.get()).substr(0, 4), Bytes({1, 1, 0, 0}));
    EXPECT_TRUE(messages.service.shown.empty());

    // Uncompressed rows must all be in the file: a file cut anywhere is refused.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        SCOPED_TRACE(cut);
        dir.Write("cut.bmp", good.substr(0, cut));
        Dib dib(ReadDIB(dir.Wide("cut.bmp").c_str()));
        // cut runs up to and including good.size(), so the last round uses the whole file and must
        // load. This shows that the refusals before it come from the missing bytes and not from
        // some other fault in the file.
        EXPECT_EQ(dib != nullptr, cut == good.size());
        if (dib) {
            EXPECT_EQ(PixelsOf(dib.get()), good.substr(62));
        }
    }
}

TEST(WholeBitmaps, HalfSizeCopiesTakeEverySecondPixel)
{
    fw::ScopedRecordingMessages messages;
    // 1 bit, 20 pixels wide, 2 rows: bits 7, 5, 3, 1 of 0xAA are set, of 0x55 clear.
    Dib one(DibOf(InfoHeader(20, 2, 1, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) +
                  Bytes({0xAA, 0x55, 0xF0, 0, 0xFF, 0xFF, 0xF0, 0})));
    // Bits 7, 5, 3, 1 of the first byte give 1111 and those of the second 0000, which makes the
    // output byte 0xF0. The second stored row is all ones and is passed over, so taking the wrong
    // row would show as 0xFF.
    Dib half(SmallSizeDIB(one.get()));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(GetDIBWidth(half.get()), 10);
    EXPECT_EQ(GetDIBHeight(half.get()), 1);
    EXPECT_EQ(HeaderOf(half.get()).biClrUsed, 2u);
    EXPECT_EQ(HeaderOf(half.get()).biClrImportant, 2u);
    // Only whole output bytes are made: pixels 8 and 9 stay 0.
    EXPECT_EQ(PixelsOf(half.get()), Bytes({0xF0, 0x00, 0, 0}));

    // 5 x 5 at 8 bits gives 2 x 2 of the pixels at even places.
    std::string rows;
    // The value tells the place: column x of row y holds y * 10 + x. The 20 and 22 expected below
    // are thus columns 0 and 2 of row 2, and the odd fifth row and column fall away because 5 / 2
    // is 2.
    for (int y = 0; y < 5; ++y) rows += Bytes({y * 10, y * 10 + 1, y * 10 + 2, y * 10 + 3, y * 10 + 4, 0, 0, 0});
    Dib five(DibOf(InfoHeader(5, 5, 8, 1) + Bytes({1, 2, 3, 0}) + rows));
    Dib small(SmallSizeDIB(five.get()));
    EXPECT_EQ(GetDIBWidth(small.get()), 2);
    EXPECT_EQ(GetDIBHeight(small.get()), 2);
    EXPECT_EQ(BytesOf(small.get()).substr(40), Bytes({1, 2, 3, 0, 0, 2, 0, 0, 20, 22, 0, 0}));

    // 24 bits: the table is not copied; 4 bits: high nibbles of two bytes.
    Dib four(DibOf(InfoHeader(4, 2, 4, 1) + Bytes({9, 9, 9, 0}) + Bytes({0x12, 0x34, 0, 0, 0x56, 0x78, 0, 0})));
    // The first row holds the pixels 1, 2, 3, 4; keeping 1 and 3 packs them into 0x13. The unnamed
    // Dib lives to the end of the full expression, long enough for PixelsOf to read it and still
    // be freed.
    EXPECT_EQ(PixelsOf(Dib(SmallSizeDIB(four.get())).get()), Bytes({0x13, 0, 0, 0}));
    EXPECT_TRUE(messages.service.shown.empty());

    EXPECT_EQ(SmallSizeDIB(nullptr), nullptr);
    // Packed data has no fixed place for a pixel, so every second one cannot be picked out by
    // position; the call is refused and the bitmap would have to go through RLEtoDIB first.
    Dib rle(DibOf(InfoHeader(2, 2, 8, 1, BI_RLE8) + Bytes({0, 0, 0, 0, 0, 1})));
    EXPECT_EQ(SmallSizeDIB(rle.get()), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"SmallSizeDIB: No DIB!");
    EXPECT_EQ(messages.service.shown[1].text, L"SmallSizeDIB: Es liegt eine RLE-DIB vor!");
}

TEST(WholeBitmaps, EmptyBitmapsAndCopies)
{
    fw::ScopedRecordingMessages messages;
    const std::string table = Bytes({1, 2, 3, 0, 4, 5, 6, 0});
    // The last header argument, 7, and the two table entries are there to be recognised again in
    // the empty bitmap made from this model.
    Dib model(DibOf(InfoHeader(1, 1, 8, 2, 0, 4, 7) + table + Bytes({0, 0, 0, 0})));
    Dib empty(CreateEmptyDIB(model.get(), 3, 2));
    ASSERT_NE(empty, nullptr);
    // Depth, table and the 7 come from the model, while width, height and size are new: 3 pixels
    // are padded to 4 bytes, times 2 rows, is 8. Pixels are filled with 0xFF whatever the table
    // says, though this one has only two entries.
    EXPECT_EQ(BytesOf(empty.get()), InfoHeader(3, 2, 8, 2, 0, 8, 7) + table + std::string(8, '\xFF'));

    Dib white(CreateEmptyDIB_RGB(2, 1));
    // Two pixels are 6 bytes, padded to 8, and the padding is filled with 0xFF like the pixels.
    EXPECT_EQ(BytesOf(white.get()), InfoHeader(2, 1, 24, 0, 0, 8) + std::string(8, '\xFF'));

    Dib copy(CopyDIB(model.get()));
    EXPECT_EQ(BytesOf(copy.get()), BytesOf(model.get()));
    EXPECT_TRUE(messages.service.shown.empty());

    EXPECT_EQ(CopyDIB(nullptr), nullptr);
    EXPECT_EQ(CreateEmptyDIB(nullptr, 1, 1), nullptr);
    // 0x80000000 does not fit the signed width field, and the 100000 x 100000 picture below would
    // need 30,000,000,000 bytes. Both must end in a null handle and a message instead of a block
    // that is too small.
    EXPECT_EQ(CreateEmptyDIB(model.get(), 0x80000000u, 1), nullptr);
    EXPECT_EQ(CreateEmptyDIB_RGB(100000, 100000), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 4u);
    EXPECT_EQ(messages.service.shown[0].text, L"CopyDIB: Keine DIB vorhanden!");
    EXPECT_EQ(messages.service.shown[1].text, L"Empty: Keine DIB vorhanden!");
    EXPECT_EQ(messages.service.shown[2].text, L"Out of memory!");
    EXPECT_EQ(messages.service.shown[3].text, L"Out of memory!");
}

TEST(WholeBitmaps, RunLengthDataExpandWithinTheBitmap)
{
    // Cases named "4:" hold two pixels a byte, high half first. The run 3, 0x45 alternates the
    // halves to 4, 5, 4 and is stored as 0x45, 0x40. At an odd place the literal pixels shift by
    // one half: 7 followed by 1, 2, 3 becomes 0x71, 0x23.
    const struct {
        const char* name;
        int32_t width, height;
        uint16_t bits;
        // In the delta case 2, 7 writes two pixels, 0, 0 goes to the next row, and 0, 2, 1, 1
        // moves one right and one down, to column 1 of row 2, where 1, 9 writes its pixel.
        std::string data;
        // Padding is included, and places the data does not reach are 0. A run too long for its
        // row is cut there and does not spill over: 200, 0x12 in a row of two pixels leaves 0x12,
        // and the next row starts clean with 0x90.
        std::string pixels; // all rows
    } cases[] = {
        {"4: a run", 3, 1, 4, Bytes({3, 0x45, 0, 0, 0, 1}), Bytes({0x45, 0x40, 0, 0})},
        {"4: absolute", 3, 1, 4, Bytes({0, 3, 0x12, 0x30, 0, 1}), Bytes({0x12, 0x30, 0, 0})},
        {"4: absolute with filler", 5, 1, 4, Bytes({0, 5, 0x12, 0x34, 0x50, 0, 0, 1}), Bytes({0x12, 0x34, 0x50, 0})},
        {"4: absolute at an odd place", 4, 1, 4, Bytes({1, 0x70, 0, 3, 0x12, 0x30, 0, 1}), Bytes({0x71, 0x23, 0, 0})},
        {"4: run longer than the row", 2, 2, 4, Bytes({200, 0x12, 0, 0, 1, 0x90, 0, 1}),
         Bytes({0x12, 0, 0, 0, 0x90, 0, 0, 0})},
        {"8: runs, end of line, delta", 3, 3, 8, Bytes({2, 7, 0, 0, 0, 2, 1, 1, 1, 9, 0, 1}),
         Bytes({7, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0})},
        {"8: absolute with filler", 3, 1, 8, Bytes({0, 3, 4, 5, 6, 0, 0, 1}), Bytes({4, 5, 6, 0})},
        {"8: run longer than the row", 2, 1, 8, Bytes({255, 3, 0, 1}), Bytes({3, 3, 0, 0})},
        {"8: absolute run past the row", 2, 1, 8, Bytes({0, 4, 1, 2, 3, 4, 0, 1}), Bytes({1, 2, 0, 0})},
        {"8: delta past the last row", 2, 2, 8, Bytes({1, 5, 0, 2, 0, 9, 1, 6}), Bytes({5, 0, 0, 0, 0, 0, 0, 0})},
        {"8: end of line past the last row", 1, 1, 8, Bytes({0, 0, 0, 0, 1, 6}), Bytes({0, 0, 0, 0})},
        {"8: absolute run past the data", 4, 1, 8, Bytes({0, 200, 1, 2}), Bytes({1, 2, 0, 0})},
        {"4: absolute run past the data", 4, 1, 4, Bytes({0, 200, 0x12}), Bytes({0x12, 0, 0, 0})},
        {"8: a lone byte", 2, 1, 8, Bytes({2}), Bytes({0, 0, 0, 0})},
    };
    fw::ScopedRecordingMessages messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t colors = 1u << c.bits;
        std::string data = c.data;
        // The block ends with the data: the sanitizer sees any read past it.
        Dib rle(DibOf(
            InfoHeader(c.width, c.height, c.bits, colors, c.bits == 8 ? BI_RLE8 : BI_RLE4, uint32_t(data.size())) +
            std::string(4 * colors, '\x11') + data));
        Dib plain(RLEtoDIB(rle.get()));
        ASSERT_NE(plain, nullptr);
        const BITMAPINFOHEADER h = HeaderOf(plain.get());
        EXPECT_EQ(h.biCompression, BI_RGB);
        // The size must be that of full rows, not of the packed data: 3 x 3 pixels at 8 bits are 3
        // rows of 4 bytes, so 12.
        EXPECT_EQ(h.biSizeImage, c.pixels.size());
        // The pixels follow the table, at 40 + 64 = 104 for 4 bits and at 40 + 1024 = 1064 for 8
        // bits.
        EXPECT_EQ(BytesOf(plain.get()).substr(40 + 4 * colors, c.pixels.size()), c.pixels);
    }
    EXPECT_TRUE(messages.service.shown.empty());

    // An uncompressed bitmap is refused rather than copied, which is why the tests above choose
    // between CopyDIB and RLEtoDIB by the compression field.
    Dib flat(CreateEmptyDIB_RGB(1, 1));
    EXPECT_EQ(RLEtoDIB(flat.get()), nullptr);
    EXPECT_EQ(RLEtoDIB(nullptr), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"RLEtoDIB: No RLE-Bitmap!");
    EXPECT_EQ(messages.service.shown[1].text, L"RLEtoDIB: No DIB!");
}

} // namespace
