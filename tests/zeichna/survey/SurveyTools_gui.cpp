// Traffic lights and point clouds in the host window, driven by the mouse.
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/fRect.h"
#include "zeichna/survey/DrawTrafficlightAction.h"
#include "zeichna/survey/PointCloudAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "zeichna/tools/ui/DrawHostWindow.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Zeichna;

namespace {

// Runs pending events and checks again, up to 300 times with 10 ms between, so it gives up with
// false after about three seconds. Work that needs the event loop, such as painting, gets done in
// between.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

struct Host {
    Host()
    {
        window = new DrawHostWindow(handler);
        handler.SetDxfPointer(&draw);
        window->Show();
        window->SetWorld(fRect(0, 100, 100, 0));
        handler.SetActiveViewport(&window->GetViewport());
        ui::RunPendingEvents();
    }
    ~Host()
    {
        window->Destroy();
        ui::RunPendingEvents();
        // Ends a tool that is still running while the drawing is still attached; the point cloud
        // test leaves its tool open.
        handler.EndAction();
        handler.SetDxfPointer(nullptr);
    }
    wxPoint Px(float x, float y) const
    {
        POINT p;
        window->GetDrawContext().MapPoint(Tensa::Vector2f(x, y), p);
        return wxPoint(p.x, p.y);
    }
    // The move comes first so that the tool has seen the pointer at p before the button goes down.
    void Click(wxPoint p)
    {
        ui::drive::MouseMove(window->GetSurface(), p);
        ui::drive::MousePress(window->GetSurface(), p);
        ui::drive::MouseRelease(window->GetSurface(), p);
    }

    CDxfDraw draw;
    DrawHandler handler;
    DrawHostWindow* window = nullptr;
};

} // namespace

TEST(SurveyToolsWindow, ALightPlacedByTwoClicksAndScaledByItsCornerGrip)
{
    // The list is static and would carry lights over from other tests; it is emptied again at the
    // end.
    CDxfTrafficLight::GetGlobTrafficLights().clear();
    Host h;
    h.handler.SetCurrDrawAction(DrawTrafficlightAction::kCommand);
    ASSERT_NE(dynamic_cast<DrawTrafficlightAction*>(h.handler.GetAction()), nullptr);
    // The first click sets the position and the second the direction: from (40, 40) to (40, 60) is
    // straight up, pi / 2. The tolerances allow for rounding to whole pixels.
    h.Click(h.Px(40, 40));
    h.Click(h.Px(40, 60));
    ASSERT_EQ(h.draw.GetNumEntities(), 1u);
    auto* light = dynamic_cast<CDxfTrafficLight*>(h.draw.GetEntity(0));
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->GetPosition().x, 40, 0.5);
    EXPECT_NEAR(light->GetPosition().y, 40, 0.5);
    EXPECT_NEAR(light->GetDirection(), std::numbers::pi / 2, 0.05);
    // With the tool ended, the clicks below reach the grips instead of placing another light.
    ui::drive::PressKey(h.window->GetSurface(), WXK_ESCAPE);
    EXPECT_EQ(h.handler.GetAction(), nullptr);

    // A head large enough for its grips to lie apart, facing along x.
    light->SetDirection(0);
    light->SetPointSize(2);
    h.draw.Select(light, 0);
    h.window->GetViewport().Redraw(true);
    // The grips arrive after the redraw, not at once; five of them make sure that number 3 is
    // there.
    ASSERT_TRUE(WaitFor([&] { return h.window->GetViewport().GetGrips().Size() >= 5; }));
    // Grip 3, the lower right corner, at (1.2 s, -6.2 s) from the position;
    // dragged 2.4 further right the head grows to twice its size.
    const Tensa::Vector3f pos = light->GetPosition();
    // At size 2 the grip lies at 1.2 * 2 = 2.4 and -6.2 * 2 = -12.4. Moved to 4.8 it fits size 4,
    // as 4.8 / 1.2 = 4.
    const wxPoint corner = h.Px(pos.x + 2.4f, pos.y - 12.4f);
    h.Click(corner);
    h.Click(h.Px(pos.x + 4.8f, pos.y - 12.4f));
    EXPECT_NEAR(light->GetPointSize(), 4.0f, 0.3f);
    CDxfTrafficLight::GetGlobTrafficLights().clear();
}

TEST(SurveyToolsWindow, ARubberBandSelectsCloudPoints)
{
    PointCloud::RegisterKind(); // other tests put their own kinds in
    Host h;
    const util::ref_ptr<PointCloud> cloud(new PointCloud);
    for (int i = 0; i < 10; ++i) cloud->AddPoint(Tensa::Vector3f(10.0f + 8.0f * float(i), 50, 0), 0x0000FF);
    h.draw.AddEntityImpl(cloud.get(), true);
    h.window->GetViewport().PointCloudSelect(70);
    auto* tool = dynamic_cast<PointCloud::PointAction*>(h.handler.GetAction());
    ASSERT_NE(tool, nullptr);
    // A band over x 5..40: the points at 10, 18, 26 and 34.
    const wxPoint from = h.Px(5, 60), to = h.Px(40, 40);
    // The band also spans y 40 to 60 around the row at 50, and the next point, at x 42, stays two
    // units outside.
    ui::drive::MouseMove(h.window->GetSurface(), from);
    ui::drive::MousePress(h.window->GetSurface(), from);
    ui::drive::MouseMove(h.window->GetSurface(), to);
    ui::drive::MouseRelease(h.window->GetSurface(), to);
    ui::RunPendingEvents();
    EXPECT_EQ(cloud->GetNumSelectedPoints(), 4u);
    EXPECT_EQ(tool->GetStage(), 0);
}
