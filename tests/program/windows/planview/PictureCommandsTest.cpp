/*
 * Exercises the picture commands of the plan view: acquiring scanned pages, saving pictures on
 * their own or with the project, and drawing them. The fixture replaces the program's global
 * hooks, refresh parameters, save dialog and message service with recording ones, and the tests
 * send command numbers to the view and inspect the picture list, the files and the recorded calls.
 * Bit 0x20 of the refresh mode and the flag g_bRasterImagesChanged tie the commands together: the
 * first controls drawing, the second whether a project save offers the pictures. A separate table
 * test covers the conversion of raw scan lines to BMP bytes.
 */
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/app/AppDocuments.h"
#include "program/core/AppHelpers.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/windows/planview/SaneScanner.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/ViewRunLinks.h"
#include "rastex/DepthConversion.h"
#include "rastex/Dib.h"
#include "rastex/WholeBitmap.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// A bottom-up 8-bit BMP with a grey palette, every pixel of value v.
std::vector<uint8_t> Bmp8(int32_t w, int32_t h, uint8_t v)
{
    // Rows are padded to a multiple of four bytes, so a width of 2 takes 4. The pixels start after
    // the 14-byte file header, the 40-byte info header and 256 palette entries of four bytes: 14 +
    // 40 + 1024 = 1078.
    const uint32_t stride = (uint32_t(w) + 3) / 4 * 4, offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> b(offset + stride * uint32_t(h), 0);
    // BMP fields are little-endian, so the lowest byte goes first whatever the host's byte order.
    const auto put32 = [&](size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(x >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, offset);
    put32(14, 40);
    // Width, then height; the positive height makes the rows run from the bottom up. One plane and
    // 8 bits per pixel follow at 26 and 28, and the fields left at 0 include the compression,
    // which means none.
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = 8;
    // Entry i gets i for blue, green and red, so a pixel value is its own grey level; the fourth
    // byte stays 0.
    for (int i = 0; i < 256; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(i);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b[offset + stride * uint32_t(y) + uint32_t(x)] = v;
    return b;
}

// Turns BMP bytes into a DIB handle. A test either hands it on to the picture list or frees it
// itself.
HDIB Dib(const std::vector<uint8_t>& bytes)
{
    return Zeichna::ReadBmpImage(bytes.data(), bytes.size());
}

class PictureCommands : public ::testing::Test, public ColvexViewFixture {
protected:
    PictureCommands() : m_savedHooks(TheSceneCommandHooks()), m_savedRefresh(g_pRefreshParams)
    {
        // Starts from empty hooks and a cleared mode and flag, set before Create() makes the view,
        // so nothing left by other tests has an influence.
        TheSceneCommandHooks() = SceneCommandHooks();
        g_pRefreshParams = &refresh;
        refresh.m_RefreshMode = 0;
        g_bRasterImagesChanged = 0;
        Create();
    }
    ~PictureCommands() override
    {
        // The view goes first, while the refresh parameters and hooks of this fixture are still in
        // place. The dialog must be removed as well, because its lambda holds this fixture's
        // address.
        view.reset();
        SetProjectSaveDialog(nullptr);
        SetFileOpeners(nullptr);
        g_pRefreshParams = m_savedRefresh;
        TheSceneCommandHooks() = m_savedHooks;
        g_bRasterImagesChanged = 0;
        g_strDocPath.clear();
    }

    // The save dialog answers from the script, front first; an empty path cancels.
    void Script(std::vector<std::wstring> answers)
    {
        m_answers = std::move(answers);
        SetProjectSaveDialog([this](void*, const FileDialogSetup& setup, std::wstring& path, int& filter) {
            // Recorded before path is overwritten, so presetPath is the name the command suggested
            // and not the answer.
            asked.push_back({setup, path, filter});
            // An empty answer is used up and cancels; a script that has run out cancels too, so an
            // unexpected extra question shows up in asked without blocking the test.
            if (m_answers.empty() || m_answers.front().empty()) {
                if (!m_answers.empty()) m_answers.erase(m_answers.begin());
                return false;
            }
            path = m_answers.front();
            m_answers.erase(m_answers.begin());
            return true;
        });
    }
    struct Asked {
        FileDialogSetup setup;
        std::wstring presetPath;
        int filterIndex;
    };

    CRefreshParams refresh;
    RasterImageList pictures;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;
    std::vector<Asked> asked;

private:
    std::vector<std::wstring> m_answers;
    SceneCommandHooks m_savedHooks;
    CRefreshParams* m_savedRefresh;
};

TEST_F(PictureCommands, ScannedPagesBecomeCentredPicturesAlsoAfterAFailure)
{
    std::vector<uint8_t> lying = Bytes(test_support::Bmp24(4, 4));
    // Byte 22 is the lowest byte of the height field, so the header now promises more rows than
    // the data holds.
    lying[22] = 40; // 40 rows claimed, 4 present
    TheSceneCommandHooks().acquireImages = [&](void*, std::vector<std::vector<uint8_t>>& images) {
        images = {Bytes(test_support::Bmp24(6, 2)), Bmp8(2, 2, 128), lying};
        // Failure is reported although pages were delivered; the view has to show the error and
        // still take over the usable ones.
        return kAcquireFailed;
    };
    view->Params().centre = Tensa::Vector2f(5.0f, 7.0f);
    // One answer for each of the two expected messages, in order: OK for the error, No for the
    // question after it.
    messages.service.answers = {fw::IDOK, fw::IDNO};
    view->OnCommand(32826);

    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(8));
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_ICONMASK, fw::MB_ICONERROR);
    EXPECT_EQ(messages.service.shown[1].text, LoadAppString(293));
    // Three images came in, but the one with the false height is left out.
    ASSERT_EQ(pictures.GetCount(), 2);
    for (RasterImage* p = pictures.GetHead(); p; p = p->m_pNext) {
        // The second page had 8 bits, so it was converted to 24 on the way in.
        EXPECT_EQ(GetDIBBitPerPixel(p->GetTexture()->GetHDib()), 24u);
        Tensa::Vector2f c[4];
        // The mean of the four corners is the picture's centre, whatever its size, and it must
        // match the view centre (5, 7).
        p->GetCorners(c);
        EXPECT_NEAR((c[0].x + c[1].x + c[2].x + c[3].x) / 4, 5.0, 1e-4);
        EXPECT_NEAR((c[0].y + c[1].y + c[2].y + c[3].y) / 4, 7.0, 1e-4);
    }
    EXPECT_EQ(pictures.GetTail()->GetTexture()->GetDibWidth(), 2);
    EXPECT_EQ(g_bRasterImagesChanged, 1);
    // Adding pictures also switches their display on, which was off at the start.
    EXPECT_EQ(refresh.m_RefreshMode, 0x20u);
}

TEST_F(PictureCommands, CancelledOrMissingAcquisition)
{
    // Cancelled: nothing shown, nothing added.
    TheSceneCommandHooks().acquireImages = [](void*, std::vector<std::vector<uint8_t>>&) { return kAcquireCancelled; };
    view->OnCommand(32826);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(pictures.GetCount(), 0);
    EXPECT_EQ(g_bRasterImagesChanged, 0);
    EXPECT_EQ(refresh.m_RefreshMode, 0u);

    // Without a scanner interface: the failure message alone.
    TheSceneCommandHooks().acquireImages = nullptr;
    // A missing hook counts as a failure and not as a cancel, so message 8 appears, but without
    // the second question.
    view->OnCommand(32826);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(8));
    EXPECT_EQ(pictures.GetCount(), 0);
}

TEST_F(PictureCommands, SaveOffersEachChangedPictureThenWritesTheProjectOnce)
{
    class Openers : public FileOpeners {
    public:
        int ProjectFileOp(void*, int16_t op, const std::wstring& path, int32_t, int32_t) override
        {
            saves.push_back({op, path});
            return 1;
        }
        std::vector<std::pair<int16_t, std::wstring>> saves;
    } openers;
    SetFileOpeners(&openers);
    RasterImage* first = pictures.AddFromDib(Dib(Bytes(test_support::Bmp24(3, 2))));
    RasterImage* second = pictures.AddFromDib(Dib(Bytes(test_support::Bmp24(2, 2))));
    first->m_strFileName = L"scan1.jpg";
    second->m_strFileName = L"scan2.jpg";
    g_bRasterImagesChanged = 1;
    g_strDocPath = folder.Wide("p.pro");
    const std::wstring png = folder.Wide("a.png");
    // The first picture is saved as PNG and the second dialog is cancelled.
    Script({png, L""});

    view->OnCommand(32858);

    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].presetPath, L"scan1.jpg");
    EXPECT_EQ(asked[0].filterIndex, 5);
    EXPECT_EQ(asked[0].setup.defaultExtension, L".jpg");
    EXPECT_FALSE(asked[0].setup.open);
    EXPECT_EQ(asked[1].presetPath, L"scan2.jpg");
    // The chosen extension decides the format: the suggested name was a .jpg, but the file must be
    // a PNG. Its signature has the letters at bytes 1 to 3, after a non-text byte.
    std::ifstream written(folder / "a.png", std::ios::binary);
    char signature[4] = {};
    written.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_EQ(first->m_strFileName, png);
    // Cancelling in this command clears the picture's file name, unlike the single save of command
    // 7001, which keeps it.
    EXPECT_TRUE(second->m_strFileName.empty());
    EXPECT_EQ(refresh.m_RefreshMode, 0x20u);
    // The folder of the chosen file is remembered as the picture folder; here the profile has no
    // AUTOUPDATE_BMPPATH entry written by the test.
    EXPECT_EQ(profile->GetString(L"DIRECTORIES", L"BMPPATH", L""), DxfGetDrivePath(png));
    // The flag is cleared although one picture was declined, and this is what keeps the second
    // save from asking again.
    EXPECT_EQ(g_bRasterImagesChanged, 0);
    // One project save for two pictures. The repeated command below saves again, making 2, but the
    // number of questions stays at 2.
    ASSERT_EQ(openers.saves.size(), 1u);
    EXPECT_EQ(openers.saves[0].second, g_strDocPath);

    // Unchanged pictures are not offered again.
    view->OnCommand(32858);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(openers.saves.size(), 2u);
}

TEST_F(PictureCommands, SelectedPictureIsSavedUnderTheChosenName)
{
    RasterImage* only = pictures.AddFromDib(Dib(Bytes(test_support::Bmp24(3, 2))));
    only->m_strFileName = L"site.jpg";
    profile->WriteString(L"DIRECTORIES", L"BMPPATH", L"pics");
    // With the update switched off, the folder "pics" is used as the starting folder but is not
    // replaced by the folder of the saved file.
    profile->WriteInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", 0);
    const std::wstring bmp = folder.Wide("copy.bmp");
    Script({L"", bmp});

    view->OnCommand(7001); // cancelled
    // A cancelled save leaves both the name and the display mode as they were.
    EXPECT_EQ(only->m_strFileName, L"site.jpg");
    EXPECT_EQ(refresh.m_RefreshMode, 0u);
    view->OnCommand(7001);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].setup.defaultExtension, L".bmp");
    EXPECT_EQ(asked[1].setup.initialFolder, L"pics");
    EXPECT_EQ(asked[1].presetPath, L"site.jpg");
    EXPECT_EQ(only->m_strFileName, bmp);
    EXPECT_EQ(refresh.m_RefreshMode, 0x20u);
    EXPECT_EQ(profile->GetString(L"DIRECTORIES", L"BMPPATH", L""), L"pics");
    // Reading the file back shows that it is a complete BMP. The returned handle belongs to the
    // test, which frees it.
    HDIB back = Zeichna::ReadBmpFile(folder / "copy.bmp");
    ASSERT_NE(back, nullptr);
    fw::GlobalFree(back);

    // No picture: nothing asked.
    pictures.RemoveAll();
    view->OnCommand(7001);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PictureCommands, PicturesAreDrawnOnlyWhileTheirDisplayIsOn)
{
    pictures.AddFromDib(Dib(Bytes(test_support::Bmp24(3, 2))));
    pictures.AddFromDib(Dib(Bytes(test_support::Bmp24(2, 2))));
    CDC cdc(std::make_unique<gdi::RecordingDevice>());
    Zeichna::RecordingDrawContext dc;
    dc.BeginDraw(&cdc);
    AppSceneLink link;
    link.DrawRasterImages(dc, nullptr);
    // The pictures are in the list, but with bit 0x20 clear none is drawn; once it is set there is
    // one solid for each picture.
    EXPECT_TRUE(dc.Find("DrawSolid").empty());
    refresh.m_RefreshMode = 0x20;
    link.DrawRasterImages(dc, nullptr);
    EXPECT_EQ(dc.Find("DrawSolid").size(), 2u);
    dc.EndDraw();
}

TEST(ScanLines, PagesBecomeBmpImagesThePictureReaderTakes)
{
    struct Case {
        const char* name;
        // The fields are the frame kind, bits per sample, pixels per line, bytes per line and
        // number of lines. A colour line of 2 pixels at 8 bits needs 6 bytes, so one of 5 is
        // refused.
        ScanPage page;
        // For one bit, 0xA0 is 1010 0000: the top line's pixels are set, clear, set, so the top
        // left is black. 0x40 leaves the third pixel clear, so the bottom right is white. For 16
        // bits the low byte comes first, so 0, 0x11 gives 0x11.
        std::vector<uint8_t> data;
        unsigned bits;                 // 0: refused
        uint32_t topLeft, bottomRight; // 0xRRGGBB
    } cases[] = {
        {"grey 8", {kScanFrameGray, 8, 2, 2, 2}, {10, 20, 30, 40}, 8, 0x0A0A0A, 0x282828},
        {"grey 1, set bits black", {kScanFrameGray, 1, 3, 1, 2}, {0xA0, 0x40}, 8, 0x000000, 0xFFFFFF},
        {"colour 8", {kScanFrameRgb, 8, 1, 3, 2}, {1, 2, 3, 4, 5, 6}, 24, 0x010203, 0x040506},
        {"colour 16, high bytes", {kScanFrameRgb, 16, 1, 6, 1}, {0, 0x11, 0, 0x22, 0, 0x33}, 24, 0x112233, 0x112233},
        {"lines padded", {kScanFrameGray, 8, 1, 4, 2}, {7, 0, 0, 0, 9, 0, 0, 0}, 8, 0x070707, 0x090909},
        {"too few bytes", {kScanFrameGray, 8, 2, 2, 2}, {1, 2, 3}, 0, 0, 0},
        {"line shorter than its pixels", {kScanFrameRgb, 8, 2, 5, 1}, std::vector<uint8_t>(10), 0, 0, 0},
        {"depth 4", {kScanFrameGray, 4, 2, 1, 1}, {0}, 0, 0, 0},
        {"colour of 1 bit", {kScanFrameRgb, 1, 8, 3, 1}, {0, 0, 0}, 0, 0, 0},
        {"no lines", {kScanFrameGray, 8, 2, 2, 0}, {}, 0, 0, 0},
        {"another frame kind", {2, 8, 1, 1, 1}, {0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bmp = BmpFromScanLines(c.page, c.data);
        // Refused input gives an empty result, so there is no image to look at in these cases.
        if (c.bits == 0) {
            EXPECT_TRUE(bmp.empty());
            continue;
        }
        HDIB dib = Dib(bmp);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(GetDIBBitPerPixel(dib), c.bits);
        // Brings both depths to 24 bits so that one pixel reader serves all cases. The 24-bit
        // image is copied, so that there are two separate handles to free in either case.
        HDIB rgb = c.bits == 24 ? CopyDIB(dib) : DIB8To24(dib, 0);
        ASSERT_NE(rgb, nullptr);
        {
            // The lock ends with this inner block, before the handle is freed.
            fw::GlobalLockScope lock(rgb);
            const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(lock.bytes());
            // A 24-bit image has no palette here, so the pixels follow the header directly.
            const uint8_t* px = lock.bytes() + info->biSize;
            const int32_t w = info->biWidth, h = info->biHeight;
            const uint32_t stride = (uint32_t(w) * 3 + 3) / 4 * 4;
            // Returns 0xRRGGBB for a pixel counted from the top. The rows are stored from the
            // bottom up, so with 2 lines the top one is row 2 - 1 - 0 = 1, and the bytes lie in
            // the order blue, green, red.
            const auto at = [&](int32_t x, int32_t yTop) {
                const uint8_t* p = px + stride * uint32_t(h - 1 - yTop) + uint32_t(x) * 3;
                return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            };
            EXPECT_EQ(w, c.page.pixelsPerLine);
            EXPECT_EQ(h, c.page.lines);
            EXPECT_EQ(at(0, 0), c.topLeft);
            EXPECT_EQ(at(w - 1, h - 1), c.bottomRight);
        }
        fw::GlobalFree(rgb);
        fw::GlobalFree(dib);
    }
}

} // namespace
