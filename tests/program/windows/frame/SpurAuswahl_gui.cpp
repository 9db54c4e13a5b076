/*
 * Exercises the dialog that chooses which point of a vehicle its track follows, and over which
 * time span. Unlike a dialog with a working copy, it writes to m_TrackParams in g_Cars directly,
 * when another vehicle is chosen and again on OK. Cancelling therefore drops only the edits of the
 * vehicle on show, not those already left. The point can come from a tyre or axle button, from
 * typed coordinates, or from a pick in the plan view.
 */
#include "program/windows/frame/ui/SpurAuswahl.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using Dlg = CSpurAuswahl;

class SpurAuswahlDialog : public collision_test::ImpactTest, public ColvexViewFixture {
protected:
    SpurAuswahlDialog() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        ReadUnitSettings(&m_app);
        // Two two-axle cars: wheels at x = 1.25 and -1.25 m, track 1.5 m.
        for (int c = 0; c < 2; ++c) {
            CCar& car = PlaceCar(c, 20.0 * c, 0.0, 0.0, 0.0);
            // The wheels run front left, front right, rear left, rear right, with positive y on
            // the left.
            const double x[4] = {1.25, 1.25, -1.25, -1.25}, y[4] = {0.75, -0.75, 0.75, -0.75};
            for (int w = 0; w < 4; ++w) {
                car.m_dWheelX[w] = x[w];
                car.m_dWheelY[w] = y[w];
            }
            // The track settings live in the global vehicles, so they are reset to keep one test's
            // values out of the next.
            car.m_TrackParams.Reset();
        }
    }
    ~SpurAuswahlDialog() override
    {
        // Needed after the test in inches; otherwise the metric expectations of later tests would
        // fail.
        profile->WriteInt(L"PARAMETERS", L"UNITWAY", 0);
        ReadUnitSettings(&m_app);
        parent->Destroy();
        ui::RunPendingEvents();
    }
    std::unique_ptr<Dlg> Open()
    {
        auto d = std::make_unique<Dlg>(parent);
        d->InitDialog();
        return d;
    }
    static wxString Text(Dlg& d, int id) { return ui::FindControlAs<wxTextCtrl>(&d, id)->GetValue(); }
    static bool Ticked(Dlg& d, int id) { return ui::FindControlAs<wxRadioButton>(&d, id)->GetValue(); }
    static void Click(Dlg& d, int id) { ui::drive::Click(ui::FindControl(&d, id)); }

    wxFrame* parent;
};

TEST_F(SpurAuswahlDialog, NewVehicleShowsTheDefaultsAndATyreFillsItsPosition)
{
    auto d = Open();
    EXPECT_EQ(d->m_nShown, 0);
    EXPECT_TRUE(Ticked(*d, 1204));
    // The six point buttons have consecutive ids from 1204 to 1209, and only the first is ticked
    // for a fresh vehicle.
    for (int id = 1205; id <= 1209; ++id) EXPECT_FALSE(Ticked(*d, id)) << id;
    EXPECT_EQ(Text(*d, Dlg::IDC_X), "0.00");
    EXPECT_EQ(Text(*d, Dlg::IDC_Y), "0.00");
    EXPECT_EQ(Text(*d, Dlg::IDC_T_START), "-1000.00");
    EXPECT_EQ(Text(*d, Dlg::IDC_T_END), "1000.00");
    EXPECT_FALSE(ui::FindControlAs<wxCheckBox>(d.get(), Dlg::IDC_END_AT_COLLISION)->GetValue());

    // The rear left tyre is wheel 2; the rear axle's middle lies on its x.
    const struct {
        // 1207 comes twice, so that it is also the last one clicked and the one OK stores. 1209 is
        // the middle of the rear axle, hence y = 0.
        int id;
        const char* x;
        const char* y;
    } points[] = {{1207, "-1.25", "0.75"}, {1206, "1.25", "-0.75"}, {1209, "-1.25", "0.00"}, {1207, "-1.25", "0.75"}};
    for (const auto& p : points) {
        Click(*d, p.id);
        EXPECT_EQ(Text(*d, Dlg::IDC_X), p.x) << p.id;
        EXPECT_EQ(Text(*d, Dlg::IDC_Y), p.y) << p.id;
    }
    Click(*d, ui::IDOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    const CarTrackParams& t = g_Cars[0].m_TrackParams;
    // The point is stored as a power of two: button 1207 is three after 1204, giving 1 << 3 = 8.
    // In the next test 1205 gives 1 << 1 = 2.
    EXPECT_EQ(t.point, 8);
    EXPECT_EQ(t.x, -1.25);
    EXPECT_EQ(t.y, 0.75);
}

TEST_F(SpurAuswahlDialog, PickThenAButtonAndSwitchingVehiclesStoresTheFirst)
{
    Create();
    CCar& car = g_Cars[0];
    car.GetDynParams().SetPos(10.0, 5.0, 0.0);
    car.GetDynParams().SetPhi(0.0, 0.0, std::numbers::pi / 2);
    auto d = Open();
    d->Show();
    ui::RunPendingEvents();
    view->SetupViewMapping();
    const Zeichna::WVT& wvt = view->GdiContext().GetWVT();
    POINT at{};
    // The car stands at (10, 5) turned by 90 degrees, so this point is 2 m ahead of it: x = 2, y =
    // 0.
    wvt.LogToDev(Tensa::Vector2d(10.0, 7.0), at);
    // Within a pixel, and the two decimals shown.
    const double near = 1.0 / std::fabs(wvt.sx) + 0.005;
    Click(*d, Dlg::IDC_PICK);
    EXPECT_TRUE(d->IsPicking());
    d->EndPick(&*view, at);
    EXPECT_FALSE(d->IsPicking());
    // Kept as text, so that after the second, empty pick the field can be compared exactly.
    const wxString picked = Text(*d, Dlg::IDC_X);
    EXPECT_NEAR(std::stod(picked.ToStdString()), 2.0, near);
    EXPECT_NEAR(std::stod(Text(*d, Dlg::IDC_Y).ToStdString()), 0.0, near);
    // A release elsewhere changes nothing.
    Click(*d, Dlg::IDC_PICK);
    d->EndPick(nullptr, POINT{0, 0});
    EXPECT_EQ(Text(*d, Dlg::IDC_X), picked);
    // A button overwrites the picked point.
    Click(*d, 1205);
    EXPECT_EQ(Text(*d, Dlg::IDC_X), "1.25");
    EXPECT_EQ(Text(*d, Dlg::IDC_Y), "0.75");

    ui::drive::TypeOver(ui::FindControl(d.get(), Dlg::IDC_T_END), "12.5");
    Click(*d, Dlg::IDC_END_AT_COLLISION);
    // Choosing the other vehicle is what stores the first one; OK is not pressed in this test.
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_CAR), 1);
    EXPECT_EQ(d->m_nShown, 1);
    const CarTrackParams& t = g_Cars[0].m_TrackParams;
    EXPECT_EQ(t.point, 2);
    EXPECT_EQ(t.x, 1.25);
    EXPECT_EQ(t.tEnd, 12.5);
    EXPECT_TRUE(t.endAtCollision);
    // The second vehicle shows its own defaults, not the button and end time left in the fields by
    // the first.
    EXPECT_TRUE(Ticked(*d, 1204));
    EXPECT_EQ(Text(*d, Dlg::IDC_T_END), "1000.00");
}

TEST_F(SpurAuswahlDialog, InchesKeepTwoDecimals)
{
    profile->WriteInt(L"PARAMETERS", L"UNITWAY", 1);
    ReadUnitSettings(&m_app);
    // Set before Open, because the fields are filled from the vehicle when the dialog initialises.
    g_Cars[0].m_TrackParams.x = 1.0;
    auto d = Open();
    EXPECT_EQ(Text(*d, Dlg::IDC_X), "39.37");
    EXPECT_EQ(ui::FindControl(d.get(), Dlg::IDC_UNIT_X)->GetLabel(), "in");
    Click(*d, ui::IDOK);
    // 1 m is 39.3701 in and shows as 39.37, so OK stores the rounded text and the value becomes
    // about 0.999998 m, even though nothing was typed.
    EXPECT_NEAR(g_Cars[0].m_TrackParams.x, 39.37 / g_m2In, 1e-12);
    EXPECT_NEAR(g_Cars[0].m_TrackParams.x, 0.999998, 1e-6);
}

// Closing by the window's close button keeps the vehicles already left and
// drops the shown one's edits; a value from a damaged project is not written back.
TEST_F(SpurAuswahlDialog, CloseBoxDropsTheShownEdits)
{
    // Set on the second vehicle only, so the first can still be edited and left normally.
    g_Cars[1].m_TrackParams.y = std::numeric_limits<double>::quiet_NaN();
    ui::ScopedModalAnswer answer([](wxDialog& w) {
        auto& d = dynamic_cast<Dlg&>(w);
        d.InitDialog();
        ui::drive::TypeOver(ui::FindControl(&d, Dlg::IDC_X), "0.5");
        // Leaving the first vehicle stores its 0.5, which the close that follows does not undo.
        ui::drive::Select(ui::FindControl(&d, Dlg::IDC_CAR), 1);
        ui::drive::TypeOver(ui::FindControl(&d, Dlg::IDC_T_START), "3");
        d.Close();
        EXPECT_EQ(d.GetReturnCode(), wxID_CANCEL);
        return d.GetReturnCode();
    });
    // The 3 typed for the second vehicle is gone, and its start time is still the default -1000.
    EXPECT_EQ(RunSpurAuswahl(parent), ui::IDCANCEL);
    EXPECT_EQ(g_Cars[0].m_TrackParams.x, 0.5);
    EXPECT_EQ(g_Cars[1].m_TrackParams.tStart, -1000.0);

    // OK refuses the damaged value rather than write it back.
    auto d = Open();
    ui::drive::Select(ui::FindControl(d.get(), Dlg::IDC_CAR), 1);
    // Counted just before the click, so that only the message from this OK is measured.
    const size_t shown = m_messages.service.shown.size();
    Click(*d, ui::IDOK);
    // 0 means the dialog is still open after the refusal.
    EXPECT_EQ(d->GetReturnCode(), 0);
    EXPECT_EQ(m_messages.service.shown.size(), shown + 1);
    EXPECT_EQ(g_Cars[1].m_TrackParams.tStart, -1000.0);
}

} // namespace
