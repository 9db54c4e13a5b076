/*
 * Drives the property sheet for multibody systems through its three pages and compares what the
 * controls show with what the data holds. The fixture puts its own system behind the global
 * pointer, and each sheet test fills that system before the sheet is built. The sheet is then
 * opened as a modal dialog whose answer callback selects a page and runs the test's lambda while
 * the controls are live. Edits are mostly checked in the sheet's working copy; the occupant
 * calculation is also checked in the fixture's system, once the sheet has closed. Globals for
 * vehicles and services outlive a single test, so they have to be put back.
 */
#include "program/windows/multibody/MBSysContacts.h"
#include "program/windows/multibody/MBSysOccupant.h"
#include "program/windows/multibody/MBPedestrianData.h"
#include "program/windows/multibody/MBSysPSheet.h"
#include "program/windows/multibody/MBSysProperties.h"
#include "program/windows/multibody/MBSysSettings.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/EventPump.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "program/core/MessageBoxes.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/SimHelpers.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Owns the system under test and lends it to the program through g_pMBSystem for the life of one
// test. Helpers fill that system first; Run then opens a sheet on it.
class MBSysPages : public AppTest {
protected:
    // The old pointer is read in the initializer list, before the body overwrites it; reading it
    // later would save the fixture's own system instead.
    MBSysPages() : m_saved(g_pMBSystem)
    {
        g_pMBSystem = &program;
        program.m_bUseODE = false;
        SetHasMainWindow(true);
    }
    // Members are destroyed after this body, so the global pointer leaves the fixture's system
    // while that system still exists. Setting g_nCars to 0 undoes AddVehicle, so a later test
    // starts without a vehicle.
    ~MBSysPages() override
    {
        SetHasMainWindow(false);
        g_pMBSystem = m_saved;
        g_nCars = 0;
    }

    // Bodies stand 1 m apart along x at height 1 and are named from 1: n = 3 gives B1, B2 and B3
    // at x = 0, 1 and 2.
    void AddBodies(CMBSystem& s, int n)
    {
        for (int i = 0; i < n; ++i) {
            CMultiBodyElement& b = *s.AddBody();
            b.m_strName = L"B" + std::to_wstring(i + 1);
            b.SetInitPos({double(i), 0, 1});
        }
    }

    // Four seat springs from body 0 to vehicle 0.
    static void AddSeatSprings(CMBSystem& s)
    {
        // Body 0 must exist already, because each spring takes both its index and its address. The
        // index -1 on the other end is what attaches the spring to vehicle 0.
        for (int i = 0; i < 4; ++i) {
            CMBSpringDamper& d = *s.AddSpringDamper();
            d.m_nBody1 = 0;
            d.m_pBody1 = &s.Body(0);
            d.m_nBody2 = -1;
        }
    }

    // Vehicle 0 with stored states from 0 to 1 s.
    static void AddVehicle()
    {
        // Two data sets are written, one before and one after the local time is set to 1.0, with
        // the vehicle moved from x = 0 to x = 10 in between.
        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.InitDataSets();
        car.GetDynParams().SetPos(0, 0, 0.5);
        car.WriteDataSetFw(false);
        car.m_dLocalTime = 1.0;
        car.GetDynParams().SetPos(10, 0, 0.5);
        car.WriteDataSetFw(false);
    }

    // Opens the sheet on the page (0 occupant, 1 contacts, 2 settings) and lets act work in it.
    void Run(int page, const std::function<void(CMBSysPSheet&)>& act)
    {
        // The sheet is made on the heap because wxWidgets windows are ended with Destroy rather
        // than delete. It stays alive after OK has hidden it, so a lambda may still read the
        // working copy then.
        auto* sheet = new CMBSysPSheet(nullptr);
        // The answer object must exist before DoModal and last until it returns, as its callback
        // stands in for the user. A lambda that opens a further dialog sets up its own answer
        // inside this one.
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.Show();
            ui::RunPendingEvents();
            // The order here defines the page numbers the tests pass; IndexOf turns the page into
            // its real tab position, so the tests don't depend on the order of the tabs.
            ui::PropertyPage* pages[3] = {sheet->m_pOccupant, sheet->m_pContacts, sheet->m_pSettings};
            sheet->SetActivePage(sheet->IndexOf(pages[page]));
            ui::RunPendingEvents();
            act(*sheet);
            // A sheet that is still visible was not closed by the lambda and counts as cancelled.
            // If the lambda clicked OK, the sheet has hidden itself and its own return code is
            // passed on.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        sheet->DoModal();
        sheet->Destroy();
        // Destroying a wxWidgets top-level window can be deferred, so events run once more to
        // finish it before the test goes on.
        ui::RunPendingEvents();
    }

    static wxWindow* Control(wxWindow* page, int id) { return ui::FindControl(page, id); }

    CMBSystem program;

private:
    CMBSystem* m_saved;
};

// --- Contacts ---

TEST_F(MBSysPages, ContactsListNeedsTwoBodies)
{
    // With no body the combo has nothing to select; one body is selected but has no partner, so
    // the list stays disabled; from two bodies on it can be used.
    struct Case {
        int bodies;
        bool enabled;
        int comboSelection;
    } cases[] = {{0, false, wxNOT_FOUND}, {1, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodies);
        // The fixture's system serves all three rounds, so it is emptied before each new count of
        // bodies.
        program.Clear();
        AddBodies(program, c.bodies);
        Run(1, [&](CMBSysPSheet& sheet) {
            auto* list = ui::FindControlAs<wxCheckListBox>(sheet.m_pContacts, CPMBSysContacts::IDC_MB_CONTACTLIST);
            auto* combo = ui::FindControlAs<wxChoice>(sheet.m_pContacts, CPMBSysContacts::IDC_MB_BODY);
            EXPECT_EQ(list->IsEnabled(), c.enabled);
            EXPECT_EQ(list->GetCount(), unsigned(c.bodies));
            EXPECT_EQ(combo->GetSelection(), c.comboSelection);
            if (c.bodies > 0) {
                // An entry is the body's number, counted from 1 and padded to two digits, followed
                // by its name.
                EXPECT_EQ(combo->GetString(0), "01 - B1");
            }
            // Without a chosen body, OK stores nothing.
            ui::drive::Click(Control(&sheet, wxID_OK));
        });
    }
}

// A contact belongs to a pair of bodies, so switching it off from one body's list has to show in
// the other body's list too.
TEST_F(MBSysPages, ContactsAreSymmetricAndCheckAllStoresThemOnOk)
{
    AddBodies(program, 3);
    Run(1, [&](CMBSysPSheet& sheet) {
        auto* list = ui::FindControlAs<wxCheckListBox>(sheet.m_pContacts, CPMBSysContacts::IDC_MB_CONTACTLIST);
        auto* combo = ui::FindControlAs<wxChoice>(sheet.m_pContacts, CPMBSysContacts::IDC_MB_BODY);
        ASSERT_EQ(combo->GetSelection(), 0);
        // A body never touches itself; the others start allowed.
        EXPECT_FALSE(list->IsChecked(0));
        EXPECT_TRUE(list->IsChecked(2));
        // Body 0 is chosen, so the tick on row 2 switches the pair 0 and 2 off. Choosing body 2
        // must then show row 0 cleared, while row 1, the untouched pair 2 and 1, stays checked.
        ui::drive::Tick(list, 2);
        EXPECT_TRUE(sheet.m_pContacts->IsModified());
        ui::drive::Select(combo, 2);
        EXPECT_FALSE(sheet.GetWorkingCopy()->IsContactEnabled(0, 2));
        EXPECT_FALSE(list->IsChecked(0));
        EXPECT_TRUE(list->IsChecked(1));

        // The page's menu command checks every item; OK stores them.
        wxCommandEvent command(wxEVT_MENU, ui::ToWindowId(CPMBSysContacts::ID_MB_CHECKALL));
        // The command goes straight to the page's event handler, so no popup menu has to be
        // opened. It checks the chosen body's own row as well, which is why the loop expects every
        // row to be checked.
        sheet.m_pContacts->GetEventHandler()->ProcessEvent(command);
        for (unsigned i = 0; i < list->GetCount(); ++i) EXPECT_TRUE(list->IsChecked(i));
        ui::drive::Click(Control(&sheet, wxID_OK));
        EXPECT_TRUE(sheet.GetWorkingCopy()->IsContactEnabled(2, 0));
        EXPECT_TRUE(sheet.GetWorkingCopy()->IsContactEnabled(2, 1));
    });
}

TEST_F(MBSysPages, ContactsMenuOffersCheckAndUncheckAll)
{
    // The commands sit in the submenu at position 0 of the loaded resource. The assertions stop
    // the test before a failed load or a null submenu is used.
    wxMenu menu;
    ASSERT_TRUE(KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(CPMBSysContacts::kContextMenu, menu));
    wxMenu* popup = menu.FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->FindItem(ui::ToWindowId(CPMBSysContacts::ID_MB_CHECKALL)), nullptr);
    EXPECT_NE(popup->FindItem(ui::ToWindowId(CPMBSysContacts::ID_MB_UNCHECKALL)), nullptr);
}

// --- Occupant ---

TEST_F(MBSysPages, OccupantPageNeedsAVehicleAttachedSpring)
{
    const int ids[] = {CPMBSysOccupant::IDC_VEHICLE,     CPMBSysOccupant::IDC_SEAT_X,     CPMBSysOccupant::IDC_SEAT_Y,
                       CPMBSysOccupant::IDC_SEAT_Z,      CPMBSysOccupant::IDC_START_TIME, CPMBSysOccupant::IDC_END_TIME,
                       CPMBSysOccupant::IDC_BELT_POINTS, CPMBSysOccupant::IDC_CALCULATE};
    AddBodies(program, 1);
    // The round without springs must come first: the springs added in the second round stay in the
    // shared system.
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached);
        if (attached) AddSeatSprings(program);
        Run(0, [&](CMBSysPSheet& sheet) {
            for (int id : ids) EXPECT_EQ(Control(sheet.m_pOccupant, id)->IsEnabled(), attached) << id;
        });
    }
}

// An end time of 1 s with a start of 2 s would give an empty span. OK keeps the start and stores
// the end 0.001 s after it, hence 2.001.
TEST_F(MBSysPages, OccupantEndTimeNotAfterTheStartIsStoredJustAfterIt)
{
    AddBodies(program, 1);
    AddSeatSprings(program);
    Run(0, [&](CMBSysPSheet& sheet) {
        ui::drive::TypeOver(Control(sheet.m_pOccupant, CPMBSysOccupant::IDC_START_TIME), "2");
        ui::drive::TypeOver(Control(sheet.m_pOccupant, CPMBSysOccupant::IDC_END_TIME), "1");
        EXPECT_TRUE(sheet.m_pOccupant->IsModified());
        ui::drive::Click(Control(&sheet, wxID_OK));
        EXPECT_DOUBLE_EQ(sheet.GetWorkingCopy()->m_dOccupantStartTime, 2.0);
        EXPECT_DOUBLE_EQ(sheet.GetWorkingCopy()->m_dOccupantEndTime, 2.001);
    });
}

// Follows one calculation from the click to the restored system: pending edits are committed, the
// sheet is locked while events are still pumped, and afterwards only the calculated motion stays
// in the program's system.
TEST_F(MBSysPages, OccupantCalculationCommitsTheBeltSwitchAndLocksTheSheetWhileItRuns)
{
    AddBodies(program, 2);
    AddSeatSprings(program);
    program.m_dOccupantEndTime = 0.02;
    // The switch starts on, so a single click turns it off. Finding 0 in the program's system
    // later shows that Calculate committed the edit without OK being clicked.
    program.m_nAdjustBeltPoints = 1;
    // The system starts inactive so that the check at the end can tell whether the calculation put
    // this state back.
    program.SetActive(false);
    AddVehicle();
    g_dCurTimeStep = 0.005;
    std::vector<MBInitialState> before;
    program.SaveInitialStates(before);
    fw::ScopedEventPump events;
    Run(0, [&](CMBSysPSheet& sheet) {
        auto* belt = ui::FindControlAs<wxCheckBox>(sheet.m_pOccupant, CPMBSysOccupant::IDC_BELT_POINTS);
        auto* calculate = Control(sheet.m_pOccupant, CPMBSysOccupant::IDC_CALCULATE);
        ui::drive::Click(belt);
        EXPECT_TRUE(sheet.m_pOccupant->IsModified());
        // An event pumped during the calculation finds the sheet locked.
        std::vector<wxWindow*> locked = {calculate, Control(&sheet, ui::IDOK), Control(&sheet, ui::IDCANCEL),
                                         Control(&sheet, ui::PropertySheet::kApplyId)};
        // The value stays -1 if no event is dispatched at all. Only a dispatch that finds all four
        // buttons disabled gives 0, since each enabled one adds 1.
        int enabledDuring = -1;
        // The event is queued before the click, so it is waiting when the calculation pumps
        // events; the expectations in onDispatch therefore run in the middle of the calculation.
        events.pump.queue.push_back({fw::PendingEvent::Other, 0});
        events.pump.onDispatch = [&](const fw::PendingEvent&) {
            EXPECT_TRUE(sheet.IsCalculating());
            enabledDuring = 0;
            for (wxWindow* w : locked) enabledDuring += w->IsEnabled();
        };
        ui::drive::Click(calculate);
        EXPECT_EQ(enabledDuring, 0);
        EXPECT_EQ(sheet.WorkingCopy().CommitCount(), 1);
        EXPECT_FALSE(sheet.IsCalculating());
        // Apply, the last entry of the list, is left out here: only Calculate, OK and Cancel are
        // expected to be enabled again.
        for (wxWindow* w : {locked[0], locked[1], locked[2]}) EXPECT_TRUE(w->IsEnabled());
        EXPECT_EQ(program.m_nAdjustBeltPoints, 0);
    });
    // The program's system keeps its bodies and gets its initial states back.
    ASSERT_EQ(program.BodyCount(), 2u);
    std::vector<MBInitialState> after;
    program.SaveInitialStates(after);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].m_Pos, before[i].m_Pos);
    EXPECT_FALSE(program.IsActive());
    EXPECT_EQ(program.m_nOccupantCar, -1);
    // Seated motion from 0 to 0.02 s, every second step of 0.5 ms stored.
    EXPECT_EQ(program.Body(0).m_History.size(), 1u + 21u);
    // A calculation that ran through shows exactly one message, unlike the test below, where none
    // may appear.
    ASSERT_EQ(messages.service.shown.size(), 1u);
}

// The seat springs alone enable Calculate, but no vehicle has been added. The click must end
// without motion, without a message and with the system still inactive.
TEST_F(MBSysPages, OccupantCalculationWithoutAVehicleStopsAfterTheApply)
{
    AddBodies(program, 1);
    AddSeatSprings(program);
    program.SetActive(false);
    Run(0, [&](CMBSysPSheet& sheet) {
        ui::drive::Click(Control(sheet.m_pOccupant, CPMBSysOccupant::IDC_CALCULATE));
        EXPECT_FALSE(sheet.IsCalculating());
    });
    EXPECT_TRUE(program.Body(0).m_History.empty());
    EXPECT_FALSE(program.IsActive());
    EXPECT_TRUE(messages.service.shown.empty());
}

// --- Settings ---

using Settings = CPMBSysSettings;
using Tensa::kDegToRad;

// Leaves the field after typing, so the page has taken the value over before the test's next line
// reads the working copy.
void Enter(wxWindow* page, int id, const char* text)
{
    auto* edit = ui::FindControlAs<wxTextCtrl>(page, id);
    ui::drive::TypeOver(edit, text);
    ui::drive::Leave(edit);
}

// Two pedestrians' bodies (System 30000 and 30001), two bodies each, and the
// first pedestrian's bodies joined.
void MakePedestrians(CMBSystem& s)
{
    // The integer division i / 2 yields 0, 0, 1, 1, so bodies 0 and 1 belong to 30000 and bodies 2
    // and 3 to 30001. Body i moves at i m/s along x, which makes a changed velocity easy to trace
    // to its body.
    for (int i = 0; i < 4; ++i) {
        CMultiBodyElement& b = *s.AddBody();
        b.m_strName = L"B" + std::to_wstring(i + 1);
        b.System = 30000 + i / 2;
        b.SetInitPos({2.0 * i, 1.0 * i, 1});
        b.SetInitVelocity({double(i), 0, 0});
    }
    // The joint starts open: its point on body 0 lies at (1, 0, 1) and its point on body 1 at (1,
    // 1, 1), so assembling it has a visible effect.
    CMBJoint& j = *s.AddJoint();
    j.m_nBody1 = 0;
    j.m_nBody2 = 1;
    j.m_pBody1 = &s.Body(0);
    j.m_pBody2 = &s.Body(1);
    j.JointPos1 = {1, 0, 0};
    j.JointPos2 = {-1, 0, 0};
}

TEST_F(MBSysPages, SettingsMovesAWholeSubsystemByItsBoxAndLeavesTheOthers)
{
    MakePedestrians(program);
    Run(2, [&](CMBSysPSheet& sheet) {
        Settings& page = *sheet.m_pSettings;
        CMBSystem& copy = *sheet.GetWorkingCopy();
        // Taken by value before the move, so it can't follow a change made to the working copy.
        const Tensa::Vector3d otherBefore = copy.Body(2).m_InitPos;
        ui::drive::Select(Control(&page, Settings::IDC_SUBSYSTEM), 1);
        ASSERT_EQ(page.GetFilter(), 30000);
        ui::drive::Click(Control(&page, Settings::IDC_SCOPE_SYSTEM));
        EXPECT_TRUE(Control(&page, Settings::IDC_X)->IsEnabled());
        EXPECT_EQ(ui::FindControl(&page, Settings::IDC_LABEL_X)->GetLabel(), "xmin:");
        // In system scope the field means the lowest x of the subsystem's box, as its label says,
        // so 5 shifts both bodies until the box begins at x = 5.
        Enter(&page, Settings::IDC_X, "5");
        EXPECT_NEAR(copy.GetSubsystemMinCorner(30000).x, 5.0, 1e-4);
        EXPECT_EQ(copy.Body(2).m_InitPos, otherBefore);
        EXPECT_TRUE(page.IsModified());
        // Leaving the page gives the subsystem its first body's velocity.
        sheet.SetActivePage(sheet.IndexOf(sheet.m_pOccupant));
        EXPECT_NEAR(copy.Body(1).m_InitVel.x, 0.0, 1e-9);
        EXPECT_NEAR(copy.Body(3).m_InitVel.x, 3.0, 1e-9);
    });
}

// In the right view, field and scroll bar show the angle about y with its sign turned: a stored 20
// degrees appears as -20.0, and an entered 10 is stored as -10.
TEST_F(MBSysPages, SettingsRightViewShowsMinusAngleYAndScrollsRound)
{
    MakePedestrians(program);
    program.Body(0).SetInitPhi({0, 20 * kDegToRad, 0});
    Run(2, [&](CMBSysPSheet& sheet) {
        Settings& page = *sheet.m_pSettings;
        CMBSystem& copy = *sheet.GetWorkingCopy();
        auto* phi = ui::FindControlAs<wxTextCtrl>(&page, Settings::IDC_PHI);
        ui::drive::Click(Control(&page, Settings::IDC_VIEW_RIGHT));
        EXPECT_EQ(phi->GetValue(), "-20.0");
        EXPECT_EQ(page.GetAngleScrollPosition(), -20);
        Enter(&page, Settings::IDC_PHI, "10");
        EXPECT_NEAR(copy.Body(0).m_InitPhi.y, -10 * kDegToRad, 1e-9);
        EXPECT_EQ(page.GetAngleScrollPosition(), 10);

        // The bar's left end, then one line step further left.
        page.OnAngleScroll(6, 0);
        EXPECT_EQ(page.GetAngleScrollPosition(), -180);
        EXPECT_EQ(phi->GetValue(), "-180.0");
        // One step left of -180 would be -181, which is the same direction as 179, so the bar goes
        // on from its other end instead of stopping.
        wxScrollEvent lineLeft(wxEVT_SCROLL_LINEUP, ui::ToWindowId(Settings::IDC_ANGLE_SCROLL), 0, wxHORIZONTAL);
        lineLeft.SetEventObject(Control(&page, Settings::IDC_ANGLE_SCROLL));
        Control(&page, Settings::IDC_ANGLE_SCROLL)->GetEventHandler()->ProcessEvent(lineLeft);
        EXPECT_EQ(page.GetAngleScrollPosition(), 179);
        EXPECT_EQ(phi->GetValue(), "179.0");
        // The body keeps its angles read back from the rotation: compare rotations.
        const Tensa::Vector3d& a = copy.Body(0).m_InitPhi;
        // Different angle triples can describe one rotation: (0, -179, 0) degrees equals (180, -1,
        // 180). Comparing the angles themselves could fail for a correct result.
        Tensa::Matrix3d stored, wanted;
        stored.RotZYX(a.x, a.y, a.z);
        // The field shows 179, so with the sign turned for this view the body is at -179 degrees
        // about y.
        wanted.RotZYX(0, -179 * kDegToRad, 0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(stored(r, c), wanted(r, c), 1e-9) << r << c;
    });
}

TEST_F(MBSysPages, SettingsOneBodyScopeTurnsTheBodyAndAssemblesTheJoints)
{
    MakePedestrians(program);
    Run(2, [&](CMBSysPSheet& sheet) {
        Settings& page = *sheet.m_pSettings;
        CMBSystem& copy = *sheet.GetWorkingCopy();
        // The page opens in one-body scope. There a body's position and velocity can't be edited,
        // only its angle, and the label reads xpos instead of xmin.
        ASSERT_EQ(page.GetScope(), kMBOneBody);
        for (int id : {Settings::IDC_X, Settings::IDC_Y, Settings::IDC_Z, Settings::IDC_VXY, Settings::IDC_PHIVEL,
                       Settings::IDC_VZ})
            EXPECT_FALSE(Control(&page, id)->IsEnabled()) << id;
        EXPECT_TRUE(Control(&page, Settings::IDC_PHI)->IsEnabled());
        EXPECT_EQ(ui::FindControl(&page, Settings::IDC_LABEL_X)->GetLabel(), "xpos:");
        // Body 1 turned by 90 degrees: its joint point (1, 0, 0) goes to (0, 1, 1),
        // and the assembly brings the second body's point (-1, 0, 0) there.
        Enter(&page, Settings::IDC_PHI, "90");
        EXPECT_NEAR(copy.Body(0).m_InitPhi.z, 90 * kDegToRad, 1e-9);
        // The sum below uses the joint offset (-1, 0, 0) without rotating it, which is valid only
        // while the second body is unturned. That body has to move from (2, 1, 1) to (1, 1, 1) to
        // close the joint.
        ASSERT_NEAR(copy.Body(1).m_InitPhi.z, 0.0, 1e-9);
        const Tensa::Vector3d second = copy.Body(1).m_InitPos + Tensa::Vector3d(-1, 0, 0);
        EXPECT_NEAR(second.x, 0.0, 1e-3);
        EXPECT_NEAR(second.y, 1.0, 1e-3);
    });
}

// Answers the inertia question with No and keeps the question.
class NoToQuestions : public TaskDialogService {
public:
    // Keeps only the question's text and leaves the reference argument unchanged. The number of
    // kept texts tells whether a question was asked.
    int Show(const TaskDialogRequest& request, bool&) override
    {
        asked.push_back(request.question);
        return fw::IDNO;
    }
    std::vector<std::wstring> asked;
};

TEST_F(MBSysPages, SettingsBodyDataResizesTheShownModelAfterTheInertiaQuestion)
{
    CMultiBodyElement& head = *program.AddBody();
    head.m_strName = L"head";
    head.System = 30000;
    NoToQuestions questions;
    // The service is set globally while the object is local to this test, so it must be taken out
    // again before the test ends.
    SetTaskDialogService(&questions);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Run(2, [&](CMBSysPSheet& sheet) {
            Settings& page = *sheet.m_pSettings;
            ui::drive::Select(Control(&page, Settings::IDC_SUBSYSTEM), 1);
            ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
                auto* data = dynamic_cast<CPMBPedestrianData*>(&d);
                // An EXPECT is used because gtest's ASSERT macros return without a value and can't
                // stand in a lambda that returns int. The following line therefore handles a wrong
                // dialog itself.
                EXPECT_NE(data, nullptr);
                if (!data || !ok) return wxID_CANCEL;
                d.Show();
                ui::RunPendingEvents();
                // The ids are converted to int so that all three pairs have one type, which the
                // braced list in the loop needs.
                for (auto [id, text] : {std::pair{int(CPMBPedestrianData::IDC_AGE), "30"},
                                        std::pair{int(CPMBPedestrianData::IDC_HEIGHT), "1.9"},
                                        std::pair{int(CPMBPedestrianData::IDC_WEIGHT), "90"}})
                    ui::drive::TypeOver(ui::FindControl(&d, id), text);
                ui::drive::Click(ui::FindControl(&d, wxID_OK));
                const int code = d.GetReturnCode();
                d.Hide();
                return code;
            });
            ui::drive::Click(Control(&page, Settings::IDC_BODY_DATA));
            EXPECT_EQ(answer.Count(), 1);
            const CMultiBodyElement& shown = sheet.GetWorkingCopy()->Body(0);
            EXPECT_EQ(page.IsModified(), ok);
            // The list of questions spans both rounds: it is still empty after the cancelled
            // dialog and holds one entry after the confirmed one.
            EXPECT_EQ(questions.asked.size(), ok ? 1u : 0u);
            if (ok) {
                EXPECT_EQ(shown.m_nAge, 30);
                EXPECT_NE(shown.m_dA, 1.0);
            } else {
                EXPECT_EQ(shown.m_dA, 1.0);
            }
        });
    }
    SetTaskDialogService(nullptr);
}

// The dialog's values reach only the subsystem chosen in the combo, and only after OK. Body 1
// stands for the chosen pedestrian and body 2 for the other one.
TEST_F(MBSysPages, SettingsSystemSettingsTakesTheDialogsValuesOnOk)
{
    MakePedestrians(program);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Run(2, [&](CMBSysPSheet& sheet) {
            Settings& page = *sheet.m_pSettings;
            ui::drive::Select(Control(&page, Settings::IDC_SUBSYSTEM), 1);
            ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
                EXPECT_NE(dynamic_cast<CMBSysProperties*>(&d), nullptr);
                if (!ok) return wxID_CANCEL;
                d.Show();
                ui::RunPendingEvents();
                // 0.25 differs from the 0.6 that the bodies start with, so a value that was not
                // taken over can't pass unnoticed.
                ui::drive::TypeOver(ui::FindControl(&d, CMBSysProperties::IDC_FRICTION_GROUND), "0.25");
                ui::drive::Click(ui::FindControl(&d, wxID_OK));
                const int code = d.GetReturnCode();
                d.Hide();
                return code;
            });
            ui::drive::Click(Control(&page, Settings::IDC_SYSTEM_SETTINGS));
            EXPECT_EQ(answer.Count(), 1);
            const CMBSystem& copy = *sheet.GetWorkingCopy();
            // The shown pedestrian takes the friction, the other keeps its own.
            EXPECT_DOUBLE_EQ(copy.Body(1).m_dFrictionGround, ok ? 0.25 : 0.6);
            EXPECT_DOUBLE_EQ(copy.Body(2).m_dFrictionGround, 0.6);
            EXPECT_EQ(page.IsModified(), ok);
        });
    }
}

} // namespace
