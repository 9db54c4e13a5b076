/*
 * Drives the contacts and occupant pages of the multibody dialog by clicks and typing and checks
 * what reaches the data. The sheet copies the program's system when it is built, the pages edit
 * that working copy, and ApplySheet writes it back to *g_pMBSystem. The fixture points g_pMBSystem
 * at a system of its own while a test runs. Run opens the sheet on one page and hands it to the
 * test's function, so checks on the working copy belong inside that function, while checks on the
 * program's system can also follow it.
 */
#include "program/multibody/ui/MBSysContacts.h"
#include "program/multibody/ui/MBSysOccupant.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/EventPump.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "program/multibody/MBSystem.h"
#include "program/vehicle/SimHelpers.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The pages in a sheet of their own that commits its working copy into the
// program's system as the multibody sheet does.
class HostSheet : public ui::PropertySheet, public MBSheetLink {
public:
    // The system is taken over by copy, so edits do not reach the program before ApplySheet.
    explicit HostSheet(const CMBSystem& start) : ui::PropertySheet("Multibody", nullptr), working(start)
    {
        occupant = new CPMBSysOccupant(GetBookCtrl());
        contacts = new CPMBSysContacts(GetBookCtrl());
        // Both pages get the same working copy, so a single assignment in ApplySheet commits the
        // edits of both.
        occupant->SetSystem(&working);
        contacts->SetSystem(&working);
        AddPage(occupant);
        AddPage(contacts);
    }
    bool ApplySheet() override
    {
        // Counts the attempts, including those that the active page refuses.
        ++applies;
        PropertyPage* active = GetActivePage();
        // A page that refuses to be left stops the commit, and the program's system keeps its old
        // content.
        if (active && !active->OnKillActive()) return false;
        *g_pMBSystem = working;
        return true;
    }
    // Keeps the order of the calls, so a test can see that a lock was followed by its release.
    void SetCalculating(bool on) override { calculating.push_back(on); }

    CMBSystem working;
    CPMBSysOccupant* occupant;
    CPMBSysContacts* contacts;
    int applies = 0;
    std::vector<bool> calculating;
};

class MBSysPages : public AppTest {
protected:
    MBSysPages() : m_saved(g_pMBSystem)
    {
        g_pMBSystem = &program;
        program.m_bUseODE = false;
        SetHasMainWindow(true);
    }
    ~MBSysPages() override
    {
        SetHasMainWindow(false);
        // The fixture's own system dies with the test, so the global pointer must go back to the
        // earlier one.
        g_pMBSystem = m_saved;
        // AddVehicle sets the global count to 1, which would otherwise carry over into later
        // tests.
        g_nCars = 0;
    }

    void AddBodies(CMBSystem& s, int n)
    {
        for (int i = 0; i < n; ++i) {
            CMultiBodyElement& b = *s.AddBody();
            // The names count from 1, so body 0 is "B1".
            b.m_strName = L"B" + std::to_wstring(i + 1);
            b.SetInitPos({double(i), 0, 1});
        }
    }

    // Four seat springs from body 0 to vehicle 0.
    static void AddSeatSprings(CMBSystem& s)
    {
        for (int i = 0; i < 4; ++i) {
            CMBSpringDamper& d = *s.AddSpringDamper();
            d.m_nBody1 = 0;
            // Index and pointer must name the same body, so body 0 has to exist before the springs
            // are added.
            d.m_pBody1 = &s.Body(0);
            // The -1 means that this end is attached to the vehicle and not to a second body,
            // which is what the occupant page looks for.
            d.m_nBody2 = -1;
        }
    }

    // Vehicle 0 with stored states from 0 to 1 s.
    static void AddVehicle()
    {
        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.InitDataSets();
        car.GetDynParams().SetPos(0, 0, 0.5);
        car.WriteDataSetFw(false);
        // Time and position are changed before the second write, so the vehicle covers 10 in x
        // during one second.
        car.m_dLocalTime = 1.0;
        car.GetDynParams().SetPos(10, 0, 0.5);
        car.WriteDataSetFw(false);
    }

    // Opens the sheet on the page and lets act work in it.
    void Run(int page, const std::function<void(HostSheet&)>& act)
    {
        // Created with new because a wxWidgets window is deleted through Destroy and not at the
        // end of a scope.
        auto* sheet = new HostSheet(program);
        // This function answers the modal call: it shows the dialog, lets the test act in it and
        // returns the code with which DoModal ends.
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            d.Show();
            ui::RunPendingEvents();
            sheet->SetActivePage(page);
            ui::RunPendingEvents();
            act(*sheet);
            // A click on OK has already closed the dialog and left its return code. If the test
            // leaves it open, that counts as Cancel.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        sheet->DoModal();
        sheet->Destroy();
        // Destroy may put off the deletion, so the pending events are run here before another
        // sheet is opened.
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
    struct Case {
        int bodies;
        bool enabled;
        // With one body the combo box can select it, but there is no second body to touch, so the
        // list stays disabled. With none there is nothing to select either.
        int comboSelection;
    } cases[] = {{0, false, wxNOT_FOUND}, {1, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodies);
        program.Clear();
        AddBodies(program, c.bodies);
        Run(1, [&](HostSheet& sheet) {
            auto* list = ui::FindControlAs<wxCheckListBox>(sheet.contacts, CPMBSysContacts::IDC_MB_CONTACTLIST);
            auto* combo = ui::FindControlAs<wxChoice>(sheet.contacts, CPMBSysContacts::IDC_MB_BODY);
            EXPECT_EQ(list->IsEnabled(), c.enabled);
            EXPECT_EQ(list->GetCount(), unsigned(c.bodies));
            EXPECT_EQ(combo->GetSelection(), c.comboSelection);
            if (c.bodies > 0) EXPECT_EQ(combo->GetString(0), "01 - B1");
            // Without a chosen body, OK stores nothing.
            ui::drive::Click(Control(&sheet, wxID_OK));
        });
    }
}

TEST_F(MBSysPages, ContactsAreSymmetricAndCheckAllStoresThemOnOk)
{
    AddBodies(program, 3);
    Run(1, [&](HostSheet& sheet) {
        auto* list = ui::FindControlAs<wxCheckListBox>(sheet.contacts, CPMBSysContacts::IDC_MB_CONTACTLIST);
        auto* combo = ui::FindControlAs<wxChoice>(sheet.contacts, CPMBSysContacts::IDC_MB_BODY);
        ASSERT_EQ(combo->GetSelection(), 0);
        // A body never touches itself; the others start allowed.
        EXPECT_FALSE(list->IsChecked(0));
        EXPECT_TRUE(list->IsChecked(2));
        // The item was checked, so this clears it and forbids contact between bodies 0 and 2.
        ui::drive::Tick(list, 2);
        EXPECT_TRUE(sheet.contacts->IsModified());
        // Changing the body stores the ticks of the one being left. Seen from body 2, the same
        // pair now shows as an unchecked item 0.
        ui::drive::Select(combo, 2);
        EXPECT_FALSE(sheet.working.IsContactEnabled(0, 2));
        EXPECT_FALSE(list->IsChecked(0));
        EXPECT_TRUE(list->IsChecked(1));

        // The page's menu command checks every item; OK stores them.
        wxCommandEvent command(wxEVT_MENU, ui::ToWindowId(CPMBSysContacts::ID_MB_CHECKALL));
        // The command goes straight to the page's handler, so no popup menu has to be opened.
        sheet.contacts->GetEventHandler()->ProcessEvent(command);
        for (unsigned i = 0; i < list->GetCount(); ++i) EXPECT_TRUE(list->IsChecked(i));
        ui::drive::Click(Control(&sheet, wxID_OK));
        EXPECT_TRUE(sheet.working.IsContactEnabled(2, 0));
        EXPECT_TRUE(sheet.working.IsContactEnabled(2, 1));
    });
}

TEST_F(MBSysPages, ContactsMenuOffersCheckAndUncheckAll)
{
    wxMenu menu;
    ASSERT_TRUE(KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(CPMBSysContacts::kContextMenu, menu));
    // The commands are one level down, in the submenu of the first entry.
    wxMenu* popup = menu.FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->FindItem(ui::ToWindowId(CPMBSysContacts::ID_MB_CHECKALL)), nullptr);
    EXPECT_NE(popup->FindItem(ui::ToWindowId(CPMBSysContacts::ID_MB_UNCHECKALL)), nullptr);
}

// --- Occupant ---

TEST_F(MBSysPages, OccupantPageNeedsAVehicleAttachedSpring)
{
    const int ids[] = {CPMBSysOccupant::IDC_VEHICLE,    CPMBSysOccupant::IDC_SEAT_X,   CPMBSysOccupant::IDC_SEAT_Y,
                       CPMBSysOccupant::IDC_SEAT_Z,     CPMBSysOccupant::IDC_START_TIME, CPMBSysOccupant::IDC_END_TIME,
                       CPMBSysOccupant::IDC_BELT_POINTS, CPMBSysOccupant::IDC_CALCULATE};
    AddBodies(program, 1);
    // The order matters: the first pass runs without springs, and the second adds them to the same
    // system.
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached);
        if (attached) AddSeatSprings(program);
        Run(0, [&](HostSheet& sheet) {
            for (int id : ids) EXPECT_EQ(Control(sheet.occupant, id)->IsEnabled(), attached) << id;
        });
    }
}

TEST_F(MBSysPages, OccupantEndTimeNotAfterTheStartIsStoredJustAfterIt)
{
    AddBodies(program, 1);
    AddSeatSprings(program);
    Run(0, [&](HostSheet& sheet) {
        ui::drive::TypeOver(Control(sheet.occupant, CPMBSysOccupant::IDC_START_TIME), "2");
        ui::drive::TypeOver(Control(sheet.occupant, CPMBSysOccupant::IDC_END_TIME), "1");
        EXPECT_TRUE(sheet.occupant->IsModified());
        ui::drive::Click(Control(&sheet, wxID_OK));
        EXPECT_DOUBLE_EQ(sheet.working.m_dOccupantStartTime, 2.0);
        // The end of 1 is not after the start of 2, so 2 + 0.001 is stored.
        EXPECT_DOUBLE_EQ(sheet.working.m_dOccupantEndTime, 2.001);
    });
}

TEST_F(MBSysPages, OccupantCalculationCommitsTheBeltSwitchAndLocksTheSheetWhileItRuns)
{
    AddBodies(program, 2);
    AddSeatSprings(program);
    // Keeps the run short: 0.02 s in steps of 0.5 ms is 40 steps, of which every second one, 20 in
    // all, is stored.
    program.m_dOccupantEndTime = 0.02;
    // Starts switched on, so the 0 found after the calculation proves that the click on the check
    // box was committed.
    program.m_nAdjustBeltPoints = 1;
    program.SetActive(false);
    AddVehicle();
    g_dCurTimeStep = 0.005;
    std::vector<MBInitialState> before;
    // Taken before the sheet opens, to be compared with the initial states after the calculation.
    program.SaveInitialStates(before);
    fw::ScopedEventPump events;
    Run(0, [&](HostSheet& sheet) {
        auto* belt = ui::FindControlAs<wxCheckBox>(sheet.occupant, CPMBSysOccupant::IDC_BELT_POINTS);
        auto* calculate = Control(sheet.occupant, CPMBSysOccupant::IDC_CALCULATE);
        ui::drive::Click(belt);
        EXPECT_TRUE(sheet.occupant->IsModified());
        // An event pumped during the calculation sees the button disabled.
        bool sawDisabled = false;
        // The click below returns only when the calculation is over. One queued event gives the
        // handler a chance to look at the page while it is still running.
        events.pump.queue.push_back({fw::PendingEvent::Other, 0});
        events.pump.onDispatch = [&](const fw::PendingEvent&) {
            sawDisabled = !calculate->IsEnabled() && sheet.occupant->IsCalculating();
        };
        ui::drive::Click(calculate);
        EXPECT_EQ(sheet.applies, 1);
        EXPECT_TRUE(sawDisabled);
        // The sheet is locked once and released once, in that order.
        EXPECT_EQ(sheet.calculating, (std::vector<bool>{true, false}));
        EXPECT_TRUE(calculate->IsEnabled());
        EXPECT_EQ(program.m_nAdjustBeltPoints, 0);
    });
    // The program's system keeps its bodies and gets its initial states back.
    ASSERT_EQ(program.BodyCount(), 2u);
    std::vector<MBInitialState> after;
    program.SaveInitialStates(after);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].m_Pos, before[i].m_Pos);
    EXPECT_FALSE(program.IsActive());
    // The calculation leaves no vehicle assigned to the occupant.
    EXPECT_EQ(program.m_nOccupantCar, -1);
    // Seated motion from 0 to 0.02 s, every second step of 0.5 ms stored.
    EXPECT_EQ(program.Body(0).m_History.size(), 1u + 21u);
    ASSERT_EQ(messages.service.shown.size(), 1u);
}

TEST_F(MBSysPages, OccupantCalculationWithoutAVehicleStopsAfterTheApply)
{
    AddBodies(program, 1);
    AddSeatSprings(program);
    program.SetActive(false);
    Run(0, [&](HostSheet& sheet) {
        ui::drive::Click(Control(sheet.occupant, CPMBSysOccupant::IDC_CALCULATE));
        // The apply comes before the search for a vehicle, so it happens even though the
        // calculation then stops without a history or a message.
        EXPECT_EQ(sheet.applies, 1);
    });
    EXPECT_TRUE(program.Body(0).m_History.empty());
    EXPECT_FALSE(program.IsActive());
    EXPECT_TRUE(messages.service.shown.empty());
}

} // namespace
