/*
 * Checks the parts of the video export that need no graphics device: names and filters, the choice
 * of writer, stored compression options, the file dialog and the copying of pixel rows. Most tests
 * run tables of inputs and expected results through one function. Those that touch the profile or
 * the file dialog use a fixture that installs its own profile and removes both again, and they put
 * changed global settings back themselves.
 */
#include "kzvlib/AviFile.h"
#include "platform/fw/Profile.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramSettings.h"
#include "program/windows/view3d/FramePattern.h"
#include "program/windows/view3d/VideoExport.h"
#include "program/windows/view3d/VideoSettings.h"

#include <gtest/gtest.h>

namespace {

using KZVLib::CAviFile;

// When saving, picture types are added unless only AVI is wanted; when opening, avs is added
// whatever aviOnly says. The label and the pattern list have to grow together.
TEST(VideoExport3D, AnimationFilterIsWidenedByTheDialogsKind)
{
    // The table keeps pointers into this string, so it has to live as long as the cases do.
    const std::wstring filter = L"Videos (*.avi, *.mpg)|*.avi;*.mpg||";
    struct Case {
        bool save, aviOnly;
        const wchar_t* filter;
        const wchar_t* expected;
    } cases[] = {
        {true, false, filter.c_str(),
         L"Videos (*.avi, *.mpg, *.jpg, *.png, *.tif, *.bmp, *.gif)|*.avi;*.mpg;*.jpg;*.png;*.tif;*.bmp;*.gif||"},
        {true, true, filter.c_str(), filter.c_str()},
        {false, false, filter.c_str(), L"Videos (*.avi, *.mpg, *.avs)|*.avi;*.mpg;*.avs||"},
        {false, true, filter.c_str(), L"Videos (*.avi, *.mpg, *.avs)|*.avi;*.mpg;*.avs||"},
        // A filter without its closing bars gets one; two characters are left alone.
        {true, true, L"A|*.a|", L"A|*.a||"},
        {true, true, L"ab", L"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " save " << c.save << " aviOnly " << c.aviOnly);
        EXPECT_EQ(AnimationFileFilter(c.filter, c.save, c.aviOnly), c.expected);
    }
}

// The counter is padded to four digits and simply grows beyond 9999. Only a dot in the last path
// part starts an extension, so /v.d/clip has none, and of several dots the last one counts.
TEST(VideoExport3D, FrameFilesAreNumberedBeforeTheExtension)
{
    struct Case {
        const wchar_t* base;
        int counter;
        const wchar_t* expected;
    } cases[] = {
        {L"/v/clip.jpg", 0, L"/v/clip 0000.jpg"},
        {L"/v/clip.jpg", 12, L"/v/clip 0012.jpg"},
        {L"/v.d/clip", 3, L"/v.d/clip 0003"},
        {L"clip.tar.png", 10000, L"clip.tar 10000.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(VideoFrameFileName(c.base, c.counter), c.expected);
    // The frame number is the only argument, so a pattern with two conversions is replaced by the
    // default; one with a single number conversion is kept.
    EXPECT_EQ(CheckedFramePattern(L"F%d%d"), L"F%05d.bay");
    EXPECT_EQ(CheckedFramePattern(L"img%03d.jpg"), L"img%03d.jpg");
}

// The stored quality is in hundredths of a percent: 7500 becomes 75, and 99999 is held at 100. For
// the uncompressed handlers the codec is 0 and the quality is 100 whatever was stored.
TEST(VideoExport3D, TheWriterWritesMjpegForEveryHandlerItLacks)
{
    struct Case {
        uint32_t handler, quality;
        uint32_t codec;
        int jpegQuality;
    } cases[] = {
        {0x4356534D, 10000, CAviFile::MakeFourCC('M', 'J', 'P', 'G'), 100},
        {CAviFile::MakeFourCC('M', 'J', 'P', 'G'), 7500, CAviFile::MakeFourCC('M', 'J', 'P', 'G'), 75},
        {CAviFile::MakeFourCC('c', 'v', 'i', 'd'), 99999, CAviFile::MakeFourCC('M', 'J', 'P', 'G'), 100},
        {CAviFile::MakeFourCC('D', 'I', 'B', ' '), 5000, 0, 100},
        {0, 5000, 0, 100},
    };
    for (const Case& c : cases) {
        VideoCompressOptions options;
        options.fccHandler = c.handler;
        options.dwQuality = c.quality;
        const VideoWriterChoice choice = WriterChoiceFor(options);
        EXPECT_EQ(choice.codec, c.codec) << std::hex << c.handler;
        EXPECT_EQ(choice.quality, c.jpegQuality) << std::hex << c.handler;
    }
}

class VideoCompressor : public ::testing::Test {
protected:
    VideoCompressor() { fw::SetAppProfile(&profile); }
    ~VideoCompressor() override
    {
        fw::SetAppProfile(nullptr);
        // A test may have installed a dialog that is local to its body and is gone by now, so the
        // pointer must not stay behind.
        SetFileDialogService(nullptr);
    }
    fw::Profile profile;
};

TEST_F(VideoCompressor, ValidOptionsPresetTheChooserElseTheDefault)
{
    VideoCompressOptions options;
    options.fccType = 0x73646976;
    options.fccHandler = CAviFile::MakeFourCC('M', 'J', 'P', 'G');
    options.dwQuality = 6000;
    options.dwKeyFrameEvery = 15;
    // The options hold bytes per second, the chooser units of 1024 bytes, so this has to come out
    // as 2048.
    options.dwBytesPerSecond = 2048 * 1024;
    options.params = {1, 2};

    // Bit 8 marks the options as valid, 4 says that a key frame interval is given and 2 that a
    // data rate is.
    options.dwFlags = 8 | 4 | 2;
    VideoCompressorChoice c = CompressorChoiceFromOptions(options);
    EXPECT_EQ(c.fccHandler, options.fccHandler);
    EXPECT_EQ(c.quality, 6000u);
    EXPECT_EQ(c.keyFrameEvery, 15u);
    EXPECT_EQ(c.dataRate, 2048u);
    EXPECT_EQ(c.state, options.params);

    // The interval and rate are still in the options; without their bits they have to be read as
    // 0.
    options.dwFlags = 8; // key frames and data rate not given
    c = CompressorChoiceFromOptions(options);
    EXPECT_EQ(c.fccHandler, options.fccHandler);
    EXPECT_EQ(c.keyFrameEvery, 0u);
    EXPECT_EQ(c.dataRate, 0u);

    // Without the valid bit nothing is taken over, not even the MJPG handler set above.
    options.dwFlags = 4 | 2; // not valid
    c = CompressorChoiceFromOptions(options);
    EXPECT_EQ(c.fccType, CAviFile::MakeFourCC('v', 'i', 'd', 'c'));
    EXPECT_EQ(c.fccHandler, 0x4356534Du);
}

TEST_F(VideoCompressor, TheChoiceGoesIntoTheOptionsAndTheProfile)
{
    VideoCompressorChoice c;
    c.fccType = CAviFile::MakeFourCC('v', 'i', 'd', 'c');
    c.fccHandler = CAviFile::MakeFourCC('M', 'J', 'P', 'G');
    c.quality = 8500;
    c.keyFrameEvery = 0;
    c.dataRate = 300;
    c.state = {0x0A, 0xFF, 0x00};
    VideoCompressOptions options;
    options.format = {0x12};
    StoreCompressorChoice(c, options);
    // The interval of 0 leaves bit 4 out, while the rate of 300 sets bit 2; together with the
    // valid bit that makes 10, the number expected in the profile.
    EXPECT_EQ(options.dwFlags, 8u | 2u) << "no key frames given, a data rate given";
    EXPECT_EQ(options.dwBytesPerSecond, 300u * 1024u);
    EXPECT_EQ(options.params, c.state);
    EXPECT_EQ(profile.GetInt(L"AVICOMPOPT", L"DWFLAGS", -1), 10);
    // The profile keeps signed integers, so the unsigned code is compared after the same
    // conversion.
    EXPECT_EQ(profile.GetInt(L"AVICOMPOPT", L"FCCHANDLER", -1), int32_t(c.fccHandler));
    EXPECT_EQ(profile.GetInt(L"AVICOMPOPT", L"DWQUALITY", -1), 8500);
    EXPECT_EQ(profile.GetInt(L"AVICOMPOPT", L"BPS", -1), 300 * 1024);
    // Bytes are stored as two upper-case hex digits each, so the leading zero of 0A and the final
    // 00 survive.
    EXPECT_EQ(profile.GetString(L"AVICOMPOPT", L"PARAMS", L""), L"0AFF00");
    EXPECT_EQ(profile.GetString(L"AVICOMPOPT", L"FORMAT", L""), L"12");

    // Read back as the 3D window reads them when it is made.
    const VideoCompressOptions saved = g_VideoCompressOptions;
    // Fills the global from the profile alone, which proves the round trip. The checks are
    // EXPECTs, so a failure still reaches the line that restores the global.
    LoadVideoCompressOptions();
    EXPECT_EQ(g_VideoCompressOptions.fccHandler, c.fccHandler);
    EXPECT_EQ(g_VideoCompressOptions.dwFlags, 10u);
    g_VideoCompressOptions = saved;
}

struct ScriptedDialog : FileDialogService {
    bool Show(void*, const FileDialogSetup& s, std::wstring& chosen) override
    {
        setup = s;
        // Written even when ok is false, so a caller that used the name after a cancel would lose
        // its own.
        chosen = answer;
        return ok;
    }
    bool ok = true;
    std::wstring answer;
    FileDialogSetup setup;
};

TEST_F(VideoCompressor, TheAnimationDialogTakesTheChoiceAndMayKeepItsFolder)
{
    ScriptedDialog dialog;
    SetFileDialogService(&dialog);
    CProgramSettings& settings = *GetProgramSettings();
    // The settings object is shared by the whole program, so the test puts this value back at the
    // end.
    const int32_t savedAuto = settings.m_bAutoUpdateAnimPath;

    std::wstring name = L"/old/test.avi";
    dialog.ok = false;
    EXPECT_FALSE(SelectAnimationFile(name, true, nullptr, false));
    EXPECT_EQ(name, L"/old/test.avi") << "cancel changes nothing";
    EXPECT_FALSE(dialog.setup.open);
    EXPECT_EQ(dialog.setup.fileName, L"/old/test.avi");
    EXPECT_EQ(dialog.setup.defaultExtension, L"avi");

    dialog.ok = true;
    dialog.answer = L"/new/place/run.avi";
    settings.m_bAutoUpdateAnimPath = 0;
    EXPECT_TRUE(SelectAnimationFile(name, false, nullptr, false));
    EXPECT_TRUE(dialog.setup.open);
    EXPECT_EQ(name, L"/new/place/run.avi");
    // With the automatic update off, a new name is accepted but its folder is not remembered.
    EXPECT_FALSE(profile.HasKey(L"DIRECTORIES", L"ANIMPATH"));

    settings.m_bAutoUpdateAnimPath = 1;
    EXPECT_TRUE(SelectAnimationFile(name, true, nullptr, false));
    // The folder is stored with its closing slash and without the file name.
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"ANIMPATH", L""), L"/new/place/");
    settings.m_bAutoUpdateAnimPath = savedAuto;
}

} // namespace

namespace {

TEST(VideoExport3D, SurfaceRowsBecomeBottomUpBlueGreenRed)
{
    // Two rows of one pixel each, top row first, with pitch padding.
    struct Case {
        D3DFORMAT format;
        std::vector<uint8_t> top, bottom; // the pixel's bytes, little-endian
        // Narrow channels are shifted up with zeros below, not stretched to 255: five bits of 31
        // become 31 × 8 = 0xF8, six bits of 63 become 63 × 4 = 0xFC, and blue 1 becomes 8.
        uint8_t topBgr[3], bottomBgr[3];
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0xFF}, {1, 2, 3, 0}, {0x10, 0x20, 0x30}, {1, 2, 3}},
        {D3DFMT_X8R8G8B8, {0x11, 0x22, 0x33, 0x00}, {4, 5, 6, 7}, {0x11, 0x22, 0x33}, {4, 5, 6}},
        // R5G6B5 0xF81F: red 31, green 0, blue 31; 0x07E0: green 63.
        {D3DFMT_R5G6B5, {0x1F, 0xF8}, {0xE0, 0x07}, {0xF8, 0x00, 0xF8}, {0x00, 0xFC, 0x00}},
        // X1R5G5B5 0x7C00: red 31; 0x03E1: green 31, blue 1.
        {D3DFMT_X1R5G5B5, {0x00, 0x7C}, {0xE1, 0x03}, {0x00, 0x00, 0xF8}, {0x08, 0xF8, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        const size_t pitch = 8;
        // The fill shows up in the result if a copy reads pitch padding as pixels or steps by the
        // pixel size instead of the pitch.
        std::vector<uint8_t> surface(2 * pitch, 0xEE);
        std::copy(c.top.begin(), c.top.end(), surface.begin());
        std::copy(c.bottom.begin(), c.bottom.end(), surface.begin() + pitch);
        // A row of one pixel is three bytes, rounded up to four, so the two rows need eight and
        // the second starts at 4.
        std::vector<uint8_t> dib(8, 0x55);
        ASSERT_TRUE(CopyRowsToDIB(surface.data(), pitch, c.format, 1, 2, dib.data()));
        EXPECT_EQ(std::vector<uint8_t>(dib.begin(), dib.begin() + 3),
                  std::vector<uint8_t>(c.bottomBgr, c.bottomBgr + 3))
            << "the bottom row first";
        EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 4, dib.begin() + 7), std::vector<uint8_t>(c.topBgr, c.topBgr + 3));
        EXPECT_EQ(dib[3], 0x55) << "the padding is not written";
    }
    std::vector<uint8_t> dib(4, 0x55), surface(4, 0);
    // A format the function does not handle is refused before anything is written, so the target
    // keeps its fill.
    EXPECT_FALSE(CopyRowsToDIB(surface.data(), 4, D3DFMT_A16B16G16R16, 1, 1, dib.data()));
    EXPECT_EQ(dib, std::vector<uint8_t>(4, 0x55));
}

} // namespace
