// The plan view painting through its own render window.
#include "platform/d3d/GLDevice.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/CameraMarker.h"
#include "program/windows/planview/DisplayLinks.h"
#include "program/windows/planview/PlanViewDirect3D.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/project/ProjectLinks.h"
#include "program/scene/Viewport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using namespace view3d_test;

// Serves as the blank background colour and as the mask that keeps the three colour bytes of a
// pixel, so a differing top byte can't upset a comparison.
constexpr uint32_t kWhite = 0xFFFFFF;

// The drawing device on EGL, made before the engine that the 3D window starts.
struct OnOpenGL {
    d3d::ScopedGLDirect3D gl;
};

// Base classes are built in the order listed and destroyed in reverse, so the device exists before
// the window does and outlasts it. Swapping the two bases would break that.
class PlanViewDirect3DTest : public OnOpenGL, public View3DWindowTest {
protected:
    // The setting goes to the base constructor as a callback, since this body runs only after the
    // base is complete.
    PlanViewDirect3DTest() : View3DWindowTest([this] { profile.WriteInt(L"REFRESH", L"USEDIRECTX", 1); })
    {
        m_refresh.m_RefreshMode = 0x10; // the drawing alone
        m_refresh.m_bShowGrid = 0;
        // A sloping line, so that neighbouring columns meet it at different rows and a shifted or
        // mirrored picture shows up.
        const Tensa::Vector3f line[2] = {{-10, -5, 0}, {10, 5, 0}};
        SceneDrawing().AddEntityImpl(new Zeichna::CDxfLine(line, 2, false), false);
        Settle();
    }
    // The drawing is shared by the whole program; without this the line would still be there in
    // the next test.
    ~PlanViewDirect3DTest() override { SceneDrawing().ClearAll(); }

    CColvexView& View() { return wnd->View(); }
    void Paint()
    {
        // Invalidating only asks for a repaint. Settle lets it happen, so pixels read afterwards
        // belong to the new frame.
        View().Invalidate(true);
        Settle();
    }
    POINT Client() const { return wnd->ClientSize(); }
    // The shown pixels, row by row.
    std::vector<uint32_t> Shown() const
    {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < Client().y; ++y)
            for (int32_t x = 0; x < Client().x; ++x) pixels.push_back(wnd->PixelAt(POINT{x, y}) & kWhite);
        return pixels;
    }
    // The first drawn row of each tenth column, -1 where the column is blank.
    std::vector<int32_t> LineRows() const
    {
        std::vector<int32_t> rows;
        // Samples columns 5, 15, 25 and so on. The inner loop stops at the first pixel that isn't
        // white, counted from the top.
        for (int32_t x = 5; x < Client().x; x += 10) {
            int32_t found = -1;
            for (int32_t y = 0; y < Client().y && found < 0; ++y)
                if ((wnd->PixelAt(POINT{x, y}) & kWhite) != kWhite) found = y;
            rows.push_back(found);
        }
        return rows;
    }
    // The back buffer as the feedback's dc sees it.
    std::vector<uint32_t> BackBuffer()
    {
        std::vector<uint32_t> pixels;
        CDC* dc = View().GetViewport().GetDC();
        // Without a dc the result is empty, which the callers notice when they compare it with the
        // shown pixels. A dc that was obtained must be released before the next drawing.
        if (!dc) return pixels;
        for (int32_t y = 0; y < Client().y; ++y)
            for (int32_t x = 0; x < Client().x; ++x) pixels.push_back(dc->GetPixel(x, y) & kWhite);
        View().GetViewport().ReleaseDC(dc);
        return pixels;
    }
};

TEST_F(PlanViewDirect3DTest, ALineOfTheDrawingLiesWhereGdiDrawsIt)
{
    ASSERT_NE(wnd, nullptr);
    PlanViewDirect3D* d3d = View().Direct3D();
    ASSERT_NE(d3d, nullptr) << "the 3D window made the engine";
    EXPECT_EQ(d3d->Window().GetPriority(), 1000u);
    EXPECT_TRUE(d3d->Window().m_bLockableBackBuffer);
    EXPECT_EQ(d3d->EngineViewport()->m_nBackground, 0xffffffu);
    EXPECT_EQ(d3d->Window().GetRect().right, Client().x);

    Paint();
    // The swap chain is checked after Paint, because the device objects are made with the first
    // frame and not with the window.
    ASSERT_NE(d3d->Window().GetSwapChain(), nullptr) << "the frame made the device objects";
    const std::vector<int32_t> direct3D = LineRows();
    // The same window now paints the same drawing through GDI, which gives the rows to compare
    // with. The flag is set back afterwards.
    View().m_bDirectX = 0;
    Paint();
    const std::vector<int32_t> gdi = LineRows();
    View().m_bDirectX = 1;

    ASSERT_EQ(direct3D.size(), gdi.size());
    int drawn = 0;
    for (size_t i = 0; i < gdi.size(); ++i) {
        SCOPED_TRACE(i);
        // Both ways must leave the same columns blank; only columns drawn by both can be compared
        // by row.
        EXPECT_EQ(direct3D[i] < 0, gdi[i] < 0);
        if (gdi[i] < 0 || direct3D[i] < 0) continue;
        // The two rasterisers may round a sloping line differently, so one row of difference is
        // allowed.
        EXPECT_LE(std::abs(direct3D[i] - gdi[i]), 1);
        ++drawn;
    }
    // Guards against a comparison that passes because hardly any column was drawn.
    EXPECT_GT(drawn, 10) << "the line crosses the view";
}

// Feedback inverts the back buffer exactly and shows at once; the second
// stroke restores both the buffer and the picture.
TEST_F(PlanViewDirect3DTest, ARubberBandDrawnTwiceLeavesTheBackBufferAsItWas)
{
    ASSERT_NE(View().Direct3D(), nullptr);
    Paint();
    const std::vector<uint32_t> buffer = BackBuffer();
    const std::vector<uint32_t> shown = Shown();
    ASSERT_EQ(buffer.size(), shown.size());
    EXPECT_EQ(buffer, shown) << "the presented frame is the back buffer";

    // One stroke of the rubber band, drawn as the feedback does it: take the dc, draw, release it,
    // then let pending events bring the result to the window. A failed ASSERT leaves only this
    // lambda, not the test.
    const auto band = [&] {
        CDC* dc = View().GetViewport().GetDC();
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(View().Direct3D()->OwnsDC(dc));
        // R2_NOT inverts what is already there, whatever the pen: white 0xFFFFFF turns to 0 and a
        // second pass turns it back. This works only if both strokes cover the same pixels.
        dc->SetROP2(gdi::R2_NOT);
        dc->MoveTo(10, 10);
        dc->LineTo(Client().x - 10, Client().y - 10);
        View().GetViewport().ReleaseDC(dc);
        ui::RunPendingEvents();
    };
    band();
    const std::vector<uint32_t> once = BackBuffer();
    EXPECT_NE(once, buffer);
    EXPECT_EQ(Shown(), once) << "shown at once";
    band();
    EXPECT_EQ(BackBuffer(), buffer);
    EXPECT_EQ(Shown(), shown);

    // A new frame covers a band left standing; the feedback then starts from that frame.
    band();
    Paint();
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(BackBuffer(), buffer);
}

TEST_F(PlanViewDirect3DTest, TheCameraMarkerDrawnTwiceLeavesThePixels)
{
    ASSERT_NE(View().Direct3D(), nullptr);
    Paint();
    const std::vector<uint32_t> buffer = BackBuffer();
    CameraMarkerPose pose;
    // Placed at the centre of the view, so that the marker falls inside the window and changes
    // pixels that can be read back.
    pose.eyeX = View().Params().centre.x;
    pose.eyeY = View().Params().centre.y;
    pose.phiX = 30;
    View().DrawCameraMarker(pose);
    ui::RunPendingEvents();
    const std::vector<uint32_t> once = BackBuffer();
    EXPECT_NE(once, buffer);
    EXPECT_EQ(Shown(), once);
    // The same pose again covers the same pixels, which takes the marker away. A changed pose
    // would leave the first marker standing.
    View().DrawCameraMarker(pose);
    ui::RunPendingEvents();
    EXPECT_EQ(BackBuffer(), buffer);
    EXPECT_EQ(Shown(), buffer);
}

TEST_F(PlanViewDirect3DTest, PrintingAndTheDxfExportDrawThroughGdi)
{
    PlanViewDirect3D* d3d = View().Direct3D();
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(&View().GetDrawContext(nullptr), &d3d->Context());
    // The second argument makes the recording device count as a printer, which the next line
    // confirms. A printing dc must get the GDI context even while the view uses Direct3D.
    CDC printer(std::make_unique<gdi::RecordingDevice>(fw::DeviceMetrics().Screen(), true));
    ASSERT_TRUE(printer.IsPrinting());
    EXPECT_EQ(&View().GetDrawContext(&printer), &View().GdiContext());

    // The pictures are the first layer drawn: they tell the context the scene took.
    struct ContextSpy : PlanViewSceneLink {
        void DrawRasterImages(Zeichna::DrawContext& dc, const Tensa::AffineTransformation3d*) override { used = &dc; }
        Zeichna::DrawContext* used = nullptr;
    } spy;
    // Puts the spy in as the scene link for the rest of this test and takes it out at the end of
    // the scope.
    ScopedPlanViewLink<PlanViewSceneLink> scene(&spy);
    m_refresh.m_RefreshMode = 0x10 | 0x20;
    test_support::TempFolder dir;
    ASSERT_TRUE(ProjectLink().ExportPlanViewDxf(dir.Wide("plan.dxf")));
    // The spy has kept the address of the context it was called with, so this proves the export
    // went through GDI even though Direct3D is switched on.
    EXPECT_EQ(spy.used, &View().GdiContext());
    std::ifstream in(dir.Path() / "plan.dxf");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("LINE"), std::string::npos);
    EXPECT_EQ(View().m_bDirectX, 1) << "the mode comes back after the export";
}

struct SettingsAnswer : PlanViewSettingsLink {
    int DefaultSettingsDialog(int32_t& directX) override
    {
        // The chosen mode comes back through the reference while the result is IDCANCEL. The test
        // relies on the view taking over the mode even so.
        directX = answer;
        return fw::IDCANCEL;
    }
    int32_t answer = 0;
};

// Switching the mode with the default settings gives the render window the
// client rectangle, and the next frame makes its buffers at that size.
TEST_F(PlanViewDirect3DTest, DefaultSettingsSwitchTheModeAndRemakeTheDeviceObjects)
{
    SettingsAnswer settings;
    ScopedPlanViewLink<PlanViewSettingsLink> link(&settings);
    PlanViewDirect3D* d3d = View().Direct3D();
    ASSERT_NE(d3d, nullptr);
    Paint();

    settings.answer = 0;
    // Runs the default settings, which ask the link above. With the answer 0 the mode is stored in
    // the profile and the view falls back to the GDI context.
    View().OnCommand(7149);
    EXPECT_EQ(profile.GetInt(L"REFRESH", L"USEDIRECTX", 1), 0);
    EXPECT_FALSE(View().UsesDirect3D());
    EXPECT_EQ(&View().GetDrawContext(nullptr), &View().GdiContext());

    // A deliberately wrong size. If switching back didn't set the rectangle again, the checks
    // below would find 20 x 10 instead of the client size.
    d3d->Window().SetRect(RECT{0, 0, 20, 10});
    Paint();
    settings.answer = 1;
    View().OnCommand(7149);
    ASSERT_TRUE(View().UsesDirect3D());
    const RECT rect = d3d->Window().GetRect();
    EXPECT_EQ(rect.right - rect.left, Client().x);
    EXPECT_EQ(rect.bottom - rect.top, Client().y);
    // The surface is asked for after a frame, as it is the frame that makes the buffers at the new
    // size.
    Paint();
    IDirect3DSurface9* surface = d3d->Window().GetColorSurface();
    ASSERT_NE(surface, nullptr);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    EXPECT_EQ(int32_t(desc.Width), Client().x);
    EXPECT_EQ(int32_t(desc.Height), Client().y);
    // A list of nothing but -1 would mean a blank view, so at least one sampled column must show
    // the line.
    EXPECT_NE(LineRows(), std::vector<int32_t>(LineRows().size(), -1)) << "painted through the render window";
}

} // namespace
