#include "platform/fw/MessageService.h"
#include "rastex/Pcx.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace rastex_test;

namespace {

class PcxFile : public ::testing::Test {
protected:
    std::wstring Path(const char* name) { return folder.Wide(name); }
    HDIB Read(const std::string& bytes)
    {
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
    const BITMAPINFOHEADER h = HeaderOf(dib);
    const std::string bytes = BytesOf(dib);
    const size_t table = 40 + 4 * size_t(GetColorsInPalette(&h));
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    std::string out;
    for (int32_t y = 0; y < h.biHeight; ++y)
        for (int32_t x = 0; x < h.biWidth; ++x) {
            const size_t bit = size_t(x) * h.biBitCount;
            const uint8_t byte = uint8_t(bytes[table + stride * size_t(y) + bit / 8]);
            if (h.biBitCount == 24) {
                out += bytes.substr(table + stride * size_t(y) + 3 * size_t(x), 3);
            } else {
                const unsigned index = h.biBitCount == 8 ? byte : (byte >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
                out += bytes.substr(40 + 4 * index, 3);
            }
        }
    return out;
}

std::string Encoded(const std::string& line)
{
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
    hd.replace(8, 2, Le16(uint16_t(w - 1)));
    hd.replace(10, 2, Le16(uint16_t(h - 1)));
    for (int i = 0; i < 48; ++i) hd[16 + size_t(i)] = char(200 - i);
    hd[65] = char(planes);
    hd.replace(66, 2, Le16(uint16_t(bytesPerLine)));
    return hd;
}

TEST_F(PcxFile, WrittenFilesReadBack)
{
    for (uint16_t bits : {1, 4, 8, 24})
        for (int rle : {0, 1}) {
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
                // Eight data lines, the last three zero.
                const size_t line = size_t(uint8_t(file[66])) * uint8_t(file[65]);
                EXPECT_EQ(file.size(), 128 + 8 * line + (bits == 8 ? 769 : 0)) << bits;
                EXPECT_EQ(file.substr(128 + 5 * line, 3 * line), std::string(3 * line, '\0'));
            }
        }
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(PcxFile, PaletteBlockAndRuns)
{
    // 100 colours: 256 triples after the 12, the last 156 black.
    std::string table;
    for (int i = 0; i < 100; ++i) table += Bytes({i, i + 1, i + 2, 0});
    Dib dib(DibOf(InfoHeader(4, 1, 8, 100) + table + std::string(4, '\x07')));
    ASSERT_EQ(Write(dib.get(), 1), 1);
    const std::string file = folder.Read("a.pcx");
    ASSERT_GE(file.size(), 769u);
    const std::string block = file.substr(file.size() - 769);
    EXPECT_EQ(block[0], 12);
    EXPECT_EQ(block.substr(1 + 3 * 99, 3), Bytes({101, 100, 99}));
    EXPECT_EQ(block.substr(1 + 300), std::string(3 * 156, '\0'));

    EXPECT_EQ(Encoded(std::string(64, '\x41')), "\xFF\x41\x41");
    EXPECT_EQ(Encoded("\xC5"), "\xC1\xC5");
    EXPECT_EQ(Encoded("\x01\x02\x02"), "\x01\xC2\x02");
}

TEST_F(PcxFile, ReaderLayouts)
{
    // SCR: no line padding though the field says 8; three lines of 2 bytes.
    Dib scr(Read(Header(5, 1, 1, 16, 3, 0, 8, 0xCD) + Bytes({0xF0, 0x0F, 0xFF, 0x00, 0x01, 0x80})));
    ASSERT_TRUE(scr);
    EXPECT_EQ(PixelsOf(scr.get()).substr(0, 2), "\x01\x80");
    EXPECT_EQ(PixelsOf(scr.get()).substr(8, 2), "\xF0\x0F");

    // 1 bit in 4 planes: plane p gives bit p; runs cross the planes.
    Dib four(Read(Header(5, 1, 4, 2, 1, 1, 2) + Bytes({0x80, 0x00, 0x40, 0x00, 0xC2, 0x00, 0x00, 0x00})));
    ASSERT_TRUE(four);
    EXPECT_EQ(uint8_t(PixelsOf(four.get())[0]), 0x12);

    // Version 3: the default colours though the header palette is filled.
    Dib old(Read(Header(3, 1, 4, 2, 1, 0, 2) + std::string(8, '\0')));
    ASSERT_TRUE(old);
    EXPECT_EQ(BytesOf(old.get()).substr(40 + 4, 4), Bytes({128, 0, 0, 0}));
    EXPECT_EQ(BytesOf(old.get()).substr(40 + 4 * 15, 4), Bytes({255, 255, 255, 0}));
    EXPECT_EQ(Messages(messages), "");

    EXPECT_EQ(ConvertIsPCXFile(Path("x.pcx").c_str()), 1);
    folder.Write("short.pcx", std::string(127, '\x0A'));
    EXPECT_EQ(ConvertIsPCXFile(Path("short.pcx").c_str()), 0);
}

TEST_F(PcxFile, DamagedFilesAreRefused)
{
    const std::string palette = '\x0C' + std::string(768, '\0');
    const struct {
        std::string bytes;
        std::string said;
    } cases[] = {
        {Header(5, 8, 1, 4, 2, 0, 4) + std::string(372, '\x0C'), "Fehler beim Lesen der PCX-Datei!;"},
        {Header(5, 8, 1, 4, 2, 1, 4) + "\xC5\x01\xC5\x01" + palette, "Fehler beim Dekodieren der PCX-Datei!;"},
        {Header(5, 8, 1, 4, 2, 0, 4) + "\x01\x02\x03" + palette, "Fehler beim Dekodieren der PCX-Datei!;"},
        {Header(5, 8, 1, 100, 2, 0, 1) + std::string(200, '\0') + palette, "Fehler beim Dekodieren der PCX-Datei!;"},
        {Header(5, 8, 1, 4, 1, 0, 4) + "\x01\x02\x03\x04" + std::string(769, '\0'), "Kennung der Farbpalette ist fehlerhaft!;"},
        {Header(5, 4, 1, 4, 1, 0, 2) + "\x01\x02", "Unbekanntes 4-Bit-Format der PCX-Datei;"},
        {Header(5, 2, 1, 4, 1, 0, 2) + "\x01\x02", "Falsches Farbformat in der PCX-Datei!;"},
        {Header(5, 1, 1, 4, 1, 0, 2, 11) + "\x01\x02", "Keine PCX- oder SCR-Datei!;"},
        {"\x0A\x05", "Fehler beim Lesen der PCX-Datei!;"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Dib(Read(c.bytes))) << c.said;
        EXPECT_EQ(Messages(messages), c.said);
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
    EXPECT_EQ(ConvertDIBtoPCX(Path("a.pcx").c_str(), dib.get(), 0), 0);
    EXPECT_EQ(dialogs.shown, std::vector<int>{400});
    EXPECT_FALSE(std::filesystem::exists(folder / "a.pcx"));
    dialogs.answer = [](rastex::FormatDialogModel& m) {
        auto& pcx = dynamic_cast<rastex::PcxDialogModel&>(m);
        EXPECT_TRUE(pcx.Checked(rastex::kPcxRle));
        EXPECT_EQ(pcx.BitsText(), L"8");
        pcx.Click(rastex::kPcxUncompressed);
        return fw::IDOK;
    };
    EXPECT_EQ(ConvertDIBtoPCX(Path("a.pcx").c_str(), dib.get(), 0), 1);
    EXPECT_EQ(folder.Read("a.pcx")[2], 0);
    rastex::SetFormatDialogService(nullptr);

    Dib os2(DibOf(Le32(12) + std::string(40, '\0')));
    EXPECT_EQ(Write(os2.get(), 1), 0);
    Dib deep(RandomDib(3, 3, 16, 1));
    EXPECT_EQ(Write(deep.get(), 1), 0);
    EXPECT_EQ(ConvertDIBtoPCX(Path("a.pcx").c_str(), nullptr, 1), 0);
    EXPECT_EQ(Messages(messages), "Keine Unterstützung für OS/2-Bitmap!;Unbekanntes Farbformat in DIB!;Keine DIB vorhanden!;");
}

TEST_F(PcxFile, OutsideToolsAgree)
{
    if (!colvex_test::ToolNeeded("pcxtoppm") || !colvex_test::ToolNeeded("ppmtopcx") || !colvex_test::ToolNeeded("pnmdepth"))
        return;
    // Ours read by pcxtoppm (which knows encoded files only) equal to the
    // source, at every depth. It looks for the 8-bit palette right after the
    // picture's rows, so the 8-bit picture has no padding lines.
    for (uint16_t bits : {1, 4, 8, 24}) {
        const int h = bits == 8 ? 8 : 5;
        Dib dib(RandomDib(13, h, bits, bits * 3u));
        ASSERT_EQ(Write(dib.get(), 1), 1);
        const auto out = colvex_test::RunTool({"pcxtoppm", (folder / "a.pcx").string()});
        ASSERT_EQ(out.exitCode, 0) << bits << out.output;
        const std::string head = "P6\n13 " + std::to_string(h) + "\n255\n";
        ASSERT_EQ(out.output.substr(0, head.size()), head) << bits;
        std::string rgb;
        const std::string bgr = Colours(dib.get());
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < 13; ++x) {
                const std::string p = bgr.substr(3 * size_t(y * 13 + x), 3);
                rgb += std::string{p[2], p[1], p[0]};
            }
        EXPECT_EQ(out.output.substr(head.size()), rgb) << bits;
    }
    // ImageMagick reads every depth, encoded or not: 5 rows, but 8 at 8 bits
    // for the palette it too seeks right after the rows. It shows 1-bit
    // pictures with 0 white and 1 black whatever their table.
    if (colvex_test::ToolNeeded("convert"))
        for (uint16_t bits : {1, 4, 8, 24})
            for (int rle : {0, 1}) {
                const int h = bits == 8 ? 8 : 5;
                Dib dib(RandomDib(13, h, bits, bits * 7u + unsigned(rle)));
                ASSERT_EQ(Write(dib.get(), rle), 1);
                const auto out = colvex_test::RunTool({"sh", "-c", "convert \"pcx:$0\" -depth 8 rgb:-", (folder / "a.pcx").string()});
                ASSERT_EQ(out.exitCode, 0) << out.output;
                std::string rgb;
                const std::string bgr = Colours(dib.get());
                for (int y = h - 1; y >= 0; --y)
                    for (int x = 0; x < 13; ++x) {
                        const std::string p = bgr.substr(3 * size_t(y * 13 + x), 3);
                        rgb += bits == 1 ? std::string(3, p[0] ? '\0' : '\xFF') : std::string{p[2], p[1], p[0]};
                    }
                EXPECT_EQ(out.output, rgb) << bits << " " << rle;
            }
    // ppmtopcx's files read equal to their source.
    std::string ppm = "P6\n7 3\n255\n";
    for (int i = 0; i < 21; ++i) ppm += std::string{char((i % 4) * 85), char((i / 4 % 2) * 255), char(i % 2 * 255)};
    folder.Write("a.ppm", ppm);
    for (const char* option : {"-8bit", "-24bit", "-planes=4"}) {
        const auto made = colvex_test::RunTool(
            {"sh", "-c", "ppmtopcx \"$0\" \"$1\" > \"$2\"", option, (folder / "a.ppm").string(), (folder / "b.pcx").string()});
        ASSERT_EQ(made.exitCode, 0) << option << made.output;
        Dib read(ConvertPCXtoDIB(Path("b.pcx").c_str()));
        ASSERT_TRUE(read) << option << Messages(messages);
        std::string rgb;
        const std::string bgr = Colours(read.get());
        for (int y = 2; y >= 0; --y)
            for (int x = 0; x < 7; ++x) {
                const std::string p = bgr.substr(3 * size_t(y * 7 + x), 3);
                rgb += std::string{p[2], p[1], p[0]};
            }
        EXPECT_EQ(rgb, ppm.substr(11)) << option;
    }
}

} // namespace
