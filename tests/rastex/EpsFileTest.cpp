/*
 * Checks the EPS writer, its reader, the options dialog and the progress gauges from the outside.
 * A test usually builds a bitmap in memory, writes it to a temporary folder and examines the file:
 * as text, through a separate LZW decoder, with external tools, or by reading it back and
 * comparing pixels. The fixture fixes the clock and records messages, so dates and warnings can be
 * compared exactly. A printable file is a 32-byte binary header, the PostScript section and a TIFF
 * preview; a simple one is the PostScript alone, and Section hides that difference.
 */
#include "platform/fw/Clock.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "platform/fw/TempFolder.h"
#include "rastex/EpsDialog.h"
#include "rastex/EpsFile.h"
#include "rastex/EpsImage.h"
#include "rastex/TifFile.h"
#include "tests/rastex/PictureModels.h"
#include "tests/rastex/TiffBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace rastex_test;
using test_support::TempFolder;

namespace {

EpsOptions Options(int32_t level, int32_t printable, int32_t previewKind, int32_t gray, int32_t compression,
                   int32_t frame)
{
    return EpsOptions{256, level, printable, previewKind, gray, compression, frame};
}

// Gives each test fresh folders, an empty message record and a fixed clock. The members exist
// before the constructor body runs, so the clock can be set there.
class EpsFiles : public ::testing::Test {
protected:
    // The files must show this as 03/05/24 14:07:09, so the day is the fourth value, not the
    // third.
    EpsFiles() { clock.clock.now = fw::LocalTime{2024, 3, 2, 5, 14, 7, 9, 0}; }

    std::string Write(HDIB dib, const EpsOptions& o, const std::string& name = "e.eps")
    {
        // Writes without asking and returns the whole file. A failed conversion is reported but
        // does not stop the test, so the callers go on with whatever can be read.
        EXPECT_EQ(ConvertDIBtoEPSEx(dir.Wide(name).c_str(), dib, &o), 1);
        return dir.Read(name);
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : messages.service.shown) texts.push_back(m.text);
        return texts;
    }

    test_support::ScopedTempDir temp; // the preview's temporary files go here
    TempFolder dir;
    fw::ScopedRecordingMessages messages;
    fw::ScopedManualClock clock;
};

// The PostScript section of a file, printable or simple.
std::string Section(const std::string& file)
{
    // The header keeps the section's start at byte 4 and its length at byte 8. The size is tested
    // first, as a shorter file could not hold the header; without the magic the file is PostScript
    // from its first byte.
    if (file.size() >= 32 && Le32At(file, 0) == rastex::kEpsBinaryMagic)
        return file.substr(Le32At(file, 4), Le32At(file, 8));
    return file;
}

// The LZW stream between the image operator and the restore.
std::string LzwStream(const std::string& file)
{
    const std::string text = Section(file);
    // The marker is 9 characters long: two line ends of 2 and the word of 5. The end is searched
    // from the back, so stream bytes that happen to look like the restore cannot cut it short.
    // Bytes between the End code and the restore do no harm, because the decoder stops at End.
    const size_t start = text.find("\r\nimage\r\n") + 9;
    return text.substr(start, text.rfind("RastexEpsObj restore") - start);
}

// A decoder with early change 1, written from the filter's description:
// it widens when the next free code plus one needs another bit.
struct LzwTrace {
    std::string bytes;
    // Set only when the End code is read; a stream that runs out or holds an impossible code
    // leaves it false.
    bool ended = false;
    std::vector<std::pair<uint32_t, int>> codes; // code and the width it was read with
};
LzwTrace DecodeEarlyChange(const std::string& s)
{
    LzwTrace t;
    std::vector<std::string> table;
    const auto reset = [&] {
        // 256 single bytes plus empty places for Clear (256) and End (257), so the first string
        // learned gets code 258.
        table.assign(258, "");
        for (int i = 0; i < 256; ++i) table[size_t(i)] = std::string(1, char(i));
    };
    reset();
    size_t bit = 0;
    int width = 9;
    std::string previous;
    while (bit + size_t(width) <= s.size() * 8) {
        uint32_t code = 0;
        // Codes are packed with the highest bit first and may cross bytes: 0x80 followed by a 0
        // bit reads as 100000000 in binary, which is 256, Clear.
        for (int k = 0; k < width; ++k, ++bit) code = code << 1 | ((uint8_t(s[bit / 8]) >> (7 - bit % 8)) & 1);
        t.codes.push_back({code, width});
        if (code == 257) {
            t.ended = true;
            break;
        }
        // Clear itself is read at the old width. Forgetting the previous string matters: the first
        // code after Clear must not add a table entry.
        if (code == 256) {
            reset();
            width = 9;
            previous.clear();
            continue;
        }
        std::string entry;
        // A code equal to the table size names the entry that is only about to be added. That
        // happens when a string is followed by itself plus its own first byte, so the entry can be
        // built from the previous string. A larger code, or this one without a previous string,
        // ends the decoding.
        if (code < table.size())
            entry = table[code];
        else if (code == table.size() && !previous.empty())
            entry = previous + previous[0];
        else
            break;
        // Learned after the lookup, so the decoder runs one entry behind the encoder.
        if (!previous.empty()) table.push_back(previous + entry[0]);
        t.bytes += entry;
        previous = entry;
        // With 511 entries next is 512, so the following code is already read with 10 bits, one
        // step before the table size alone would ask for it. The width stops at 12.
        const size_t next = table.size() + 1;
        width = next >= 2048 ? 12 : next >= 1024 ? 11 : next >= 512 ? 10 : 9;
    }
    return t;
}

// The pixels gs renders at 144 dpi: red, green, blue or grey, the top row
// first. Grey comes from the colour device too: gs's grey device steps some
// levels by one, its colour device keeps every level.
std::string Rendered(const std::filesystem::path& eps, bool grey, const TempFolder& dir)
{
    const std::string out = (dir / "render.ppm").string();
    // The writer gives a pixel half a point, and 144 dpi puts two device pixels on a point, so one
    // image pixel becomes one rendered pixel. -dEPSCrop limits the page to the bounding box, which
    // leaves no margin to cut off.
    const auto r = colvex_test::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r144",
                                         "-sDEVICE=ppmraw", "-sOutputFile=" + out, eps.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    int w = 0, h = 0;
    const std::string rgb = NetpbmPixels(dir.Read("render.ppm"), w, h);
    if (!grey) return rgb;
    std::string levels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        // A coloured pixel in a grey file returns this text, which cannot equal the expected
        // levels and so fails the comparison.
        if (rgb[i] != rgb[i + 1] || rgb[i] != rgb[i + 2]) return "not grey";
        levels += rgb[i];
    }
    return levels;
}

TEST_F(EpsFiles, EveryVariantRendersPixelForPixel)
{
    if (!colvex_test::ToolNeeded("gs")) GTEST_SKIP() << "Ghostscript is not installed (CI has it)";
    for (const uint16_t bits : {1, 4, 8, 24}) {
        // The 4-bit model has only 10 colours, so its rendering also covers a palette shorter than
        // the depth allows.
        const std::string model = ModelPicture(24, 16, bits, bits == 4 ? 10 : 0);
        Dib dib(DibOf(model));
        const std::string rgb = RgbTopDown(model);
        for (const int32_t level : {1, 2})
            for (const int32_t gray : {0, 1})
                for (const int32_t compression : {1, 2})
                    for (const int32_t printable : {0, 1}) {
                        SCOPED_TRACE(std::to_string(bits) + " bits, level " + std::to_string(level) + ", gray " +
                                     std::to_string(gray) + ", compression " + std::to_string(compression) +
                                     ", printable " + std::to_string(printable));
                        // Preview kind 4 matters only when printable is 1. Frame is 0, since its
                        // line would change rendered pixels.
                        Write(dib.get(), Options(level, printable, 4, gray, compression, 0));
                        const std::string seen = Rendered(dir / "e.eps", gray != 0, dir);
                        EXPECT_TRUE(seen == (gray ? GreyOf(rgb) : rgb));
                    }
    }
    // Only the colour-table warning of the TIFF writer, for the full-size previews of coloured 1-bit pictures.
    for (const std::wstring& t : Texts())
        EXPECT_EQ(t, L"1-Bit-DIB contains color!\n A 4-Bit-TIFF-Grafik will be created!");
}

TEST_F(EpsFiles, LzwStreamsDecodeWithEarlyChange)
{
    // The fixed seed gives the same bytes on each run. Random bytes seldom repeat a string, so a
    // code adds a table entry for little more than one byte of input, and 65536 bytes fill the
    // 12-bit table several times. The width of 256 needs no row padding, so the decoded stream can
    // be compared with the pixels directly.
    std::mt19937 random(3);
    std::string table;
    for (int i = 0; i < 256; ++i) table += Bytes({i, i, i, 0});
    std::string pixels(256 * 256, '\0');
    for (char& c : pixels) c = char(random());
    Dib noise(DibOf(InfoHeader(256, 256, 8, 256, 0, uint32_t(pixels.size())) + table + pixels));
    const EpsOptions lzw = Options(2, 0, 1, 0, 2, 0);
    // The second file shows that an earlier run leaves nothing behind that changes the next
    // stream.
    for (const char* name : {"first.eps", "second.eps"}) {
        SCOPED_TRACE(name);
        const std::string stream = LzwStream(Write(noise.get(), lzw, name));
        ASSERT_FALSE(stream.empty());
        // The stream opens with Clear in nine bits, 1 0000 0000, whose first eight are 0x80.
        EXPECT_EQ(uint8_t(stream[0]), 0x80);
        const LzwTrace t = DecodeEarlyChange(stream);
        EXPECT_TRUE(t.ended);
        EXPECT_TRUE(t.bytes == pixels);
        // The reset: the pending code and Clear at 12 bits, then 9 bits.
        size_t resets = 0;
        // Starts behind the opening Clear, which has no code before it, and stops early enough to
        // look at the code that follows.
        for (size_t i = 2; i + 1 < t.codes.size(); ++i)
            if (t.codes[i].first == 256) {
                ++resets;
                EXPECT_EQ(t.codes[i].second, 12);
                EXPECT_EQ(t.codes[i - 1].second, 12);
                EXPECT_EQ(t.codes[i + 1].second, 9);
            }
        EXPECT_GT(resets, 2u);
    }

    // Streams of every short length, through the encoder alone: each is whole,
    // also where the last code ends on a byte boundary (Clear, six codes,
    // End: 72 bits) and across the 250-byte flushes.
    for (size_t n = 1; n < 700; n += (n < 40 ? 1 : 37)) {
        // Lengths 1 to 40 one by one, then in steps of 37.
        SCOPED_TRACE(n);
        std::string input;
        // The first 40 bytes all differ, so no string repeats and the code count is known. After
        // that only seven values occur, which brings longer matches.
        for (size_t i = 0; i < n; ++i) input += char(i < 40 ? i : random() % 7);
        {
            // The inner scope closes the file before it is read back. The stream is declared after
            // the file it writes to, so it is destroyed first.
            rastex::OutputFile file;
            ASSERT_TRUE(file.Create(dir.Wide("s.bin").c_str()));
            rastex::EpsLzwStream s(file);
            ASSERT_EQ(s.Start(), 1);
            s.Encode(reinterpret_cast<const uint8_t*>(input.data()), input.size());
            s.Finish();
        }
        const std::string stream = dir.Read("s.bin");
        // Clear, six codes and End are eight codes of 9 bits, 72 bits or exactly 9 bytes; a flush
        // that added an empty byte would show here.
        if (n == 6) {
            EXPECT_EQ(stream.size(), 9u);
        }
        const LzwTrace t = DecodeEarlyChange(stream);
        EXPECT_TRUE(t.ended);
        EXPECT_EQ(t.bytes, input);
    }
}

TEST_F(EpsFiles, TextOfTheSections)
{
    // Odd sizes show the rounding: 101 x 51 pixels at half a point become 50 x 25 points, and from
    // the corner at 36, 36 the box reaches 86, 61.
    Dib odd(DibOf(ModelPicture(101, 51, 8)));
    const std::string text = Write(odd.get(), Options(1, 0, 1, 1, 1, 1));
    EXPECT_EQ(text.substr(0, 25), "%!PS-Adobe-3.0 EPSF-3.0\r\n");
    EXPECT_NE(text.find("\r\n%%BoundingBox: 36 36 86 61\r\n"), std::string::npos);
    EXPECT_NE(text.find("/RastexEpsX      101 def\r\n/RastexEpsY      51 def\r\n"
                        "/RastexEpsWidth  50 def\r\n/RastexEpsHeight 25 def\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("%%CreationDate: 03/05/24 14:07:09\r\n"), std::string::npos);
    EXPECT_NE(text.find("%%Title: " + (dir / "e.eps").string() + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("RastexEpsObj restore\r\n\r\n% Rahmen\r\n0.5 setlinewidth\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 19), "showpage\r\n\r\n%%EOF\r\n");
    // A Level 1 grey file uses neither Level 2 operators nor colorimage, so it must announce
    // neither.
    EXPECT_EQ(text.find("%%LanguageLevel"), std::string::npos);
    EXPECT_EQ(text.find("%%Extensions"), std::string::npos);

    // A 10-colour 4-bit palette ends in six black entries.
    Dib ten(DibOf(ModelPicture(6, 2, 4, 10)));
    const std::string indexed = Write(ten.get(), Options(2, 0, 1, 0, 1, 0));
    // 15 is the highest index, so the palette is written with all 16 entries although the picture
    // defines 10.
    EXPECT_NE(indexed.find("[/Indexed /DeviceRGB 15 <\r\n"), std::string::npos);
    EXPECT_NE(indexed.find("000000000000000000000000000000000000\r\n> ] setcolorspace\r\n"), std::string::npos);
    EXPECT_NE(indexed.find("%%LanguageLevel: 2\r\n"), std::string::npos);
    EXPECT_NE(indexed.find("\r\n> % EOD\r\n"), std::string::npos);

    // 24 bits come out red, green, blue.
    Dib one(Uniform24(1, 1, 0x12, 0x34, 0x56));
    const std::string rgb = Write(one.get(), Options(1, 0, 1, 0, 1, 0));
    EXPECT_NE(rgb.find("colorimage\r\n123456\r\n"), std::string::npos);
    EXPECT_NE(rgb.find("%%Extensions: CMYK\r\n"), std::string::npos);

    // Level 1 with LZW takes the Level 2 dictionary.
    const std::string l1lzw = Write(one.get(), Options(1, 0, 1, 0, 2, 0));
    EXPECT_NE(l1lzw.find("  /DataSource currentfile /LZWDecode filter\r\n>>\r\nimage\r\n"), std::string::npos);
    // The hex end mark belongs to the uncompressed text; LZW data is binary and carries its own
    // End code.
    EXPECT_EQ(l1lzw.find("> % EOD"), std::string::npos);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EpsFiles, PrintableFilesCarryTheirPreview)
{
    const std::string model = ModelPicture(40, 30, 8);
    Dib dib(DibOf(model));
    struct Case {
        int32_t kind;
        uint32_t w, h, bits;
    };
    // Kinds 1 and 3 halve both sides, 40 x 30 to 20 x 15, while 2 and 4 keep them. Kinds 1 and 2
    // have one bit a pixel, 3 and 4 have eight.
    for (const Case c : {Case{1, 20, 15, 1}, Case{2, 40, 30, 1}, Case{3, 20, 15, 8}, Case{4, 40, 30, 8}}) {
        SCOPED_TRACE(c.kind);
        const std::string file = Write(dib.get(), Options(1, 1, c.kind, 0, 1, 1));
        ASSERT_GE(file.size(), 32u);
        EXPECT_EQ(file.substr(0, 4), Bytes({0xC5, 0xD0, 0xD3, 0xC6}));
        EXPECT_EQ(Le32At(file, 4), 32u);
        const uint32_t psLength = Le32At(file, 8), tiffAt = Le32At(file, 20), tiffLength = Le32At(file, 24);
        EXPECT_EQ(file.substr(32 + psLength - 7, 7), "%%EOF\r\n");
        // The three parts follow each other without a gap: 32 header bytes, the PostScript, then
        // the TIFF up to the last byte of the file.
        EXPECT_EQ(tiffAt, 32 + psLength);
        EXPECT_EQ(tiffAt + tiffLength, file.size());
        EXPECT_EQ(file.substr(28, 4), Bytes({0xFF, 0xFF, 0, 0}));
        const std::string tiff = file.substr(tiffAt, tiffLength);
        const ParsedTiff t = ParseTiff(tiff);
        // TIFF tags: 256 is the width, 257 the height, 258 the bits per sample, and 259 the
        // compression, where 1 means none.
        EXPECT_EQ(t.fields.at(256).values, std::vector<uint32_t>{c.w});
        EXPECT_EQ(t.fields.at(257).values, std::vector<uint32_t>{c.h});
        EXPECT_EQ(t.fields.at(258).values, std::vector<uint32_t>{c.bits});
        EXPECT_EQ(t.fields.at(259).values, std::vector<uint32_t>{1});
        dir.Write("preview.tif", tiff);
        if (LibtiffNeeded()) {
            const auto r = colvex_test::RunTool({"tiffinfo", (dir / "preview.tif").string()});
            EXPECT_NE(r.output.find("Image Width: " + std::to_string(c.w)), std::string::npos) << r.output;
        }
        // The reader has to go through the binary header to find the PostScript; the pixels come
        // from there in full size, whatever the preview's size and depth.
        Dib back(ConvertEPStoDIB(dir.Wide("e.eps").c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(RgbTopDown(back.get()) == RgbTopDown(model));
    }
    if (colvex_test::ToolNeeded("exiftool")) {
        const auto r = colvex_test::RunTool(
            {"exiftool", "-s", "-BoundingBox", "-CreateDate", "-TIFFPreview", (dir / "e.eps").string()});
        // Reads the file left by the last case: 40 x 30 pixels are 20 x 15 points, from 36, 36 to
        // 56, 51.
        EXPECT_NE(r.output.find("36 36 56 51"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("03/05/24 14:07:09"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("TIFFPreview"), std::string::npos) << r.output;
    }
    // No preview file stays behind.
    const auto privateDir = fw::PrivateTempDir();
    ASSERT_TRUE(privateDir);
    EXPECT_TRUE(std::filesystem::is_empty(*privateDir));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EpsFiles, ReaderKindsAndDepths)
{
    struct Case {
        const char* name;
        uint16_t bits;
        EpsOptions options;
        uint16_t readBits;
    };
    // The depth read back depends on how the file stores colour. Grey files come back with 8 bits,
    // Level 1 colour with 24 because the writer has resolved the palette, and Level 2 indexed
    // files keep their depth with a full table, so 4 bits give 16 entries.
    const Case cases[] = {
        {"grey from 4 bits", 4, Options(1, 0, 1, 1, 1, 0), 8},
        {"grey level 2 from 24 bits", 24, Options(2, 0, 1, 1, 1, 0), 8},
        {"level 1 colour from 4 bits", 4, Options(1, 0, 1, 0, 1, 0), 24},
        {"level 1 colour from 1 bit", 1, Options(1, 0, 1, 0, 1, 0), 24},
        {"level 2 indexed 4 bits", 4, Options(2, 0, 1, 0, 1, 0), 4},
        {"level 2 indexed 8 bits", 8, Options(2, 0, 1, 0, 1, 0), 8},
        {"level 2 indexed 1 bit", 1, Options(2, 0, 1, 0, 1, 0), 1},
        {"level 2 RGB", 24, Options(2, 0, 1, 0, 1, 0), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string model = ModelPicture(13, 7, c.bits);
        Dib dib(DibOf(model));
        Write(dib.get(), c.options);
        Dib back(ConvertEPStoDIB(dir.Wide("e.eps").c_str()));
        ASSERT_NE(back, nullptr);
        const BITMAPINFOHEADER h = HeaderOf(back.get());
        EXPECT_EQ(h.biBitCount, c.readBits);
        EXPECT_EQ(h.biXPelsPerMeter, 2953);
        const std::string rgb = RgbTopDown(model);
        if (c.options.gray) {
            EXPECT_EQ(h.biClrUsed, 256u);
            // Entry i of the grey table is the level i in all three colours, checked here at 200.
            EXPECT_EQ(BytesOf(back.get()).substr(40 + 4 * 200, 4), Bytes({200, 200, 200, 0}));
            // GreyOf gives one byte a pixel, so each level is tripled to match the red, green and
            // blue that RgbTopDown returns.
            EXPECT_TRUE(RgbTopDown(back.get()) == [&] {
                std::string g;
                for (char v : GreyOf(rgb)) g += std::string(3, v);
                return g;
            }());
        } else {
            EXPECT_TRUE(RgbTopDown(back.get()) == rgb);
            if (c.readBits <= 8) {
                EXPECT_EQ(h.biClrUsed, 1u << c.readBits);
            }
        }
    }
    // Under a folder named "images", with the word in the title.
    std::filesystem::create_directories(dir / "images");
    const std::string model = ModelPicture(9, 5, 24);
    Dib dib(DibOf(model));
    // The title line holds the path, so the word image stands in the text before the operator
    // does; the reader must not start decoding there.
    Write(dib.get(), Options(1, 1, 1, 0, 1, 1), "images/image.eps");
    Dib back(ConvertEPStoDIB(dir.Wide("images/image.eps").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(RgbTopDown(back.get()) == RgbTopDown(model));
    EXPECT_EQ(ConvertIsEPSFile(dir.Wide("images/image.eps").c_str()), 1);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EpsFiles, DamagedAndForeignFilesAreRefused)
{
    Dib dib(DibOf(ModelPicture(8, 4, 8)));
    const std::string grey = Write(dib.get(), Options(1, 0, 1, 1, 1, 0));
    const std::string printable = Write(dib.get(), Options(1, 1, 1, 1, 1, 0), "p.eps");
    const std::string lzw = Write(dib.get(), Options(2, 0, 1, 1, 2, 0), "l.eps");
    std::string badRow = grey;
    // The search text is 7 characters long, so 9 points past the first hex pair of the first row,
    // at the second. G is no hex digit.
    badRow.replace(badRow.find("image\r\n") + 9, 2, "G7");
    std::string bigger = grey;
    // Replaces the 4 in the row count, so the header promises far more rows than the text holds.
    bigger.replace(bigger.find("/RastexEpsY      4"), 18, "/RastexEpsY      999999");
    const std::wstring decode = L"Fehler beim Dekodieren der EPS-Datei!";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::wstring> messages;
    };
    // Each entry damages one stage of reading. Three bytes are too short even for the magic and
    // are refused without a message. A cut header or a length beyond the end counts as a read
    // error, foreign PostScript as an interpreting error, and faults from the image operator on as
    // decoding errors.
    const std::vector<Case> cases = {
        {"three bytes", "%!P", {}},
        {"no magic", "GIF89a and more", {L"Keine g\u00fcltige EPS-Datei!"}},
        {"PostScript of another program",
         "%!PS-Adobe-3.0\r\n0 0 moveto showpage\r\n",
         {L"Fehler beim Interpretieren der EPS-Datei!"}},
        {"LZW data", lzw, {L"Keine Unterst\u00fctzung von LZW beim Einlesen!"}},
        {"a row with G7", badRow, {decode}},
        {"more rows than the text holds", bigger, {decode}},
        {"text cut in the rows", grey.substr(0, grey.size() - 80), {decode}},
        {"no image operator", grey.substr(0, grey.find("RastexEpsWidth RastexEpsHeight scale")), {decode}},
        {"binary header cut", printable.substr(0, 20), {L"Fehler beim Lesen der EPS-Datei!"}},
        {"section beyond the end",
         printable.substr(0, 8) + Le32(0x7FFFFFFF) + printable.substr(12),
         {L"Fehler beim Lesen der EPS-Datei!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record grows across calls, so it is emptied for each case.
        messages.service.shown.clear();
        dir.Write("bad.eps", c.file);
        EXPECT_EQ(ConvertEPStoDIB(dir.Wide("bad.eps").c_str()), nullptr);
        EXPECT_EQ(Texts(), c.messages);
    }
    messages.service.shown.clear();
    dir.Write("ps.eps", "%!PS\r\n");
    // The quick test accepts the PostScript start and the binary magic alike. It stays silent for
    // foreign and missing files, while ConvertEPStoDIB reports a missing one.
    EXPECT_EQ(ConvertIsEPSFile(dir.Wide("ps.eps").c_str()), 1);
    EXPECT_EQ(ConvertIsEPSFile(dir.Wide("p.eps").c_str()), 1);
    dir.Write("gif.eps", "GIF89a");
    EXPECT_EQ(ConvertIsEPSFile(dir.Wide("gif.eps").c_str()), 0);
    EXPECT_EQ(ConvertIsEPSFile(dir.Wide("missing.eps").c_str()), 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(ConvertEPStoDIB(dir.Wide("missing.eps").c_str()), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"EPS-Datei nicht lesbar!"});
}

TEST_F(EpsFiles, WriterRefusalsAndWideBitmaps)
{
    struct Case {
        const char* name;
        std::string dib;
        EpsOptions options;
        std::vector<std::wstring> messages;
        // Tells when the refusal comes: the bitmap's header is checked before the file is created,
        // but an unknown compression or preview shows up during writing and leaves the file
        // behind.
        bool fileMade;
    };
    const std::vector<Case> cases = {
        {"OS/2 header",
         Le32(12) + std::string(60, '\0'),
         Options(1, 0, 1, 1, 1, 0),
         {L"Keine Unterst\u00fctzung f\u00fcr OS/2-Bitmap!"},
         false},
        {"top-down rows",
         InfoHeader(4, -2, 24, 0, 0, 24) + std::string(24, '\0'),
         Options(1, 0, 1, 1, 1, 0),
         {L"Keine Unterst\u00fctzung f\u00fcr OS/2-Bitmap!"},
         false},
        {"unknown compression",
         ModelPicture(4, 2, 8),
         Options(2, 0, 1, 1, 3, 0),
         {L"Unbekannte PostScript-Komprimierung!", L"Fehler beim Schreiben der EPS-Datei!"},
         true},
        {"unknown preview",
         ModelPicture(4, 2, 8),
         Options(1, 1, 9, 1, 1, 0),
         {L"Unbekanntes Previewbildformat!", L"Fehler beim Erzeugen des Preview-Bildes!",
          L"Fehler beim Schreiben der EPS-Datei!"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.service.shown.clear();
        // Removes the file of the case before, which would make the exists test below meaningless.
        std::filesystem::remove(dir / "r.eps");
        Dib dib(DibOf(c.dib));
        EXPECT_EQ(ConvertDIBtoEPSEx(dir.Wide("r.eps").c_str(), dib.get(), &c.options), 0);
        EXPECT_EQ(Texts(), c.messages);
        EXPECT_EQ(std::filesystem::exists(dir / "r.eps"), c.fileMade);
    }
    // The unknown preview leaves a file whose header names none.
    const std::string noPreview = dir.Read("r.eps");
    EXPECT_EQ(Le32At(noPreview, 20), 0u);
    EXPECT_EQ(Le32At(noPreview, 24), 0u);

    // A 32-bit window capture comes out as a 24-bit picture.
    messages.service.shown.clear();
    // One colour entry stands before the pixels. A pixel is stored as blue, green, red and an
    // unused byte, so 56 34 12 FF has to come out as 123456 and 1, 2, 3 as 030201.
    std::string capture = InfoHeader(2, 1, 32, 0, 0, 8) + Le32(0) + Bytes({0x56, 0x34, 0x12, 0xFF, 1, 2, 3, 0xFF});
    Dib wide(DibOf(capture));
    const std::string file = Write(wide.get(), Options(1, 0, 1, 0, 1, 0), "w.eps");
    EXPECT_NE(file.find("colorimage\r\n123456030201\r\n"), std::string::npos);
    EXPECT_TRUE(Texts().empty());
}

TEST(EpsDialogModel, StateRules)
{
    EpsOptions record = rastex::DefaultEpsOptions();
    // The dialog works on its own copy of the options; the record passed in changes only with OK.
    rastex::EpsDialog d(record);
    using namespace rastex;
    EXPECT_TRUE(d.IsChecked(kEpsPrintable));
    EXPECT_TRUE(d.IsChecked(kEpsGrayscale));
    EXPECT_TRUE(d.IsChecked(kEpsLevel1));
    EXPECT_TRUE(d.IsChecked(kEpsNoCompression));
    EXPECT_TRUE(d.IsChecked(kEpsPreviewBwQuarter));
    EXPECT_TRUE(d.IsChecked(kEpsFrame));
    EXPECT_TRUE(d.IsEnabled(kEpsPreviewBwFull));
    EXPECT_FALSE(d.IsEnabled(kEpsPreviewColorQuarter));
    EXPECT_STREQ(d.VersionText(), L"1.0");

    // LZW needs Level 2, so choosing either side of a conflict moves the other: LZW switches the
    // level to 2, and going back to Level 1 drops the compression.
    d.Command(kEpsLzw);
    EXPECT_TRUE(d.IsChecked(kEpsLevel2));
    EXPECT_TRUE(d.IsChecked(kEpsLzw));
    d.Command(kEpsLevel1);
    EXPECT_TRUE(d.IsChecked(kEpsNoCompression));
    EXPECT_EQ(d.Working().compression, 1);

    // Previews exist only in printable files. Turning printable on again brings back the
    // black-and-white kinds alone, because grayscale is still chosen; colour frees the rest.
    d.Command(kEpsSimple);
    for (int id = kEpsPreviewBwQuarter; id <= kEpsPreviewColorFull; ++id) EXPECT_FALSE(d.IsEnabled(id)) << id;
    d.Command(kEpsPrintable);
    EXPECT_TRUE(d.IsEnabled(kEpsPreviewBwQuarter));
    EXPECT_TRUE(d.IsEnabled(kEpsPreviewBwFull));
    EXPECT_FALSE(d.IsEnabled(kEpsPreviewColorFull));
    d.Command(kEpsColor);
    EXPECT_TRUE(d.IsEnabled(kEpsPreviewColorQuarter));
    EXPECT_TRUE(d.IsEnabled(kEpsPreviewColorFull));

    d.Command(kEpsPreviewColorFull);
    // Grayscale rules out the colour preview just chosen. The dialog keeps the size and changes
    // the kind from 4 to 2.
    d.Command(kEpsGrayscale);
    EXPECT_TRUE(d.IsChecked(kEpsPreviewBwFull));
    EXPECT_EQ(d.Working().previewKind, 2);

    d.Command(kEpsFrame);
    EXPECT_FALSE(d.IsChecked(kEpsFrame));
    // An unknown control id is not handled and says so with false.
    EXPECT_FALSE(d.Command(77));
    EXPECT_EQ(record.frame, 1);
    d.Command(kEpsCancel);
    EXPECT_EQ(record.frame, 1);
    // Cancel left the record alone but kept the working copy, so OK now stores the frame and
    // preview chosen above.
    d.Command(kEpsOk);
    EXPECT_EQ(record.frame, 0);
    EXPECT_EQ(record.previewKind, 2);
}

TEST_F(EpsFiles, ConvertDIBtoEPSAsksFirst)
{
    Dib dib(DibOf(ModelPicture(16, 8, 24)));
    rastex::RecordingFormatDialogs dialogs;
    rastex::SetFormatDialogService(&dialogs);
    // With no answer set, the recorder does not confirm the dialog; the conversion ends with 0
    // before a file is created.
    EXPECT_EQ(ConvertDIBtoEPS(dir.Wide("c.eps").c_str(), dib.get()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.eps"));

    dialogs.answer = [](rastex::FormatDialogModel& model) {
        EXPECT_EQ(model.DialogId(), rastex::kDlgEPS);
        return fw::IDOK;
    };
    // This 0 must not last: the file below still has its frame, so the call starts from the
    // default options.
    rastex::CurrentEpsOptions().frame = 0;
    EXPECT_EQ(ConvertDIBtoEPS(dir.Wide("c.eps").c_str(), dib.get()), 1);
    // dialogs is a local, so the service must stop pointing at it before the test ends.
    rastex::SetFormatDialogService(nullptr);
    EXPECT_EQ(dialogs.shown, (std::vector<int>{rastex::kDlgEPS, rastex::kDlgEPS}));
    const std::string file = dir.Read("c.eps");
    EXPECT_EQ(file.substr(0, 4), Bytes({0xC5, 0xD0, 0xD3, 0xC6}));
    const std::string text = Section(file);
    EXPECT_EQ(text.find("%%LanguageLevel"), std::string::npos);
    // The matrix has a positive height, so the first row sent is the bottom one, the order in
    // which the bitmap stores its rows.
    EXPECT_NE(text.find("RastexEpsX RastexEpsY 8\r\n[ RastexEpsX 0 0 RastexEpsY 0 0 ]\r\n"
                        "{ currentfile RastexEpsX string readhexstring pop }\r\nimage\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("% Rahmen"), std::string::npos);
    const ParsedTiff t = ParseTiff(file.substr(Le32At(file, 20), Le32At(file, 24)));
    // The default preview is kind 1: the 16 pixels of width are halved to 8, with one bit each.
    EXPECT_EQ(t.fields.at(256).values, std::vector<uint32_t>{8});
    EXPECT_EQ(t.fields.at(258).values, std::vector<uint32_t>{1});
    EXPECT_EQ(ConvertDIBtoEPS(dir.Wide("c.eps").c_str(), nullptr), 0);
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Keine DIB vorhanden!"});
}

} // namespace

namespace {

TEST(ConversionProgress, TiffAndEpsWritersShowTheirGaugesAndCloseThem)
{
    test_support::ScopedTempDir temp;
    TempFolder dir;
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib dib(DibOf(ModelPicture(8, 40, 24)));
    TifOptions o{256, 24, kTifLzw, 0};
    ASSERT_EQ(ConvertDIBtoTIFEx(dir.Wide("p.tif").c_str(), dib.get(), &o), 1);
    // Printable is 0, so no preview TIFF is made and each of the two writers is expected to open
    // one window.
    const EpsOptions e{256, 1, 0, 1, 1, 1, 0};
    ASSERT_EQ(ConvertDIBtoEPSEx(dir.Wide("p.eps").c_str(), dib.get(), &e), 1);
    ASSERT_EQ(progress.service.windows.size(), 2u);
    const auto& tif = progress.service.windows[0];
    EXPECT_EQ(tif.captions, std::vector<std::wstring>{L"TIFF-Conversion"});
    EXPECT_EQ(tif.controlId, 301);
    EXPECT_TRUE(tif.destroyed);
    // The 0 of the opening, then one position a row.
    ASSERT_EQ(tif.positions.size(), 41u);
    // A row's position is row * 100 / 40 rounded down. Index 1 is row 0, so index 2 is row 1 with
    // 2.5 cut to 2; the last is row 39 with 97.5 cut to 97, never 100.
    EXPECT_EQ(tif.positions[2], 2); // row 1 of 40
    EXPECT_EQ(tif.positions.back(), 97);
    const auto& eps = progress.service.windows[1];
    EXPECT_EQ(eps.captions, std::vector<std::wstring>{L"EPS-Conversion"});
    EXPECT_EQ(eps.controlId, 1101);
    EXPECT_TRUE(eps.destroyed);
    ASSERT_EQ(eps.positions.size(), 41u);
    EXPECT_EQ(eps.positions.back(), 97);
}

TEST(EpsTitle, WideNamesBecomeWindows1252WithQuestionMarks)
{
    test_support::ScopedTempDir temp;
    TempFolder dir;
    fw::ScopedRecordingMessages messages;
    Dib dib(Uniform24(2, 2, 1, 2, 3));
    // The euro sign has a place in Windows-1252, byte 0x80, while U+0151 has none and becomes a
    // question mark. Only the title is reduced this way; the file keeps its full name, so it is
    // opened by the UTF-8 path below.
    const std::wstring path = dir.Wide() + L"/\u20ac-\u0151.eps";
    const EpsOptions e{256, 1, 0, 1, 1, 1, 0};
    ASSERT_EQ(ConvertDIBtoEPSEx(path.c_str(), dib.get(), &e), 1);
    const std::string text = test_support::ReadFile(std::filesystem::path(fw::ToUtf8(path)));
    EXPECT_NE(text.find("%%Title: " + fw::EncodeCodePage(dir.Wide(), fw::kCodePage1252) + "/\x80-?.eps\r\n"),
              std::string::npos);
}

} // namespace
