/*
 * Checks camera access through the DDE link: reads and writes take effect only while a window
 * fills the View3DWnd slot, and a write that changes nothing redraws nothing. The fixture installs
 * the window services and owns the counting view; the test puts that view in the slot halfway
 * through and compares against the camera in the shared 3D view record.
 */
#include "program/app/ToolWindows.h"
#include "program/windows/app/AppWindowServices.h"
#include "program/core/AutomationLinks.h"
#include "program/windows/view3d/View3DRecord.h"
#include "tests/program/app/AppTestSupport.h"

namespace {

// Stands in the 3D window's slot and counts its redraws.
struct CountingView : ToolWindow {
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return false; }
    int32_t Show(int32_t) override { return 0; }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { ++updates; }
    int updates = 0;
};

class AutomationCameraWindow : public AppTest {
protected:
    AutomationCameraWindow() { installed = InstallAppWindowServices(); }
    // The slot points at m_view, so it is emptied before the member dies; the camera record
    // outlives the test and is reset for the next one.
    ~AutomationCameraWindow() override
    {
        ToolWindows().Remove(ToolSlot::View3DWnd, &m_view);
        RemoveAppWindowServices();
        The3DViewRecord().m_Camera.Reset();
    }

    bool installed = false;
    CountingView m_view;
};

TEST_F(AutomationCameraWindow, AnswersOnlyWithTheWindowAndRedrawsOnlyOnChange)
{
    ASSERT_TRUE(installed);
    C3DCameraParams& camera = The3DViewRecord().m_Camera;
    camera.Reset();
    camera.SetValues({1, 2, 3, 10, 20, 0.035f});

    DdeHost::Camera asked{9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(Dde().GetCameraParameters(asked));
    Dde().SetCameraParameters({5, 5, 5, 5, 5, 5, 0});
    EXPECT_EQ(camera.m_Eye.x, 1.0f);

    ToolWindows().Add(ToolSlot::View3DWnd, &m_view);
    ASSERT_TRUE(Dde().GetCameraParameters(asked));
    EXPECT_EQ(asked.posY, 2.0f);
    EXPECT_EQ(asked.rotX, 10.0f);
    EXPECT_EQ(asked.focalLength, 0.035f);
    EXPECT_EQ(asked.relMode, 0);

    // Writing back exactly what was read is no change, so the count stays 0.
    Dde().SetCameraParameters(asked);
    EXPECT_EQ(m_view.updates, 0);
    asked.posZ = 4;
    Dde().SetCameraParameters(asked);
    EXPECT_EQ(m_view.updates, 1);
    EXPECT_EQ(camera.m_Eye.z, 4.0f);
}

} // namespace
