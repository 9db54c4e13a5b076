// A newcomer's first sessions with the running program, on an empty profile,
// through its menus, bars and plan view: a new project, two sample vehicles,
// a line, a polyline, an arc and a text drawn, start values set, a run, the
// windows of the results opened, the project saved. Started again, the
// program opens the same scene. Undo and Redo give back the scene before and
// after an edit, File > New empties it; a tool ended by the right button or
// Esc and a malformed drawing leave the program answering, a damaged project
// on the command line is reported; the error output holds no warning of the
// toolkit and no report of the sanitizers.
#include "tests/program/windows/app/BarsAndPlanView.h"
#include "tests/program/windows/app/ErrorOutputCapture.h"
#include "tests/program/windows/app/WindowedProgram.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/diagrams/DiaWindowFrame.h"
#include "program/windows/diagrams/ValuesWindow.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/BaseValues.h"
#include "program/windows/vehicledata/BaseValuesDlg.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "tests/support/Files.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <deque>
#include <filesystem>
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
    kCmdStartValues = 150,
    kCmdCollisionDetection = 256,
    kCmdRunToEnd = 32790,
    kCmdFirstStoredTime = 32793,
    kCmdLastStoredTime = 32794,
    kCmdUndo = 7007,
    kCmdRedo = 7008,
    kCmdForwardImpact = 106,
    kCmdKinematicsBar = 7029,
    kCmdDiagrams = 300,
    kCmdValues = 342,
    kCmd3DView = 530,
};

// A malformed number in line 7.
const char* const kBadDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n1x0\n5\n";

// What a user sees of an entity: its kind, its vertices or its text.
std::string Kind(const Zeichna::Entity& e)
{
    if (const auto* l = dynamic_cast<const Zeichna::CDxfLine*>(&e))
        return "line of " + std::to_string(l->GetPoints().Size());
    if (dynamic_cast<const Zeichna::CDxfArc*>(&e)) return "arc";
    if (const auto* t = dynamic_cast<const Zeichna::CDxfText*>(&e)) return "text " + fw::ToUtf8(t->GetContents());
    return e.GetRuntimeClass()->m_lpszClassName;
}

// The scene as a user sees it: the vehicles with their names, start values
// and stored run, where the run leaves them, the drawing and a setting.
struct Scene {
    std::vector<std::wstring> names;
    std::vector<double> starts; // speed [m/s], x, y [m] of each vehicle
    std::vector<uint32_t> sets;
    std::vector<double> rest; // x, y [m] of each at the last stored time
    std::vector<std::string> entities;
    int detection = -1;

    bool operator==(const Scene&) const = default;
};

std::string Describe(const Scene& s)
{
    std::string text = std::to_string(s.names.size()) + " vehicles, detection " + std::to_string(s.detection) + ";";
    for (size_t i = 0; i < s.names.size(); ++i)
        text += " " + fw::ToUtf8(s.names[i]) + " from " + std::to_string(s.starts[3 * i + 1]) + "," +
                std::to_string(s.starts[3 * i + 2]) + " at " + std::to_string(s.starts[3 * i]) + " m/s, " +
                std::to_string(s.sets[i]) + " sets to " + std::to_string(s.rest[2 * i]) + "," +
                std::to_string(s.rest[2 * i + 1]) + ";";
    for (const std::string& e : s.entities) text += " " + e + ";";
    return text;
}

Scene Look()
{
    Scene s;
    s.detection = g_bCollisionDetection;
    for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i) s.entities.push_back(Kind(*g_DxfDraw.GetEntity(i)));
    ChooseMainMenu(kCmdFirstStoredTime);
    for (int i = 0; i < g_nCars; ++i) {
        s.names.push_back(g_Cars[i].m_strName);
        const BaseValues start = ShowBaseValues(g_Cars[i]);
        s.starts.insert(s.starts.end(), {start.v, start.x, start.y});
        s.sets.push_back(g_Cars[i].GetDataSetCount());
    }
    ChooseMainMenu(kCmdLastStoredTime);
    for (int i = 0; i < g_nCars; ++i) s.rest.insert(s.rest.end(), {g_Cars[i].GetCOGPos().x, g_Cars[i].GetCOGPos().y});
    return s;
}

// The start values of one vehicle of the open dialog's list, applied with its button.
void SetStartValues(int vehicle, const std::vector<std::pair<int, const char*>>& values)
{
    wxWindow* dialog = g_pBaseValuesDlg;
    ASSERT_NE(dialog, nullptr);
    ui::drive::Select(ui::FindControl(dialog, IDC_BASE_COMBO), vehicle);
    for (const auto& [id, text] : values) TypeInto(dialog, id, text);
    ui::drive::Click(ui::FindControl(dialog, IDC_BASE_APPLY));
}

// A walk cut short by a failed check leaves no question to the frame's close.
struct LeftUnmodified {
    ~LeftUnmodified() { g_bModified = 0; }
};

template <class Window>
bool WindowShown()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* window = dynamic_cast<Window*>(top); window && window->IsShown()) return true;
    return false;
}

// What the error output must not hold: the toolkit's warnings, the sanitizers' reports.
void ExpectQuiet(const std::string& errorOutput)
{
    std::vector<const char*> marks = ToolkitWarningMarks();
    marks.insert(marks.end(), {"Sanitizer", "runtime error:"});
    for (const char* mark : marks)
        EXPECT_EQ(errorOutput.find(mark), std::string::npos) << mark << " in:\n" << errorOutput;
}

// The file choosers end with the files the newcomer picks, in turn; a message
// box, where one comes, is answered with its first button and its text kept.
struct Picks {
    std::deque<std::wstring> files;
    std::vector<std::wstring> boxes;
    ui::ScopedModalAnswer answer{[this](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog)) {
            boxes.push_back(box->GetMessage().ToStdWstring());
            return wxID_OK;
        }
        if (files.empty()) return wxID_CANCEL;
        answer.Choose(files.front());
        files.pop_front();
        return wxID_OK;
    }};

    void Choose(int command, const std::wstring& file)
    {
        files = {file};
        ChooseMainMenu(command);
        EXPECT_TRUE(files.empty()) << command;
    }
};

class Newcomer : public ::testing::Test {
protected:
    Newcomer() { KeepStartQuiet(profile); }

    test_support::TempFolder config, work;
    fw::Profile profile{config / "KZV.ini"};
    const fs::path samples = test_support::SourceDir() / "resources" / "samples" / "vehicles";
    const std::wstring saved = (work.Path() / "saved.pro").wstring();
};

TEST_F(Newcomer, BuildsRunsSavesAndFindsTheSameSceneAfterARestart)
{
    const std::wstring badDxf = (work.Path() / "bad.dxf").wstring();
    test_support::WriteFile(work / "bad.dxf", kBadDxf);

    struct Seen {
        bool ran = false;
        Scene before, edited, undone, redone, afterEdit, saved;
        int sliderBefore = -1, sliderAfter = -1;
        std::string timeBefore, timeAfter;
        bool repainted = false;
        std::vector<std::pair<std::string, bool>> windows;
        std::vector<std::string> ended; // what a tool ended by the right button or Esc left
        size_t entitiesAfterBadDxf = 0;
        double zoomBefore = 0, zoomAfter = 0;
        std::vector<std::wstring> messages;
        bool modifiedAfterSave = true;
        bool startValuesOpen = true;
    } seen;
    ErrorOutputCapture errors(work / "stderr.txt");
    const int firstCode = RunWindowedProgram(profile, [&] {
        auto* wnd = dynamic_cast<CColvexViewWnd*>(g_pMainFrame->GetActiveView());
        CColvexView* view = ThePlanView();
        auto* slider = dynamic_cast<wxSlider*>(g_pMainFrame->GetControlWindow(kTimeSlider));
        auto* time = dynamic_cast<wxTextCtrl*>(g_pMainFrame->GetControlWindow(kTimeEdit));
        ASSERT_TRUE(wnd && view && slider && time);
        LeftUnmodified unmodified;
        seen.ran = true;
        fw::ScopedRecordingMessages messages;
        Picks picks;

        ChooseMainMenu(kCmdNew);
        picks.Choose(kCmdAddVehicleFile, (samples / "Compact car.xml").wstring());
        picks.Choose(kCmdAddVehicleFile, (samples / "Estate car.xml").wstring());
        ASSERT_EQ(g_nCars, 2);

        // The tools of the drawing bar, clicked in the plan view.
        struct Tool {
            const char* button;
            std::vector<wxPoint> clicks;
            const char* typed;
        };
        for (const Tool& tool :
             {Tool{"Line", {{100, 100}, {220, 100}}, ""}, Tool{"Polyline", {{100, 160}, {220, 160}, {220, 260}}, "\r"},
              Tool{"Arc", {{320, 160}, {380, 160}, {320, 100}}, ""}, Tool{"Text", {{100, 300}}, "ab\r"}}) {
            SCOPED_TRACE(tool.button);
            const size_t entities = g_DxfDraw.GetNumEntities();
            ASSERT_TRUE(PressButton(tool.button));
            for (const wxPoint& at : tool.clicks) ClickAt(wnd, at);
            for (const char* c = tool.typed; *c; ++c) {
                if (*c == '\r')
                    ui::drive::PressKey(wnd, WXK_RETURN);
                else
                    TypeKey(wnd, static_cast<wxChar>(*c));
            }
            ui::RunPendingEvents();
            EXPECT_EQ(g_DxfDraw.GetNumEntities(), entities + 1);
        }

        // Start values: both vehicles placed and set going in one session of
        // the dialog, which is one edit to undo and redo.
        seen.before = Look();
        ChooseMainMenu(kCmdStartValues);
        SetStartValues(0, {{IDC_BASE_X, "5"}, {IDC_BASE_Y, "-10"}, {IDC_BASE_V, "50"}});
        SetStartValues(1, {{IDC_BASE_X, "5"}, {IDC_BASE_Y, "-20"}, {IDC_BASE_V, "30"}});
        // Closed by its own window button: its command would save a step of its own.
        if (g_pBaseValuesDlg) g_pBaseValuesDlg->Close();
        ui::RunPendingEvents();
        seen.startValuesOpen = g_pBaseValuesDlg != nullptr;
        seen.edited = Look();
        ChooseMainMenu(kCmdUndo);
        seen.undone = Look();
        ChooseMainMenu(kCmdRedo);
        seen.redone = Look();

        // A setting of the project, then the run from the time bar.
        ChooseMainMenu(kCmdCollisionDetection);
        ChooseMainMenu(kCmdFirstStoredTime);
        const std::vector<uint32_t> before = Shown(*wnd);
        seen.sliderBefore = slider->GetValue();
        seen.timeBefore = time->GetValue().ToStdString();
        EXPECT_TRUE(PressCommandButton(kCmdRunToEnd));
        seen.sliderAfter = slider->GetValue();
        seen.timeAfter = time->GetValue().ToStdString();
        seen.repainted = Shown(*wnd) != before;

        // The windows of the results, each opened from the menu.
        const std::pair<int, std::function<bool()>> windows[] = {
            {kCmdForwardImpact, [] { return ToolWindows().IsShown(ToolSlot::ForwardImpactDlg); }},
            {kCmdKinematicsBar, [] { return g_pMainFrame->IsToolBarVisible(kKinematicsBar); }},
            {kCmdDiagrams, [] { return WindowShown<DiaWindowFrame>(); }},
            {kCmdValues, [] { return WindowShown<CValuesWindow>(); }},
            {kCmd3DView, [] { return WindowShown<C3DWindow>(); }},
        };
        for (const auto& [command, shown] : windows) {
            ChooseMainMenu(command);
            seen.windows.push_back({std::to_string(command), shown()});
        }

        picks.Choose(kCmdSaveAs, saved);
        seen.saved = Look();
        seen.modifiedAfterSave = g_bModified != 0;

        // A tool ended by the right button, and one by Esc, each before its entity is done.
        ASSERT_TRUE(PressButton("Line"));
        ClickAt(wnd, {400, 300});
        ClickAt(wnd, {450, 320}, ui::drive::RightButton);
        seen.ended.push_back("right button: " + std::to_string(g_DxfDraw.GetNumEntities()) + " entities, tool " +
                             std::to_string(view->GetViewport().GetDrawHandler().GetAction() != nullptr));
        ASSERT_TRUE(PressButton("Polyline"));
        ClickAt(wnd, {400, 300});
        ClickAt(wnd, {450, 320});
        ui::drive::PressKey(wnd, WXK_ESCAPE);
        seen.ended.push_back("Esc: " + std::to_string(g_DxfDraw.GetNumEntities()) + " entities, tool " +
                             std::to_string(view->GetViewport().GetDrawHandler().GetAction() != nullptr));

        // A drawing the program cannot read, then a command that must still work.
        picks.Choose(kCmdLoadDxf, badDxf);
        seen.entitiesAfterBadDxf = g_DxfDraw.GetNumEntities();
        seen.zoomBefore = view->Params().zoom;
        ChooseMainMenu(kCmdZoomIn);
        seen.zoomAfter = view->Params().zoom;

        for (const fw::MessageRecord& m : messages.service.shown) seen.messages.push_back(m.text);
        for (const std::wstring& box : picks.boxes) seen.messages.push_back(box);
        seen.afterEdit = Look();
    });

    struct Again {
        bool ran = false;
        int carsAtStart = -1;
        size_t entitiesAtStart = 0;
        Scene opened;
        int carsAfterNew = -1, listedAfterNew = -1;
        size_t entitiesAfterNew = 0;
        std::vector<std::wstring> messages;
    } again;
    const int secondCode = RunWindowedProgram(profile, [&] {
        again.ran = true;
        LeftUnmodified unmodified;
        again.carsAtStart = g_nCars;
        again.entitiesAtStart = g_DxfDraw.GetNumEntities();
        fw::ScopedRecordingMessages messages;
        Picks picks;
        picks.Choose(kCmdOpenProject, saved);
        again.opened = Look();
        ChooseMainMenu(kCmdNew);
        again.carsAfterNew = g_nCars;
        again.listedAfterNew = ListedCarCount();
        again.entitiesAfterNew = g_DxfDraw.GetNumEntities();
        for (const fw::MessageRecord& m : messages.service.shown) again.messages.push_back(m.text);
        for (const std::wstring& box : picks.boxes) again.messages.push_back(box);
    });
    ExpectQuiet(errors.Restore());

    EXPECT_EQ(firstCode, 0);
    ASSERT_TRUE(seen.ran);
    const Scene& s = seen.saved;
    EXPECT_EQ(s.names, (std::vector<std::wstring>{L"Compact car", L"Estate car"})) << Describe(s);
    EXPECT_EQ(s.entities, (std::vector<std::string>{"line of 2", "line of 3", "arc", "text ab"})) << Describe(s);
    EXPECT_EQ(s.detection, 0);
    ASSERT_EQ(s.starts.size(), 6u);
    EXPECT_NEAR(s.starts[0] * 3.6, 50, 1e-6);
    EXPECT_NEAR(s.starts[3] * 3.6, 30, 1e-6);
    EXPECT_NEAR(s.starts[1], 5, 1e-6);
    EXPECT_NEAR(s.starts[5], -20, 1e-6);
    for (uint32_t sets : s.sets) EXPECT_GT(sets, 1u);
    EXPECT_GT(s.rest[0], s.starts[1]);

    EXPECT_FALSE(seen.startValuesOpen);
    EXPECT_NE(seen.edited, seen.before) << Describe(seen.edited);
    EXPECT_EQ(seen.undone, seen.before) << Describe(seen.undone) << "\nbefore: " << Describe(seen.before);
    EXPECT_EQ(seen.redone, seen.edited) << Describe(seen.redone) << "\nafter: " << Describe(seen.edited);

    EXPECT_NE(seen.sliderAfter, seen.sliderBefore);
    EXPECT_NE(seen.timeAfter, seen.timeBefore);
    EXPECT_TRUE(seen.repainted);
    for (const auto& [window, shown] : seen.windows) EXPECT_TRUE(shown) << window;
    EXPECT_FALSE(seen.modifiedAfterSave);

    EXPECT_EQ(seen.ended, (std::vector<std::string>{"right button: 4 entities, tool 0", "Esc: 4 entities, tool 0"}));
    EXPECT_EQ(seen.entitiesAfterBadDxf, 4u);
    EXPECT_NE(seen.zoomAfter, seen.zoomBefore);
    // One message, about the malformed drawing.
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_NE(seen.messages[0].find(L"bad.dxf"), std::wstring::npos) << fw::ToUtf8(seen.messages[0]);
    EXPECT_EQ(seen.afterEdit, seen.saved) << Describe(seen.afterEdit);

    EXPECT_EQ(secondCode, 0);
    ASSERT_TRUE(again.ran);
    EXPECT_EQ(again.carsAtStart, 0);
    EXPECT_EQ(again.entitiesAtStart, 0u);
    EXPECT_EQ(again.opened, seen.saved) << Describe(again.opened) << "\nsaved: " << Describe(seen.saved);
    EXPECT_EQ(again.carsAfterNew, 0);
    EXPECT_EQ(again.listedAfterNew, 0);
    EXPECT_EQ(again.entitiesAfterNew, 0u);
    for (const std::wstring& m : again.messages) ADD_FAILURE() << fw::ToUtf8(m);
}

// A damaged project given on the command line: a message says so, and the
// program starts empty and carries out what the user asks next.
TEST_F(Newcomer, ADamagedProjectOnTheCommandLineIsReportedAndTheProgramAnswersOn)
{
    const fs::path damaged = work / "damaged.pro";
    bool ran = false;
    int carsAtStart = -1, carsAfterAdd = -1;
    std::vector<std::wstring> boxes;
    ErrorOutputCapture errors(work / "stderr.txt");
    {
        // The project the program writes, cut in half.
        RunWindowedProgram(profile, [&] {
            Picks picks;
            picks.Choose(kCmdAddVehicleFile, (samples / "Compact car.xml").wstring());
            picks.Choose(kCmdSaveAs, damaged.wstring());
            g_bModified = 0;
            ChooseMainMenu(kCmdNew);
        });
        const std::string whole = test_support::ReadFile(damaged);
        ASSERT_GT(whole.size(), 64u);
        test_support::WriteFile(damaged, whole.substr(0, whole.size() / 2));
    }
    Picks picks;
    const int code = RunWindowedProgram(profile,
                                        [&] {
                                            ran = true;
                                            LeftUnmodified unmodified;
                                            carsAtStart = g_nCars;
                                            boxes = picks.boxes;
                                            picks.Choose(kCmdAddVehicleFile, (samples / "Estate car.xml").wstring());
                                            carsAfterAdd = g_nCars;
                                            g_bModified = 0;
                                            ChooseMainMenu(kCmdNew);
                                        },
                                        {damaged.string()});
    ExpectQuiet(errors.Restore());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].empty());
    EXPECT_EQ(picks.boxes.size(), 1u);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(carsAtStart, 0);
    EXPECT_EQ(carsAfterAdd, 1);
    EXPECT_EQ(g_nCars, 0);
}

} // namespace
