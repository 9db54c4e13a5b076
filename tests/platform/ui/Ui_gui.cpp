/*
 * Checks the layer between wxWidgets and the program's dialogs: controls found by numeric id, wx
 * events turned into notification codes, command routing, cursors, posted calls and message boxes.
 * Most tests act on a shown dialog through the driving helpers and then look at what the dialog
 * recorded. Others use the command router, a single shared instance, so they register under the
 * address of a local variable and remove those entries before they return.
 */
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Driving.h"
#include "platform/ui/GuiTestSupport.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Operation.h"
#include "platform/ui/Services.h"
#include "platform/ui/UiApp.h"
#include "platform/fw/EventPump.h"

#include <wx/button.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Records what its controls report, and refuses spin steps while asked to.
class RecordingDialog : public ui::Dialog {
public:
    RecordingDialog() : ui::Dialog(nullptr, "Test")
    {
        // The dialog is the parent of its controls and deletes them; the pointers are kept for the
        // tests to act on.
        edit = new wxTextCtrl(this, 1001);
        check = new wxCheckBox(this, 1002, "Check");
        spin = new wxSpinButton(this, 1003);
        spin->SetRange(-100, 100);
        SetSizer(MakeOkCancel());
    }
    bool OnCommand(int code, int id, wxWindow*) override
    {
        // Recorded but not claimed: false leaves the command untaken.
        seen.emplace_back(code, id);
        return false;
    }
    bool OnNotify(ui::Notification& n) override
    {
        seen.emplace_back(n.code, n.id);
        // The answer travels back in the notification: with refuse set, the spin button keeps its
        // old position.
        n.refuse = refuseSpin;
        return true;
    }
    // Filed under the same list as the notifications, so that Saw can look for the end of a scroll
    // as for any other code.
    void OnEndScroll(wxWindow* w) override { seen.emplace_back(ui::SB_ENDSCROLL, ui::ControlId(w)); }
    // Does not call the base class, so pressing OK leaves a mark and the dialog stays as it is.
    void OnOK() override { okPressed = true; }

    wxTextCtrl* edit;
    wxCheckBox* check;
    wxSpinButton* spin;
    std::vector<std::pair<int, int>> seen;
    bool refuseSpin = false;
    bool okPressed = false;
};

// Looks for the pair anywhere in the record; order and repetition do not matter.
bool Saw(const RecordingDialog& d, int code, int id)
{
    for (const auto& s : d.seen)
        if (s.first == code && s.second == id) return true;
    return false;
}

TEST(WindowLayer, ControlsAreFoundByTheirNumericIds)
{
    RecordingDialog d;
    EXPECT_EQ(ui::FindControl(&d, 1001), d.edit);
    // Ids 1 and 2 stand for OK and Cancel, although wx gives these buttons numbers of its own.
    // ControlId turns the number back, so both directions have to agree.
    EXPECT_EQ(ui::FindControl(&d, 1), d.FindWindow(wxID_OK));
    EXPECT_EQ(ui::FindControl(&d, 2), d.FindWindow(wxID_CANCEL));
    EXPECT_EQ(ui::FindControl(&d, 4711), nullptr);
    EXPECT_EQ(ui::ControlId(d.FindWindow(wxID_CANCEL)), 2);
}

TEST(WindowLayer, EventsArriveAsTheNotificationCodes)
{
    RecordingDialog d;
    d.Show();
    ui::RunPendingEvents();
    ui::drive::Type(d.edit, "12");
    ui::drive::Leave(d.edit);
    ui::drive::Click(d.check);
    EXPECT_TRUE(Saw(d, ui::EN_CHANGE, 1001));
    EXPECT_TRUE(Saw(d, ui::EN_KILLFOCUS, 1001));
    EXPECT_TRUE(Saw(d, ui::BN_CLICKED, 1002));
    EXPECT_EQ(d.edit->GetValue(), "12");

    ui::drive::PressKey(d.edit, WXK_RETURN);
    EXPECT_TRUE(d.okPressed) << "an Enter nobody takes reaches the default button";
}

TEST(WindowLayer, ScrollEventsGiveTheDialogsRequests)
{
    // The line, page and thumb events have a request of their own. The last cases show the
    // fallback: a jump to the top, and even an event that is no scroll at all, come out as the end
    // of a scroll.
    const struct {
        wxEventType event;
        int request;
    } cases[] = {
        {wxEVT_SCROLL_LINEUP, ui::SB_LINEUP},
        {wxEVT_SCROLL_LINEDOWN, ui::SB_LINEDOWN},
        {wxEVT_SCROLL_PAGEUP, ui::SB_PAGEUP},
        {wxEVT_SCROLL_PAGEDOWN, ui::SB_PAGEDOWN},
        {wxEVT_SCROLL_THUMBTRACK, ui::SB_THUMBTRACK},
        {wxEVT_SCROLL_THUMBRELEASE, ui::SB_THUMBPOSITION},
        {wxEVT_SCROLL_CHANGED, ui::SB_ENDSCROLL},
        {wxEVT_SCROLL_TOP, ui::SB_ENDSCROLL},
        {wxEVT_BUTTON, ui::SB_ENDSCROLL},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::ScrollRequestOf(c.event), c.request) << c.event;
}

// Its set-up gives a control a longer text than the layout was made for, as
// the placeholders' strings do.
class RelabellingDialog : public ui::Dialog {
public:
    RelabellingDialog() : ui::Dialog(nullptr, "Test")
    {
        check = new wxCheckBox(this, 1002, "ID_1");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(check, 0, wxALL, 4);
        column->Add(MakeOkCancel(), 0);
        // Fits the dialog to the short label "ID_1"; the set-up below then makes that size too
        // small.
        SetSizerAndFit(column);
    }
    int OnInitDialog() override
    {
        check->SetLabel("A check box whose text is far longer than its placeholder");
        return ui::Dialog::OnInitDialog();
    }

    wxCheckBox* check;
};

TEST(WindowLayer, ADialogGrowsToTheTextsItsSetUpGivesItsControls)
{
    RelabellingDialog d;
    d.Show();
    ui::RunPendingEvents();
    // Two things can go wrong: the check box may keep its old width and cut the text, or it may
    // widen past the dialog's edge. Both are checked.
    EXPECT_GE(d.check->GetSize().x, d.check->GetBestSize().x);
    EXPECT_LT(d.check->GetRect().GetRight(), d.GetClientSize().x);
}

TEST(WindowLayer, ARefusedSpinStepKeepsThePosition)
{
    RecordingDialog d;
    d.Show();
    ui::RunPendingEvents();
    ui::drive::Spin(d.spin, +1);
    EXPECT_EQ(d.spin->GetValue(), 1);
    EXPECT_TRUE(Saw(d, ui::UDN_DELTAPOS, 1003));
    EXPECT_TRUE(Saw(d, ui::SB_ENDSCROLL, 1003));
    d.refuseSpin = true;
    ui::drive::Spin(d.spin, +1);
    // The first step went from 0 to 1. The refused one must leave 1, not 2.
    EXPECT_EQ(d.spin->GetValue(), 1);
}

TEST(WindowLayer, DestroyingCommandsAndClosesWaitForTheOperation)
{
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    std::vector<int> ran;
    // The address of this variable, not its value, marks the entries as this test's.
    const int owner = 0;
    // The handler refers to the local list while the router outlives the test, so the Remove at
    // the end is required.
    router.Add(
        57600, 57610, [&](int id) { ran.push_back(id); }, &owner);
    router.AddUpdate(
        57620, 57620, [](int, ui::CommandState&) {}, &owner);
    ui::RegisterDestroyingCommand(57601);
    // Only the handlers count as handled, each range once with its owner.
    const auto owned = [&] {
        std::vector<std::pair<int, int>> ranges;
        for (const ui::CommandRouter::HandledRange& r : router.HandledRanges())
            if (r.owner == &owner) ranges.emplace_back(r.first, r.last);
        return ranges;
    };
    // The update rule for 57620 is left out: ranges that only set a command's state do not count
    // as handled.
    EXPECT_EQ(owned(), (std::vector<std::pair<int, int>>{{57600, 57610}}));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Other");
    frame->Show();
    bool closed = false;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        closed = true;
        // Lets the default handling go on, which destroys the frame; that is why the test does not
        // destroy it itself.
        e.Skip();
    });
    {
        // While this scope lives, destroying commands and closes are held back; its end releases
        // them.
        ui::OperationScope operation;
        EXPECT_TRUE(router.Route(57600));
        // True says the command was accepted, not that it ran: 57601 is a destroying command and
        // is kept for later, as the next check shows.
        EXPECT_TRUE(router.Route(57601));
        EXPECT_EQ(ran, std::vector<int>{57600}) << "other commands pass";
        EXPECT_TRUE(router.RouteNow(57601));
        EXPECT_EQ(ran, (std::vector<int>{57600, 57601})) << "the operation's own command runs at once";
        EXPECT_FALSE(frame->Close());
        // Handling events inside the operation must not let the held close through.
        fw::DispatchPendingEvents();
        EXPECT_FALSE(closed);
    }
    ui::RunPendingEvents();
    // The last 57601 is the one held back by Route; the one before it came from RouteNow.
    EXPECT_EQ(ran, (std::vector<int>{57600, 57601, 57601}));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(router.Route(4711));
    router.Remove(&owner);
    EXPECT_FALSE(router.Route(57600));
    EXPECT_TRUE(owned().empty());
}

TEST(WindowLayer, TheLatestUpdateRuleOfAnIdDecidesAndAHandlerAloneHidesNone)
{
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    const int owner = 0;
    router.AddUpdate(
        57700, 57710, [](int, ui::CommandState& s) { s.enabled = false; }, &owner);
    router.AddUpdate(
        57705, 57705, [](int, ui::CommandState& s) { s.checked = true; }, &owner);
    router.Add(
        57700, 57710, [](int) {}, &owner);
    // Both ends of a range belong to it, and 57699 and 57711 just outside find no rule and leave
    // the state untouched. For 57705 the later rule decides alone: it sets checked, and enabled
    // keeps its default because the wider rule is not run as well. The handler added last covers
    // the same ids without hiding the rules.
    struct Case {
        int id;
        bool found, enabled, checked;
    } cases[] = {{57700, true, false, false},
                 {57705, true, true, true},
                 {57710, true, false, false},
                 {57699, false, true, false},
                 {57711, false, true, false}};
    for (const Case& c : cases) {
        ui::CommandState state;
        EXPECT_EQ(router.Update(c.id, state), c.found) << c.id;
        EXPECT_EQ(state.enabled, c.enabled) << c.id;
        EXPECT_EQ(state.checked, c.checked) << c.id;
    }
    router.Remove(&owner);
    ui::CommandState state;
    EXPECT_FALSE(router.Update(57705, state));
}

TEST(WindowLayer, WaitCursorIsTheBusyStateTheServiceBegan)
{
    ui::WxCursorService cursors;
    cursors.Show(fw::CursorShape::Wait);
    // wx counts nested busy cursors, so a second Wait must not leave a level behind that the
    // single Arrow below fails to end.
    cursors.Show(fw::CursorShape::Wait);
    EXPECT_TRUE(wxIsBusy());
    cursors.Show(fw::CursorShape::Arrow);
    EXPECT_FALSE(wxIsBusy());
    // Another's busy state outlives our arrow.
    wxBeginBusyCursor();
    // The service did not begin this busy state, so its arrow has no right to end it; the test
    // does so itself.
    cursors.Show(fw::CursorShape::Arrow);
    EXPECT_TRUE(wxIsBusy());
    wxEndBusyCursor();
}

TEST(WindowLayer, GaugeCursorsFillClockwiseInEighths)
{
    auto grey = [](const wxImage& image, int x, int y) { return int(image.GetRed(x, y)) + image.GetGreen(x, y); };
    struct Case {
        // Two points beside the vertical through the gauge's centre show the direction: at 4 of 8
        // the right one is dark and the left still light, so the filling runs clockwise from the
        // top.
        int eighths;
        int rightOfTop, leftOfTop; // red plus green: 0 dark, 510 light
    } cases[] = {{0, 510, 510}, {4, 0, 510}, {8, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eighths);
        const wxImage image = ui::GaugeCursorImage(c.eighths);
        EXPECT_EQ(image.GetWidth(), 32);
        EXPECT_EQ(grey(image, 25, 20), c.rightOfTop);
        EXPECT_EQ(grey(image, 18, 20), c.leftOfTop);
        EXPECT_EQ(grey(image, 0, 0), 0); // the arrow's tip
        EXPECT_TRUE(image.IsTransparent(31, 0));
    }
    ui::WxCursorService cursors;
    cursors.ShowNumbered(104);
    EXPECT_TRUE(wxIsBusy());
    // Going from one numbered cursor to the next must replace the busy state and not stack it,
    // since one Arrow has to end it.
    cursors.ShowNumbered(106);
    cursors.Show(fw::CursorShape::Arrow);
    EXPECT_FALSE(wxIsBusy());
}

TEST(WindowLayer, PostedCallsRunThroughThePump)
{
    int runs = 0;
    ui::Post([&] { ++runs; });
    // Post queues the call even though it comes from the same thread; it runs when the events are
    // dispatched.
    EXPECT_EQ(runs, 0);
    fw::DispatchPendingEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace

namespace {

// A box of the message service as the user sees it once it has come up.
struct ShownBox {
    wxRect place;
    wxString title;
};

// Shows a message box and returns where it stood and what its title was.
ShownBox ShowBox(void* owner, const std::wstring& caption)
{
    ShownBox shown;
    ui::ScopedModalAnswer answer([&](wxDialog& box) {
        // Queued before ShowModal, so it runs inside the box's own loop, when the box has its
        // final place. The place is read before EndModal, and the captured references stay good
        // because ShowModal does not return until then.
        box.CallAfter([&] {
            shown = {box.GetScreenRect(), box.GetTitle()};
            box.EndModal(wxID_OK);
        });
        return box.ShowModal();
    });
    ui::WxMessageService().Show({L"The file could not be read.", caption, fw::MB_OK | fw::MB_ICONWARNING, owner});
    return shown;
}

} // namespace

TEST(WindowLayer, MessageBoxesCentreOnTheirOwnerAndBearTheProgramsNameWithoutACaption)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(300, 200), wxSize(700, 500));
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    // Gives the desktop about 200 ms to place the frame; the centre below is taken from where it
    // really ended up.
    for (int i = 0; i < 20; ++i) {
        ui::RunPendingEvents();
        wxMilliSleep(10);
    }
    auto* button = new wxButton(frame, wxID_ANY, "control");
    const wxPoint centre = frame->GetScreenRect().GetPosition() + frame->GetSize() / 2;
    // The button's case shows that a box owned by a control centres on the window around it, not
    // on the control. With no owner the top window set above is used.
    const struct {
        const char* name;
        void* owner;
        std::wstring caption;
        wxString title;
    } cases[] = {
        {"owned, no caption", frame, L"", wxTheApp->GetAppDisplayName()},
        {"owned by a control", button, L"Vehicle data", "Vehicle data"},
        {"no owner: the main window", nullptr, L"", wxTheApp->GetAppDisplayName()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownBox box = ShowBox(c.owner, c.caption);
        EXPECT_FALSE(box.title.empty());
        EXPECT_EQ(box.title, c.title);
        const wxPoint boxCentre = box.place.GetPosition() + box.place.GetSize() / 2;
        // Two pixels of slack, as halving odd sizes rounds.
        EXPECT_NEAR(boxCentre.x, centre.x, 2);
        EXPECT_NEAR(boxCentre.y, centre.y, 2);
    }
    // Taken back before the frame goes, so that the application does not keep it as its top
    // window.
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    ui::RunPendingEvents();
}
