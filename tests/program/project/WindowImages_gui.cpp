/*
 * Captures a real frame from the screen and compares the images with the window. The saved PNG and
 * the DIB have its outer size, the clipboard bitmap the size of its client area. The fixture
 * therefore needs a display and has to process events before the first capture. The test frees the
 * DIBs it is given.
 */
#include "program/windows/project/WindowImages.h"

#include "platform/fw/MessageService.h"
#include "program/project/ImageFiles.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/PictureDib.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <png.h>

namespace {

class WindowImages : public ::testing::Test {
protected:
    WindowImages()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "capture", wxPoint(40, 40), wxSize(200, 100));
        frame->SetBackgroundColour(*wxRED);
        frame->Show();
        frame->SetSize(200, 100);
        // Twenty rounds of 10 ms give the window at least 200 ms to be placed and painted.
        for (int i = 0; i < 20; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
    }
    ~WindowImages() override
    {
        frame->Destroy();
        // Destroy only queues the frame for deletion; the yield lets it happen before the next
        // test.
        wxYield();
    }

    wxFrame* frame = nullptr;
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
};

TEST_F(WindowImages, SavedWindowImagesHaveTheWindowsOuterSize)
{
    ASSERT_EQ(frame->GetSize(), wxSize(200, 100));
    SaveWindowImage(frame, dir.Wide("window.png"));
    png_image image{};
    // libpng refuses a png_image whose version is not set.
    image.version = PNG_IMAGE_VERSION;
    const std::string file = (dir / "window.png").string();
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
    EXPECT_EQ(image.width, 200u);
    EXPECT_EQ(image.height, 100u);
    png_image_free(&image);

    HDIB dib = CaptureWindowDIB(frame);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(Zeichna::GetDibWidth(dib), 200);
    EXPECT_EQ(Zeichna::GetDibHeight(dib), 100);
    EXPECT_EQ(GetDIBBitPerPixel(dib), 24u);
    fw::GlobalFree(dib);

    // Equal left and right edges, or a right edge before the left, give no image and no message.
    EXPECT_EQ(CaptureScreenRect(RECT{10, 10, 10, 50}), nullptr);
    EXPECT_EQ(CaptureScreenRectDIB(RECT{10, 10, 5, 50}), nullptr);
    HDIB corner = CaptureScreenRectDIB(RECT{-5, -5, 20, 10});
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(Zeichna::GetDibWidth(corner), 20); // left and top raised to 0
    EXPECT_EQ(Zeichna::GetDibHeight(corner), 10);
    fw::GlobalFree(corner);
    EXPECT_EQ(CreateScreenPalette(), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(WindowImages, TheClipboardGetsABitmapOfTheClientArea)
{
    CopyWindowToClipboard(frame);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    // Checked only after Close, so that a failure does not leave the clipboard open.
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetSize(), frame->GetClientSize());
}

} // namespace
