/*
 * Checks the TIFF reader with three kinds of input: files assembled entry by entry in either byte
 * order, files from the converter's own writer, and rewrites of those by libtiff's tiffcp.
 * GreyEntries describes a small valid picture, and With and Without change single tags of it, so a
 * test differs from a readable file only in the point it is about. The fixture writes the bytes to
 * a temporary folder, converts them and collects the shown messages, which are compared exactly.
 * Two tests and part of a third need libtiff's tools. The LZW and predictor routines are also used
 * directly, both to build input and to be tested.
 */
#include "platform/fw/MessageService.h"
#include "rastex/TifCodecs.h"
#include "rastex/TifFile.h"
#include "tests/rastex/PictureModels.h"
#include "tests/rastex/TiffBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace rastex_test;
using test_support::TempFolder;

namespace {

// Folder and recorder are new for each test, but messages pile up within one. Loops that expect a
// particular text therefore clear the recorder before each case.
class TifReading : public ::testing::Test {
protected:
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : messages.service.shown) texts.push_back(m.text);
        return texts;
    }
    HDIB Read(const std::string& bytes, const std::string& name = "r.tif")
    {
        dir.Write(name, bytes);
        return ConvertTIFtoDIB(dir.Wide(name).c_str());
    }
    // Takes the options and input paths of tiffcp, adds the program in front and the output path
    // at the end, and returns the output name so that it can go straight into dir.Wide. A failure
    // is reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string Tool(std::vector<std::string> args, const std::string& out)
    {
        args.insert(args.begin(), "tiffcp");
        args.push_back((dir / out).string());
        const auto r = colvex_test::RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return out;
    }

    TempFolder dir;
    fw::ScopedRecordingMessages messages;
};

// 4 x 3 grey pixels, black is zero, one uncompressed strip at offset 8.
const std::string kGreyPixels = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});

// Tags in rising order: width 4, height 3, 8 bits, no compression, black is zero, data at 8 right
// behind the file header, one sample, 3 rows per strip, 12 bytes.
std::vector<TiffEntry> GreyEntries()
{
    return {Long(256, {4}), Long(257, {3}),  Short(258, {8}), Short(259, {1}), Short(262, {1}),
            Long(273, {8}), Short(277, {1}), Long(278, {3}),  Long(279, {12})};
}

// Works on a copy, so calls can be nested. A tag already there is replaced in its place and keeps
// the order of the directory; a new one goes to the end.
std::vector<TiffEntry> With(std::vector<TiffEntry> entries, const TiffEntry& e)
{
    for (TiffEntry& old : entries)
        if (old.tag == e.tag) {
            old = e;
            return entries;
        }
    entries.push_back(e);
    return entries;
}

std::vector<TiffEntry> Without(std::vector<TiffEntry> entries, uint16_t tag)
{
    std::erase_if(entries, [&](const TiffEntry& e) { return e.tag == tag; });
    return entries;
}

// The grey bytes of a bitmap, the top row first, without row padding.
std::string TopDownIndices(HDIB dib)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    // Example: 8 pixels of 1 bit need (8 + 7) / 8 = 1 byte in a stride of 4, so three bytes of
    // each row are dropped.
    const size_t rowBytes = (size_t(h.biWidth) * h.biBitCount + 7) / 8, stride = (rowBytes + 3) / 4 * 4;
    const std::string pixels = PixelsOf(dib);
    std::string out;
    for (int32_t y = h.biHeight - 1; y >= 0; --y) out += pixels.substr(size_t(y) * stride, rowBytes);
    return out;
}

TEST_F(TifReading, LibtiffsByteOrdersCompressionsAndStripsReadAlike)
{
    if (!LibtiffNeeded()) GTEST_SKIP() << "libtiff's tools are not installed (CI has them)";
    for (const uint16_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        // With a width of 29 neither depth fills its bitmap rows: 29 bytes stand in 32 and 87 in
        // 88, so a mistake with padding would shift the picture.
        const std::string model = ModelPicture(29, 17, bits);
        Dib source(DibOf(model));
        TifOptions o{256, bits, kTifNoCompression, 10};
        ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("s.tif").c_str(), source.get(), &o), 1);
        const std::string s = (dir / "s.tif").string();
        // The options -B and -L choose the byte order, -c the compression and -r the rows per
        // strip: 17 rows in strips of 3 make six strips, the last with only 2 rows.
        const std::vector<std::vector<std::string>> variants = {
            {"-B", s}, {"-L", s}, {"-c", "none", s}, {"-c", "lzw", s}, {"-c", "packbits", s}, {"-r", "3", s}};
        for (const auto& args : variants) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            const std::string name = Tool(args, "v.tif");
            EXPECT_EQ(ConvertIsTIFFile(dir.Wide(name).c_str()), 1);
            Dib back(ConvertTIFtoDIB(dir.Wide(name).c_str()));
            ASSERT_NE(back, nullptr);
            // Compares colours and not bytes, because header and table may differ without changing
            // the picture.
            EXPECT_TRUE(RgbTopDown(back.get()) == RgbTopDown(model));
            EXPECT_EQ(HeaderOf(back.get()).biBitCount, bits);
        }
        EXPECT_EQ(dir.Read("v.tif").substr(0, 2), "II");
        // Proves that -B really produces the other byte order, so the loop above has covered both.
        // The length 4 is given because the signature contains a zero byte.
        Tool({"-B", s}, "b.tif");
        EXPECT_EQ(dir.Read("b.tif").substr(0, 4), std::string("MM\0*", 4));
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TifReading, HandBuiltFilesInBothByteOrders)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        // The previous round ends with a refused file, whose message must not count here.
        messages.service.shown.clear();
        Dib whole(Read(TiffFile(GreyEntries(), kGreyPixels, big)));
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(TopDownIndices(whole.get()), kGreyPixels);
        const BITMAPINFOHEADER h = HeaderOf(whole.get());
        EXPECT_EQ(h.biClrUsed, 256u);
        EXPECT_EQ(h.biXPelsPerMeter, 0); // no resolutions, unit inch
        // Entry 17 of the table: the reader makes its own grey ramp, in which each index stands
        // for the same grey.
        EXPECT_EQ(BytesOf(whole.get()).substr(40 + 4 * 17, 4), Bytes({17, 17, 17, 0}));

        // Without RowsPerStrip the whole picture is a single strip.
        Dib noRows(Read(TiffFile(Without(GreyEntries(), 278), kGreyPixels, big)));
        ASSERT_NE(noRows, nullptr);
        EXPECT_EQ(TopDownIndices(noRows.get()), kGreyPixels);
        // For uncompressed data the strip length follows from the size of the picture, 4 * 3 = 12
        // bytes, so StripByteCounts may be left out.
        Dib noCounts(Read(TiffFile(Without(GreyEntries(), 279), kGreyPixels, big)));
        ASSERT_NE(noCounts, nullptr);
        EXPECT_EQ(TopDownIndices(noCounts.get()), kGreyPixels);
        // Our earlier files end their directory with an entry of twelve zero bytes.
        std::vector<TiffEntry> earlier = GreyEntries();
        earlier.push_back(Raw(0, 0, 0, 0));
        Dib old(Read(TiffFile(earlier, kGreyPixels, big)));
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(TopDownIndices(old.get()), kGreyPixels);
        EXPECT_TRUE(Texts().empty());
        // The length of an LZW strip cannot be worked out from the picture's size, so here the
        // same omission leads to refusal.
        EXPECT_EQ(Read(TiffFile(With(Without(GreyEntries(), 279), Short(259, {5})), kGreyPixels, big)), nullptr);
        EXPECT_EQ(Texts(), std::vector<std::wstring>{L"TIFF-Datasection not here!"});
    }
}

TEST_F(TifReading, ResolutionsInPixelsPerMetre)
{
    struct Case {
        const char* name;
        std::vector<TiffEntry> extra;
        int32_t expected;
    };
    // Results are cut, not rounded: 72 / 0.0254 = 2834.6 gives 2834 and 96 / 0.0254 = 3779.5 gives
    // 3779. Dots per centimetre are multiplied by 100; 37.80 has no exact binary form, which fits
    // 3780 coming back as 3779. Unit 1 gives 2953 whether or not the resolution can be read, while
    // a denominator of 0 gives 0. None of these keeps the picture from being read.
    const Case cases[] = {
        {"72 dpi", {Rational(282, 72, 1), Rational(283, 72, 1), Short(296, {2})}, 2834},
        {"96 dpi", {Rational(282, 96, 1), Rational(283, 96, 1), Short(296, {2})}, 3779},
        {"300 dpi", {Rational(282, 300, 1), Rational(283, 300, 1), Short(296, {2})}, 11811},
        {"30 per cm", {Rational(282, 30, 1), Rational(283, 30, 1), Short(296, {3})}, 3000},
        {"unit 1, none", {Short(296, {1})}, 2953},
        {"our writer from 2953", {Rational(282, 2953, 100), Rational(283, 2953, 100), Short(296, {3})}, 2953},
        {"our writer from 3780", {Rational(282, 3780, 100), Rational(283, 3780, 100), Short(296, {3})}, 3779},
        {"denominator 0", {Rational(282, 72, 0), Rational(283, 72, 0), Short(296, {2})}, 0},
        {"outside the file",
         {Raw(282, kTiffRational, 1, 0xFFFFFFF0), Raw(283, kTiffRational, 1, 0xFFFFFFF0), Short(296, {1})},
         2953},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TiffEntry> entries = GreyEntries();
        for (const TiffEntry& e : c.extra) entries.push_back(e);
        Dib dib(Read(TiffFile(entries, kGreyPixels)));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(HeaderOf(dib.get()).biXPelsPerMeter, c.expected);
        EXPECT_EQ(HeaderOf(dib.get()).biYPelsPerMeter, c.expected);
    }
    // Through our own writer.
    std::string model = ModelPicture(3, 2, 24);
    // Bytes 24 to 31 of the header hold the horizontal and the vertical resolution. Two different
    // values show up a swap of the axes.
    model.replace(24, 8, Le32(3780) + Le32(2953));
    Dib dib(DibOf(model));
    TifOptions o{256, 24, kTifLzw, 10};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("w.tif").c_str(), dib.get(), &o), 1);
    Dib back(ConvertTIFtoDIB(dir.Wide("w.tif").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(HeaderOf(back.get()).biXPelsPerMeter, 3779);
    EXPECT_EQ(HeaderOf(back.get()).biYPelsPerMeter, 2953);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TifReading, GreyRampsAndColorMaps)
{
    // White is zero, 1 bit: the table turns, the bits stay.
    Dib white(Read(
        TiffFile({Long(256, {8}), Long(257, {2}), Short(258, {1}), Short(262, {0}), Long(273, {8}), Long(279, {2})},
                 Bytes({0xA5, 0x3C}))));
    ASSERT_NE(white, nullptr);
    // Entry 0 is white and entry 1 black. The file also leaves out compression, samples per pixel
    // and rows per strip, so the defaults apply.
    EXPECT_EQ(BytesOf(white.get()).substr(40, 8), Bytes({255, 255, 255, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TopDownIndices(white.get()), Bytes({0xA5, 0x3C}));

    Dib four(Read(
        TiffFile({Long(256, {2}), Long(257, {1}), Short(258, {4}), Short(262, {1}), Long(273, {8}), Long(279, {1})},
                 Bytes({0x1F}))));
    ASSERT_NE(four, nullptr);
    const std::string table = BytesOf(four.get()).substr(40, 64);
    // Sixteen greys spread evenly over a byte: 255 / 15 = 17 a step, so entry 15 reaches full
    // white.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(uint8_t(table[4 * size_t(i)]), 17 * i) << i;

    // A ColorMap holds the reds, then the greens, then the blues, 16 values each for 4 bits. The
    // high byte of each value is kept: 65280 is 0xFF00 and gives 255, whereas 255 is 0x00FF and
    // gives 0. Entry 0 takes 0, 16 and 32, that is red 255, green 0x12 and blue 0xAB.
    std::vector<uint32_t> map(48, 0);
    map[0] = 65535;
    map[1] = 65280;
    map[2] = 255;
    map[16] = 0x1234;
    map[32] = 0xABCD;
    Dib palette(Read(TiffFile({Long(256, {2}), Long(257, {1}), Short(258, {4}), Short(262, {3}), Long(273, {8}),
                               Long(279, {1}), Short(320, map)},
                              Bytes({0x12}))));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(BytesOf(palette.get()).substr(40, 12), Bytes({0xAB, 0x12, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TifReading, RefusedKindsShowTheirMessages)
{
    struct Case {
        const char* name;
        std::vector<TiffEntry> entries;
        std::vector<std::wstring> messages;
    };
    // Each case must show exactly one message. Where a file has two unsupported features the order
    // of the checks shows: a planar and tiled picture is refused for being planar.
    const std::vector<Case> cases = {
        {"1-bit palette",
         With(With(GreyEntries(), Short(262, {3})), Short(258, {1})),
         {L"Wrong Colorformat in TIFF-datei!"}},
        {"RGB with alpha",
         With(With(With(GreyEntries(), Short(262, {2})), Short(277, {4})), Short(338, {1})),
         {L"ExtraSamples are not supported!"}},
        {"planar and tiled",
         With(With(GreyEntries(), Short(284, {2})), Long(322, {16})),
         {L"PlanarConfiguration is not supported!"}},
        {"group 4", With(GreyEntries(), Short(259, {4})), {L"Gruppe 4 Fax-Format is not supported!"}},
        {"fill order 2",
         With(GreyEntries(), Short(266, {2})),
         {L"Dieser Datenaufbau (Fillorder != 1) is not supported!"}},
        {"CMYK", With(GreyEntries(), Short(262, {5})), {L"CMYK-Farbformat is not supported!"}},
        {"YCbCr", With(GreyEntries(), Short(262, {6})), {L"YCbCr-Farbformat is not supported!"}},
        {"Lab", With(GreyEntries(), Short(262, {8})), {L"CIE L*a*b*-Farbformat is not supported!"}},
        {"mask", With(GreyEntries(), Short(262, {4})), {L"Transparenzmask-Colorformat is not supported!"}},
        {"CCITT, 1 bit",
         With(With(GreyEntries(), Short(259, {2})), Short(258, {1})),
         {L"CCITT-Komprimierung is not supported!"}},
        {"compression 8, 8 bits", With(GreyEntries(), Short(259, {8})), {L"Unbekanntes Komprimierungsformat!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.service.shown.clear();
        EXPECT_EQ(Read(TiffFile(c.entries, kGreyPixels)), nullptr);
        EXPECT_EQ(Texts(), c.messages);
    }
    // Returns instead of skipping, because the hand-built cases above have already run and should
    // count as a pass.
    if (!LibtiffNeeded()) return;
    std::string grey = ModelPicture(16, 16, 24);
    Dib source(DibOf(grey));
    TifOptions o{256, 24, kTifNoCompression, 10};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("s.tif").c_str(), source.get(), &o), 1);
    // Group 3 coding exists for pictures of 1 bit only, so it needs a source of its own. 16 pixels
    // of 1 bit fill a stride of 4 bytes, 64 for 16 rows.
    Dib bw(DibOf(InfoHeader(16, 16, 1, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) + std::string(64, '\x5A')));
    o = TifOptions{256, 1, kTifNoCompression, 10};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("bw.tif").c_str(), bw.get(), &o), 1);
    const std::string s = (dir / "s.tif").string();
    // Each entry pairs the arguments for tiffcp with the messages expected. The third asks for
    // separate planes and tiles together and must give the same answer as the hand-built file.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::wstring>>> tools = {
        {{"-p", "separate", s}, {L"PlanarConfiguration is not supported!"}},
        {{"-t", s}, {L"Tiled Image is not supported!"}},
        {{"-p", "separate", "-t", s}, {L"PlanarConfiguration is not supported!"}},
        {{"-c", "g3", (dir / "bw.tif").string()}, {L"Gruppe 3 Fax-Format is not supported!"}},
        {{"-c", "jpeg", s}, {L"JPEG-Format is not supported!"}},
    };
    for (const auto& [args, expected] : tools) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        messages.service.shown.clear();
        const std::string name = Tool(args, "t.tif");
        EXPECT_EQ(ConvertTIFtoDIB(dir.Wide(name).c_str()), nullptr);
        EXPECT_EQ(Texts(), expected);
    }
}

// Codes packed from the top bit down, each with its width.
std::string PackCodes(const std::vector<std::pair<uint32_t, int>>& codes)
{
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (const auto& [code, width] : codes) {
        // Bits already written stay in the upper part and are cut off by the conversion to char.
        // At most 7 bits wait for output, so with the widths of 9 and 10 used here 32 bits
        // suffice. A code has to fit its width, or it would spill into the one before.
        acc = acc << width | code;
        bits += width;
        while (bits >= 8) {
            out += char(acc >> (bits - 8));
            bits -= 8;
        }
    }
    // The remaining bits move to the top of a last byte filled up with zeros.
    if (bits) out += char(acc << (8 - bits));
    return out;
}

TEST_F(TifReading, InvalidLzwCodeKeepsTheRowsBeforeIt)
{
    // 263 single bytes take the next free code to 520 (10 bits from 511), then 600.
    std::vector<std::pair<uint32_t, int>> codes = {{256, 9}};
    std::string decoded;
    for (uint32_t i = 0; i < 263; ++i) {
        // Values run from 1 to 200 and never reach 0, so decoded bytes cannot be mistaken for the
        // black that fills the rest.
        const uint32_t byte = i % 200 + 1;
        // The first byte after Clear adds no table entry, so before byte i the decoder's next free
        // code is 257 + i. It reaches 511 at i = 254, and from there codes are 10 bits wide.
        codes.push_back({byte, 258 + i >= 512 ? 10 : 9});
        decoded += char(byte);
    }
    codes.push_back({600, 10});
    const std::string stream = PackCodes(codes);
    Dib dib(Read(TiffFile(
        With(With(With(With(With(GreyEntries(), Long(256, {20})), Long(257, {20})), Long(278, {20})), Short(259, {5})),
             Long(279, {uint32_t(stream.size())})),
        stream)));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Ung\u00fcltiger LZW-Code 600!"});
    // The 263 decoded bytes fill 13 rows of 20 and 3 pixels of the next. They must be kept, with
    // black up to the full 400.
    decoded.resize(400, '\0');
    EXPECT_TRUE(TopDownIndices(dib.get()) == decoded);

    // A string code right after Clear has no string to stand for.
    messages.service.shown.clear();
    // Decoding stops at the first 258: the later 65 leaves no pixel behind, the second 258 gives
    // no further message, and the bitmap is still returned, entirely black.
    const std::string orphan = PackCodes({{256, 9}, {258, 9}, {65, 9}, {258, 9}, {257, 9}});
    Dib first(Read(TiffFile(With(With(GreyEntries(), Short(259, {5})), Long(279, {uint32_t(orphan.size())})), orphan)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Ung\u00fcltiger LZW-Code 258!"});
    EXPECT_EQ(TopDownIndices(first.get()), std::string(12, '\0'));
}

// A strip that ends early leaves its missing rows black, whatever the strip
// before it held.
TEST_F(TifReading, AShortStripEndsInBlackRowsAfterAFullOne)
{
    // The encoder writes into a buffer of the worst possible size and returns the length used, to
    // which the vector is then cut.
    auto lzw = [](const std::string& bytes) {
        std::vector<uint8_t> coded(rastex::TifLzwWorstCase(bytes.size()), 0);
        coded.resize(rastex::TifLzwEncode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), coded.data()));
        return std::string(coded.begin(), coded.end());
    };
    const std::string full = lzw(Bytes({1, 2, 3, 4, 5, 6, 7, 8})), part = lzw(Bytes({9, 10}));
    // Two strips of two rows each in a picture 4 wide and 4 high. The second begins right behind
    // the first, at 8 plus its length.
    const auto strips = [&](uint16_t compression, const std::string& a, const std::string& b) {
        return With(With(With(With(With(GreyEntries(), Short(259, {compression})), Long(278, {2})),
                              Long(273, {8, uint32_t(8 + a.size())})),
                         Long(279, {uint32_t(a.size()), uint32_t(b.size())})),
                    Long(257, {4}));
    };
    Dib coded(Read(TiffFile(strips(5, full, part), full + part)));
    ASSERT_NE(coded, nullptr);
    // The second strip supplies only 9 and 10 of its 8 bytes. If the decoding buffer kept what the
    // first strip left in it, 3 to 8 would follow here instead of zeros.
    EXPECT_EQ(TopDownIndices(coded.get()), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));
    // Two literal runs of PackBits, the second short.
    const std::string packed = Bytes({7, 1, 2, 3, 4, 5, 6, 7, 8}), shortPacked = Bytes({1, 9, 10});
    Dib runs(Read(TiffFile(strips(32773, packed, shortPacked), packed + shortPacked)));
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(TopDownIndices(runs.get()), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));
}

// The grey picture's rows as Predictor 2 stores them, LZW-coded.
std::string DifferencedGreyStrip()
{
    std::string rows = kGreyPixels;
    for (size_t y = 0; y < 3; ++y)
        for (size_t x = 3; x > 0; --x) rows[4 * y + x] = char(rows[4 * y + x] - rows[4 * y + x - 1]);
    std::vector<uint8_t> coded(rastex::TifLzwWorstCase(rows.size()), 0);
    coded.resize(rastex::TifLzwEncode(reinterpret_cast<const uint8_t*>(rows.data()), rows.size(), coded.data()));
    return std::string(coded.begin(), coded.end());
}

TEST_F(TifReading, LzwStripsUndoTheirPredictor)
{
    const std::string strip = DifferencedGreyStrip();
    // The strip is always the differenced one; only the two tags change, so the refusals below
    // come from the tags and not from the data.
    const auto entries = [&](uint32_t predictor, uint32_t bits) {
        return With(With(With(With(GreyEntries(), Short(259, {5})), Long(279, {uint32_t(strip.size())})),
                         Short(317, {predictor})),
                    Short(258, {bits}));
    };
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        Dib dib(Read(TiffFile(entries(2, 8), strip, big)));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(TopDownIndices(dib.get()), kGreyPixels);
    }
    // Uncompressed strips carry no predictor, whatever the tag says.
    Dib plain(Read(TiffFile(With(GreyEntries(), Short(317, {2})), kGreyPixels)));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(TopDownIndices(plain.get()), kGreyPixels);
    EXPECT_EQ(Messages(messages), "");

    // Floating-point differences, and differences of samples smaller than a byte, are refused.
    const struct {
        // Messages puts a semicolon after each text, so the expected strings end with one and a
        // second message would not go unnoticed.
        uint32_t predictor, bits;
        const char* said;
    } refused[] = {
        {3, 8, "Predictor 3 with 8 bits per sample is not supported!;"},
        {2, 4, "Predictor 2 with 4 bits per sample is not supported!;"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.said);
        messages.service.shown.clear();
        EXPECT_EQ(Dib(Read(TiffFile(entries(r.predictor, r.bits), strip))), nullptr);
        EXPECT_EQ(Messages(messages), std::string(r.said));
    }
}

TEST(TifCodecs, HorizontalDifferencesAddUpPerSample)
{
    // Three 8-bit samples a pixel: each adds to the same sample of the pixel before, modulo 256.
    std::vector<uint8_t> rgb = {10, 20, 30, 1, 2, 3, 250, 255, 0};
    // Pixels, samples per pixel, bits and byte order follow the data. In the last pixel 250 + 11 =
    // 261 wraps to 5 and 255 + 22 = 277 to 21.
    rastex::TifUndoHorizontalDifferencing(rgb.data(), 3, 3, 8, false);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{10, 20, 30, 11, 22, 33, 5, 21, 33}));

    // 16-bit samples in either byte order: 0x01FF + 0x0001 carries into the high byte.
    std::vector<uint8_t> little = {0xFF, 0x01, 0x01, 0x00, 0xFF, 0xFF};
    rastex::TifUndoHorizontalDifferencing(little.data(), 3, 1, 16, false);
    // The third sample wraps as well: 0x0200 + 0xFFFF leaves 0x01FF, which is how a falling value
    // is stored.
    EXPECT_EQ(little, (std::vector<uint8_t>{0xFF, 0x01, 0x00, 0x02, 0xFF, 0x01}));
    std::vector<uint8_t> big = {0x01, 0xFF, 0x00, 0x01, 0xFF, 0xFF};
    rastex::TifUndoHorizontalDifferencing(big.data(), 3, 1, 16, true);
    EXPECT_EQ(big, (std::vector<uint8_t>{0x01, 0xFF, 0x02, 0x00, 0x01, 0xFF}));

    // Predictor 1 means no differencing, so even 4-bit samples are accepted with it.
    EXPECT_TRUE(rastex::TifPredictorSupported(1, 4));
    EXPECT_TRUE(rastex::TifPredictorSupported(2, 16));
    EXPECT_FALSE(rastex::TifPredictorSupported(2, 1));
    EXPECT_FALSE(rastex::TifPredictorSupported(3, 8));
}

TEST_F(TifReading, OnlyTheFirstImageIsRead)
{
    if (!LibtiffNeeded()) GTEST_SKIP() << "libtiff's tools are not installed (CI has them)";
    const std::string model = ModelPicture(21, 9, 8);
    Dib source(DibOf(model));
    TifOptions o{256, 8, kTifNoCompression, 10};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("s.tif").c_str(), source.get(), &o), 1);
    Dib other(DibOf(ModelPicture(5, 5, 24)));
    o = TifOptions{256, 24, kTifNoCompression, 10};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("o.tif").c_str(), other.get(), &o), 1);
    // Given two inputs, tiffcp writes both images into one file. They differ in size and depth, so
    // reading anything from the second would show.
    Tool({(dir / "s.tif").string(), (dir / "o.tif").string()}, "two.tif");
    Dib first(ConvertTIFtoDIB(dir.Wide("two.tif").c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(RgbTopDown(first.get()) == RgbTopDown(model));
}

TEST_F(TifReading, DamagedFilesAreRefusedWithinTheirBlocks)
{
    const std::string valid = TiffFile(GreyEntries(), kGreyPixels);
    const std::wstring decode = L"Fehler beim Dekodieren der TIFF-Datei!";
    // 200 equal bytes shrink to a code stream well below 64 bytes, yet unpack to far more than the
    // 12 bytes of the picture. The strip thus serves for overlong output as well as for wrong
    // lengths.
    std::string lzw(64, '\0');
    lzw.resize(rastex::TifLzwEncode(reinterpret_cast<const uint8_t*>(std::string(200, 'x').data()), 200,
                                    reinterpret_cast<uint8_t*>(lzw.data())));
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::wstring> messages;
        bool reads;
    };
    // The cases follow the reader inwards: byte order, identification, directory, then strips and
    // colour table. The cut strip starts 6 bytes before the end of the file but claims 12. One row
    // per strip calls for three offsets where only one is given. In the PackBits case 0x81 repeats
    // the next byte 128 times, so three runs make 384 bytes for a buffer of 12. Overlong strips
    // are cut without a message, and RowsPerStrip 0 counts as one strip for the whole picture.
    const std::vector<Case> cases = {
        {"empty", "", {L"Falsche Byte-Reihenfolge!\nKeine TIFF-Datei!"}, false},
        {"three bytes", valid.substr(0, 3), {L"Falsche TIFF-Kennung!"}, false},
        {"header only", valid.substr(0, 8), {L"Kein IFD-Eintrag!"}, false},
        {"cut in the directory", valid.substr(0, valid.size() - 20), {L"Kein IFD-Eintrag!"}, false},
        {"directory offset 0", valid.substr(0, 4) + Le32(0) + valid.substr(8), {L"Kein IFD-Eintrag!"}, false},
        {"directory beyond the end",
         valid.substr(0, 4) + Le32(0xFFFFFFF0) + valid.substr(8),
         {L"Kein IFD-Eintrag!"},
         false},
        {"strip offset beyond the end",
         TiffFile(With(GreyEntries(), Long(273, {0x7FFFFFFF})), kGreyPixels),
         {decode},
         false},
        {"strip data cut at the end of the file",
         TiffFile(With(GreyEntries(), Long(273, {uint32_t(valid.size() - 6)})), kGreyPixels),
         {decode},
         false},
        {"strip count beyond the end",
         TiffFile(With(With(GreyEntries(), Short(259, {5})), Long(279, {0xFFFFFF00})), lzw),
         {decode},
         false},
        {"strip table beyond the end",
         TiffFile(With(With(GreyEntries(), Long(278, {1})), Raw(273, kTiffLong, 3, 0xFFFFFFF0)), kGreyPixels),
         {decode},
         false},
        {"fewer strip offsets than strips",
         TiffFile(With(GreyEntries(), Long(278, {1})), kGreyPixels),
         {decode},
         false},
        {"ColorMap beyond the end",
         TiffFile(With(With(GreyEntries(), Short(262, {3})), Raw(320, kTiffShort, 768, 0xFFFFFF00)), kGreyPixels),
         {decode},
         false},
        {"huge picture from a few bytes",
         TiffFile(With(With(With(GreyEntries(), Long(256, {0x7FFFFFFF})), Long(257, {0x7FFFFFFF})), Short(259, {5})),
                  lzw),
         {decode},
         false},
        {"RowsPerStrip 0", TiffFile(With(GreyEntries(), Long(278, {0})), kGreyPixels), {}, true},
        {"LZW strip longer than its buffer",
         TiffFile(With(With(GreyEntries(), Short(259, {5})), Long(279, {uint32_t(lzw.size())})), lzw),
         {},
         true},
        {"PackBits strip longer than its buffer",
         TiffFile(With(With(GreyEntries(), Short(259, {32773})), Long(279, {6})), Bytes({0x81, 7, 0x81, 7, 0x81, 7})),
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.service.shown.clear();
        Dib dib(Read(c.file));
        EXPECT_EQ(dib != nullptr, c.reads);
        EXPECT_EQ(Texts(), c.messages);
        if (dib) {
            const std::string pixels = TopDownIndices(dib.get());
            // Strips that unpack to more than the picture holds must still give exactly its 4 * 3
            // bytes.
            EXPECT_EQ(pixels.size(), 12u);
            if (std::string(c.name) == "RowsPerStrip 0") {
                EXPECT_EQ(pixels, kGreyPixels);
            }
        }
    }
    messages.service.shown.clear();
    EXPECT_EQ(ConvertTIFtoDIB(dir.Wide("missing.tif").c_str()), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"TIFF-Datei nicht lesbar!"});
    messages.service.shown.clear();
    dir.Write("short.tif", "II*");
    EXPECT_EQ(ConvertIsTIFFile(dir.Wide("short.tif").c_str()), 0);
    // The format test looks at the signature alone: a directory offset of 0 passes here, although
    // the reader refuses it.
    dir.Write("mm.tif", std::string("MM\0*", 4) + Le32(0));
    EXPECT_EQ(ConvertIsTIFFile(dir.Wide("mm.tif").c_str()), 1);
    // The number 42 has to stand in the byte order the file announces; after MM the bytes 2A 00
    // would read as 0x2A00.
    dir.Write("wrong.tif", std::string("MM*\0", 4) + Le32(0));
    EXPECT_EQ(ConvertIsTIFFile(dir.Wide("wrong.tif").c_str()), 0);
    EXPECT_EQ(ConvertIsTIFFile(dir.Wide("missing.tif").c_str()), 0);
    // Unlike the reader, the format test shows no message, not even for a file that does not
    // exist.
    EXPECT_TRUE(Texts().empty());
}

} // namespace
