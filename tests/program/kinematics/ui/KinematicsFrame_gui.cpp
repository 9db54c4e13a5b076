/*
 * Drives the kinematics window through the plan view's command 369, as a user would open and close
 * it. The fixture fixes the display units and installs the window on a plain parent frame; the
 * tests then look at the tool slots, the stored window position and the v-s-t page. That page
 * moves data both ways: selecting a vehicle loads its m_KinParams into the cells and solves them,
 * while Calculate reads the cells and writes inputs and results back to the record.
 */
#include "program/kinematics/ui/KinematicsFrame.h"

#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/kinematics/ui/KinVstPage.h"
#include "program/kinematics/ui/standin/KinPages.h"
#include "program/planview/ColvexView.h"
#include "program/planview/ViewWindowLinks.h"
#include "tests/program/collision/CollisionTestSupport.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

// Stands in the forward impact dialog's slot and records its close request.
class ForwardImpact : public ToolWindow {
public:
    // Claims to be open and visible, so the kinematics window finds a dialog to close when it
    // opens.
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
    // The old unit factors are saved in the initialiser list, before the body sets km/h (3.6) and
    // metres (1); the expected cell texts depend on these two values.
    KinematicsWindow() : frame(new wxFrame(nullptr, wxID_ANY, "frame")), m_vel(g_Mps2Vel), m_len(g_m2Ft)
    {
        g_Mps2Vel = 3.6;
        g_m2Ft = 1;
        InstallKinematicsWindow(frame);
    }
    ~KinematicsWindow() override
    {
        // The kinematics window is removed while its parent frame still exists; the pending events
        // then finish the frame's deferred destruction.
        RemoveKinematicsWindow();
        frame->Destroy();
        ui::RunPendingEvents();
        g_Mps2Vel = m_vel;
        g_m2Ft = m_len;
    }
    // Sends the command once and returns the resulting global: the frame after opening, null after
    // closing. A pointer from an earlier call must not be used once the window has been closed.
    CKinematicsFrame* Toggle()
    {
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
    // Registered around the opening only, so the single close counted below comes from opening the
    // sheet, and the slot keeps no pointer to this local object.
    ToolWindows().Remove(ToolSlot::ForwardImpactDlg, &impact);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsShown());
    EXPECT_EQ(impact.closes, 1);
    EXPECT_EQ(ToolWindows().Get(ToolSlot::KinematicsFrame)->NativeWindow(), static_cast<wxWindow*>(f));

    CKinematicsSheet& sheet = *f->GetSheet();
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(0), static_cast<wxWindow*>(sheet.m_pVst));
    EXPECT_EQ(sheet.GetPage(1), static_cast<wxWindow*>(sheet.m_pPedestrian));
    EXPECT_EQ(sheet.GetPage(2), static_cast<wxWindow*>(sheet.m_pPedDist));
    EXPECT_EQ(sheet.m_pVst->GetLabel(), "v-s-t");
    EXPECT_EQ(sheet.m_pPedestrian->GetLabel(), "Pedestrian");
    EXPECT_EQ(sheet.m_pPedDist->GetLabel(), "Throw distance");

    f->Move(31, 42);
    // Closing writes the position to the profile, hence the Move to 31, 42 just before.
    EXPECT_EQ(Toggle(), nullptr);
    EXPECT_FALSE(GetViewWindow(ViewWindowKind::Kinematics).Exists());
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::KinematicsFrame));
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"KINEMATICSDLG", L""), L"31 42");
}

TEST_F(KinematicsWindow, PlacesItselfFromTheStoredPosition)
{
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    // With a 300 × 400 window the fallback is x = 100 + 1000 - 300 = 800 and y = 50 + (800 - 400)
    // / 2 = 250. "0 0" lies left of and above the view, 5000 beyond its right edge, and "120"
    // lacks the second number.
    f->SetSize(300, 400);
    const wxRect view(100, 50, 1000, 800);
    struct Case {
        const wchar_t* stored;
        wxPoint expected;
    };
    // Outside the view or unreadable: right edge, vertically centred.
    for (const Case& c : {Case{L"120 70", {120, 70}}, Case{L"0 0", {800, 250}}, Case{L"5000 70", {800, 250}},
                          Case{L"junk", {800, 250}}, Case{L"120", {800, 250}}}) {
        m_profile.WriteString(L"PARAMETERS", L"KINEMATICSDLG", c.stored);
        f->PlaceOver(view);
        EXPECT_EQ(f->GetPosition(), c.expected) << c.stored;
    }
}

// The table of Car 0 as the record keeps it: ds[0] = 20 m, a[0] = -8 m/s², v'[0] = 0.
void StoreStoppingTable(CarKinParams& kin)
{
    // Starts from an empty record so that no result or flag of an earlier calculation survives.
    // The Entered flags mark the three texts as inputs; the solver fills in the rest.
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
    // The vehicle and its table must be there before Toggle, because the page solves them while
    // opening.
    PlaceCar(0, 0, 0, 0, 0);
    StoreStoppingTable(g_Cars[0].m_KinParams);
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;
    ASSERT_TRUE(page.IsInitialized());

    // Opening calculates and stores.
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "64.40");
    // Solved backwards from standstill: v = sqrt(2 · 8 · 20) = 17.89 m/s, times 3.6 is 64.40 km/h,
    // and dt = 17.89 / 8 = 2.24 s.
    EXPECT_EQ(page.Cell(CPKinVst::kDt, 0)->GetValue(), "2.24");
    EXPECT_EQ(page.Cell(CPKinVst::kTiE, 0)->GetValue(), "2.24");
    EXPECT_EQ(g_Cars[0].m_KinParams.vstVPrime[1], L"64.40");
    // Entered cells are editable and coloured, calculated ones such as dt are locked.
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 0)->IsEditable());
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetBackgroundColour(), wxColour(0, 255, 255));
    EXPECT_FALSE(page.Cell(CPKinVst::kDt, 0)->IsEditable());

    // A typed input is read back; a text that is no number counts as empty.
    page.Cell(CPKinVst::kDs, 0)->ChangeValue("45");
    // ChangeValue sends no text event, so the new input counts only once Calculate reads the
    // cells. 45 m gives sqrt(2 · 8 · 45) = 26.83 m/s, or 96.60 km/h.
    page.Calculate();
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"45.00");
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "96.60");
    page.Cell(CPKinVst::kDs, 0)->ChangeValue("abc");
    page.Calculate();
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"");
    // Without ds the initial speed can't be determined, so the old result is blanked rather than
    // left standing.
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "");

    // Clear stores nothing; selecting the vehicle again brings its table back.
    StoreStoppingTable(g_Cars[0].m_KinParams);
    // The calculation with "abc" emptied the stored ds, so the refilled record has to be loaded
    // again before Clear is tried.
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
    EXPECT_EQ(ui::FindControlAs<wxButton>(&page, CPKinVst::IDC_FIRST_DELETE + 7)->GetToolTipText(), "Delete this phase");

    // Toggling makes a result cell an input; insert and delete move the phases.
    page.ToggleCell(CPKinVst::kDs, 1);
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 1)->IsEditable());
    page.InsertPhase(1);
    // The blank phase takes index 1 and pushes the toggled cell, with its input state, to index 2.
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 1)->GetValue(), "");
    EXPECT_FALSE(page.Cell(CPKinVst::kDs, 1)->IsEditable());
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 2)->IsEditable());
    page.DeletePhase(0);
    // Removing phase 0 moves both down by one: the blank phase is now 0 and the toggled cell 1.
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetValue(), "");
    EXPECT_TRUE(page.Cell(CPKinVst::kDs, 1)->IsEditable());

    // The two boundaries come from the record and go back with the calculation.
    g_Cars[0].m_KinParams.vstTimeOriginBoundary = 8;
    g_Cars[0].m_KinParams.vstReactionBoundary = 3;
    // The record was changed behind the page's back; selecting the vehicle again loads it into the
    // radio buttons.
    page.SelectVehicle(0);
    EXPECT_TRUE(ui::FindControlAs<wxRadioButton>(&page, 1562)->GetValue());
    // The literal ids pin the mapping independently of TimeOriginId and ReactionId: 1562 stands
    // for time origin boundary 8, 1566 for reaction boundary 3.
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
    // A different distance tells the two tables apart: 96.60 km/h for this one against 64.40 for
    // the first.
    g_Cars[1].m_KinParams.vstDs[0] = L"45.00";
    g_Cars[1].m_KinParams.vstComment = L"second";
    CKinematicsFrame* f = Toggle();
    ASSERT_NE(f, nullptr);
    CPKinVst& page = *f->GetSheet()->m_pVst;

    // A value typed for the first vehicle and not calculated is dropped.
    page.Cell(CPKinVst::kDs, 0)->ChangeValue("30");
    ui::drive::Select(ui::FindControl(&page, CPKinVst::IDC_CAR), 1);
    EXPECT_EQ(page.SelectedVehicle(), 1);
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "96.60");
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&page, CPKinVst::IDC_COMMENT)->GetValue(), "second");
    // Only a calculation takes typed text into the record, so switching vehicles leaves 20.00 and
    // not 30.
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"20.00");

    // In imperial units the page shows ft and mph and stores m and km/h.
    g_m2Ft = 1 / 0.3048;
    g_Mps2Vel = 3.6 / 1.609344;
    // The factors changed while the page was open, so the table is loaded again to convert it: 20
    // / 0.3048 = 65.62 ft, and 17.89 · 3.6 / 1.609344 = 40.02 mph.
    page.SelectVehicle(0);
    EXPECT_EQ(page.Cell(CPKinVst::kDs, 0)->GetValue(), "65.62");
    EXPECT_EQ(page.Cell(CPKinVst::kVPrime, 1)->GetValue(), "40.02");
    // Converted texts must not reach the record, or each reload would scale the distance once
    // more.
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"20.00");
}

} // namespace

