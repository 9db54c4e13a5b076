/*
 * Runs the wizard's pages in a test sheet and checks the commands they send, the globals they
 * change and the windows they open and close. Pages talk to the plan view through command numbers,
 * which a recorder collects; where a test needs the effect too, its act function plays the plan
 * view's part. Small fakes register themselves as the forward impact window, the kinematics frame,
 * the main frame and the 3D window. Many pages switch something on when entered and off when left,
 * so the checks follow the order of entering, leaving and closing. The fixture sets up two cars
 * and puts shared globals back afterwards.
 */
#include "tests/program/windows/collision/WizardTestSheet.h"

#include "kzvlib/KZVHelp.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/ProgramState.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/project/FileIO.h"
#include "program/project/UndoRedo.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The view commands the pages send, and what the plan view would do with them.
class CommandRecorder {
public:
    // Takes the whole range of numbers, so no command a page sends goes unnoticed. The object's
    // address is the key for removing the handler again.
    CommandRecorder()
    {
        ui::CommandRouter::Instance().Add(
            1, 65535,
            [this](int id) {
                // Recorded before act runs, so a command sent from within act comes after the one
                // that caused it.
                ids.push_back(id);
                if (act) act(id);
            },
            this);
    }
    // The handler holds this pointer, so it must be gone before the object is.
    ~CommandRecorder() { ui::CommandRouter::Instance().Remove(this); }
    // Hands over the list and empties it: each check sees only what was sent since the one before.
    std::vector<int> Take() { return std::exchange(ids, {}); }

    std::vector<int> ids;
    // May be empty; commands are then recorded without any effect.
    std::function<void(int)> act;
};

// The forward impact window as its slot shows it: the controller shown; its
// close request destroys it at once, as the window's own close does.
class FakeForwardWindow : public ToolWindow {
public:
    FakeForwardWindow() : m_dlg(std::make_unique<CRurovForwardsDlg>())
    {
        m_dlg->Show(true);
        ToolWindows().Add(ToolSlot::ForwardImpactDlg, this);
    }
    ~FakeForwardWindow() override { ToolWindows().Remove(ToolSlot::ForwardImpactDlg, this); }
    // After Close the fake still sits in its slot but no longer counts as open.
    bool IsOpen() const override { return m_dlg != nullptr; }
    bool IsVisible() const override { return m_dlg && m_dlg->IsVisible(); }
    int32_t Show(int32_t) override { return 0; }
    bool Enable(bool) override { return true; }
    void Close() override
    {
        // Destroy does not count, so the tests can tell a close request from a plain destruction.
        ++closes;
        m_dlg.reset();
    }
    void Destroy() override { m_dlg.reset(); }
    int closes = 0;

private:
    std::unique_ptr<CRurovForwardsDlg> m_dlg;
};

// Stands for the kinematics frame. Tests flip open when the toggle command arrives, while a close
// request is counted and shuts it at once.
class FakeKinematicsFrame : public ViewWindowLink {
public:
    FakeKinematicsFrame() { SetViewWindow(ViewWindowKind::Kinematics, this); }
    ~FakeKinematicsFrame() override { SetViewWindow(ViewWindowKind::Kinematics, nullptr); }
    bool Exists() override { return open; }
    void CloseRequest() override
    {
        ++closeRequests;
        open = false;
    }
    bool open = false;
    int closeRequests = 0;
};

class FakeFrame : public AppFrameLink {
public:
    FakeFrame() { SetFrameLink(this); }
    ~FakeFrame() override { SetFrameLink(nullptr); }
    bool HasMainFrame() override { return true; }
    // Only bar 1006 can be visible; any other number gets false.
    bool IsToolBarVisible(int barId) override { return barId == 1006 && barVisible; }
    void Invalidate() override { ++invalidated; }
    bool barVisible = false;
    int invalidated = 0;
};

// Records what the 3D page asks for. The starting values differ from the results expected after
// the page's buttons are used, so a call that never came shows up.
class Fake3DWindow : public WizardView3D {
public:
    Fake3DWindow() { SetWizardView3D(this); }
    ~Fake3DWindow() { SetWizardView3D(nullptr); }
    void Show(bool show) override { shown = show; }
    int GetRelativeVehicle() override { return relative; }
    void SetRelativeVehicle(int choice) override
    {
        relative = choice;
        cameraChanged = true;
    }
    // The flag is stored as 0 or 1, so driver's view relative to choice 2 reads {2, 1}. The start
    // value {-1, -1} means never called.
    void SetCameraRelativeTo(int choice, bool driversView) override { relativeTo = {choice, driversView ? 1 : 0}; }
    void SetConstantRotation(bool on) override { constantRotation = on; }
    void PostCreateVideo() override { ++videos; }
    bool shown = false;
    int relative = 1;
    bool cameraChanged = false;
    std::pair<int, int> relativeTo{-1, -1};
    bool constantRotation = true;
    int videos = 0;
};

// Two cars with different masses, names and colours, a visible plan view frame and a recorder for
// the commands. Tests open a sheet with the pages they need; the destructor removes whatever they
// leave behind.
class WizardPagesTest : public AppTest {
protected:
    WizardPagesTest() : plan(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        plan->Show();
        // Factors of 1 mean metres; the test in feet overrides them.
        g_m2Ft = g_Ft2m = 1.0;
        g_dDefMue = 0.8;
        g_nWizardPages = 0;
        // Tool 12 is the state from which the tool pages start, and to which they return when
        // their own tool goes off.
        g_DrawHandler.SetCurrDrawAction(12);
        const double masses[2] = {1000, 1500};
        const wchar_t* texts[2][2] = {{L"VW", L"Golf"}, {L"Opel", L"Astra"}};
        // The second car is green, which the vehicles page test expects as its text colour.
        const uint32_t colours[2] = {0x0000ff, 0x00ff00};
        for (int i = 0; i < 2; ++i) {
            CCar& car = g_Cars[i];
            CarTest::MakeCar(car);
            car.m_dMass = masses[i];
            car.m_strText[0] = texts[i][0];
            car.m_strText[1] = texts[i][1];
            car.m_Colors[0] = colours[i];
            car.MakeBoxName(i);
            ++g_nCars;
            car.UserToModel();
        }
    }
    ~WizardPagesTest() override
    {
        // Goes first, because pages may still send commands and use the plan view as they close.
        // After CloseSheet the pointer is null and the delete does nothing.
        delete sheet;
        if (g_pSequenzDlg) ToggleSequenzDlg(plan);
        plan->Destroy();
        // Lets the deferred destruction of the plan view frame happen before the next test.
        wxYield();
        g_DrawHandler.SetCurrDrawAction(0);
        g_bEditFollowPath = 0;
        g_nWizardPages = 0;
        // Frees the sequences that the sequences page test creates.
        for (int i = 0; i < g_nCars; ++i) g_Cars[i].FreeAllSeqs();
    }

    // The mask selects the pages. The yield lets pending events run, so a test finds the first
    // page already entered.
    WizardTestSheet& Open(int32_t mask)
    {
        sheet = new WizardTestSheet(mask);
        sheet->Start();
        wxYield();
        return *sheet;
    }
    // Closes the sheet as its frame's close does: every page goes with it.
    void CloseSheet()
    {
        delete sheet;
        // Keeps the destructor from deleting the sheet a second time.
        sheet = nullptr;
    }
    template <class T = wxWindow>
    T* Control(wxWindow* page, int id)
    {
        // A missing control is reported with its number, but the test goes on and the caller gets
        // null.
        auto* control = ui::FindControlAs<T>(page, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // The control must exist: unlike Control, nothing is checked here.
    static wxString Text(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id)->GetValue(); }
    // Escape where the focus is: the key travels up to the page.
    static void Escape(wxWindow* control)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(key);
    }

    wxFrame* plan;
    WizardTestSheet* sheet = nullptr;
    // Destroyed after the destructor's body has run, so commands sent while the sheet closes are
    // still received.
    CommandRecorder commands;
};

TEST_F(WizardPagesTest, PagesCarryTheirCaptionsAndStepWithBackAndNext)
{
    WizardTestSheet& s = Open(kWizardDefaultMask);
    ASSERT_EQ(s.GetPageCount(), 10);
    EXPECT_EQ(s.Pages().front(), s.vehicles);
    EXPECT_EQ(s.Pages().back(), s.options);
    EXPECT_EQ(s.vehicles->GetLabel(), Str(40650));
    EXPECT_EQ(s.kinematicsBar->GetLabel(), Str(5100));
    EXPECT_EQ(s.kinematicsBar->GetDialogId(), 280);
    EXPECT_EQ(Control(s.vehicles, IDC_WIZARD_NEXT)->GetLabel(), Str(40717));

    // Gives the enabled state of Back and Next, in that order.
    auto buttons = [&](WizardPage* page) {
        return std::pair<bool, bool>{Control(page, IDC_WIZARD_BACK)->IsEnabled(),
                                     Control(page, IDC_WIZARD_NEXT)->IsEnabled()};
    };
    EXPECT_EQ(buttons(s.vehicles), (std::pair<bool, bool>{false, true}));
    ui::drive::Click(Control(s.vehicles, IDC_WIZARD_NEXT));
    EXPECT_EQ(s.ActivePage(), s.positioning);
    EXPECT_EQ(buttons(s.positioning), (std::pair<bool, bool>{true, true}));
    ui::drive::Click(Control(s.positioning, IDC_WIZARD_BACK));
    // Back is disabled on this page; the click is made all the same to show that it leads nowhere.
    ui::drive::Click(Control(s.vehicles, IDC_WIZARD_BACK));
    EXPECT_EQ(s.ActivePage(), s.vehicles) << "Back on the first page stays";

    while (s.ActivePage() != s.options) ui::drive::Click(Control(s.ActivePage(), IDC_WIZARD_NEXT));
    EXPECT_EQ(buttons(s.options), (std::pair<bool, bool>{true, false}));
    ui::drive::Click(Control(s.options, IDC_WIZARD_NEXT));
    EXPECT_EQ(s.ActivePage(), s.options) << "Next on the last page stays";
}

// Friction and deceleration are two views of one value, joined by g = 9.81. The global default
// must change when the friction field is left or a preset is chosen, but not when the deceleration
// is edited.
TEST_F(WizardPagesTest, FrictionTakesTheDefaultOnlyFromItsOwnEditOrAPreset)
{
    g_dDefMue = 0.3;
    WizardTestSheet& s = Open(kWizardFriction);
    ASSERT_EQ(s.ActivePage(), s.friction);
    auto* mu = Control<wxTextCtrl>(s.friction, 1198);
    auto* decel = Control<wxTextCtrl>(s.friction, 1067);
    auto* presets = Control<wxChoice>(s.friction, 1512);
    EXPECT_EQ(presets->GetSelection(), 0) << "whatever the friction, the first preset";
    EXPECT_EQ(mu->GetValue(), "0.30");
    // 0.3 * 9.81 = 2.943, shown with two decimals.
    EXPECT_EQ(decel->GetValue(), "2.94");
    EXPECT_EQ(Control(s.friction, 1307)->GetLabel(), L"m/s\u00b2");

    ui::drive::TypeOver(decel, "4.905");
    // 4.905 / 9.81 = 0.5 appears in the friction field, while the default keeps its 0.3.
    ui::drive::Leave(decel);
    EXPECT_EQ(mu->GetValue(), "0.50");
    EXPECT_DOUBLE_EQ(g_dDefMue, 0.3);
    // Nothing is typed here: leaving the field is enough to take over the value it shows.
    ui::drive::Leave(mu);
    EXPECT_DOUBLE_EQ(g_dDefMue, 0.5);

    // A preset counts at once, without leaving a field: 0.4 * 9.81 = 3.924. A typed 20 is cut to
    // the limit of 10, and the deceleration follows the cut value with 98.1.
    struct Case {
        const char* name;
        int preset; // -1: type 20 into mu
        double mu;
        const char* shownMu;
        const char* shownDecel;
    } cases[] = {
        {"preset 2", 2, 0.4, "0.40", "3.92"},
        {"ice", 4, 0.1, "0.10", "0.98"},
        {"mu above the limit", -1, 10.0, "10.00", "98.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.preset >= 0) {
            ui::drive::Select(presets, c.preset);
        } else {
            ui::drive::TypeOver(mu, "20");
            ui::drive::Leave(mu);
        }
        EXPECT_DOUBLE_EQ(g_dDefMue, c.mu);
        EXPECT_EQ(mu->GetValue(), c.shownMu);
        EXPECT_EQ(decel->GetValue(), c.shownDecel);
    }
}

// The deceleration is converted for display only; friction has no unit. 4.905 / 0.3048 = 16.09,
// and back again 32.19 * 0.3048 / 9.81 is 1.00 after rounding.
TEST_F(WizardPagesTest, FrictionShowsTheDecelerationInTheLengthUnit)
{
    g_m2Ft = 1 / 0.3048;
    g_Ft2m = 0.3048;
    g_dDefMue = 0.5;
    WizardTestSheet& s = Open(kWizardFriction);
    auto* decel = Control<wxTextCtrl>(s.friction, 1067);
    EXPECT_EQ(decel->GetValue(), "16.09") << "4.905 m/s² in ft/s²";
    ui::drive::TypeOver(decel, "32.19");
    ui::drive::Leave(decel);
    EXPECT_EQ(Text(s.friction, 1198), "1.00");
    EXPECT_EQ(decel->GetValue(), "32.19");
}

TEST_F(WizardPagesTest, OptionsRebuildThePagesInTheirOrder)
{
    WizardTestSheet& s = Open(kWizardVehicles | kWizardOptions);
    s.SetActivePage(s.options);
    auto* list = Control<wxCheckListBox>(s.options, CE2UCollPOptions::IDC_WIZARD_PAGES);
    ASSERT_EQ(list->GetCount(), 10u);
    EXPECT_EQ(list->GetString(3), L" " + Str(40722));
    // Only the vehicles entry is ticked, although the options page is open as well.
    for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(list->IsChecked(i), i == 0) << i;

    ui::drive::Tick(list, 3); // friction
    ui::drive::Tick(list, 5); // collision
    // The pages keep their fixed order, with the options last, and the page in use stays active
    // through the rebuild.
    EXPECT_EQ(s.Pages(), (std::vector<WizardPage*>{s.vehicles, s.friction, s.collision, s.options}));
    EXPECT_EQ(s.ActivePage(), s.options);
    // Four pages, four bits: 0x01 + 0x08 + 0x10 + 0x40. The global takes the same mask.
    EXPECT_EQ(s.GetPageMask(), 0x59);
    EXPECT_EQ(g_nWizardPages, 0x59);

    // A second tick takes an entry off again. With all of them off the options page remains, whose
    // bit is 0x40.
    for (unsigned i : {0u, 3u, 5u}) ui::drive::Tick(list, static_cast<int>(i));
    EXPECT_EQ(s.Pages(), (std::vector<WizardPage*>{s.options}));
    EXPECT_EQ(s.GetPageMask(), 0x40);
    EXPECT_EQ(g_nWizardPages, 0x40);
    EXPECT_EQ(s.ActivePage(), s.options);
}

// The commands are toggles, so a page must look at the current state before sending one on
// leaving; otherwise it would switch on what was already off.
TEST_F(WizardPagesTest, ToolPagesSwitchTheirToolOnAndOff)
{
    WizardTestSheet& s = Open(kWizardPositioning | kWizardFollowPath | kWizardCamera);
    // Entered with the default tool: the vehicle-moving tool goes on.
    EXPECT_EQ(commands.Take(), std::vector<int>{109});
    // Nothing acts on the commands yet, so the tool is still 12. The positioning page has nothing
    // to switch off, and the 333 comes from entering the path page.
    ui::drive::Click(Control(s.positioning, IDC_WIZARD_NEXT));
    EXPECT_EQ(commands.Take(), std::vector<int>{333}) << "another tool than 18 sends nothing on leaving";

    // The plan view toggles its mode and tools as the commands say.
    commands.act = [](int id) {
        if (id == 333) g_bEditFollowPath = !g_bEditFollowPath;
        if (id == 109) g_DrawHandler.SetCurrDrawAction(g_DrawHandler.GetCurrDrawAction() == 18 ? 12 : 18);
        if (id == 531) g_DrawHandler.SetCurrDrawAction(g_DrawHandler.GetCurrDrawAction() == 26 ? 12 : 26);
    };
    // The earlier 333 was only recorded. Setting the flag by hand brings the state in line with
    // the page that is active.
    g_bEditFollowPath = 1;
    ui::drive::Click(Control(s.followPath, IDC_WIZARD_NEXT));
    // The first command ends path editing on leaving, the second starts the camera tool on
    // entering the next page.
    EXPECT_EQ(commands.Take(), (std::vector<int>{333, 531}));
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 26);
    ui::drive::Click(Control(s.camera, IDC_WIZARD_NEXT));
    EXPECT_EQ(commands.Take(), std::vector<int>{531});
    s.SetActivePage(s.positioning);
    EXPECT_EQ(commands.Take(), std::vector<int>{109});
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 18);
    ui::drive::Click(Control(s.positioning, IDC_WIZARD_NEXT));
    // Tool 18 is active this time, so leaving switches it off before the path page switches its
    // mode on.
    EXPECT_EQ(commands.Take(), (std::vector<int>{109, 333}));
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    // Closed with path editing on, its page switches it off.
    CloseSheet();
    EXPECT_EQ(commands.Take(), std::vector<int>{333});
    EXPECT_EQ(g_bEditFollowPath, 0);
}

TEST_F(WizardPagesTest, SequencesPageOpensAndClosesTheEditor)
{
    InstallManoeuvreWindows(plan);
    // The editor is opened for real in this test, so the cars need sequences; the fixture frees
    // them.
    for (int i = 0; i < g_nCars; ++i) g_Cars[i].InitSequences(1);
    commands.act = [this](int id) {
        if (id == 347) ToggleSequenzDlg(plan);
    };
    WizardTestSheet& s = Open(kWizardSequences);
    EXPECT_EQ(commands.Take(), std::vector<int>{347});
    EXPECT_NE(g_pSequenzDlg, nullptr);
    ui::drive::Click(Control(s.sequences, IDC_WIZARD_NEXT));
    // The same toggle that opened the editor closes it.
    EXPECT_EQ(commands.Take(), std::vector<int>{347});
    EXPECT_EQ(g_pSequenzDlg, nullptr);
    s.SetActivePage(s.sequences);
    // Drops the command from entering, so that the last check sees only the one from closing.
    commands.Take();
    CloseSheet();
    EXPECT_EQ(commands.Take(), std::vector<int>{347}) << "closed with the editor open";
    EXPECT_EQ(g_pSequenzDlg, nullptr);
    RemoveManoeuvreWindows();
}

TEST_F(WizardPagesTest, CollisionPageClosesTheForwardDialogItself)
{
    std::unique_ptr<FakeForwardWindow> forward;
    commands.act = [&](int id) {
        // A second 106 while a fake exists creates nothing; it is recorded all the same.
        if (id == 106 && !forward) forward = std::make_unique<FakeForwardWindow>();
    };
    WizardTestSheet& s = Open(kWizardCollision);
    EXPECT_EQ(commands.Take(), std::vector<int>{106});
    ASSERT_TRUE(IsRurovForwardsDlgVisible());

    // Leaving closes the window through its slot. The fake outlives its dialog, so its counter can
    // still be read.
    ui::drive::Click(Control(s.collision, IDC_WIZARD_NEXT));
    EXPECT_TRUE(commands.Take().empty()) << "no 106: it would open a fresh dialog";
    EXPECT_EQ(forward->closes, 1);
    EXPECT_EQ(g_pRurovForwardsDlg, nullptr);

    // The closed fake must go first, or the check in act would keep the next 106 from making a new
    // one.
    forward.reset();
    s.SetActivePage(s.collision);
    EXPECT_EQ(commands.Take(), std::vector<int>{106});
    ASSERT_TRUE(IsRurovForwardsDlgVisible());
    CloseSheet();
    EXPECT_TRUE(commands.Take().empty());
    // This is the new fake, whose count began at 0.
    EXPECT_EQ(forward->closes, 1);
    EXPECT_EQ(g_pRurovForwardsDlg, nullptr);
}

// The two pages switch off differently: the frame receives a close request, while the bar gets its
// toggle command again.
TEST_F(WizardPagesTest, KinematicsPagesSwitchTheFrameAndTheBar)
{
    FakeKinematicsFrame frame;
    FakeFrame mainFrame;
    commands.act = [&](int id) {
        if (id == 369) frame.open = !frame.open;
        if (id == 7029) mainFrame.barVisible = !mainFrame.barVisible;
    };
    WizardTestSheet& s = Open(kWizardKinematics | kWizardKinematicsBar);
    EXPECT_EQ(commands.Take(), std::vector<int>{369});
    ui::drive::Click(Control(s.kinematics, IDC_WIZARD_NEXT));
    EXPECT_EQ(frame.closeRequests, 1) << "the frame is asked to close, not toggled";
    EXPECT_EQ(commands.Take(), std::vector<int>{7029});
    EXPECT_TRUE(mainFrame.barVisible);
    ui::drive::Click(Control(s.kinematicsBar, IDC_WIZARD_BACK));
    // Leaving switches the bar off, then entering the other page opens the frame again, which had
    // been closed on the way here.
    EXPECT_EQ(commands.Take(), (std::vector<int>{7029, 369}));
    EXPECT_FALSE(mainFrame.barVisible);

    Escape(s.kinematics);
    EXPECT_EQ(s.closeRequests, 1);
}

TEST_F(WizardPagesTest, VehiclesPageShowsLoadsAndCloses)
{
    std::vector<std::pair<void*, int>> fileDialogs;
    // The sign keeps the kind of call: a positive number is the vehicle to open, a negative one
    // would be a save.
    SetVehicleFileDialog([&](void* owner, bool open, int& number, std::wstring&) {
        fileDialogs.push_back({owner, open ? number : -number});
        return false;
    });
    std::vector<int> databaseRuns;
    // The dialog must belong to the vehicles page and be asked for a single choice.
    SetVehicleDatabaseDialog([&](wxWindow* parent, int number, bool oneShot) {
        EXPECT_TRUE(oneShot);
        EXPECT_EQ(parent, static_cast<wxWindow*>(sheet->vehicles));
        databaseRuns.push_back(number);
        return true;
    });
    FakeFrame mainFrame;
    WizardTestSheet& s = Open(kWizardVehicles);
    auto* list = Control<wxOwnerDrawnComboBox>(s.vehicles, CE2UCollPDataBase::IDC_WIZARD_VEHICLE);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(1), " 2");
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(Text(s.vehicles, 1194), "VW");
    EXPECT_EQ(Text(s.vehicles, 1067), "Golf");

    list->SetSelection(1);
    // SetSelection sends no event, so the one a user's choice would cause is sent by hand.
    wxCommandEvent select(wxEVT_COMBOBOX, list->GetId());
    select.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(Text(s.vehicles, 1194), "Opel");
    EXPECT_EQ(Text(s.vehicles, 1067), "Astra");
    EXPECT_EQ(Control(s.vehicles, 1194)->GetForegroundColour(), wxColour(0, 255, 0));

    // Undo is switched on for the load only, and put back before the checks, so that a failed one
    // cannot leave it on.
    const int32_t undoOn = g_bUndoOn;
    g_bUndoOn = 1;
    g_bModified = 0;
    // The counter before the load is also the number of the snapshot the load writes.
    const int32_t counter = g_UndoRedo.m_nCounter;
    ui::drive::Click(Control(s.vehicles, CE2UCollPDataBase::IDC_WIZARD_LOAD));
    g_bUndoOn = undoOn;
    EXPECT_EQ(g_bModified, 1);
    ASSERT_EQ(g_UndoRedo.m_nCounter, counter + 1);
    const std::string snapshot = test_support::ReadFile(std::filesystem::path(g_UndoRedo.GetSnapshotName(counter)));
    // Guards the two fixed positions read below.
    ASSERT_GT(snapshot.size(), 56u);
    EXPECT_EQ(snapshot[48], 22) << "the undo action";
    EXPECT_EQ(snapshot[52], 1) << "with the results";
    ASSERT_EQ(fileDialogs.size(), 1u);
    // List entry 1 is vehicle 2: the dialogs count from 1.
    EXPECT_EQ(fileDialogs[0], (std::pair<void*, int>{static_cast<wxWindow*>(s.vehicles), 2}));
    EXPECT_EQ(mainFrame.invalidated, 1);

    ui::drive::Click(Control(s.vehicles, CE2UCollPDataBase::IDC_WIZARD_DATABASE));
    EXPECT_EQ(databaseRuns, std::vector<int>{2});
    ui::drive::Click(Control(s.vehicles, CE2UCollPDataBase::IDC_WIZARD_GEOMETRY));
    EXPECT_EQ(commands.Take(), std::vector<int>{7009});

    EXPECT_EQ(s.closeRequests, 0);
    Escape(list);
    EXPECT_EQ(s.closeRequests, 1);
    // Both handlers refer to local variables and must be removed before those go out of scope.
    SetVehicleFileDialog(nullptr);
    SetVehicleDatabaseDialog(nullptr);
}

TEST_F(WizardPagesTest, ThreeDPageWorksOnlyWithAWindow)
{
    {
        // Without a 3D window the buttons must do nothing and stepping on must still work. The
        // list has one entry before the cars, so entry 2 is car 1.
        WizardTestSheet& s = Open(kWizard3DView);
        auto* list = Control<wxOwnerDrawnComboBox>(s.view3d, CE2UCollP3DWindow::IDC_WIZARD_CAMERA_VEHICLE);
        ASSERT_EQ(list->GetCount(), 3u);
        EXPECT_EQ(list->GetString(2), Str(6105) + g_Cars[1].GetBoxName());
        EXPECT_EQ(list->GetSelection(), 0);
        ui::drive::Click(Control(s.view3d, CE2UCollP3DWindow::IDC_WIZARD_ANIMATION));
        ui::drive::Click(Control(s.view3d, IDC_WIZARD_NEXT));
        EXPECT_EQ(s.ActivePage(), s.options);
        // Needed before the second Open, which overwrites the sheet pointer.
        CloseSheet();
    }
    // Must exist before the sheet opens, because entering the page shows it.
    Fake3DWindow window;
    WizardTestSheet& s = Open(kWizard3DView);
    EXPECT_TRUE(window.shown);
    auto* list = Control<wxOwnerDrawnComboBox>(s.view3d, CE2UCollP3DWindow::IDC_WIZARD_CAMERA_VEHICLE);
    EXPECT_EQ(list->GetSelection(), 1) << "the camera's relative vehicle";
    // No event is sent: the driver's view button has to read the selection itself.
    list->SetSelection(2);
    ui::drive::Click(Control(s.view3d, CE2UCollP3DWindow::IDC_WIZARD_DRIVERS_VIEW));
    ui::drive::Click(Control(s.view3d, CE2UCollP3DWindow::IDC_WIZARD_ANIMATION));
    EXPECT_EQ(window.relative, 2);
    EXPECT_TRUE(window.cameraChanged);
    EXPECT_EQ(window.relativeTo, (std::pair<int, int>{2, 1}));
    EXPECT_FALSE(window.constantRotation);
    EXPECT_EQ(window.videos, 1);
    ui::drive::Click(Control(s.view3d, IDC_WIZARD_NEXT));
    EXPECT_FALSE(window.shown);
    // Closes the page while the fake window is still registered and alive.
    CloseSheet();
}

TEST_F(WizardPagesTest, HelpOnAControlShowsItsContext)
{
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.push_back({data, command}); });
    WizardTestSheet& s = Open(kWizardFriction);
    wxWindow* mu = Control(s.friction, 1198);
    // Sent to the field, from where it must travel up to the page. The context asked for is the
    // control's own number, 1198.
    wxHelpEvent help(wxEVT_HELP, mu->GetId(), wxDefaultPosition, wxHelpEvent::Origin_Keyboard);
    help.SetEventObject(mu);
    mu->GetEventHandler()->ProcessEvent(help);
    // The handler fills a local vector, so it is removed before the test ends.
    KZVLib::SetAppHelpHandler(nullptr);
    EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{1198, KZVLib::HELP_CONTEXTPOPUP}}));
}

} // namespace
