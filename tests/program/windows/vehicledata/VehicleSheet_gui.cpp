/*
 * Runs the vehicle property sheet as a user would and compares the cars in g_Cars afterwards. Open
 * calls the plan view hook that the fixture installed, and a scoped modal answer runs the test's
 * callback in place of a blocking dialog loop. Edits collect in sheet.m_Data by page and vehicle,
 * with a mask of changed pages, and reach the cars in one pass on Apply or OK; Cancel drops them.
 * Checks inside the callback see the live sheet, those after Open see the result.
 */
#include "program/windows/vehicledata/VehiclePropertySheet.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/windows/planview/ui/DlgMaba.h"
#include "program/model/vehicledata/BrakeDiagram.h"
#include "program/windows/vehicledata/VehiclePages.h"
#include "tests/program/model/vehicledata/VehicleSheetTestSupport.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

class VehicleSheetWindowTest : public VehicleSheetTest {
protected:
    VehicleSheetWindowTest() : frame(new wxFrame(nullptr, wxID_ANY, "frame"))
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        // The result is kept in a flag for SetUp to check, because a fatal gtest assertion cannot
        // be used in a constructor.
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        InstallVehicleSheet(frame);
    }
    ~VehicleSheetWindowTest() override
    {
        // Teardown runs against the order of setup: the sheet's hook goes before the frame it was
        // given, pending events let the frame's deferred deletion run, and the global profile
        // pointer is cleared before the member it points to is destroyed.
        RemoveVehicleSheet();
        frame->Destroy();
        ui::RunPendingEvents();
        fw::SetAppProfile(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(loaded) << "eng64.lng did not load"; }

    // n cars in the application's vehicle list, the first one current.
    void MakeCars(int n)
    {
        for (int i = 0; i < n; ++i) {
            CCar* car = app.m_CarList.AddCar(i == 0);
            // A failure here returns from this helper alone; the calling test runs on.
            ASSERT_TRUE(car);
            MakeCar(*car);
        }
    }

    // Opens the sheet through the plan view's hook; user acts on it. Range
    // dialogs get the first and last entry when rangeAll, else Cancel.
    void Open(const std::function<void(CVehiclePropertySheet&)>& user)
    {
        // Answers each modal dialog opened while it is in scope, and the calls can nest: leaving
        // an edited page inside user may open a range dialog, which arrives here before the
        // sheet's own call has returned. The dialog's type selects the branch.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            if (auto* range = dynamic_cast<CDlgMabaFromTo*>(&d)) {
                ++ranges;
                if (!rangeAll) return wxID_CANCEL;
                d.Show();
                ui::RunPendingEvents();
                // The last entry is picked in this list; the start of the range stays as the
                // dialog set it.
                auto* to = ui::FindControlAs<wxChoice>(range, IDC_MABA_TO);
                ui::drive::Select(to, int(to->GetCount()) - 1);
                ui::drive::Click(ui::FindControl(range, ui::IDOK));
                // A dialog that is still shown was not ended by its button, so its return code
                // means nothing and Cancel is reported instead.
                const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
                d.Hide();
                return code;
            }
            auto* sheet = dynamic_cast<CVehiclePropertySheet*>(&d);
            // EXPECT and not ASSERT, because the lambda returns int and a fatal assertion needs a
            // void function. The explicit return below does the stopping.
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            d.Show();
            ui::RunPendingEvents();
            user(*sheet);
            // Copied out while the sheet still exists, since the tests look at the count after the
            // hook has returned.
            applies = sheet->m_Data.ApplyCount();
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        ASSERT_TRUE(TheModelCommandHooks().vehicleSheet);
        TheModelCommandHooks().vehicleSheet();
    }

    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static void Enter(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        // Leaving the edit completes the entry. The test for refused entries types without
        // leaving, so that there the vehicle switch itself has to check the text.
        ui::drive::Leave(Edit(page, id));
    }
    static void Press(CVehiclePropertySheet& sheet, int id) { ui::drive::Click(ui::FindControl(&sheet, id)); }
    static void ChooseCar(CVehiclePropertyPage* page, int car)
    {
        ui::drive::Select(ui::FindControl(page, CVehiclePropertyPage::kCarCombo), car);
    }

    // Declared before app, so it is destroyed after it: members go in reverse order of
    // declaration.
    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    wxFrame* frame;
    bool loaded = false;
    bool rangeAll = false;
    int ranges = 0;
    // Starts at -1, so that a 0 proves the sheet was run and applied nothing.
    int applies = -1;
};

TEST_F(VehicleSheetWindowTest, OkWithoutAnEditWritesNothing)
{
    MakeCars(2);
    // The car starts without ellipsoids, so the count at the end shows whether merely visiting the
    // pages creates some.
    g_Cars[0].m_Rollover.DeleteEllipsoids();
    Open([&](CVehiclePropertySheet& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), kVehiclePageCount);
        EXPECT_EQ(sheet.GetActiveIndex(), kPageGeometry);
        EXPECT_EQ(sheet.GetTitle(), "Vehicle data");
        auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.GetBookCtrl());
        ASSERT_TRUE(book);
        EXPECT_EQ(book->GetPageText(kPageGeometry), "Geometry");
        EXPECT_EQ(book->GetPageText(kPageImpact), "Impact parameters");
        EXPECT_EQ(book->GetPageText(kPageStabCtrl), "Stability control");
        EXPECT_EQ(Edit(sheet.m_pGeometry, 1249)->GetValue(), "4.500");
        for (int p = 0; p < kVehiclePageCount; ++p) EXPECT_TRUE(sheet.SetActivePage(p)) << p;
        Press(sheet, ui::IDOK);
        EXPECT_FALSE(sheet.IsShown());
        EXPECT_EQ(sheet.m_Data.Mask(), 0u);
    });
    EXPECT_EQ(applies, 0);
    EXPECT_EQ(g_Cars[0].m_Rollover.GetCount(), 0u);
}

TEST_F(VehicleSheetWindowTest, TwoPagesEditedAreWrittenInOneApply)
{
    MakeCars(2);
    Open([&](CVehiclePropertySheet& sheet) {
        Enter(sheet.m_pGeometry, 1249, "5.1");
        ASSERT_TRUE(sheet.SetActivePage(kPageLoad));
        Enter(sheet.m_pLoad, 1237, "80");
        // One bit for each changed page, at the page's index.
        EXPECT_EQ(sheet.m_Data.Mask(), (1u << kPageGeometry) | (1u << kPageLoad));
        Press(sheet, ui::PropertySheet::kApplyId);
        EXPECT_EQ(sheet.m_Data.ApplyCount(), 1);
        EXPECT_EQ(g_Cars[0].m_dLength, 5.1);
        EXPECT_EQ(g_Cars[0].m_AxleData.occFront, 80.0);
        // Nothing was edited since the first Apply, so neither this press nor the OK after it
        // makes another pass.
        Press(sheet, ui::PropertySheet::kApplyId);
        EXPECT_EQ(sheet.m_Data.ApplyCount(), 1);
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(applies, 1);
}

TEST_F(VehicleSheetWindowTest, EditsOfTwoVehiclesAreWrittenOnOkAndNoneOnCancel)
{
    MakeCars(2);
    Open([&](CVehiclePropertySheet& sheet) {
        Enter(sheet.m_pGeometry, 1250, "1.7");
        // Changing the vehicle keeps 1.7 in the record of car 0 while 1.9 goes into that of car 1;
        // OK then writes both.
        ChooseCar(sheet.m_pGeometry, 1);
        EXPECT_EQ(sheet.m_pGeometry->GetCar(), 1);
        Enter(sheet.m_pGeometry, 1250, "1.9");
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(g_Cars[0].m_dWidth, 1.7);
    EXPECT_EQ(g_Cars[1].m_dWidth, 1.9);

    Open([&](CVehiclePropertySheet& sheet) {
        Enter(sheet.m_pGeometry, 1250, "2.2");
        Press(sheet, ui::IDCANCEL);
    });
    // Open sets the count anew, so this 0 belongs to the cancelled run.
    EXPECT_EQ(applies, 0);
    EXPECT_EQ(g_Cars[0].m_dWidth, 1.7);
}

TEST_F(VehicleSheetWindowTest, ARefusedEntryHoldsVehiclePageAndSheet)
{
    MakeCars(2);
    for (bool imperial : {false, true}) {
        SCOPED_TRACE(imperial);
        SetUnits(imperial);
        // Cleared for each unit system, so that the message examined below belongs to this round.
        messages.service.shown.clear();
        Open([&](CVehiclePropertySheet& sheet) {
            // "abc" fails as a number and "0" is a number outside the range. Each of them must
            // block the vehicle change, the page change and OK.
            for (const char* bad : {"abc", "0"}) {
                ui::drive::TypeOver(Edit(sheet.m_pGeometry, 1249), bad);
                ChooseCar(sheet.m_pGeometry, 1);
                EXPECT_EQ(sheet.m_pGeometry->GetCar(), 0);
                // The selection had moved the combo to car 1. It must go back, or it would name a
                // different car from the one whose values are shown.
                EXPECT_EQ(static_cast<CFzCombo*>(ui::FindControl(sheet.m_pGeometry, 1134))->GetSelCar(), 0);
                EXPECT_FALSE(sheet.SetActivePage(kPageLoad));
                Press(sheet, ui::IDOK);
                EXPECT_TRUE(sheet.IsShown());
            }
            ASSERT_FALSE(messages.service.shown.empty());
            // The last message comes from the entry "0", and its text must contain 0.01 in both
            // unit systems.
            const std::wstring text = messages.service.shown.back().text;
            EXPECT_NE(text.find(L"0.01"), std::wstring::npos) << fw::ToUtf8(text);
            Press(sheet, ui::IDCANCEL);
        });
        EXPECT_EQ(g_Cars[0].m_dLength, 4.5);
    }
}

TEST_F(VehicleSheetWindowTest, TheMultiElementQuestionCopiesOverTheRangeKeepingTheLinks)
{
    MakeCars(3);
    for (int i = 0; i < 3; ++i) g_Cars[i].m_nType = 5;
    // A chain from 0 to 1 to 2, linked from both ends: each car names the one it tows and the one
    // towing it.
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[1].m_nTowedTrailer = 2;
    g_Cars[2].m_nTowingVehicle = 1;

    // Mode bit clear: leaving the page asks nothing.
    Open([&](CVehiclePropertySheet& sheet) {
        Enter(sheet.m_pGeometry, 1249, "11");
        EXPECT_TRUE(sheet.SetActivePage(kPageLoad));
        Press(sheet, ui::IDCANCEL);
    });
    EXPECT_TRUE(messages.service.shown.empty());

    // With the bit set the question appears; it is answered Yes once, and the range dialog then
    // covers all three cars.
    g_nMabaMode = 1;
    rangeAll = true;
    messages.service.answers = {fw::IDYES};
    Open([&](CVehiclePropertySheet& sheet) {
        Enter(sheet.m_pGeometry, 1249, "12");
        Press(sheet, ui::IDOK);
    });
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"MABA - Elementgeometrie");
    // ranges adds up over both Open calls, so 1 also shows that the first run opened no range
    // dialog.
    EXPECT_EQ(ranges, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_Cars[i].m_dLength, 12.0) << i;
    // The length is copied but the couplings are not. Had the link of car 0 been copied along, all
    // three cars would tow car 1, and car 1 would tow itself.
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, 1);
    EXPECT_EQ(g_Cars[1].m_nTowedTrailer, 2);
    EXPECT_EQ(g_Cars[2].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[2].m_nTowingVehicle, 1);
}

TEST_F(VehicleSheetWindowTest, TheTrailerComboCouplesAndTheBrakingPageShowsTheKnee)
{
    MakeCars(3);
    g_Cars[1].m_nType = 5;
    // Car 2 is of type 1 and must be left out of the trailer list checked below.
    g_Cars[2].m_nType = 1;
    g_Cars[0].m_BrakeDist = {0.3, 0.2, 0.5};
    Open([&](CVehiclePropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(kPageSuspension));
        auto* picture = dynamic_cast<wxStaticBitmap*>(ui::FindControl(sheet.m_pSuspension, 1158));
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->GetBitmap().IsOk()) << "pictures/201.png beside the program";
        ASSERT_TRUE(sheet.SetActivePage(kPageTrailer));
        auto* trailers = ui::FindControlAs<wxChoice>(sheet.m_pTrailer, CPageTrailer::kTrailerCombo);
        ASSERT_EQ(trailers->GetCount(), 2u); // none, and the type-5 trailer
        ui::drive::Select(trailers, 1);
        EXPECT_TRUE(Edit(sheet.m_pTrailer, 5002)->IsEnabled());
        Enter(sheet.m_pTrailer, 5002, "190");
        ASSERT_TRUE(sheet.SetActivePage(kPageBForceDist));
        Enter(sheet.m_pBForceDist, 1802, "0.4");
        // The sheet's record calls z1 what the car keeps as z0, which is why the check after Open
        // reads another name.
        EXPECT_EQ(sheet.m_Data.brakeDist[0].z1, 0.4);
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, 1);
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, 0);
    // The 190 degrees typed wrap to 190 - 360 = -170, about -2.967 rad. The angle is stored with
    // the trailer, not with the towing car.
    EXPECT_NEAR(g_Cars[1].m_HitchLimits[0].neutral, -170.0 * std::numbers::pi / 180.0, 1e-9);
    EXPECT_EQ(g_Cars[0].m_BrakeDist.z0, 0.4);
}

TEST_F(VehicleSheetWindowTest, AHeightAboveZeroShowsTheInertiasAndAsksAboutBraking)
{
    MakeCars(1);
    g_Cars[0].m_AxleData.cogHeight = 0.0;
    // One No for each height entry: 0.5 and 0.6 both ask, so the question is not limited to the
    // first step away from zero.
    messages.service.answers = {fw::IDNO, fw::IDNO};
    Open([&](CVehiclePropertySheet& sheet) {
        wxWindow* roll = ui::FindControl(sheet.m_pGeometry, 1262);
        EXPECT_FALSE(roll->IsShown());
        Enter(sheet.m_pGeometry, 1260, "0.5");
        // The inertia fields depend on the height, not on the answer: they appear although the
        // question was answered with No.
        EXPECT_TRUE(roll->IsShown());
        EXPECT_TRUE(ui::FindControl(sheet.m_pGeometry, 2201)->IsShown());
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, LoadAppString(2203));
        Enter(sheet.m_pGeometry, 1260, "0.6");
        EXPECT_EQ(messages.service.shown.size(), 2u);
        EXPECT_TRUE(roll->IsShown());
        // A truck: the actual-weight label, and inertias estimated anew.
        const wxString yaw = Edit(sheet.m_pGeometry, 1261)->GetValue();
        ui::drive::Select(ui::FindControl(sheet.m_pGeometry, 1352), 1);
        EXPECT_TRUE(ui::FindControl(sheet.m_pGeometry, 1273)->IsShown());
        EXPECT_FALSE(ui::FindControl(sheet.m_pGeometry, 1274)->IsShown());
        // The old text was read before the type changed, so a difference shows that the estimate
        // ran again.
        EXPECT_NE(Edit(sheet.m_pGeometry, 1261)->GetValue(), yaw);
        // An impact preset: the orientation wraps into -180 .. 180 degrees.
        ASSERT_TRUE(sheet.SetActivePage(kPageImpact));
        EXPECT_FALSE(Edit(sheet.m_pImpact, 1625)->IsEnabled());
        ui::drive::Click(ui::FindControl(sheet.m_pImpact, 1624));
        EXPECT_TRUE(Edit(sheet.m_pImpact, 1625)->IsEnabled());
        Enter(sheet.m_pImpact, 1625, "200");
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(g_Cars[0].m_AxleData.cogHeight, 0.6);
    EXPECT_EQ(g_Cars[0].m_nType, 1);
    EXPECT_EQ(g_Cars[0].m_bFixedContactPlane, 1);
    // 200 degrees become 200 - 360 = -160, about -2.793 rad.
    EXPECT_NEAR(g_Cars[0].m_dContPlaneAngle, -160.0 * std::numbers::pi / 180.0, 1e-9);
}

TEST_F(VehicleSheetWindowTest, DamagedVehiclesOpenSwitchAndCloseWithoutNonFiniteValues)
{
    MakeCars(4);
    for (int i = 0; i < 4; ++i) {
        CCar& car = g_Cars[i];
        // Car 0 gets NaN. The others get 1e308, which is finite but overflows to infinity as soon
        // as it is doubled, since a double ends near 1.8e308.
        car.m_AxleData.axleDist[0] = i == 0 ? std::nan("") : 1e308;
        car.m_AxleData.emptyMass = i == 1 ? 0.0 : std::nan("");
        car.m_dLength = 0.0;
        car.m_Shape.type = 9;
        car.m_BrakeDist = {2.0, -3.0, 7.0};
    }
    g_Cars[0].m_AxleData.axles = 0;
    g_Cars[1].m_AxleData.axles = 20;
    // Links that no valid list has: car 0 is towed by itself, cars 1 and 2 by each other, and car
    // 3 by index 40 in a list of four. Following them without a stop or a range check would loop
    // forever or read outside the list.
    g_Cars[0].m_nTowingVehicle = 0;
    g_Cars[1].m_nTowingVehicle = 2;
    g_Cars[2].m_nTowingVehicle = 1;
    g_Cars[3].m_nTowingVehicle = 40;
    g_Cars[3].m_nType = 77;
    Open([&](CVehiclePropertySheet& sheet) {
        for (int p = 0; p < kVehiclePageCount; ++p) {
            ASSERT_TRUE(sheet.SetActivePage(p)) << p;
            auto* page = dynamic_cast<CVehiclePropertyPage*>(sheet.GetPage(p));
            // Selecting the four cars in turn makes each page fill its fields from damaged data
            // and then leave that car again.
            for (int car = 0; car < 4; ++car) ChooseCar(page, car);
        }
        // Marks on every page, as edits of every vehicle would leave them.
        VehicleSheetData& data = sheet.m_Data;
        for (size_t v = 0; v < 4; ++v) {
            data.geometry[v].mark = data.suspension[v].mark = data.load[v].mark = data.brakeDist[v].mark = 1;
            data.coupling[v].mark = data.shape[v].mark = data.impact[v].mark = data.stabCtrl[v].mark = 1;
        }
        // Setting the marks directly bypasses the edits that flag a page as changed, so one page
        // is flagged by hand to give OK something to apply.
        sheet.GetPage(kPageGeometry)->SetModified(true);
        Press(sheet, ui::IDOK);
        EXPECT_FALSE(sheet.IsShown());
    });
    EXPECT_EQ(applies, 1);
    for (int i = 0; i < 4; ++i) {
        const CCar& car = g_Cars[i];
        // isfinite is false for NaN and for both infinities, so either kind of damage surviving
        // the write shows up here.
        for (double x : {car.m_AxleData.startPos.x, car.m_AxleData.startPos.y, car.m_AxleData.cogPos,
                         car.m_WheelData[0].stiffness, car.m_dRollStiffness[0], car.m_BrakeDist.k1})
            EXPECT_TRUE(std::isfinite(x)) << i;
    }
    // An unknown type is carried through unchanged instead of being replaced by a known one.
    EXPECT_EQ(g_Cars[3].m_nType, 77);
}

TEST_F(VehicleSheetWindowTest, DraggingTheKneeInTheDiagramChangesTheDistribution)
{
    MakeCars(1);
    g_Cars[0].m_BrakeDist = {0.3, 0.2, 0.5};
    // Declared outside the callback because the checks after Open use it too.
    BrakeDistRecord expected;
    Open([&](CVehiclePropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(kPageBForceDist));
        wxWindow* diagram = sheet.m_pBForceDist->m_pDiagram;
        const wxSize size = diagram->GetClientSize();
        const int w = size.GetWidth(), h = size.GetHeight();
        // A copy of the record. ApplyPoint moves its knee to the very pixel the mouse will reach,
        // so the expected values include the same rounding as the drag.
        expected = sheet.m_Data.brakeDist[0];
        // The knee lies at half the width, z = 0.5, and at a height of 0.3 * 0.5 = 0.15. The full
        // height stands for 0.5, hence the factor 2: with h = 400 the knee is 120 pixels above the
        // bottom, at y = 280.
        const int kneeY = int(std::lround(h - 2.0 * h * 0.15));
        const wxPoint to(int(std::lround(0.4 * w)), kneeY + 5);
        ASSERT_TRUE(BrakeDiagram::ApplyPoint(expected, BrakeDiagram::kKnee, to.x, to.y, w, h));
        // The press has to land on the knee to pick it up, the move needs the left button held,
        // and the release ends the drag.
        ui::drive::MousePress(diagram, wxPoint(w / 2, kneeY));
        ui::drive::MouseMove(diagram, to, ui::drive::LeftButton);
        ui::drive::MouseRelease(diagram, to);
        // A reference and not a copy, so the check after the second drag reads the record as it is
        // then.
        const BrakeDistRecord& r = sheet.m_Data.brakeDist[0];
        EXPECT_DOUBLE_EQ(r.z1, expected.z1);
        EXPECT_DOUBLE_EQ(r.phi, expected.phi);
        EXPECT_DOUBLE_EQ(r.m, expected.m);
        EXPECT_EQ(Edit(sheet.m_pBForceDist, 1802)->GetValue(), wxString::Format("%.3f", expected.z1));
        // To the left edge: the knee cannot sit at z = 0.
        ui::drive::MousePress(diagram, to);
        ui::drive::MouseMove(diagram, wxPoint(-30, kneeY), ui::drive::LeftButton);
        ui::drive::MouseRelease(diagram, wxPoint(-30, kneeY));
        // The pointer went to x = -30, yet z1 keeps the value of the first drag instead of being
        // clamped to the edge.
        EXPECT_DOUBLE_EQ(r.z1, expected.z1);
        Press(sheet, ui::IDOK);
    });
    // The target was rounded to a whole pixel, so 0.4 is met within a fraction of 1 / w; hence the
    // tolerance.
    EXPECT_NEAR(expected.z1, 0.4, 0.01);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_BrakeDist.z0, expected.z1);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_BrakeDist.k1, expected.phi);
}

// On a 1280 x 1024 screen a desktop's panel and the sheet's title bar take
// about 70 pixels of the height: the sheet fits in the rest on every page,
// inside the work area.
TEST_F(VehicleSheetWindowTest, EveryPageFitsTheWorkAreaOfA1024PixelScreen)
{
    constexpr int kPanelAndTitleBar = 70;
    MakeCars(2);
    const wxRect work = ui::WorkAreaOf(frame);
    // The test needs a screen at least this high; on a smaller one the check against the work area
    // would say nothing about the 1024 pixel case.
    ASSERT_GE(work.height, 1024);
    Open([&](CVehiclePropertySheet& sheet) {
        for (int p = 0; p < kVehiclePageCount; ++p) {
            ASSERT_TRUE(sheet.SetActivePage(p));
            // Events still waiting after the page change may resize the sheet, so they run before
            // its rectangle is read. The height allowed is 1024 - 70 = 954.
            ui::RunPendingEvents();
            const wxRect place = sheet.GetScreenRect();
            EXPECT_LE(place.height, 1024 - kPanelAndTitleBar) << p;
            EXPECT_LE(place.width, 1280) << p;
            EXPECT_TRUE(work.Contains(place)) << p;
        }
        Press(sheet, ui::IDCANCEL);
    });
}

TEST_F(VehicleSheetWindowTest, ThirtyTwoVehiclesOpenOnEveryPage)
{
    // The last car has index 31, so the sheet's data for each vehicle has to reach that far on
    // every page.
    MakeCars(32);
    Open([&](CVehiclePropertySheet& sheet) {
        for (int p = 0; p < kVehiclePageCount; ++p) EXPECT_TRUE(sheet.SetActivePage(p));
        Press(sheet, ui::IDCANCEL);
    });
}

} // namespace
