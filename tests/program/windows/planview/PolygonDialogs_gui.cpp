/*
 * Drives the friction and slope layouts of one polygon dialog with simulated typing and clicks,
 * then checks the polygon or the global default friction behind them. The fixture points the
 * global profile, unit factors, edit modes and polygon lists at test values and undoes this
 * afterwards, since later tests share those globals. Most edits enter through the plan view's
 * terrain link, which picks the layout from the mode flags, the road sheet for a road's triangle,
 * or nothing. A scoped modal answer plays the user while the dialog is up, so its callback must
 * finish the input and choose the closing button.
 */
#include "program/windows/terrain/ReibPolyDlg.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/windows/terrain/TerrainWindows.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/Block.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using Dlg = CReibPolyDlg;

// Counts notifications whatever box or flag they carry; tests zero the counter after their setup
// so that only the edit itself is measured.
class CountingView : public Zeichna::RedrawListener {
public:
    bool RedrawNotify(const Tensa::AxisAlignedBox3f*, bool) override
    {
        ++redraws;
        return true;
    }
    int redraws = 0;
};

class PolygonDialogs : public ::testing::Test {
protected:
    // The default friction is saved before a test can overwrite it, and the list's listener is
    // registered last. The language file's result is only remembered here, because an ASSERT in a
    // constructor cannot stop the test body.
    PolygonDialogs() : frame(new wxFrame(nullptr, wxID_ANY, "frame"))
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        g_m2Ft = g_Ft2m = 1.0;
        g_bFrictionPolyMode = g_bSlopePolyMode = 0;
        oldMue = g_dDefMue;
        InstallTerrainWindows(frame);
        g_SlopePolygons.GetMainBlock()->AddRedrawListener(&view);
    }
    // The listener and the profile are members of this fixture, so the globals must let go of them
    // before they die. Destroy() only schedules a top-level window for deletion, hence the event
    // run that follows it.
    ~PolygonDialogs() override
    {
        g_SlopePolygons.GetMainBlock()->RemoveRedrawListener(&view);
        RemoveTerrainWindows();
        g_SlopePolygons.RemoveAll();
        g_FrictionPolygons.RemoveAll();
        g_bFrictionPolyMode = g_bSlopePolyMode = 0;
        g_m2Ft = g_Ft2m = 1.0;
        g_dDefMue = oldMue;
        CColvexApp::SetRoadSheet(nullptr);
        frame->Destroy();
        ui::RunPendingEvents();
        fw::SetAppProfile(nullptr);
    }
    // A fatal failure in SetUp keeps the test body from running, so label and text checks never
    // start without the language loaded.
    void SetUp() override { ASSERT_TRUE(loaded) << "eng64.lng did not load"; }

    // Runs the plan view's polygon dialog for a polygon as the user answers it;
    // the dialogs shown.
    std::vector<bool> Edit(SlopePolygon* polygon, const std::function<int(Dlg&)>& user)
    {
        // Stays empty when no dialog opens, which is how the tests recognise a polygon that was
        // ignored or handed to the road sheet.
        std::vector<bool> friction;
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* dialog = dynamic_cast<Dlg*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return wxID_CANCEL;
            friction.push_back(dialog->IsFrictionLayout());
            d.Show();
            // Handles the events pending after Show before the user callback reads or changes a
            // field.
            wxYield();
            const int button = user(*dialog);
            if (button == wxID_OK) dialog->OnOK();
            // An OK that leaves the dialog shown was not accepted, so it is answered as cancel;
            // otherwise the chosen button is passed on.
            const int code = d.IsShown() ? wxID_CANCEL : button;
            d.Hide();
            return code;
        });
        PlanViewLinkSlot<PlanViewTerrainLink>::Get().EditFrictionPolygon(polygon);
        return friction;
    }

    // Adds a level 4 by 4 square at height 0 whose first vertex is the origin, the point the slope
    // test later lifts and turns about. The list owns the result: RemoveAll ends the pointer's
    // use.
    SlopePolygon* Square(SlopePolygonList& list, double mu, uint16_t group)
    {
        const Tensa::Vector3d square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
        return list.AddPolygonFromPoints(mu, square, 4, group);
    }

    static wxTextCtrl* Edit(Dlg& d, int id) { return ui::FindControlAs<wxTextCtrl>(&d, id); }
    static std::string Text(Dlg& d, int id) { return Edit(d, id)->GetValue().ToStdString(); }
    // Conversion to the partner field is expected once the field is left, so typing alone is not
    // enough for tests that read the other value next.
    static void Enter(Dlg& d, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(d, id), text);
        ui::drive::Leave(Edit(d, id));
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    wxFrame* frame;
    CountingView view;
    double oldMue = 0.8;
    bool loaded = false;
};

TEST_F(PolygonDialogs, TheSurfaceClassSetsTheFrictionAndTheDecelerationInTheUsersUnit)
{
    struct Case {
        const char* name;
        double m2Ft;
        int16_t unitWay;
        const char *decel, *unit;
    };
    // 0.3 · 9.81 = 2.943 m/s², 9.6555 ft/s².
    const Case cases[] = {{"metric", 1.0, 0, "2.94", "m/s\u00B2"},
                          {"imperial", 3.280839895013123, 1, "9.66", "ft/s\u00B2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both factors and the unit switch are set together, as the factors must stay reciprocal
        // and the label must match the number shown.
        g_m2Ft = c.m2Ft;
        g_Ft2m = 1.0 / c.m2Ft;
        app.m_nUnitWay = c.unitWay;
        g_bFrictionPolyMode = 1;
        SlopePolygon* polygon = Square(g_FrictionPolygons, 0.45, 5);
        const std::vector<bool> shown = Edit(polygon, [&](Dlg& d) {
            auto* classes = ui::FindControlAs<wxChoice>(&d, Dlg::IDC_SURFACE);
            EXPECT_EQ(classes->GetCount(), 5u);
            EXPECT_EQ(classes->GetString(4), "Ice");
            EXPECT_EQ(classes->GetSelection(), 1) << "0.45 lies in the class of 0.5";
            EXPECT_EQ(Text(d, Dlg::IDC_MUE), "0.450");
            EXPECT_EQ(ui::FindControl(&d, Dlg::IDC_DECEL_UNIT)->GetLabel().utf8_string(), c.unit);
            // Index 3 is the class of 0.3. The selection has to refresh the friction and the
            // deceleration at once, before OK is pressed.
            ui::drive::Select(classes, 3);
            EXPECT_EQ(Text(d, Dlg::IDC_MUE), "0.300");
            EXPECT_EQ(Text(d, Dlg::IDC_DECEL), c.decel);
            return wxID_OK;
        });
        EXPECT_EQ(shown, std::vector<bool>{true});
        EXPECT_DOUBLE_EQ(polygon->m_dMue, 0.3);
        // Clears the list so that the next unit starts with a single fresh polygon at 0.45 again.
        g_FrictionPolygons.RemoveAll();
    }
    app.m_nUnitWay = 0;
}

TEST_F(PolygonDialogs, TheDefaultFrictionFollowsTheDecelerationAndOnlyOkKeepsIt)
{
    g_dDefMue = 0.5;
    // Cancel runs first: it must leave 0.5 in place, because the OK pass expects the same 0.500
    // and 4.91 (0.5 · 9.81 = 4.905) when its dialog opens.
    for (int button : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(button);
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto& dlg = dynamic_cast<Dlg&>(d);
            d.Show();
            wxYield();
            EXPECT_TRUE(dlg.IsFrictionLayout());
            EXPECT_EQ(Text(dlg, Dlg::IDC_MUE), "0.500");
            EXPECT_EQ(Text(dlg, Dlg::IDC_DECEL), "4.91");
            // 7.848 m/s² = 0.8 g.
            Enter(dlg, Dlg::IDC_DECEL, "7.848");
            EXPECT_EQ(Text(dlg, Dlg::IDC_MUE), "0.800");
            // Now the other direction: 0.6 · 9.81 = 5.886, shown as 5.89.
            Enter(dlg, Dlg::IDC_MUE, "0.6");
            EXPECT_EQ(Text(dlg, Dlg::IDC_DECEL), "5.89");
            // Going back to 7.848 makes the deceleration the last entry, so OK must store 0.8 and
            // not the 0.6 typed in between.
            Enter(dlg, Dlg::IDC_DECEL, "7.848");
            if (button == wxID_OK) dlg.OnOK();
            d.Hide();
            return button;
        });
        Dlg dialog(nullptr, Dlg::kFrictionDialog, frame);
        EXPECT_EQ(dialog.DoModal(), button == wxID_OK ? ui::IDOK : ui::IDCANCEL);
        EXPECT_NEAR(g_dDefMue, button == wxID_OK ? 0.8 : 0.5, 1e-12);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(PolygonDialogs, SlopesShowTheirGradientsWithinTheLimitsAndOkTurnsThePlane)
{
    g_bSlopePolyMode = 1;
    SlopePolygon* polygon = Square(g_SlopePolygons, 0.7, 5);
    polygon->m_dK = 1234.5;
    polygon->m_dMueMax = 0.9;
    // Drops notifications caused by adding the polygon, so the count at the end belongs to the
    // edit.
    view.redraws = 0;
    const std::vector<bool> shown = Edit(polygon, [&](Dlg& d) {
        EXPECT_EQ(Text(d, Dlg::IDC_ZREF), "0.000");
        EXPECT_EQ(ui::FindControl(&d, Dlg::IDC_ZREF_LABEL)->GetLabel(), "ZRef [m]");
        // The soil fields are greyed while the model is off.
        for (int id :
             {Dlg::IDC_K, Dlg::IDC_N, Dlg::IDC_Z0, Dlg::IDC_MUE_MIN, Dlg::IDC_MUE_MAX, Dlg::IDC_FRICTION_LENGTH})
            EXPECT_FALSE(Edit(d, id)->IsEnabled()) << id;
        // The model is switched on and off again, so the dialog closes with the soil fields greyed
        // and the polygon's soil values must survive.
        ui::drive::Click(ui::FindControl(&d, Dlg::IDC_SOFT_SOIL));
        EXPECT_TRUE(Edit(d, Dlg::IDC_K)->IsEnabled());
        ui::drive::Click(ui::FindControl(&d, Dlg::IDC_SOFT_SOIL));
        EXPECT_FALSE(Edit(d, Dlg::IDC_K)->IsEnabled());

        // Angle and gradient are linked by gradient = 100 · tan(angle), so 45° gives 100 % and 10
        // % gives 5.71°. The rows run in order on one dialog: the limits come first, and the last
        // two leave Y at 10 % and X at 45°, the values OK has to apply.
        const struct {
            int field;
            const char* typed;
            int other;
            const char* shows;
        } entries[] = {
            {Dlg::IDC_ANGLE_X, "45", Dlg::IDC_GRADIENT_X, "100.00"},
            {Dlg::IDC_GRADIENT_X, "5729", Dlg::IDC_ANGLE_X, "89.00"},
            {Dlg::IDC_ANGLE_Y, "95", Dlg::IDC_GRADIENT_Y, "5729.00"},   // clamped to 89°
            {Dlg::IDC_GRADIENT_Y, "-9000", Dlg::IDC_ANGLE_Y, "-89.00"}, // clamped to -5729 %
            {Dlg::IDC_GRADIENT_Y, "10", Dlg::IDC_ANGLE_Y, "5.71"},
            {Dlg::IDC_ANGLE_X, "45", Dlg::IDC_GRADIENT_X, "100.00"},
        };
        for (const auto& e : entries) {
            SCOPED_TRACE(e.typed);
            Enter(d, e.field, e.typed);
            EXPECT_EQ(Text(d, e.other), e.shows);
        }
        // Setting X last must not have disturbed Y, and the reverse.
        EXPECT_EQ(Text(d, Dlg::IDC_ANGLE_Y), "5.71");
        EXPECT_EQ(Text(d, Dlg::IDC_GRADIENT_X), "100.00");
        // The field is not left here, so OK must also take a value that is still being typed.
        ui::drive::TypeOver(Edit(d, Dlg::IDC_ZREF), "2");
        return wxID_OK;
    });
    EXPECT_EQ(shown, std::vector<bool>{false});
    // The plane turns about the first vertex, lifted to 2 m; the greyed soil
    // values come back as they were.
    EXPECT_NEAR(polygon->GetSlopeAngleX(), std::numbers::pi / 4, 1e-12);
    // The tolerance is tighter than the display: 5.71° would be off by about 1e-5 rad, so the
    // plane must come from the typed 10 % and not from the rounded angle.
    EXPECT_NEAR(polygon->GetSlopeAngleY(), std::atan(0.1), 1e-12);
    EXPECT_NEAR(polygon->HeightAt(0, 0), 2.0, 1e-6);
    // 45° along x: the ground rises 4 m over 4 m.
    EXPECT_NEAR(polygon->HeightAt(4, 0) - polygon->HeightAt(0, 0), 4.0, 1e-9);
    EXPECT_EQ(polygon->m_bSoftSoil, 0);
    EXPECT_EQ(polygon->m_dK, 1234.5);
    EXPECT_EQ(polygon->m_dMueMax, 0.9);
    EXPECT_EQ(polygon->m_dMue, 0.7);
    EXPECT_GT(view.redraws, 0) << "OK redraws the polygon";
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(PolygonDialogs, CancelChangesNothingAndRoadTrianglesOpenTheirRoad)
{
    g_bSlopePolyMode = 1;
    SlopePolygon* polygon = Square(g_SlopePolygons, 0.7, 5);
    view.redraws = 0;
    // Changes an angle, the height and the soil switch, so that a value applied before OK would
    // show up in the checks below.
    Edit(polygon, [&](Dlg& d) {
        Enter(d, Dlg::IDC_ANGLE_X, "30");
        ui::drive::TypeOver(Edit(d, Dlg::IDC_ZREF), "3");
        ui::drive::Click(ui::FindControl(&d, Dlg::IDC_SOFT_SOIL));
        return wxID_CANCEL;
    });
    EXPECT_EQ(polygon->GetSlopeAngleX(), 0.0);
    EXPECT_EQ(polygon->m_bSoftSoil, 0);
    EXPECT_EQ(polygon->HeightAt(0, 0), 0.0);
    EXPECT_EQ(view.redraws, 0);

    // A road's triangle never opens the slope dialog: with its road the road
    // sheet opens, without one nothing.
    std::vector<const CRoadParams*> sheets;
    CColvexApp::SetRoadSheet([&](CRoadParams& road, SlopePolygonList&) { sheets.push_back(&road); });
    util::ref_ptr<CRoadParams> road(new CRoadParams());
    road->InitDefaultProfiles();
    // The fixture's other polygons use group 5; group 32000 marks this one as a road's triangle,
    // which is recognised even before a road is attached.
    SlopePolygon* triangle = Square(g_SlopePolygons, 0.8, 32000);
    EXPECT_TRUE(Edit(triangle, [](Dlg&) { return wxID_OK; }).empty());
    EXPECT_TRUE(sheets.empty());
    triangle->SetRoad(road.get());
    EXPECT_TRUE(Edit(triangle, [](Dlg&) { return wxID_OK; }).empty());
    EXPECT_EQ(sheets.size(), 1u);
    // In the friction mode the same polygon shows its friction.
    g_bSlopePolyMode = 0;
    g_bFrictionPolyMode = 1;
    EXPECT_EQ(Edit(triangle, [](Dlg&) { return wxID_CANCEL; }), std::vector<bool>{true});
    EXPECT_EQ(sheets.size(), 1u);
    // Nothing for no polygon.
    EXPECT_TRUE(Edit(nullptr, [](Dlg&) { return wxID_OK; }).empty());
}

} // namespace
