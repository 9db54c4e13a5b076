// The photograph's zoom and colour dialogs in the 3D window.
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/fw/GlobalMemory.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/core/PictureFunctions.h"
#include "program/windows/view3d/ui/PhotoZoomDlg.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/TextureEntry.h"

#include <wx/button.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace view3d_test;

// Picture functions that copy and record what they were given.
struct RecordingPictures : PictureFunctions {
    // Makes a true copy in a new movable block, so the copy has its own handle and a test can tell
    // by the handle alone which picture was changed.
    HDIB CopyDIB(HDIB picture) override
    {
        const size_t size = fw::GlobalSize(picture);
        HDIB copy = fw::GlobalAlloc(fw::GMEM_MOVEABLE, size);
        fw::GlobalLockScope from(picture), to(copy);
        std::memcpy(to.get(), from.get(), size);
        return copy;
    }
    void SetHLSValues(HDIB picture, double h, double l, double s) override
    {
        changed = picture;
        hls = {h, l, s};
    }
    void SetContrastAndBrithness(HDIB picture, double, double) override { changed = picture; }
    void SetAdaptivBrithness(HDIB picture, double, uint8_t, uint8_t, uint8_t) override { changed = picture; }

    HDIB changed = nullptr;
    std::array<double, 3> hls{};
};

class View3DPhotoDialogs : public View3DWindowTest {
protected:
    // ASSERT macros cannot be used in a constructor, so a missing window ends the setup early and
    // the tests assert the window themselves. The recording functions are not installed in that
    // case.
    View3DPhotoDialogs()
    {
        Settle();
        dir.Write("grey.png", test_support::Png(40, 30, false, [](uint32_t, uint32_t) { return 0xFF808080u; }));
        window = Window();
        if (!window) return;
        window->Record().m_strPhotoFile = dir.Wide("grey.png");
        window->LoadTexture();
        // Set after the load so that the tests start from a known rectangle, 0.024 wide and 0.012
        // high. The top is greater than the bottom because y points up.
        window->m_PhotoRect = Zeichna::fRect(-0.01f, 0.008f, 0.014f, -0.004f);
        SetPictureFunctions(&pictures);
    }
    // The registered pointer leads to a member, so it is withdrawn here, before the members are
    // destroyed.
    ~View3DPhotoDialogs() override { SetPictureFunctions(nullptr); }

    RecordingPictures pictures;
    C3DWindow* window = nullptr;
    test_support::TempFolder dir;
};

// Typed factors are taken on OK; the photo is scaled about its top-left
// corner, and a factor out of range keeps the dialog open and the photo as it is.
TEST_F(View3DPhotoDialogs, ZoomScalesThePhotoAboutItsTopLeftCorner)
{
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetPhoto(), nullptr);
    struct Case {
        const char* typed;
        bool closes;
        float right, bottom;
    };
    // Left and top stay and the other edges follow from the size: 0.5 gives right = -0.01 + 0.024
    // * 0.5 = 0.002 and bottom = 0.008 - 0.012 * 0.5 = 0.002. The refused 7 expects the starting
    // rectangle.
    const Case cases[] = {
        {"0.5", true, 0.002f, 0.002f},  // half the width and height
        {"7", false, 0.014f, -0.004f},  // above 500 %: refused
        {"2,0", true, 0.038f, -0.016f}, // a decimal comma
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Put back for each case; otherwise 2,0 would double a photo already halved by 0.5.
        window->m_PhotoRect = Zeichna::fRect(-0.01f, 0.008f, 0.014f, -0.004f);
        bool stayedOpen = false;
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.Show();
            ui::RunPendingEvents();
            wxWindow* edit = ui::FindControl(&d, CPhotoZoomDlg::IDC_ZOOM_EDIT);
            // Expected at each opening, also after 0.5 was accepted, so the dialog starts at 100 %
            // and does not resume the last factor.
            EXPECT_EQ(ui::FindControlAs<wxScrollBar>(&d, CPhotoZoomDlg::IDC_ZOOM_BAR)->GetThumbPosition(), 100);
            ui::drive::TypeOver(edit, c.typed);
            ui::drive::Click(d.FindWindow(wxID_OK));
            ui::RunPendingEvents();
            stayedOpen = d.IsShown();
            if (stayedOpen) d.Hide();
            return d.GetReturnCode();
        });
        window->OnCommand(C3DWindow::ID_PHOTO_ZOOM);
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(stayedOpen, !c.closes);
        const Zeichna::fRect& r = window->m_PhotoRect;
        EXPECT_FLOAT_EQ(r.left, -0.01f);
        EXPECT_FLOAT_EQ(r.top, 0.008f);
        EXPECT_NEAR(r.right, c.right, 1e-6);
        EXPECT_NEAR(r.bottom, c.bottom, 1e-6);
    }
}

// The scroll bar's steps are kept within 10 to 500 % and shown in the edit.
TEST_F(View3DPhotoDialogs, TheZoomBarStepsWithinItsRange)
{
    ASSERT_NE(window, nullptr);
    std::wstring shown;
    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        d.Show();
        ui::RunPendingEvents();
        auto* bar = ui::FindControlAs<wxScrollBar>(&d, CPhotoZoomDlg::IDC_ZOOM_BAR);
        // The first event goes to the upper end, 500. The line down would pass it and is held
        // there, and the page up then takes off 10, giving 490. Each event carries the thumb
        // position left by the one before.
        for (const wxEventType type : {wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP}) {
            wxScrollEvent event(type, bar->GetId(), bar->GetThumbPosition(), wxHORIZONTAL);
            event.SetEventObject(bar);
            bar->GetEventHandler()->ProcessEvent(event);
        }
        shown = ui::FindControlAs<wxTextCtrl>(&d, CPhotoZoomDlg::IDC_ZOOM_EDIT)->GetValue().ToStdWstring();
        ui::drive::Click(d.FindWindow(wxID_OK));
        return d.GetReturnCode();
    });
    window->OnCommand(C3DWindow::ID_PHOTO_ZOOM);
    EXPECT_EQ(CPhotoZoomDlg::s_fZoom, 490.0f) << "500, kept at 500, then a page back";
    // The zoom is kept in percent but shown as a factor: 490 / 100 with two decimals, padded to
    // six characters.
    EXPECT_EQ(shown, L"  4.90");
    EXPECT_NEAR(window->m_PhotoRect.right, -0.01f + 0.024f * 4.9f, 1e-6);
}

// Both colour dialogs work on the photograph's picture.
TEST_F(View3DPhotoDialogs, TheColourDialogsChangeThePhoto)
{
    ASSERT_NE(window, nullptr);
    Zeichna::CTextureEntry* photo = window->GetPhoto();
    ASSERT_NE(photo, nullptr);
    const HDIB before = photo->GetHDib();

    ui::ScopedModalAnswer answer([&](wxDialog& d) {
        // Any other dialog is cancelled. The cast to int gives both returns of the lambda the same
        // type, which its deduced return type needs.
        auto* hls = dynamic_cast<CHlsColorDlg*>(&d);
        if (!hls) return int(wxID_CANCEL);
        d.Show();
        ui::RunPendingEvents();
        EXPECT_FALSE(static_cast<wxWindow*>(wnd)->IsEnabled()) << "the plan view waits";
        auto* bar = ui::FindControlAs<wxScrollBar>(&d, IDC_HLS_LIGHTNESS);
        // Moving the thumb from code raises no scroll event, so the release event a user would
        // cause is sent by hand.
        bar->SetThumbPosition(150);
        wxScrollEvent event(wxEVT_SCROLL_THUMBRELEASE, bar->GetId(), 150, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
        hls->Preview();
        ui::drive::Click(d.FindWindow(wxID_OK));
        return d.GetReturnCode();
    });
    window->OnCommand(C3DWindow::ID_PHOTO_COLORS);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_TRUE(static_cast<wxWindow*>(wnd)->IsEnabled());
    EXPECT_NE(photo->GetHDib(), before) << "the lighter picture replaced the photo's";
    // The picture that was changed is the very one the photo now holds, so the new values went
    // into the copy and not into the handle the photo had before.
    EXPECT_EQ(pictures.changed, photo->GetHDib());
    EXPECT_EQ(pictures.hls[1], 150.0);

    // The contrast dialog is modeless and opens once.
    window->OnCommand(C3DWindow::ID_PHOTO_CONTRAST);
    ConBriColorDlgProc* contrast = g_hwndConBriColorDlg;
    ASSERT_NE(contrast, nullptr);
    window->OnCommand(C3DWindow::ID_PHOTO_CONTRAST);
    EXPECT_EQ(g_hwndConBriColorDlg, contrast);
    // Cleared so that the check below can pass only through this preview, not through the handle
    // left by the HLS dialog.
    pictures.changed = nullptr;
    contrast->Preview();
    EXPECT_EQ(pictures.changed, photo->GetHDib());
    contrast->OnCancel();
    ui::RunPendingEvents();
}

} // namespace
