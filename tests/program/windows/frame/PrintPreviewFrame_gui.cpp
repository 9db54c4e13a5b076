/*
 * Opens real preview windows and works their controls and mouse handlers. The fixture supplies
 * fixed screen and printer measures, a plan view and refresh parameters, and Open() picks the
 * window by the kind of print. Scale and pan act on the global view parameters while the window is
 * open, and closing it has to put them back. Window events are queued, so the tests run the
 * pending ones before they look at the result.
 */
#include "platform/fw/DeviceMetrics.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/frame/ui/PrintPreviewFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

namespace {

class PreviewWindow : public AppTest, public ColvexViewFixture {
protected:
    PreviewWindow() : metrics(fw::DeviceCaps::FromPixels(1280, 1024))
    {
        // Printer pages of 200 x 287 mm at 600 dpi.
        metrics.metrics.printer = fw::DeviceCaps{4724, 6780, 200, 287, 600, 600};
        m_saved = g_pRefreshParams;
        g_pRefreshParams = &m_refresh;
        SetThePlanView(&*view);
        g_ViewParams.zoom = 2;
        g_ViewParams.centre = Tensa::Vector2f(10, 20);
    }
    ~PreviewWindow() override
    {
        // Destroying a frame is only completed when events are processed, so they run while the
        // plan view and the refresh parameters are still installed. The weak reference is empty if
        // a test has already closed the window.
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        SetThePlanView(nullptr);
        g_pRefreshParams = m_saved;
    }
    CMyPreviewView* Open(int kind)
    {
        frame = CMyPreviewView::Open(nullptr, kind, new LayoutPrintout(kind, 1, 1), new LayoutPrintout(kind, 1, 1));
        ui::RunPendingEvents();
        // The result is null if the window is a plain wxPreviewFrame; the frame member still holds
        // it then.
        return dynamic_cast<CMyPreviewView*>(frame.get());
    }

    fw::ScopedDeviceMetrics metrics;
    CRefreshParams m_refresh;
    CRefreshParams* m_saved = nullptr;
    wxWeakRef<wxPreviewFrame> frame;
};

TEST_F(PreviewWindow, ScaleAndPanApplyWhileOpenAndAreUndoneOnClosing)
{
    CMyPreviewView* preview = Open(kPrintPlanView);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetScaleEdit(), nullptr);
    EXPECT_EQ(preview->GetScaleEdit()->GetValue(), "200");
    EXPECT_TRUE(preview->GetScaleEdit()->IsEnabled());
    EXPECT_TRUE(preview->GetMoveBox()->IsEnabled());

    // A drag across the whole previewed page width, to the right.
    const RECT page = preview->PageRect();
    ASSERT_GT(page.right - page.left, 10);
    EXPECT_FALSE(preview->OnCanvasLeftDown(POINT{page.left, page.top})); // move mode off
    preview->ToggleMoveMode();
    EXPECT_TRUE(preview->GetMoveBox()->GetValue());
    ASSERT_TRUE(preview->OnCanvasLeftDown(POINT{page.left, page.top}));
    preview->OnCanvasMouseMove(POINT{page.left + 20, page.top});
    ASSERT_TRUE(preview->OnCanvasLeftUp(POINT{page.right, page.top}));
    // The full page width is 200 mm, or 40 m at 1:200. Dragging the paper to the right moves the
    // section to the left, from 10 to -30.
    EXPECT_NEAR(g_ViewParams.centre.x, 10 - 40, 1e-3);

    // Both entries are out of range and end at the limits of the zoom: 0 gives the largest,
    // 400000, and 5000000 the smallest, 0.001.
    preview->GetScaleEdit()->SetValue("0");
    preview->ApplyScale();
    EXPECT_DOUBLE_EQ(g_ViewParams.zoom, 400000);
    preview->GetScaleEdit()->SetValue("5000000");
    preview->ApplyScale();
    EXPECT_DOUBLE_EQ(g_ViewParams.zoom, 0.001);

    preview->Close(true);
    ui::RunPendingEvents();
    // The weak reference turns empty only once the window is really gone, which needs the events
    // run above.
    EXPECT_FALSE(frame);
    EXPECT_EQ(g_ViewParams.zoom, 2);
    EXPECT_EQ(g_ViewParams.centre.x, 10);
    EXPECT_EQ(g_ViewParams.centre.y, 20);
}

TEST_F(PreviewWindow, DiagramPrintsHaveNoScaleButAMoveButton)
{
    CMyPreviewView* preview = Open(kPrintDiagrams);
    ASSERT_NE(preview, nullptr);
    // There is no scale field to query for this kind, so callers must check the pointer. Move mode
    // is shown by a toggle button here instead of the check box of the plan view.
    EXPECT_EQ(preview->GetScaleEdit(), nullptr);
    ASSERT_NE(preview->GetMoveButton(), nullptr);
    EXPECT_FALSE(preview->State().ScaleEnabled());
    preview->ToggleMoveMode();
    EXPECT_TRUE(preview->GetMoveButton()->GetValue());
}

TEST_F(PreviewWindow, OtherKindsGetThePlainPreview)
{
    // The returned pointer is null for this kind, so the test looks at the frame member.
    Open(kPrint3DView);
    ASSERT_TRUE(frame);
    EXPECT_EQ(dynamic_cast<CMyPreviewView*>(frame.get()), nullptr);
}

} // namespace
