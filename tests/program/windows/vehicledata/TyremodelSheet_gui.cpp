/*
 * Drives the tyre sheet and its diameter calculator, and checks what OK and changes of page,
 * vehicle or model leave in g_Cars. Run() opens the sheet, lets the given function act on it while
 * it is shown, and returns once it is closed, so the stored results are checked after Run(). The
 * sheet shows diameters in millimetres or inches while the vehicles keep radii in metres, so many
 * expected numbers are conversions. The size lists are filled from a file that the fixture writes
 * beside the program.
 */
#include "program/windows/vehicledata/TyremodelSheet.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/vehicledata/TireDimDlg.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Two vehicles: a two-axle car and a four-axle truck, with the wheel defaults,
// and a size list beside the program.
class TyreSheetTest : public AppTest {
protected:
    TyreSheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        g_nCars = 2;
        g_Cars[0].SetBoxName(L"Car");
        g_Cars[1].SetBoxName(L"Truck");
        for (int c = 0; c < 2; ++c) g_Cars[c].SetAllWheelsDefaultValues();
        g_Cars[0].m_AxleData.axles = 2;
        g_Cars[1].m_AxleData.axles = 4;
        g_Cars[1].m_nType = 1;
        // Written in binary so that the mixed line ends reach the reader as they are. Despite the
        // blank line and the spaces around the last size, exactly four sizes must come out.
        std::ofstream(sizeFile, std::ios::binary) << "175/70R14\r\n205/55R16\n225/45R17\n\n  6.50-16 \n";
    }
    ~TyreSheetTest() override
    {
        std::error_code ec;
        // A test may have deleted the file already, and the error_code form keeps a failure from
        // throwing out of the destructor.
        std::filesystem::remove(sizeFile, ec);
        app.m_nUnitWay = 0;
        frame->Destroy();
        wxYield();
    }
    // Shows the sheet, runs `user` on it and returns the sheet's result. A failed ASSERT inside
    // `user` only leaves that function; a sheet still shown is then answered with wxID_CANCEL, and
    // the test goes on after Run().
    int Run(const std::function<void(CTyremodelSheet&)>& user)
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<CTyremodelSheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        return RunTyremodelSheet(frame);
    }
    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static wxChoice* List(wxWindow* page, int id) { return ui::FindControlAs<wxChoice>(page, id); }
    static void Type(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    static void Ok(CTyremodelSheet& sheet) { ui::drive::Click(ui::FindControl(&sheet, ui::IDOK)); }
    static void ShowCar(CTyremodelSheet& sheet, int car)
    {
        ui::drive::Select(ui::FindControl(sheet.m_pGeneral, IDC_TYRE_CAR), car);
    }

    // Initialised before the constructor body runs, which already writes to this path.
    const std::filesystem::path sizeFile =
        std::filesystem::path(KZVLib::CKZVWinApp::GetModulePath()) / "TireDimensions.txt";
    wxFrame* frame;
};

TEST_F(TyreSheetTest, SizeListsSelectTheNearestSizeAndSetRadiusAndWidth)
{
    // Radius 0.314 is a diameter of 628 mm, nearest to the 631.9 of 205/55R16 at index 1; 0.317 is
    // 634 mm, nearest to the 634.3 of 225/45R17 at index 2.
    g_Cars[0].m_dTireRadius[0] = 0.314;
    g_Cars[1].m_dTireRadius[3] = 0.317;
    Run([&](CTyremodelSheet& sheet) {
        wxWindow* page = sheet.m_pGeneral;
        // A diameter is the rim in inches plus two side walls: 205/55R16 gives 16 * 25.4 + 2 *
        // 0.55 * 205 = 631.9 mm, shown as 632.
        const wxString texts[] = {"175/70R14 (601 mm)", "205/55R16 (632 mm)", "225/45R17 (634 mm)", "6.50-16 (677 mm)"};
        for (int id : kTyreSizeLists) {
            ASSERT_EQ(List(page, id)->GetCount(), 4u) << id;
            for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(List(page, id)->GetString(i), texts[i]);
        }
        EXPECT_EQ(List(page, 201)->GetSelection(), 1);
        ui::drive::Select(List(page, 202), 1);
        EXPECT_EQ(Edit(page, 302)->GetValue(), "631.9");
        EXPECT_EQ(Edit(page, 1093)->GetValue(), "205");

        ShowCar(sheet, 1);
        // The fourth axle's list is 204 but its diameter edit is 305; number 304 is a different
        // edit, switched by control 1159.
        EXPECT_EQ(List(page, 204)->GetSelection(), 2);
        Type(page, 305, "600");
        EXPECT_EQ(List(page, 204)->GetSelection(), 0);
        Type(page, 305, "634");
        EXPECT_EQ(List(page, 204)->GetSelection(), 2);
        Ok(sheet);
    });
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dTireRadius[1], 0.31595);
    // Axle i, counted from 0, has wheels 2i and 2i + 1, so the width chosen for the second axle
    // goes to wheels 2 and 3.
    EXPECT_DOUBLE_EQ(g_Cars[0].m_WheelData[2].tireWidth, 0.205);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_WheelData[3].tireWidth, 0.205);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dTireRadius[3], 0.317);
    // The list showed 205/55R16 for this axle only as the nearest size. Nobody picked it, so the
    // radius stays 0.314 and does not become 0.31595.
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dTireRadius[0], 0.314);

    // Without the file the lists are empty and diameters are typed.
    std::filesystem::remove(sizeFile);
    Run([&](CTyremodelSheet& sheet) {
        wxWindow* page = sheet.m_pGeneral;
        EXPECT_EQ(List(page, 201)->GetCount(), 0u);
        Type(page, 301, "700");
        Ok(sheet);
    });
    EXPECT_DOUBLE_EQ(g_Cars[0].m_dTireRadius[0], 0.35);
}

TEST_F(TyreSheetTest, RowsFollowTheAxlesAndHiddenValuesComeBackUnchanged)
{
    // Lengths are shown in inches: radius 0.31 m is 0.62 / 0.0254 = 24.41. Read back, that text
    // would give about 0.310007, so the checks at the end use EXPECT_EQ with no tolerance.
    app.m_nUnitWay = 1;
    // Entry 3 belongs to a fourth axle, which the two-axle car does not show; OK must leave it
    // alone, and must not refuse wheel 6's angle either.
    g_Cars[0].m_dTireRadius[3] = 0.4;
    g_Cars[0].m_WheelData[6].maxSlipAngle = 0.01; // out of range, but on a hidden row
    Run([&](CTyremodelSheet& sheet) {
        wxWindow* page = sheet.m_pGeneral;
        EXPECT_TRUE(Edit(page, 302)->IsShown());
        EXPECT_FALSE(Edit(page, 303)->IsShown());
        EXPECT_FALSE(List(page, 203)->IsShown());
        EXPECT_EQ(Edit(page, 301)->GetValue(), "24.41");
        EXPECT_FALSE(Edit(page, 304)->IsEnabled());
        ui::drive::Click(ui::FindControl(page, 1159));
        EXPECT_TRUE(Edit(page, 304)->IsEnabled());
        ui::drive::Click(ui::FindControl(page, 1159));
        EXPECT_FALSE(Edit(page, 304)->IsEnabled());

        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_TRUE(Edit(sheet.m_pDefault, 1148)->IsShown());
        EXPECT_FALSE(Edit(sheet.m_pDefault, 1070)->IsShown());
        ASSERT_TRUE(sheet.SetActivePage(0));
        ShowCar(sheet, 1);
        EXPECT_TRUE(Edit(page, 305)->IsShown());
        EXPECT_FALSE(Edit(page, 306)->IsShown());
        Ok(sheet);
    });
    // Imperial display and back must not round what the user did not touch.
    EXPECT_EQ(g_Cars[0].m_dTireRadius[0], 0.31);
    EXPECT_EQ(g_Cars[0].m_dTireRadius[3], 0.4);
    EXPECT_EQ(g_Cars[0].m_WheelData[0].twinSpacing, 0.3);
    EXPECT_EQ(g_Cars[0].m_WheelData[6].maxSlipAngle, 0.01);
}

TEST_F(TyreSheetTest, PlusButtonWorksOutTheDiameterAndCancelKeepsTheAxle)
{
    for (const int button : {wxID_OK, wxID_CANCEL}) {
        // The OK pass leaves 0.32345 in the vehicle, so the defaults must come back before the
        // Cancel pass can expect 0.31.
        g_Cars[0].SetAllWheelsDefaultValues();
        Run([&](CTyremodelSheet& sheet) {
            ui::ScopedModalAnswer calculator([&](wxDialog& d) -> int {
                EXPECT_NE(dynamic_cast<CTireDimDlg*>(&d), nullptr);
                d.Show();
                ui::RunPendingEvents();
                // The start values fit 185/65R16: 406.4 + 2 * 0.65 * 185 = 646.9 mm, and half of
                // that is the 0.32345 m expected after OK.
                EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, CTireDimDlg::IDC_DIAMETER)->GetValue(), "646.9");
                ui::drive::Click(ui::FindControl(&d, button == wxID_OK ? ui::IDOK : ui::IDCANCEL));
                const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
                d.Hide();
                return code;
            });
            ui::drive::Click(ui::FindControl(sheet.m_pGeneral, 1744));
            EXPECT_EQ(calculator.Count(), 1);
            Ok(sheet);
        });
        SCOPED_TRACE(button);
        EXPECT_NEAR(g_Cars[0].m_dTireRadius[0], button == wxID_OK ? 0.32345 : 0.31, 1e-12);
        // The width is 0.185 either way, so only the radius tells OK from Cancel.
        EXPECT_NEAR(g_Cars[0].m_WheelData[1].tireWidth, 0.185, 1e-12);
    }
}

TEST_F(TyreSheetTest, CalculatorRecomputesTheDiameterWhenAnEditIsLeft)
{
    ui::ScopedModalAnswer calculator([&](wxDialog& d) -> int {
        d.Show();
        ui::RunPendingEvents();
        // Only width and aspect are typed; the rim stays at its start value of 16 inches, which
        // makes the size 205/55R16 and the diameter 631.9 mm.
        for (const auto& [id, text] : {std::pair{CTireDimDlg::IDC_WIDTH, "205"}, {CTireDimDlg::IDC_ASPECT, "55"}}) {
            ui::drive::TypeOver(ui::FindControl(&d, id), text);
            ui::drive::Leave(ui::FindControl(&d, id));
        }
        EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&d, CTireDimDlg::IDC_DIAMETER)->GetValue(), "631.9");
        ui::drive::Click(ui::FindControl(&d, ui::IDOK));
        const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
        d.Hide();
        return code;
    });
    double diameter = 1, width = 1, rim = 1;
    EXPECT_EQ(AskTireDimensions(&diameter, &width, &rim, frame), 1);
    EXPECT_NEAR(diameter, 0.6319, 1e-12);
    EXPECT_NEAR(width, 0.205, 1e-12);
    EXPECT_NEAR(rim, 16 * 0.0254, 1e-12);
}

TEST_F(TyreSheetTest, SlipAnglesAreCheckedAndGoToLeftAndRightWheels)
{
    Run([&](CTyremodelSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        wxWindow* page = sheet.m_pDefault;
        EXPECT_EQ(Edit(page, 1146)->GetValue(), "10");
        auto* picture = ui::FindControlAs<wxStaticBitmap>(page, IDC_TYRE_SLIP_PICTURE);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->GetBitmap().IsOk()) << "bitmaps/201.png beside the program";
        // No Leave() here: OK itself has to read the edit, refuse 0.05, show a message and stay on
        // this page. The second OK, with 7.5, closes the sheet.
        ui::drive::TypeOver(Edit(page, 1149), "0.05");
        Ok(sheet);
        EXPECT_TRUE(sheet.IsShown());
        EXPECT_EQ(sheet.GetActivePage(), page);
        EXPECT_FALSE(messages.service.shown.empty());
        ui::drive::TypeOver(Edit(page, 1149), "7.5");
        ui::drive::TypeOver(Edit(page, 1146), "12");
        Ok(sheet);
        EXPECT_FALSE(sheet.IsShown());
    });
    EXPECT_EQ(g_Cars[0].m_WheelData[3].maxSlipAngle, 7.5);
    EXPECT_EQ(g_Cars[0].m_WheelData[0].maxSlipAngle, 12.0);
    // Wheel 2 is on the same axle as wheel 3 but keeps its 10, so left and right have separate
    // values.
    EXPECT_EQ(g_Cars[0].m_WheelData[2].maxSlipAngle, 10.0);
}

TEST_F(TyreSheetTest, ModelChoiceSwapsTheModelPageAndKeepsEditsOfTheRemovedOne)
{
    Run([&](CTyremodelSheet& sheet) {
        wxWindow* general = sheet.m_pGeneral;
        // A slip angle for the truck first.
        ShowCar(sheet, 1);
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActivePage(), sheet.m_pDefault);
        // The edit is not left by hand before the page changes, and the page is later taken out
        // for the car with the other model; the 22 must still reach wheel 6 of the truck.
        ui::drive::TypeOver(Edit(sheet.m_pDefault, 1072), "22");
        ASSERT_TRUE(sheet.SetActivePage(0));
        ShowCar(sheet, 0);
        ui::drive::Select(List(general, IDC_TYRE_MODEL), 1);
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetPage(1), sheet.m_pTMEasy);
        // Switching again does not add the page a second time.
        ui::drive::Select(List(general, IDC_TYRE_MODEL), 1);
        EXPECT_EQ(sheet.GetPageCount(), 2);
        // The model belongs to the vehicle, so changing the vehicle swaps page 1 back and forth.
        ShowCar(sheet, 1);
        EXPECT_EQ(sheet.GetPage(1), sheet.m_pDefault);
        ShowCar(sheet, 0);
        EXPECT_EQ(sheet.GetPage(1), sheet.m_pTMEasy);
        Ok(sheet);
    });
    EXPECT_EQ(g_Cars[0].m_nTyreModel, 1);
    EXPECT_EQ(g_Cars[1].m_nTyreModel, 0);
    EXPECT_EQ(g_Cars[1].m_WheelData[6].maxSlipAngle, 22.0);
}

TEST_F(TyreSheetTest, TMEasyPageEditsPerWheelAndDirectionAndDrawsUnappliedValues)
{
    g_Cars[0].m_nTyreModel = 1;
    for (const int equal : {1, 0}) {
        SCOPED_TRACE(equal);
        // The first pass stored 1.3 and 0.9 in the vehicle; the checks for 1.1 need the defaults
        // back.
        g_Cars[0].SetAllWheelsDefaultValues();
        g_Cars[0].m_nTyreModel = 1;
        // With 1 the wheels share their values, so the 1.3 typed for wheel 0 must show up at wheel
        // 3; with 0 wheel 3 keeps 1.1.
        g_Cars[0].m_nTyreValue = equal;
        Run([&](CTyremodelSheet& sheet) {
            ASSERT_EQ(sheet.GetPage(1), sheet.m_pTMEasy);
            ASSERT_TRUE(sheet.SetActivePage(1));
            CTyreModelTMEasy* page = sheet.m_pTMEasy;
            EXPECT_EQ(List(page, IDC_TMEASY_WHEEL)->GetCount(), 4u);
            // Direction 1 edits the fy values and direction 0 the fx values.
            ui::drive::Select(List(page, IDC_TMEASY_DIRECTION), 1);
            EXPECT_EQ(Edit(page, IDC_TMEASY_FMAX)->GetValue(), "1.1");
            Type(page, IDC_TMEASY_FMAX, "1.3");
            // The curve must follow the edit before OK: its highest point is the 1.3 just typed,
            // not the stored 1.1.
            double peak = 0;
            for (const auto& p : page->CurvePoints()) peak = std::max(peak, p.y);
            EXPECT_NEAR(peak, 1.3, 1e-9);
            ui::drive::Select(List(page, IDC_TMEASY_WHEEL), 3);
            EXPECT_EQ(Edit(page, IDC_TMEASY_FMAX)->GetValue(), equal ? "1.3" : "1.1");
            // Switching the direction keeps an edit in the set that was shown.
            Type(page, IDC_TMEASY_FSLIDE, "0.9");
            ui::drive::Select(List(page, IDC_TMEASY_DIRECTION), 0);
            EXPECT_EQ(Edit(page, IDC_TMEASY_FMAX)->GetValue(), "1.1");
            EXPECT_EQ(Edit(page, IDC_TMEASY_FSLIDE)->GetValue(), "1");
            EXPECT_EQ(g_Cars[0].m_WheelData[0].fyMax, 1.1) << "nothing written before OK";
            Ok(sheet);
        });
        EXPECT_EQ(g_Cars[0].m_WheelData[0].fyMax, 1.3);
        EXPECT_EQ(g_Cars[0].m_WheelData[3].fyMax, equal ? 1.3 : 1.1);
        EXPECT_EQ(g_Cars[0].m_WheelData[3].fySlip, 0.9);
        EXPECT_EQ(g_Cars[0].m_WheelData[3].fxMax, 1.1);
        EXPECT_EQ(g_Cars[0].m_WheelData[3].fxSlip, 1.0);
    }
}

} // namespace
