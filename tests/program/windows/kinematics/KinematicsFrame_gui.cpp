#include "program/windows/kinematics/KinematicsFrame.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/windows/kinematics/KinVstPage.h"
#include "program/windows/kinematics/KinPedDistPage.h"
#include "program/windows/kinematics/KinPedestrianPage.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "kzvlib/KZVHelp.h"
#include "platform/ui/DrawingSurface.h"
#include "program/windows/app/FzCombo.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "tests/program/model/collision/CollisionTestSupport.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

// Stands in the forward impact dialog's slot and records its close request.
class ForwardImpact : public ToolWindow {
public:
    // Open and visible from the start, so that opening the kinematics window has something to
    // close.
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    int32_t Show(int32_t) override { return 0; }
    bool Enable(bool) override { return true; }
    void Close() override { ++closes; }
    void Destroy() override {}
    void* NativeWindow() const override { return nullptr; }
    bool visible = true;
    int closes = 0;
};

class KinematicsWindow : public collision_test::ImpactTest {
protected:
    // The unit factors are saved in the initialiser list, before the body sets km/h (3.6) and
    // metres (1). The expected texts in the tests depend on these two factors.
    KinematicsWindow() : frame(new wxFrame(nullptr, wxID_ANY, "frame")), m_vel(g_Mps2Vel), m_len(g_m2Ft)
    {
        g_Mps2Vel = 3.6;
        g_m2Ft = 1;
        InstallKinematicsWindow(frame);
    }
    ~KinematicsWindow() override
    {
        // The kinematics window is removed before the frame it was installed with is destroyed.
        RemoveKinematicsWindow();
        frame->Destroy();
        // wxWidgets puts off the deletion of a destroyed top-level window, so pending events are
        // run here instead of leaving it to the next test.
        ui::RunPendingEvents();
        g_Mps2Vel = m_vel;
        g_m2Ft = m_len;
    }
    CKinematicsFrame* Toggle()
    {
        // The same command opens and closes the window. The global pointer is read after the
        // pending events have run, and is null once the window has closed.
        EXPECT_TRUE(view.OnCommand(369));
        ui::RunPendingEvents();
        return g_pKinematicsFrame;
    }

    wxFrame* frame;
    double m_vel, m_len;
    CColvexView view;
};

TEST_F(KinematicsWindow, CommandOpensTheSheetAndASecondOneClosesIt)
{
    ForwardImpact impact;
    ToolWindows().Add(ToolSlot::ForwardImpactDlg, &impact);
    CKinematicsFrame* f = Toggle();
    // impact is a local object, so it leaves the slot before the first ASSERT that could return
    // from the test.
    ToolWindows().Remove(ToolSlot::ForwardImpactDlg, &impact);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsShown());
    EXPECT_EQ(impact.closes, 1);
    EXPECT_EQ(ToolWindows().Get(ToolSlot::KinematicsFrame)->NativeWindow(), static_cast<wxWindow*>(f));

    CKinematicsSheet& sheet = *f->GetSheet();
    ASSERT_EQ(sheet.GetPageCount(), 3);
    // The order of the pages matters beyond this test: the throw-distance test picks its tab by
    // index 2.
    EXPECT_EQ(sheet.GetPage(0), static_cast<wxWindow*>(sheet.m_pVst));
    EXPECT_EQ(sheet.GetPage(1), static_cast<wxWindow*>(sheet.m_pPedestrian));
    EXPECT_EQ(sheet.GetPage(2), static_cast<wxWindow*>(sheet.m_pPedDist));
    EXPECT_EQ(sheet.m_pVst->GetLabel(), "v-s-t");
    EXPECT_EQ(sheet.m_pPedestrian->GetLabel(), "Pedestrian");
    EXPECT_EQ(sheet.m_pPedDist->GetLabel(), "Throw distance");

    // The position is written to the profile on closing, as the two coordinates separated by a
    // space.
    f->Move(31, 42);
    EXPECT_EQ(Toggle(), nullptr);
    EXPECT_FALSE(GetViewWindow(ViewWindowKind::Kinematics).Exists());
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::KinematicsFrame));
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"KINEMATICSDLG", L""), L"31 42");
}

TEST_F(KinematicsWindow, OpensOverVehiclesOfDefaultDataWithoutRefusingItsOwnFields)
{
    // The v-s-t page once read its fields before it had filled them, and
    // refused the empty texts with a message over the new window.
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 10, 0, 0, 0);
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(m_messages.service.shown.empty()) << fw::ToUtf8(m_messages.service.shown.front().text);
    CPKinVst& vst = *f->GetSheet()->m_pVst;
    // With two vehicles placed, the page starts with the first one.
    EXPECT_EQ(vst.SelectedVehicle(), 0);
    for (int id : {CPKinVst::IDC_PERMITTED_SPEED, CPKinVst::IDC_AVOID_DECEL, CPKinVst::IDC_ESCAPE_TIME})
        EXPECT_NE(ui::FindControlAs<wxTextCtrl>(&vst, id)->GetValue(), "") << id;
    // The pedestrian page works its defaults through.
    EXPECT_NE(ui::FindControlAs<wxTextCtrl>(f->GetSheet()->m_pPedestrian, CPKinPedestrian::IDC_TEXT)->GetValue(), "");
}

TEST_F(KinematicsWindow, PlacesItselfFromTheStoredPosition)
{
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    f->SetSize(300, 400);
    // The frame is 300 by 400, so the fallback position is x = 100 + 1000 − 300 = 800 and y = 50 +
    // (800 − 400) / 2 = 250. "0 0" is left of and above this area, "5000 70" is beyond its right
    // edge at 1100, and "120" lacks the second number.
    const wxRect view(100, 50, 1000, 800);
    struct Case {
        const wchar_t* stored;
        wxPoint expected;
    };
    // Outside the view or unreadable: right edge, vertically centred.
    for (const Case& c : {Case{L"120 70", {120, 70}}, Case{L"0 0", {800, 250}}, Case{L"5000 70", {800, 250}},
                          Case{L"junk", {800, 250}}, Case{L"120", {800, 250}}}) {
        m_profile.WriteString(L"PARAMETERS", L"KINEMATICSDLG", c.stored);
        // PlaceOver reads the profile on each call, so the cases can run on one open window.
        f->PlaceOver(view);
        EXPECT_EQ(f->GetPosition(), c.expected) << c.stored;
    }
}

wxTextCtrl* Cell(const CPKinVst& page, int row, int index)
{
    return page.Cell(row, index);
}

// The table of Car 0 as the record keeps it: ds[0] = 20 m, a[0] = -8 m/s², v'[0] = 0.
void StoreStoppingTable(CarKinParams& kin)
{
    // The record keeps each cell as text with a flag beside it; the flag makes the cell an input,
    // and cells without one are results. Starting from a fresh record clears flags and boundaries
    // that an earlier step may have left.
    kin = CarKinParams();
    kin.vstDs[0] = L"20.00";
    kin.vstDsEntered[0] = 1;
    kin.vstA[0] = L"-8.00";
    kin.vstAEntered[0] = 1;
    kin.vstVPrime[0] = L"0.00";
    kin.vstVPrimeEntered[0] = 1;
}

TEST_F(KinematicsWindow, VstPageSolvesTheVehiclesTableAndKeepsItThere)
{
    PlaceCar(0, 0, 0, 0, 0);
    StoreStoppingTable(g_Cars[0].m_KinParams);
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;
    ASSERT_TRUE(page.IsInitialized());

    // Opening calculates and stores.
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "64.40");
    EXPECT_EQ(page.Cell(CPKinVst::kDt, 0)->GetValue(), "2.24");
    EXPECT_EQ(page.Cell(CPKinVst::kTiE, 0)->GetValue(), "2.24");
    EXPECT_EQ(g_Cars[0].m_KinParams.vstVPrime[1], L"64.40");
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 0)->IsEditable());
    // Cyan marks an input cell; result cells are read-only.
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetBackgroundColour(), wxColour(0, 255, 255));
    EXPECT_FALSE(page.Cell(CPKinVst::kDt, 0)->IsEditable());

    // A typed input is read back; a text that is no number counts as empty.
    page.Cell(CPKinVst::kDs, 0)->ChangeValue("45");
    page.Calculate();
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"45.00");
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "96.60");
    page.Cell(CPKinVst::kDs, 0)->ChangeValue("abc");
    page.Calculate();
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"");
    // Without the distance the speed at boundary 1 can no longer be worked out, so the old result
    // must disappear too.
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "");

    // Clear stores nothing; selecting the vehicle again brings its table back.
    StoreStoppingTable(g_Cars[0].m_KinParams);
    // The record was changed behind the page's back; selecting the vehicle loads it again even
    // though it is already selected.
    page.SelectVehicle(0);
    page.Clear();
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetValue(), "");
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"20.00");
    page.SelectVehicle(0);
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetValue(), "20.00");

    // The profile's switch is written back; the phase buttons carry their pictures and tips.
    EXPECT_EQ(m_profile.GetInt(L"KINVST", L"USEDBLCLICK", -1), 0);
    EXPECT_FALSE(page.TogglesByDoubleClick());
    auto* insert = ui::FindControlAs<wxButton>(&page, CPKinVst::IDC_FIRST_INSERT);
    ASSERT_NE(insert, nullptr);
    EXPECT_TRUE(insert->GetBitmap().IsOk());
    EXPECT_EQ(insert->GetToolTipText(), "Insert a phase here");
    // The delete buttons have consecutive ids, so adding 7 reaches the eighth.
    EXPECT_EQ(ui::FindControlAs<wxButton>(&page, CPKinVst::IDC_FIRST_DELETE + 7)->GetToolTipText(),
              "Delete this phase");

    // Toggling makes a result cell an input; insert and delete move the phases.
    page.ToggleCell(CPKinVst::kDs, 1);
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 1)->IsEditable());
    page.InsertPhase(1);
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 1)->GetValue(), "");
    EXPECT_FALSE(page.Cell(CPKinVst::kDs, 1)->IsEditable());
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 2)->IsEditable());
    page.DeletePhase(0);
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetValue(), "");
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 1)->IsEditable());

    // The two boundaries come from the record and go back with the calculation.
    g_Cars[0].m_KinParams.vstTimeOriginBoundary = 8;
    g_Cars[0].m_KinParams.vstReactionBoundary = 3;
    page.SelectVehicle(0);
    // The ids are written as plain numbers here, so a mistake in TimeOriginId or ReactionId cannot
    // hide itself.
    EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(&page, 1562)->GetValue());
    EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(&page, 1566)->GetValue());
    ui::FindControlAs<wxRadioButton>(&page, CPKinVst::TimeOriginId(2))->SetValue(true);
    ui::FindControlAs<wxRadioButton>(&page, CPKinVst::ReactionId(1))->SetValue(true);
    page.Calculate();
    EXPECT_EQ(g_Cars[0].m_KinParams.vstTimeOriginBoundary, 2);
    EXPECT_EQ(g_Cars[0].m_KinParams.vstReactionBoundary, 1);

    // A vehicle that is not there changes nothing.
    page.SelectVehicle(40);
    EXPECT_EQ(page.SelectedVehicle(), 0);
}

TEST_F(KinematicsWindow, VstPageSwitchesTablesWithTheVehicle)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 5, 0, 0, 0);
    StoreStoppingTable(g_Cars[0].m_KinParams);
    StoreStoppingTable(g_Cars[1].m_KinParams);
    // The second table differs in its distance and comment, so the texts show which record the
    // page has loaded.
    g_Cars[1].m_KinParams.vstDs[0] = L"45.00";
    g_Cars[1].m_KinParams.vstComment = L"second";
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;

    // A value typed for the first vehicle and not calculated is dropped.
    page.Cell(CPKinVst::kDs, 0)->ChangeValue("30");
    // The selection goes through the control, so the page's own handler does the switching.
    ui::drive::Select(ui::FindControl(&page, CPKinVst::IDC_CAR), 1);
    EXPECT_EQ(page.SelectedVehicle(), 1);
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "96.60");
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&page, CPKinVst::IDC_COMMENT)->GetValue(), "second");
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"20.00");

    // In imperial units the page shows ft and mph and stores m and km/h.
    g_m2Ft = 1 / 0.3048;
    g_Mps2Vel = 3.6 / 1.609344;
    page.SelectVehicle(0);
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetValue(), "65.62");
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "40.02");
    // 65.62 ft read back are 20.001 m, which still rounds to the stored text; changing units does
    // not make the record drift.
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"20.00");
}

// The pedestrian record of the acceptance case: AF 0.7, am 7.5 m/s², sB-E 30 m,
// sK-E 10 m, tr 0.8 s, ts 0.2 s, vE 0, a standing pedestrian.
KinPedData PedestrianCase(int car, int ped)
{
    KinPedData d;
    d.aFactor = 0.7;
    d.am = 7.5;
    // The avoidance deceleration carries a minus sign, while am is given as a positive amount.
    // Speeds in the record are in m/s, hence 50 / 3.6.
    d.avoidDecel = -7.5;
    d.sBE = 30;
    d.sKE = 10;
    d.tr = 0.8;
    d.ts = 0.2;
    d.permittedSpeed = 50 / 3.6;
    d.carIndex = car;
    d.pedIndex = ped;
    return d;
}

wxString FirstLine(const wxTextCtrl* text)
{
    // The lines of the text are separated by a carriage return first; BeforeFirst gives the whole
    // text if there is none.
    return text->GetValue().BeforeFirst('\r');
}

TEST_F(KinematicsWindow, PedestrianPageWorksTheCaseThroughAndKeepsItInTheRecord)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 5, 0, 0, 0);
    // Equal masses make the impact factor 1 + 0.7 · 80 / 80 = 1.7, which the expected speeds are
    // built on.
    g_Cars[0].m_dMass = g_Cars[1].m_dMass = 80;
    // g_KinPedData is global and outlives the test, so it is copied here and put back at the end.
    const KinPedData saved = g_KinPedData;
    // Indices beyond the vehicles take the last one.
    g_KinPedData = PedestrianCase(0, 7);
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinPedestrian& page = *f->GetSheet()->m_pPedestrian;
    ASSERT_TRUE(page.IsInitialized());
    auto* text = ui::FindControlAs<wxTextCtrl>(&page, CPKinPedestrian::IDC_TEXT);
    auto edit = [&](int id) { return ui::FindControlAs<wxTextCtrl>(&page, id); };

    EXPECT_EQ(ui::FindControlAs<CFzCombo>(&page, CPKinPedestrian::IDC_PEDESTRIAN)->GetSelCar(), 1);
    EXPECT_EQ(g_KinPedData.pedIndex, 1);
    // Worked backwards from rest: vk = 1.7 · sqrt(2 · 7.5 · 10) = 20.82 m/s = 75.0 km/h. The 20 m
    // of braking before the impact give vb = sqrt(20.82² + 2 · 7.5 · 20) = 27.08 m/s = 97.5 km/h,
    // and half of the 0.2 s build-up adds 0.75 m/s, so vr = 100.2 km/h.
    EXPECT_EQ(FirstLine(text), "vr, vb, vk, ve:  \t100.2 \t97.5 \t75.0 \t0.0 \tkm/h");
    EXPECT_EQ(edit(CPKinPedestrian::IDC_SBE)->GetValue(), "30.00");
    ASSERT_EQ(page.TextTabStops().size(), 5u);
    // Tab stops are defined in dialog units and kept in pixels, so the expected value depends on
    // the font and is converted here as well.
    EXPECT_EQ(page.TextTabStops()[4], page.ConvertDialogToPixels(wxPoint(135, 0)).x);
    EXPECT_NEAR(g_KinPedData.results[2], 1.7 * 7.5 * std::sqrt(20 / 7.5), 1e-9);

    // A changed input recalculates when the user moves on.
    ui::drive::TypeOver(edit(CPKinPedestrian::IDC_SKE), "12");
    // Leaving the field starts the calculation; typing alone does not show that the input was
    // taken over. With 12 m, vk rises to 1.7 · sqrt(180) = 22.81 m/s.
    ui::drive::Leave(edit(CPKinPedestrian::IDC_SKE));
    EXPECT_DOUBLE_EQ(g_KinPedData.sKE, 12);
    EXPECT_NE(FirstLine(text), "vr, vb, vk, ve:  \t100.2 \t97.5 \t75.0 \t0.0 \tkm/h");

    // A text that is no number is refused with a message and changes nothing.
    const KinPedData before = g_KinPedData;
    const wxString shown = text->GetValue();
    // Emptied first, so that the count below covers this one refusal.
    m_messages.service.shown.clear();
    // 1e999 looks like a number but is too large for a double, so it is refused like any other bad
    // text.
    edit(CPKinPedestrian::IDC_SBE)->ChangeValue("1e999");
    page.Calculate();
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_DOUBLE_EQ(g_KinPedData.sBE, before.sBE);
    EXPECT_EQ(std::vector<double>(g_KinPedData.results, g_KinPedData.results + 20),
              std::vector<double>(before.results, before.results + 20));
    EXPECT_EQ(text->GetValue(), shown);

    // Choosing the pedestrian recalculates with its mass.
    edit(CPKinPedestrian::IDC_SBE)->ChangeValue("30");
    g_Cars[0].m_dMass = 1000;
    ui::drive::Select(ui::FindControl(&page, CPKinPedestrian::IDC_PEDESTRIAN), 0);
    // Pedestrian and car may be the same vehicle; the page does not move either index away.
    EXPECT_EQ(g_KinPedData.pedIndex, 0);
    EXPECT_EQ(g_KinPedData.carIndex, 0);

    // F1 over an input shows that control's pop-up.
    std::vector<std::pair<uint32_t, uint32_t>> help;
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { help.emplace_back(data, command); });
    ui::drive::PressKey(edit(CPKinPedestrian::IDC_SBE), WXK_F1);
    // The focus moves to the button first, so that the second key press asks for the button's help
    // and not the input's.
    ui::FindControl(&page, CPKinPedestrian::IDC_DIAGRAMS)->SetFocus();
    ui::drive::PressKey(ui::FindControl(&page, CPKinPedestrian::IDC_DIAGRAMS), WXK_F1);
    // The handler refers to the local vector, so it is taken out before that vector goes out of
    // scope.
    KZVLib::SetAppHelpHandler(nullptr);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1529u, KZVLib::HELP_CONTEXTPOPUP},
                                                                 {1310u, KZVLib::HELP_CONTEXTPOPUP}};
    EXPECT_EQ(help, expected);
    g_KinPedData = saved;
}

TEST_F(KinematicsWindow, PedestrianPageShowsImperialUnitsRounded)
{
    PlaceCar(0, 0, 0, 0, 0);
    const KinPedData saved = g_KinPedData;
    g_KinPedData = PedestrianCase(0, 0);
    g_m2Ft = 1 / 0.3048;
    g_Mps2Vel = 3.6 / 1.609344;
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinPedestrian& page = *f->GetSheet()->m_pPedestrian;
    // 30 / 0.3048 = 98.425 ft and 50 / 1.609344 = 31.07 mph, both shown with two decimals.
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&page, CPKinPedestrian::IDC_SBE)->GetValue(), "98.43");
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&page, CPKinPedestrian::IDC_VZUL)->GetValue(), "31.07");
    page.Calculate();
    // Reading the rounded figures back keeps them within the rounding.
    EXPECT_NEAR(g_KinPedData.sBE, 30, 0.005 * 0.3048);
    // This is the 100.2 km/h of the metric case in mph: 27.83 m/s · 2.237 = 62.3.
    EXPECT_NE(FirstLine(ui::FindControlAs<wxTextCtrl>(&page, CPKinPedestrian::IDC_TEXT)).Find("\t62.3 "), wxNOT_FOUND);
    g_KinPedData = saved;
}

// The first vehicle's throw-distance values: mV 1000 kg, mP 100 kg, AF 0.7 %,
// sx 20 m, sb 10 m, amin 6 and amax 8 m/s².
void StoreThrowCase(CarKinParams& kin)
{
    kin = CarKinParams();
    // The values stand in the order of the ThrowValue indices: seven inputs, then six zeros for a
    // start without results, and a last speed in m/s. The impact factor is a percentage here, so
    // 0.7 counts as 0.007.
    const double values[ThrowValueCount] = {1000, 100, 0.7, 20, 10, 6, 8, 0, 0, 0, 0, 0, 0, 40 / 3.6};
    std::copy(std::begin(values), std::end(values), kin.throwValues);
}

int CountPixels(const ui::DrawingSurface& surface, uint32_t argb)
{
    const gdi::Bitmap* pixels = surface.Buffer().GetPixels();
    int n = 0;
    // A surface without a buffer counts as zero pixels.
    if (!pixels) return n;
    for (int32_t y = 0; y < pixels->Height(); ++y)
        for (int32_t x = 0; x < pixels->Width(); ++x) n += pixels->Pixel(x, y) == argb;
    return n;
}

bool WaitFor(const std::function<bool()>& arrived)
{
    // Gives up after 300 rounds of 10 ms, about 3 s. Pending events are run in each round, because
    // the awaited drawing is itself done by an event.
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

TEST_F(KinematicsWindow, ThrowDistancePageCalculatesIntoTheFirstVehicleAndDrawsItsCurves)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 5, 0, 0, 0);
    StoreThrowCase(g_Cars[0].m_KinParams);
    // The second vehicle gets an empty record, so a result written to the wrong vehicle would
    // show.
    g_Cars[1].m_KinParams = CarKinParams();
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinPedDist& page = *f->GetSheet()->m_pPedDist;
    ASSERT_TRUE(page.IsInitialized());
    auto edit = [&](int id) { return ui::FindControlAs<wxTextCtrl>(&page, id); };
    auto value = [&](ThrowValue v) { return edit(CPKinPedDist::kValueIds[v])->GetValue(); };

    // The page shows the record; results appear with the first calculation.
    EXPECT_EQ(value(ThrowCarMass), "1000.0");
    EXPECT_EQ(value(ThrowImpactPercent), "0.70");
    EXPECT_EQ(value(ThrowBrakingDistance), "10.00");
    // Results are read-only fields on this page.
    EXPECT_FALSE(edit(CPKinPedDist::kValueIds[ThrowVkMin])->IsEditable());
    EXPECT_EQ(ui::FindControl(&page, 301)->GetLabel(), "0.0");
    EXPECT_EQ(ui::FindControl(&page, 1631)->GetLabel(), "50.0");
    EXPECT_EQ(ui::FindControl(&page, 1632)->GetLabel(), "100 km/h");
    EXPECT_EQ(ui::FindControl(&page, 1671)->GetLabel(), "[kg]");
    EXPECT_EQ(ui::FindControl(&page, 1677)->GetLabel(), L"[m/s²]");

    // The text equals the stored value; the point is that leaving the field starts the first
    // calculation.
    ui::drive::TypeOver(edit(CPKinPedDist::kValueIds[ThrowAMin]), "6");
    ui::drive::Leave(edit(CPKinPedDist::kValueIds[ThrowAMin]));
    // v' = sqrt(2 a sb), vk = (1 + 0.007 mP / mV) v'
    EXPECT_EQ(value(ThrowVPrimeMin), "39.4");
    EXPECT_EQ(value(ThrowVPrimeMax), "45.5");
    EXPECT_EQ(value(ThrowVkMin), "39.5");
    EXPECT_EQ(value(ThrowVkMax), "45.6");
    EXPECT_NEAR(g_Cars[0].m_KinParams.throwValues[ThrowVkMax], std::sqrt(160.0) * 1.0007, 1e-9);
    EXPECT_EQ(g_Cars[1].m_KinParams.throwValues[ThrowVkMax], 0);

    // The situation switch recalculates and is kept.
    ui::drive::Click(ui::FindControl(&page, CPKinPedDist::IDC_BRAKED_AFTER));
    EXPECT_EQ(g_Cars[0].m_KinParams.throwBrakedMode, 1);

    // No braking distance: every result 0.
    ui::drive::TypeOver(edit(CPKinPedDist::kValueIds[ThrowBrakingDistance]), "0");
    ui::drive::Leave(edit(CPKinPedDist::kValueIds[ThrowBrakingDistance]));
    // Relies on the four results having consecutive indices from ThrowVPrimeMin to ThrowVkMax.
    for (int v = ThrowVPrimeMin; v <= ThrowVkMax; ++v) {
        EXPECT_EQ(value(static_cast<ThrowValue>(v)), "0.0") << v;
        EXPECT_EQ(g_Cars[0].m_KinParams.throwValues[v], 0) << v;
    }

    // A refused text changes nothing in the record.
    m_messages.service.shown.clear();
    // "nan" can be read as a floating-point value by the C library, so it needs refusing as much
    // as a word does.
    edit(CPKinPedDist::kValueIds[ThrowDistanceX])->ChangeValue("nan");
    page.Calculate();
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(g_Cars[0].m_KinParams.throwValues[ThrowDistanceX], 20);
    // Put back, or the later calculations would stop at this field.
    edit(CPKinPedDist::kValueIds[ThrowDistanceX])->ChangeValue("20");

    // On its tab the diagram draws the curves, the red one on top of the others.
    auto* book = dynamic_cast<wxNotebook*>(page.GetParent());
    ASSERT_NE(book, nullptr);
    // The diagram sits on the third tab and is painted once that tab is shown.
    book->SetSelection(2);
    ASSERT_TRUE(WaitFor([&] { return page.Diagram()->GetRedrawCount() > 0; }));
    EXPECT_GT(CountPixels(*page.Diagram(), 0xFFFF0000u), 50);
    // Colours are compared as alpha, red, green, blue. No blue pixel remains while the curves
    // coincide, since the later ones cover it completely.
    EXPECT_EQ(CountPixels(*page.Diagram(), 0xFF0000FFu), 0);
    // An upper tolerance lifts the blue curve out from under the others.
    const int drawn = page.Diagram()->GetRedrawCount();
    ui::drive::TypeOver(edit(CPKinPedDist::IDC_UPPER_TOLERANCE), "10");
    ui::drive::Leave(edit(CPKinPedDist::IDC_UPPER_TOLERANCE));
    ASSERT_TRUE(WaitFor([&] {
        // Update asks for the pending repaint at once instead of waiting for the system to send
        // it.
        page.Diagram()->Update();
        return page.Diagram()->GetRedrawCount() > drawn;
    }));
    EXPECT_GT(CountPixels(*page.Diagram(), 0xFF0000FFu), 50);
    // Typed as 10 km/h, kept as 2.78 m/s.
    EXPECT_NEAR(g_Cars[0].m_KinParams.throwSpeedTolerances[1], 10 / 3.6, 1e-12);
}

TEST_F(KinematicsWindow, ThrowDistancePageWithoutVehiclesWritesNowhere)
{
    // No vehicle is placed, yet the first array element holds data. That makes a page which reads
    // or writes g_Cars[0] without checking the count visible.
    StoreThrowCase(g_Cars[0].m_KinParams);
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinPedDist& page = *f->GetSheet()->m_pPedDist;
    // Nothing was loaded from a vehicle that is not there.
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&page, CPKinPedDist::kValueIds[ThrowCarMass])->GetValue(), "0.0");
    // The 5 must stay on the page; the record still holds its 10 m after the calculation.
    ui::FindControlAs<wxTextCtrl>(&page, CPKinPedDist::kValueIds[ThrowBrakingDistance])->ChangeValue("5");
    page.Calculate();
    EXPECT_EQ(g_Cars[0].m_KinParams.throwValues[ThrowBrakingDistance], 10);
}

// Records the commands sent to the plan view and the switches each run met.
class CommandHost : public OptimizerHost {
public:
    // Unlike a real host it passes nothing on: a command is written down and has no further
    // effect, so no simulation runs in these tests.
    CommandHost() { SetOptimizerHost(this); }
    ~CommandHost() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override
    {
        commands.push_back(id);
        // The switch is noted at the moment of the run, because its value afterwards does not tell
        // what the run met. It stays −1 if no run was asked for.
        if (id == kCmdRunForward) detectionInRun = g_bCollisionDetection;
    }
    bool HasMainFrame() const override { return mainFrame; }
    std::vector<int> commands;
    int detectionInRun = -1;
    // Off by default; the test that copies a vehicle turns it on.
    bool mainFrame = false;
};

class DiagramWindows : public KinResultWindows {
public:
    void UpdateDiagrams() override { ++updates; }
    int updates = 0;
};

// The stopping table with a reaction second before it: phase 1 by time
// (dt 1 s, a 0), the reaction boundary 2 and the collision at boundary 1.
void StoreReactionTable(CarKinParams& kin)
{
    // Builds on the stopping table: phase 0 brakes from 64.40 km/h to rest, and phase 1 before it
    // covers 17.89 m at that same speed. Boundary 1 lies between the two, boundary 2 at the start
    // of the reaction.
    StoreStoppingTable(kin);
    kin.vstDt[1] = L"1.00";
    kin.vstDtEntered[1] = 1;
    kin.vstA[1] = L"0.00";
    kin.vstAEntered[1] = 1;
    kin.vstReactionBoundary = 2;
    kin.vstTimeOriginBoundary = 1;
    kin.vstPermittedSpeed = 50 / 3.6;
    kin.vstAvoidDecel = -8;
}

TEST_F(KinematicsWindow, VstPageShowsTheAvoidabilityAndChecksItsInputs)
{
    PlaceCar(0, 0, 0, 0, 0);
    StoreStoppingTable(g_Cars[0].m_KinParams);
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;
    auto field = [&](int id) { return ui::FindControlAs<wxTextCtrl>(&page, id); };

    // Reaction not before the time origin: no distance, no collision speed.
    EXPECT_EQ(field(CPKinVst::IDC_DISTANCE)->GetValue(), "0.00");
    // Both boundaries are still at the end of the table here, so nothing lies between reaction and
    // collision.
    EXPECT_EQ(field(CPKinVst::IDC_COLLISION_SPEED)->GetValue(), "0");
    for (int id : {CPKinVst::IDC_DECEL_PERMITTED, CPKinVst::IDC_DECEL_V0, CPKinVst::IDC_HIGHEST_STOP_SPEED,
                   CPKinVst::IDC_TIME_AVOID_SPEED, CPKinVst::IDC_TIME_AVOID_COLLISION_SPEED})
        EXPECT_EQ(field(id)->GetValue(), "") << id;

    // A reaction second before the collision: l and f from the sums.
    StoreReactionTable(g_Cars[0].m_KinParams);
    page.SelectVehicle(0);
    // One second at 17.89 m/s gives 17.89 m between the reaction boundary and the time origin.
    EXPECT_EQ(field(CPKinVst::IDC_DISTANCE)->GetValue(), "17.89");
    EXPECT_EQ(field(CPKinVst::IDC_TIME)->GetValue(), "1.00");
    EXPECT_EQ(field(CPKinVst::IDC_REACTION_TIME)->GetValue(), "1.00");
    EXPECT_EQ(field(CPKinVst::IDC_PERMITTED_SPEED)->GetValue(), "50.00");
    EXPECT_EQ(field(CPKinVst::IDC_AVOID_DECEL)->GetValue(), "-8.00");
    EXPECT_NE(field(CPKinVst::IDC_STOP_DISTANCE)->GetValue(), "");
    EXPECT_EQ(ui::FindControl(&page, 1694)->GetLabel(), "[m]");
    EXPECT_EQ(ui::FindControl(&page, 1728)->GetLabel(), "[km/h]");

    // A weak avoidance deceleration gives no stopping distance; typed
    // positive, it is kept negative.
    field(CPKinVst::IDC_AVOID_DECEL)->ChangeValue("0.1");
    page.Calculate();
    // The sign is turned on reading, so the calculation can count on a deceleration that is not
    // positive.
    EXPECT_EQ(g_Cars[0].m_KinParams.vstAvoidDecel, -0.1);
    EXPECT_EQ(field(CPKinVst::IDC_STOP_DISTANCE)->GetValue(), "");
    EXPECT_EQ(field(CPKinVst::IDC_COLLISION_SPEED)->GetValue(), "0");

    // Out of range: a message, and the record keeps its values.
    struct Case {
        int id;
        const char* text;
    };
    // Two values beyond their upper limits and one that is no number at all; the three must be
    // treated alike.
    for (const Case& c : {Case{CPKinVst::IDC_PERMITTED_SPEED, "400"}, Case{CPKinVst::IDC_ESCAPE_TIME, "1001"},
                          Case{CPKinVst::IDC_PERMITTED_SPEED, "abc"}}) {
        m_messages.service.shown.clear();
        const std::wstring dtBefore = g_Cars[0].m_KinParams.vstDt[0];
        field(c.id)->ChangeValue(c.text);
        // A valid change is made together with the bad one. The record must not take it either,
        // which shows that the inputs are checked before anything is stored.
        Cell(page, CPKinVst::kDs, 0)->ChangeValue("45");
        page.Calculate();
        EXPECT_EQ(m_messages.service.shown.size(), 1u) << c.text;
        EXPECT_EQ(g_Cars[0].m_KinParams.vstPermittedSpeed, 50 / 3.6) << c.text;
        EXPECT_EQ(g_Cars[0].m_KinParams.vstEscapeTime, 0) << c.text;
        EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"20.00") << c.text;
        EXPECT_EQ(g_Cars[0].m_KinParams.vstDt[0], dtBefore) << c.text;
        // The fields get valid texts again, so that the next case has exactly one wrong input and
        // one message.
        field(CPKinVst::IDC_PERMITTED_SPEED)->ChangeValue("50");
        field(CPKinVst::IDC_ESCAPE_TIME)->ChangeValue("0");
        Cell(page, CPKinVst::kDs, 0)->ChangeValue("20");
    }
}

TEST_F(KinematicsWindow, VstPageComparesTheVehicleWithItsCopies)
{
    PlaceCar(0, 0, 0, 0, 0).m_strName = L"Golf";
    StoreReactionTable(g_Cars[0].m_KinParams);
    CommandHost host;
    // Set before the window opens.
    host.mainFrame = true;
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;
    auto* text = ui::FindControlAs<wxTextCtrl>(&page, CPKinVst::IDC_COMPARISON);
    // Splits the current text on each call, so the lines after the copy are fresh. StartsWith
    // leaves the end of a line out of the comparison.
    auto lines = [&] { return wxSplit(text->GetValue(), '\n'); };

    // One vehicle: one value column, "-" in the other four.
    ASSERT_EQ(lines().size(), 13u);
    EXPECT_TRUE(lines()[0].StartsWith("\t01       Golf\t-\t-\t-\t-\t")) << lines()[0];
    // The reaction phase has no deceleration, so v0 equals the 64.40 km/h at the start of braking.
    EXPECT_TRUE(lines()[1].StartsWith("v0\t64.40\t-\t-\t-\t-\tkm/h")) << lines()[1];
    ASSERT_EQ(page.ComparisonTabStops().size(), 10u);
    EXPECT_EQ(page.ComparisonTabStops()[0], page.ConvertDialogToPixels(wxPoint(30, 0)).x);
    EXPECT_EQ(page.ComparisonTabStops()[9], page.ConvertDialogToPixels(wxPoint(570, 0)).x);

    // The copy is named after the vehicle and fills the second column.
    ui::drive::Click(ui::FindControl(&page, CPKinVst::IDC_COPY_VEHICLE));
    EXPECT_EQ(host.commands, std::vector<int>{kCmdPlanViewStartPos});
    ASSERT_EQ(g_nCars, 2);
    EXPECT_EQ(g_Cars[1].m_strName, L"V Golf");
    // The copy goes to the end of the list and the original stays selected; its results still
    // stand in the first column.
    EXPECT_EQ(page.SelectedVehicle(), 0);
    EXPECT_TRUE(lines()[0].StartsWith("\t01       Golf\t02     V Golf\t-\t-\t-\t")) << lines()[0];
    EXPECT_TRUE(lines()[1].StartsWith("v0\t64.40\t64.40\t-\t-\t-\tkm/h")) << lines()[1];
}

TEST_F(KinematicsWindow, VstPageDiagramsButtonSimulatesTheTable)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 5, 0, 0, 0);
    CarKinParams& kin = g_Cars[0].m_KinParams;
    // Without the speed at the time origin nothing happens.
    StoreStoppingTable(kin);
    // Text and flag are both removed; together they make the cell an input.
    kin.vstVPrime[0].clear();
    kin.vstVPrimeEntered[0] = 0;
    CommandHost host;
    DiagramWindows windows;
    g_bCollisionDetection = 1;
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;
    // Must be set before the button is pressed, since this object does the counting.
    page.SetResultWindows(&windows);
    ui::drive::Click(ui::FindControl(&page, CPKinVst::IDC_DIAGRAMS));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(windows.updates, 0);

    StoreStoppingTable(kin);
    // The table was restored in the record alone, so the page has to load it before the button can
    // use it.
    page.SelectVehicle(0);
    ui::drive::Click(ui::FindControl(&page, CPKinVst::IDC_DIAGRAMS));
    for (int id : std::initializer_list<int>{kCmdResetSimulation, kCmdRunForward, 32792, kCmdPlanViewStartPos})
        EXPECT_NE(std::find(host.commands.begin(), host.commands.end(), id), host.commands.end()) << id;
    // Collision detection is off during the run and back at its former value afterwards, and the
    // other vehicle is active again.
    EXPECT_EQ(host.detectionInRun, 0);
    EXPECT_EQ(g_bCollisionDetection, 1);
    EXPECT_TRUE(g_Cars[1].IsActive());
    EXPECT_EQ(windows.updates, 1);
}

TEST_F(KinematicsWindow, VstPageCellsSwitchByTheirMenuOrByDoubleClick)
{
    PlaceCar(0, 0, 0, 0, 0);
    StoreStoppingTable(g_Cars[0].m_KinParams);
    for (const bool doubleClick : {false, true}) {
        // The page takes this setting over when it is created, so the window is opened and closed
        // once for each mode.
        m_profile.WriteInt(L"KINVST", L"USEDBLCLICK", doubleClick ? 1 : 0);
        CKinematicsFrame* f = Toggle();
        ASSERT_NE(f, nullptr);
        CPKinVst& page = *f->GetSheet()->m_pVst;
        EXPECT_EQ(page.TogglesByDoubleClick(), doubleClick);
        wxTextCtrl* cell = Cell(page, CPKinVst::kDs, 1);
        auto* reaction = ui::FindControlAs<wxTextCtrl>(&page, CPKinVst::IDC_REACTION_TIME);
        EXPECT_FALSE(cell->IsEditable());
        for (wxTextCtrl* edit : {cell, reaction}) {
            if (doubleClick) {
                ui::drive::DoubleClick(edit, wxPoint(5, 5));
            } else {
                // The menu is not opened; its command is sent straight to the edit field, which is
                // where the choice is handled.
                wxCommandEvent choose(wxEVT_MENU, ui::ToWindowId(7085));
                edit->ProcessWindowEvent(choose);
            }
            EXPECT_TRUE(edit->IsEditable()) << doubleClick;
            EXPECT_EQ(edit->GetBackgroundColour(), wxColour(0, 255, 255)) << doubleClick;
        }
        cell->ChangeValue("5");
        reaction->ChangeValue("1.5");
        page.Calculate();
        // Besides the text, the flag is stored, so the cell is still an input when the record is
        // loaded again.
        EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[1], L"5.00");
        EXPECT_EQ(g_Cars[0].m_KinParams.vstDsEntered[1], 1);
        EXPECT_EQ(g_Cars[0].m_KinParams.vstReactionTime, L"1.50");
        EXPECT_EQ(g_Cars[0].m_KinParams.vstReactionEntered, 1);

        // F1 over a cell shows its pop-up.
        std::vector<uint32_t> help;
        KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t) { help.push_back(data); });
        cell->SetFocus();
        ui::drive::PressKey(cell, WXK_F1);
        KZVLib::SetAppHelpHandler(nullptr);
        EXPECT_EQ(help, std::vector<uint32_t>{3002});
        // Closes the window, so that the next pass opens a new one with the other setting.
        EXPECT_EQ(Toggle(), nullptr);
        // The switched cells are in the record by now; without a fresh table they would be inputs
        // at the start of the next pass.
        StoreStoppingTable(g_Cars[0].m_KinParams);
    }
}

TEST_F(KinematicsWindow, PedestrianPageSimulatesBothRecordsForTheDiagrams)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 5, 0, 0, 0);
    // The third vehicle takes no part in the case; it must still be active after the simulation.
    PlaceCar(2, 9, 0, 0, 0);
    const KinPedData saved = g_KinPedData;
    g_KinPedData = PedestrianCase(0, 1);
    g_KinPedData.vF = 1.5;
    g_KinPedData.sF1 = 3;
    g_KinPedData.sF2 = 2;
    CommandHost host;
    DiagramWindows windows;
    g_bCollisionDetection = 1;
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinPedestrian& page = *f->GetSheet()->m_pPedestrian;
    page.SetResultWindows(&windows);
    // A refused value stops the button before any run.
    auto* sBE = ui::FindControlAs<wxTextCtrl>(&page, CPKinPedestrian::IDC_SBE);
    // The button reads the fields first. A bad distance ends it there, before a command could
    // reset the simulation.
    sBE->ChangeValue("x");
    ui::drive::Click(ui::FindControl(&page, CPKinPedestrian::IDC_DIAGRAMS));
    EXPECT_TRUE(host.commands.empty());
    sBE->ChangeValue("30");
    ui::drive::Click(ui::FindControl(&page, CPKinPedestrian::IDC_DIAGRAMS));
    const std::vector<int> expected = {
        kCmdResetSimulation, kCmdResetSimulation, kCmdRunForward, kCmdPlanViewStartPos, 32792, kCmdPlanViewStartPos};
    // Here the whole sequence is compared, so a change in the order or number of commands fails
    // the test.
    EXPECT_EQ(host.commands, expected);
    EXPECT_EQ(host.detectionInRun, 0);
    EXPECT_EQ(g_bCollisionDetection, 1);
    EXPECT_TRUE(g_Cars[2].IsActive());
    EXPECT_EQ(windows.updates, 1);
    g_KinPedData = saved;
}

TEST_F(KinematicsWindow, DamagedRecordsOpenWithEmptyOrFiniteFields)
{
    PlaceCar(0, 0, 0, 0, 0);
    const double nan = std::nan(""), inf = HUGE_VAL;
    CarKinParams& kin = g_Cars[0].m_KinParams;
    StoreStoppingTable(kin);
    // Three kinds of bad cell text: a number too large for a double, "nan", and a thousand digits.
    // They are flagged as inputs, so the page does not simply replace them with results.
    kin.vstDs[1] = L"1e999";
    kin.vstA[1] = L"nan";
    kin.vstDt[1] = std::wstring(1000, L'7');
    kin.vstDsEntered[1] = kin.vstAEntered[1] = kin.vstDtEntered[1] = 1;
    kin.vstTimeOriginBoundary = 99;
    kin.vstReactionBoundary = -4;
    kin.vstPermittedSpeed = nan;
    kin.vstAvoidDecel = -inf;
    kin.throwValues[ThrowCarMass] = nan;
    kin.throwValues[ThrowAMax] = inf;
    kin.throwSpeedTolerances[1] = -inf;
    const KinPedData saved = g_KinPedData;
    // One index lies far above the single vehicle and the other below zero.
    g_KinPedData = PedestrianCase(40, -3);
    g_KinPedData.am = nan;
    g_KinPedData.sBE = inf;

    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CKinematicsSheet& sheet = *f->GetSheet();
    // Every field of the three pages shows a number or nothing.
    for (int p = 0; p < sheet.GetPageCount(); ++p)
        for (wxWindow* child : sheet.GetPage(p)->GetChildren()) {
            auto* edit = dynamic_cast<wxTextCtrl*>(child);
            // Multi-line texts and the comment hold free text, so they need not be numbers.
            if (!edit || edit->IsMultiLine() || ui::ControlId(edit) == CPKinVst::IDC_COMMENT) continue;
            const wxString text = edit->GetValue();
            double value = 0;
            // The conversion may accept "nan" or "inf", so the value is also tested for being
            // finite.
            EXPECT_TRUE(text.empty() || (text.ToCDouble(&value) && std::isfinite(value)))
                << p << " " << ui::ControlId(edit) << " " << text;
        }
    EXPECT_EQ(sheet.m_pVst->Cell(CPKinVst::kDs, 1)->GetValue(), "");
    // The boundaries are brought to the nearest end of their range: 99 becomes 8 and −4 becomes 0.
    EXPECT_EQ(sheet.m_pVst->Table().timeOrigin, 8);
    EXPECT_EQ(sheet.m_pVst->Table().reaction, 0);
    // With one vehicle, 40 and −3 both end at index 0.
    EXPECT_EQ(sheet.m_pPedestrian->Data().carIndex, 0);
    EXPECT_EQ(sheet.m_pPedestrian->Data().pedIndex, 0);
    EXPECT_EQ(g_nCars, 1);
    g_KinPedData = saved;
}

} // namespace
