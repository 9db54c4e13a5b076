/*
 * Drives the vehicle sequence editor through real command, mouse and focus events and checks the
 * result in the phase lists of the vehicles as well as in the controls. A fixture builds two
 * vehicles, opens the editor on a frame and takes both down again; its helpers select an item,
 * send a command, or run a drag as press, moves and release. The editor, the vehicles and the
 * sequence bookkeeping are globals, so their setup and teardown order matters. A fake tool window
 * takes the place of a phase dialog, so that the order of closing and opening can be recorded.
 */
#include "program/windows/manoeuvres/SequenzDlg.h"
#include "program/model/vehicle/CarDynamics.h"

#include "platform/fw/KeyState.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/FzCombo.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/manoeuvres/ManoeuvreWindows.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>
#include <vector>

namespace {

using namespace SeqType;

// Both vehicles start with the phases Reaction, Braking, StartPoint, Braking, at indices 0 to 3.
// The indices used in the tests count from this list and shift with every insertion or removal, so
// a change to the starting list touches nearly all of them.
class SequenzDlgTest : public AppTest {
protected:
    SequenzDlgTest() : frame(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        // Speeds are held in m/s and shown in km/h. The start velocity of 5 set below therefore
        // appears in the editor as 5 * 3.6 = "18.00".
        g_Mps2Vel = 3.6;
        g_Vel2Mps = 1 / 3.6;
        g_m2Ft = g_Ft2m = 1.0;
        g_dDefMue = 0.8;
        g_dDefReakt = 1.0;
        g_dDefSchwellen = 0.2;
        g_SeqHelper = SeqHelper();
        InstallManoeuvreWindows(frame);
        // The vehicles must exist before the editor is opened below, because the tests expect its
        // first two columns to be filled and shown from the start.
        for (int i = 0; i < 2; ++i) {
            CCar& car = g_Cars[i];
            CarTest::MakeCar(car);
            car.m_strFileName = i == 0 ? L"Alpha" : L"Beta";
            car.MakeBoxName(i);
            car.m_AxleData.startVel = Tensa::Vector3d(0, 5, 0);
            ++g_nCars;
            car.UserToModel();
            car.InitSequences(1);
        }
        frame->Show();
        ToggleSequenzDlg(frame);
        dlg = g_pSequenzDlg;
    }
    ~SequenzDlgTest() override
    {
        // A test may have closed the editor itself, and toggling once more would open a new one.
        // The global is checked because dlg keeps its old address after a close.
        if (g_pSequenzDlg) ToggleSequenzDlg(frame);
        RemoveManoeuvreWindows();
        frame->Destroy();
        wxYield();
        // The phases are freed after the editor is closed, since the open editor and the
        // bookkeeping refer to phases by pointer. Resetting g_SeqHelper last drops whatever
        // pointers it still holds, so none reaches the next test.
        for (int i = 0; i < g_nCars; ++i) g_Cars[i].FreeAllSeqs();
        g_SeqHelper = SeqHelper();
    }

    // The event is handled before this returns, so a test can check the outcome on the next line.
    // The command works on the active column and its selected item, which is why Select normally
    // comes first.
    void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, ui::ToWindowId(id));
        e.SetEventObject(dlg);
        dlg->ProcessWindowEvent(e);
    }
    // Clears the old selection before setting the new one, so that exactly one item is selected.
    // An item of -1 leaves nothing selected but still makes the column active.
    void Select(int column, long item)
    {
        CSeqDragListBox* list = dlg->GetList(column);
        for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        if (item >= 0) list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dlg->SetActiveColumn(column);
    }
    // Walks the linked list of the vehicle, not the list control, so it shows what the model holds
    // even if the display were out of step.
    static std::vector<int> Types(int car)
    {
        std::vector<int> types;
        for (const SeqList* n = g_Cars[car].GetSeqs(); n; n = n->next) types.push_back(n->seq.type);
        return types;
    }
    // The reference points into the vehicle's own list, so writing through it changes the model.
    // The index counts from 0 and must exist, because the pointer is dereferenced unchecked; a
    // later removal can leave the reference dangling.
    CNewSeq50& Phase(int car, int i) { return *g_Cars[car].GetSeqPointer(i); }

    // The lists lay their items out when the program is idle.
    static void Idle()
    {
        wxYield();
        wxTheApp->ProcessIdle();
    }
    // The middle of an item, in the list's item window and on the screen.
    wxPoint ItemPoint(int column, long item)
    {
        // The rectangle is right only after the layout has run, so pending idle work is done
        // first. Without it a click could miss an item that was just inserted.
        Idle();
        CSeqDragListBox* list = dlg->GetList(column);
        wxRect r;
        list->GetItemRect(item, r);
        return wxPoint(r.x + 20, r.y + r.height / 2);
    }
    wxPoint OnScreen(int column, long item)
    {
        // Item rectangles are relative to the inner item window, so that window must do the
        // conversion. Screen coordinates are the common ground between the two lists and the
        // dialog.
        return dlg->GetList(column)->GetItemsWindow()->ClientToScreen(ItemPoint(column, item));
    }
    // Presses on an item and moves far enough for the list to start a drag.
    void StartDrag(int column, long item)
    {
        wxWindow* items = dlg->GetList(column)->GetItemsWindow();
        const wxPoint at = ItemPoint(column, item);
        ui::drive::MousePress(items, at);
        // Three moves of one pixel with the button held take the pointer past the drag threshold
        // while it stays close to the pressed item.
        for (int k = 1; k <= 3; ++k) ui::drive::MouseMove(items, at + wxPoint(0, k), ui::drive::LeftButton);
        // A failed ASSERT here leaves this helper only; the calling test carries on and its own
        // checks then fail too.
        ASSERT_TRUE(dlg->IsDragging());
    }
    // Once a drag runs, the moves and the release go to the dialog and not to the list, hence the
    // conversion to dialog coordinates. The cursor and the highlight are checked between move and
    // release, while the drag is still on.
    void DropOn(int column, long item, bool shift)
    {
        const wxPoint at = dlg->ScreenToClient(OnScreen(column, item));
        const int mods = shift ? wxMOD_SHIFT : 0;
        ui::drive::MouseMove(dlg, at, ui::drive::LeftButton, mods);
        EXPECT_EQ(dlg->ShowsCopyCursor(), shift);
        EXPECT_EQ(dlg->GetList(column)->GetDropHighlight(), item);
        ui::drive::MouseRelease(dlg, at, ui::drive::LeftButton, mods);
    }

    wxFrame* frame;
    // Set once after opening. It must not be used after a test has toggled the editor closed.
    CSequenzDlg* dlg = nullptr;
    // Holds the simulated keyboard. Shift has to be pressed here as well as passed as a modifier
    // of the mouse events, so that both ways of asking for it agree.
    fw::ScopedKeyState keys;
};

// A stand-in for a phase dialog of another window: in its slot, visible, and recording its closes.
class FakePhaseWindow : public ToolWindow {
public:
    explicit FakePhaseWindow(ToolSlot slot) : m_slot(slot) { ToolWindows().Add(slot, this); }
    ~FakePhaseWindow() override { ToolWindows().Remove(m_slot, this); }
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    // Returns the visibility from before the call as 1 or 0, and any code other than kShowHide
    // makes the window visible.
    int32_t Show(int32_t code) override { return std::exchange(visible, code != kShowHide) ? 1 : 0; }
    bool Enable(bool) override { return true; }
    // Hides the window but leaves it registered in its slot, so it can be shown and closed again
    // and the count goes on rising.
    void Close() override
    {
        ++closes;
        visible = false;
    }
    // Does nothing because the object lives on the stack of the test; its destructor takes it out
    // of the slot.
    void Destroy() override {}
    bool visible = true;
    int closes = 0;

private:
    ToolSlot m_slot;
};

} // namespace

TEST_F(SequenzDlgTest, LayoutFollowsTheVehiclesAndAColumnKeepsItsOwnVehicle)
{
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(g_SeqHelper.pSequenzDlg, dlg);
    EXPECT_EQ(ToolWindows().Get(ToolSlot::SequenceEditor)->NativeWindow(), dlg);
    // Columns beyond the number of vehicles are hidden with all their controls. With two vehicles,
    // that leaves columns 0 and 1.
    for (int c = 0; c < kSeqColumns; ++c) {
        SCOPED_TRACE(c);
        const bool shown = c < 2;
        EXPECT_EQ(dlg->GetCombo(c)->IsShown(), shown);
        EXPECT_EQ(dlg->GetList(c)->IsShown(), shown);
        EXPECT_EQ(dlg->GetSpeedEdit(c)->IsShown(), shown);
    }
    auto* label = ui::FindControlAs<wxStaticText>(dlg, IDC_SEQ_UNIT1 + 1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "km/h");
    // The window's last column of pixels, measured as the label is.
    const int right = dlg->ClientToScreen(wxPoint(dlg->GetClientSize().x - 1, 0)).x;
    EXPECT_EQ(dlg->GetSize().x, dlg->GetClientSize().x);
    // The width ends 5 pixels to the right of the unit label of the last shown column, so it
    // follows the number of vehicles.
    EXPECT_EQ(right, label->GetScreenRect().GetRight() + 5);
    EXPECT_EQ(dlg->GetMinSize().x, dlg->GetMaxSize().x); // only the height may change

    // Each column lists its vehicle's phases by name, the start point included.
    CSeqDragListBox* list = dlg->GetList(0);
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(0), "Reaction");
    EXPECT_EQ(list->GetItemText(2), "Start point");
    EXPECT_EQ(dlg->GetSpeedEdit(0)->GetValue(), "18.00");

    // Choosing vehicle 0 in column 1 is refused: the combo goes back to vehicle 1.
    ui::drive::Select(dlg->GetCombo(1), 0); // the vehicle of column 1
    EXPECT_EQ(dlg->GetCombo(1)->GetSelCar(), 1);

    // Code elsewhere that changes a vehicle's phases shows them through the bookkeeping's link.
    ASSERT_NE(g_SeqHelper.windows, nullptr);
    // An argument of 0 leaves just the start point, where the fixture's 1 gave four phases. The
    // update names column 1, and column 0 must keep its four items.
    g_Cars[1].InitSequences(0);
    g_SeqHelper.windows->UpdateCarColumn(1);
    ASSERT_EQ(dlg->GetList(1)->GetItemCount(), 1);
    EXPECT_EQ(dlg->GetList(1)->GetItemText(0), "Start point");
    EXPECT_EQ(dlg->GetList(0)->GetItemCount(), 4);

    ToggleSequenzDlg(frame);
    EXPECT_EQ(g_pSequenzDlg, nullptr);
    EXPECT_EQ(g_SeqHelper.pSequenzDlg, nullptr);
    EXPECT_EQ(ToolWindows().Get(ToolSlot::SequenceEditor), nullptr);
}

TEST_F(SequenzDlgTest, AddingCopyingCuttingAndPasting)
{
    // A reaction phase after the selected item, selected itself.
    Select(0, 0);
    Command(ID_SEQ_REACTION);
    ASSERT_EQ(Types(0), (std::vector<int>{Reaction, Reaction, Braking, StartPoint, Braking}));
    EXPECT_EQ(Phase(0, 1).values[0], -1.0);
    EXPECT_EQ(dlg->GetList(0)->GetSelectedItem(), 1);
    EXPECT_FALSE(dlg->IsPasteEnabled()); // adding leaves the clipboard as it was

    // The reaction phase added at index 1 is still selected, so this one lands at index 2. Its
    // limit of 500 km/h is stored in m/s, about 138.9.
    Command(ID_SEQ_SPEEDLIMITS);
    EXPECT_EQ(Phase(0, 2).type, SpeedLimits);
    EXPECT_DOUBLE_EQ(Phase(0, 2).values[1], 500 / 3.6);

    // Copy on a start point empties the clipboard and disables paste.
    Select(0, 1);
    Command(ID_SEQ_COPY);
    EXPECT_TRUE(dlg->IsPasteEnabled());
    EXPECT_EQ(dlg->GetMenuState(ID_SEQ_PASTE) & KZVLib::MF_DISABLED, 0);
    // Two insertions have moved the start point from index 2 to index 4. It stays selected for the
    // cut and delete below.
    Select(0, 4);
    Command(ID_SEQ_COPY);
    EXPECT_FALSE(dlg->IsPasteEnabled());
    EXPECT_NE(dlg->GetMenuState(ID_SEQ_PASTE) & KZVLib::MF_DISABLED, 0);

    // Cut and delete leave a start point.
    const std::vector<int> before = Types(0);
    Command(ID_SEQ_CUT);
    Command(ID_SEQ_DELETE);
    EXPECT_EQ(Types(0), before);

    // Delete puts back the clipboard that was there before.
    Select(1, 0);
    Command(ID_SEQ_COPY); // a reaction phase of vehicle 2
    Select(1, 1);
    // Removes the braking phase at index 1 while the clipboard holds a reaction phase, so a delete
    // that went through the clipboard without restoring it would show up as Braking. The selection
    // stays at index 1, now the start point.
    Command(ID_SEQ_DELETE);
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, StartPoint, Braking}));
    EXPECT_EQ(dlg->GetClipboard().type, Reaction);
    EXPECT_EQ(dlg->GetList(1)->GetSelectedItem(), 1);

    // Paste with nothing selected goes to the top.
    Select(1, -1);
    Command(ID_SEQ_PASTE);
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, Reaction, StartPoint, Braking}));
    // Cut moves the phase into the clipboard.
    Select(1, 3);
    // The last item goes, so the selection falls back from 3 to the new last index, 2.
    Command(ID_SEQ_CUT);
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, Reaction, StartPoint}));
    EXPECT_EQ(dlg->GetClipboard().type, Braking);
    EXPECT_EQ(dlg->GetList(1)->GetSelectedItem(), 2);
}

TEST_F(SequenzDlgTest, ResetAsksFirst)
{
    Select(0, 0);
    Command(ID_SEQ_DELETE);
    // The answer must be queued before the command, because the question is asked and answered
    // while the command runs. No keeps the three remaining phases; Yes brings back all four and
    // selects the first.
    messages.service.answers.push_back(fw::IDNO);
    Command(ID_SEQ_RESET);
    EXPECT_EQ(Types(0).size(), 3u);
    messages.service.answers.push_back(fw::IDYES);
    Command(ID_SEQ_RESET);
    EXPECT_EQ(Types(0), (std::vector<int>{Reaction, Braking, StartPoint, Braking}));
    EXPECT_EQ(dlg->GetList(0)->GetItemCount(), 4);
    EXPECT_EQ(dlg->GetList(0)->GetSelectedItem(), 0);
}

TEST_F(SequenzDlgTest, DraggingMovesOrCopiesBetweenColumns)
{
    // With Shift the braking phase stays and a copy follows the target item.
    g_Cars[0].GetSeqPointer(1)->values[0] = 42;
    StartDrag(0, 1);
    keys.keys.Press(fw::VK_SHIFT);
    DropOn(1, 0, true);
    keys.keys.Release(fw::VK_SHIFT);
    EXPECT_FALSE(dlg->IsDragging());
    EXPECT_EQ(Types(0), (std::vector<int>{Reaction, Braking, StartPoint, Braking}));
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, Braking, Braking, StartPoint, Braking}));
    EXPECT_EQ(Phase(1, 1).values[0], 42);
    EXPECT_EQ(dlg->GetList(1)->GetSelectedItem(), 1);
    EXPECT_EQ(dlg->GetActiveColumn(), 1);

    // Without it the phase leaves column 1.
    StartDrag(0, 1);
    // Column 1 now holds five phases with the start point at index 3. The dropped phase goes
    // behind it to index 4, where the 42 is found again.
    DropOn(1, 3, false);
    EXPECT_EQ(Types(0), (std::vector<int>{Reaction, StartPoint, Braking}));
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, Braking, Braking, StartPoint, Braking, Braking}));
    EXPECT_EQ(Phase(1, 4).values[0], 42);
}

TEST_F(SequenzDlgTest, AStartPointMovesOnlyWithinItsOwnList)
{
    StartDrag(0, 2);
    // The target is the last item, so the start point ends up behind it: it moves from index 2 to
    // index 3 and the braking phase closes the gap.
    DropOn(0, 3, false);
    EXPECT_EQ(Types(0), (std::vector<int>{Reaction, Braking, Braking, StartPoint}));

    StartDrag(0, 3);
    // DropOn still expects the highlight over the other list, and the copy cursor with Shift. The
    // refusal comes at the release, with or without Shift, and leaves both lists as they were.
    DropOn(1, 0, false);
    keys.keys.Press(fw::VK_SHIFT);
    StartDrag(0, 3);
    DropOn(1, 1, true);
    keys.keys.Release(fw::VK_SHIFT);
    EXPECT_EQ(Types(0), (std::vector<int>{Reaction, Braking, Braking, StartPoint}));
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, Braking, StartPoint, Braking}));
}

TEST_F(SequenzDlgTest, ALostCaptureMovesNothing)
{
    StartDrag(0, 1);
    // Hovers over a target that would accept the phase, so that only the lost capture can explain
    // why the release further down moves nothing.
    ui::drive::MouseMove(dlg, dlg->ScreenToClient(OnScreen(1, 0)), ui::drive::LeftButton);
    wxMouseCaptureLostEvent lost(dlg->GetId());
    lost.SetEventObject(dlg);
    dlg->ProcessWindowEvent(lost);
    EXPECT_FALSE(dlg->IsDragging());
    ui::drive::MouseRelease(dlg, dlg->ScreenToClient(OnScreen(1, 0)));
    EXPECT_EQ(Types(0), (std::vector<int>{Reaction, Braking, StartPoint, Braking}));
    EXPECT_EQ(Types(1), (std::vector<int>{Reaction, Braking, StartPoint, Braking}));
}

TEST_F(SequenzDlgTest, DoubleClickOpensThePhasesDialog)
{
    struct Opened {
        int car;
        CNewSeq50* phase;
        // The number of closes seen at the moment of opening. It proves the order: 1 means the old
        // dialog was closed before the new one was opened.
        int closesBefore;
    };
    std::vector<Opened> braking, friction;
    FakePhaseWindow brakingWindow(ToolSlot::BrakingForcesDlg);
    brakingWindow.visible = false;
    ThePhaseDialogOpeners().brakingForces = [&](wxWindow* editor, int car, CNewSeq50* phase) {
        EXPECT_EQ(editor, dlg);
        braking.push_back({car, phase, brakingWindow.closes});
        // Marks the fake window as showing, so that the next double click finds an open dialog and
        // has to close it first.
        brakingWindow.visible = true;
    };
    ThePhaseDialogOpeners().wheelFriction = [&](wxWindow*, int car, CNewSeq50* phase) {
        friction.push_back({car, phase, 0});
    };
    auto doubleClick = [&](int column, long item) {
        ui::drive::DoubleClick(dlg->GetList(column)->GetItemsWindow(), ItemPoint(column, item));
    };

    // End of motion after a friction phase: no dialog, but the friction in force there.
    Select(1, 3);
    Command(ID_SEQ_FRICTION);
    for (int i = 0; i < kSeqWheels; ++i) Phase(1, 4).values[i] = 0.5;
    Command(ID_SEQ_END);
    ASSERT_EQ(Types(1), (std::vector<int>{Reaction, Braking, StartPoint, Braking, WheelFriction, EndOfMotion}));
    // Starts from 0.1 so that the 0.5 checked below can only have come from the friction phase
    // ahead of the end of motion.
    std::fill(std::begin(g_Cars[1].m_Sim.mu), std::end(g_Cars[1].m_Sim.mu), 0.1);
    doubleClick(1, 5);
    EXPECT_EQ(g_Cars[1].m_Sim.mu[0], 0.5);
    EXPECT_EQ(g_Cars[1].m_Sim.mu[3], 0.5);
    EXPECT_TRUE(braking.empty());
    EXPECT_TRUE(friction.empty());
    EXPECT_EQ(dlg->GetList(1)->GetSelectedItem(), 5);

    // A braking phase: entry 11 and entry 6 set, the dialog opened.
    doubleClick(0, 1);
    ASSERT_EQ(braking.size(), 1u);
    EXPECT_EQ(braking[0].car, 0);
    EXPECT_EQ(braking[0].phase, g_Cars[0].GetSeqPointer(1));
    EXPECT_EQ(g_SeqDlgCar[11], 0);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgBrakingForces], g_Cars[0].GetSeqPointer(1));
    // Another one while it shows: closed first, then opened on the new phase.
    doubleClick(0, 3);
    ASSERT_EQ(braking.size(), 2u);
    EXPECT_EQ(braking[1].closesBefore, 1);
    EXPECT_EQ(braking[1].phase, g_Cars[0].GetSeqPointer(3));

    doubleClick(1, 4);
    ASSERT_EQ(friction.size(), 1u);
    EXPECT_EQ(friction[0].phase, g_Cars[1].GetSeqPointer(4));
    EXPECT_EQ(g_SeqDlgCar[10], 1);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgFriction], g_Cars[1].GetSeqPointer(4));

    // The plain dialogs of the application: velocity change with the vehicle in its caption.
    Select(1, 0);
    // Goes in at index 1 and pushes the later phases of vehicle 2 down by one, so the friction
    // phase is no longer at index 4.
    Command(ID_SEQ_DELTAV);
    doubleClick(1, 1);
    ASSERT_NE(g_hwndDeltaVDlg, nullptr);
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgDeltaV], g_Cars[1].GetSeqPointer(1));
    EXPECT_EQ(g_SeqDlgCar[7], 1);
    EXPECT_EQ(g_hwndDeltaVDlg->GetTitle(), wxString(L"deltav (" + g_Cars[1].GetBoxName() + L")"));

    // Deleting the phase of an open dialog closes it.
    Select(1, 1);
    Command(ID_SEQ_DELETE);
    // The stored pointer must be cleared along with the phase, or the bookkeeping would refer to a
    // phase that no longer exists. The dialog itself may be gone or merely hidden.
    EXPECT_EQ(g_SeqHelper.phase[kSeqDlgDeltaV], nullptr);
    EXPECT_FALSE(g_hwndDeltaVDlg && g_hwndDeltaVDlg->IsShown());
    EXPECT_EQ(brakingWindow.closes, 1); // its phase is still there

    // Closing the editor closes the phase dialogs.
    ToggleSequenzDlg(frame);
    EXPECT_EQ(g_pSequenzDlg, nullptr);
    EXPECT_EQ(brakingWindow.closes, 2);
}

TEST_F(SequenzDlgTest, StartSpeedKeepsTheDirection)
{
    // Entries are in km/h and vectors in m/s, so "36" gives 10. A minus sign reverses the
    // direction, but the field shows the magnitude. Zero keeps 0.001 along the old direction, so
    // the direction survives, and shows as "0.00". A vehicle without any velocity starts along x,
    // and a decimal comma is accepted.
    struct Case {
        const char* entry;
        Tensa::Vector3d before;
        Tensa::Vector3d after;
        const char* shown;
    } cases[] = {
        {"36", {0, 5, 0}, {0, 10, 0}, "36.00"},
        {"-36", {0, 5, 0}, {0, -10, 0}, "36.00"},
        {"0", {0, 5, 0}, {0, 0.001, 0}, "0.00"},
        {"36", {0, 0, 0}, {10, 0, 0}, "36.00"},
        {"54,5", {0, -2, 0}, {0, -54.5 / 3.6, 0}, "54.50"},
    };
    wxTextCtrl* edit = dlg->GetSpeedEdit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        g_Cars[0].m_AxleData.startVel = c.before;
        ui::drive::TypeOver(edit, c.entry);
        // The entry is taken over when the field loses the focus; typing alone is not what the
        // test relies on.
        ui::drive::Leave(edit);
        const Tensa::Vector3d& v = g_Cars[0].m_AxleData.startVel;
        EXPECT_NEAR(v.x, c.after.x, 1e-12);
        EXPECT_NEAR(v.y, c.after.y, 1e-12);
        EXPECT_NEAR(g_Cars[0].GetVel().y, c.after.y, 1e-12); // the model took it
        EXPECT_EQ(edit->GetValue(), c.shown);
    }
}

TEST_F(SequenzDlgTest, CustomisingHidesAndShowsTheBars)
{
    ui::CommandBars* bars = dlg->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->Bars().size(), 2u); // the menu bar and the toolbar
    ASSERT_NE(bars->FindBar(IDR_SEQ_TOOLBAR), nullptr);
    // The answer has to be in place before the command, since the dialog is modal. Row 1 of its
    // list is the toolbar and row 0 the menu bar, in the order of Bars().
    ui::ScopedModalAnswer answer([](wxDialog& d) {
        auto* list = ui::FindControlAs<wxCheckListBox>(&d, 1001);
        EXPECT_TRUE(list->IsChecked(1));
        list->Check(1, false);
        return wxID_OK;
    });
    Command(ID_SEQ_CUSTOMIZE);
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_FALSE(bars->FindBar(IDR_SEQ_TOOLBAR)->visible);
    // Hiding removes the window of the bar, while its description stays and can still be found
    // with visible set to false.
    EXPECT_EQ(bars->GetBarWindow(IDR_SEQ_TOOLBAR), nullptr);
    EXPECT_TRUE(bars->Bars()[0].visible);
}
