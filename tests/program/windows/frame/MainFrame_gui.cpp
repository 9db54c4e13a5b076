/*
 * Builds a real main frame for each test, drives it with routed commands, hand-made events and
 * direct calls, and checks the result in its panes, controls and the program's globals. The
 * fixture sets the cycle: Make() must run before a helper or a test body uses the frame, and
 * Close() destroys it and lets pending events finish the job. Much of the state checked lives in
 * globals and singletons that outlive the frame, so tests set it before they act and put much of
 * it back afterwards. Modal dialogs and message boxes would block the run, so an answer for them
 * is set up before the call that opens them.
 */
#include "program/windows/frame/ui/MainFrame.h"
#include "program/model/vehicle/CarDynamics.h"

#include "tests/program/app/AppTestSupport.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/ServerCardata.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/app/ToolWindows.h"
#include "program/automation/DdeServer.h"
#include "program/windows/frame/DisplayTime.h"
#include "program/windows/frame/FrameCommands.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/windows/frame/ui/ExplorerBar.h"
#include "program/project/UndoRedo.h"
#include "program/windows/vehicledata/WindSheet.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/propui/DrawColors.h"
#include "zeichna/propui/ui/DrawColorSelector.h"
#include "zeichna/propui/ui/LayerComboBox.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/MainStatusBar.h"
#include "program/windows/planview/DrawToolCommands.h"
#include "program/scene/Timer.h"
#include "program/model/terrain/DrawPolyAction.h"
#include "program/windows/terrain/ReibPolyDlg.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/tools/DrawHandler.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <wx/aui/auibar.h>
#include <wx/checklst.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

// Fixture shared by the tests below. It holds plain pointers: the frame is released through
// Destroy(), and the view goes with the frame that is its parent.
class MainFrameWindow : public AppTest {
protected:
    // Fetches the resource handler singleton ahead of the test body, so it exists before Make()
    // builds a frame with its menu and tooltips.
    MainFrameWindow() { KZVLib::KZVResourceHandler::GetSingleton(); }
    ~MainFrameWindow() override
    {
        // The frame goes first, while the globals still describe the project it was showing; the
        // flags and the vehicle count are then cleared for the next test. A test that has already
        // closed its frame left the pointer null, so the second Close() destroys nothing.
        Close();
        g_bModified = g_bDataModified = 0;
        g_nCars = 0;
    }
    CMainFrame* Make()
    {
        // Created on the heap and never deleted here: a wxWidgets top-level window is disposed of
        // through Destroy().
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        frame->Show();
        view = new wxPanel(frame);
        // The lambda reads the member at each call instead of fixing a value, so a test can change
        // zoom after Make() and the next status update sees it.
        frame->SetView(view, [this] { return zoom; });
        return frame;
    }
    void Close()
    {
        // Destroy() on a top-level window defers the deletion, so the pending events must run
        // before the frame is really gone. The check that g_pMainFrame is null again depends on
        // this.
        if (frame) frame->Destroy();
        frame = nullptr;
        ui::RunPendingEvents();
    }
    ui::CommandBar* Bar(int id) { return frame->GetCommandBars()->FindBar(id); }
    // The bar holding a toolbar resource's first button.
    ui::CommandBar* BarWith(int command)
    {
        // Searches by button and not by bar id, so a test can name a bar by a command it holds.
        // The first match wins, and the result points into the frame's own bars, so it must not be
        // kept past Close().
        for (ui::CommandBar& bar : frame->GetCommandBars()->Bars())
            for (const ui::CommandBarControl& c : bar.controls)
                if (c.id == command) return &bar;
        return nullptr;
    }
    // Returns null both when the id has no window and when the window is of another type, so
    // callers check the pointer before using it.
    template <class T>
    T* Control(int id)
    {
        return dynamic_cast<T*>(frame->GetControlWindow(id));
    }

    CMainFrame* frame = nullptr;
    wxPanel* view = nullptr;
    // The default gives a scale of 400 / 2.0 = 200 in the status bar test.
    double zoom = 2.0;
};

TEST_F(MainFrameWindow, GlobalPointerFollowsTheWindowsLife)
{
    // An earlier test that left its frame behind would show up here, before a new frame hides the
    // trace.
    ASSERT_EQ(g_pMainFrame, nullptr);
    Make();
    EXPECT_EQ(g_pMainFrame, frame);
    EXPECT_EQ(frame->GetStatusBar(), frame->GetMainStatusBar());
    EXPECT_EQ(frame->GetMainStatusBar()->GetId(), CMainStatusBar::kId);
    // Every start marks the run as not yet ended cleanly.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"RECOVER", 0), 1);
    EXPECT_TRUE(profile.HasKey(L"OLE", L"OLEDISPATCH"));
    // The cycle timer was calibrated, and a second frame keeps its factor.
    const double secondsPerTick = dx::g_SecondsPerTick;
    EXPECT_GT(secondsPerTick, 0.0);
    Close();
    EXPECT_EQ(g_pMainFrame, nullptr);
    Make();
    EXPECT_EQ(dx::g_SecondsPerTick, secondsPerTick);
    Close();
}

TEST_F(MainFrameWindow, FreshStartShowsTheBarsOfTheCreationTableOnTheirSides)
{
    Make();
    ASSERT_NE(frame->GetMenuBar(), nullptr);
    EXPECT_GE(frame->GetMenuBar()->GetMenuCount(), 5u);
    EXPECT_NE(frame->GetMenuBar()->FindItem(57665), nullptr) << "exit in the menu";

    struct Expected {
        int command; // a button of the bar
        ui::BarPosition side;
    };
    // One button stands for each bar, and the loop checks both the bar's side in the model and the
    // state of its docking pane, since the two are kept separately and could drift apart.
    for (const Expected& e : {Expected{32858, ui::BarPosition::Top},
                              {32849, ui::BarPosition::Top},
                              {7240, ui::BarPosition::Left},
                              {7205, ui::BarPosition::Left},
                              {7264, ui::BarPosition::Right},
                              {7380, ui::BarPosition::Right},
                              {7188, ui::BarPosition::Top},
                              {7194, ui::BarPosition::Top}}) {
        SCOPED_TRACE(e.command);
        ui::CommandBar* bar = BarWith(e.command);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->position, e.side);
        const wxAuiPaneInfo& pane = frame->GetBarPane(bar->barId);
        ASSERT_TRUE(pane.IsOk());
        EXPECT_TRUE(pane.IsShown());
        EXPECT_TRUE(pane.IsToolbar());
    }
    // The side in the model does not prove where the pane is docked, so one left and one right bar
    // are also checked in the docking manager.
    EXPECT_EQ(frame->GetBarPane(BarWith(7240)->barId).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(frame->GetBarPane(BarWith(7264)->barId).dock_direction, wxAUI_DOCK_RIGHT);

    // Kinematics bar hidden, explorer bar left, input bar at the bottom.
    EXPECT_FALSE(frame->IsToolBarVisible(1006));
    EXPECT_FALSE(frame->GetBarPane(1006).IsShown());
    EXPECT_TRUE(frame->IsToolBarVisible(1008));
    EXPECT_EQ(frame->GetBarPane(1008).dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_TRUE(frame->IsToolBarVisible(1011));
    EXPECT_EQ(frame->GetBarPane(1011).dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(frame->GetBarWindow(1011)->GetId(), 1011);
    EXPECT_NE(g_DrawHandler.GetDrawInput(), nullptr) << "the input bar is the tools' input line";

    // The simulation bar carries the frame's own controls; 7176 and 7177 are hidden.
    for (int id : {4000, 4001, 4002, 4003, 4005}) EXPECT_NE(frame->GetControlWindow(id), nullptr) << id;
    EXPECT_EQ(frame->GetCommandBars()->FindControl(7176), nullptr);
    EXPECT_NE(frame->GetCommandBars()->FindControl(7182), nullptr);
    EXPECT_FALSE(frame->IsToolBarVisible(4711));
    frame->ShowToolBar(4711, true); // an unknown bar: nothing

    // Status bar with the zoom slider.
    wxSlider* zoomSlider = frame->GetMainStatusBar()->GetZoomSlider();
    ASSERT_NE(zoomSlider, nullptr);
    EXPECT_EQ(zoomSlider->GetId(), 59147);
    EXPECT_EQ(zoomSlider->GetMin(), 1);
    EXPECT_EQ(zoomSlider->GetMax(), 1000);
    EXPECT_EQ(zoomSlider->GetToolTipText(), L"Zoom");

    // Tooltips from the language file, the slider's fixed one.
    EXPECT_EQ(frame->GetToolTipOf(32858), Str(1048));
    EXPECT_EQ(frame->GetToolTipOf(4002), Str(1083));
    EXPECT_EQ(frame->GetToolTipOf(4001), L"Timeslider");
}

TEST_F(MainFrameWindow, AMovedBarIsWhereItWasLeftAndTheKinematicsBarHiddenAllTheSame)
{
    Make();
    // The bar starts hidden, so it is shown first; otherwise finding it hidden after the restart
    // would prove nothing.
    frame->ShowToolBar(1006, true);
    // This and the Hide() below change the panes directly and leave the bar model alone, as a user
    // dragging or closing a bar would. The frame has to pick the changes up from the panes when it
    // closes.
    frame->GetBarPane(1008).Right().Row(0);
    const int drawing = BarWith(7240)->barId;
    frame->GetBarPane(drawing).Hide();
    frame->GetDockingManager().Update();
    // Uses the window's own Close() and not the fixture's: it sends a close event, which Destroy()
    // does not, and so takes the path on which the layout is kept. With true the close cannot be
    // refused.
    ASSERT_TRUE(frame->Close(true));
    // The frame has disposed of itself, so the pointer is cleared by hand before Make() sets a new
    // one.
    frame = nullptr;
    ui::RunPendingEvents();

    Make();
    EXPECT_EQ(Bar(1008)->position, ui::BarPosition::Right);
    EXPECT_EQ(frame->GetBarPane(1008).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_FALSE(frame->IsToolBarVisible(drawing));
    EXPECT_FALSE(frame->IsToolBarVisible(1006));

    // The layout in a file of the application's own form reads back.
    frame->RestoreCreationLayout();
    // Both changes are undone at once: 1008 returns from right to left and the hidden drawing bar
    // is shown again.
    EXPECT_EQ(Bar(1008)->position, ui::BarPosition::Left);
    EXPECT_TRUE(frame->IsToolBarVisible(drawing));
}

TEST_F(MainFrameWindow, ClosingAsksOnlyForAChangedProjectAndOnlyWhenQuestionsAreOn)
{
    // One row per way of closing. The three changed flags are each set in some row, so any one of
    // them must be enough to bring up the question; level 0x10 lets it through and level 0 keeps
    // it back.
    struct Case {
        const char* name;
        int32_t modified, dataModified, carChanged, level;
        int answer; // 0: no question expected
        bool closes;
        bool saves;
    };
    const Case cases[] = {
        {"unchanged", 0, 0, 0, 0x10, 0, true, false},         {"cancel", 1, 0, 0, 0x10, fw::IDCANCEL, false, false},
        {"yes saves", 0, 1, 0, 0x10, fw::IDYES, false, true}, {"no closes", 0, 0, 1, 0x10, fw::IDNO, true, false},
        {"questions off", 1, 0, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        // Besides counting, the address of this variable serves as the owner key of the handler,
        // by which Remove() finds it again. The handler must go before the variable does, as it
        // holds a reference to it.
        int saves = 0;
        ui::CommandRouter::Instance().Add(
            6969, [&saves](int) { ++saves; }, &saves);
        g_bModified = c.modified;
        g_bDataModified = c.dataModified;
        g_nCars = 1;
        g_bCarChanged[0] = c.carChanged;
        g_nMessageLevel = c.level;
        messages.service.shown.clear();
        // The answer has to be queued before the close, because the question is asked and answered
        // inside that call.
        if (c.answer) messages.service.answers.push_back(c.answer);
        // With false the frame may refuse to close, which the cancel row needs.
        frame->Close(false);
        ui::RunPendingEvents();
        EXPECT_EQ(messages.service.shown.size(), c.answer ? 1u : 0u);
        if (c.answer && !messages.service.shown.empty()) {
            EXPECT_EQ(messages.service.shown[0].text, Str(1170));
        }
        EXPECT_EQ(g_pMainFrame == nullptr, c.closes);
        EXPECT_EQ(saves, c.saves ? 1 : 0);
        ui::CommandRouter::Instance().Remove(&saves);
        // A frame that closed has deleted itself, so the pointer is dropped before the fixture's
        // Close(); otherwise Destroy() would be called on a dead object. A frame that stayed open
        // is destroyed there.
        if (c.closes) frame = nullptr;
        Close();
        // The fixture's destructor does not reset this flag, and the next row and later tests
        // expect it clear.
        g_bCarChanged[0] = 0;
    }
}

TEST_F(MainFrameWindow, ContextMenuOnlyInTheView)
{
    Make();
    // A fixed size and a docking update give the view a real area; without them its centre could
    // fall on a bar or the view could be empty.
    frame->SetSize(800, 600);
    frame->GetDockingManager().Update();
    ui::RunPendingEvents();
    int shown = 0;
    wxString first;
    bool ownMenu = false;
    // Replaces the step that pops the menu up, so the test can look at the finished menu without a
    // menu loop waiting for the user.
    frame->SetPopupMenuShow([&](wxMenu& menu) {
        ++shown;
        first = menu.FindItemByPosition(0)->GetItemLabelText();
        // The toolkit pops up only a menu that no other menu holds.
        ownMenu = menu.GetParent() == nullptr;
    });
    const wxSize size = view->GetClientSize();
    ASSERT_GT(size.x, 0);
    // The position is handed over in screen coordinates, hence the conversion from the middle of
    // the view.
    EXPECT_TRUE(frame->TrackContextMenu(view->ClientToScreen(wxPoint(size.x / 2, size.y / 2))));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(first, L"Select");
    EXPECT_TRUE(ownMenu);
    wxWindow* status = frame->GetMainStatusBar();
    wxWindow* toolbar = frame->GetBarWindow(BarWith(32858)->barId);
    // Two pixels into the status bar, a toolbar and the input bar: each call must report that it
    // showed nothing, and the count must stay at 1.
    for (wxWindow* w : {status, toolbar, frame->GetBarWindow(1011)})
        EXPECT_FALSE(frame->TrackContextMenu(w->ClientToScreen(wxPoint(2, 2))));
    EXPECT_EQ(shown, 1);
}

TEST_F(MainFrameWindow, ARightClickInTheViewPopsUpAMenuThatEscCloses)
{
    Make();
    frame->SetSize(800, 600);
    frame->GetDockingManager().Update();
    ui::RunPendingEvents();
    const wxSize size = view->GetClientSize();
    ASSERT_GT(size.x, 0);
    const wxPoint at(size.x / 2, size.y / 2);
    // The menu waits for the user inside the toolkit: Esc is pressed on the
    // display until it is gone.
    int escapes = 0;
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // One key press per 100 ms tick, ending after 50, so about 5 s are allowed. The count goes
        // on rising after that, and the check below for fewer than 50 then fails.
        if (escapes++ < 50) wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    escape.Start(100);
    ui::drive::MousePress(view, at, ui::drive::RightButton);
    ui::drive::MouseRelease(view, at, ui::drive::RightButton);
    // The mouse events alone are not relied on to produce this event, so it is sent by hand with a
    // screen position, as wxContextMenuEvent expects.
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, view->GetId(), view->ClientToScreen(at));
    menu.SetEventObject(view);
    // Returns when the menu has been closed, so the timer has to be running before this line.
    view->GetEventHandler()->ProcessEvent(menu);
    escape.Stop();
    // At least one tick during the call shows that it really waited in a menu; a call that
    // returned at once would leave the count at 0.
    EXPECT_GE(escapes, 1);
    EXPECT_LT(escapes, 50);
    // The frame goes on answering.
    ui::RunPendingEvents();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(ui::CommandRouter::Instance().HasHandler(32849));
}

// A tool window without any interface that keeps its state in a plain flag. It starts open, so a
// test can see the frame close it.
class RecordedToolWindow : public ToolWindow {
public:
    bool IsOpen() const override { return open; }
    bool IsVisible() const override { return open; }
    int32_t Show(int32_t code) override
    {
        // Any code other than kShowHide opens the window; kShowHide closes it whatever its state
        // was, so this does not toggle.
        open = code != kShowHide;
        return 1;
    }
    bool Enable(bool) override { return true; }
    void Close() override { open = false; }
    void Destroy() override { open = false; }
    void Update() override { ++updates; }
    bool open = true;
    int updates = 0;
};

TEST_F(MainFrameWindow, MinimisingClosesTheToolWindowsRestoringDoesNotReopenThem)
{
    Make();
    RecordedToolWindow values;
    // Declared after the window it registers, and so destroyed before it; the slot's registration
    // ends while the window still exists.
    ToolWindowRegistration registration(ToolSlot::ValuesWnd, &values);
    // The events are built and sent by hand, so the result does not depend on whether the window
    // manager really minimises the frame.
    wxIconizeEvent minimised(frame->GetId(), true);
    frame->GetEventHandler()->ProcessEvent(minimised);
    EXPECT_FALSE(values.open);
    wxIconizeEvent restored(frame->GetId(), false);
    frame->GetEventHandler()->ProcessEvent(restored);
    EXPECT_FALSE(values.open);
}

TEST_F(MainFrameWindow, LanguageSwitchChangesTheMenuNotTheTooltips)
{
    Make();
    // Taken before the switch, so that the check below can tell a changed menu from one that read
    // "Datei" all along.
    const wxString english = frame->GetMenuBar()->GetMenuLabelText(0);
    KZVLib::KZVResourceHandler& resources = KZVLib::KZVResourceHandler::GetSingleton();
    ASSERT_EQ(resources.SetLangFile(L"ger64.dll"), 1);
    frame->ReloadMenu();
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(0), L"Datei");
    EXPECT_NE(english, L"Datei");
    // The tooltip still reads in English after the switch: reloading the menu does not fetch the
    // tooltips again.
    EXPECT_EQ(frame->GetToolTipOf(32858), L"Save project");
    // The handler is a singleton that outlives this test, so the English texts are put back for
    // the tests that follow.
    resources.SetLangFile(L"eng64.dll");
}

TEST_F(MainFrameWindow, StatusPanesShowModelFrictionAndScale)
{
    Make();
    const int32_t oldModel = g_nSimModel;
    const double oldMue = g_dDefMue;
    g_dDefMue = 0.8;
    CMainStatusBar* bar = frame->GetMainStatusBar();
    // Both model values are tried, as each has its own text: 1 shows text 5100 and 0 shows text
    // 5101.
    for (int model : {1, 0}) {
        g_nSimModel = model;
        frame->UpdateStatusPanes();
        EXPECT_EQ(bar->GetPaneText(59144), Str(model ? 5100 : 5101));
    }
    EXPECT_EQ(bar->GetPaneText(59145), L"\u00B5: 0.80");
    // Text 1156 used as the format with 400 / zoom.
    EXPECT_EQ(bar->GetPaneText(59146), L"Scale 1:200");
    EXPECT_EQ(bar->GetZoomSlider()->GetValue(), 200);
    // At zoom 50 the scale would be 400 / 50 = 8, yet the slider stands at 1000, the end of its
    // range. The slider therefore follows the zoom and not the scale number; at zoom 2 both happen
    // to be 200.
    zoom = 50.0;
    frame->UpdateStatusPanes();
    EXPECT_EQ(bar->GetZoomSlider()->GetValue(), 1000);
    g_nSimModel = oldModel;
    g_dDefMue = oldMue;
}

TEST_F(MainFrameWindow, FrictionPaneCopiesTheDefaultOnlyAfterOk)
{
    Make();
    frame->SetSize(1000, 600);
    ui::RunPendingEvents();
    g_nCars = 1;
    g_Cars[0].m_nWheels = 2;
    const double oldMue = g_dDefMue;
    CMainStatusBar* bar = frame->GetMainStatusBar();
    const wxRect friction = bar->GetItemRect(59145);
    ASSERT_FALSE(friction.IsEmpty());
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // Set back on each pass, so that the result of one answer cannot pass for the result of
        // the other.
        g_Cars[0].m_Sim.mu[0] = g_Cars[0].m_Sim.mu[1] = 0.3;
        // Answers the dialog that the double click opens. It must be in place before the click,
        // which would otherwise wait for a user.
        ui::ScopedModalAnswer answer([ok](wxDialog& d) {
            // The default-friction layout of the polygon dialog.
            auto* dialog = dynamic_cast<CReibPolyDlg*>(&d);
            EXPECT_TRUE(dialog && dialog->IsFrictionLayout());
            return ok ? wxID_OK : wxID_CANCEL;
        });
        // Two pixels inside the pane's rectangle, because the pane is found from the position of
        // the click.
        frame->OnStatusDoubleClick(friction.GetPosition() + wxPoint(2, 2));
        // The second of the two wheels is checked, which shows that the value goes beyond the
        // first. After Cancel the 0.3 stays.
        EXPECT_DOUBLE_EQ(g_Cars[0].m_Sim.mu[1], ok ? g_dDefMue : 0.3);
    }
    // The message pane and the slider pane do nothing.
    int posted = 0;
    // Both commands feed one counter under one owner key, so a single Remove() is called for the
    // two.
    ui::CommandRouter::Instance().Add(
        32807, [&posted](int) { ++posted; }, &posted);
    ui::CommandRouter::Instance().Add(
        302, [&posted](int) { ++posted; }, &posted);
    frame->OnStatusDoubleClick(bar->GetItemRect(0).GetPosition() + wxPoint(2, 2));
    frame->OnStatusDoubleClick(bar->GetItemRect(59147).GetPosition() + wxPoint(2, 2));
    ui::RunPendingEvents();
    EXPECT_EQ(posted, 0);
    frame->OnStatusDoubleClick(bar->GetItemRect(59144).GetPosition() + wxPoint(2, 2));
    frame->OnStatusDoubleClick(bar->GetItemRect(59146).GetPosition() + wxPoint(2, 2));
    ui::RunPendingEvents();
    // One command from each of the two panes. They are posted, not run at once, so the count is
    // read after the pending events.
    EXPECT_EQ(posted, 2);
    ui::CommandRouter::Instance().Remove(&posted);
    g_dDefMue = oldMue;
}

TEST_F(MainFrameWindow, StorageAndVehicleCombos)
{
    Make();
    auto* storage = Control<wxComboBox>(4000);
    ASSERT_NE(storage, nullptr);
    const int32_t oldInter = g_SaveInter;
    // Pairs of stored interval and expected entry: 4 selects entry 1, 20 entry 2 and 1 entry 0.
    // The value 7 belongs to no entry and falls back to the first.
    for (auto [inter, item] : {std::pair{4, 1}, {20, 2}, {1, 0}, {7, 0}}) {
        g_SaveInter = inter;
        frame->UpdateSaveInterCombo();
        EXPECT_EQ(storage->GetSelection(), item) << inter;
    }
    // The loop left g_SaveInter at 7, so the 1 read afterwards can come only from this selection.
    ui::drive::Select(storage, 0);
    EXPECT_EQ(g_SaveInter, 1) << "\" 15 ms\" stores 1";
    g_SaveInter = oldInter;

    auto* cars = Control<wxComboBox>(4003);
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars->GetString(0), L"Vehicle 1");
    g_nCars = 3;
    g_Cars[0].m_strName = L"Alpha";
    g_Cars[1].m_strName = L"Beta";
    g_Cars[2].m_strName = L"Gamma";
    frame->FillCarCombo(false);
    ASSERT_EQ(cars->GetCount(), 3u);
    // The second of three removed: the records behind it move down.
    g_Cars[1].m_strName = L"Gamma";
    // The count drops from 3 to 2 after the records have moved, so refilling must drop the third
    // entry and not just rewrite the texts.
    g_nCars = 2;
    frame->FillCarCombo(false);
    ASSERT_EQ(cars->GetCount(), 2u);
    // An entry is the vehicle's number counted from 1, two spaces and its name, so Gamma is now
    // number 2.
    EXPECT_EQ(cars->GetString(0), L"1  Alpha");
    EXPECT_EQ(cars->GetString(1), L"2  Gamma");
}

TEST_F(MainFrameWindow, TypedDisplayTimeWithoutResultsGoesToTheStartOfTheRange)
{
    Make();
    auto* edit = Control<wxTextCtrl>(4002);
    ASSERT_NE(edit, nullptr);
    // Three kinds of input that must end alike: text that is no number, a time beyond the end of
    // the range and a time before its start.
    for (const wchar_t* typed : {L"abc", L"1,5", L"-3"}) {
        SCOPED_TRACE(testing::Message() << std::wstring(typed));
        // ChangeValue() sends no text event, so the input takes effect through the focus handler
        // called next.
        edit->ChangeValue(typed);
        frame->OnTimeEditKillFocus();
        // Without stored results the range is [0, 0].
        EXPECT_EQ(edit->GetValue(), L"0.000 s");
        EXPECT_EQ(frame->GetTimeEdit(false), 0.0);
    }
    EXPECT_EQ(Control<wxSlider>(4001)->GetPageSize(), 15);
}

TEST_F(MainFrameWindow, TypedDisplayTimeWithACommaMovesTheVehiclesThere)
{
    // Two vehicles with 2 s of stored results, straight along x at 10 m/s;
    // the second is deactivated.
    for (int i = 0; i < 2; ++i) {
        CCar& car = model_test::RunCar(i, 0.0, {model_test::StartPhase()});
        // Writes a record every 0.1 s up to 2.0 s, with x growing by 1 m each time. Record 15
        // therefore holds t = 1.5 s and x = 15 m, the figures expected below.
        for (int k = 1; k <= 20; ++k) {
            car.m_dLocalTime = k * 0.1;
            car.GetDynParams().SetPosXY(k * 1.0, 0.0);
            car.WriteDataSet(1, true);
        }
    }
    g_Cars[0].Activate();
    g_Cars[1].SetSimStatus(CCar::SwitchedOff);
    CRefreshParams refresh;
    Make();
    auto* edit = Control<wxTextCtrl>(4002);
    ASSERT_NE(edit, nullptr);
    // Check box 1506 (update deactivated vehicles) off keeps the second one in place.
    for (int32_t updateInactive : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "1506 " << updateInactive);
        refresh.m_bUpdateInactiveCars = updateInactive;
        // Puts both vehicles back to the start on each pass. Otherwise the first one would already
        // stand at 15 m on the second pass, and the check would hold without any movement.
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(g_Cars[i].ReadCarDataForTime(0.0));
        // The comma is taken as the decimal sign: the field afterwards reads 1.500 s.
        edit->ChangeValue(L"1,5");
        frame->OnTimeEditKillFocus();
        EXPECT_EQ(edit->GetValue(), L"1.500 s");
        EXPECT_EQ(frame->GetTimeEdit(false), 1.5);
        EXPECT_NEAR(g_Cars[0].GetCOGPos().x, 15.0, 1e-9);
        EXPECT_NEAR(g_Cars[0].GetLocalTime(), 1.5, 1e-9);
        // The switched-off vehicle stays at 0 on the first pass and follows to 15 m on the second,
        // when the setting is on.
        EXPECT_NEAR(g_Cars[1].GetCOGPos().x, updateInactive ? 15.0 : 0.0, 1e-9);
        EXPECT_NEAR(g_Cars[1].GetLocalTime(), updateInactive ? 1.5 : 0.0, 1e-9);
    }
}

TEST_F(MainFrameWindow, DraggingTheSliderMovesTheDiagramCursorsAPageStepDoesNot)
{
    Make();
    std::vector<int> phases;
    // The follower table is shared by the program, so its entry is kept here and put back at the
    // end; the replacement holds a reference to a local vector and must not outlive it.
    const auto diagrams = GetDisplayTimeFollowers().setDiagramCursors;
    GetDisplayTimeFollowers().setDiagramCursors = [&phases](double, int phase) { phases.push_back(phase); };
    frame->OnTimeSliderScroll(SB_PAGERIGHT);
    EXPECT_TRUE(phases.empty());
    // An end of scrolling with no drag before it must not be reported as the end of a drag.
    frame->OnTimeSliderScroll(ui::SB_ENDSCROLL);
    EXPECT_TRUE(phases.empty()) << "the end of a page step";
    // The first tracking message gives phase 0, the next one 1 and the end of scrolling 2, so a
    // follower can tell the start, the course and the end of a drag.
    for (int code : {int(SB_THUMBTRACK), int(SB_THUMBTRACK), int(ui::SB_ENDSCROLL)}) frame->OnTimeSliderScroll(code);
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2}));
    // Both flags are back at rest, so the next tracking message counts as the start of a new drag.
    EXPECT_EQ(frame->m_bSliderTracking, 0);
    EXPECT_EQ(frame->m_bSliderFirstMove, 1);
    GetDisplayTimeFollowers().setDiagramCursors = diagrams;
}

TEST_F(MainFrameWindow, EditModesSwitchOnAndOff)
{
    Make();
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    g_bFrictionPolyMode = 0;
    router.Route(7188);
    EXPECT_EQ(g_bFrictionPolyMode, 1);
    router.Route(7188);
    EXPECT_EQ(g_bFrictionPolyMode, 0);
    // While a drawing runs the mode stays and the drawing ends.
    router.Route(7188);
    // With a drawing action set, the same command takes the other branch: it ends the drawing and
    // keeps the mode, where it would otherwise switch the mode off.
    g_DrawHandler.SetCurrDrawAction(5);
    router.Route(7188);
    EXPECT_EQ(g_bFrictionPolyMode, 1);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 0);
    // Entering another family ends this one.
    router.Route(7190);
    EXPECT_EQ(g_bFrictionPolyMode, 0);
    EXPECT_EQ(g_bSlopePolyMode, 1);
    router.Route(7190);
    EXPECT_EQ(g_bSlopePolyMode, 0);

    // The polygon tools: ticked while their mode is on and the tool runs.
    g_DrawHandler.SetActStyle(0x0278 | 0x1000);
    router.Route(7191);
    EXPECT_EQ(g_bSlopePolyMode, 1);
    EXPECT_EQ(g_DrawHandler.GetActStyle(), 0x1000) << "the bits outside 0xFD87 go";
    EXPECT_NE(dynamic_cast<SlopePolygonList::DrawPolyAction*>(g_DrawHandler.GetAction()), nullptr);
    // The slope mode is on, but the tool alone is ticked: its mode command 7190 and the friction
    // tool 7189 stay unticked while it runs.
    for (const auto& [id, ticked] : {std::pair{7191, true}, {7189, false}, {7190, false}}) {
        ui::CommandState state;
        ASSERT_TRUE(router.Update(id, state)) << id;
        EXPECT_EQ(state.checked, ticked) << id;
    }
    // The tool is still drawing, so this ends the drawing, and with it the tick of the tool.
    router.Route(7190);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 0);
    ui::CommandState tool;
    router.Update(7191, tool);
    EXPECT_FALSE(tool.checked);
    // The properties commands stay enabled and choose their mode.
    g_bSlopePolyMode = 0;
    {
        // The command opens a dialog, which is cancelled here. The mode must be on all the same,
        // so it is chosen whatever the answer.
        ui::ScopedModalAnswer cancel([](wxDialog&) { return wxID_CANCEL; });
        router.Route(32862);
    }
    EXPECT_EQ(g_bSlopePolyMode, 1);
    for (int id : {32860, 32862}) {
        ui::CommandState state;
        ASSERT_TRUE(router.Update(id, state)) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
    router.Route(7190);
    g_bSlopePolyMode = 0;

    // Without vehicles the keep-results toggles are disabled and read 0.
    g_nCars = 0;
    // Set to 1 first, so that the zeros below show that asking for the command state clears them
    // when there are no vehicles.
    g_bKeepBackwardResults = g_bKeepForwardResults = 1;
    for (int id : {32849, 32848, 4003, 40005}) {
        ui::CommandState state;
        ASSERT_TRUE(router.Update(id, state)) << id;
        EXPECT_FALSE(state.enabled) << id;
    }
    EXPECT_EQ(g_bKeepBackwardResults, 0);
    EXPECT_EQ(g_bKeepForwardResults, 0);
}

TEST_F(MainFrameWindow, ActivationIconFollowsTheMixOfParticipants)
{
    // The icon last shown, as a fresh program has it: a program run by an
    // earlier test may have left another.
    g_bSimBtnAllInactive = 0;
    g_bSimBtnAllActive = 1;
    Make();
    // No icon has been set yet on the new frame, which reads as 0.
    EXPECT_EQ(frame->GetCommandIcon(32807), 0);
    // The three cases in turn: no vehicles give icon 1098, one active of two gives 1097, and all
    // active gives 381.
    g_nCars = 0;
    frame->UpdateSimButton();
    EXPECT_EQ(frame->GetCommandIcon(32807), 1098);
    g_nCars = 2;
    g_Cars[0].Activate();
    g_Cars[1].Deactivate();
    frame->UpdateSimButton();
    EXPECT_EQ(frame->GetCommandIcon(32807), 1097);
    g_Cars[1].Activate();
    frame->UpdateSimButton();
    EXPECT_EQ(frame->GetCommandIcon(32807), 381);
}

TEST_F(MainFrameWindow, CustomisationShowsOrHidesEachBarAndRestoresTheCreationLayout)
{
    Make();
    const int drawing = BarWith(7240)->barId;
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            // The cast to a reference throws if some other dialog appears, so the list is never
            // read from the wrong one.
            auto* list = dynamic_cast<CCustomizeBarsDlg&>(dialog).GetBarList();
            for (unsigned i = 0; i < list->GetCount(); ++i)
                if (list->GetString(i) == Bar(drawing)->title) list->Check(i, false);
            return wxID_OK;
        });
        EXPECT_TRUE(router.Route(35001));
    }
    EXPECT_FALSE(frame->IsToolBarVisible(drawing));
    EXPECT_FALSE(frame->GetBarPane(drawing).IsShown());
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            // Presses the restore button by sending its event to the button; command events travel
            // up to the parent, so the dialog's handling applies too.
            wxCommandEvent reset(wxEVT_BUTTON, CCustomizeBarsDlg::IDC_RESTORE);
            dialog.FindWindow(CCustomizeBarsDlg::IDC_RESTORE)->GetEventHandler()->ProcessEvent(reset);
            return wxID_OK;
        });
        router.Route(35001);
    }
    EXPECT_TRUE(frame->IsToolBarVisible(drawing));
    EXPECT_TRUE(frame->IsToolBarVisible(1006)) << "the creation table shows every bar";
}

TEST_F(MainFrameWindow, LayerComboListsTheLayersOfTheDrawingBeingEdited)
{
    Make();
    Zeichna::CDxfDraw draw;
    // Holds a reference of its own, so the pointer can still be compared after the drawing has
    // taken the layer.
    util::ref_ptr<Zeichna::Layer> kerbs(new Zeichna::Layer(L"Kerbs"));
    draw.AddLayer(kerbs.get());
    draw.GetLayers()->Activate(0);
    // Hands the global tool handler the address of a local drawing. The earlier pointer is kept
    // and must be set back before this function ends.
    Zeichna::CDxfDraw* old = g_DrawHandler.SetDxfPointer(&draw);
    frame->RefreshLayerCombo();
    auto* combo = Control<Zeichna::CXTPLayerControlComboBox>(4005);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetLayers(), draw.GetLayers());
    EXPECT_EQ(combo->GetCount(), draw.GetNumLayers());
    EXPECT_NE(combo->FindString(L"Kerbs"), wxNOT_FOUND);
    EXPECT_EQ(combo->GetSelection(), 0);
    // Choosing an entry makes its layer the drawing's current one.
    const int at = combo->FindString(L"Kerbs");
    combo->SetSelection(at);
    // SetSelection() sends no event, so the choice a user would make is announced by hand.
    wxCommandEvent chosen(wxEVT_COMBOBOX, 4005);
    chosen.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(draw.GetCurrentLayer(), kerbs.get());
    g_DrawHandler.SetDxfPointer(old);
    // Refreshes the combo while the local drawing still exists, so that it lets go of the layer
    // table that ends with it.
    frame->RefreshLayerCombo();
    EXPECT_EQ(combo->GetLayers(), old ? old->GetLayers() : nullptr) << "the first table is left";
}

TEST_F(MainFrameWindow, DdeConversationWithTheFrameAsServer)
{
    Make();
    EXPECT_NE(dynamic_cast<COutlookBar*>(frame->GetBarWindow(1008)), nullptr) << "the explorer bar in 1008";
    const DdeServer& dde = frame->GetDdeServer();
    // The names of the program's start, as start-up fills them.
    g_ServerCardata.Clear();
    g_ServerCardata.Init();
    EXPECT_TRUE(dde.OnDDEInitiate(L"COLVEX100", L"DDE").has_value());
    // The same names in lower case are refused: the comparison heeds case.
    EXPECT_FALSE(dde.OnDDEInitiate(L"colvex100", L"dde").has_value());
    // WM_USER + 12 runs when posted events are handled.
    frame->SetSolutionEvaluation([] { return 12.5; });
    frame->PostCalculateSolution();
    ui::RunPendingEvents();
    const DdeRequestReply reply = dde.OnDDERequest(CF_TEXT, L"SOLUTION");
    ASSERT_TRUE(reply.isData);
    // The first four bytes come before the text, as the flags and format of a DDE data block do,
    // and the last byte is cut off as well. What is left is 12.5 with six decimals and a closing
    // x.
    EXPECT_EQ(std::string(reply.block.begin() + 4, reply.block.end() - 1), " 12.500000x");
    const DdeRequestReply busy = dde.OnDDERequest(CF_TEXT, L"BUSY");
    EXPECT_EQ(std::string(busy.block.begin() + 4, busy.block.end() - 1), " 0x");
    // While a modal dialog holds the frame an execute is acknowledged and does nothing.
    frame->Disable();
    EXPECT_EQ(dde.OnDDEExecute(L"[NOSUCHCOMMAND]"), std::optional<uint16_t>(kDdeAckPositive));
    frame->Enable();
}

TEST_F(MainFrameWindow, LineColourButtonShowsAndChoosesTheToolsColour)
{
    Make();
    // Colours here have red in the lowest byte, so 0x0000FF is pure red, and wxColour(0xFF, 0, 0)
    // is expected on the button.
    g_DrawHandler.SetActColor(0x0000FF);
    g_DrawHandler.SetActFillColor(0);
    // Reads the colour from the pixel at 8, 8 of the button's picture. If the toolbar or the
    // button is not found, the result is an invalid colour, which matches none of those expected.
    const auto swatch = [this] {
        auto* toolbar = dynamic_cast<wxAuiToolBar*>(frame->GetControlWindow(kLineColourButton));
        wxAuiToolBarItem* item = toolbar ? toolbar->FindTool(kLineColourButton) : nullptr;
        if (!item) return wxColour();
        const wxImage image = item->GetBitmapFor(toolbar).ConvertToImage();
        return wxColour(image.GetRed(8, 8), image.GetGreen(8, 8), image.GetBlue(8, 8));
    };
    wxIdleEvent idle;
    // The picture is brought up to date during idle handling, so an idle event is sent before the
    // button is read.
    frame->ProcessWindowEvent(idle);
    EXPECT_EQ(swatch(), wxColour(0xFF, 0, 0));

    // A cell of the selector on the button's popup bar becomes the line and
    // the fill colour; the full colour dialog's Cancel keeps both.
    ASSERT_TRUE(TheLineColourChooser());
    // Looked up afresh after each opening, because the popup bar closes with a choice and an older
    // pointer would no longer hold.
    const auto selector = [this] {
        wxWindow* bar = frame->GetColourSelectorBar();
        return bar ? dynamic_cast<Zeichna::CXTPDrawColorSelectorControl*>(bar->FindWindow(4004)) : nullptr;
    };
    // Aims at the middle of the cell, moving there before the button is released; no press is
    // sent.
    const auto click = [](Zeichna::CXTPDrawColorSelectorControl* control, int cell) {
        const RECT r = control->GetRect(cell);
        const wxPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ui::drive::MouseMove(control, at);
        ui::drive::MouseRelease(control, at);
    };
    // The first pair of brackets fetches the stored function and the second calls it, which opens
    // the popup bar.
    TheLineColourChooser()();
    Zeichna::CXTPDrawColorSelectorControl* control = selector();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetColor(), 0x0000FFu);
    // 43 cells are fixed and the user's own colours add to them, so their number is read at run
    // time.
    ASSERT_EQ(control->GetItemCount(), 43 + int(Zeichna::UserColors::Get().size()));
    click(control, 2 + 28); // the table's 0, 255, 255
    // Red 0, green 255 and blue 255 become 0xFFFF00, since blue is in the highest of the three
    // bytes.
    EXPECT_EQ(g_DrawHandler.GetActColor(), 0xFFFF00u);
    EXPECT_EQ(g_DrawHandler.GetActFillColor(), 0xFFFF00u);
    ui::RunPendingEvents();
    EXPECT_EQ(frame->GetColourSelectorBar(), nullptr) << "the popup bar closes with the choice";
    {
        // The last cell leads to the full colour dialog. The answer puts a colour in its data
        // before returning OK, and any other dialog is cancelled.
        ui::ScopedModalAnswer answer([](wxDialog& dialog) {
            auto* chooser = dynamic_cast<wxColourDialog*>(&dialog);
            if (!chooser) return wxID_CANCEL;
            chooser->GetColourData().SetColour(wxColour(0, 0x80, 0x40));
            return wxID_OK;
        });
        TheLineColourChooser()();
        control = selector();
        ASSERT_NE(control, nullptr);
        click(control, control->GetItemCount() - 1);
    }
    // Green 0x80 and blue 0x40 with no red make 0x408000. The line and the fill colour must both
    // take it.
    EXPECT_EQ(g_DrawHandler.GetActColor(), 0x408000u);
    EXPECT_EQ(g_DrawHandler.GetActFillColor(), 0x408000u);
    frame->ProcessWindowEvent(idle);
    EXPECT_EQ(swatch(), wxColour(0, 0x80, 0x40));
    {
        ui::ScopedModalAnswer cancel([](wxDialog&) { return wxID_CANCEL; });
        TheLineColourChooser()();
        control = selector();
        ASSERT_NE(control, nullptr);
        click(control, control->GetItemCount() - 1);
    }
    EXPECT_EQ(g_DrawHandler.GetActColor(), 0x408000u);
    // Lets the popup bar close before the selector is torn off.
    ui::RunPendingEvents();
    // Torn off, the selector floats as a pane and stays after a choice.
    frame->TearOffColourSelector();
    auto* torn = dynamic_cast<Zeichna::CXTPDrawColorSelectorControl*>(frame->GetTornOffColourSelector());
    ASSERT_NE(torn, nullptr);
    EXPECT_TRUE(frame->GetDockingManager().GetPane(torn).IsFloating());
    click(torn, 2 + 16); // red
    EXPECT_EQ(g_DrawHandler.GetActColor(), 0x0000FFu);
    EXPECT_EQ(frame->GetTornOffColourSelector(), torn);
    // The user's colours and the tool colours are global, so they are cleared for the tests that
    // follow.
    Zeichna::UserColors::Clear();
    g_DrawHandler.SetActColor(0);
    g_DrawHandler.SetActFillColor(0);
    Close();
    EXPECT_FALSE(TheLineColourChooser()) << "the chooser goes with the frame";
}

TEST_F(MainFrameWindow, SectionReportPreviewSwitchesTheReportOnAndAsksForThePreview)
{
    Make();
    int previews = 0;
    // Never read: its address is the owner key under which the handler is added and removed.
    int testOwner = 0;
    ui::CommandRouter::Instance().Add(
        32783, [&](int) { ++previews; }, &testOwner);
    // The other report is switched on first, to show that the section report takes its place and
    // does not join it.
    g_ValuesWnd.m_bCollisionReport = 1;
    EXPECT_TRUE(ui::CommandRouter::Instance().Route(32786));
    EXPECT_EQ(g_ValuesWnd.m_bSectionReport, 1);
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 0);
    // Already on, it stays on.
    ui::CommandRouter::Instance().Route(32786);
    EXPECT_EQ(g_ValuesWnd.m_bSectionReport, 1);
    // The preview requests arrive through pending events, perhaps over several rounds. The limit
    // of 100 ends the loop if one never comes.
    for (int i = 0; i < 100 && previews < 2; ++i) ui::RunPendingEvents();
    ui::CommandRouter::Instance().Remove(&testOwner);
    EXPECT_EQ(previews, 2);
    g_ValuesWnd.ResetReportFlags(0);
    g_ValuesWnd.Text().Clear();
}

TEST_F(MainFrameWindow, WindCommandSavesAnUndoStepThenRunsTheWindSheet)
{
    Make();
    g_nCars = 1;
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    ui::CommandState state;
    ASSERT_TRUE(router.Update(40005, state));
    EXPECT_TRUE(state.enabled);
    const int32_t undoOn = g_bUndoOn;
    // Saving steps depends on this switch, so it is turned on for the command and set back
    // afterwards.
    g_bUndoOn = 1;
    const int32_t counter = g_UndoRedo.m_nCounter;
    int sheets = 0;
    int32_t counterWhenShown = 0;
    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            if (dynamic_cast<CWindSheet*>(&d)) ++sheets;
            // Read while the sheet is up: a counter already one higher shows that the step was
            // saved before the sheet opened.
            counterWhenShown = g_UndoRedo.m_nCounter;
            return wxID_CANCEL;
        });
        router.Route(40005);
    }
    g_bUndoOn = undoOn;
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(counterWhenShown, counter + 1);
    // Still one higher after Cancel, so the step is neither taken back nor followed by a second
    // one.
    EXPECT_EQ(g_UndoRedo.m_nCounter, counter + 1);
}

TEST_F(MainFrameWindow, BarsWrapIntoRowsThatFitTheWindowWithEveryBarAndComboWhole)
{
    Make();
    // Gives the window system ten rounds of 20 ms, about 0.2 s, since a new size may take effect
    // some time after it was asked for.
    const auto settle = [] {
        for (int i = 0; i < 10; ++i) {
            ui::RunPendingEvents();
            wxMilliSleep(20);
        }
    };
    settle();
    const wxSize screen = wxGetDisplaySize();
    EXPECT_LE(frame->GetSize().x, screen.x) << "the window fits the screen";

    // The rows each bar was created in.
    std::map<int, int> created;
    // Taken before the first change of width; the checks at each width compare against these rows.
    for (const ui::CommandBar& bar : frame->GetCommandBars()->Bars()) created[bar.barId] = bar.row;

    std::map<int, std::map<int, int>> rowsAtWidth;
    // The screen's width comes first and last, so the loop can compare the rows on returning to
    // it; 2000 is the width at which the rows must be those of the creation.
    for (const int width : {screen.x, 1000, 800, 2000, screen.x}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(ui::drive::ResizeClient(frame, wxSize(width, 800))) << "the bars hold the window no wider";
        settle();
        std::map<int, int> rows;
        std::vector<wxRect> placed;
        for (const ui::CommandBar& bar : frame->GetCommandBars()->Bars()) {
            const wxAuiPaneInfo& pane = frame->GetBarPane(bar.barId);
            // Bars that are hidden, or not docked as toolbars, take no room in the rows and are
            // left out.
            if (!pane.IsOk() || !pane.IsShown() || !pane.IsToolbar()) continue;
            SCOPED_TRACE(bar.barId);
            rows[bar.barId] = pane.dock_row;
            // Whole, inside the window and clear of the others.
            EXPECT_GE(pane.window->GetSize().x, pane.window->GetBestSize().x);
            EXPECT_TRUE(wxRect(frame->GetClientSize()).Contains(pane.rect)) << pane.rect.x << " " << pane.rect.width;
            // Each bar is compared with those placed before it, so each pair is checked once.
            for (const wxRect& other : placed) EXPECT_FALSE(other.Intersects(pane.rect));
            placed.push_back(pane.rect);
        }
        for (const int id : {4000, 4003, 4005}) {
            wxWindow* combo = frame->GetControlWindow(id);
            ASSERT_NE(combo, nullptr);
            EXPECT_GE(combo->GetSize().x, combo->GetBestSize().x) << id << " shows its texts whole";
            EXPECT_TRUE(frame->GetClientRect().Contains(
                wxRect(frame->ScreenToClient(combo->GetScreenPosition()), combo->GetSize())))
                << id;
        }
        // Back at a width, the rows are as they were; wide enough, as created.
        if (rowsAtWidth.count(width)) {
            EXPECT_EQ(rows, rowsAtWidth[width]);
        }
        rowsAtWidth[width] = rows;
        if (width == 2000) {
            for (const auto& [id, row] : rows) EXPECT_EQ(row, created[id]) << id;
        }
        // The model, and with it the saved layout, keeps the rows the bars were meant for.
        frame->ReadPanePlaces();
        for (const ui::CommandBar& bar : frame->GetCommandBars()->Bars())
            if (bar.position == ui::BarPosition::Top) {
                EXPECT_EQ(bar.row, created[bar.barId]) << bar.barId;
            }
    }
    // Rules out that the bars fit without wrapping at all: the bar of 7188 must be in a later row
    // at 800 than at 2000.
    EXPECT_GT(rowsAtWidth[800][BarWith(7188)->barId], rowsAtWidth[2000][BarWith(7188)->barId])
        << "a narrow window shows more rows";
}

} // namespace
