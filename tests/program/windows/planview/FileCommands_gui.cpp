/*
 * Runs the plan view's drop, copy and paste in a real window, with the program's own services and
 * the system clipboard. The fixture installs the services, shows the view in a frame and pumps
 * events until the layout has settled. The tests then go in through the outer doors, such as the
 * drop target, the command router and the automation link, and look at the picture list or read
 * the clipboard back. The clipboard can be held by only one opener, so a test must release its
 * lock before the program needs it.
 */
#include "platform/fw/CodePage.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/AppWindowServices.h"
#include "program/core/AutomationLinks.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/planview/ui/PlanViewDropTarget.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <string>

namespace {

// The view in a frame of its own with the program's clipboard and readers.
class FileCommandWindows : public CarTest {
protected:
    FileCommandWindows() : m_savedRefresh(g_pRefreshParams)
    {
        // Only remembered here and checked in SetUp, since the fatal ASSERT macros return from the
        // function and cannot be used in a constructor.
        installed = InstallAppWindowServices();
        g_pRefreshParams = &refresh;
        g_bRasterImagesChanged = 0;
        g_ViewParams = CViewParams();
        frame = new wxFrame(nullptr, wxID_ANY, "plan view");
        wnd = CColvexViewWnd::Create(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(wnd, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        EXPECT_TRUE(ui::drive::ResizeClient(frame, wxSize(1000, 500)));
        // Twenty rounds of 20 ms give the window system about 0.4 s to deliver the resize.
        // Otherwise the tests could read a client size from before the layout.
        for (int i = 0; i < 20; ++i) {
            ui::RunPendingEvents();
            wxMilliSleep(20);
        }
    }
    ~FileCommandWindows() override
    {
        // Destroy may put off the actual deletion until events run. The pump below completes it
        // while the services and refresh parameters are still in place.
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        RemoveAppWindowServices();
        g_pRefreshParams = m_savedRefresh;
        g_bRasterImagesChanged = 0;
        g_ViewParams = CViewParams();
    }
    void SetUp() override
    {
        ASSERT_TRUE(installed);
        ASSERT_NE(wnd, nullptr);
    }
    static void PutBitmap(int w, int h)
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        // The clipboard takes ownership of the data object, so it must not be deleted here. The
        // lock ends with this function, which frees the clipboard for the command under test.
        ASSERT_TRUE(wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(wxImage(w, h)))));
    }

    ScopedTestProfile profile;
    ScopedPlanViewHooks hooks;
    CRefreshParams refresh;
    CColvexApp app;
    RasterImageList pictures;
    wxFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
    bool installed = false;
    test_support::TempFolder folder;

private:
    CRefreshParams* m_savedRefresh;
};

TEST_F(FileCommandWindows, FileDroppedOnTheViewOpens)
{
    RegisterPlanViewDropTarget(*wnd);
    auto* target = dynamic_cast<PlanViewDropTarget*>(wnd->GetDropTarget());
    ASSERT_NE(target, nullptr);
    const wxSize client = wnd->GetClientSize();
    const int x = client.x / 2, y = client.y / 2;

    EXPECT_EQ(target->OnDragOver(x, y, wxDragCopy), wxDragCopy);
    g_nCars = 1;
    MakeCar(g_Cars[0]);
    // At x = 0.5 the car still covers the origin, which the middle of the client shows, so the
    // effect changes from copy to link.
    g_Cars[0].GetDynParams().SetPos(0.5, 0.0, 0.0);
    EXPECT_EQ(target->OnDragOver(x, y, wxDragCopy), wxDragLink);
    // The car is taken away again so that the file lands on the empty plan and is opened as a
    // background picture.
    g_nCars = 0;

    folder.Write("site.bmp", test_support::Bmp24(8, 4));
    wxArrayString files;
    files.Add(wxString(folder.Wide("site.bmp")));
    EXPECT_TRUE(target->OnDropFiles(x, y, files));
    ASSERT_EQ(g_pRasterImages->GetCount(), 1);
    EXPECT_EQ(g_pRasterImages->GetHead()->m_strFileName, folder.Wide("site.bmp"));
}

TEST_F(FileCommandWindows, CopyLeavesTheSceneAsSvgAndAsBitmap)
{
    PutBitmap(3, 3); // emptied first: nothing of it is left
    // As the menu, Ctrl+C and the automation's copy send it.
    ui::CommandRouter::Instance().RouteNow(480);
    // Opened only after the command has run, as the command needs the clipboard for itself.
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    const wxDataFormat svgFormat{wxString("image/svg+xml")};
    ASSERT_TRUE(wxTheClipboard->IsSupported(svgFormat));
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxCustomDataObject svg(svgFormat);
    ASSERT_TRUE(wxTheClipboard->GetData(svg));
    // Built from pointer and size, because clipboard data need not end in a zero byte.
    const std::string text(static_cast<const char*>(svg.GetData()), svg.GetSize());
    const wxSize client = wnd->GetClientSize();
    // Uses the size the window really got. The division drops the fraction: 1000 by 500 gives
    // 1500.
    const std::string box = "viewBox=\"0 0 3000 " + std::to_string(client.y * 3000 / client.x) + "\"";
    EXPECT_NE(text.find(box), std::string::npos) << text.substr(0, 300);
    wxBitmapDataObject bitmap;
    ASSERT_TRUE(wxTheClipboard->GetData(bitmap));
    EXPECT_EQ(bitmap.GetBitmap().GetWidth(), client.x);
}

TEST_F(FileCommandWindows, PasteTakesTheClipboardBitmap)
{
    PutBitmap(40, 20);
    ViewCmdUI ui;
    // Starts disabled, so the enabled state can only come from the handler seeing the bitmap.
    ui.enabled = false;
    ASSERT_TRUE(wnd->View().OnUpdateCommand(8110, ui));
    EXPECT_TRUE(ui.enabled);
    ASSERT_TRUE(wnd->View().OnCommand(8110));
    ASSERT_EQ(g_pRasterImages->GetCount(), 1);
    RECT r{};
    g_pRasterImages->GetHead()->GetBitmapRect(&r);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(g_bRasterImagesChanged, 1);
}

TEST_F(FileCommandWindows, AutomationReplacesThePicturesFromTheClipboard)
{
    const std::string file = test_support::Bmp24(4, 2);
    folder.Write("a.bmp", file);
    // Two pictures are loaded so that the single one left afterwards, 30 wide and not 4, shows
    // that the old ones were replaced and not merely added to.
    ASSERT_NE(g_pRasterImages->AddFromFile(folder.Wide("a.bmp")), nullptr);
    ASSERT_NE(g_pRasterImages->AddFromFile(folder.Wide("a.bmp")), nullptr);
    PutBitmap(30, 10);
    EXPECT_TRUE(Dde().ReplaceBackgroundFromClipboard(true));
    ASSERT_EQ(g_pRasterImages->GetCount(), 1);
    RECT r{};
    g_pRasterImages->GetHead()->GetBitmapRect(&r);
    EXPECT_EQ(r.right - r.left, 30);

    {
        // The inner block closes the clipboard again before the automation call has to open it.
        wxClipboardLocker lock;
        wxTheClipboard->Clear();
    }
    EXPECT_TRUE(Dde().ReplaceBackgroundFromClipboard(false)) << "the clipboard opened";
    EXPECT_EQ(g_pRasterImages->GetCount(), 0) << "no bitmap: no picture is left";
}

} // namespace
