/*
 * Checks the camera marker of the plan view at three levels: the wedge's geometry as plain points,
 * the pixels it leaves in the window's buffer, and the paint that asks for it again. Drawing the
 * marker a second time has to remove it, so a paint must repeat it exactly once or not at all.
 */
#include "program/windows/planview/CameraMarker.h"
#include "program/app/ColvexApp.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The angle is measured from P to Q in pixel coordinates, in radians between -pi and pi.
double LegAngle(const POINT& P, const POINT& Q)
{
    return std::atan2(double(Q.y - P.y), double(Q.x - P.x));
}

TEST(CameraMarker, TheWedgeOpensByTheHorizontalAngleOfView)
{
    CameraMarkerPose pose;
    pose.focalLength = 0.05;
    pose.halfFilmWidth = 0.018;
    POINT w[3];
    for (double phi : {0.0, 90.0, -135.0}) {
        SCOPED_TRACE(phi);
        pose.phiX = phi;
        CameraMarkerWedge(POINT{100, 200}, pose, w);
        EXPECT_EQ(w[0].x, 100);
        EXPECT_EQ(w[0].y, 200);
        double opening = std::fabs(LegAngle(w[0], w[2]) - LegAngle(w[0], w[1]));
        // Angles from atan2 jump by a full turn at 180 degrees, so a difference above pi is
        // replaced by the shorter way round.
        if (opening > M_PI) opening = 2 * M_PI - opening;
        // Whole pixels at 60 pixels: within about a degree of 2 atan(0.018 / 0.05).
        EXPECT_NEAR(opening * 180 / M_PI, 39.6, 1.0);
        const double mid = (LegAngle(w[0], w[1]) + LegAngle(w[0], w[2])) / 2;
        // The remainder drops whole turns, so directions that differ by 360 degrees count as
        // equal.
        EXPECT_NEAR(std::remainder(mid - phi * M_PI / 180, 2 * M_PI), 0, 0.02);
        EXPECT_NEAR(std::hypot(w[1].x - 100.0, w[1].y - 200.0), 60, 1.5);
    }
}

class CameraMarkerView : public ColvexViewFixture, public ::testing::Test {};

// Copies the buffer row by row, so a later drawing can't change an earlier snapshot.
std::vector<uint32_t> Pixels(RecordingPlanViewWindow& window)
{
    const gdi::Bitmap* b = window.Offscreen().Buffer().GetPixels();
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b->Height(); ++y)
        for (int32_t x = 0; x < b->Width(); ++x) out.push_back(b->Pixel(x, y));
    return out;
}

TEST_F(CameraMarkerView, DrawnTwiceItLeavesThePixelsAsTheyWere)
{
    Create();
    window.Paint();
    const std::vector<uint32_t> before = Pixels(window);
    CameraMarkerPose pose;
    pose.phiX = 30;
    view->DrawCameraMarker(pose);
    const std::vector<uint32_t> marked = Pixels(window);
    EXPECT_NE(marked, before);
    view->DrawCameraMarker(pose);
    EXPECT_EQ(Pixels(window), before);
}

// A paint covers the marker: while the camera is placed the paint draws it
// again, once; otherwise not at all.
TEST_F(CameraMarkerView, APaintDrawsItOnlyWhileTheCameraIsPlaced)
{
    struct Counting : PlanViewCameraLink {
        int drawn = 0;
        void DrawCameraMarker() override { ++drawn; }
    } camera;
    const ScopedPlanViewLink<PlanViewCameraLink> link(&camera);
    Create();
    // Of the three draw actions, only 26 makes the paint call the link; 0 and 24 must leave the
    // count at zero.
    for (const auto& [action, drawn] : {std::pair{26, 1}, std::pair{0, 0}, std::pair{24, 0}}) {
        SCOPED_TRACE(action);
        camera.drawn = 0;
        g_DrawHandler.SetCurrDrawAction(action);
        window.Paint();
        EXPECT_EQ(camera.drawn, drawn);
    }
}

} // namespace
