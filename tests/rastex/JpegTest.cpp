/*
 * Checks JPEG files that are written from and read into bitmaps: colours, progress and Cancel, the
 * quality dialog, refusals and damaged input. JPEG loses detail, so pictures are mostly compared
 * by signal-to-noise ratio or with a small tolerance; exact comparison is kept for cases where the
 * same samples must come out. Card supplies a smooth picture, and RgbOf and PpmSamples bring
 * bitmaps and tool output into one layout, top row first, so that Psnr can compare them. Both the
 * cancel flag and the format dialog service are global, so tests that touch them put them back or
 * set them on purpose before the next step.
 */
#include "platform/fw/Clock.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "rastex/DepthConversion.h"
#include "rastex/Jpeg.h"
#include "rastex/JpegDecode.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

#include <jpeglib.h>

using namespace rastex_test;

namespace {

// Paths come in two forms: wide ones for the converters and narrow ones for the command lines of
// outside tools.
class JpegFile : public ::testing::Test {
protected:
    std::wstring Path(const char* name) { return folder.Wide(name); }
    std::string PathOf(const char* name) { return (folder / name).string(); }
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
};

// A smooth 24-bit test card: red across, green down, blue diagonal.
HDIB Card(int32_t w, int32_t h)
{
    // Both sides must be at least 2, as the ramps divide by w - 1 and h - 1. At width 64 red runs
    // from 0 at x = 0 to 255 at x = 63.
    std::string rgb;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rgb += std::string{char(x * 255 / (w - 1)), char(y * 255 / (h - 1)), char((x + y) * 255 / (w + h - 2))};
    return CreateDib24(w, h, reinterpret_cast<const uint8_t*>(rgb.data()));
}

// The pixels as red, green, blue, top row first.
std::string RgbOf(HDIB dib)
{
    const BITMAPINFOHEADER h = HeaderOf(dib);
    std::string out;
    for (int32_t y = h.biHeight - 1; y >= 0; --y)
        for (int32_t x = 0; x < h.biWidth; ++x) {
            const std::string p = Bgr(dib, x, y);
            out += std::string{p[2], p[1], p[0]};
        }
    return out;
}

// The samples of a binary PPM from a tool's output.
std::string PpmSamples(const std::string& ppm)
{
    // Skips the four header fields: the magic, width, height and maximum value. Exactly one
    // whitespace byte follows them, and no more may be skipped, because a sample can have the
    // value of a space or newline. The loop does not handle header comments.
    size_t at = 0;
    for (int fields = 0; fields < 4; ++fields) {
        while (at < ppm.size() && std::isspace(uint8_t(ppm[at]))) ++at;
        while (at < ppm.size() && !std::isspace(uint8_t(ppm[at]))) ++at;
    }
    return ppm.substr(at + 1);
}

double Psnr(const std::string& a, const std::string& b)
{
    // Gives 10 * log10(255^2 / mean squared error) in decibels. The limit of 40 used below means a
    // mean squared error of about 6.5, or roughly 2.5 steps a sample. Equal inputs divide by zero
    // and give infinity, which passes. b must be at least as long as a.
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::pow(double(uint8_t(a[i])) - double(uint8_t(b[i])), 2);
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

// Long writes and reads show their progress rising to the end; Cancel
// part-way leaves the file that was there, or loads nothing.
TEST_F(JpegFile, LongWorkShowsProgressAndCancelChangesNothing)
{
    // Held by pointer so that it can be ended half-way through the test, before the damaged file
    // is read.
    auto clock = std::make_unique<test_support::ScopedSteppingClock>();
    const Dib card(Card(16, 200));
    JpgOptions options;
    options.quality = 90;
    {
        fw::ScopedRecordingProgress progress;
        EXPECT_EQ(ConvertDIBtoJPGEx(Path("a.jpg").c_str(), card.get(), &options), 1);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        const auto& positions = progress.service.windows[0].positions;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_GE(positions.back(), 90);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
        const Dib back(ConvertJPGtoDIB(Path("a.jpg").c_str(), 0, nullptr));
        EXPECT_NE(back, nullptr);
        // The read adds a second window to the same recorder, so window 0 belongs to the write and
        // window 1 to the read.
        ASSERT_EQ(progress.service.windows.size(), 2u);
        EXPECT_GE(progress.service.windows[1].positions.back(), 90);
    }
    const std::string written = folder.Read("a.jpg");
    {
        fw::ScopedRecordingProgress progress;
        progress.service.cancelAt = 1;
        folder.Write("b.jpg", "the picture before");
        EXPECT_EQ(ConvertDIBtoJPGEx(Path("b.jpg").c_str(), card.get(), &options), 0);
        EXPECT_EQ(g_bConversionCancelled, 1);
        EXPECT_EQ(folder.Read("b.jpg"), "the picture before");
        // Cleared by hand, since the cancelled write left it at 1 and the read below could not be
        // seen to set it.
        g_bConversionCancelled = 0;
        EXPECT_EQ(ConvertJPGtoDIB(Path("a.jpg").c_str(), 0, nullptr), nullptr);
        EXPECT_EQ(g_bConversionCancelled, 1) << "a cancelled read is no damaged file";
        EXPECT_EQ(progress.service.windows.size(), 2u);
    }
    clock.reset();
    // A damaged file is no Cancel.
    folder.Write("c.jpg", written.substr(0, written.size() / 2));
    EXPECT_EQ(ConvertJPGtoDIB(Path("c.jpg").c_str(), 0, nullptr), nullptr);
    // The flag was still 1 from the cancelled read, so the reader itself must have reset it.
    EXPECT_EQ(g_bConversionCancelled, 0);
    std::filesystem::remove(folder.Path() / "c.jpg");
    EXPECT_EQ(folder.Read("a.jpg"), written);
    // Only a.jpg and b.jpg are left; the cancelled write has not left a temporary file behind. The
    // empty braces stand for the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(JpegFile, WrittenAtQualityHundredWithoutADialog)
{
    rastex::RecordingFormatDialogs dialogs;
    rastex::SetFormatDialogService(&dialogs);
    Dib card(Card(64, 48));
    ASSERT_EQ(ConvertDIBtoJPG(Path("a.jpg").c_str(), card.get(), 0), 1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(ConvertIsJPGFile(Path("a.jpg").c_str()), 1);
    Dib back(ConvertJPGtoDIB(Path("a.jpg").c_str(), 0, nullptr));
    ASSERT_TRUE(back);
    const BITMAPINFOHEADER h = HeaderOf(back.get());
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biWidth, 64);
    EXPECT_EQ(h.biHeight, 48);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biXPelsPerMeter, 2953);
    EXPECT_GT(Psnr(RgbOf(back.get()), RgbOf(card.get())), 40.0);

    // Cancel: 0 and no file. OK takes the dialog's quality.
    EXPECT_EQ(ConvertDIBtoJPG(Path("b.jpg").c_str(), card.get(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "b.jpg"));
    dialogs.answer = [](rastex::FormatDialogModel& m) {
        auto& jpg = dynamic_cast<rastex::JpgDialogModel&>(m);
        // Scrolling changes only the dialog's own value; Ok is what carries it into the shared
        // record.
        jpg.Scroll(rastex::kScrollThumbPosition, 5);
        jpg.Ok();
        return fw::IDOK;
    };
    ASSERT_EQ(ConvertDIBtoJPG(Path("b.jpg").c_str(), card.get(), 1), 1);
    EXPECT_EQ(rastex::JpgRecord().quality, 5);
    EXPECT_LT(std::filesystem::file_size(folder / "b.jpg"), std::filesystem::file_size(folder / "a.jpg"));
    rastex::SetFormatDialogService(nullptr);
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(JpegFile, DialogScrollCodes)
{
    JpgOptions record;
    rastex::JpgDialogModel model(record);
    // The steps build on each other, starting from 100. Codes 0 and 1 move by one, 2 and 3 by ten,
    // 6 and 7 jump to 1 and 100, and the value stops at those ends. The position counts only for
    // codes 4 and 5; code 8 is accepted without a change, and 9 is not handled.
    const struct {
        int code, position, quality;
        bool handled;
    } steps[] = {
        {0, 0, 99, true}, {2, 0, 89, true}, {6, 0, 1, true},   {0, 0, 1, true},   {4, 37, 37, true}, {8, 0, 37, true},
        {1, 0, 38, true}, {3, 0, 48, true}, {7, 0, 100, true}, {3, 0, 100, true}, {5, 64, 64, true}, {9, 0, 64, false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(model.Scroll(s.code, s.position), s.handled) << s.code;
        EXPECT_EQ(model.Quality(), s.quality) << s.code;
    }
    EXPECT_EQ(record.quality, 100); // cancel leaves the record
    model.Ok();
    EXPECT_EQ(record.quality, 64);
}

TEST_F(JpegFile, DepthsTakeTheirColours)
{
    // 8 bits with a 100-entry table; 1 bit of width 13: their colours.
    std::string table;
    // Stored as blue i, green 2i, red 255 - i: entry 10 is 10, 20, 245 and entry 90 is 90, 180,
    // 165.
    for (int i = 0; i < 100; ++i) table += Bytes({i, 2 * i, 255 - i, 0});
    std::string rows;
    for (int y = 0; y < 16; ++y) rows += std::string(16, char(y < 8 ? 10 : 90));
    Dib eight(DibOf(InfoHeader(16, 16, 8, 100) + table + rows));
    ASSERT_EQ(ConvertDIBtoJPG(Path("a.jpg").c_str(), eight.get(), 0), 1);
    Dib back(ConvertJPGtoDIB(Path("a.jpg").c_str(), 0, nullptr));
    ASSERT_TRUE(back);
    // Rows are stored from the bottom, so y = 2 has entry 10 and y = 13 entry 90. Both points lie
    // five rows from the colour border, where lossy coding blurs less.
    const std::string bottom = Bgr(back.get(), 3, 2), top = Bgr(back.get(), 3, 13);
    EXPECT_NEAR(uint8_t(bottom[0]), 10, 3);
    EXPECT_NEAR(uint8_t(bottom[1]), 20, 3);
    EXPECT_NEAR(uint8_t(bottom[2]), 245, 3);
    EXPECT_NEAR(uint8_t(top[0]), 90, 3);
    EXPECT_NEAR(uint8_t(top[2]), 165, 3);

    // 1 bit: the row's padding bits are set; only the leading 13 count.
    Dib one(DibOf(InfoHeader(13, 8, 1, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) + [] {
        std::string r;
        for (int y = 0; y < 8; ++y) r += Bytes({0x00, 0x0F, 0xFF, 0xFF});
        return r;
    }()));
    ASSERT_EQ(ConvertDIBtoJPG(Path("b.jpg").c_str(), one.get(), 0), 1);
    Dib oneBack(ConvertJPGtoDIB(Path("b.jpg").c_str(), 0, nullptr));
    ASSERT_TRUE(oneBack);
    EXPECT_LT(uint8_t(Bgr(oneBack.get(), 2, 4)[0]), 40);
    EXPECT_GT(uint8_t(Bgr(oneBack.get(), 12, 4)[0]), 215);

    // 16 and 32 bits: the file of their 24-bit conversion.
    for (uint16_t bits : {16, 32}) {
        Dib deep(RandomDib(9, 7, bits, bits));
        // The same widening done by hand, so both files must match byte for byte.
        Dib wide(bits == 16 ? DIB16To24(deep.get(), 0) : DIB32To24(deep.get(), 0));
        ASSERT_EQ(ConvertDIBtoJPG(Path("d.jpg").c_str(), deep.get(), 0), 1);
        ASSERT_EQ(ConvertDIBtoJPG(Path("w.jpg").c_str(), wide.get(), 0), 1);
        EXPECT_EQ(folder.Read("d.jpg"), folder.Read("w.jpg"));
    }
    EXPECT_EQ(Messages(messages), "");
}

TEST_F(JpegFile, RefusalsAndTheFileTest)
{
    // The 12-byte header is the OS/2 form, with 16-bit width and height. The 64 bytes are enough
    // for four rows of 12.
    Dib os2(DibOf(Le32(12) + Le16(4) + Le16(4) + Le16(1) + Le16(24) + std::string(64, '\0')));
    EXPECT_EQ(ConvertDIBtoJPG(Path("a.jpg").c_str(), os2.get(), 0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "a.jpg"));
    EXPECT_EQ(ConvertDIBtoJPGEx(Path("a.jpg").c_str(), nullptr, nullptr), 0);
    Dib card(Card(8, 8));
    EXPECT_EQ(ConvertDIBtoJPG(folder.Wide("no/such/a.jpg").c_str(), card.get(), 0), 0);
    EXPECT_EQ(Messages(messages), "OS/2-Bitmap not supported!;Keine DIB vorhanden!;Unable to create JPEG-File!;");
    messages.service.shown.clear();

    EXPECT_FALSE(Dib(ConvertJPGtoDIB(Path("missing.jpg").c_str(), 0, nullptr)));
    ASSERT_EQ(ConvertDIBtoJPG(Path("c.jpg").c_str(), card.get(), 0), 1);
    const std::string good = folder.Read("c.jpg");
    // Ten bytes end just after the letters JFIF, before the zero byte that completes the
    // identifier.
    folder.Write("ten.jpg", good.substr(0, 10));
    EXPECT_EQ(ConvertIsJPGFile(Path("ten.jpg").c_str()), 0);
    std::string exif = good;
    // Bytes 2 and 3 are the marker after the start of image; E1 in place of E0 turns the JFIF
    // segment into the kind that Exif uses.
    exif[3] = char(0xE1);
    folder.Write("exif.jpg", exif);
    EXPECT_EQ(ConvertIsJPGFile(Path("exif.jpg").c_str()), 0);

    // Damaged files: null, no message, nothing read outside a buffer.
    std::vector<std::string> damaged;
    // The cuts fall after the start marker, after a JFIF segment without thumbnail (2 + 18 bytes),
    // within the data, and one byte before the two-byte end marker.
    for (size_t cut : {size_t(2), size_t(20), good.size() / 3, good.size() / 2, good.size() - 3})
        damaged.push_back(good.substr(0, cut));
    std::mt19937 rng(5);
    std::string noise = "\xFF\xD8";
    for (int i = 0; i < 1 << 20; ++i) noise += char(rng());
    damaged.push_back(noise);
    // A frame header claiming 65535 x 65535 pixels.
    std::string huge = good;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the marker come two length bytes and one for the precision, so height is at +5 and
    // width at +7. At three bytes a pixel the claimed size is 12884508675 bytes, more than 32 bits
    // can hold.
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xFF);
    damaged.push_back(huge);
    for (size_t i = 0; i < damaged.size(); ++i) {
        folder.Write("bad.jpg", damaged[i]);
        EXPECT_FALSE(Dib(ConvertJPGtoDIB(Path("bad.jpg").c_str(), 0, nullptr))) << i;
    }
    EXPECT_EQ(Messages(messages), "");
}

// A CMYK JPEG of one colour, stored inverted as Adobe writes it.
std::string CmykFile(const std::filesystem::path& path, uint8_t c, uint8_t m, uint8_t y, uint8_t k)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before the compressor is created, because that call can
    // already report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so it must be set first; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < 16; ++x) row.insert(row.end(), {c, m, y, k});
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The same row buffer serves
    // for all 8 lines.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Writes out what the library still holds, so it must come before the file is closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return path.string();
}

TEST_F(JpegFile, CmykFilesGiveNullHereAndRgbWhenAsked)
{
    const std::string path = CmykFile(folder / "cmyk.jpg", 255, 128, 0, 255);
    EXPECT_FALSE(Dib(ConvertJPGtoDIB(Path("cmyk.jpg").c_str(), 0, nullptr)));
    EXPECT_EQ(Messages(messages), "");

    // Asked for, the decoder turns the inverted samples into RGB.
    struct Rows : rastex::JpegRows {
        bool Start(uint32_t w, uint32_t h) override { return w == 16 && h == 8; }
        void Row(uint32_t, const uint8_t* rgb) override { first.assign(rgb, rgb + 3); }
        std::vector<uint8_t> first;
    } rows;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    rastex::JpegDecodeOptions options;
    options.cmyk = true;
    EXPECT_TRUE(rastex::DecodeJpeg(f, options, rows));
    std::fclose(f);
    ASSERT_EQ(rows.first.size(), 3u);
    // For inverted samples, red is cyan times black over 255: 255 * 255 / 255 = 255. Magenta 128
    // gives 128 in the same way, and yellow 0 gives 0.
    EXPECT_NEAR(rows.first[0], 255, 2);
    EXPECT_NEAR(rows.first[1], 128, 2);
    EXPECT_NEAR(rows.first[2], 0, 2);
}

TEST_F(JpegFile, ALibraryErrorShowsItsTextThenTheWritersMessage)
{
    // On Linux this device can be opened but fails on writing as if the disk were full. That gets
    // past creating the file and makes the error arise inside the library.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Dib card(Card(256, 256));
    EXPECT_EQ(ConvertDIBtoJPG(L"/dev/full", card.get(), 0), 0);
    ASSERT_EQ(messages.service.shown.size(), 2u) << Messages(messages);
    EXPECT_NE(messages.service.shown[0].text.find(L"write"), std::wstring::npos);
    EXPECT_EQ(messages.service.shown[0].caption, L"Info");
    EXPECT_EQ(messages.service.shown[1].text, L"Error in coding JEPG-File");
}

TEST_F(JpegFile, OutsideToolsAgree)
{
    if (!colvex_test::ToolNeeded("cjpeg") || !colvex_test::ToolNeeded("djpeg") || !colvex_test::ToolNeeded("exiftool"))
        return;
    Dib card(Card(40, 30));
    ASSERT_EQ(ConvertDIBtoJPG(Path("a.jpg").c_str(), card.get(), 0), 1);
    const auto decoded = colvex_test::RunTool({"djpeg", "-ppm", PathOf("a.jpg")});
    ASSERT_EQ(decoded.exitCode, 0);
    EXPECT_GT(Psnr(PpmSamples(decoded.output), RgbOf(card.get())), 40.0);
    const auto tags = colvex_test::RunTool({"exiftool", "-s", "-JFIFVersion", "-ResolutionUnit", "-XResolution",
                                            "-YResolution", "-EncodingProcess", "-YCbCrSubSampling", PathOf("a.jpg")});
    // The column padding is part of the text searched for, so it has to match the tool's output
    // exactly.
    for (const char* want : {"JFIFVersion                     : 1.01", "ResolutionUnit                  : None",
                             "XResolution                     : 1", "YResolution                     : 1",
                             "EncodingProcess                 : Baseline DCT, Huffman coding",
                             "YCbCrSubSampling                : YCbCr4:2:0 (2 2)"})
        EXPECT_NE(tags.output.find(want), std::string::npos) << want << "\n" << tags.output;

    // cjpeg's files read as djpeg decodes them.
    folder.Write("card.ppm", "P6\n40 30\n255\n" + RgbOf(card.get()));
    for (const char* option : {"-quality", "-grayscale", "-progressive"}) {
        // The shell takes the output path as $0 and the remaining arguments as $@, so the paths
        // need no quoting of their own. Only -quality takes a value, which must follow it
        // directly.
        std::vector<std::string> args{"sh", "-c", "cjpeg \"$@\" > \"$0\"", PathOf("b.jpg"), option};
        if (std::string(option) == "-quality") args.push_back("90");
        args.push_back(PathOf("card.ppm"));
        ASSERT_EQ(colvex_test::RunTool(args).exitCode, 0) << option;
        const auto ppm = colvex_test::RunTool({"sh", "-c", "djpeg -ppm \"$0\"", PathOf("b.jpg")});
        Dib read(ConvertJPGtoDIB(Path("b.jpg").c_str(), 0, nullptr));
        ASSERT_TRUE(read) << option;
        std::string want = PpmSamples(ppm.output);
        // For a grey file djpeg writes one sample a pixel even with -ppm, while the reader gives
        // 24 bits; each sample is therefore repeated three times.
        if (std::string(option) == "-grayscale") {
            std::string grey;
            for (char c : want) grey += std::string(3, c);
            want = grey;
        }
        // Exact equality is possible because both sides decode the same file; nothing is encoded
        // again in between.
        EXPECT_EQ(RgbOf(read.get()), want) << option;
    }
    // Without its JFIF segment, with an Exif one: not a JFIF file.
    ASSERT_EQ(
        colvex_test::RunTool({"exiftool", "-q", "-overwrite_original", "-JFIF:all=", "-EXIF:Artist=x", PathOf("b.jpg")})
            .exitCode,
        0);
    // b.jpg is the progressive file from the last round of the loop, now with an Exif segment in
    // place of its JFIF one.
    EXPECT_EQ(ConvertIsJPGFile(Path("b.jpg").c_str()), 0);
    EXPECT_EQ(ConvertIsJPGFile(Path("a.jpg").c_str()), 1);
}

} // namespace
