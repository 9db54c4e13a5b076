/*
 * These tests check the TIFF writer end to end: a bitmap is built in memory, written to a
 * temporary folder, and then examined as raw bytes, as parsed directory tags, or as pixels read
 * back. Pixels are compared top-down in RGB, both through the program's own reader and through
 * ImageMagick and libtiff tools. The codecs and the options dialog are also tested without a file.
 * A fixture supplies the folder, a fixed clock and a recorder of message boxes, so that dates and
 * user messages can be compared exactly. The last test runs the TIFF, PCX, GIF and EPS writers
 * through the same progress and cancel steps.
 */
#include "platform/fw/Clock.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "rastex/EpsFile.h"
#include "rastex/Gif.h"
#include "rastex/Pcx.h"
#include "rastex/DepthConversion.h"
#include "rastex/TifCodecs.h"
#include "rastex/TifDialog.h"
#include "rastex/TifFile.h"
#include "tests/rastex/OutsideViews.h"
#include "tests/rastex/PictureModels.h"
#include "tests/rastex/TiffBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

using namespace rastex_test;
using test_support::TempFolder;

namespace {

// Google Test builds a new fixture for each test, so every test starts with its own folder and
// recorder. Inside one test the recorded messages pile up until they are cleared.
class TifWriting : public ::testing::Test {
protected:
    // The third value, 2, is the weekday and stands between month and day: 5 March 2024 was a
    // Tuesday. The date test expects 2024:03:05 14:07:09 from these numbers.
    TifWriting() { clock.clock.now = fw::LocalTime{2024, 3, 2, 5, 14, 7, 9, 0}; }

    // Writes with the bitmap's own depth and gives back the bytes of the file. stripSize counts
    // units of 1024 bytes. A failed conversion is reported by EXPECT, which does not stop the
    // test, so the file is read in any case.
    std::string Write(HDIB dib, int32_t compression, int32_t stripSize, const std::string& name = "t.tif")
    {
        TifOptions o{256, int32_t(GetDIBBitPerPixel(dib)), compression, stripSize};
        EXPECT_EQ(ConvertDIBtoTIFEx(dir.Wide(name).c_str(), dib, &o), 1);
        return dir.Read(name);
    }
    // Copies the texts in the order they were shown, so that a comparison checks their number and
    // order as well as their wording.
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : messages.service.shown) texts.push_back(m.text);
        return texts;
    }

    TempFolder dir;
    fw::ScopedRecordingMessages messages;
    fw::ScopedManualClock clock;
};

// Makes an 8 x 2 bitmap with two colours given as red, green, blue. The palette stores blue,
// green, red and a zero byte, hence the swapped order. Each row needs one byte of pixels but takes
// four, because bitmap rows are padded to a multiple of four bytes.
HDIB OneBit(int r0, int g0, int b0, int r1, int g1, int b1)
{
    return DibOf(InfoHeader(8, 2, 1, 2) + Bytes({b0, g0, r0, 0, b1, g1, r1, 0}) +
                 Bytes({0xA5, 0, 0, 0, 0x3C, 0, 0, 0}));
}

TEST_F(TifWriting, OneBitPhotometricFollowsTheTwoColours)
{
    struct Case {
        const char* name;
        Dib dib;
        uint32_t photometric;
    };
    // Photometric 1 means that index 0 is black, 0 that index 0 is white. The writer can therefore
    // keep the pixel bits and let the tag follow the palette order.
    Case cases[] = {{"black, white", Dib(OneBit(0, 0, 0, 255, 255, 255)), 1},
                    {"white, black", Dib(OneBit(255, 255, 255, 0, 0, 0)), 0}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedTiff t = ParseTiff(Write(c.dib.get(), kTifNoCompression, 10));
        EXPECT_EQ(t.fields.at(262).values, std::vector<uint32_t>{c.photometric});
        EXPECT_EQ(t.fields.at(258).values, std::vector<uint32_t>{1});
        // No ColorMap, and no empty entry in its place.
        EXPECT_EQ(t.entryCount, 19u);
        EXPECT_EQ(t.fields.count(320), 0u);
        EXPECT_EQ(t.fields.count(0), 0u);
    }
    EXPECT_TRUE(messages.service.shown.empty());

    // Red and blue fit neither photometric value, so the writer tells the user and goes over to a
    // 4-bit palette file.
    Dib coloured(OneBit(255, 0, 0, 0, 0, 255));
    TifOptions o{256, 1, kTifNoCompression, 10};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("c.tif").c_str(), coloured.get(), &o), 1);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"1-Bit-DIB contains color!\n A 4-Bit-TIFF-Grafik will be created!"});
    // The writer stores the depth it really used in the caller's options: 1 went in, 4 comes out.
    EXPECT_EQ(o.bitsPerPixel, 4);
    const std::string file = dir.Read("c.tif");
    const ParsedTiff t = ParseTiff(file);
    EXPECT_EQ(t.fields.at(262).values, std::vector<uint32_t>{3});
    EXPECT_EQ(t.fields.at(258).values, std::vector<uint32_t>{4});
    // The expected palette comes from the same 1-to-4-bit conversion, run separately. After the
    // 40-byte header stand 16 entries of 4 bytes, 64 bytes in all.
    Dib four(DIB1To4(coloured.get()));
    const std::string table = BytesOf(four.get()).substr(40, 64);
    const std::vector<uint32_t>& map = t.fields.at(320).values;
    ASSERT_EQ(map.size(), 48u);
    for (size_t i = 0; i < 16; ++i) {
        // A TIFF ColorMap holds all reds, then all greens, then all blues, while the bitmap
        // palette goes entry by entry as blue, green, red. Multiplying by 257 spreads 8 bits over
        // 16 exactly: 255 becomes 65535 and 0 stays 0.
        EXPECT_EQ(map[i], uint32_t(uint8_t(table[4 * i + 2])) * 257) << i;
        EXPECT_EQ(map[16 + i], uint32_t(uint8_t(table[4 * i + 1])) * 257) << i;
        EXPECT_EQ(map[32 + i], uint32_t(uint8_t(table[4 * i])) * 257) << i;
    }
}

TEST_F(TifWriting, TwentyFourBitsDirectoryAndFirstPixel)
{
    Dib dib(DibOf(ModelPicture(5, 3, 24)));
    const std::string file = Write(dib.get(), kTifNoCompression, 10);
    // The little-endian mark and the number 42, which is the asterisk. The zero byte is appended
    // separately, because a string made from a literal would end before it.
    EXPECT_EQ(file.substr(0, 4), "II*" + std::string(1, '\0'));
    const ParsedTiff t = ParseTiff(file);
    EXPECT_EQ(t.entryCount, 19u);
    // TIFF wants the directory on an even offset, so strip data of odd length needs a filler byte
    // before it.
    EXPECT_EQ(t.dirOffset % 2, 0u);
    EXPECT_EQ(t.fields.at(258).count, 3u);
    EXPECT_EQ(t.fields.at(258).values, (std::vector<uint32_t>{8, 8, 8}));
    // Nineteen entries: the value area starts 234 bytes after the directory.
    EXPECT_EQ(t.fields.at(258).field, t.dirOffset + 234);
    EXPECT_EQ(t.fields.at(277).values, std::vector<uint32_t>{3});
    EXPECT_EQ(t.fields.at(262).values, std::vector<uint32_t>{2});
    EXPECT_EQ(t.fields.count(320), 0u);
    EXPECT_EQ(file.substr(8, 3), RgbTopDown(dib.get()).substr(0, 3));
    // Five pixels of 3 bytes make the whole top row. The bitmap pads this row to 16 bytes; the
    // file must hold the 15 without padding, starting right after the 8-byte header.
    EXPECT_EQ(file.substr(8, 15), RgbTopDown(dib.get()).substr(0, 15));
}

TEST_F(TifWriting, StripLayout)
{
    // Width 100, 24 bits, 10 KB: 300 bytes a row, 34 rows a strip.
    Dib wide(DibOf(ModelPicture(100, 100, 24)));
    std::string file = Write(wide.get(), kTifNoCompression, 10);
    ParsedTiff t = ParseTiff(file);
    // 10 KB are 10240 bytes, and 10240 / 300 rounds down to 34 rows. The 100 rows split into 34,
    // 34 and 32, so the strips have 10200, 10200 and 9600 bytes.
    EXPECT_EQ(t.fields.at(278).values, std::vector<uint32_t>{34});
    EXPECT_EQ(t.fields.at(279).values, (std::vector<uint32_t>{10200, 10200, 9600}));
    EXPECT_EQ(t.fields.at(273).values, (std::vector<uint32_t>{8, 10208, 20408}));
    // The tables follow the three sample sizes in the value area.
    EXPECT_EQ(t.fields.at(273).field, t.dirOffset + 234 + 6);
    // The strip offsets come first, three LONGs of 4 bytes, so the byte counts start 12 bytes
    // later.
    EXPECT_EQ(t.fields.at(279).field, t.dirOffset + 234 + 6 + 12);

    // One strip: the offset and the count stand in the entries.
    Dib small(DibOf(ModelPicture(3, 3, 8)));
    t = ParseTiff(Write(small.get(), kTifNoCompression, 10));
    // A single value fits into the 4-byte field of its entry, so here the field is the value
    // itself and not an offset to it.
    EXPECT_EQ(t.fields.at(273).field, 8u);
    EXPECT_EQ(t.fields.at(279).field, 9u);
    // 9 bytes of strip: a filler byte, the directory at 18.
    EXPECT_EQ(t.dirOffset, 18u);

    // Strip size 0: one row a strip.
    t = ParseTiff(Write(small.get(), kTifNoCompression, 0));
    EXPECT_EQ(t.fields.at(278).values, std::vector<uint32_t>{1});
    EXPECT_EQ(t.fields.at(279).values, (std::vector<uint32_t>{3, 3, 3}));

    // A narrow, tall picture: RowsPerStrip stays within its SHORT field.
    Dib tall(DibOf(ModelPicture(1, 70000, 8)));
    // At one byte a row, 100 KB would hold 102400 rows, more than a SHORT can express. The limit
    // of 65535 splits the 70000 rows into strips of 65535 and 4465.
    t = ParseTiff(Write(tall.get(), kTifNoCompression, 100));
    EXPECT_EQ(t.fields.at(278).values, std::vector<uint32_t>{65535});
    EXPECT_EQ(t.fields.at(279).count, 2u);
}

TEST_F(TifWriting, ResolutionSoftwareDateAndColorMap)
{
    // Only 200 of the 256 possible colours are present, so that the filling of the rest of the
    // ColorMap can be seen.
    std::string bytes = ModelPicture(4, 2, 8, 200);
    Dib dib(DibOf(bytes));
    const std::string file = Write(dib.get(), kTifNoCompression, 10);
    const ParsedTiff t = ParseTiff(file);
    // Resolution is a fraction, 2953 / 100 = 29.53, and unit 3 is the centimetre. That equals 2953
    // pixels per metre, the unit in which bitmap headers state it.
    EXPECT_EQ(t.fields.at(282).values, (std::vector<uint32_t>{2953, 100}));
    EXPECT_EQ(t.fields.at(283).values, (std::vector<uint32_t>{2953, 100}));
    EXPECT_EQ(t.fields.at(296).values, std::vector<uint32_t>{3});
    // The length of 18 is 17 characters, trailing blanks included, and the closing zero byte that
    // TIFF text needs. The date below takes 19 + 1 = 20 in the same way.
    EXPECT_EQ(file.substr(t.fields.at(305).field, 18), std::string("RASTEX_TIF       ") + '\0');
    EXPECT_EQ(file.substr(t.fields.at(306).field, 20), std::string("2024:03:05 14:07:09") + '\0');
    const std::vector<uint32_t>& map = t.fields.at(320).values;
    // The map has 3 x 256 values whatever the number of colours in the bitmap, because TIFF
    // derives its size from the depth. Entries from 200 on must be zero in all three parts.
    ASSERT_EQ(map.size(), 768u);
    for (size_t i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const bool used = i < 200;
        EXPECT_EQ(map[i], used ? uint32_t(uint8_t(bytes[40 + 4 * i + 2])) * 257 : 0u);
        EXPECT_EQ(map[256 + i], used ? uint32_t(uint8_t(bytes[40 + 4 * i + 1])) * 257 : 0u);
        EXPECT_EQ(map[512 + i], used ? uint32_t(uint8_t(bytes[40 + 4 * i])) * 257 : 0u);
    }
    // Entry 0's red is 255: full, 65535; entry 1's green 91 is 91 x 257.
    EXPECT_EQ(map[0], 65535u);
    EXPECT_EQ(map[256 + 1], 23387u);

    if (colvex_test::ToolNeeded("exiftool")) {
        const auto r = colvex_test::RunTool({"exiftool", "-s", "-Software", "-ModifyDate", (dir / "t.tif").string()});
        EXPECT_NE(r.output.find("Software                        : RASTEX_TIF"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("2024:03:05 14:07:09"), std::string::npos) << r.output;
    }
}

TEST(TifCodecs, PackBitsAndLzwByHand)
{
    // Allocates the stated worst case for one row, then cuts the buffer to the length the encoder
    // returns. An understated worst case would let the encoder write past the end.
    const auto pack = [](const std::vector<uint8_t>& row) {
        std::vector<uint8_t> out(rastex::TifPackBitsWorstCase(1, row.size()));
        out.resize(rastex::TifPackBitsEncode(row.data(), 1, row.size(), out.data()));
        return out;
    };
    // A control byte n from 0 to 127 announces n + 1 literal bytes, and a negative one announces 1
    // - n repeats. So 00 01 is a single 1, FF 02 is two 2s and 00 03 a single 3; even a pair is
    // coded as a run.
    EXPECT_EQ(pack({1, 2, 2, 3}), (std::vector<uint8_t>{0x00, 0x01, 0xFF, 0x02, 0x00, 0x03}));
    // One run covers at most 128 bytes, so 300 becomes 128 + 128 + 44. The control bytes are 1 -
    // 128 = -127, which is 0x81, and 1 - 44 = -43, which is 0xD5.
    EXPECT_EQ(pack(std::vector<uint8_t>(300, 0x5A)), (std::vector<uint8_t>{0x81, 0x5A, 0x81, 0x5A, 0xD5, 0x5A}));

    const uint8_t seven = 7;
    std::vector<uint8_t> lzw(rastex::TifLzwWorstCase(1), 0);
    lzw.resize(rastex::TifLzwEncode(&seven, 1, lzw.data()));
    // Three 9-bit codes, highest bit first: Clear 256, the byte 7, end of information 257. The
    // bits 100000000 000000111 100000001 fill 27 places, and five zero bits complete the fourth
    // byte.
    EXPECT_EQ(lzw, (std::vector<uint8_t>{0x80, 0x01, 0xE0, 0x20}));

    // The worst cases hold what the encoders make of their worst input,
    // and the decoders give every byte back.
    std::vector<uint8_t> pairs;
    // Each triple is one lone byte and one pair, and neighbouring triples never share a value.
    // PackBits needs two bytes for either piece, so 3 bytes grow to 4, and 99 triples to 396.
    for (int i = 0; i < 99; ++i) pairs.insert(pairs.end(), {uint8_t(3 * i), uint8_t(3 * i + 1), uint8_t(3 * i + 1)});
    const std::vector<uint8_t> packed = pack(pairs);
    EXPECT_EQ(packed.size(), 4 * 99u);
    std::vector<uint8_t> back(pairs.size());
    EXPECT_EQ(rastex::TifPackBitsDecode(packed.data(), packed.size(), back.data(), back.size()).written, pairs.size());
    EXPECT_EQ(back, pairs);

    // The fixed seed gives the same bytes in every run. Noise hardly repeats, so there is nearly
    // one code a byte, and 20000 bytes fill the table of at most 4096 codes several times.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(20000);
    for (uint8_t& b : noise) b = uint8_t(random());
    std::vector<uint8_t> coded(rastex::TifLzwWorstCase(noise.size()), 0);
    coded.resize(rastex::TifLzwEncode(noise.data(), noise.size(), coded.data()));
    std::vector<uint8_t> decoded(noise.size());
    const auto r = rastex::TifLzwDecodeStrip(coded.data(), coded.size(), decoded.data(), decoded.size());
    EXPECT_EQ(r.invalidCode, -1);
    EXPECT_EQ(decoded, noise);

    // Long runs make codes that stand for the string just defined; a buffer
    // shorter than the strip keeps what fits and drops the rest.
    std::vector<uint8_t> runs;
    // Runs of 1 to 97 bytes with the values 0 to 4 in turn. In a run the encoder can use a code
    // the decoder has not finished defining, which the decoder must build from the previous
    // string.
    for (int i = 0; i < 3000; ++i) runs.insert(runs.end(), size_t(1 + i % 97), uint8_t(i % 5));
    for (const std::vector<uint8_t>* bytes : {&noise, &runs}) {
        std::vector<uint8_t> lzw(rastex::TifLzwWorstCase(bytes->size()), 0);
        lzw.resize(rastex::TifLzwEncode(bytes->data(), bytes->size(), lzw.data()));
        // The sizes cover an empty buffer, cuts inside the data, one byte short, an exact fit and
        // room to spare.
        for (const size_t capacity : {size_t(0), size_t(1), size_t(2), size_t(777), bytes->size() / 2,
                                      bytes->size() - 1, bytes->size(), bytes->size() + 9}) {
            SCOPED_TRACE(capacity);
            // Sixteen marker bytes stand behind the stated capacity. Everything after the kept
            // bytes must still be 0xA5, which shows both that nothing ran over and that unused
            // room inside the capacity was left alone.
            std::vector<uint8_t> into(capacity + 16, 0xA5);
            const auto cut = rastex::TifLzwDecodeStrip(lzw.data(), lzw.size(), into.data(), capacity);
            const size_t kept = std::min(capacity, bytes->size());
            EXPECT_EQ(cut.invalidCode, -1);
            EXPECT_EQ(cut.written, kept);
            EXPECT_TRUE(std::equal(bytes->begin(), bytes->begin() + ptrdiff_t(kept), into.begin()));
            EXPECT_TRUE(std::all_of(into.begin() + ptrdiff_t(kept), into.end(), [](uint8_t b) { return b == 0xA5; }));
        }
    }
}

TEST_F(TifWriting, OutsideProgramsAndWeSeeTheSamePixels)
{
    const std::string missing =
        test_support::MissingProgram({kImageMagick, "tifftopnm", "pnmtotiff", "pamtogif", "tiffinfo", "tiffcp"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (CI has it)";

    // Ours, every depth at every odd size, the compressions taking turns;
    // 1-KB strips, so that the widest picture has several.
    struct Ours {
        std::string name, what;
        Size size;
        std::string rgb;
    };
    std::vector<Ours> ours;
    // ImageMagick and tiffinfo take all files in one go, tifftopnm one at a time.
    std::vector<std::vector<std::string>> views = {{kImageMagick}, {"tiffinfo", "-D"}};
    const int32_t compressions[] = {kTifNoCompression, kTifLzw, kTifPackBits};
    for (const Size size : kOddSizes)
        for (const uint16_t bits : {1, 4, 8, 24}) {
            const size_t n = ours.size();
            std::string model = ModelPicture(size.w, size.h, bits);
            // Black and white both ways round, so that no 4-bit file comes between.
            const std::string white = Bytes({255, 255, 255, 0}), black = Bytes({0, 0, 0, 0});
            if (bits == 1) model.replace(40, 8, n % 2 ? white + black : black + white);
            // Depth changes with a period of four files and compression with a period of three, so
            // any twelve files in a row hold each pairing of the two once.
            const int32_t compression = compressions[n % 3];
            const std::string name = "o" + std::to_string(n) + ".tif";
            Dib dib(DibOf(model));
            Write(dib.get(), compression, 1, name);
            ours.push_back(
                {name,
                 SizeText(size) + ", " + std::to_string(bits) + " bits, compression " + std::to_string(compression),
                 size, RgbTopDown(model)});
            const std::string path = (dir / name).string();
            views[0].push_back(path);
            views[1].push_back(path);
            views.push_back({"tifftopnm", "-quiet", path});
        }
    // The output options must follow all input names. ImageMagick then writes the pictures one
    // after another to standard output, in the order of the files.
    views[0].insert(views[0].end(), {"-depth", "8", "ppm:-"});
    const auto runs = test_support::RunPrograms(views);
    for (const auto& run : runs) ExpectQuiet(run);
    const auto magick = NetpbmPictures(runs[0].out);
    EXPECT_EQ(magick.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(ours[i].what);
        {
            SCOPED_TRACE("ImageMagick");
            ExpectShown(magick, i, ours[i].size, ours[i].rgb);
        }
        {
            SCOPED_TRACE("tifftopnm");
            ExpectShown(NetpbmPictures(runs[2 + i].out), 0, ours[i].size, ours[i].rgb);
        }
        Dib back(ConvertTIFtoDIB(dir.Wide(ours[i].name).c_str()));
        ASSERT_NE(back, nullptr);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel strings in full.
        EXPECT_TRUE(RgbTopDown(back.get()) == ours[i].rgb);
    }

    // Theirs, at every depth they write that we read.
    struct Case {
        TheirFile file;
        bool differenced = false; // the strips carry Predictor 2
    };
    const Size wide{257, 23}, small{5, 3};
    // Builds an ImageMagick command: program and input first, the options next, the output last.
    // The TIFF: prefix sets the format independently of the file name.
    const auto im = [](std::string in, std::vector<std::string> options) {
        options.insert(options.begin(), {kImageMagick, in});
        options.push_back("TIFF:$out");
        return options;
    };
    // With Predictor 2 each sample is stored as the difference from the same sample of the pixel
    // to its left, and a reader has to add these up again after LZW decoding.
    const std::vector<std::string> lzw2 = {"-compress", "LZW", "-define", "tiff:predictor=2"};
    const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The names after @ are those of earlier entries, so im-rgb and im-grey8-lzw2 must stay ahead
    // of the tiffcp lines and keep their names. The big-endian entry leaves the flag false, so its
    // Predictor tag is not looked up; its pixels are compared like the others.
    const Case cases[] = {
        {{"im-bilevel", Source::Bilevel, wide, im("$in", {"-compress", "None"})}},
        {{"im-grey8-lzw2", Source::Grey8, wide, im("$in", lzw2)}, true},
        {{"im-palette4-packbits", Source::Colours7, wide, im("$gif", {"-compress", "RLE"})}},
        {{"im-palette8-lzw2", Source::Colours40, wide, im("$gif", lzw2)}, true},
        {{"im-rgb", Source::Rgb, wide, im("$in", {"-type", "TrueColor", "-compress", "None"})}},
        {{"im-rgb-lzw2", Source::Rgb, wide, im("$in", with({"-type", "TrueColor"}, lzw2))}, true},
        {{"im-rgb-lzw2-1x1", Source::Rgb, {1, 1}, im("$in", with({"-type", "TrueColor"}, lzw2))}, true},
        {{"pnm-bilevel", Source::Bilevel, small, {"pnmtotiff", "-quiet", "-output=$out", "$in"}}},
        {{"pnm-grey4-lzw", Source::Grey4, wide, {"pnmtotiff", "-quiet", "-lzw", "-output=$out", "$in"}}},
        {{"pnm-grey8-lzw2",
          Source::Grey8,
          wide,
          {"pnmtotiff", "-quiet", "-lzw", "-predictor=2", "-output=$out", "$in"}},
         true},
        {{"pnm-palette4", Source::Colours7, small, {"pnmtotiff", "-quiet", "-indexbits=4", "-output=$out", "$in"}}},
        {{"pnm-palette8-packbits",
          Source::Colours40,
          wide,
          {"pnmtotiff", "-quiet", "-packbits", "-output=$out", "$in"}}},
        {{"pnm-rgb-lzw2",
          Source::Rgb,
          wide,
          {"pnmtotiff", "-quiet", "-truecolor", "-lzw", "-predictor=2", "-output=$out", "$in"}},
         true},
        {{"tiffcp-rgb-lzw2", Source::Rgb, wide, {"tiffcp", "-c", "lzw:2", "@im-rgb", "$out"}}, true},
        {{"tiffcp-rgb-lzw2-big-endian", Source::Rgb, wide, {"tiffcp", "-B", "-c", "lzw:2", "@im-rgb", "$out"}}},
        {{"tiffcp-grey8-lzw2-rows",
          Source::Grey8,
          wide,
          {"tiffcp", "-c", "lzw:2", "-r", "5", "@im-grey8-lzw2", "$out"}},
         true},
    };
    std::vector<TheirFile> files;
    for (const Case& c : cases) files.push_back(c.file);
    MakeTheirFiles(dir, files, ".tif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.name);
        const std::string name = c.file.name + ".tif";
        if (c.differenced) {
            // Makes sure the tool really applied the predictor, as otherwise the case would pass
            // without testing its removal. Indexing yields an empty entry for a missing tag, so
            // the comparison fails normally instead of throwing.
            EXPECT_EQ(ParseTiff(dir.Read(name)).fields[317].values, std::vector<uint32_t>{2});
        }
        Dib read(ConvertTIFtoDIB(dir.Wide(name).c_str()));
        ASSERT_NE(read, nullptr) << Messages(messages);
        const std::string rgb = RgbTopDown(read.get()), expected = SourceRgb(c.file.source, c.file.size);
        EXPECT_TRUE(rgb == expected) << FirstDifference(rgb, expected, c.file.size.w);
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(TifWriting, RandomMegabyteStripKeepsItsBytesThroughClears)
{
    // 1024 x 1024 8-bit grey-ramp palette of random indices: one strip of 1 MB.
    std::string table;
    for (int i = 0; i < 256; ++i) table += Bytes({i, i, i, 0});
    std::mt19937 random(11);
    std::string pixels(1024 * 1024, '\0');
    for (char& c : pixels) c = char(random());
    Dib dib(DibOf(InfoHeader(1024, 1024, 8, 256, 0, uint32_t(pixels.size())) + table + pixels));
    // A strip size of 1024 KB equals 1024 rows of 1024 bytes, so the whole picture goes through
    // the encoder as one strip.
    const std::string file = Write(dib.get(), kTifLzw, 1024);
    const ParsedTiff t = ParseTiff(file);
    ASSERT_EQ(t.fields.at(279).count, 1u);
    // A Clear at 12 bits somewhere after the first code: the table was reset.
    const std::string strip = file.substr(8, t.fields.at(279).field);
    uint32_t clears = 0;
    {
        // Walks through the codes without decoding them, following only their width. Codes 0 to
        // 255 are bytes, 256 is Clear, 257 the end, and 258 the first free entry.
        size_t bit = 0;
        int width = 9;
        uint32_t next = 258;
        bool first = true;
        while (bit + size_t(width) <= strip.size() * 8) {
            uint32_t code = 0;
            for (int k = 0; k < width; ++k, ++bit) code = code << 1 | ((uint8_t(strip[bit / 8]) >> (7 - bit % 8)) & 1);
            if (code == 257) break;
            if (code == 256) {
                clears += 1;
                width = 9;
                next = 258;
                first = true;
                continue;
            }
            // The first code after a Clear defines no entry; each later one defines one.
            if (!first) ++next;
            first = false;
            // TIFF widens the codes one entry early. When next reaches 511, next + 1 is 512 and
            // the following code already has 10 bits. A wrong limit here would misread all codes
            // after it.
            width = next + 1 >= 2048 ? 12 : next + 1 >= 1024 ? 11 : next + 1 >= 512 ? 10 : 9;
        }
    }
    // The stream opens with a Clear, so more than two of them mean that the table was reset at
    // least twice on the way.
    EXPECT_GT(clears, 2u);
    Dib back(ConvertTIFtoDIB(dir.Wide("t.tif").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(PixelsOf(back.get()) == PixelsOf(dib.get()));
    if (LibtiffNeeded()) {
        ASSERT_EQ(
            colvex_test::RunTool({"tiffcp", "-c", "none", (dir / "t.tif").string(), (dir / "p.tif").string()}).exitCode,
            0);
        const std::string plain = dir.Read("p.tif");
        const ParsedTiff p = ParseTiff(plain);
        std::string got;
        // The copy made by tiffcp may have several strips, so they are joined in order before the
        // comparison.
        for (size_t s = 0; s < p.fields.at(273).values.size(); ++s)
            got += plain.substr(p.fields.at(273).values[s], p.fields.at(279).values[s]);
        std::string topDown;
        // The bitmap stores its bottom row first, so the rows are taken from 1023 down to 0. A row
        // of 1024 bytes is a multiple of four and has no padding to remove.
        for (int y = 1023; y >= 0; --y) topDown += pixels.substr(size_t(y) * 1024, 1024);
        EXPECT_TRUE(got == topDown);
    }
}

TEST_F(TifWriting, NarrowPicturesInEveryCompressionStayInTheirBuffers)
{
    struct Case {
        int32_t w, h;
        uint16_t bits;
    };
    // The last three shapes have rows of a single byte. PackBits codes rows separately in TIFF, so
    // each of these rows doubles to two bytes, and a buffer sized by the raw data would be too
    // small.
    for (const Case c : {Case{1, 1, 24}, Case{1, 300, 8}, Case{8, 300, 1}, Case{2, 300, 4}})
        for (const int32_t compression : {kTifNoCompression, kTifLzw, kTifPackBits}) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.bits) + " bits, " +
                         std::to_string(compression));
            std::string model = ModelPicture(c.w, c.h, c.bits);
            // Puts black and white into the two palette entries after the 40-byte header. Other
            // colours would make the writer change to 4 bits and show a message.
            if (c.bits == 1) model.replace(40, 8, Bytes({0, 0, 0, 0, 255, 255, 255, 0}));
            Dib dib(DibOf(model));
            Write(dib.get(), compression, 10);
            Dib back(ConvertTIFtoDIB(dir.Wide("t.tif").c_str()));
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(RgbTopDown(back.get()) == RgbTopDown(model));
            if (LibtiffNeeded()) {
                EXPECT_EQ(
                    colvex_test::RunTool({"tiffcp", "-c", "none", (dir / "t.tif").string(), (dir / "p.tif").string()})
                        .exitCode,
                    0);
            }
        }
    Dib tall(DibOf(ModelPicture(1, 70000, 8)));
    // Strips of 65535 rows and 4465 rows, each LZW-coded by itself.
    Write(tall.get(), kTifLzw, 100);
    if (LibtiffNeeded()) {
        EXPECT_EQ(colvex_test::RunTool({"tiffinfo", "-D", (dir / "t.tif").string()}).exitCode, 0);
    }
}

TEST_F(TifWriting, RefusalsAndWriteErrors)
{
    struct Case {
        const char* name;
        std::string dib;
        std::wstring message;
        bool fileMade;
    };
    const std::string pixels(16, '\0');
    // The flag tells when the refusal comes. A 32-bit bitmap fails during writing and leaves a
    // file behind, while the other three are turned down before a file is created. Seventeen
    // colours are one more than 4 bits can index, and a header size of 12 marks the OS/2 format.
    const Case cases[] = {
        {"32 bits", InfoHeader(2, 2, 32, 0, 0, 16) + Le32(0) + pixels, L"Fehler beim Schreiben der TIFF-Datei", true},
        {"more colours than the depth holds", InfoHeader(2, 2, 4, 17) + std::string(68, '\0') + pixels,
         L"Error in Bitmap!", false},
        {"top-down rows", InfoHeader(2, -2, 8, 2) + std::string(8, '\0') + pixels, L"Error in Bitmap!", false},
        {"OS/2 header", Le32(12) + std::string(60, '\0'), L"OS/2-Bitmap not supported!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.service.shown.clear();
        // The previous case may have left this file, which would spoil the check for its existence
        // below.
        std::filesystem::remove(dir / "r.tif");
        Dib dib(DibOf(c.dib));
        TifOptions o{256, 8, kTifLzw, 10};
        EXPECT_EQ(ConvertDIBtoTIFEx(dir.Wide("r.tif").c_str(), dib.get(), &o), 0);
        EXPECT_EQ(Texts(), std::vector<std::wstring>{c.message});
        EXPECT_EQ(std::filesystem::exists(dir / "r.tif"), c.fileMade);
    }
    messages.service.shown.clear();
    EXPECT_EQ(ConvertDIBtoTIF(dir.Wide("r.tif").c_str(), nullptr), 0);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Keine DIB vorhanden!"});

    // An unknown compression: its message, the write error, Compression 1.
    messages.service.shown.clear();
    Dib dib(DibOf(ModelPicture(4, 4, 8)));
    TifOptions o{256, 8, kTifCcitt, 10};
    EXPECT_EQ(ConvertDIBtoTIFEx(dir.Wide("r.tif").c_str(), dib.get(), &o), 0);
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Unbekanntes Komprimierungsformat!",
                                                  L"Fehler beim Schreiben der TIFF-Datei"}));
    EXPECT_EQ(ParseTiff(dir.Read("r.tif")).fields.at(259).values, std::vector<uint32_t>{1});

    messages.service.shown.clear();
    // The options still ask for the unknown compression, yet only the creation error is shown: the
    // file is created before the compression is examined.
    EXPECT_EQ(ConvertDIBtoTIFEx((dir.Wide() + L"/no/such/folder.tif").c_str(), dib.get(), &o), 0);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Error in creating TIFF-Datei!"});
}

TEST_F(TifWriting, RunLengthBitmapsAreExpandedFirst)
{
    // 2 x 2, 8 bits, run-length data: bottom row two 5s, top row two 7s.
    const std::string rle = Bytes({2, 5, 0, 0, 2, 7, 0, 1});
    Dib dib(DibOf(InfoHeader(2, 2, 8, 2, 1, uint32_t(rle.size())) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) + rle));
    const std::string file = Write(dib.get(), kTifNoCompression, 10);
    // The rows change places, because TIFF starts at the top, and the two padding bytes of each
    // bitmap row are absent.
    EXPECT_EQ(file.substr(8, 4), Bytes({7, 7, 5, 5}));
    EXPECT_EQ(BytesOf(dib.get()).substr(40 + 8), rle); // the caller's bitmap stays as it was
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(TifWriting, ConvertDIBtoTIFIgnoresWhatTheDialogStored)
{
    Dib dib(DibOf(ModelPicture(300, 100, 24)));
    rastex::RecordingFormatDialogs dialogs;
    // The service is kept as a pointer to a local object, so it has to be set back to null before
    // this test ends.
    rastex::SetFormatDialogService(&dialogs);
    // Runs while ShowTifDialog is waiting and plays the user: it checks the state on opening,
    // chooses PackBits and 3 KB, and presses OK. The cast to a reference throws if some other
    // dialog is shown.
    dialogs.answer = [](rastex::FormatDialogModel& model) {
        auto& tif = dynamic_cast<rastex::TifDialog&>(model);
        EXPECT_EQ(tif.CheckedCompression(), rastex::kTifLzwButton);
        EXPECT_FALSE(tif.IsEnabled(rastex::kTifCcittButton));
        EXPECT_STREQ(tif.ClassText(), L"R");
        tif.Command(rastex::kTifPackBitsButton);
        tif.stripSizeText = L"3";
        return fw::IDOK;
    };
    // Sets the shared options first, so that the state in which the dialog opens does not depend
    // on earlier tests.
    rastex::CurrentTifOptions() = TifOptions{256, 24, kTifLzw, 10};
    EXPECT_EQ(rastex::ShowTifDialog(), 1);
    rastex::SetFormatDialogService(nullptr);
    EXPECT_EQ(rastex::CurrentTifOptions().compression, kTifPackBits);
    EXPECT_EQ(rastex::CurrentTifOptions().stripSize, 3);

    ASSERT_EQ(ConvertDIBtoTIF(dir.Wide("d.tif").c_str(), dib.get()), 1);
    const ParsedTiff t = ParseTiff(dir.Read("d.tif"));
    // Compression 5 is LZW, although the dialog stored PackBits. The row count agrees: 10 KB give
    // 11 rows of 900 bytes, while the stored 3 KB would give 3072 / 900 = 3.
    EXPECT_EQ(t.fields.at(259).values, std::vector<uint32_t>{5});
    EXPECT_EQ(t.fields.at(278).values, std::vector<uint32_t>{11}); // 10240 / 900
}

TEST(TifDialogModel, InitialChoiceCancelAndStripSizeText)
{
    struct Case {
        int32_t bits, compression;
        int checked;
        const wchar_t* letter;
    };
    // Compression 2 is accepted at 1 bit, but at 8 bits the choice falls back to uncompressed, as
    // it does for the unknown value 77. The value 32773 is the TIFF number for PackBits.
    for (const Case c :
         {Case{1, 2, rastex::kTifCcittButton, L"B"}, Case{8, 2, rastex::kTifUncompressed, L"P"},
          Case{4, 32773, rastex::kTifPackBitsButton, L"P"}, Case{24, 77, rastex::kTifUncompressed, L"R"}}) {
        TifOptions current{256, c.bits, c.compression, 10};
        rastex::TifDialog dialog(current);
        EXPECT_EQ(dialog.CheckedCompression(), c.checked);
        EXPECT_STREQ(dialog.ClassText(), c.letter);
        EXPECT_EQ(dialog.BitsText(), std::to_wstring(c.bits));
        // A choice followed by Cancel must not reach the caller's options; they change on OK.
        dialog.Command(rastex::kTifLzwButton);
        dialog.Command(rastex::kTifCancel);
        EXPECT_EQ(current.compression, c.compression);
    }
    TifOptions current{256, 8, 5, 10};
    rastex::TifDialog dialog(current);
    EXPECT_EQ(dialog.stripSizeText, L"10");
    // Text that is no number leaves the old strip size of 10 in place, while the compression
    // chosen in the same dialog is still taken over.
    dialog.stripSizeText = L"abc";
    dialog.Command(rastex::kTifUncompressed);
    dialog.Command(rastex::kTifOk);
    EXPECT_EQ(current.stripSize, 10);
    EXPECT_EQ(current.compression, 1);
}

// The writers with a progress window: the gauge rises to the end; Cancel
// part-way writes no file, leaves an existing one as it was, shows nothing.
TEST_F(TifWriting, CancelledWritersLeaveNoFileAndTheTargetAsItWas)
{
    // The lambdas below capture nothing, so they convert to this plain function pointer, and
    // writers with different option types can share one loop.
    struct Case {
        const char* name;
        const char* file;
        uint16_t bits;
        int (*write)(const wchar_t*, HDIB);
    };
    const Case cases[] = {
        {"TIFF", "c.tif", 24,
         [](const wchar_t* path, HDIB dib) {
             TifOptions o{256, 24, kTifNoCompression, 8};
             return ConvertDIBtoTIFEx(path, dib, &o);
         }},
        {"PCX", "c.pcx", 24,
         [](const wchar_t* path, HDIB dib) {
             PcxOptions o;
             return ConvertDIBtoPCXEx(path, dib, &o);
         }},
        // Eight bits, so that no colour reduction opens a window of its own.
        {"GIF", "c.gif", 8,
         [](const wchar_t* path, HDIB dib) {
             GifOptions o;
             return ConvertDIBtoGIFEx(path, dib, &o);
         }},
        {"EPS", "c.eps", 24,
         [](const wchar_t* path, HDIB dib) {
             const EpsOptions o{256, 2, 0, 1, 0, 2, 0};
             return ConvertDIBtoEPSEx(path, dib, &o);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib picture(RandomDib(300, 200, c.bits, 7));
        {
            // Each write gets a recorder of its own, so window 0 belongs to the call just made.
            fw::ScopedRecordingProgress progress;
            EXPECT_EQ(c.write(dir.Wide(c.file).c_str(), picture.get()), 1);
            ASSERT_EQ(progress.service.windows.size(), 1u);
            const auto& positions = progress.service.windows[0].positions;
            EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
            EXPECT_GE(positions.back(), 99);
            EXPECT_TRUE(progress.service.windows[0].destroyed);
            // From the second case on, the cancelled writes before have left this flag at 1, so a
            // new conversion has to clear it.
            EXPECT_EQ(g_bConversionCancelled, 0);
        }
        const std::string written = dir.Read(c.file);
        // Replaces the finished picture with a known text, so that any change to the target during
        // the cancelled write shows up.
        dir.Write(c.file, "the picture before");
        {
            fw::ScopedRecordingProgress progress;
            progress.service.cancelAt = 40;
            EXPECT_EQ(c.write(dir.Wide(c.file).c_str(), picture.get()), 0);
            const auto& positions = progress.service.windows.at(0).positions;
            EXPECT_LT(positions.back(), 45); // it stopped at the Cancel
            EXPECT_EQ(g_bConversionCancelled, 1);
        }
        EXPECT_EQ(dir.Read(c.file), "the picture before");
        // Skipping two characters drops "c." and keeps the extension: "c.tif" becomes "new.tif".
        const std::string fresh = std::string("new.") + (c.file + 2);
        {
            fw::ScopedRecordingProgress progress;
            progress.service.cancelAt = 40;
            EXPECT_EQ(c.write(dir.Wide(fresh).c_str(), picture.get()), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / fresh));
        // The position of the case in the array plus one is the number of files expected: 1 after
        // TIFF, 2 after PCX. A temporary file left by a cancelled write would raise the count.
        // This needs c to be a reference into the array, not a copy.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), ptrdiff_t(&c - cases + 1));
        EXPECT_TRUE(messages.service.shown.empty());
        EXPECT_FALSE(written.empty());
    }
}

} // namespace
