/*
 * Checks how the plan view turns the client size, zoom and centre into its world window and how
 * device pixels map back to metres. Open() builds a view on a recording window; a test then
 * changes g_ViewParams and calls SetupViewMapping(), which fills m_WorldWindow and sets the
 * mapping that DevToWorld() uses. Changed parameters take effect only through that call. The
 * parameters and the profile are global, so the fixture puts them back or withdraws them.
 */
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A view on a window of the given client size; the view parameters are restored afterwards.
class SceneMappingTest : public ::testing::Test {
protected:
    SceneMappingTest()
    {
        fw::SetAppProfile(&m_profile);
        m_saved = g_ViewParams;
        g_ViewParams.Reset();
    }
    ~SceneMappingTest() override
    {
        m_view.reset();
        g_ViewParams = m_saved;
        fw::SetAppProfile(nullptr);
    }
    CColvexView& Open(int32_t cx, int32_t cy)
    {
        // The window is made first because the view is attached to it by raw pointer in
        // OnCreate().
        m_window = std::make_unique<RecordingPlanViewWindow>(cx, cy);
        m_view = std::make_unique<CColvexView>();
        EXPECT_EQ(m_view->OnCreate(m_window.get()), 0);
        m_view->OnSize(0, cx, cy);
        return *m_view;
    }
    // The world window is stored as origin and extent, left, width, bottom, height, and not as
    // four edges.
    void ExpectWindow(const CColvexView& v, float left, float width, float bottom, float height)
    {
        EXPECT_NEAR(v.m_WorldWindow[0], left, 1e-4);
        EXPECT_NEAR(v.m_WorldWindow[1], width, 1e-4);
        EXPECT_NEAR(v.m_WorldWindow[2], bottom, 1e-4);
        EXPECT_NEAR(v.m_WorldWindow[3], height, 1e-4);
    }

    fw::Profile m_profile;
    CViewParams m_saved;
    std::unique_ptr<RecordingPlanViewWindow> m_window;
    std::unique_ptr<CColvexView> m_view;
};

TEST_F(SceneMappingTest, ShorterSideShowsSixtyOverZoomMetres)
{
    // 1000 × 500 at zoom 2: 30 m high, 60 m wide, centred on (3, 4).
    CColvexView& v = Open(1000, 500);
    g_ViewParams.centre = Tensa::Vector2f(3.0f, 4.0f);
    v.SetupViewMapping();
    // The height is the shorter side: 60 / 2 = 30 m, and the width is 30 * 1000 / 500 = 60 m. Half
    // of each is taken off the centre: 3 - 30 = -27 and 4 - 15 = -11.
    ExpectWindow(v, -27, 60, -11, 30);
    // The corners of the client are the corners of the world window, y up.
    const Tensa::Vector2d topLeft = v.DevToWorld(POINT{0, 0});
    const Tensa::Vector2d bottomRight = v.DevToWorld(POINT{1000, 500});
    EXPECT_NEAR(topLeft.x, -27, 1e-4);
    EXPECT_NEAR(topLeft.y, 19, 1e-4);
    EXPECT_NEAR(bottomRight.x, 33, 1e-4);
    EXPECT_NEAR(bottomRight.y, -11, 1e-4);
    // 50/3 pixels per metre.
    const Tensa::Vector2d p = v.DevToWorld(POINT{600, 200});
    // The point lies 100 pixels right of the client's middle and 50 above it, which is 6 m and 3 m
    // from the centre, so (9, 7).
    EXPECT_NEAR(p.x, 3 + 100 * 3.0 / 50, 1e-4);
    EXPECT_NEAR(p.y, 4 + 50 * 3.0 / 50, 1e-4);

    // A tall client: the width is the shorter side.
    m_window->Resize(400, 800);
    g_ViewParams.centre = Tensa::Vector2f(0.0f, 0.0f);
    g_ViewParams.zoom = 1.0;
    v.SetupViewMapping();
    // At zoom 1 the width is 60 m and the height 60 * 800 / 400 = 120 m.
    ExpectWindow(v, -30, 60, -60, 120);
}

TEST_F(SceneMappingTest, FixedWidthTreatsTheClientAsThreeThousandWide)
{
    // 1500 × 1000 becomes 3000 × 2000: the same world window, 3000 pixels wide.
    CColvexView& v = Open(1500, 1000);
    v.SetupViewMapping(true);
    ExpectWindow(v, -22.5f, 45, -15, 30);
    EXPECT_NEAR(v.DevToWorld(POINT{3000, 2000}).x, 22.5, 1e-4);
    EXPECT_NEAR(v.DevToWorld(POINT{3000, 2000}).y, -15, 1e-4);
    v.SetupViewMapping(false);
    // The right edge of the world is at pixel 1500 again, where the fixed width had it at 3000.
    EXPECT_NEAR(v.DevToWorld(POINT{1500, 1000}).x, 22.5, 1e-4);
}

TEST_F(SceneMappingTest, NonFiniteZoomOrCentreResetsTheView)
{
    CColvexView& v = Open(1000, 500);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double zoom;
        float cx, cy;
    } cases[] = {
        {"NaN zoom", nan, 5, 5},
        {"infinite zoom", inf, 5, 5},
        {"zero zoom", 0.0, 5, 5},
        {"NaN centre x", 3.0, float(nan), 5},
        {"infinite centre y", 3.0, 5, float(inf)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewParams.zoom = c.zoom;
        g_ViewParams.centre = Tensa::Vector2f(c.cx, c.cy);
        v.SetupViewMapping();
        // One bad value resets both parameters: the cases with a broken centre have a usable zoom
        // of 3, and that goes back to 2 as well.
        EXPECT_EQ(g_ViewParams.zoom, 2.0);
        EXPECT_EQ(g_ViewParams.centre.x, 0.0f);
        EXPECT_EQ(g_ViewParams.centre.y, 0.0f);
        ExpectWindow(v, -30, 60, -15, 30);
        const Tensa::Vector2d p = v.DevToWorld(POINT{500, 250});
        EXPECT_NEAR(p.x, 0, 1e-4);
        EXPECT_NEAR(p.y, 0, 1e-4);
    }
    // Finite values stay as they are, however large.
    g_ViewParams.zoom = 1e6;
    g_ViewParams.centre = Tensa::Vector2f(1e6f, -1e6f);
    v.SetupViewMapping();
    EXPECT_EQ(g_ViewParams.zoom, 1e6);
    EXPECT_EQ(g_ViewParams.centre.x, 1e6f);
}

} // namespace
