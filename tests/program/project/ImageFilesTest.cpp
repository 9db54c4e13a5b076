/*
 * Saves small hand-built device bitmaps through the image file functions and checks which writer
 * received them, what bytes reached the disk and what the user was told. The bitmaps are assembled
 * byte by byte, so expected files and conversions can be compared exactly. GIF, TIF, PCX, JPG and
 * PCD saves end in a recording conversion library that the fixture registers globally; BMP and PNG
 * files are written for real and read back. The last tests cover drawing to a device and the
 * conversion to 24 bits, including damaged blocks.
 */
#include "program/project/ImageFiles.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressService.h"
#include "platform/gdi/RasterDevice.h"
#include "program/core/ProgramState.h"
#include "rastex/BmpFile.h"
#include "rastex/DepthConversion.h"
#include "rastex/WholeBitmap.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <png.h>

using namespace test_support;

namespace {

// Owns one bitmap handle and frees it at the end of the scope. Copying is ruled out because two
// owners would free the same handle twice. A null handle may be held too, as the damaged-block
// test does.
struct OwnedDib {
    explicit OwnedDib(HDIB d) : dib(d) {}
    ~OwnedDib() { fw::GlobalFree(dib); }
    OwnedDib(const OwnedDib&) = delete;
    OwnedDib& operator=(const OwnedDib&) = delete;
    HDIB dib;
};

// Copies the bytes into a global memory block of the same size, so a string that is cut short
// becomes a block that is too small for its own header. The caller owns the result.
HDIB DibOf(const std::string& bytes)
{
    HDIB dib = fw::GlobalAlloc(fw::GHND, bytes.size());
    std::memcpy(fw::GlobalLock(dib), bytes.data(), bytes.size());
    fw::GlobalUnlock(dib);
    return dib;
}

// Returns the complete block with header and colour table. The size is passed explicitly since the
// data contains zero bytes.
std::string DibBytes(HDIB dib)
{
    fw::GlobalLockScope lock(dib);
    return std::string(static_cast<const char*>(lock.get()), fw::GlobalSize(dib));
}

// Builds the 40-byte information header. Compression, image size and both resolutions stay 0;
// tests that compare converted bitmaps therefore skip the first 40 bytes.
std::string InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t colors)
{
    return Le32(40) + Le32(w) + Le32(h) + Le16(1) + Le16(bits) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(colors) +
           Le32(0);
}

// 2 x 2 pixels, 8 bits: red, green in the bottom row, blue, white above;
// each row padded to 4 bytes.
std::string EightBitDib()
{
    // Colour entries are stored blue, green, red, zero, so the table reads red, green, blue, white
    // for indices 0 to 3. The block has 40 + 16 + 8 = 64 bytes.
    return InfoHeader(2, 2, 8, 4) + Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}) +
           Bytes({0, 1, 0, 0}) + Bytes({2, 3, 0, 0});
}

// The same pixels at 24 bits (blue, green, red per pixel).
std::string TwentyFourBitDib()
{
    // Two pixels take 6 bytes, so two zero bytes fill each row to 8. There is no colour table.
    return InfoHeader(2, 2, 24, 0) + Bytes({0, 0, 255, 0, 255, 0, 0, 0}) + Bytes({255, 0, 0, 255, 255, 255, 0, 0});
}

// Takes the place of the conversion library and keeps every save handed to it. The formats without
// an options argument are noted with false.
class RecordingConversion : public ImageConversionLibrary {
public:
    struct Call {
        std::string writer;
        std::wstring path;
        bool options;
        unsigned bits;
        std::string pixels;
    };
    bool ConvertDIBtoGIF(const std::wstring& p, HDIB d, bool o) override { return Note("GIF", p, d, o); }
    bool ConvertDIBtoTIF(const std::wstring& p, HDIB d) override { return Note("TIF", p, d, false); }
    bool ConvertDIBtoPCX(const std::wstring& p, HDIB d, bool o) override { return Note("PCX", p, d, o); }
    bool ConvertDIBtoJPG(const std::wstring& p, HDIB d, bool o) override { return Note("JPG", p, d, o); }
    bool ConvertDIBtoPCD(const std::wstring& p, HDIB d) override { return Note("PCD", p, d, false); }

    bool Note(const char* writer, const std::wstring& path, HDIB dib, bool options)
    {
        // Depth and bytes are copied during the call, so a test can still compare them after the
        // save has returned and a temporary bitmap may have been freed.
        calls.push_back({writer, path, options, GetDIBBitPerPixel(dib), DibBytes(dib)});
        return works;
    }
    std::vector<Call> calls;
    bool works = true;
};

class ImageFiles : public ::testing::Test {
protected:
    ImageFiles() { SetImageConversionLibrary(&library); }
    ~ImageFiles() override
    {
        // The library object is a member of the fixture, so the global pointer must be cleared
        // before it is destroyed.
        SetImageConversionLibrary(nullptr);
        g_nMessageLevel = 0;
    }

    TempFolder dir;
    RecordingConversion library;
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingCursors cursors;
};

TEST_F(ImageFiles, FormatsFollowTheExtensionWhateverItsCase)
{
    // Only the part after the last dot of the file name counts: "d.png/a" has its dot in the
    // folder and falls back to BMP. So do names without an extension and unlisted ones, among them
    // .tiff, although .tif is known.
    const std::pair<const wchar_t*, ImageFormat> cases[] = {
        {L"a.bmp", kImageBmp}, {L"a.xyz", kImageBmp}, {L"a", kImageBmp},     {L"d.png/a", kImageBmp},
        {L"a.GIF", kImageGif}, {L"a.tif", kImageTif}, {L"a.Pcx", kImagePcx}, {L"a.jpeg", kImageJpg},
        {L"a.JPG", kImageJpg}, {L"a.pcd", kImagePcd}, {L"a.PnG", kImagePng}, {L"a.tiff", kImageBmp},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(ImageFormatOf(path), format) << fw::ToUtf8(path);
}

TEST_F(ImageFiles, JpegGetsATwentyFourBitCopyAndTheOptionsDialog)
{
    OwnedDib eight(DibOf(EightBitDib()));
    SaveDIBToFile(dir.Wide("a.jpeg"), eight.dib, 0);
    SaveDIBToFile(dir.Wide("b.JPG"), eight.dib, 0);
    ASSERT_EQ(library.calls.size(), 2u);
    for (const auto& call : library.calls) {
        EXPECT_EQ(call.writer, "JPG");
        EXPECT_TRUE(call.options);
        // The source has 8 bits, so 24 here shows that a converted copy was handed over.
        EXPECT_EQ(call.bits, 24u);
        // The header's image size is the one field the hand-built form leaves 0.
        EXPECT_EQ(call.pixels.substr(40), TwentyFourBitDib().substr(40));
    }
    EXPECT_EQ(DibBytes(eight.dib), EightBitDib()); // the caller's bitmap is left alone

    // The Ex form hands on the caller's flag and the bitmap as it is.
    SaveDIBToFileEx(dir.Wide("c.jpg"), eight.dib, 0, false);
    SaveDIBToFileEx(dir.Wide("d.gif"), eight.dib, 0, true);
    SaveDIBToFile(dir.Wide("e.pcx"), eight.dib, 0);
    SaveDIBToFile(dir.Wide("f.tif"), eight.dib, kImagePcd);
    ASSERT_EQ(library.calls.size(), 6u);
    EXPECT_EQ(library.calls[2].bits, 8u);
    EXPECT_FALSE(library.calls[2].options);
    EXPECT_EQ(library.calls[3].writer, "GIF");
    EXPECT_TRUE(library.calls[3].options);
    EXPECT_EQ(library.calls[4].writer, "PCX");
    EXPECT_TRUE(library.calls[4].options);
    EXPECT_EQ(library.calls[5].writer, "PCD"); // the code wins over the extension
    EXPECT_TRUE(messages.service.shown.empty());
    // Six saves with a wait cursor and its reset each make 12 entries.
    EXPECT_EQ(cursors.service.shown.size(), 12u);
}

TEST_F(ImageFiles, UnlistedExtensionsWriteBmpFiles)
{
    OwnedDib eight(DibOf(EightBitDib()));
    // The block is 64 bytes long, so the file size field must be 14 + 64 = 78 and the pixels must
    // start at 14 + 40 + 16 = 70.
    const std::string block = EightBitDib();
    // File header: "BM", whole size, two reserved words, offset of the pixels
    // behind the 14 + 40 header bytes and four colour entries.
    const std::string expected =
        "BM" + Le32(14 + static_cast<uint32_t>(block.size())) + Le16(0) + Le16(0) + Le32(14 + 40 + 16) + block;
    SaveDIBToFile(dir.Wide("a.xyz"), eight.dib, 0);
    SaveDIBToFile(dir.Wide("b.BMP"), eight.dib, 0);
    // An explicit format code beats the extension, so this .png name receives BMP bytes.
    SaveDIBToFile(dir.Wide("c.png"), eight.dib, kImageBmp);
    EXPECT_EQ(dir.Read("a.xyz"), expected);
    EXPECT_EQ(dir.Read("b.BMP"), expected);
    EXPECT_EQ(dir.Read("c.png"), expected);
    EXPECT_TRUE(library.calls.empty());
}

TEST_F(ImageFiles, PngFilesHoldTheBitmapsPixels)
{
    OwnedDib eight(DibOf(EightBitDib()));
    SaveDIBToFile(dir.Wide("a.PnG"), eight.dib, 0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string file = (dir / "a.PnG").string();
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
    // Asking libpng for plain RGB gives three bytes per pixel without row padding, 12 in total. It
    // also delivers the top row first, while the bitmap stores its bottom row first.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    // Top row first: blue, white; then red, green.
    EXPECT_EQ(rgb, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
}

// The user's Cancel in a long save's progress window is no failure: no
// message, and the file that was there stays.
TEST_F(ImageFiles, ACancelledSaveShowsNoMessageAndLeavesTheFileAsItWas)
{
    // With this bit set a failed save would show message 1115, so the empty message list at the
    // end proves that a cancel is treated differently.
    g_nMessageLevel = 0x4;
    OwnedDib big(CreateEmptyDIB_RGB(512, 2000));
    const test_support::ScopedSteppingClock clock;
    for (const char* name : {"a.bmp", "a.png"}) {
        SCOPED_TRACE(name);
        dir.Write(name, "the picture before");
        fw::ScopedRecordingProgress progress;
        // The user's Cancel is preset, and the window count checked below makes sure that a
        // progress window was there to receive it.
        progress.service.cancelAt = 1;
        SaveDIBToFile(dir.Wide(name), big.dib, 0);
        EXPECT_EQ(progress.service.windows.size(), 1u);
        EXPECT_EQ(dir.Read(name), "the picture before");
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(ImageFiles, FailuresShowMessage1115OnlyWhenAskedAndNothingWithoutABitmap)
{
    OwnedDib eight(DibOf(EightBitDib()));
    // Format code 8 makes the save fail even though the .bmp extension is a known one; it does not
    // fall back to the name.
    SaveDIBToFile(dir.Wide("a.bmp"), eight.dib, 8);
    EXPECT_TRUE(messages.service.shown.empty());
    g_nMessageLevel = 0x4;
    SaveDIBToFile(dir.Wide("a.bmp"), eight.dib, 8);
    library.works = false;
    SaveDIBToFile(dir.Wide("a.gif"), eight.dib, 0);
    SetImageConversionLibrary(nullptr); // not there yet: its formats fail
    SaveDIBToFile(dir.Wide("a.tif"), eight.dib, 0);
    // The library's writer says why before the program's message.
    SaveDIBToFile(dir.Wide("no/folder/a.bmp"), eight.dib, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.bmp"));
    // Five messages: the unknown code, the failing GIF writer and the absent library give one
    // each, and the folder that does not exist gives two, the writer's own and then the program's.
    ASSERT_EQ(messages.service.shown.size(), 5u);
    EXPECT_NE(messages.service.shown[0].text.find(dir.Wide("a.bmp")), std::wstring::npos);
    EXPECT_EQ(messages.service.shown[3].text,
              L"WriteDIB: Failed to created file (" + dir.Wide("no/folder/a.bmp") + L")!");
    EXPECT_NE(messages.service.shown[4].text.find(dir.Wide("no/folder/a.bmp")), std::wstring::npos);

    SaveDIBToFile(dir.Wide("b.bmp"), nullptr, 0);
    // The header promises four colours and two rows, but the block ends right after its 40 bytes.
    OwnedDib damaged(DibOf(InfoHeader(2, 2, 8, 4)));  // no colour table, no rows
    SaveDIBToFile(dir.Wide("b.png"), damaged.dib, 0); // not a device bitmap: silently not written
    EXPECT_EQ(messages.service.shown.size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));
}

TEST_F(ImageFiles, StretchDIBToDCScalesByNearestPixels)
{
    OwnedDib eight(DibOf(EightBitDib()));
    gdi::RasterDevice dc(4, 4);
    // Doubling both sides turns each source pixel into a 2 x 2 square of its exact colour, with no
    // blended values in between.
    StretchDIBToDC(&dc, RECT{0, 0, 4, 4}, eight.dib);
    EXPECT_EQ(dc.GetStretchBltMode(), gdi::COLORONCOLOR);
    // A COLORREF keeps red in its lowest byte and blue in its third, so 0xFF0000 is blue.
    const gdi::COLORREF blue = 0xFF0000, white = 0xFFFFFF, red = 0x0000FF, green = 0x00FF00;
    const gdi::COLORREF expected[4][4] = {
        {blue, blue, white, white}, {blue, blue, white, white}, {red, red, green, green}, {red, red, green, green}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dc.GetPixel(x, y), expected[y][x]) << x << "," << y;
    // A null bitmap and a null device must both be ignored without a crash.
    StretchDIBToDC(&dc, RECT{0, 0, 4, 4}, nullptr);
    StretchDIBToDC(nullptr, RECT{0, 0, 4, 4}, eight.dib);
}

TEST_F(ImageFiles, BmpFilesAreTheLibrarysAndJpegTakesTwentyFourBitCopiesOfDeeperPictures)
{
    OwnedDib eight(DibOf(EightBitDib()));
    SaveDIBToFile(dir.Wide("a.bmp"), eight.dib, 0);
    ASSERT_EQ(WriteDIB(dir.Wide("b.bmp").c_str(), eight.dib), 1);
    EXPECT_EQ(dir.Read("a.bmp"), dir.Read("b.bmp"));

    // 16 bits, 5-5-5: one white and one blue pixel.
    OwnedDib sixteen(DibOf(InfoHeader(2, 1, 16, 0) + Bytes({0xFF, 0x7F, 0x1F, 0x00})));
    SaveDIBToFile(dir.Wide("c.jpg"), sixteen.dib, 0);
    ASSERT_EQ(library.calls.size(), 1u);
    EXPECT_EQ(library.calls[0].bits, 24u);
    // White is 0x7FFF, 31 in each 5-bit field. Widening multiplies by 8, so 31 becomes 248 and not
    // 255; the blue pixel 0x001F becomes 248, 0, 0. Two zero bytes pad the row.
    EXPECT_EQ(library.calls[0].pixels.substr(40), Bytes({248, 248, 248, 248, 0, 0, 0, 0}));

    // 4 bits are not widened for JPEG: the save fails, with message 1115 when asked.
    OwnedDib four(DibOf(InfoHeader(2, 1, 4, 2) + Bytes({0, 0, 0, 0, 255, 255, 255, 0, 0x01, 0, 0, 0})));
    SaveDIBToFile(dir.Wide("d.jpg"), four.dib, 0);
    EXPECT_TRUE(messages.service.shown.empty());
    g_nMessageLevel = 0x4;
    SaveDIBToFile(dir.Wide("d.jpg"), four.dib, 0);
    // The count is still 1, so the 4-bit bitmap was turned down before the library was called,
    // both times.
    EXPECT_EQ(library.calls.size(), 1u);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(dir.Wide("d.jpg")), std::wstring::npos);
}

TEST(Dib, EightBitsBecomeTwentyFourAndDamagedBlocksGiveNothing)
{
    fw::ScopedRecordingMessages messages;
    OwnedDib eight(DibOf(EightBitDib()));
    OwnedDib copy(DIB8To24(eight.dib, 0));
    ASSERT_NE(copy.dib, nullptr);
    EXPECT_EQ(GetDIBBitPerPixel(copy.dib), 24u);
    EXPECT_EQ(DibBytes(copy.dib).substr(40), TwentyFourBitDib().substr(40));

    // Every block here contradicts its own header. In the fourth, 400 colours need 1600 bytes but
    // only 1208 follow the header; the last has a negative width. The empty string is turned into
    // a null handle below.
    const std::string cases[] = {
        "",
        InfoHeader(2, 2, 8, 4),                                 // no colour table
        EightBitDib().substr(0, EightBitDib().size() - 1),      // last row cut short
        InfoHeader(2, 2, 8, 400) + std::string(1200 + 8, '\0'), // table larger than the block
        InfoHeader(-2, 2, 8, 4) + std::string(24, '\0'),
    };
    for (const std::string& bytes : cases) {
        OwnedDib bad(bytes.empty() ? nullptr : DibOf(bytes));
        OwnedDib none(DIB8To24(bad.dib, 0));
        EXPECT_EQ(none.dib, nullptr) << bytes.size();
    }

    // Input is red, green, blue; the bitmap stores blue, green, red, so 1, 2, 3 becomes 3, 2, 1,
    // and the 6-byte row is filled to 8.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6}; // one row of two pixels
    OwnedDib made(CreateDib24(2, 1, rgb));
    EXPECT_EQ(DibBytes(made.dib).substr(40), Bytes({3, 2, 1, 6, 5, 4, 0, 0}));
    EXPECT_EQ(CreateDib24(0, 1, rgb), nullptr);
}

} // namespace
