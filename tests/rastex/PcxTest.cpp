/*
 * Checks the PCX writer and reader against each other, against files built byte by byte, and
 * against ImageMagick and netpbm. Each test works in the fixture's temporary folder: Write turns a
 * DIB into a file there, and Read stores given bytes as a file and converts them to a DIB.
 * Pictures are compared by colour rather than by raw bytes, so row padding and unused palette
 * entries do not matter. The fixture also records the messages shown, so a test can demand an
 * exact text or none at all.
 */
#include "platform/fw/MessageService.h"
#include "rastex/Pcx.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/rastex/OutsideViews.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace rastex_test;

namespace {

// Google Test builds a new fixture for each test, so neither files nor recorded messages carry
// over from one test to the next.
class PcxFile : public ::testing::Test {
protected:
    std::wstring Path(const char* name) { return folder.Wide(name); }
    HDIB Read(const std::string& bytes)
    {
        // Each call overwrites x.pcx, so the file on disk is the one read last; ReaderLayouts uses
        // that for its ConvertIsPCXFile check.
        folder.Write("x.pcx", bytes);
        return ConvertPCXtoDIB(Path("x.pcx").c_str());
    }
    int Write(HDIB dib, int rle, const char* name = "a.pcx")
    {
        PcxOptions o;
        o.rle = rle;
        return ConvertDIBtoPCXEx(Path(name).c_str(), dib, &o);
    }
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
};

// Every pixel's colour (blue, green, red), bottom row first, padding left out.
std::string Colours(HDIB dib)
{
    // Needs a 40-byte info header, a depth of 1, 4, 8 or 24 and a positive biHeight; a negative
    // height would skip the loop and give an empty string.
    const BITMAPINFOHEADER h = HeaderOf(dib);
    const std::string bytes = BytesOf(dib);
    const size_t table = 40 + 4 * size_t(GetColorsInPalette(&h));
    // DIB rows are padded to whole 32-bit words: 13 pixels of 4 bits are 52 bits, (52 + 31) / 32 =
    // 2 words, so 8 bytes.
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    std::string out;
    for (int32_t y = 0; y < h.biHeight; ++y)
        for (int32_t x = 0; x < h.biWidth; ++x) {
            const size_t bit = size_t(x) * h.biBitCount;
            const uint8_t byte = uint8_t(bytes[table + stride * size_t(y) + bit / 8]);
            if (h.biBitCount == 24) {
                out += bytes.substr(table + stride * size_t(y) + 3 * size_t(x), 3);
            } else {
                // The leftmost pixel is in the highest bits. At 4 bits, pixel 1 starts at bit 4,
                // the shift is 8 - 4 - 4 = 0 and the mask 15 takes the low half of the byte.
                const unsigned index =
                    h.biBitCount == 8 ? byte : (byte >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
                out += bytes.substr(40 + 4 * index, 3);
            }
        }
    return out;
}

std::string Encoded(const std::string& line)
{
    // Two bytes for each input byte are enough: the worst case is a lone byte of 0xC0 or more,
    // which needs a count byte before it. The string is then cut to the length the encoder
    // returns.
    std::string out(2 * line.size(), '\0');
    out.resize(rastex::PcxRleEncodeLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(),
                                        reinterpret_cast<uint8_t*>(out.data())));
    return out;
}

// A header: depth as bits per plane x planes, width and height, encoding,
// bytes per plane line.
std::string Header(int version, int bits, int planes, int w, int h, int rle, int bytesPerLine, int first = 10)
{
    std::string hd(128, '\0');
    hd[0] = char(first);
    hd[1] = char(version);
    hd[2] = char(rle);
    hd[3] = char(bits);
    // The header holds the last column and row, not the size: a width of 13 is stored as 12. The
    // first column and row stay zero from the fill above.
    hd.replace(8, 2, Le16(uint16_t(w - 1)));
    hd.replace(10, 2, Le16(uint16_t(h - 1)));
    // Fills the 16-colour header palette with 200 down to 153, so that a reader using it can be
    // told from one using default colours.
    for (int i = 0; i < 48; ++i) hd[16 + size_t(i)] = char(200 - i);
    hd[65] = char(planes);
    hd.replace(66, 2, Le16(uint16_t(bytesPerLine)));
    return hd;
}

TEST_F(PcxFile, WrittenFilesReadBack)
{
    for (uint16_t bits : {1, 4, 8, 24})
        for (int rle : {0, 1}) {
            // The seed differs with depth and encoding, so each round gets its own picture. The
            // width of 13 fills no whole number of bytes at 1 or 4 bits.
            Dib dib(RandomDib(13, 5, bits, bits + unsigned(rle)));
            ASSERT_EQ(Write(dib.get(), rle), 1);
            const std::string file = folder.Read("a.pcx");
            EXPECT_EQ(file[1], 5);
            EXPECT_EQ(file[2], rle);
            Dib back(ConvertPCXtoDIB(Path("a.pcx").c_str()));
            ASSERT_TRUE(back) << bits << " " << rle;
            EXPECT_EQ(HeaderOf(back.get()).biBitCount, bits);
            EXPECT_EQ(Colours(back.get()), Colours(dib.get())) << bits << " " << rle;
            if (!rle) {
                // Eight data lines, the last three zero; at 8 bits the palette follows the fifth.
                const size_t line = size_t(uint8_t(file[66])) * uint8_t(file[65]);
                // The 769 bytes are the marker byte and 256 colours of 3 bytes. At 8 bits they
                // follow the real lines directly, so no zero lines may come between.
                EXPECT_EQ(file.size(), 128 + (bits == 8 ? 5 * line + 769 : 8 * line)) << bits;
                if (bits != 8) {
                    EXPECT_EQ(file.substr(128 + 5 * line, 3 * line), std::string(3 * line, '\0'));
                }
            }
        }
    // A picture larger than the reader's buffer, read across its refills.
    Dib big(RandomDib(700, 300, 24, 3));
    for (int rle : {0, 1}) {
        ASSERT_EQ(Write(big.get(), rle), 1);
        // Makes sure the picture is large enough for its purpose: 700 x 300 x 3 is 630000 bytes of
        // pixels, above the 524288 asked for here.
        ASSERT_GT(folder.Read("a.pcx").size(), 2u * 256 * 1024);
        Dib back(ConvertPCXtoDIB(Path("a.pcx").c_str()));
        ASSERT_TRUE(back) << rle;
        EXPECT_EQ(Colours(back.get()), Colours(big.get())) << rle;
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(PcxFile, PaletteBlockAndRuns)
{
    // 100 colours: 256 triples after the 12, the last 156 black.
    std::string table;
    // DIB palette entries are blue, green, red and a zero byte, so entry 99 is blue 99, green 100,
    // red 101. The file has red first, hence 101, 100, 99 below.
    for (int i = 0; i < 100; ++i) table += Bytes({i, i + 1, i + 2, 0});
    Dib dib(DibOf(InfoHeader(4, 1, 8, 100) + table + std::string(4, '\x07')));
    ASSERT_EQ(Write(dib.get(), 1), 1);
    const std::string file = folder.Read("a.pcx");
    ASSERT_GE(file.size(), 769u);
    const std::string block = file.substr(file.size() - 769);
    EXPECT_EQ(block[0], 12);
    EXPECT_EQ(block.substr(1 + 3 * 99, 3), Bytes({101, 100, 99}));
    EXPECT_EQ(block.substr(1 + 300), std::string(3 * 156, '\0'));

    // A count byte is 0xC0 plus the length and holds at most 63. Of 64 equal bytes, 63 go into the
    // run FF 41 and the last follows as a plain byte.
    EXPECT_EQ(Encoded(std::string(64, '\x41')), "\xFF\x41\x41");
    // A single byte with both top bits set has to be written as a run of one; left plain, C5 would
    // be read as a count of 5.
    EXPECT_EQ(Encoded("\xC5"), "\xC1\xC5");
    EXPECT_EQ(Encoded("\x01\x02\x02"), "\x01\xC2\x02");
}

TEST_F(PcxFile, ReaderLayouts)
{
    // SCR: no line padding though the field says 8; three lines of 2 bytes.
    Dib scr(Read(Header(5, 1, 1, 16, 3, 0, 8, 0xCD) + Bytes({0xF0, 0x0F, 0xFF, 0x00, 0x01, 0x80})));
    ASSERT_TRUE(scr);
    // DIB rows run from the bottom up, so the file's last line comes first. Rows are padded to 4
    // bytes, which puts the file's first line at offset 8.
    EXPECT_EQ(PixelsOf(scr.get()).substr(0, 2), "\x01\x80");
    EXPECT_EQ(PixelsOf(scr.get()).substr(8, 2), "\xF0\x0F");

    // 1 bit in 4 planes: plane p gives bit p; runs cross the planes.
    Dib four(Read(Header(5, 1, 4, 2, 1, 1, 2) + Bytes({0x80, 0x00, 0x40, 0x00, 0xC2, 0x00, 0x00, 0x00})));
    ASSERT_TRUE(four);
    // Plane 0 (80 00) sets bit 0 of the first pixel, plane 1 (40 00) sets bit 1 of the second. C2
    // 00 fills plane 2 and the two plain zeros plane 3. The indices 1 and 2 pack into 0x12.
    EXPECT_EQ(uint8_t(PixelsOf(four.get())[0]), 0x12);

    // Our earlier 8-bit files: lines up to a multiple of 8, then the palette.
    std::string palette = '\x0C' + std::string(768, '\0');
    // Only colour 7 differs from black, so the checks below show exactly which pixels hold a 7.
    palette.replace(1 + 3 * 7, 3, "\x11\x22\x33");
    Dib padded(Read(Header(5, 8, 1, 2, 3, 0, 2) + Bytes({7, 0, 0, 7, 7, 7}) + std::string(10, '\0') + palette));
    ASSERT_TRUE(padded);
    // Three lines of 2 bytes and 10 zero bytes make eight lines; the five added ones must not
    // count as picture rows.
    EXPECT_EQ(HeaderOf(padded.get()).biHeight, 3);
    const std::string c = "\x11\x22\x33", k(3, '\0');
    EXPECT_EQ(RgbTopDown(padded.get()), c + k + k + c + c + c);

    // A run goes on into the next line.
    Dib across(Read(Header(5, 8, 1, 2, 3, 1, 2) + "\xC6\x07" + palette));
    ASSERT_TRUE(across);
    // C6 07 is one run of six, which fills all three lines of two pixels.
    EXPECT_EQ(RgbTopDown(across.get()), c + c + c + c + c + c);

    // Version 3: the default colours though the header palette is filled.
    Dib old(Read(Header(3, 1, 4, 2, 1, 0, 2) + std::string(8, '\0')));
    ASSERT_TRUE(old);
    // The filled header palette would give 195, 196, 197 for colour 1; the default is blue 128
    // with no green or red.
    EXPECT_EQ(BytesOf(old.get()).substr(40 + 4, 4), Bytes({128, 0, 0, 0}));
    EXPECT_EQ(BytesOf(old.get()).substr(40 + 4 * 15, 4), Bytes({255, 255, 255, 0}));
    EXPECT_EQ(Messages(messages), "");

    EXPECT_EQ(ConvertIsPCXFile(Path("x.pcx").c_str()), 1);
    // One byte short of the 128-byte header, so the right first byte alone is not enough.
    folder.Write("short.pcx", std::string(127, '\x0A'));
    EXPECT_EQ(ConvertIsPCXFile(Path("short.pcx").c_str()), 0);
}

TEST_F(PcxFile, DamagedFilesAreRefused)
{
    // A valid, all-black palette block, so that the cases using it fail for their pixel data. In
    // the first case 128 + 372 = 500 bytes cannot hold a block of 769. In the second, two runs of
    // five give 10 pixels where 4 x 2 = 8 are wanted.
    const std::string palette = '\x0C' + std::string(768, '\0');
    const struct {
        std::string bytes;
        std::string said;
    } cases[] = {
        {Header(5, 8, 1, 4, 2, 0, 4) + std::string(372, '\x0C'), "Fehler beim Lesen der PCX-Datei!;"},
        {Header(5, 8, 1, 4, 2, 1, 4) + "\xC5\x01\xC5\x01" + palette, "Fehler beim Dekodieren der PCX-Datei!;"},
        {Header(5, 8, 1, 4, 2, 0, 4) + "\x01\x02\x03" + palette, "Fehler beim Dekodieren der PCX-Datei!;"},
        {Header(5, 8, 1, 100, 2, 0, 1) + std::string(200, '\0') + palette, "Fehler beim Dekodieren der PCX-Datei!;"},
        {Header(5, 8, 1, 4, 1, 0, 4) + "\x01\x02\x03\x04" + std::string(769, '\0'),
         "Kennung der Farbpalette ist fehlerhaft!;"},
        {Header(5, 4, 1, 4, 1, 0, 2) + "\x01\x02", "Unbekanntes 4-Bit-Format der PCX-Datei;"},
        {Header(5, 2, 1, 4, 1, 0, 2) + "\x01\x02", "Falsches Farbformat in der PCX-Datei!;"},
        {Header(5, 1, 1, 4, 1, 0, 2, 11) + "\x01\x02", "Keine PCX- oder SCR-Datei!;"},
        {"\x0A\x05", "Fehler beim Lesen der PCX-Datei!;"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Dib(Read(c.bytes))) << c.said;
        EXPECT_EQ(Messages(messages), c.said);
        // Without this, the next case would also see the messages of the earlier ones.
        messages.service.shown.clear();
    }
    EXPECT_FALSE(Dib(ConvertPCXtoDIB(Path("none.pcx").c_str())));
    EXPECT_EQ(Messages(messages), "PCX-Datei nicht lesbar!;");
}

TEST_F(PcxFile, DialogAlwaysShows)
{
    rastex::RecordingFormatDialogs dialogs;
    rastex::SetFormatDialogService(&dialogs);
    Dib dib(RandomDib(5, 3, 8, 1));
    // No answer is set yet, so the dialog is not accepted: the call returns 0 and leaves no file.
    EXPECT_EQ(ConvertDIBtoPCX(Path("a.pcx").c_str(), dib.get(), 0), 0);
    EXPECT_EQ(dialogs.shown, std::vector<int>{400});
    EXPECT_FALSE(std::filesystem::exists(folder / "a.pcx"));
    dialogs.answer = [](rastex::FormatDialogModel& m) {
        // The cast to a reference throws if a dialog model of another kind is shown, so a wrong
        // dialog cannot pass unnoticed.
        auto& pcx = dynamic_cast<rastex::PcxDialogModel&>(m);
        EXPECT_TRUE(pcx.Checked(rastex::kPcxRle));
        EXPECT_EQ(pcx.BitsText(), L"8");
        pcx.Click(rastex::kPcxUncompressed);
        return fw::IDOK;
    };
    EXPECT_EQ(ConvertDIBtoPCX(Path("a.pcx").c_str(), dib.get(), 0), 1);
    // Byte 2 is the encoding field; 0 shows that the click on uncompressed reached the writer.
    EXPECT_EQ(folder.Read("a.pcx")[2], 0);
    // The service was given a pointer to a local object, so it has to be reset before that object
    // goes away.
    rastex::SetFormatDialogService(nullptr);

    // A header size of 12 marks the old OS/2 bitmap header, as against the 40 bytes of the Windows
    // one.
    Dib os2(DibOf(Le32(12) + std::string(40, '\0')));
    EXPECT_EQ(Write(os2.get(), 1), 0);
    Dib deep(RandomDib(3, 3, 16, 1));
    EXPECT_EQ(Write(deep.get(), 1), 0);
    EXPECT_EQ(ConvertDIBtoPCX(Path("a.pcx").c_str(), nullptr, 1), 0);
    // The three texts stand in the order of the three refusals above; the cancelled and the
    // accepted dialog added none.
    EXPECT_EQ(Messages(messages),
              "Keine Unterstützung für OS/2-Bitmap!;Unbekanntes Farbformat in DIB!;Keine DIB vorhanden!;");
}

TEST_F(PcxFile, OutsideProgramsAndWeSeeTheSamePixels)
{
    const std::string missing = test_support::MissingProgram({kImageMagick, "pcxtoppm", "ppmtopcx", "pamtogif"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (CI has it)";

    // Ours, every depth at every odd size, encoded and not by turns.
    struct Ours {
        std::string name, what;
        Size size;
        std::string rgb;
        bool rle;
    };
    std::vector<Ours> ours;
    // ImageMagick takes all files in one go, pcxtoppm the encoded ones one at a time.
    std::vector<std::vector<std::string>> views = {{kImageMagick}};
    for (const Size size : kOddSizes)
        for (const uint16_t bits : {1, 4, 8, 24}) {
            const size_t n = ours.size();
            std::string model = ModelPicture(size.w, size.h, bits);
            // ImageMagick shows a 1-bit file's 0 white and 1 black whatever its
            // palette: the 1-bit picture is in those colours.
            if (bits == 1) model.replace(40, 8, Bytes({255, 255, 255, 0, 0, 0, 0, 0}));
            // Four depths per size would keep n's parity the same for each depth, so n / 4 shifts
            // it from one size to the next: the 1-bit files have n = 0, 4, 8 and get rle 1, 0, 1.
            const int rle = int(n + n / 4 + 1) % 2; // each depth both ways
            const std::string name = "o" + std::to_string(n) + ".pcx";
            Dib dib(DibOf(model));
            ASSERT_EQ(Write(dib.get(), rle, name.c_str()), 1);
            ours.push_back({name, SizeText(size) + ", " + std::to_string(bits) + " bits, rle " + std::to_string(rle),
                            size, RgbTopDown(model), rle != 0});
            const std::string path = (folder / name).string();
            // Files are passed in the order of ours, so ImageMagick's picture i belongs to
            // ours[i].
            views[0].push_back(path);
            // pcxtoppm reads encoded files only.
            if (rle) views.push_back({"pcxtoppm", path});
        }
    views[0].insert(views[0].end(), {"-depth", "8", "ppm:-"});
    const auto runs = test_support::RunPrograms(views);
    for (const auto& run : runs) ExpectQuiet(run);
    const auto magick = NetpbmPictures(runs[0].out);
    EXPECT_EQ(magick.size(), ours.size());
    // Run 0 is ImageMagick's, so pcxtoppm's runs start at 1. The index moves on only for encoded
    // files, as only those were given a run above.
    for (size_t i = 0, netpbm = 1; i < ours.size(); ++i) {
        SCOPED_TRACE(ours[i].what);
        {
            SCOPED_TRACE("ImageMagick");
            ExpectShown(magick, i, ours[i].size, ours[i].rgb);
        }
        if (ours[i].rle) {
            SCOPED_TRACE("pcxtoppm");
            ExpectShown(NetpbmPictures(runs[netpbm++].out), 0, ours[i].size, ours[i].rgb);
        }
        Dib back(ConvertPCXtoDIB(Path(ours[i].name.c_str()).c_str()));
        ASSERT_TRUE(back);
        EXPECT_TRUE(RgbTopDown(back.get()) == ours[i].rgb);
    }

    // Theirs, at every depth they write that we read; ppmtopcx writes to its
    // standard output.
    const Size wide{257, 23}, small{5, 3};
    const std::vector<TheirFile> theirs = {
        {"im-palette8", Source::Colours40, wide, {kImageMagick, "$gif", "PCX:$out"}},
        {"im-palette8-small", Source::Colours7, small, {kImageMagick, "$gif", "PCX:$out"}},
        {"im-rgb", Source::Rgb, wide, {kImageMagick, "$in", "-type", "TrueColor", "PCX:$out"}},
        {"pnm-bilevel", Source::Bilevel, wide, {"ppmtopcx", "-quiet", "$in"}},
        {"pnm-planes4", Source::Colours7, wide, {"ppmtopcx", "-quiet", "-planes=4", "$in"}},
        {"pnm-palette8", Source::Colours40, small, {"ppmtopcx", "-quiet", "-8bit", "$in"}},
        {"pnm-palette8-wide", Source::Colours40, wide, {"ppmtopcx", "-quiet", "-8bit", "$in"}},
        {"pnm-rgb", Source::Rgb, {1, 1}, {"ppmtopcx", "-quiet", "-24bit", "$in"}},
        {"pnm-rgb-wide", Source::Rgb, wide, {"ppmtopcx", "-quiet", "-24bit", "$in"}},
    };
    // The ppmtopcx cases name no $out, so their standard output is saved as the file; the
    // ImageMagick cases write theirs themselves.
    MakeTheirFiles(folder, theirs, ".pcx");
    for (const TheirFile& t : theirs) {
        SCOPED_TRACE(t.name);
        Dib read(ConvertPCXtoDIB(Path((t.name + ".pcx").c_str()).c_str()));
        // Shows the reader's own message when it refuses a file, which tells why.
        ASSERT_TRUE(read) << Messages(messages);
        const std::string rgb = RgbTopDown(read.get()), expected = SourceRgb(t.source, t.size);
        EXPECT_TRUE(rgb == expected) << FirstDifference(rgb, expected, t.size.w);
    }
    // Covers the whole test: neither writing our files nor reading ours and theirs may have shown
    // a message.
    EXPECT_EQ(Messages(messages), "");
}

} // namespace
