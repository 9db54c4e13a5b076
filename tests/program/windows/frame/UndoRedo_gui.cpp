// Undo and Redo of the Edit menu in the running program, after each kind of
// edit a user makes: a vehicle added, a run, a drawing loaded, a vehicle's
// value changed in its sheet, a start value applied in the start-values
// dialog. Undo brings back the state before the edit, Redo the one after it,
// and neither says a word.
#include "tests/program/windows/app/BarsAndPlanView.h"
#include "tests/program/windows/app/WindowedProgram.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/vehicledata/BaseValuesDlg.h"
#include "program/windows/vehicledata/WindSheet.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/DxfDraw.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Menu command numbers that the test chooses in the main menu.
enum : int {
    kCmdUndo = 7007,
    kCmdRedo = 7008,
    kCmdAddVehicleFile = 7003,
    kCmdRunToEnd = 32790,
    kCmdLoadDxf = 328,
    kCmdWind = 40005,
    kCmdStartValues = 150,
};

// What the user sees of the project.
struct State {
    // A snapshot of plain values. `sets` and `drag` have one entry for each vehicle, `places` has
    // two.
    int vehicles = 0;
    std::vector<uint32_t> sets;
    std::vector<double> places; // x, y of each vehicle's centre of gravity [m]
    std::vector<double> drag;   // each vehicle's front drag coefficient times area
    size_t entities = 0;

    // The doubles are compared exactly, without a tolerance, so Undo and Redo must restore them to
    // the last bit.
    bool operator==(const State&) const = default;
};

// Copies the values out of the globals and keeps no pointers, so an earlier snapshot stays as it
// was while later edits, Undo and Redo change the vehicles.
State Look()
{
    State s;
    s.vehicles = g_nCars;
    s.entities = g_DxfDraw.GetNumEntities();
    for (int i = 0; i < g_nCars; ++i) {
        s.sets.push_back(g_Cars[i].GetDataSetCount());
        s.places.push_back(g_Cars[i].GetCOGPos().x);
        s.places.push_back(g_Cars[i].GetCOGPos().y);
        s.drag.push_back(g_Cars[i].GetWindParams().cf);
    }
    return s;
}

// Puts a snapshot into words for failure messages. Vehicle 1, for example, takes its x and y from
// places[2] and places[3]. Numbers are printed with six decimals, so two states can differ and
// still read the same.
std::string Describe(const State& s)
{
    std::string text = std::to_string(s.vehicles) + " vehicles, " + std::to_string(s.entities) + " entities;";
    for (size_t i = 0; i < s.sets.size(); ++i)
        text += " sets " + std::to_string(s.sets[i]) + " at " + std::to_string(s.places[2 * i]) + "," +
                std::to_string(s.places[2 * i + 1]) + " drag " + std::to_string(s.drag[i]) + ";";
    return text;
}

// Takes four snapshots for each edit: before, after, after Undo and after Redo. The edits build on
// one another, since Redo leaves the project in the edited state for the next one.
TEST(UndoRedoWindow, EachKindOfEditIsUndoneAndRedone)
{
    test_support::TempFolder config, work;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);
    // A vehicle data file of the older text kind; an empty one gives a vehicle of defaults.
    {
        std::ofstream(work / "Golf.dat");
    }
    const std::wstring vehicle = (work.Path() / "Golf.dat").wstring();
    const std::wstring dxf = (test_support::TestDataDir() / "dxf" / "checks_r12.dxf").wstring();

    struct Step {
        std::string edit;
        State before, after, undone, redone;
    };
    std::vector<Step> steps;
    std::vector<std::wstring> messagesShown;
    bool ran = false;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     ran = true;
                                     fw::ScopedRecordingMessages messages;
                                     // The file choosers end with the file the user picks; the wind sheet
                                     // gets a new front drag for the shown vehicle, applied with its button.
                                     std::wstring pick;
                                     // One handler serves every modal dialog of the test and tells
                                     // the wind sheet from the file choosers by its type.
                                     ui::ScopedModalAnswer answer([&](wxDialog& dialog) -> int {
                                         if (auto* sheet = dynamic_cast<CWindSheet*>(&dialog)) {
                                             // The sheet is shown and its events are run first, so
                                             // that its controls are there to be typed into.
                                             dialog.Show();
                                             ui::RunPendingEvents();
                                             TypeInto(sheet->m_pCarPage, kWindCarControls[0], "0.8");
                                             ui::drive::Click(ui::FindControl(sheet, ui::IDOK));
                                             // A sheet still open after OK has not accepted the
                                             // value and counts as cancelled. The edit then
                                             // changes nothing, which the check of `after` against
                                             // `before` reports.
                                             const int code = dialog.IsShown() ? wxID_CANCEL : dialog.GetReturnCode();
                                             dialog.Hide();
                                             return code;
                                         }
                                         // `pick` is captured by reference, so each edit sets it
                                         // just before its menu command opens the chooser.
                                         answer.Choose(pick);
                                         return wxID_OK;
                                     });

                                     // The order matters: the start value, the run and the wind
                                     // sheet all work on the vehicle added by the first edit.
                                     const std::pair<const char*, std::function<void()>> edits[] = {
                                         {"add a vehicle",
                                          [&] {
                                              pick = vehicle;
                                              ChooseMainMenu(kCmdAddVehicleFile);
                                          }},
                                         {"apply a start value",
                                          [] {
                                              ChooseMainMenu(kCmdStartValues);
                                              wxWindow* dialog = g_pBaseValuesDlg;
                                              // A failed ASSERT leaves only this lambda. The loop
                                              // still does Undo and Redo for the step and goes on
                                              // with the next edit.
                                              ASSERT_NE(dialog, nullptr);
                                              TypeInto(dialog, IDC_BASE_X, "7.5");
                                              ui::drive::Click(ui::FindControl(dialog, IDC_BASE_APPLY));
                                              // Closed by its own window button, which saves no step.
                                              dialog->Close();
                                              ui::RunPendingEvents();
                                          }},
                                         {"run to the end", [] { ChooseMainMenu(kCmdRunToEnd); }},
                                         {"load a drawing",
                                          [&] {
                                              pick = dxf;
                                              ChooseMainMenu(kCmdLoadDxf);
                                          }},
                                         {"change a vehicle's value", [] { ChooseMainMenu(kCmdWind); }},
                                     };
                                     for (const auto& [name, edit] : edits) {
                                         Step s;
                                         s.edit = name;
                                         // Taken anew for each edit, so it holds the outcome of
                                         // the previous Redo.
                                         s.before = Look();
                                         edit();
                                         s.after = Look();
                                         ChooseMainMenu(kCmdUndo);
                                         s.undone = Look();
                                         ChooseMainMenu(kCmdRedo);
                                         s.redone = Look();
                                         steps.push_back(s);
                                     }
                                     // The recorder lives only inside this callback, so the texts
                                     // are copied out to be judged after the program has ended.
                                     for (const fw::MessageRecord& m : messages.service.shown)
                                         messagesShown.push_back(m.text);
                                     g_bModified = 0;
                                 }),
              0);
    ASSERT_TRUE(ran);
    ASSERT_EQ(steps.size(), 5u);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.edit);
        // Without this, an edit that did nothing would pass the next two checks, as all four
        // snapshots would be equal.
        EXPECT_NE(s.after, s.before) << Describe(s.after);
        EXPECT_EQ(s.undone, s.before) << Describe(s.undone) << "\nbefore: " << Describe(s.before);
        EXPECT_EQ(s.redone, s.after) << Describe(s.redone) << "\nafter: " << Describe(s.after);
    }
    // Any message recorded during the edits, Undo or Redo is a failure of its own, reported with
    // its text.
    for (const std::wstring& text : messagesShown) ADD_FAILURE() << fw::ToUtf8(text);
}

} // namespace
