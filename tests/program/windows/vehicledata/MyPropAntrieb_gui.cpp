/*
 * Operates the drive train property sheet as a user would and checks the engine data of two
 * vehicles. The sheet works on a copy, m_Data, which its drive page and torque page share. The
 * copy goes into g_Cars when another vehicle is chosen or OK is pressed, and Cancel drops only
 * what has been changed since the last such write. Run() shows the sheet and passes it to a
 * lambda, so the checks inside see the copy and those after it see the vehicles.
 */
#include "program/windows/vehicledata/MyPropAntrieb.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramSettings.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Records each question with the engine power the first vehicle holds then.
class QuestionLog : public TaskDialogService {
public:
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        // The power is read while the question is open, which lets a test prove that the vehicle
        // had not been written by then.
        powers.push_back(g_Cars[0].m_Engine.power);
        verified = remember;
        return fw::IDYES;
    }
    std::vector<double> powers;
    bool remember = false;
};

class DriveTrainSheetTest : public AppTest {
protected:
    // The display unit starts as km/h, 3.6 per m/s. The two vehicles differ in their axle count
    // and both begin with the default engine.
    DriveTrainSheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            g_Cars[c].SetAllWheelsDefaultValues();
            g_Cars[c].m_Engine.SetDefaults();
            g_Cars[c].m_strName = c == 0 ? L"Car" : L"Truck";
            g_Cars[c].m_AxleData.axles = c == 0 ? 2 : 4;
        }
        SetTaskDialogService(&questions);
        GetProgramSettings()->SetFlag(2, false);
    }
    ~DriveTrainSheetTest() override
    {
        // The service is a member of this fixture, so the global pointer is cleared before it is
        // destroyed.
        SetTaskDialogService(nullptr);
        GetProgramSettings()->SetFlag(2, false);
        g_Mps2Vel = g_Vel2Mps = 1.0;
        frame->Destroy();
        wxYield();
    }
    int Run(const std::function<void(CMyPropAntrieb&)>& user)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<CMyPropAntrieb*>(&d);
            EXPECT_NE(sheet, nullptr);
            // An ASSERT cannot be used in a lambda that returns a value, so a wrong dialog is
            // reported by EXPECT and left with Cancel.
            if (!sheet) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            // A sheet that is still shown has not been closed by the user's steps and counts as
            // cancelled. It is hidden afterwards in either case, so that it does not stay on the
            // screen.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        return RunDriveTrainSheet(frame);
    }
    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static wxString Label(wxWindow* page, int id) { return ui::FindControl(page, id)->GetLabel(); }
    // Leaving the field is what makes the page take the entry. Tests that use TypeOver() alone
    // leave this to the OK button.
    static void Type(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    static void Ok(CMyPropAntrieb& sheet) { ui::drive::Click(ui::FindControl(&sheet, ui::IDOK)); }
    static void Cancel(CMyPropAntrieb& sheet) { ui::drive::Click(ui::FindControl(&sheet, ui::IDCANCEL)); }
    // The list is owner-drawn: chosen as the user does, then announced.
    static void ShowCar(CMyPropAntrieb& sheet, int car)
    {
        auto* list = ui::FindControlAs<wxOwnerDrawnComboBox>(sheet.m_pDrive, IDC_DRIVE_CAR);
        list->SetSelection(car);
        ui::drive::Select(list, car);
    }
    // The tests paint before they read axis labels or scales, since Update() draws at once what is
    // marked as outdated.
    static void Paint(CMyPropAntrieb& sheet)
    {
        sheet.m_pTorque->Graph()->Update();
        ui::RunPendingEvents();
    }

    QuestionLog questions;
    wxFrame* frame;
};

TEST_F(DriveTrainSheetTest, GearSpeedsFollowTheDrivenAxleAndUnusedGearsGetOne)
{
    g_Cars[0].m_dTireRadius[1] = 0.35;
    Run([&](CMyPropAntrieb& sheet) {
        wxWindow* page = sheet.m_pDrive;
        // Front share 0: the rear axle drives.
        EXPECT_EQ(Label(page, 4201), "61");
        // With the front axle driving, first gear falls from 61 to 54 km/h, because the larger
        // radius of 0.35 was given to the rear axle only. The sixth label is empty as the gearbox
        // has five gears.
        ui::drive::Select(ui::FindControl(page, IDC_DRIVE_TYPE), 0);
        const char* speeds[] = {"54", "91", "137", "187", "228", ""};
        for (int g = 0; g < 6; ++g) EXPECT_EQ(Label(page, 4201 + g), speeds[g]) << g;
        EXPECT_EQ(Label(page, IDC_DRIVE_SPEED_UNIT), "[km/h]");

        // Field 4100 + g belongs to gear g, so with three gears 4103 is the last one enabled. The
        // ratios of gears 4 to 16 become 1.0.
        Type(page, IDC_DRIVE_GEARS, "3");
        EXPECT_FALSE(Edit(page, 4104)->IsEnabled());
        EXPECT_TRUE(Edit(page, 4103)->IsEnabled());
        for (int g = 4; g <= 16; ++g) EXPECT_EQ(sheet.m_Data.ratio[g], 1.0) << g;
        Type(page, IDC_DRIVE_GEARS, "5");
        EXPECT_TRUE(Edit(page, 4105)->IsEnabled());
        // Going back to five gears does not restore the former ratio; the field shows the 1 that
        // was set when the gear was dropped.
        EXPECT_EQ(Edit(page, 4104)->GetValue(), "1");
        Type(page, 4102, "0.05");
        EXPECT_FALSE(messages.service.shown.empty()) << "ratios below 0.1 are refused";
        Type(page, 4102, "2.5");
        Ok(sheet);
    });
    EXPECT_EQ(g_Cars[0].m_Engine.frontShare, 1.0);
    EXPECT_EQ(g_Cars[0].m_Engine.ratio[2], 2.5);
    EXPECT_EQ(g_Cars[0].m_Engine.ratio[4], 1.0);
    EXPECT_TRUE(g_Cars[0].m_Engine.Validate());
}

TEST_F(DriveTrainSheetTest, EngineSpeedsThatTheCheckWouldResetAreRefused)
{
    Run([&](CMyPropAntrieb& sheet) {
        wxWindow* page = sheet.m_pDrive;
        ui::drive::TypeOver(Edit(page, IDC_DRIVE_MAX_RPM), "999");
        Ok(sheet);
        // 999 lies just below the limit, so the sheet stays open and the single message has to
        // name 1000.
        EXPECT_TRUE(sheet.IsShown());
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_NE(messages.service.shown[0].text.find(L"1000"), std::wstring::npos);
        Type(page, IDC_DRIVE_MAX_RPM, "1000");
        Type(page, IDC_DRIVE_RATED_RPM, "1000");
        // Going to the other vehicle and back sends the limit value through g_Cars and reads it in
        // again, which shows that it is not replaced by a default.
        ShowCar(sheet, 1);
        ShowCar(sheet, 0);
        EXPECT_EQ(Edit(page, IDC_DRIVE_MAX_RPM)->GetValue(), "1000");
        Ok(sheet);
    });
    EXPECT_EQ(g_Cars[0].m_Engine.maxRpm, 1000);
    EXPECT_TRUE(g_Cars[0].m_Engine.Validate());
}

TEST_F(DriveTrainSheetTest, ChangedEngineValuesAskBeforeTheOldVehicleIsWritten)
{
    g_Cars[1].m_Engine.gearCount = 0; // out of range: the sheet gives it the defaults
    g_Cars[1].m_Engine.power = 55;
    Run([&](CMyPropAntrieb& sheet) {
        wxWindow* page = sheet.m_pDrive;
        const double before = sheet.m_Data.curve[10];
        Type(page, IDC_DRIVE_POWER, "204");
        ShowCar(sheet, 1);
        ASSERT_EQ(questions.powers.size(), 1u);
        // The default power is 102, so the vehicle was still unchanged when the question came.
        // After Yes the curve follows the power: 204 / 102 doubles every point compared here.
        EXPECT_EQ(questions.powers[0], 102.0) << "asked before the first vehicle took the copy";
        EXPECT_NEAR(g_Cars[0].m_Engine.curve[10], 2 * before, 1e-9);
        EXPECT_EQ(Edit(page, IDC_DRIVE_GEARS)->GetValue(), "5");
        // The second vehicle's power of 55 is gone as well, because the whole engine was set to
        // the defaults and not just its gear count.
        EXPECT_EQ(Edit(page, IDC_DRIVE_POWER)->GetValue(), "102.0");
        // A remembered answer recomputes without asking.
        questions.remember = true;
        Type(page, IDC_DRIVE_POWER, "51");
        // This is the second question, and its answer is to be remembered. The later change from
        // 204 to 102 is then recomputed silently, so the count stays at 2.
        ShowCar(sheet, 0);
        questions.remember = false;
        Type(page, IDC_DRIVE_POWER, "102");
        ShowCar(sheet, 1);
        EXPECT_EQ(questions.powers.size(), 2u);
        Cancel(sheet);
    });
    // Cancel does not undo this value: it was written when the sheet changed to the first vehicle.
    EXPECT_EQ(g_Cars[1].m_Engine.power, 51.0);
    // Holds only if the first vehicle's curve was scaled back as well. At 51 the second one has
    // half the default curve, while a curve left at 204 would be four times as high.
    EXPECT_NEAR(g_Cars[1].m_Engine.curve[10], g_Cars[0].m_Engine.curve[10] / 2, 1e-9);
}

TEST_F(DriveTrainSheetTest, WritesGoToTheVehicleTheSheetEdits)
{
    g_Cars[0].m_Engine.engineType = 0;
    g_Cars[1].m_Engine.engineType = 2;
    Run([&](CMyPropAntrieb& sheet) {
        Type(sheet.m_pDrive, IDC_DRIVE_FINAL, "4.1");
        ShowCar(sheet, 1);
        Type(sheet.m_pDrive, IDC_DRIVE_FINAL, "5.5");
        Cancel(sheet);
    });
    // The 4.1 was stored by the change of vehicle, whereas the 5.5 was still in the copy when
    // Cancel came, so the default of 3.38 remains.
    EXPECT_EQ(g_Cars[0].m_Engine.ratio[0], 4.1);
    EXPECT_EQ(g_Cars[1].m_Engine.ratio[0], 3.38);

    Run([&](CMyPropAntrieb& sheet) {
        // The torque page is filled from the first vehicle before the second is chosen. Its engine
        // type 0 must not travel into the second vehicle, which has type 2.
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(ui::FindControlAs<wxChoice>(sheet.m_pTorque, IDC_TORQUE_ENGINE)->GetSelection(), 0);
        ASSERT_TRUE(sheet.SetActivePage(0));
        ShowCar(sheet, 1);
        Type(sheet.m_pDrive, IDC_DRIVE_FINAL, "5.5");
        Ok(sheet);
    });
    EXPECT_EQ(g_Cars[0].m_Engine.ratio[0], 4.1);
    EXPECT_EQ(g_Cars[1].m_Engine.ratio[0], 5.5);
    EXPECT_EQ(g_Cars[1].m_Engine.engineType, 2);
    EXPECT_EQ(g_Cars[0].m_Engine.engineType, 0);
}

TEST_F(DriveTrainSheetTest, TorqueGraphAxesAndDragging)
{
    CarEngineData& e = g_Cars[0].m_Engine;
    // Flat at 100 with one peak of 150 at point 20. The five labels of the torque axis divide that
    // peak into steps of 30.
    for (int i = 0; i < 42; ++i) e.curve[i] = i < 40 ? 100 : 0;
    e.curve[20] = 150;
    Run([&](CMyPropAntrieb& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        CPageMoment* page = sheet.m_pTorque;
        Paint(sheet);
        const char* rpm[] = {"1500", "3000", "4500", "6000", "7500"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Label(page, IDC_TORQUE_RPM1 + i), rpm[i]);
            EXPECT_EQ(Label(page, IDC_TORQUE_NM1 + i), wxString::Format("%d", 30 * (i + 1)));
        }
        EXPECT_EQ(Label(page, IDC_TORQUE_RPM_LABEL), "n (rpm)");

        // A press beside the graph starts nothing.
        ui::drive::MousePress(page, wxPoint(2, 2));
        EXPECT_FALSE(page->IsDragging());

        ui::DrawingSurface* graph = page->Graph();
        const TorqueGraphScales s = page->Scales();
        const wxSize size = graph->GetClientSize();
        // Points are 500 rpm apart, so point 6 lies at 3000 rpm. Adding 0.5 rounds to the nearest
        // pixel.
        const int x = int(6 * 500 * s.perRpm + 0.5);
        // Pixels count downwards and perNm is negative, so 120 Nm lies above the lower edge.
        const int y = int(size.y + 120 * s.perNm);
        ui::drive::MousePress(graph, wxPoint(x, y));
        EXPECT_TRUE(page->IsDragging());
        ui::drive::MouseRelease(graph, wxPoint(x, y));
        EXPECT_FALSE(page->IsDragging());
        // The mouse hits whole pixels, so the result may differ by the torque that one pixel
        // stands for.
        EXPECT_NEAR(sheet.m_Data.curve[6], 120, 1 / -s.perNm + 1e-9);

        // Every point at the bottom: the axis keeps a scale and a drag stays finite.
        for (double& v : sheet.m_Data.curve) v = 0;
        // The data was changed behind the page's back, so the surface must be marked outdated or
        // Paint() would have nothing to draw. With no peak the axis falls back to 50 Nm, in steps
        // of 10.
        graph->Surface().Invalidate();
        Paint(sheet);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Label(page, IDC_TORQUE_NM1 + i), wxString::Format("%d", 10 * (i + 1)));
        ui::drive::MousePress(graph, wxPoint(x, size.y / 2));
        ui::drive::MouseRelease(graph, wxPoint(x, size.y / 2));
        EXPECT_TRUE(std::isfinite(sheet.m_Data.curve[6]));
        EXPECT_GT(sheet.m_Data.curve[6], 0);
        Ok(sheet);
    });
    EXPECT_GT(e.curve[6], 0);

    g_Cars[0].m_Engine.maxRpm = 5000;
    g_Cars[0].m_Engine.ratedRpm = 4500;
    Run([&](CMyPropAntrieb& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        Paint(sheet);
        // The speed axis follows the engine: with a maximum of 5000 rpm its fifth label is 5000
        // and no longer 7500.
        EXPECT_EQ(Label(sheet.m_pTorque, IDC_TORQUE_RPM1 + 4), "5000");
        Cancel(sheet);
    });
}

} // namespace

namespace {

// The top speed's limits of 20 and 500 km/h hold in the display unit too.
TEST_F(DriveTrainSheetTest, TopSpeedLimitsFollowTheDisplayUnit)
{
    g_Mps2Vel = 2.2369362920544;
    g_Vel2Mps = 1 / g_Mps2Vel;
    g_Cars[0].m_Engine.maxSpeed = 200;
    Run([&](CMyPropAntrieb& sheet) {
        wxWindow* page = sheet.m_pDrive;
        // maxSpeed is kept in km/h: 200 / 3.6 * 2.23694 is 124.27 mph.
        EXPECT_EQ(Edit(page, IDC_DRIVE_MAX_SPEED)->GetValue(), "124.27");
        ui::drive::TypeOver(Edit(page, IDC_DRIVE_MAX_SPEED), "12");
        Ok(sheet);
        EXPECT_TRUE(sheet.IsShown()) << "12 mph is below 20 km/h";
        // 500 km/h are 310.686 mph, so the rounded 310.69 is slightly above the limit. It must be
        // accepted all the same and stored as exactly 500.
        ui::drive::TypeOver(Edit(page, IDC_DRIVE_MAX_SPEED), "310.69");
        Ok(sheet);
        EXPECT_FALSE(sheet.IsShown());
    });
    EXPECT_EQ(g_Cars[0].m_Engine.maxSpeed, 500.0) << "the rounded limit is held to 500 km/h";
    EXPECT_TRUE(g_Cars[0].m_Engine.Validate());
}

} // namespace
