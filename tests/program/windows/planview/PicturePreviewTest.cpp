/*
 * Tests the plan view's picture helpers: adjusting a picture and undoing it, scroll and zoom
 * arithmetic, fitting a bitmap into a rectangle, and choosing the file to preview. The adjustment
 * tests work on real DIB memory, but through a PictureFunctions whose effect is a countable change
 * of the bytes, so the expected pixels follow from the original ones. Pictures come from small
 * bitmaps written to temporary folders. The zoom tests carry one ZoomView through a run of calls,
 * so the order of the steps matters there.
 */
#include "program/windows/planview/FilePreview.h"
#include "program/windows/planview/PictureAdjustment.h"
#include "program/windows/planview/ZoomView.h"
#include "program/project/DrawDibFitted.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/core/PictureFunctions.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BmpFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Adds 1 to every pixel byte per contrast call, and records the calls.
class AddingPictures : public PictureFunctions {
public:
    HDIB CopyDIB(HDIB picture) override
    {
        ++copies;
        const size_t n = fw::GlobalSize(picture);
        HDIB copy = fw::GlobalAlloc(fw::GHND, n);
        fw::GlobalLockScope from(picture), to(copy);
        std::memcpy(to.get(), from.get(), n);
        return copy;
    }
    void SetHLSValues(HDIB, double, double, double) override {}
    void SetContrastAndBrithness(HDIB picture, double contrast, double) override
    {
        contrasts.push_back(contrast);
        fw::GlobalLockScope lock(picture);
        // Pixels start at byte 40, straight after a BITMAPINFOHEADER, as a 24-bit bitmap has no
        // colour table. The header is left alone so that the DIB stays readable.
        for (size_t k = 40; k < fw::GlobalSize(picture); ++k) ++lock.bytes()[k];
    }
    void SetAdaptivBrithness(HDIB, double strength, uint8_t r, uint8_t g, uint8_t b) override
    {
        adaptive.push_back({static_cast<int>(strength), r, g, b});
    }
    int copies = 0;
    std::vector<double> contrasts;
    std::vector<std::vector<int>> adaptive;
};

std::vector<unsigned char> Pixels(HDIB dib)
{
    fw::GlobalLockScope lock(dib);
    // The vector is built before the lock's destructor runs, so the bytes are copied while the
    // memory is still locked.
    return {lock.bytes() + 40, lock.bytes() + fw::GlobalSize(dib)};
}

class PictureAdjustmentTest : public ::testing::Test {
protected:
    PictureAdjustmentTest()
    {
        // Set before a test can make a PictureAdjustment. The destructor body clears it again
        // before the member functions is destroyed, so no pointer to a dead object stays behind.
        SetPictureFunctions(&functions);
        dir.Write("p.bmp", test_support::Bmp24(3, 2));
        entry = new Zeichna::CTextureEntry(dir.Wide("p.bmp"), false);
        original = Pixels(entry->GetHDib());
    }
    ~PictureAdjustmentTest() override { SetPictureFunctions(nullptr); }

    test_support::TempFolder dir;
    AddingPictures functions;
    util::ref_ptr<Zeichna::CTextureEntry> entry;
    std::vector<unsigned char> original;
};

TEST_F(PictureAdjustmentTest, WithoutApplyingNothingIsCopied)
{
    // The backup is made by Apply and not by the constructor, so ending an untouched adjustment
    // either way costs no copy.
    for (const bool ok : {true, false}) {
        PictureAdjustment adjust(entry.get());
        ok ? adjust.Keep() : adjust.Restore();
        EXPECT_EQ(functions.copies, 0);
        EXPECT_EQ(Pixels(entry->GetHDib()), original);
    }
}

TEST_F(PictureAdjustmentTest, EachApplicationWorksOnThePixelsAsTheyAre)
{
    {
        PictureAdjustment adjust(entry.get());
        adjust.Apply(120, 100, 100, 64, 64, 64);
        adjust.Apply(120, 100, 100, 64, 64, 64);
        EXPECT_EQ(functions.copies, 1) << "the backup is taken once";
        adjust.Restore();
        EXPECT_EQ(Pixels(entry->GetHDib()), original);
    }
    // Forgets the two calls of the block above, so that the list compared below holds just the two
    // made from here on.
    functions.contrasts.clear();
    PictureAdjustment adjust(entry.get());
    // Makes the cached bitmap first; otherwise the width of 0 checked below would hold even if
    // Apply dropped nothing.
    entry->GetHBitmap();
    adjust.Apply(120, 100, 100, 10, 20, 30);
    adjust.Apply(120, 100, 100, 10, 20, 30);
    adjust.Keep();
    EXPECT_EQ(adjust.GetBackup(), nullptr);
    EXPECT_EQ(functions.contrasts, (std::vector<double>{120, 120}));
    EXPECT_EQ(functions.adaptive.back(), (std::vector<int>{100, 10, 20, 30}));
    EXPECT_EQ(entry->GetBitmapWidth(), 0) << "the cached bitmap was dropped";
    const std::vector<unsigned char> after = Pixels(entry->GetHDib());
    ASSERT_EQ(after.size(), original.size());
    // Two applications add 1 each. The cast wraps as the byte itself does: 255 + 2 = 257 becomes
    // 1.
    for (size_t k = 0; k < after.size(); ++k) ASSERT_EQ(after[k], static_cast<unsigned char>(original[k] + 2)) << k;
}

// Codes follow the Windows SB_ values: 0 and 1 move a line (1), 2 and 3 a page (10), 4 and 5 go to
// the thumb, here 130 - 100 = 30. End of scroll (8) and code 6 move nothing.
TEST(ColorScroll, StepsFollowTheRequest)
{
    struct Case {
        uint32_t code;
        int step;
    } cases[] = {{0, -1}, {1, 1}, {2, -10}, {3, 10}, {4, 30}, {5, 30}, {8, 0}, {6, 0}};
    for (const Case& c : cases) EXPECT_EQ(ColorScrollStep(c.code, 100, 130), c.step) << c.code;
}

TEST(ZoomViewTest, ZoomInAndOutByTenths)
{
    ZoomView view;
    view.SetPicture(1000, 1000);
    EXPECT_FALSE(view.CanZoomOut());
    std::vector<int> widths;
    // Each step takes a tenth of the width, rounded down, off both sides: 1000 - 2 * 100 = 800,
    // and 328 - 2 * 32 = 264. The loop ends at 88, where CanZoomIn refuses.
    while (view.CanZoomIn()) {
        view.ZoomIn();
        widths.push_back(view.Visible().right - view.Visible().left);
    }
    EXPECT_EQ(widths, (std::vector<int>{800, 640, 512, 410, 328, 264, 212, 170, 136, 110, 88}));

    // Starts again from a window 100 wide in the middle. Zooming out adds a tenth on both sides:
    // 100 + 2 * 10 = 120, then 144, then 144 + 2 * 14 = 172, until the picture's edges stop it.
    view.SetVisible({450, 450, 550, 550});
    widths.clear();
    while (view.CanZoomOut()) {
        view.ZoomOut();
        widths.push_back(view.Visible().right - view.Visible().left);
    }
    ASSERT_GE(widths.size(), 4u);
    EXPECT_EQ(widths[0], 120);
    EXPECT_EQ(widths[1], 144);
    EXPECT_EQ(widths[2], 172);
    EXPECT_EQ(widths.back(), 1000);
    EXPECT_EQ(view.Visible(), (RECT{0, 0, 1000, 1000}));
}

TEST(ZoomViewTest, ScrollingStopsAtTheEndOfTheRange)
{
    ZoomView view;
    view.SetPicture(1000, 1000);
    EXPECT_FALSE(view.UpdateScrollBars());
    view.ZoomIn();
    EXPECT_TRUE(view.UpdateScrollBars()) << "the bars appear";
    EXPECT_EQ(view.RangeMax(true), 200);
    // A line is a tenth of the visible width: from 100 to 180. The next one would reach 260 but
    // stops at the range's end, 1000 - 800 = 200, and the width stays 800.
    EXPECT_TRUE(view.Scroll(true, 1, 0));
    EXPECT_EQ(view.Visible().left, 180);
    EXPECT_TRUE(view.Scroll(true, 1, 0));
    EXPECT_EQ(view.Visible().left, 200);
    EXPECT_EQ(view.Visible().right - view.Visible().left, 800);
    EXPECT_TRUE(view.Scroll(true, 2, 0)) << "a page is half the visible width";
    EXPECT_EQ(view.Visible().left, 0);
    EXPECT_TRUE(view.Scroll(false, 4, 150));
    EXPECT_EQ(view.Visible().top, 150);
    EXPECT_FALSE(view.Scroll(false, 8, 0));
    EXPECT_FALSE(view.UpdateScrollBars());
    // The result tells whether the bars came or went. One step out gives 800 + 160 = 960, still
    // narrower than the picture, so they stay; the second reaches the full 1000.
    view.ZoomOut();
    EXPECT_FALSE(view.UpdateScrollBars());
    view.ZoomOut();
    EXPECT_TRUE(view.UpdateScrollBars()) << "the bars go";
    EXPECT_EQ(view.RangeMax(true), 0);

    // The picture in a frame twice the visible size, and its aspect reduction.
    view.SetVisible({100, 0, 600, 500});
    // 500 visible units fill a frame of 1000, so the whole picture spans 1000 * 999 / 500 = 1998
    // and starts 200 to the left.
    EXPECT_EQ(view.PictureRect(1000, 1000), (RECT{-200, 0, 1798, 1998}));
    // With true the image is centred, leaving 50 on both sides; with false it stays at the top,
    // 100 wide and 50 high. An empty frame gives an empty rectangle.
    EXPECT_EQ(FitImageRect({0, 0, 200, 100}, 100, 100, true), (RECT{50, 0, 150, 100}));
    EXPECT_EQ(FitImageRect({0, 0, 100, 200}, 200, 100, false), (RECT{0, 0, 100, 50}));
    EXPECT_EQ(FitImageRect({0, 0, 0, 200}, 200, 100, false), RECT{});
}

HDIB Dib(int32_t w, int32_t h)
{
    const test_support::TempFolder dir;
    dir.Write("d.bmp", test_support::Bmp24(w, h));
    // The DIB is read into memory before the temporary folder goes out of scope. The caller owns
    // the handle and frees it.
    return Zeichna::ReadBmpFile(dir / "d.bmp");
}

TEST(DrawDibFittedTest, TheRectangleNarrowsToTheBitmap)
{
    CDC dc(std::make_unique<gdi::RecordingDevice>());
    // 400 x 300 in a square of 200 becomes 150 high with 25 above and below. 200 x 100 in 190 x
    // 170 leaves 75 of the height, so 38 is taken off at the top and at the bottom.
    struct Case {
        int32_t w, h;
        RECT in, out;
    } cases[] = {
        {400, 300, {0, 0, 200, 200}, {0, 25, 200, 175}},
        {200, 100, {1, 1, 191, 171}, {1, 39, 191, 133}},
        {100, 400, {0, 0, 200, 200}, {75, 0, 125, 200}},
    };
    for (const Case& c : cases) {
        HDIB dib = Dib(c.w, c.h);
        ASSERT_NE(dib, nullptr);
        RECT r = c.in;
        DrawDibFitted(&dc, r, dib);
        EXPECT_EQ(r, c.out) << c.w << 'x' << c.h;
        fw::GlobalFree(dib);
    }
    // Without a bitmap the rectangle must come back unchanged.
    RECT r{0, 0, 10, 10};
    DrawDibFitted(&dc, r, nullptr);
    EXPECT_EQ(r, (RECT{0, 0, 10, 10}));
}

TEST(FilePreviewTest, TheExtensionDecidesWhatIsShown)
{
    const test_support::TempFolder dir;
    // All files get the same content, so the choice can rest only on names and extensions.
    const std::string bmp = test_support::Bmp24(2, 2);
    for (const char* f : {"a.dxf", "a.jpg", "b.DXF", "models/car.X", "models/QVL.JPG", "v.XML", "v.png", "v.bmp",
                          "w.dat", "w.bmp", "n.txt", "p.PNG", "m.x"})
        dir.Write(f, bmp);
    // A drawing yields to a jpg of its own name and is otherwise shown itself. A .x model needs a
    // QVL.JPG in its folder, which m.x lacks. For v.XML both v.png and v.bmp exist, and the png
    // wins.
    struct Case {
        const char* file;
        FilePreviewChoice::Kind kind;
        const char* shown;
    } cases[] = {
        {"a.dxf", FilePreviewChoice::Picture, "a.jpg"},
        {"b.DXF", FilePreviewChoice::Drawing, "b.DXF"},
        {"models/car.X", FilePreviewChoice::Picture, "models/QVL.JPG"},
        {"m.x", FilePreviewChoice::None, ""},
        {"v.XML", FilePreviewChoice::Picture, "v.png"},
        {"w.dat", FilePreviewChoice::Picture, "w.bmp"},
        {"p.PNG", FilePreviewChoice::Picture, "p.PNG"},
        {"n.txt", FilePreviewChoice::None, ""},
        {"missing.png", FilePreviewChoice::None, ""},
    };
    for (const Case& c : cases) {
        const FilePreviewChoice choice = ChooseFilePreview(dir.Wide(c.file));
        EXPECT_EQ(choice.kind, c.kind) << c.file;
        if (*c.shown) {
            EXPECT_EQ(choice.file, dir.Wide(c.shown)) << c.file;
        }
    }
}

} // namespace
