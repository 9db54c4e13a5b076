/*
 * Drives the picture windows through real wx windows: the zoom window, the colour dialog and the
 * small bitmap preview. The fixture installs a profile, picture functions and a clipboard service
 * of its own, and the windows reach these through program-wide setters. Tests send command ids and
 * scroll requests straight to the window methods, then read back the view, the controls or what
 * the services recorded. Calls to wxYield let wx handle pending events, such as delayed deletion,
 * before the next check.
 */
#include "program/windows/planview/ui/BmpPreview.h"
#include "program/windows/planview/ui/ConBriColorDlg.h"
#include "program/windows/planview/ui/ZoomDlg.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/app/ToolWindows.h"
#include "program/core/PictureFunctions.h"
#include "rastex/Dib.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>

#include <cstring>
#include <vector>

namespace {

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
    // Only records the value and leaves the bits alone; the tests here look at when an adjustment
    // is applied, not at its effect.
    void SetContrastAndBrithness(HDIB, double contrast, double) override { contrasts.push_back(contrast); }
    void SetAdaptivBrithness(HDIB, double, uint8_t, uint8_t, uint8_t) override {}
    int copies = 0;
    std::vector<double> contrasts;
};

class RecordingClipboard : public ClipboardPictureService {
public:
    ClipboardResult SetDib(void*, const void* dib, size_t) override
    {
        BITMAPINFOHEADER h;
        // Copies the header out instead of casting the untyped pointer, so the alignment of the
        // memory doesn't matter. The width is enough to recognise the picture.
        std::memcpy(&h, dib, sizeof h);
        width = h.biWidth;
        return answer;
    }
    ClipboardResult answer = ClipboardResult::Done;
    int32_t width = 0;
};

class PictureWindows : public ::testing::Test {
protected:
    PictureWindows() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        fw::SetAppProfile(&profile);
        SetPictureFunctions(&functions);
        SetClipboardPictureService(&clipboard);
        dir.Write("big.bmp", test_support::Bmp24(1000, 1000));
        picture = new Zeichna::CTextureEntry(dir.Wide("big.bmp"), false);
    }
    ~PictureWindows() override
    {
        // The zoom windows close before their parent, and wxYield lets the delayed deletion
        // happen. Only then are the services unset, so closing windows still find them.
        CZoomDlg::CloseAll();
        parent->Destroy();
        wxYield();
        SetClipboardPictureService(nullptr);
        SetPictureFunctions(nullptr);
        fw::SetAppProfile(nullptr);
    }
    CZoomDlg* Open()
    {
        // Made with new because wx deletes the window itself once it is closed; a test must not
        // use the pointer after that.
        auto* w = new CZoomDlg(picture.get(), L"photo", parent);
        w->Show();
        wxYield();
        return w;
    }
    static int Count()
    {
        int n = 0;
        // Walks the list that the open windows form among themselves, so a closed window has to
        // unlink itself to drop out of the count.
        for (CZoomDlg* w = CZoomDlg::GetFirst(); w; w = w->GetNext()) ++n;
        return n;
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder dir;
    AddingPictures functions;
    RecordingClipboard clipboard;
    wxFrame* parent;
    util::ref_ptr<Zeichna::CTextureEntry> picture;
};

TEST_F(PictureWindows, ZoomAndScrollTheVisiblePart)
{
    const int64_t refs = picture->GetRefCount();
    CZoomDlg* w = Open();
    // An open window holds one reference of its own to the picture.
    EXPECT_EQ(picture->GetRefCount(), refs + 1);
    EXPECT_FALSE(w->IsCommandEnabled(CZoomDlg::ID_ZOOM_OUT));
    std::vector<int> widths;
    while (w->IsCommandEnabled(CZoomDlg::ID_ZOOM_IN)) {
        w->OnCommandId(CZoomDlg::ID_ZOOM_IN);
        widths.push_back(w->View().Visible().right - w->View().Visible().left);
    }
    EXPECT_EQ(widths.size(), 11u);
    EXPECT_EQ(widths.back(), 88);

    // Sets the visible part directly, past the commands, so the repaint and UpdateScrollBars are
    // needed before the scroll range fits it. A line is then 80: 100 to 180, and the next stops at
    // 1000 - 800 = 200.
    w->View().SetVisible({100, 100, 900, 900});
    w->GetFrame()->Refresh();
    w->GetFrame()->Update();
    wxYield();
    w->View().UpdateScrollBars();
    w->OnScrollRequest(true, 1, 0);
    EXPECT_EQ(w->View().Visible().left, 180);
    w->OnScrollRequest(true, 1, 0);
    EXPECT_EQ(w->View().Visible().left, 200);
    EXPECT_EQ(w->View().RangeMax(true), 200);
    EXPECT_EQ(w->GetScrollBar(true)->GetThumbPosition(), 200);
}

TEST_F(PictureWindows, CopyAndCloseEveryWindow)
{
    CZoomDlg* w = Open();
    w->OnCommandId(CZoomDlg::ID_COPY);
    EXPECT_EQ(clipboard.width, 1000);
    EXPECT_TRUE(messages.service.shown.empty());
    // The service answers with a failure from here on; the two kinds must give two different
    // messages, in this order, while the successful copy above gave none.
    clipboard.answer = ClipboardResult::CannotOpen;
    w->OnCommandId(CZoomDlg::ID_COPY);
    clipboard.answer = ClipboardResult::CannotSet;
    w->OnCommandId(CZoomDlg::ID_COPY);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"Cannot open the Clipboard");
    EXPECT_EQ(messages.service.shown[1].text, L"Unable to set Clipboard data");

    CZoomDlg* second = Open();
    Open();
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(ToolWindows().All(ToolSlot::Magnifier).size(), 3u);
    // Sent to one window, the command closes all three. None of the pointers may be used after the
    // wxYield.
    second->OnCommandId(CZoomDlg::ID_CLOSE_ALL);
    wxYield();
    EXPECT_EQ(Count(), 0);

    Open();
    Open();
    CloseToolWindows();
    wxYield();
    EXPECT_EQ(Count(), 0);
}

TEST_F(PictureWindows, TheColourDialogAppliesAtTheEndOfAScroll)
{
    CConBriColorDlg dlg(picture.get(), parent);
    dlg.Show();
    wxYield();
    // The lambda ends the lock as soon as the bytes are copied, before the dialog works on the
    // picture. 64 bytes cover the 40-byte header and the first 24 bytes of pixels.
    const std::vector<unsigned char> before = [&] {
        fw::GlobalLockScope lock(picture->GetHDib());
        return std::vector<unsigned char>(lock.bytes(), lock.bytes() + 64);
    }();
    dlg.OnScrollRequest(CConBriColorDlg::IDC_CONTRAST, 5, 150); // dragging
    EXPECT_TRUE(functions.contrasts.empty());
    // Code 4 sets the position to 101, replacing the 150 of the drag. After the end code 8 exactly
    // one contrast call has been made, with 101, and a backup exists for OnCancel to put back.
    dlg.OnScrollRequest(CConBriColorDlg::IDC_CONTRAST, 4, 101);
    EXPECT_EQ(dlg.GetContrast(), 101);
    EXPECT_EQ(ui::FindControl(&dlg, CConBriColorDlg::IDC_CONTRAST_TEXT)->GetLabel(), "101");
    dlg.OnScrollRequest(CConBriColorDlg::IDC_CONTRAST, 8, 0);
    EXPECT_EQ(functions.contrasts, std::vector<double>{101});
    EXPECT_NE(dlg.GetBackup(), nullptr);
    dlg.OnCancel();
    EXPECT_EQ(dlg.GetBackup(), nullptr);
    fw::GlobalLockScope lock(picture->GetHDib());
    EXPECT_EQ(std::vector<unsigned char>(lock.bytes(), lock.bytes() + 64), before);
}

TEST_F(PictureWindows, ThePreviewNamesWhatItShows)
{
    // A child window, deleted by wx together with parent.
    auto* preview = new CBmpPreview(parent, 1281, wxSize(192, 172));
    preview->SetPath(dir.Wide("big.bmp"));
    EXPECT_TRUE(preview->HasPicture());
    // A path that can't be loaded must also clear the picture shown before.
    preview->SetPath(dir.Wide("missing.bmp"));
    EXPECT_FALSE(preview->HasPicture());
}

} // namespace
