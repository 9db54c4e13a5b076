/*
 * Exercises the sensor position dialog on its working copy m_Positions, which is loaded from the
 * vehicles before the dialog is initialised. Edits go from the text fields into that copy on OK or
 * when another vehicle is chosen, and a plan view pick writes x and y into it directly.
 * EditSensorPositions wraps the whole path and stores the copy in g_Cars after OK. The tests cover
 * unit conversion, refused and non-finite values, the life of a pick, and the difference between
 * Cancel and OK.
 */
#include "program/windows/frame/ui/SensorPosDlg.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Dlg = CSensorPosDlg;

// Supplies two placed cars, metric units and an owner frame. The vehicles and the unit settings
// are global, so each test starts from values set here.
class SensorPosDialog : public collision_test::ImpactTest, public ColvexViewFixture {
protected:
    SensorPosDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        ReadUnitSettings(&m_app);
        PlaceCar(0, 0.0, 0.0, 0.0, 0.0);
        PlaceCar(1, 20.0, 0.0, 0.0, 0.0);
    }
    // Puts the metric setting back and rereads it, because Imperial changes state that outlives
    // the fixture. Destroy on a top-level window only schedules its deletion, and running the
    // pending events lets that happen before the next test.
    ~SensorPosDialog() override
    {
        profile->WriteInt(L"PARAMETERS", L"UNITWAY", 0);
        ReadUnitSettings(&m_app);
        parent->Destroy();
        ui::RunPendingEvents();
    }
    void Imperial()
    {
        profile->WriteInt(L"PARAMETERS", L"UNITWAY", 1);
        ReadUnitSettings(&m_app);
    }
    // Does by hand what EditSensorPositions does around the dialog, without a modal loop. The
    // positions must be loaded before InitDialog, which fills the fields from them.
    std::unique_ptr<Dlg> Open()
    {
        auto d = std::make_unique<Dlg>(parent);
        d->m_Positions = LoadSensorPositions();
        d->InitDialog();
        return d;
    }
    static wxString Text(Dlg& d, int id) { return ui::FindControlAs<wxTextCtrl>(&d, id)->GetValue(); }
    static void Type(Dlg& d, int id, const char* text) { ui::drive::TypeOver(ui::FindControl(&d, id), text); }
    static void Click(Dlg& d, int id) { ui::drive::Click(ui::FindControl(&d, id)); }

    wxFrame* parent;
};

TEST_F(SensorPosDialog, InchesShownAndStoredInMetres)
{
    // Must run before Open, since the fields and unit labels are filled while the dialog
    // initialises.
    Imperial();
    g_Cars[0].m_dAfterRollover[0] = 0.5;
    auto d = Open();
    EXPECT_EQ(d->m_nShown, 0);
    EXPECT_EQ(Text(*d, Dlg::IDC_X), "19.685");
    EXPECT_EQ(ui::FindControl(d.get(), Dlg::IDC_UNIT1)->GetLabel(), "in");
    Type(*d, Dlg::IDC_Y, "10");
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    // 10 in * 0.0254 = 0.254 m.
    EXPECT_NEAR(d->m_Positions.pos[0][1], 0.254, 1e-12);
    // The shown three decimals come back: 19.685 in.
    EXPECT_NEAR(d->m_Positions.pos[0][0], 0.5, 1e-5);
}

// A value beyond 1000 display units is refused and keeps the dialog open.
TEST_F(SensorPosDialog, RefusedValuesKeepTheDialogOpen)
{
    for (const char* typed : {"1001", "-1000.5"}) {
        SCOPED_TRACE(typed);
        // The message list is emptied on each pass so that the count below belongs to this value
        // alone.
        m_messages.service.shown.clear();
        auto d = Open();
        ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_Z), typed);
        Click(*d, ui::IDOK);
        EXPECT_EQ(m_messages.service.shown.size(), 1u);
        // A return code of 0 means the dialog was never ended, and the position beneath it is
        // still the loaded 0.0.
        EXPECT_EQ(d->GetReturnCode(), 0);
        EXPECT_EQ(d->m_Positions.pos[0][2], 0.0);
    }
    // The limit itself is allowed: 1000 passes where 1001 was refused.
    auto d = Open();
    Type(*d, Dlg::IDC_Z, "1000");
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_EQ(d->m_Positions.pos[0][2], 1000.0);
}

// Positions from a damaged project show, and OK writes no value that is no number.
TEST_F(SensorPosDialog, NonFiniteStoredPositionsAreNotWrittenBack)
{
    // 1e308 is finite but far beyond the 1000 limit, so a check for finite numbers alone would not
    // catch it.
    for (const double stored : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 1e308}) {
        SCOPED_TRACE(stored);
        g_Cars[0].m_dAfterRollover[0] = stored;
        auto d = Open();
        Click(*d, ui::IDOK);
        // Refusing the value also satisfies the test; the checks inside apply only if OK went
        // through.
        if (d->GetReturnCode() == wxID_OK) {
            EXPECT_TRUE(std::isfinite(d->m_Positions.pos[0][0]));
            EXPECT_LE(std::fabs(d->m_Positions.pos[0][0]), 1000.0);
        }
    }
}

TEST_F(SensorPosDialog, SwitchingVehiclesKeepsTheEdits)
{
    auto d = Open();
    Type(*d, Dlg::IDC_X, "1.25");
    // Choosing the second vehicle first saves the fields of the first, then shows the second one's
    // own 0.
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_CAR), 1);
    EXPECT_EQ(d->m_nShown, 1);
    EXPECT_EQ(d->m_Positions.pos[0][0], 1.25);
    EXPECT_EQ(Text(*d, Dlg::IDC_X), "0.000");
}

TEST_F(SensorPosDialog, PickOnTheCentreOfGravityGivesZeroAndKeepsZ)
{
    Create();
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPos(10.0, 5.0, 0.0);
    // A yaw of 90 degrees makes the world and vehicle axes differ, so a pick that skipped the
    // rotation could not pass unnoticed away from the centre of gravity.
    car.GetDynParams().SetPhi(0.0, 0.0, std::numbers::pi / 2);
    car.m_dAfterRollover[0] = 0.7;
    car.m_dAfterRollover[1] = -0.3;
    car.m_dAfterRollover[2] = 1.1;
    auto d = Open();
    d->Show();
    ui::RunPendingEvents();

    // A release elsewhere (over the dialog itself) ends the pick and changes nothing.
    Click(*d, Dlg::IDC_PICK);
    EXPECT_TRUE(d->IsPicking());
    d->EndPick(nullptr, POINT{0, 0});
    EXPECT_FALSE(d->IsPicking());
    EXPECT_FALSE(d->HasCapture());
    EXPECT_EQ(d->m_Positions.pos[0][0], 0.7);

    // The mapping has to be set up before it is read, as the test uses it to turn a world point
    // into the pixel to release on.
    view->SetupViewMapping();
    const Zeichna::WVT& wvt = view->GdiContext().GetWVT();
    POINT at{};
    wvt.LogToDev(Tensa::Vector2d(10.0, 5.0), at);
    // Size of one pixel in metres. The device point has whole-pixel coordinates, so the picked
    // position can be off by that much; the absolute value allows for a mirrored axis.
    const double pixel = 1.0 / std::fabs(wvt.sx);
    d->StartPick();
    d->EndPick(&*view, at);
    EXPECT_FALSE(d->IsPicking());
    EXPECT_NEAR(d->m_Positions.pos[0][0], 0.0, pixel);
    EXPECT_NEAR(d->m_Positions.pos[0][1], 0.0, pixel);
    // The plan view supplies only x and y, so the height stays as loaded.
    EXPECT_EQ(d->m_Positions.pos[0][2], 1.1);
    EXPECT_EQ(Text(*d, Dlg::IDC_Z), "1.100");
    // Another window taking the mouse ends the pick without a point.
    d->StartPick();
    wxMouseCaptureLostEvent lost(d->GetId());
    lost.SetEventObject(d.get());
    d->ProcessWindowEvent(lost);
    EXPECT_FALSE(d->IsPicking());
    // 3.0 is a marker: a pick still taken at this point would replace it with about 0.
    d->m_Positions.pos[0][0] = 3.0;
    d->EndPick(&*view, at);
    EXPECT_EQ(d->m_Positions.pos[0][0], 3.0);
    // A pick that was never started takes nothing.
    d->m_Positions.pos[0][0] = 3.0;
    d->EndPick(&*view, at);
    EXPECT_EQ(d->m_Positions.pos[0][0], 3.0);
}

TEST_F(SensorPosDialog, OpeningCopiesBackOnlyOnOk)
{
    g_Cars[1].m_dAfterRollover[1] = 0.2;
    g_Cars[1].m_dAfterRollover[2] = 0.3;
    int answer = wxID_CANCEL;
    // The answer is captured by reference, so the same callback serves both calls: first it
    // cancels, then it clicks OK.
    ui::ScopedModalAnswer edit([&answer](wxDialog& w) {
        auto& d = dynamic_cast<Dlg&>(w);
        d.InitDialog();
        ui::drive::Select(ui::FindControl(&d, Dlg::IDC_CAR), 1);
        // Holds on the second opening too, which shows that the cancelled -2 was not kept.
        EXPECT_EQ(Text(d, Dlg::IDC_Y), "0.200");
        Type(d, Dlg::IDC_Y, "-2");
        if (answer == wxID_OK) Click(d, ui::IDOK);
        return answer;
    });
    EXPECT_EQ(EditSensorPositions(parent), ui::IDCANCEL);
    EXPECT_EQ(g_Cars[1].m_dAfterRollover[1], 0.2);
    answer = wxID_OK;
    EXPECT_EQ(EditSensorPositions(parent), ui::IDOK);
    EXPECT_EQ(g_Cars[1].m_dAfterRollover[1], -2.0);
    EXPECT_EQ(g_Cars[1].m_dAfterRollover[2], 0.3);
}

} // namespace
