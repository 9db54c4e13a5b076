#include "program/windows/coupling/ui/MadymoInterSheet.h"

#include "kzvlib/KZVHelp.h"
#include "platform/fw/Process.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/model/collision/ImpactState.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/model/collision/RurovList.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/choice.h>
#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Answers the file dialog with a path, or cancels it when empty.
class ChosenFile : public FileDialogService {
public:
    // Registers itself for its own lifetime; the destructor clears the pointer so that no later
    // dialog call reaches a dead object.
    ChosenFile() { SetFileDialogService(this); }
    ~ChosenFile() override { SetFileDialogService(nullptr); }
    bool Show(void*, const FileDialogSetup& s, std::wstring& chosen) override
    {
        // Keeps every request, cancelled ones too, so a test can check what the sheet asked for
        // and in which order.
        setups.push_back(s);
        chosen = answer;
        return !answer.empty();
    }
    // Starts empty, so a new object cancels until a test sets a path.
    std::wstring answer;
    std::vector<FileDialogSetup> setups;
};

// Gives each test two named cars, no collisions and a frame with the sheet's command installed.
// The cars and collision data are globals, so the collision state is reset both before and after a
// test.
class MadymoInterSheetTest : public AppTest {
protected:
    MadymoInterSheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        g_nCars = 2;
        g_Cars[0].SetBoxName(L"Car A");
        g_Cars[1].SetBoxName(L"Car B");
        // With -1 here and 0 as the current number, the sheet's collision list stays empty.
        g_LastCalcRurovNo = -1;
        g_CurRurovNo = 0;
        g_RurovList.RemoveAll();
        InstallOccupantCouplingSheet(frame);
    }
    ~MadymoInterSheetTest() override
    {
        RemoveOccupantCouplingSheet();
        g_RurovList.RemoveAll();
        g_LastCalcRurovNo = -1;
        g_CurRurovNo = 0;
        frame->Destroy();
        wxYield();
    }
    // Opens the sheet through the plan view's command; user leaves it by a
    // button or it is cancelled.
    void Open(const std::function<void(CMadymoInterSheet&)>& user)
    {
        // Takes the place of the modal loop: the lambda gets the dialog the command wanted to run
        // and returns the code the command will see.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<CMadymoInterSheet*>(&d);
            // An EXPECT with its own return, because ASSERT can only be used in a function that
            // returns void.
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            // Shown by hand, since no modal loop does it here. The pending events let the sheet
            // finish its opening before the user part acts.
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            // A button that ends the sheet hides it and leaves its return code. A sheet still on
            // screen was not left by the user part, so it counts as cancelled.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        // The command is a hook that stays empty unless the fixture's constructor has installed
        // the sheet.
        ASSERT_TRUE(TheModelCommandHooks().occupantCouplingSheet);
        TheModelCommandHooks().occupantCouplingSheet();
    }
    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static wxString Shown(wxWindow* page, int id) { return Edit(page, id)->GetValue(); }
    // Leaving the edit matters as much as typing: that is when the page reads and checks the
    // value.
    static void Enter(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    static void Click(wxWindow* page, int id) { ui::drive::Click(ui::FindControl(page, id)); }
    static bool Checked(wxWindow* page, int id) { return ui::FindControlAs<wxCheckBox>(page, id)->GetValue(); }
    static bool Enabled(wxWindow* page, int id) { return ui::FindControl(page, id)->IsEnabled(); }
    // The vehicle choice lives on the first page; the index is the one into g_Cars.
    static void ChooseCar(CMadymoInterSheet& sheet, int car)
    {
        ui::drive::Select(ui::FindControl(sheet.m_pPuls, IDC_MAD_CAR), car);
    }

    wxFrame* frame;
};

TEST_F(MadymoInterSheetTest, RecordsFollowTheSelectedVehicleAndCancelKeepsPageChanges)
{
    // The second car gets values that differ from the first, so the test can tell whose record is
    // shown.
    g_Cars[1].m_Occupant.tStart = 2.5;
    g_Cars[1].m_Occupant.l1 = 70;
    Open([&](CMadymoInterSheet& sheet) {
        wxWindow* puls = sheet.m_pPuls;
        EXPECT_EQ(sheet.GetTitle(), Str(40804));
        // Opening reads no empty edit.
        EXPECT_TRUE(messages.service.shown.empty());
        EXPECT_EQ(Shown(puls, IDC_MAD_TSTART), "0");
        Enter(puls, IDC_MAD_TSTART, "1.5");
        // Switching stores into the vehicle left and shows the other's values.
        ChooseCar(sheet, 1);
        // Typing 1.5 was not enough to store it; changing the vehicle did.
        EXPECT_EQ(g_Cars[0].m_Occupant.tStart, 1.5);
        EXPECT_EQ(Shown(puls, IDC_MAD_TSTART), "2.5");
        ChooseCar(sheet, 0);
        EXPECT_EQ(Shown(puls, IDC_MAD_TSTART), "1.5");
        ChooseCar(sheet, 1);

        // A seat value goes to the vehicle selected when the page is left.
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(Shown(sheet.m_pSeat, IDC_MAD_L1), "70.00");
        Enter(sheet.m_pSeat, IDC_MAD_L1, "80");
        // Going back to page 0 is what writes the 80 into car 1, the one still selected.
        ASSERT_TRUE(sheet.SetActivePage(0));
        EXPECT_EQ(g_Cars[1].m_Occupant.l1, 80.0);
        // Car 0 keeps its 60, so the page change wrote to one vehicle alone.
        EXPECT_EQ(g_Cars[0].m_Occupant.l1, 60.0);

        ChooseCar(sheet, 0);
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(Shown(sheet.m_pSeat, IDC_MAD_L1), "60.00");
        // This value is typed but the page is not left afterwards, so it must be lost on Cancel.
        Enter(sheet.m_pSeat, IDC_MAD_L1, "90");
        // The title bar's close is refused.
        sheet.Close();
        ui::RunPendingEvents();
        EXPECT_TRUE(sheet.IsShown());
        Click(&sheet, ui::IDCANCEL);
    });
    // Cancel drops the last entry and keeps what the page changes stored.
    EXPECT_EQ(g_Cars[0].m_Occupant.l1, 60.0);
    EXPECT_EQ(g_Cars[0].m_Occupant.tStart, 1.5);
    EXPECT_EQ(g_Cars[1].m_Occupant.l1, 80.0);
}

TEST_F(MadymoInterSheetTest, BeltChoicesExcludeEachOtherAndSideImpactClearsThePretensioner)
{
    Open([&](CMadymoInterSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(4));
        wxWindow* page = sheet.m_pOptions;
        // The belt details are locked until the seat belt itself is ticked.
        EXPECT_FALSE(Enabled(page, IDC_MAD_SHOULDER_ONLY));
        Click(page, IDC_MAD_SEATBELT);
        EXPECT_TRUE(Enabled(page, IDC_MAD_SHOULDER_ONLY));
        Click(page, IDC_MAD_LAP_ONLY);
        // Lap, then shoulder, then lap again checks the exclusion in both directions.
        Click(page, IDC_MAD_SHOULDER_ONLY);
        EXPECT_TRUE(Checked(page, IDC_MAD_SHOULDER_ONLY));
        EXPECT_FALSE(Checked(page, IDC_MAD_LAP_ONLY));
        Click(page, IDC_MAD_LAP_ONLY);
        EXPECT_FALSE(Checked(page, IDC_MAD_SHOULDER_ONLY));
        EXPECT_TRUE(Checked(page, IDC_MAD_LAP_ONLY));

        Click(page, IDC_MAD_PRETENSIONER);
        EXPECT_TRUE(Enabled(page, IDC_MAD_PRET_TIME));
        // Side impact has to do more than grey out the pretensioner: the tick must go as well, or
        // it would be stored as 1, and the time edit that depends on it is locked too.
        Click(page, IDC_MAD_SIDE_IMPACT);
        EXPECT_FALSE(Checked(page, IDC_MAD_PRETENSIONER));
        EXPECT_FALSE(Enabled(page, IDC_MAD_PRETENSIONER));
        EXPECT_FALSE(Enabled(page, IDC_MAD_PRET_TIME));
        // F1 on a control asks for its context pop-up.
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.push_back({data, command}); });
        wxWindow* airbag = ui::FindControl(page, IDC_MAD_AIRBAG);
        // Built by hand as a keyboard request, so it carries no mouse position.
        wxHelpEvent help(wxEVT_HELP, airbag->GetId(), wxDefaultPosition, wxHelpEvent::Origin_Keyboard);
        // The event travels up to the parents, and the event object is how a handler there knows
        // which control was meant.
        help.SetEventObject(airbag);
        airbag->GetEventHandler()->ProcessEvent(help);
        // The handler holds a reference to the local list, so it must be removed before this
        // lambda returns.
        KZVLib::SetAppHelpHandler(nullptr);
        EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{IDC_MAD_AIRBAG, KZVLib::HELP_CONTEXTPOPUP}}));
        Click(&sheet, ui::IDOK);
    });
    // The Options page was never left, so OK must have stored the open page. No vehicle was
    // chosen, so the record is the first car's.
    const CarMadymoParams& r = g_Cars[0].m_Occupant;
    EXPECT_EQ(r.seatBelt, 1);
    EXPECT_EQ(r.lapBeltOnly, 1);
    EXPECT_EQ(r.shoulderBeltOnly, 0);
    EXPECT_EQ(r.sideImpact, 1);
    EXPECT_EQ(r.pretensioner, 0);
}

TEST_F(MadymoInterSheetTest, StiffnessPresetsStartFromTheProfileEachTime)
{
    Open([&](CMadymoInterSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        CMadymoInterPageSeatStiffness& k = *sheet.m_pStiffness;
        // Preset 2 gives three times the values of preset 1, for example 1636.5 against 545.5.
        // Choosing 2 before 1 shows that the second choice does not build on the numbers left by
        // the first.
        ui::drive::Select(ui::FindControl(&k, IDC_MAD_PRESET), 2);
        EXPECT_DOUBLE_EQ(k.m_mEl, 1636.5);
        EXPECT_DOUBLE_EQ(k.m_mPl1, 2727);
        EXPECT_DOUBLE_EQ(k.m_mPl2, 2772);
        EXPECT_DOUBLE_EQ(k.m_hysteresis, 257.1642857142857);
        ui::drive::Select(ui::FindControl(&k, IDC_MAD_PRESET), 1);
        EXPECT_DOUBLE_EQ(k.m_mEl, 545.5);
        EXPECT_DOUBLE_EQ(k.m_mPl1, 909);
        EXPECT_DOUBLE_EQ(k.m_mPl2, 924);
        EXPECT_DOUBLE_EQ(k.m_hysteresis, 85.72142857142858);
        // The edit shows one decimal while the member keeps the full value. Reading the text back
        // on a page change would turn 85.7214 into 85.7.
        EXPECT_EQ(Shown(&k, IDC_MAD_HYST), "85.7");
        // Leaving the page keeps the exact values, not the shown ones.
        ASSERT_TRUE(sheet.SetActivePage(0));
        Click(&sheet, ui::IDOK);
    });
    EXPECT_DOUBLE_EQ(g_Cars[0].m_Occupant.hysteresis, 85.72142857142858);
    EXPECT_EQ(g_Cars[0].m_Occupant.stiffnessPreset, 1);
    // The sheet only reads these keys.
    EXPECT_FALSE(profile.HasKey(L"MADYMO", L"MEL"));

    // Written between two openings: the next sheet has to pick it up, and the hysteresis then
    // comes out as exactly 1000000.
    profile.WriteString(L"MADYMO", L"PHIEL", L"0");
    Open([&](CMadymoInterSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        CMadymoInterPageSeatStiffness& k = *sheet.m_pStiffness;
        ui::drive::Select(ui::FindControl(&k, IDC_MAD_PRESET), 0);
        EXPECT_EQ(k.m_hysteresis, 1000000.0);
        Enter(&k, IDC_MAD_HYST, "999999");
        // Leaving the edit may already have reported the value. Clearing the list makes the next
        // check count only messages from the refused page change.
        messages.service.shown.clear();
        EXPECT_FALSE(sheet.SetActivePage(0));
        EXPECT_FALSE(messages.service.shown.empty());
        Click(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MadymoInterSheetTest, ImperialSeatLengthsShowInInches)
{
    app.m_nUnitWay = 1;
    // The mass shown is the kilogram value times this factor: 75 kg gives 165.35.
    g_kg2Lb = 2.2046226218487757;
    g_Lb2kg = 1 / g_kg2Lb;
    Open([&](CMadymoInterSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(3));
        EXPECT_EQ(Shown(sheet.m_pOccupant, IDC_MAD_MASS), "165.35");
        EXPECT_EQ(ui::FindControl(sheet.m_pOccupant, IDC_MAD_MASS_UNIT)->GetLabel(), Str(5302));
        EXPECT_EQ(Shown(sheet.m_pOccupant, IDC_MAD_Y), "14.76");
        // Out of range is reported as soon as the edit is left.
        Enter(sheet.m_pOccupant, IDC_MAD_X, "10001");
        // One message, and it came without any page change.
        EXPECT_EQ(messages.service.shown.size(), 1u);
        // A valid value has to replace the refused one before the page can be left.
        Enter(sheet.m_pOccupant, IDC_MAD_X, "80");
        ASSERT_TRUE(sheet.SetActivePage(1));
        wxWindow* page = sheet.m_pSeat;
        // 60 cm divided by 2.54 is 23.62 inches.
        EXPECT_EQ(Shown(page, IDC_MAD_L1), "23.62");
        EXPECT_EQ(ui::FindControl(page, 1001)->GetLabel(), Str(5207));
        // 15.74 inches are 39.98 cm and are refused, while 15.75 inches are 40.005 cm and pass, so
        // the lower limit lies between the two.
        Enter(page, IDC_MAD_L1, "15.74");
        messages.service.shown.clear();
        EXPECT_FALSE(sheet.SetActivePage(0));
        EXPECT_FALSE(messages.service.shown.empty());
        Enter(page, IDC_MAD_L1, "15.75");
        EXPECT_TRUE(sheet.SetActivePage(0));
        Click(&sheet, ui::IDOK);
    });
    // The units are globals, so they go back to metric for the tests that follow. A failed ASSERT
    // above leaves only the lambda, so these lines still run.
    app.m_nUnitWay = 0;
    g_kg2Lb = g_Lb2kg = 1.0;
    EXPECT_NEAR(g_Cars[0].m_Occupant.l1, 15.75 * 2.54, 1e-9);
    // Untouched lengths keep their centimetres.
    EXPECT_EQ(g_Cars[0].m_Occupant.l2, 20.0);
}

TEST_F(MadymoInterSheetTest, CollisionListAndItsTime)
{
    // Reads the list as the open sheet shows it, in order, so labels and count are compared
    // together.
    auto entries = [](CMadymoInterSheet& sheet) {
        auto* list = ui::FindControlAs<wxChoice>(sheet.m_pPuls, IDC_MAD_COLLISION);
        std::vector<std::string> out;
        for (unsigned i = 0; i < list->GetCount(); ++i) out.push_back(list->GetString(i).ToStdString());
        return out;
    };
    Open([&](CMadymoInterSheet& sheet) {
        EXPECT_TRUE(entries(sheet).empty());
        EXPECT_EQ(Shown(sheet.m_pPuls, IDC_MAD_TSTART), "0");
        Click(&sheet, ui::IDCANCEL);
    });

    g_LastCalcRurovNo = 1;
    g_CurRurovNo = 3;
    CRurovData record;
    record.time = 0.73214;
    // The record goes to index 1, which is the entry labelled 2.
    g_RurovList.SetRurov(1, &record, 0);
    Open([&](CMadymoInterSheet& sheet) {
        EXPECT_EQ(entries(sheet), (std::vector<std::string>{"1", "2", "3"}));
        ui::drive::Select(ui::FindControl(sheet.m_pPuls, IDC_MAD_COLLISION), 1);
        // The time is rounded to four decimals in the member itself, from 0.73214 to 0.7321.
        EXPECT_EQ(sheet.m_pPuls->m_tStart, 0.7321);
        // A collision the list does not hold gives 0.
        ui::drive::Select(ui::FindControl(sheet.m_pPuls, IDC_MAD_COLLISION), 2);
        // The previous collision's 0.7321 must not stay behind.
        EXPECT_EQ(sheet.m_pPuls->m_tStart, 0.0);
        Click(&sheet, ui::IDCANCEL);
    });
}

TEST_F(MadymoInterSheetTest, CalculateNeedsTheSolverAndNoLock)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("madymo_sheet_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path solver = dir / "solver3d";
    // The page only needs the file to exist; nothing in this test starts it.
    std::ofstream(solver) << "x";
    // With index 0 this start time gives a range 0.1 s long that ends at 0.5 s, as the text below
    // shows.
    g_Cars[0].m_Occupant.tStart = 0.5;
    g_Cars[0].m_Occupant.maxSimTimeIndex = 0;
    Open([&](CMadymoInterSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(4));
        wxWindow* page = sheet.m_pOptions;
        EXPECT_EQ(sheet.m_pOptions->m_strTimeRange, L"(0.400 s - 0.500 s)");
        EXPECT_EQ(ui::FindControl(page, IDC_MAD_CALCULATE)->GetLabel(), Str(49719));
        EXPECT_FALSE(Enabled(page, IDC_MAD_CALCULATE));
        Enter(page, IDC_MAD_SOLVER, solver.string().c_str());
        EXPECT_TRUE(Enabled(page, IDC_MAD_CALCULATE));
        // An empty file beside the solver is enough to count as the lock.
        std::ofstream(dir / "Solver_Locked") << "";
        // The same path is entered again because leaving the edit makes the page look at the
        // folder anew.
        Enter(page, IDC_MAD_SOLVER, solver.string().c_str());
        EXPECT_FALSE(Enabled(page, IDC_MAD_CALCULATE));
        // With the lock gone, the missing program alone must be what disables the button next.
        fs::remove(dir / "Solver_Locked");
        Enter(page, IDC_MAD_SOLVER, (dir / "missing").string().c_str());
        EXPECT_FALSE(Enabled(page, IDC_MAD_CALCULATE));
        Enter(page, IDC_MAD_SOLVER, solver.string().c_str());
        EXPECT_FALSE(ui::FindControl(page, IDC_MAD_CALCULATE_ALL)->IsShown());

        ChosenFile dialog;
        // A cancelled choice keeps the program; the results folder is the chosen file's folder.
        Click(page, IDC_MAD_SOLVER_BROWSE);
        EXPECT_EQ(Shown(page, IDC_MAD_SOLVER), solver.string());
        dialog.answer = L"/data/runs/Madymo.Madymo";
        Click(page, IDC_MAD_RESULTS_BROWSE);
        // The file name is cut off and the closing slash stays.
        EXPECT_EQ(Shown(page, IDC_MAD_RESULTS), "/data/runs/");
        ASSERT_EQ(dialog.setups.size(), 2u);
        // The first request was the solver's, cancelled but still recorded, so the results
        // folder's is at index 1.
        EXPECT_EQ(dialog.setups[1].defaultExtension, L"Madymo");
        Click(&sheet, ui::IDOK);
    });
    // The options go back to the profile when the sheet closes.
    EXPECT_EQ(profile.GetString(L"MADYMO", L"MADYMOSOLVER", L""), solver.wstring());
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(profile.GetInt(L"MADYMO", L"CALCALLCASES", -1), 0);
    EXPECT_EQ(profile.GetString(L"MADYMO", L"DESTDIR", L""), L"/data/runs/");
    fs::remove_all(dir);
}

TEST_F(MadymoInterSheetTest, CalculateRunsTheSolverAndTheSeriesStopsAtTheStatusWindowsCancel)
{
    const fs::path dir = fs::temp_directory_path() / ("madymo_calc_" + std::to_string(getpid()));
    // The calculation writes seat_var.inc into the inc folder, so the test provides it.
    fs::create_directories(dir / "solver/inc");
    fs::create_directories(dir / "results");
    std::ofstream(dir / "solver/solver3d") << "x";
    // These are set before Open because the sheet takes its options from the profile when it
    // opens.
    profile.WriteString(L"MADYMO", L"MADYMOSOLVER", (dir / "solver/solver3d").wstring());
    profile.WriteString(L"MADYMO", L"DESTDIR", (dir / "results").wstring());
    profile.WriteInt(L"MADYMO", L"CALCALLCASES", 1);
    // Records each start instead of running it, so the batch file named below need not exist.
    fw::ScopedRecordingProcesses processes;
    std::vector<std::wstring> texts;
    bool shownWhileRunning = false;
    Open([&](CMadymoInterSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(4));
        wxWindow* page = sheet.m_pOptions;
        Click(page, IDC_MAD_AIRBAG);
        Click(page, IDC_MAD_CALCULATE);
        ASSERT_EQ(processes.launcher.started.size(), 1u);
        const fw::StartRequest& r = processes.launcher.started[0];
        EXPECT_EQ(r.program, dir / "solver/run_Madymo.bat");
        // The case name lists what is missing: the airbag was ticked just before, so only the seat
        // belt appears as left out.
        EXPECT_EQ(r.arguments, (std::vector<std::wstring>{L"DriverR_woSeatBelt", (dir / "results").wstring()}));
        EXPECT_EQ(r.options.workingDir, dir / "solver");
        EXPECT_TRUE(fs::exists(dir / "solver/inc/seat_var.inc"));
        // Calculate stores the open page into the vehicle at once, before OK.
        EXPECT_EQ(g_Cars[0].m_Occupant.airbag, 1);

        // The batch solver keeps running until the status window's Cancel.
        ASSERT_TRUE(ui::FindControl(page, IDC_MAD_CALCULATE_ALL)->IsShown());
        // Queued before the click, because that click does not return until the status window
        // closes. The call then runs from the events handled while the window is up.
        wxTheApp->CallAfter([&] {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* status = dynamic_cast<wxDialog*>(w);
                // The sheet is a top-level dialog as well, so title and visibility pick out the
                // status window.
                if (!status || status->GetTitle() != "Madymo" || !status->IsShown()) continue;
                shownWhileRunning = true;
                for (wxWindow* c : status->GetChildren())
                    if (auto* label = dynamic_cast<wxStaticText*>(c)) texts.push_back(label->GetLabel().ToStdWstring());
                ui::drive::Click(status->FindWindow(wxID_CANCEL));
            }
        });
        Click(page, IDC_MAD_CALCULATE_ALL);
        Click(&sheet, ui::IDOK);
    });
    EXPECT_TRUE(shownWhileRunning);
    // The series has 40 cases and was stopped at the first. Unlike the single run, its name leaves
    // out both airbag and seat belt.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1/40", L"OccupantL_woAirbag_woSeatBelt"}));
    // One start came from the single calculation and one from the series, so no second case was
    // started after Cancel.
    EXPECT_EQ(processes.launcher.started.size(), 2u);
    EXPECT_EQ(processes.launcher.terminated.size(), 1u);
    fs::remove_all(dir);
}

} // namespace
