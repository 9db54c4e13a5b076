// The collision detection of the Simulation menu in the running program: on
// for a new project of an empty profile, switched by its menu entry, and off
// again in a project that was saved with it off.
#include "tests/program/windows/app/WindowedProgram.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/menu.h>

#include <deque>
#include <string>

namespace {

// The first id serves three ways here: it finds the menu item, asks the router for the entry's
// state and chooses the entry.
enum : int {
    kCmdCollisionDetection = 256,
    kCmdNew = 133,
    kCmdOpenProject = 32853,
    kCmdSaveAs = 6969,
};

// Whether the menu entry shows its tick.
int Ticked()
{
    // The state comes from the command router, not from the menu item. A result of -1 means that
    // the router had no answer, so it fails both the checks for 1 and those for 0.
    ui::CommandState state;
    if (!ui::CommandRouter::Instance().Update(kCmdCollisionDetection, state)) return -1;
    return state.checked ? 1 : 0;
}

TEST(CollisionDetectionWindow, OnForANewProjectAndAsTheSavedProjectHadIt)
{
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);
    const std::wstring saved = (work.Path() / "off.pro").wstring();

    // The steps run inside the program and only fill these variables; the checks follow once it
    // has ended. A step that was not reached leaves -1 or an empty text, which no check accepts.
    std::string label, help;
    int atStart = -1, switchedOff = -1, afterNew = -1, reopened = -1, messages = -1;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     fw::ScopedRecordingMessages recorded;
                                     if (wxMenuBar* bar = g_pMainFrame->GetMenuBar()) {
                                         if (wxMenuItem* item = bar->FindItem(kCmdCollisionDetection)) {
                                             label = item->GetItemLabelText().ToStdString();
                                             help = item->GetHelp().ToStdString();
                                         }
                                     }
                                     atStart = Ticked();
                                     ChooseMainMenu(kCmdCollisionDetection);
                                     switchedOff = Ticked();
                                     // The same path is picked twice, first by the save and then
                                     // by the open command. A file dialog beyond these two is
                                     // cancelled.
                                     std::deque<std::wstring> picks = {saved, saved};
                                     // The lambda refers to the object it is passed to. That works
                                     // because it runs only when a dialog opens, after files has
                                     // been built.
                                     ui::ScopedModalAnswer files([&](wxDialog&) {
                                         if (picks.empty()) return wxID_CANCEL;
                                         files.Choose(picks.front());
                                         picks.pop_front();
                                         return wxID_OK;
                                     });
                                     ChooseMainMenu(kCmdSaveAs);
                                     // The new project between saving and opening brings the
                                     // switch back to on. The 0 read after reopening must then
                                     // come from the file and cannot be left over from the earlier
                                     // click.
                                     ChooseMainMenu(kCmdNew);
                                     afterNew = Ticked();
                                     ChooseMainMenu(kCmdOpenProject);
                                     reopened = Ticked();
                                     messages = static_cast<int>(recorded.service.shown.size());
                                     // Clears the mark of unsaved changes, so the program ends
                                     // with no project that counts as changed.
                                     g_bModified = 0;
                                 }),
              0);
    EXPECT_EQ(label, "Collision detection");
    EXPECT_EQ(help, "Switches the collision detection on or off.");
    EXPECT_EQ(atStart, 1);
    EXPECT_EQ(switchedOff, 0);
    EXPECT_EQ(afterNew, 1);
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(messages, 0);
}

} // namespace
