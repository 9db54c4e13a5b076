// The main window's caption names the project the user works on, whether it
// was opened from File > Open or given on the command line.
#include "tests/program/windows/app/WindowedProgram.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/AppDocuments.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/event.h>

#include <string>

namespace {

constexpr int kCmdOpenProject = 32853;

// The caption once the frame had its idle time, as the user sees it.
std::string Caption()
{
    ui::RunPendingEvents();
    g_pMainFrame->UpdateFrameTitle();
    return g_pMainFrame->GetTitle().ToStdString();
}

TEST(FrameCaptionWindow, NamesTheProjectOpenedFromTheCommandLineAsFileOpenDoes)
{
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);
    const std::string project = (work.Path() / "crossing.pro").string();

    // The captions are copied out of the callbacks and compared later, because the frame they come
    // from belongs to the running program.
    std::string fromMenu, atStart, fromCommandLine;
    // Stays -1 if the callback does not run, so the check for 0 messages fails in that case too.
    int messages = -1;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     fw::ScopedRecordingMessages recorded;
                                     atStart = Caption();
                                     // Saving first creates the project file that both ways of
                                     // opening it need.
                                     TheFileOpeners().ProjectFileOp(nullptr, PROJ_SAVEAS, fw::FromUtf8(project), 0,
                                                                    kProVersionCurrent);
                                     // Emptied after the save, so that a path left over from
                                     // saving cannot supply the name expected in the caption
                                     // below.
                                     g_strDocPath.clear();
                                     // Answers the file dialog that the menu command opens. It has
                                     // to be in place before the event is sent, since ProcessEvent
                                     // returns only after the handler has finished.
                                     ui::ScopedModalAnswer file([&](wxDialog&) {
                                         file.Choose(fw::FromUtf8(project));
                                         return wxID_OK;
                                     });
                                     wxCommandEvent open(wxEVT_MENU, kCmdOpenProject);
                                     open.SetEventObject(g_pMainFrame);
                                     g_pMainFrame->GetEventHandler()->ProcessEvent(open);
                                     fromMenu = Caption();
                                     messages = static_cast<int>(recorded.service.shown.size());
                                 }),
              0);
    ASSERT_EQ(messages, 0);

    // The second run opens nothing itself: the project comes in as an argument, and the caption is
    // read straight away.
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     fw::ScopedRecordingMessages recorded;
                                     fromCommandLine = Caption();
                                     messages = static_cast<int>(recorded.service.shown.size());
                                 },
                                 {project}),
              0);
    EXPECT_EQ(messages, 0);

    // Without this check, a caption that held the name from the start would pass the two checks
    // that follow.
    EXPECT_EQ(atStart.find("crossing"), std::string::npos) << atStart;
    EXPECT_NE(fromMenu.find("crossing.pro"), std::string::npos) << fromMenu;
    EXPECT_EQ(fromCommandLine, fromMenu);
}

} // namespace
