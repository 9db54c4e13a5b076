// A newcomer's first session with the running program, through its menus on
// an empty profile: open a project, add a vehicle from a file, load a drawing,
// zoom, run to the end, go back in time, save as, start anew and open the
// saved file again. The scene comes back as it was saved, and the toolkit
// reports nothing on the error output all the while.
#include "tests/program/app/ui/ErrorOutputCapture.h"
#include "tests/program/app/ui/WindowedProgram.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/Modal.h"
#include "program/app/AppDocuments.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/planview/ColvexView.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectSupport.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarList.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/DxfDraw.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/event.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum : int {
    kCmdNew = 133,
    kCmdOpenProject = 32853,
    kCmdSaveAs = 6969,
    kCmdAddVehicleFile = 7003,
    kCmdLoadDxf = 328,
    kCmdZoomIn = 303,
    kCmdRunToEnd = 32790,
    kCmdFirstStoredTime = 32793,
    kCmdLastStoredTime = 32794,
};

// The scene as a user sees it: the vehicles with their places at the first
// and the last stored time, and the drawing.
struct Scene {
    int vehicles = -1;
    std::vector<uint32_t> sets;
    std::vector<double> first, last;
    size_t entities = 0;

    bool operator==(const Scene&) const = default;
};

Scene Look()
{
    Scene s;
    s.vehicles = g_nCars;
    s.entities = g_DxfDraw.GetNumEntities();
    for (int i = 0; i < g_nCars; ++i) s.sets.push_back(g_Cars[i].GetDataSetCount());
    for (auto [command, places] : {std::pair{kCmdFirstStoredTime, &s.first}, std::pair{kCmdLastStoredTime, &s.last}}) {
        ChooseMainMenu(command);
        for (int i = 0; i < g_nCars; ++i) {
            places->push_back(g_Cars[i].GetCOGPos().x);
            places->push_back(g_Cars[i].GetCOGPos().y);
        }
    }
    return s;
}

TEST(Newcomer, BuildsRunsSavesAndReopensTheSameScene)
{
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    const fs::path folder = work.Path();
    const std::wstring start = (folder / "start.pro").wstring();
    const std::wstring saved = (folder / "saved.pro").wstring();
    const std::wstring vehicle = (folder / "Golf.dat").wstring();
    const std::wstring dxf = (test_support::TestDataDir() / "dxf" / "checks_r12.dxf").wstring();
    // A vehicle data file of the older text kind; an empty one gives a vehicle of defaults.
    { std::ofstream(folder / "Golf.dat"); }

    bool ran = false;
    Scene before, after;
    double zoomBefore = 0, zoomAfter = 0;
    int messagesShown = -1, emptyAfterNew = -1;
    std::wstring pathAfterSave;
    ErrorOutputCapture errors(folder / "stderr.txt");
    const int code = RunWindowedProgram(profile, [&] {
        CColvexView* view = ThePlanView();
        ASSERT_NE(view, nullptr);
        ran = true;
        fw::ScopedRecordingMessages messages;
        // The file choosers end with the files the newcomer picks, in turn.
        std::deque<std::wstring> picks;
        ui::ScopedModalAnswer files([&](wxDialog&) {
            if (picks.empty()) return wxID_CANCEL;
            files.Choose(picks.front());
            picks.pop_front();
            return wxID_OK;
        });
        auto choose = [&](int command, const std::wstring& file) {
            picks = {file};
            ChooseMainMenu(command);
            EXPECT_TRUE(picks.empty()) << command;
        };

        // The project to open was saved by the program before.
        TheFileOpeners().ProjectFileOp(nullptr, PROJ_SAVEAS, start, 0, kProVersionCurrent);
        g_strDocPath.clear();

        choose(kCmdOpenProject, start);
        EXPECT_EQ(g_strDocPath, start);
        choose(kCmdAddVehicleFile, vehicle);
        EXPECT_EQ(g_nCars, 1);
        choose(kCmdLoadDxf, dxf);
        EXPECT_GT(g_DxfDraw.GetNumEntities(), 0u);
        zoomBefore = view->Params().zoom;
        ChooseMainMenu(kCmdZoomIn);
        zoomAfter = view->Params().zoom;
        ChooseMainMenu(kCmdRunToEnd);
        ChooseMainMenu(kCmdFirstStoredTime);
        before = Look();

        choose(kCmdSaveAs, saved);
        pathAfterSave = g_strDocPath;
        // A question about unsaved changes would be answered No.
        messages.service.answers = {fw::IDNO};
        ChooseMainMenu(kCmdNew);
        emptyAfterNew = g_nCars == 0 && ListedCarCount() == 0;
        choose(kCmdOpenProject, saved);
        after = Look();
        messagesShown = static_cast<int>(messages.service.shown.size());
        g_bModified = 0;
        // A new project leaves nothing of this one to the tests after this one.
        ChooseMainMenu(kCmdNew);
    });
    const std::string errorOutput = errors.Restore();

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran);
    EXPECT_NE(zoomAfter, zoomBefore);
    EXPECT_EQ(pathAfterSave, saved);
    EXPECT_EQ(emptyAfterNew, 1);
    EXPECT_EQ(before.vehicles, 1);
    EXPECT_GT(before.sets.at(0), 1u);
    EXPECT_EQ(after, before);
    // Nothing went wrong on the way: no message was needed.
    EXPECT_EQ(messagesShown, 0);
    for (const char* warning : ToolkitWarningMarks())
        EXPECT_EQ(errorOutput.find(warning), std::string::npos) << warning << " in:\n" << errorOutput;
}

} // namespace
