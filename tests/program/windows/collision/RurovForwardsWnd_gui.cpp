/*
 * Drives the window that computes an impact forwards, from the speeds before it to the motion
 * after it, through its controls and its controller. The fixture sets up a head-on impact and
 * replaces the main frame, the EES catalogue, the beep and several menu commands by recorders, so
 * a test can check what the window asks of the rest of the program. Input goes from the fields
 * into globals through ReadFields and back through ShowFields, so a test that changes a global
 * directly has to refresh the window before it clicks. Fields show km/h, the globals for
 * velocities hold m/s. The destructor closes the window before it removes the recorders it may
 * still call.
 */
#include "program/windows/collision/RurovForwardsWnd.h"

#include "platform/fw/Process.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/EESCatalogue.h"
#include "program/model/collision/RurovList.h"
#include "program/core/MessageBoxes.h"
#include "program/project/UndoRedo.h"
#include "tests/program/model/collision/CollisionTestSupport.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using W = RurovForwardsWnd;

// Lives outside the fixture so that the beep handler, a lambda without captures, can reach it. The
// constructor sets it back to 0 for each test.
int g_beeps = 0;

// Stands in for the main frame and keeps the times sent to the time slider in order, so a test can
// see both that a time was set and that none was.
struct RecordingFrame : AppFrameLink {
    bool HasMainFrame() override { return true; }
    void Invalidate() override { ++invalidated; }
    void SetTimeSlider(double t) override { slider.push_back(t); }
    int invalidated = 0;
    std::vector<double> slider;
};

// Stands in for the EES catalogue window. FrameExists answers from open, which starts as false and
// is set by the fixture's handler for command 7046, as if that command had opened the frame.
struct RecordingCatalogue : EESCatalogueLink {
    bool FrameExists() override { return open; }
    void ShowFrame() override { ++shown; }
    void SelectManufacturerEES(const std::wstring& maker, double eesKmh) override
    {
        makers.push_back(maker);
        ees.push_back(eesKmh);
    }
    bool open = false;
    int shown = 0;
    std::vector<std::wstring> makers;
    std::vector<double> ees;
};

// The fixture of the acceptance checks: 1000 kg and 1500 kg, both in their
// start positions at (-2, 0) and (2, 0), heading along x, centre-of-gravity
// heights 0, the impact point at the origin inside both outlines (which
// overlap for x in [-0.385, 0.115]), metric units with km/h.
class ForwardWindow : public collision_test::ImpactTest {
protected:
    // Globals come first, then the recorders, and the window is left to the tests, since several
    // of them change vehicles or settings before opening it.
    ForwardWindow() : parent(new wxFrame(nullptr, wxID_ANY, "owner"))
    {
        PlaceCar(0, -2.0, 0.0, 0.0, 10.0, 0.0, 1000.0);
        PlaceCar(1, 2.0, 0.0, 0.0, -10.0, 0.0, 1500.0);
        g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
        g_ContactPlaneDir = Tensa::Vector2d(0, 1);
        g_CoeffFriction = 0.6;
        g_CoeffRest = 0.1;
        // A factor of 1 selects metric units here; the test of the EES fields switches to imperial
        // by setting the factor for feet.
        g_m2Ft = 1.0;
        g_m2In = 39.37007874015748;
        g_RurovList.RemoveAll();
        g_DrawHandler.SetCurrDrawAction(12);
        g_bImpactDrag = 0;
        // Undo has to be on for the tests that count steps through g_UndoRedo.m_nCounter.
        g_bUndoOn = 1;
        g_UndoRedo.Reset();
        // The links receive the addresses of fixture members, so the destructor must take them
        // away again before these members are gone.
        SetFrameLink(&frame);
        SetEESCatalogueLink(&catalogue);
        g_beeps = 0;
        SetBeepHandler([] { ++g_beeps; });
        // The handlers note the command numbers without doing any work. They are registered under
        // this fixture's address, by which the destructor removes them together.
        for (const int id : {32788, 32794, 32805, 106, 118})
            ui::CommandRouter::Instance().Add(
                id, [this](int c) { commands.push_back(c); }, this);
        // Besides being noted, this command marks the catalogue as open, so that the window finds
        // a frame right after sending it.
        ui::CommandRouter::Instance().Add(
            7046,
            [this](int c) {
                commands.push_back(c);
                catalogue.open = true;
            },
            this);
    }
    ~ForwardWindow() override
    {
        // A test may have closed its window already or never got one, hence the check. Closing
        // comes first because it may still use the links and commands removed below; wxYield lets
        // the deferred deletion finish.
        if (RurovForwardsWnd* w = GetRurovForwardsWnd()) w->Close();
        wxYield();
        parent->Destroy();
        wxYield();
        ui::CommandRouter::Instance().Remove(this);
        SetBeepHandler(nullptr);
        SetEESCatalogueLink(nullptr);
        SetFrameLink(nullptr);
        g_RurovList.RemoveAll();
        g_UndoRedo.Reset();
        g_bUndoOn = 0;
        g_m2Ft = 1.0;
    }

    // Returns null if the window refuses to open, as it does with fewer than two vehicles. The
    // events are run so that the controls are in place before the test touches them.
    RurovForwardsWnd* Open()
    {
        RurovForwardsWnd* w = CreateRurovForwardsWnd(parent);
        wxYield();
        return w;
    }
    // Looks the control up in the window open at the moment of the call, so the helper also works
    // after closing and opening again. Checked relies on getting null when the control is of
    // another type.
    template <class T = wxWindow>
    T* Item(int id) const
    {
        return ui::FindControlAs<T>(GetRurovForwardsWnd(), id);
    }
    wxString Text(int id) const
    {
        wxWindow* w = Item(id);
        if (auto* e = dynamic_cast<wxTextCtrl*>(w)) return e->GetValue();
        return w ? w->GetLabel() : wxString("<none>");
    }
    bool Shown(int id) const { return Item(id) && Item(id)->IsShown(); }
    // Tries the check box first, then the radio button. A missing control also counts as not
    // checked, so a false result alone does not prove that the control exists.
    bool Checked(int id) const
    {
        if (auto* b = Item<wxCheckBox>(id)) return b->GetValue();
        if (auto* r = Item<wxRadioButton>(id)) return r->GetValue();
        return false;
    }
    // Types a value and leaves the field, as the user does.
    void Enter(int id, const wxString& text)
    {
        ui::drive::TypeOver(Item(id), text);
        ui::drive::Leave(Item(id));
    }
    // Delivers the event to the bar's handler without moving the thumb. The position stays 0
    // unless the caller gives one.
    void Scroll(int id, wxEventType type, int position = 0)
    {
        auto* bar = Item<wxScrollBar>(id);
        ASSERT_NE(bar, nullptr);
        wxScrollEvent e(type, bar->GetId(), position, wxHORIZONTAL);
        e.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(e);
    }
    // Counts how often a command was sent since the list was last cleared.
    int Count(int command) const { return static_cast<int>(std::count(commands.begin(), commands.end(), command)); }

    wxFrame* parent;
    RecordingFrame frame;
    RecordingCatalogue catalogue;
    // Command numbers in the order in which the window sent them; some tests compare the whole
    // list.
    std::vector<int> commands;
};

TEST_F(ForwardWindow, ReadingTheFields)
{
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    // The window opens with k given, where the field for the separation speed is disabled. The
    // last row of the table needs it enabled.
    ui::drive::Click(Item(W::IDC_MODE_SEPSPEED));
    struct Case {
        const char* name;
        int id;
        const char* typed;
        // Points at the global or controller member that the field ends up in, so one loop can
        // check them. The window must be open before the table is built, as one entry lies in its
        // controller.
        double* value;
        double expected;
    } const cases[] = {
        {"k above 1", W::IDC_K, "2", &g_CoeffRest, 1.0},
        {"k below -1", W::IDC_K, "-3", &g_CoeffRest, -1.0},
        {"mu", W::IDC_MU, "200", &g_CoeffFriction, 150.0},
        {"speed", W::IDC_SPEED1, "600", &g_PreImpactSpeed1, 500.0},
        {"target separation speed [m/s]", W::IDC_SEPSPEED, "200", &w->Controller().m_dTargetSepSpeed,
         138.88888888888889 / 3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is typed without leaving the field and ReadFields is called directly, so the
        // limits are tested without a calculation in between.
        ui::drive::TypeOver(Item(c.id), c.typed);
        ASSERT_TRUE(w->ReadFields());
        // Values beyond a limit are set to the limit, not refused: 2 becomes k = 1, and 600 km/h
        // becomes 500. The separation speed stops at 138.89 in the field's km/h, which is 38.58
        // m/s.
        EXPECT_NEAR(*c.value, c.expected, 1e-9);
    }
    EXPECT_NEAR(w->Controller().m_dTargetSepSpeed, 38.58, 0.005);

    // An impact x outside the overlap is not taken while the pair must overlap.
    struct Clip {
        int clip;
        double x;
        const char* shown;
    } const clips[] = {{1, 0.0, "0.00"}, {0, 1.0, "1.00"}};
    // x = 1 lies outside the overlap, which ends at 0.115. With g_bClipCol set the old 0 stays and
    // ShowFields puts it back into the field; with it cleared the 1 is taken.
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.clip);
        g_bClipCol = c.clip;
        g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
        ui::drive::TypeOver(Item(W::IDC_X), "1");
        ASSERT_TRUE(w->ReadFields());
        EXPECT_DOUBLE_EQ(g_ImpactPoint.x, c.x);
        w->ShowFields();
        EXPECT_EQ(Text(W::IDC_X), c.shown);
    }

    // A field that is no number is reported and stops the reading.
    ui::drive::TypeOver(Item(W::IDC_MU), "-");
    m_messages.service.shown.clear();
    EXPECT_FALSE(w->ReadFields());
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
}

TEST_F(ForwardWindow, CalculationFromTheFields)
{
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    // Every opening starts with k given.
    EXPECT_TRUE(Checked(W::IDC_MODE_K));
    EXPECT_FALSE(Item(W::IDC_SEPSPEED)->IsEnabled());
    ui::drive::Click(Item(W::IDC_MODE_SEPSPEED));
    // Input mode 0 means that the separation speed is given and k is computed, mode 1 the reverse.
    // The field for the computed value is disabled.
    EXPECT_EQ(w->Controller().m_nInputMode, 0);
    EXPECT_TRUE(Item(W::IDC_SEPSPEED)->IsEnabled());
    EXPECT_FALSE(Item(W::IDC_K)->IsEnabled());

    // Taken after the mode change, so that the count below covers the entry of the speed alone.
    const int32_t firstStep = g_UndoRedo.m_nCounter;
    Enter(W::IDC_SEPSPEED, "18");
    // 18 km/h / 3.6 = 5 m/s. The profile keeps the target in m/s with six decimals, independent of
    // the unit shown.
    EXPECT_DOUBLE_EQ(w->Controller().m_dTargetSepSpeed, 5.0);
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"DEFVSEP", L""), L"5.000000");
    // The head-on impact separates at 20 k m/s: k = 0.25 reaches 5 m/s.
    EXPECT_NEAR(g_CoeffRest, 0.25, 1e-6);
    EXPECT_EQ(g_UndoRedo.m_nCounter, firstStep + 1);

    // One undo step per recalculation, none while the automatic run is on.
    struct UndoCase {
        int endSim;
        int steps;
    } const undo[] = {{0, 1}, {1, 0}};
    for (const UndoCase& c : undo) {
        SCOPED_TRACE(c.endSim);
        // A g_EndSim of 1 stands for the running automatic calculation, whose many passes would
        // otherwise fill the undo list.
        g_EndSim = c.endSim;
        const int32_t before = g_UndoRedo.m_nCounter;
        w->Controller().OnCalcImpact();
        EXPECT_EQ(g_UndoRedo.m_nCounter, before + c.steps);
    }
    // Back to 0, so that the click on the calculate button below is an ordinary calculation.
    g_EndSim = 0;

    // A target no k can reach: message 1751, k given again.
    g_Cars[0].GetVel().y = 0.1;
    g_CoeffFriction = 0.0;
    // Reading the fields would overwrite the new friction with the old text, so the field must
    // show the changed global before the button is clicked.
    w->ShowFields();
    m_messages.service.shown.clear();
    ui::drive::Click(Item(W::IDC_CALCULATE));
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(m_messages.service.shown[0].text, m_app.AppMyLoadString(kStrSepSpeedUnreachable, 0));
    // After the message the window is back in the mode with k given, and the enabled fields have
    // to change along with the radio button.
    EXPECT_TRUE(Checked(W::IDC_MODE_K));
    EXPECT_TRUE(Item(W::IDC_K)->IsEnabled());
    EXPECT_FALSE(Item(W::IDC_SEPSPEED)->IsEnabled());
}

TEST_F(ForwardWindow, StoredTargetThatIsNoNumberOpensWithTheDefault)
{
    // The usual C and C++ number conversions accept this text and yield a NaN. Such a value
    // compares false against any limit, so it needs a check of its own.
    m_profile.WriteString(L"PARAMETERS", L"DEFVSEP", L"nan");
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_DOUBLE_EQ(w->Controller().m_dTargetSepSpeed, CRurovForwardsDlg::kDefaultTargetSepSpeed);
    // The default is also written back, which replaces the unusable entry for the next opening. In
    // the field 1.1111 · 3.6 = 3.99996 shows as 4.0.
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"DEFVSEP", L""), L"1.111100");
    EXPECT_EQ(Text(W::IDC_SEPSPEED), "4.0");
}

TEST_F(ForwardWindow, EESFields)
{
    // The sign of the two inputs carries a choice: negative means fixed by the user, zero or
    // positive means free. Both start free here.
    g_EESInput1 = 5.0;
    g_EESInput2 = 6.0;
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    // A zero typed into the fixed field stays fixed.
    ui::drive::Click(Item(W::IDC_EESFIX1));
    EXPECT_LT(g_EESInput1, 0.0);
    EXPECT_TRUE(Shown(W::IDC_EESEDIT1));
    EXPECT_FALSE(Shown(W::IDC_EESTEXT1));
    Enter(W::IDC_EESEDIT1, "0");
    // Zero has no usable negative, since -0.0 < 0 is false. The tiny -1e-10 keeps the field fixed
    // and still shows as 0.0.
    EXPECT_DOUBLE_EQ(g_EESInput1, -1e-10);
    EXPECT_TRUE(Checked(W::IDC_EESFIX1));
    EXPECT_EQ(Text(W::IDC_EESEDIT1), "0.0");

    // Fixing one frees the other, both ways.
    ui::drive::Click(Item(W::IDC_EESFIX2));
    EXPECT_TRUE(Checked(W::IDC_EESFIX2));
    EXPECT_FALSE(Checked(W::IDC_EESFIX1));
    EXPECT_GE(g_EESInput1, 0.0);
    EXPECT_LT(g_EESInput2, 0.0);
    // The visibility is checked after an explicit update. With one EES fixed the deformations are
    // hidden, and the result text appears beside the fixed one.
    w->UpdateControls();
    for (const int id : {W::IDC_DEFORM_LABEL, W::IDC_DEFORM1, W::IDC_DEFORM2}) EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Shown(W::IDC_EESRESULT2));
    EXPECT_FALSE(Shown(W::IDC_EESRESULT1));
    ui::drive::Click(Item(W::IDC_EESFIX1));
    EXPECT_TRUE(Checked(W::IDC_EESFIX1));
    EXPECT_FALSE(Checked(W::IDC_EESFIX2));
    EXPECT_GE(g_EESInput2, 0.0);
    // A click on the box already set frees it. Now neither is fixed, and the deformations come
    // back.
    ui::drive::Click(Item(W::IDC_EESFIX1));
    EXPECT_FALSE(Checked(W::IDC_EESFIX1));
    EXPECT_GE(g_EESInput1, 0.0);
    w->UpdateControls();
    for (const int id : {W::IDC_DEFORM_LABEL, W::IDC_DEFORM1, W::IDC_DEFORM2}) EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(W::IDC_EESRESULT1));

    // Deformations in whole centimetres or inches, energies in kJ.
    struct Depth {
        double m2Ft;
        const char* shown;
    } const depths[] = {{1.0, "25"}, {3.280839895013123, "10"}};
    // 0.254 m is 25.4 cm, shown as 25, and exactly 10 inches. The factor for feet decides which of
    // the two units is used.
    g_Deformation1 = 0.254;
    g_EES1 = 10.0;
    for (const Depth& d : depths) {
        SCOPED_TRACE(d.shown);
        g_m2Ft = d.m2Ft;
        w->UpdateResults(1);
        EXPECT_EQ(Text(W::IDC_DEFORM1), d.shown);
    }
    // 0.5 · 1000 kg · (10 m/s)² = 50 kJ, and 10 m/s is 36.00 km/h.
    EXPECT_EQ(Text(W::IDC_ENERGY1), "50.0");
    EXPECT_EQ(Text(W::IDC_EESRESULT1), "(36.00)");

    // An EES of zero fixed by its box stays fixed.
    g_m2Ft = 1.0;
    g_EESInput1 = g_EESInput2 = 0.0;
    // Brings the boxes in line with the zeros just set, so that both are free and the click fixes
    // the first one.
    w->UpdateResults(1);
    ui::drive::Click(Item(W::IDC_EESFIX1));
    EXPECT_TRUE(Checked(W::IDC_EESFIX1));
    EXPECT_DOUBLE_EQ(g_EESInput1, -1e-10);
}

TEST_F(ForwardWindow, ThreeDimensionalFields)
{
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        // The two centre-of-gravity heights, z before the update and z after it. Only with both
        // heights set do the fields for z and psi appear.
        double h1, h2, z, zAfter;
        bool shown;
    } const cases[] = {
        {"both heights 0", 0.0, 0.0, 0.3, 0.3, false},
        {"both set, z 0", 0.5, 0.6, 0.0, 0.45, true},
        {"one of them 0", 0.5, 0.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Cars[0].m_dCogHeight = c.h1;
        g_Cars[1].m_dCogHeight = c.h2;
        g_ImpactPoint.z = c.z;
        // The update also changes data: with both heights set, a z of 0 is replaced, here by 0.45.
        // In the other two rows z stays as it was.
        w->UpdateControls();
        EXPECT_DOUBLE_EQ(g_ImpactPoint.z, c.zAfter);
        for (const int id : {W::IDC_Z, W::IDC_PSI, W::IDC_Z_LABEL, W::IDC_PSI_LABEL, W::IDC_Z_SPIN, W::IDC_PSI_SPIN})
            EXPECT_EQ(Shown(id), c.shown) << id;
    }
}

TEST_F(ForwardWindow, SteppingThroughTheCollisions)
{
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    // Gives the three records different impact points, x = 0.01, 0.02 and 0.03, so that the loaded
    // record can be told from the value of x.
    for (int16_t no = 0; no < 3; ++no) {
        CRurovData record;
        ASSERT_EQ(g_RurovList.GetRurov(no, &record), 0);
        record.impactPoint[0] = 0.01 * (no + 1);
        g_RurovList.SetRurov(no, &record, 0);
    }
    // The current record is the last one, so the step forward has to wrap round to the first.
    g_LastRurovNo = 2;
    g_CurRurovNo = 2;
    g_Cars[0].m_dTimeOffset = 0.75;
    Scroll(W::IDC_RUROVBAR, wxEVT_SCROLL_LINEDOWN);
    // Records count from 0, the number in the window from 1.
    EXPECT_EQ(g_CurRurovNo, 0);
    EXPECT_EQ(Text(W::IDC_RUROVNO), "1");
    EXPECT_DOUBLE_EQ(g_ImpactPoint.x, 0.01);
    ASSERT_FALSE(frame.slider.empty());
    // The slider takes the vehicle's local time plus its offset, so the 0.75 set above must be
    // part of the time sent.
    EXPECT_DOUBLE_EQ(frame.slider.back(), g_Cars[g_RurovCar1].GetLocalTime() + g_Cars[g_RurovCar1].m_dTimeOffset);
    EXPECT_EQ(Count(32805), 1);
    EXPECT_EQ(Count(32794), 0);

    commands.clear();
    frame.slider.clear();
    // Stepping back from the first record wraps to the last, but takes another path: the window
    // sends command 32794 and sets no time. The impact point is still that of the first record,
    // not the 0.03 of the third.
    Scroll(W::IDC_RUROVBAR, wxEVT_SCROLL_LINEUP);
    EXPECT_EQ(g_CurRurovNo, 2);
    EXPECT_EQ(Text(W::IDC_RUROVNO), "3");
    EXPECT_DOUBLE_EQ(g_ImpactPoint.x, 0.01);
    EXPECT_TRUE(frame.slider.empty());
    EXPECT_EQ(commands, std::vector<int>{32794});
}

TEST_F(ForwardWindow, Speeds)
{
    // The vehicle stands still, so the direction of the new start velocity cannot come from its
    // old velocity.
    PlaceCar(0, -2.0, 0.0, 0.0, 0.0, 0.0, 1000.0);
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    const int32_t firstStep = g_UndoRedo.m_nCounter;
    Enter(W::IDC_SPEED1, "0");
    const Tensa::Vector3d v = g_Cars[0].m_AxleData.startVel;
    // A typed speed is raised by 1e-5 km/h before it is applied. Even a 0 then leaves a vector
    // with a direction, here along the heading x.
    EXPECT_NEAR(v.x, 1e-5 / 3.6, 1e-15);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, 0.0);
    EXPECT_EQ(Count(32788), 1);
    // One calculation, with its undo step.
    EXPECT_EQ(g_UndoRedo.m_nCounter, firstStep + 1);

    // One line right from 50 shows 51 and applies it when the scroll ends.
    PlaceCar(0, -2.0, 0.0, 0.0, 50.0 / 3.6, 0.0, 1000.0);
    // The vehicle was changed behind the window's back, so the speed field has to be refreshed
    // before the bar steps on from it.
    w->UpdatePreImpactSpeeds();
    EXPECT_EQ(Text(W::IDC_SPEED1), "50.0");
    Scroll(W::IDC_SPEEDBAR1, wxEVT_SCROLL_LINEDOWN);
    EXPECT_EQ(Text(W::IDC_SPEED1), "51.0");
    // While the bar is moving the vehicle keeps its 50 km/h and the field alone runs ahead. The
    // vehicle and the calculation follow with the event that ends the scroll.
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.Length(), 50.0 / 3.6, 1e-9);
    // The event carries position 0, yet 51 is applied, so the speed does not come from the event's
    // position.
    Scroll(W::IDC_SPEEDBAR1, wxEVT_SCROLL_CHANGED);
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.Length(), (51.0 + 1e-5) / 3.6, 1e-9);

    // Away from its start the vehicle keeps its speed.
    g_bKeepForwardResults = 1;
    w->UpdateControls();
    EXPECT_FALSE(Item(W::IDC_SPEED1)->IsEnabled());
    EXPECT_FALSE(Item(W::IDC_SPEEDBAR1)->IsEnabled());
    // The earlier inputs have sent commands, so the list is emptied to show that the next one
    // sends none.
    commands.clear();
    Enter(W::IDC_SPEED1, "80");
    EXPECT_NEAR(g_Cars[0].m_AxleData.startVel.Length(), (51.0 + 1e-5) / 3.6, 1e-9);
    EXPECT_TRUE(commands.empty());
}

TEST_F(ForwardWindow, StartWithOneVehicleCloses)
{
    // An impact needs two vehicles. With one the window beeps, shows message 6101 and leaves no
    // trace: the pointers are null and the tool is not active.
    g_nCars = 1;
    EXPECT_EQ(Open(), nullptr);
    wxYield();
    EXPECT_EQ(g_beeps, 1);
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(m_messages.service.shown[0].text, m_app.AppMyLoadString(6101, 0));
    EXPECT_EQ(g_pRurovForwardsDlg, nullptr);
    EXPECT_EQ(GetRurovForwardsWnd(), nullptr);
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 0);
    EXPECT_EQ(g_bRurovToolActive, 0);
}

TEST_F(ForwardWindow, StartTakesTheVehiclesAtTheImpactPoint)
{
    // Vehicle 0 is 20 m away from the impact point, while 1 and 2 lie on either side of it. The
    // opening must therefore change the pair to 1 and 2.
    PlaceCar(0, -20.0, 0.0, 0.0, 10.0);
    PlaceCar(1, -2.0, 0.0, 0.0, 10.0, 0.0, 1000.0);
    PlaceCar(2, 2.0, 0.0, 0.0, -10.0, 0.0, 1500.0);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(g_RurovCar1, 1);
    EXPECT_EQ(g_RurovCar2, 2);
    // The entries of both lists are in vehicle order, so the selected entry equals the vehicle's
    // index.
    EXPECT_EQ(Item<wxComboBox>(W::IDC_CAR1)->GetSelection(), 1);
    EXPECT_EQ(Item<wxComboBox>(W::IDC_CAR2)->GetSelection(), 2);
}

TEST_F(ForwardWindow, KeysAndClosing)
{
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_pRurovForwardsDlg, &w->Controller());
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 1);
    EXPECT_EQ(g_bRurovToolActive, 1);
    EXPECT_TRUE(ToolWindows().IsShown(ToolSlot::ForwardImpactDlg));

    // Return in a field must not close the window, as it would with the default button of a common
    // dialog.
    ui::drive::PressKey(Item(W::IDC_MU), WXK_RETURN);
    EXPECT_EQ(GetRurovForwardsWnd(), w);
    EXPECT_TRUE(w->IsShown());
    // While the automatic run is on, Escape ends the run and leaves the window open.
    g_EndSim = 1;
    ui::drive::PressKey(Item(W::IDC_MU), WXK_ESCAPE);
    EXPECT_EQ(g_EndSim, 0);
    EXPECT_TRUE(w->IsShown());

    w->Move(wxPoint(123, 145));
    wxYield();
    // The position is read back instead of assuming (123, 145), because the window manager may
    // place the window elsewhere.
    const wxPoint placed = w->GetPosition();
    // Leaves a drawing tool, a drag and the automatic run active, so that the checks below show
    // Close ending all three.
    g_DrawHandler.SetCurrDrawAction(28);
    g_bImpactDrag = 1;
    g_EndSim = 1;
    w->Close();
    // These checks come before wxYield, so the clean-up has to happen in Close itself and not in
    // the later deletion of the window.
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    EXPECT_EQ(g_bImpactDrag, 0);
    EXPECT_EQ(g_EndSim, 0);
    EXPECT_EQ(g_hwndRurovFwdDlg, nullptr);
    EXPECT_EQ(g_pRurovForwardsDlg, nullptr);
    EXPECT_EQ(IsRurovForwardsDlgVisible(), 0);
    EXPECT_EQ(g_bRurovToolActive, 0);
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::ForwardImpactDlg));
    wxYield();

    // The second opening comes back where the first closed.
    RurovForwardsWnd* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPosition(), placed);
    // The position is remembered, the input mode is not: a new window starts again with k given.
    EXPECT_EQ(again->Controller().m_nInputMode, 1);
}

TEST_F(ForwardWindow, ImpactToolsFollowThePlanView)
{
    ASSERT_NE(Open(), nullptr);
    // The tools work as a pair of toggles: choosing one releases the other, and clicking the
    // active one brings back draw action 12. The boxes must match the current action after each
    // click.
    ui::drive::Click(Item(W::IDC_POINT_TOOL));
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 28);
    EXPECT_TRUE(Checked(W::IDC_POINT_TOOL));
    ui::drive::Click(Item(W::IDC_PLANE_TOOL));
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 29);
    EXPECT_FALSE(Checked(W::IDC_POINT_TOOL));
    EXPECT_TRUE(Checked(W::IDC_PLANE_TOOL));
    ui::drive::Click(Item(W::IDC_PLANE_TOOL));
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    EXPECT_FALSE(Checked(W::IDC_PLANE_TOOL));
}

TEST_F(ForwardWindow, Catalogue)
{
    // Records program starts instead of carrying them out, for as long as this object lives.
    fw::ScopedRecordingProcesses processes;
    g_Cars[0].m_strName = L"Golf GTI";
    g_EESInput1 = 10.0;
    // This setting decides where the button leads: with 1 to an external program, with 0 to the
    // catalogue window.
    m_profile.WriteInt(L"PARAMETERS", L"USEMIRVANT", 1);
    ASSERT_NE(Open(), nullptr);
    ui::drive::Click(Item(W::IDC_CATALOGUE1));
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_EQ(processes.launcher.started[0].program, "parameter.exe");
    // The name is cut to its first three characters, Golf GTI to Gol, and the EES of 10 m/s is
    // passed as 36.0 km/h. The brackets are part of the arguments and are spread over their ends.
    EXPECT_EQ(processes.launcher.started[0].arguments,
              (std::vector<std::wstring>{L"[[-h", L"Gol]", L"[-e", L"36.0]]"}));
    EXPECT_TRUE(catalogue.makers.empty());

    m_profile.WriteInt(L"PARAMETERS", L"USEMIRVANT", 0);
    // The maker is the part of the name before the hyphen, so VW-Golf gives VW.
    g_Cars[0].m_strName = L"VW-Golf";
    ui::drive::Click(Item(W::IDC_CATALOGUE1));
    EXPECT_EQ(processes.launcher.started.size(), 1u);
    // The first click sends the command that opens the catalogue and then passes maker and EES to
    // it, in the same call. This works here because the handler sets open at once.
    EXPECT_EQ(commands, std::vector<int>{7046});
    EXPECT_EQ(catalogue.makers, std::vector<std::wstring>{L"VW"});
    ASSERT_EQ(catalogue.ees.size(), 1u);
    EXPECT_NEAR(catalogue.ees[0], 36.0, 1e-9);
    // Open, the frame is shown instead.
    ui::drive::Click(Item(W::IDC_CATALOGUE1));
    // The second click finds the frame open and brings it up; the command list stays at one entry.
    EXPECT_EQ(catalogue.shown, 1);
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(ForwardWindow, CalcCrash0)
{
    // Closed, the window opens by command 106.
    RurovForwardsCalcCrash0(true, L"18");
    EXPECT_EQ(commands, std::vector<int>{106});
    RurovForwardsWnd* w = Open();
    ASSERT_NE(w, nullptr);
    RurovForwardsCalcCrash0(true, L"18");
    double shown = 0;
    EXPECT_TRUE(Text(W::IDC_SEPSPEED).ToCDouble(&shown));
    EXPECT_DOUBLE_EQ(shown, 18.0);
    EXPECT_TRUE(Checked(W::IDC_MODE_SEPSPEED));
    EXPECT_FALSE(Checked(W::IDC_MODE_K));
    // The text is in the field's unit, so 18 km/h becomes 5 m/s. The call also calculates at once,
    // which the k of 0.25 shows.
    EXPECT_DOUBLE_EQ(w->Controller().m_dTargetSepSpeed, 5.0);
    EXPECT_NEAR(g_CoeffRest, 0.25, 1e-6);

    g_CoeffRest = 0.4;
    // Puts the new k into its field first, so that the calculation below reads 0.4 and not the
    // 0.25 found before.
    w->ShowFields();
    // With false the text is ignored and the window goes back to a given k, which the calculation
    // leaves unchanged.
    RurovForwardsCalcCrash0(false, L"");
    EXPECT_TRUE(Checked(W::IDC_MODE_K));
    EXPECT_EQ(w->Controller().m_nInputMode, 1);
    EXPECT_NEAR(g_CoeffRest, 0.4, 1e-9);
}

} // namespace
