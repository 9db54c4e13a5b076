/*
 * Runs the windowed program once, draws two filled squares and the user library's drawing in the
 * plan view, and records that view to AVI files twice: from the open window and from a minimised
 * main frame. The lambda handed to RunWindowedProgram does this work and leaves its results in
 * locals of the test: the client size, a grid of view pixels and a few flags. After the program
 * has ended, the videos are decoded with OpenCV and compared with those pixels, so the sampling
 * must happen while the window still exists.
 */
#include "platform/fw/MessageService.h"
#include "platform/ui/UiApp.h"
#include "program/app/AutomationLinks.h"
#include "program/app/ColvexApp.h"
#include "program/app/ColvexDoc.h"
#include "program/app/ProgramState.h"
#include "program/app/RefreshParams.h"
#include "program/app/SceneDrawing.h"
#include "program/planview/ColvexView.h"
#include "program/planview/PlanViewWindow.h"
#include "program/vehicle/UserDynamics.h"
#include "tests/program/app/ui/WindowedProgram.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <wx/frame.h>

#include <cstdlib>
#include <vector>

namespace {

// One view pixel with its client coordinates, so that the decoded frame can be read at the same
// place once the window is gone.
struct Sample {
    int x, y;
    uint32_t rgb;   // 0xBBGGRR as the view's window gives it
};

// Shift 0 gives red, 8 green and 16 blue: 0x0000FF yields 255 at shift 0 and 0 at the other two.
// The int result lets callers subtract two channels without wrapping below zero.
int Channel(uint32_t rgb, int shift) { return int(rgb >> shift & 0xFFu); }

// The real plan view, two filled squares zoomed to fill it, recorded through
// the window host: the frame shows what the view shows, with the user
// library's red square over it.
TEST(Save2DAnimFrameWindow, TheFrameIsThePlanViewWithTheLibrarysDrawing)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    const std::filesystem::path avi = config / "plan.avi", minimised = config / "minimised.avi";

    // iconizedAfter starts at the failing value, so the check after the run passes only if the
    // state was really read again.
    bool ran = false, wasIconized = false, iconizedAfter = true, saved = false;
    POINT size{0, 0};
    std::vector<Sample> view;
    ASSERT_EQ(RunWindowedProgram(profile, [&] {
        CColvexView* plan = ThePlanView();
        CColvexApp* app = AppIfAny();
        if (!plan || !plan->Window() || !app || !app->GetDocument()) return;
        ran = true;
        fw::ScopedRecordingMessages messages;
        ASSERT_TRUE(g_DynLib.Load(COLVEX_TEST_DYNLIB)) << g_DynLib.Library().Error();

        g_pRefreshParams->m_RefreshMode |= 0x10;
        const Tensa::Vector3f left[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
        const Tensa::Vector3f right[4] = {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}};
        SceneDrawing().AddEntityImpl(new Zeichna::CDxfSolid(left, nullptr, false), false);
        SceneDrawing().AddEntityImpl(new Zeichna::CDxfSolid(right, nullptr, false), false);
        Dde().SendCommand(DdeHost::Target::PlanView, kCmdZoomAll);
        plan->Invalidate(true);
        // Handles the pending paint before pixels are read; otherwise the samples could show the
        // view as it was before the squares.
        ui::RunPendingEvents();

        size = plan->Window()->ClientSize();
        // A 10-pixel grid starting at (5, 5): a client area of 400 by 300 gives 40 * 30 = 1200
        // samples.
        for (int y = 5; y < size.y; y += 10)
            for (int x = 5; x < size.x; x += 10) view.push_back({x, y, plan->Window()->PixelAt({x, y})});

        CColvexDoc& doc = *app->GetDocument();
        doc.Open2DAnimFile(avi.string(), 10);
        std::string why;
        saved = doc.Save2DAnimFrame(&why);
        EXPECT_EQ(why, "");
        doc.Close2DAnimFile();

        // From a minimised window, through the command's path.
        doc.Open2DAnimFile(minimised.string(), 10);
        g_pMainFrame->Iconize(true);
        ui::RunPendingEvents();
        wasIconized = g_pMainFrame->IsIconized();
        Dde().Save2DAnimFrame();
        iconizedAfter = g_pMainFrame->IsIconized();
        doc.Close2DAnimFile();
        g_DynLib.Free();
        SceneDrawing().ClearAll();
        g_bModified = 0;
    }), 0);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(saved);
    // A display server without a window manager may not minimise at all.
    if (wasIconized) EXPECT_FALSE(iconizedAfter);
    cv::Mat any;
    EXPECT_TRUE(cv::VideoCapture(minimised.string()).read(any));

    cv::VideoCapture video(avi.string());
    ASSERT_TRUE(video.isOpened());
    cv::Mat frame;
    ASSERT_TRUE(video.read(frame));
    // Equal sizes let the samples' window coordinates index the frame directly and stay within it.
    ASSERT_EQ(frame.cols, size.x);
    ASSERT_EQ(frame.rows, size.y);

    // The library's square at (10, 10) to (40, 40).
    const cv::Vec3b red = frame.at<cv::Vec3b>(25, 25);
    EXPECT_LT(red[0], 60);
    EXPECT_LT(red[1], 60);
    EXPECT_GT(red[2], 200);

    // Elsewhere the frame is the view within the losses of JPEG, and the
    // view is not one colour.
    int matching = 0, compared = 0, unlikeFirst = 0;
    for (const Sample& s : view) {
        // Leaves a margin of 5 pixels around the library's square, which drops the 16 grid points
        // from 5 to 35 in both directions.
        if (s.x < 45 && s.y < 45) continue;
        const cv::Vec3b p = frame.at<cv::Vec3b>(s.y, s.x);
        ++compared;
        if (std::abs(p[2] - Channel(s.rgb, 0)) < 48 && std::abs(p[1] - Channel(s.rgb, 8)) < 48 &&
            std::abs(p[0] - Channel(s.rgb, 16)) < 48)
            ++matching;
        const uint32_t first = view.back().rgb;
        for (int shift : {0, 8, 16})
            if (std::abs(Channel(s.rgb, shift) - Channel(first, shift)) > 100) {
                ++unlikeFirst;
                break;
            }
    }
    // With 1200 samples less 16, 1184 are compared: more than 1124 must match, and more than 59
    // must differ clearly from the last sample.
    ASSERT_GT(compared, 100);
    EXPECT_GT(matching, compared * 95 / 100);
    EXPECT_GT(unlikeFirst, compared / 20);
}

} // namespace
