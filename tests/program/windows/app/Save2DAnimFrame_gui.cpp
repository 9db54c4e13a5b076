#include "platform/fw/MessageService.h"
#include "platform/ui/UiApp.h"
#include "program/core/AutomationLinks.h"
#include "program/app/ColvexApp.h"
#include "program/app/ColvexDoc.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/FrameCommands.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/model/vehicle/UserDynamics.h"
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <wx/frame.h>
#include <wx/utils.h>

#include <filesystem>
#include <string>

namespace {

// The real plan view with a solid of the drawing, recorded through the window
// host: the frame shows the scene, with the user library's red square over it.
TEST(Save2DAnimFrameWindow, TheFrameIsThePlanViewWithTheLibrarysDrawing)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    const std::filesystem::path avi = config / "plan.avi", minimised = config / "minimised.avi";

    // The program's run sets the tool button's state, which later tests expect fresh.
    struct KeepSimButton {
        int32_t inactive = g_bSimBtnAllInactive, active = g_bSimBtnAllActive;
        ~KeepSimButton()
        {
            g_bSimBtnAllInactive = inactive;
            g_bSimBtnAllActive = active;
        }
    } keepSimButton;
    bool ran = false, wasIconized = false, iconizedAfter = true, saved = false;
    POINT size{0, 0};
    ASSERT_EQ(RunWindowedProgram(
                  profile,
                  [&] {
                      CColvexView* plan = ThePlanView();
                      CColvexApp* app = AppIfAny();
                      if (!plan || !plan->Window() || !app || !app->GetDocument()) return;
                      ran = true;
                      fw::ScopedRecordingMessages messages;
                      ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsLibrary())) << g_DynLib.Library().Error();

                      g_pRefreshParams->m_RefreshMode |= 0x10;
                      const Tensa::Vector3f corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
                      SceneDrawing().AddEntityImpl(new Zeichna::CDxfSolid(corners, nullptr, false), false);
                      // The view gets its size once the frame's layout has run.
                      for (int i = 0;
                           i < 200 && (plan->Window()->ClientSize().x < 100 || plan->Window()->ClientSize().y < 100);
                           ++i) {
                          ui::RunPendingEvents();
                          wxMilliSleep(20);
                      }
                      size = plan->Window()->ClientSize();
                      ASSERT_GE(size.x, 100);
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
                  }),
              0);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(saved);
    // A display server without a window manager may not minimise at all.
    if (wasIconized) {
        EXPECT_FALSE(iconizedAfter);
    }
    cv::Mat any;
    EXPECT_TRUE(cv::VideoCapture(minimised.string()).read(any));

    cv::VideoCapture video(avi.string());
    ASSERT_TRUE(video.isOpened());
    cv::Mat frame;
    ASSERT_TRUE(video.read(frame));
    ASSERT_EQ(frame.cols, size.x);
    ASSERT_EQ(frame.rows, size.y);

    // The library's square at (10, 10) to (40, 40).
    const cv::Vec3b red = frame.at<cv::Vec3b>(25, 25);
    EXPECT_LT(red[0], 60);
    EXPECT_LT(red[1], 60);
    EXPECT_GT(red[2], 200);

    // Elsewhere the view's white ground with the solid's outline: 10 m
    // square, drawn as four dark lines.
    int white = 0, dark = 0;
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            if (x < 45 && y < 45) continue;
            const cv::Vec3b p = frame.at<cv::Vec3b>(y, x);
            const int grey = (p[0] + p[1] + p[2]) / 3;
            white += grey > 230;
            dark += grey < 128;
        }
    EXPECT_GT(white, frame.rows * frame.cols * 9 / 10);
    EXPECT_GT(dark, 100);
}

} // namespace
