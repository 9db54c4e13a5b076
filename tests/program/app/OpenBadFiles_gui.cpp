// Files the program cannot read, opened as the user opens them (the command
// line, a drop on the window): each is reported in a message box and the
// program goes on.
#include "platform/fw/CodePage.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/support/Files.h"
#include "zeichna/document/DxfDraw.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every message box is answered with its first button and its text kept.
struct AnsweredBoxes {
    // Declared before the answer hook, whose function writes to it: the texts exist before the
    // hook is set and outlive it.
    std::vector<std::wstring> texts;
    ui::ScopedModalAnswer answer{[this](wxDialog& dialog) {
        // A dialog that is no message box is cancelled but still leaves an entry, so it counts as
        // a box and its text tells it apart.
        auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog);
        texts.push_back(box ? box->GetMessage().ToStdWstring() : L"(another dialog)");
        return box ? wxID_OK : wxID_CANCEL;
    }};
};

// A malformed number in line 7.
const char* const kBadDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n1x0\n5\n";

// No dialog of the first start (language choice, update check).
void Quiet(fw::Profile& profile)
{
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
}

TEST(BadFilesInTheWindow, EachIsReportedAndTheProgramGoesOn)
{
    test_support::TempFolder config, files;
    fw::Profile profile(config / "KZV.ini");
    Quiet(profile);
    struct Outcome {
        std::string name;
        size_t boxes = 0;
        bool frameShown = false;
        // Starts at -1 because 0 is the value expected of an empty scene.
        int cars = -1;
        size_t sceneEntities = 0;
    };
    std::vector<Outcome> outcomes;
    bool ran = false;
    // The function runs inside the started program. A failed ASSERT in it leaves only that
    // function, so the flag and the number of outcomes are checked again after the program has
    // ended.
    ASSERT_EQ(RunWindowedProgram(
                  profile,
                  [&] {
                      CColvexApp* app = AppIfAny();
                      if (!app) return;
                      ran = true;
                      // A project of the program's own, then its damaged forms.
                      ASSERT_EQ(SaveProject(fw::FromUtf8((files / "good.pro").string()), kProOpSaveCopy, 0), 0);
                      const std::string good = test_support::ReadFile(files / "good.pro");
                      // Makes sure that there is something to cut: half of a tiny or empty file
                      // would be no useful damaged form.
                      ASSERT_GT(good.size(), 64u);
                      std::string random(good.size(), '\0');
                      // Scrambled but the same on every run: the first bytes are 13 and 151, as
                      // (7919 + 13) % 251 = 151.
                      for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
                      test_support::WriteFile(files / "random.pro", random);
                      test_support::WriteFile(files / "empty.pro", "");
                      test_support::WriteFile(files / "cut.pro", good.substr(0, good.size() / 2));
                      // A sound project under the wrong extension, so the drawing reader meets
                      // text that is no drawing.
                      test_support::WriteFile(files / "project.dxf", good);
                      test_support::WriteFile(files / "bad.dxf", kBadDxf);
                      // All six go through the same running program, so anything a failed file
                      // leaves behind can show in the next outcome. The file missing.pro is never
                      // written.
                      for (const char* name :
                           {"random.pro", "empty.pro", "cut.pro", "missing.pro", "project.dxf", "bad.dxf"}) {
                          // New for each file, so the count belongs to that file alone.
                          AnsweredBoxes boxes;
                          app->OpenDocumentFile(fw::FromUtf8((files / name).string()));
                          // Lets queued work run while the boxes are still being answered, so a
                          // late report is counted for the right file.
                          ui::RunPendingEvents();
                          Outcome o;
                          o.name = name;
                          o.boxes = boxes.texts.size();
                          o.frameShown = g_pMainFrame && g_pMainFrame->IsShown();
                          o.cars = g_nCars;
                          o.sceneEntities = g_DxfDraw.GetNumEntities();
                          outcomes.push_back(o);
                      }
                      // Clears the mark for unsaved changes before the program closes, since no
                      // answer hook is left here for a question about saving.
                      g_bModified = 0;
                  }),
              0);
    ASSERT_TRUE(ran);
    ASSERT_EQ(outcomes.size(), 6u);
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.name);
        EXPECT_GE(o.boxes, 1u);
        EXPECT_TRUE(o.frameShown);
        EXPECT_EQ(o.cars, 0);
        EXPECT_EQ(o.sceneEntities, 0u);
    }
}

TEST(BadFilesInTheWindow, AMalformedDrawingOnTheCommandLineIsReportedAndTheProgramRuns)
{
    test_support::TempFolder config, program, files;
    fw::Profile profile(config / "KZV.ini");
    Quiet(profile);
    test_support::WriteFile(files / "bad.dxf", kBadDxf);
    // The program keeps a pointer to this local profile; it is taken back after the run, before
    // the profile goes.
    fw::SetAppProfile(&profile);
    AnsweredBoxes boxes;
    bool shown = false;
    // Posts itself again until the main frame exists. It has to be a named std::function to refer
    // to itself, and it must live until ColvexMain returns, because the queued calls use it by
    // reference.
    std::function<void()> closeWhenShown = [&] {
        if (!g_pMainFrame) {
            ui::Post(closeWhenShown);
            return;
        }
        // Read before Close, after which the frame may no longer be there.
        shown = g_pMainFrame->IsShown();
        g_pMainFrame->Close();
    };
    // Queued before the start, because ColvexMain returns only when the program has ended; the
    // event loop inside it picks the call up.
    ui::Post(closeWhenShown);
    ColvexWindowHooks hooks = WindowedStartHooks();
    hooks.programFolder = fw::FromUtf8(program.Path().string());
    // The strings own the writable characters that argv points to, so they have to outlive the
    // call. As in a real start, a null pointer follows the last argument.
    std::string name = "colvex100", file = (files / "bad.dxf").string();
    char* argv[] = {name.data(), file.data(), nullptr};
    std::ostringstream out, err;
    EXPECT_EQ(ColvexMain(2, argv, out, err, hooks), 0) << err.str();
    fw::SetAppProfile(nullptr);
    // Works off what closing left in the queue while the objects of this test still exist.
    ui::RunPendingEvents();
    EXPECT_TRUE(shown);
    // Exactly one box: the malformed number is reported once, with the name of the file, and
    // nothing else asks for an answer.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"bad.dxf"), std::wstring::npos) << fw::ToUtf8(boxes.texts[0]);
}

} // namespace
