/*
 * Runs the input dialog and the host window with live controls and simulated user input. BarTool
 * notes in a log what reaches it, and Host puts it into a shown window, so a test can type, click
 * or drag and then compare the log, the bar, the surface's buffer and the controller. Paints
 * arrive later through the event loop, so tests that depend on one wait with WaitFor and compare
 * redraw counts. The selection and menu tests end the tool first, which leaves the pointer to the
 * viewport.
 */
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/KeyState.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "tavlin/DDXEdit.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "zeichna/tools/ui/DrawHostWindow.h"
#include "zeichna/tools/ui/DrawInputDlg.h"
#include "zeichna/tools/ui/DrawInputToolBar.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zeichna;

namespace {

// Waits for what the display server delivers later (paints); false when it
// never came.
bool WaitFor(const std::function<bool()>& arrived)
{
    // At most 300 rounds of 10 ms, about three seconds plus the time the events take. Events run
    // before the check, so something already pending is found without sleeping.
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// A tool with one length field on the bar; it notes what reaches it and
// draws a fixed line from (20, 30) to (60, 30) pixels as its feedback.
class BarTool : public DrawAction {
public:
    // The log is borrowed and must outlive the tool. The range makes 200 a refused entry, and the
    // 10 is what the bar proposes at the start.
    BarTool(DrawHandler* handler, std::vector<std::string>* log) : DrawAction(handler), m_log(log)
    {
        length.SetRange(0, 100);
        length.m_value = 10;
    }
    void InitInput(CDrawControlEdit* bar) override { bar->AddControl(&length); }
    // The bar is given the address of a member, so it has to let go of the field before the tool
    // is gone.
    void DoneInput(CDrawControlEdit* bar) override { bar->RemoveControl(&length); }
    void StartInput(CDrawControlEdit* bar) override { bar->SetInput(&length, L"Length", false); }
    // std::to_string writes six decimals, so 3.5 is noted as "3.500000".
    void NextInput(CDrawControlEdit*) override { m_log->push_back("NextInput " + std::to_string(length.m_value)); }
    bool KeyPressed(unsigned key, uint32_t modifiers) override
    {
        // Noted before the base class acts on the key, so a key that ends the tool is still in the
        // log.
        m_log->push_back("Key " + std::to_string(key));
        return DrawAction::KeyPressed(key, modifiers);
    }
    void MousePressed(POINT pt, const Tensa::Vector3f& pos, uint32_t modifiers) override
    {
        // World coordinates are cut to whole numbers, which keeps the expected text simple; the
        // modifiers follow as one decimal number.
        m_log->push_back("Press " + std::to_string(pt.x) + "," + std::to_string(pt.y) + " at " +
                         std::to_string(int(pos.x)) + "," + std::to_string(int(pos.y)) + " " +
                         std::to_string(modifiers));
    }
    void MouseMoved(POINT pt, const Tensa::Vector3f&, uint32_t) override
    {
        m_log->push_back("Move " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    }
    void LineFeedback(DrawContext& dc) override { dc.DrawLineT(20, 30, 60, 30); }
    // Lets a test claim that a first point is set without going through a real click.
    void SetStage(int32_t stage) { m_nStage = stage; }

    Tavlin::DDXDouble length{CDrawControlEdit::kControlId, Tavlin::DDXControl::Manual};

private:
    std::vector<std::string>* m_log;
};

// The controller first: it outlives the host window.
struct Host {
    Host()
    {
        // Created with new because wx windows delete themselves through Destroy.
        window = new DrawHostWindow(handler);
        // The viewport hands pointer events on only while there is a drawing.
        handler.SetDxfPointer(&draw);
        window->Show();
        tool = new BarTool(&handler, &log);
        // From here on the controller holds the tool; Host keeps just a plain pointer to it.
        handler.SetAction(tool, 3);
        ui::RunPendingEvents();
    }
    ~Host()
    {
        // Destroying a top-level window is deferred, so the events are run while the controller
        // that the window refers to still exists.
        window->Destroy();
        ui::RunPendingEvents();
        // Also reached when a test has already ended the tool. The tool must be gone before the
        // log it writes to, which is destroyed ahead of the controller.
        handler.EndAction();
        handler.SetDxfPointer(nullptr);
    }

    wxTextCtrl* Edit() const { return window->GetInputBar()->GetEdit(); }
    ui::DrawingSurface* Surface() const { return window->GetSurface(); }

    CDxfDraw draw;
    DrawHandler handler;
    DrawHostWindow* window = nullptr;
    // Not to be used after the tool has ended; the tests then ask the controller instead.
    BarTool* tool = nullptr;
    std::vector<std::string> log;
};

bool IsBlack(const gdi::BackBuffer& buffer, int x, int y)
{
    // The top byte of a pixel is no part of its colour and is masked off.
    return (buffer.GetPixels()->Row(y)[x] & 0xFFFFFF) == 0;
}

} // namespace

TEST(DrawInputDlg, OneIntegerFieldProposedAndChecked)
{
    KZVLib::KZVResourceHandler handler;
    handler.SetLangDir(KZVLib::CKZVWinApp::GetModulePath());
    handler.SetLangFile(L"eng64.dll");
    // Messages are recorded here instead of waiting for the user, so a refused entry does not
    // block the test.
    fw::ScopedRecordingMessages messages;
    auto* dialog = new CDrawInputDlg(188);
    Tavlin::DDXInt segments(CDrawInputDlg::kEditId, Tavlin::DDXControl::Manual);
    segments.SetRange(1, 100);
    segments.m_value = 10;
    dialog->AddControl(&segments);
    dialog->m_strLabel = L"Segments";
    dialog->Show();
    ui::RunPendingEvents();
    auto* edit = ui::FindControlAs<wxTextCtrl>(dialog, CDrawInputDlg::kEditId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "10");
    EXPECT_EQ(ui::FindControlAs<wxStaticText>(dialog, CDrawInputDlg::kLabelId)->GetLabel(), "Segments");

    wxWindow* ok = dialog->FindWindow(wxID_OK);
    // The two values next to the allowed range 1 to 100, one on either side; 100 itself is
    // accepted further down.
    for (const char* refused : {"0", "101"}) {
        SCOPED_TRACE(refused);
        ui::drive::TypeOver(edit, refused);
        ui::drive::Click(ok);
        EXPECT_TRUE(dialog->IsShown()) << "the dialog stays open";
    }
    // One message for each refused value.
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter an integer between 1 and 100.");
    ui::drive::TypeOver(edit, "100");
    ui::drive::Click(ok);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(segments.m_value, 100);
    dialog->Destroy();
}

TEST(DrawInputDlg, InitialTextIsTypedIntoTheFirstField)
{
    auto* dialog = new CDrawInputDlg(188);
    Tavlin::DDXInt segments(CDrawInputDlg::kEditId, Tavlin::DDXControl::Manual);
    segments.SetRange(1, 100);
    segments.m_value = 10;
    dialog->AddControl(&segments);
    // Takes the place of the proposed 10 and counts as typed: the caret stands behind it and the
    // field is marked as modified.
    dialog->m_strInitText = L"7";
    dialog->Show();
    ui::RunPendingEvents();
    auto* edit = ui::FindControlAs<wxTextCtrl>(dialog, CDrawInputDlg::kEditId);
    EXPECT_EQ(edit->GetValue(), "7");
    EXPECT_EQ(edit->GetInsertionPoint(), 1);
    EXPECT_TRUE(edit->IsModified());
    // Moves the field's text into the variable, which gives 7 instead of the 10 set above.
    EXPECT_TRUE(dialog->UpdateData(true));
    EXPECT_EQ(segments.m_value, 7);
    dialog->Destroy();
}

TEST(DrawHostWindow, TypingStartsAnEntryAndEnterHandsItToTheTool)
{
    Host h;
    EXPECT_EQ(h.Edit()->GetValue(), "10");
    EXPECT_EQ(h.window->GetInputBar()->GetLabelWindow()->GetLabel(), "Length:");

    // Typed into the drawing surface, not the bar: the character is passed on and replaces the
    // proposed 10.
    ui::drive::Type(h.Surface(), "3");
    EXPECT_EQ(h.Edit()->GetValue(), "3");
    EXPECT_EQ(h.Edit()->GetInsertionPoint(), 1) << "the caret after the typed character";
    EXPECT_TRUE(h.Edit()->IsModified());

    // Goes into the edit field itself and is appended at the caret, so "3" becomes "3.5".
    ui::drive::Type(h.Edit(), ".5");
    ui::drive::PressKey(h.Edit(), WXK_RETURN);
    EXPECT_EQ(h.log.back(), "NextInput 3.500000");
    EXPECT_EQ(h.tool->length.m_value, 3.5);

    // A refused value: the field tells the user and the tool hears nothing.
    fw::ScopedRecordingMessages messages;
    const size_t before = h.log.size();
    ui::drive::TypeOver(h.Edit(), "200");
    ui::drive::PressKey(h.Edit(), WXK_RETURN);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(h.log.size(), before);
}

TEST(DrawHostWindow, FirstClickIntoTheBarSelectsItsText)
{
    Host h;
    h.Surface()->SetFocus();
    // Focus elsewhere and an empty selection make sure that what is selected afterwards comes from
    // the click.
    h.Edit()->SetSelection(1, 1);
    ui::drive::MousePress(h.Edit(), wxPoint(4, 4));
    ui::drive::MouseRelease(h.Edit(), wxPoint(4, 4));
    long from = -1, to = -1;
    h.Edit()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // The whole proposal "10" is selected, from 0 to 2.
    EXPECT_EQ(to, 2);
}

TEST(DrawHostWindow, EscapeInTheBarEndsTheTool)
{
    Host h;
    ui::drive::TypeOver(h.Edit(), "12");
    ui::drive::PressKey(h.Edit(), WXK_ESCAPE);
    EXPECT_EQ(h.handler.GetAction(), nullptr);
    EXPECT_EQ(h.Edit()->GetValue(), "");
    EXPECT_EQ(h.window->GetInputBar()->GetLabelWindow()->GetLabel(), "");
    // The label and text are cleared at once, but the field is disabled later, so this has to
    // wait.
    EXPECT_TRUE(WaitFor([&] { return !h.Edit()->IsEnabled(); })) << "no entries without a tool";
}

TEST(DrawHostWindow, KeysReachTheToolAsVirtualKeys)
{
    Host h;
    ui::drive::PressKey(h.Surface(), WXK_NUMPAD5);
    ui::drive::PressKey(h.Surface(), 'Q');
    // The keypad 5 arrives as VK_NUMPAD5, 0x65 or 101, and Q as its letter code 0x51 or 81.
    EXPECT_EQ(h.log, (std::vector<std::string>{"Key 101", "Key 81"}));
    ui::drive::PressKey(h.Surface(), WXK_ESCAPE);
    EXPECT_EQ(h.handler.GetAction(), nullptr);
}

TEST(DrawHostWindow, PointerEventsReachTheToolWithWorldPoints)
{
    Host h;
    fw::ScopedKeyState keys;
    keys.keys.Press(fw::VK_LSHIFT);
    // The window starts with one world unit per pixel and y upwards, so pixel (50, 60) is the
    // world point (50, height - 60).
    const int height = h.Surface()->GetClientSize().y;
    ui::drive::MouseMove(h.Surface(), wxPoint(5, 5));
    EXPECT_TRUE(h.log.empty()) << "no moves before the first point";
    ui::drive::MousePress(h.Surface(), wxPoint(50, 60));
    EXPECT_EQ(h.log.back(), "Press 50,60 at 50," + std::to_string(height - 60) + " 4097");
    EXPECT_EQ(h.handler.GetActiveViewport(), &h.window->GetViewport());
    EXPECT_EQ(h.window->GetViewport().GetBasePoint().y, float(height - 60)) << "the press is the base point";
    // Moves are held back at stage 0, as checked above; with stage 1 the next one gets through.
    h.tool->SetStage(1);
    ui::drive::MouseMove(h.Surface(), wxPoint(70, 80), ui::drive::LeftButton);
    EXPECT_EQ(h.log.back(), "Move 70,80");
    ui::drive::MouseRelease(h.Surface(), wxPoint(70, 80));
    // A right click ends the tool.
    ui::drive::MousePress(h.Surface(), wxPoint(10, 10), ui::drive::RightButton);
    EXPECT_EQ(h.log.back(), "Press 10,10 at 10," + std::to_string(height - 10) + " 16384");
    ui::drive::MouseRelease(h.Surface(), wxPoint(10, 10), ui::drive::RightButton);
    EXPECT_EQ(h.handler.GetAction(), nullptr);
}

TEST(DrawHostWindow, FeedbackShowsAtOnceAndSurvivesARepaint)
{
    Host h;
    // No pointer event has made this viewport the active one yet, so it is set by hand.
    h.handler.SetActiveViewport(&h.window->GetViewport());
    ASSERT_TRUE(WaitFor([&] { return h.Surface()->GetRedrawCount() > 0; })) << "no first paint";
    // Counted after the first paint, so a later rise can only come from a further redraw.
    const int redraws = h.Surface()->GetRedrawCount();
    h.tool->Show();
    const gdi::BackBuffer& buffer = h.Surface()->Buffer();
    EXPECT_TRUE(IsBlack(buffer, 20, 30));
    EXPECT_TRUE(IsBlack(buffer, 59, 30));
    // The line's end pixel is not drawn: x runs from 20 to 59.
    EXPECT_FALSE(IsBlack(buffer, 60, 30));
    const RECT shown = h.Surface()->GetLastShownArea();
    EXPECT_EQ(shown.left, 20);
    EXPECT_EQ(shown.top, 30);
    // Right and bottom lie just outside the area, so 20 to 60 and 30 to 31 cover 40 by 1 pixels,
    // exactly the line.
    EXPECT_EQ(shown.right, 60);
    EXPECT_EQ(shown.bottom, 31);

    // Paints without an invalidation show the buffer as it is.
    h.Surface()->Refresh(false);
    h.Surface()->Update();
    ui::RunPendingEvents();
    EXPECT_EQ(h.Surface()->GetRedrawCount(), redraws);

    // After an invalidation the picture is made again, and the tool, still
    // shown, draws its feedback once more.
    h.window->GetViewport().Redraw(false);
    ASSERT_TRUE(WaitFor([&] { return h.Surface()->GetRedrawCount() > redraws; }));
    EXPECT_TRUE(IsBlack(h.Surface()->Buffer(), 40, 30));
    EXPECT_TRUE(h.tool->IsVisible());
    // Hiding changes the buffer directly; no repaint is awaited before the next check.
    h.tool->Hide();
    EXPECT_FALSE(IsBlack(h.Surface()->Buffer(), 40, 30));
}

TEST(DrawHostWindow, OptionButtonsComeAndGoOneAtATime)
{
    Host h;
    DrawInputToolBar* bar = h.window->GetInputBar();
    CDrawControlEdit& control = bar->GetDrawControl();
    control.AddOptionButton(26, L"Close", true);
    control.AddOptionButton(27, L"Undo", false);
    // An id outside the bar's range is ignored and gets no button.
    control.AddOptionButton(40, L"Out of range", false);
    ASSERT_NE(bar->FindTool(26), nullptr);
    // The last argument of AddOptionButton chooses between a button that stays pressed and a plain
    // one.
    EXPECT_EQ(bar->FindTool(26)->GetKind(), wxITEM_CHECK);
    EXPECT_EQ(bar->FindTool(27)->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(bar->FindTool(40), nullptr);
    control.SetOptionChecked(26, true);
    EXPECT_TRUE(bar->GetToolToggled(26));
    control.RemoveOptionButton(26);
    EXPECT_EQ(bar->FindTool(26), nullptr);
    EXPECT_NE(bar->FindTool(27), nullptr);
    control.RemoveOptionButton(27);
}

TEST(DrawHostWindow, AHiddenOptionButtonComesBackAtItsPlaceWithItsState)
{
    Host h;
    DrawInputToolBar* bar = h.window->GetInputBar();
    CDrawControlEdit& control = bar->GetDrawControl();
    control.AddOptionButton(29, L"Line", false);
    control.AddOptionButton(30, L"Arc", true);
    control.AddOptionButton(31, L"Radius", false);
    // Checked before it is hidden, so that the state has to survive without a button on the bar.
    control.SetOptionChecked(30, true);
    control.ShowOptionButton(30, false);
    EXPECT_EQ(bar->FindTool(30), nullptr);
    EXPECT_LT(bar->GetToolPos(29), bar->GetToolPos(31));
    control.ShowOptionButton(30, true);
    ASSERT_NE(bar->FindTool(30), nullptr);
    // The button returns between its old neighbours instead of being appended at the end.
    EXPECT_LT(bar->GetToolPos(29), bar->GetToolPos(30));
    EXPECT_LT(bar->GetToolPos(30), bar->GetToolPos(31));
    EXPECT_TRUE(bar->GetToolToggled(30));
    control.RemoveOptionButton(30);
    // Removing forgets the option altogether, so showing it afterwards brings nothing back.
    control.ShowOptionButton(30, true);
    EXPECT_EQ(bar->FindTool(30), nullptr);
}

TEST(DrawHostWindow, ABarDestroyedFirstLeavesTheControllerWithoutOne)
{
    // Outlives the bar on purpose: the bar has to detach itself from the controller when it goes.
    DrawHandler handler;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new DrawInputToolBar(frame);
    handler.SetInputBar(bar, &bar->GetDrawControl());
    std::vector<std::string> log;
    handler.SetAction(new BarTool(&handler, &log), 3);
    // A child window is deleted at once, so the controller can be checked without running events.
    bar->Destroy();
    EXPECT_EQ(handler.GetDrawInput(), nullptr);
    // Starting an entry and ending the tool must both cope without a bar.
    handler.BeginInput('1');
    handler.EndAction();
    frame->Destroy();
    ui::RunPendingEvents();
}

TEST(DrawHostWindow, RightwardDragSelectsWhatIsInsideAndShowsItsGrips)
{
    Host h;
    // Without a tool, a drag on the surface selects.
    h.handler.EndAction();
    h.window->SetWorld(fRect(0, 100, 100, 0));
    // Pixels of a world point.
    auto px = [&](float x, float y) {
        POINT p;
        h.window->GetDrawContext().MapPoint(Tensa::Vector2f(x, y), p);
        return wxPoint(p.x, p.y);
    };
    // The test's own references keep both lines valid for the checks below.
    util::ref_ptr<CDxfLine> inside, crossing;
    {
        // The band covers x 25 to 50 and y 55 to 80. The first line, x 30 to 40 at y 70, lies
        // inside; the second, x 35 to 80 at y 60, leaves it at x 50.
        const Tensa::Vector3f a[2] = {{30, 70, 0}, {40, 70, 0}};
        const Tensa::Vector3f b[2] = {{35, 60, 0}, {80, 60, 0}};
        inside = new CDxfLine(a, 2, false);
        crossing = new CDxfLine(b, 2, false);
        h.draw.AddEntityImpl(inside.get(), false);
        h.draw.AddEntityImpl(crossing.get(), false);
    }
    // The paint of the window's first showing may already have counted.
    const int shown = h.Surface()->GetRedrawCount();
    h.window->GetViewport().Redraw(true);
    ASSERT_TRUE(WaitFor([&] { return h.Surface()->GetRedrawCount() > shown; }));
    ui::RunPendingEvents();

    const wxPoint from = px(25, 80), to = px(50, 55);
    ui::drive::MousePress(h.Surface(), from);
    ui::drive::MouseMove(h.Surface(), to, ui::drive::LeftButton);
    // The band is on the screen while dragged; no repaint was needed for it.
    int band = 0;
    // Looks along the band's top edge, leaving out two pixels at both ends to stay off the
    // corners.
    for (int x = from.x + 2; x < to.x - 2; ++x) band += IsBlack(h.Surface()->Buffer(), x, from.y);
    EXPECT_GT(band, 0);
    const int redraws = h.Surface()->GetRedrawCount();
    ui::drive::MouseRelease(h.Surface(), to);
    EXPECT_TRUE(inside->IsSelected());
    EXPECT_FALSE(crossing->IsSelected());
    // The selection is drawn by a later paint, so the buffer is read after the count has risen.
    ASSERT_TRUE(WaitFor([&] { return h.Surface()->GetRedrawCount() > redraws; }));
    ui::RunPendingEvents();

    // No trace of the band's top edge; the grips of the selected line drawn.
    const gdi::BackBuffer& buffer = h.Surface()->Buffer();
    int dark = 0;
    // Stricter than the search for the band above: anything that is not pure white counts as a
    // trace.
    for (int x = from.x + 2; x < to.x - 2; ++x) dark += (buffer.GetPixels()->Row(from.y)[x] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(dark, 0);
    EXPECT_EQ(h.window->GetViewport().GetGrips().Size(), 3u);
    const wxPoint grip = px(30, 70);
    // The grip is a hollow square: 4 pixels from its centre in both directions something is drawn,
    // 2 pixels from it the ground is still white.
    EXPECT_NE(buffer.GetPixels()->Row(grip.y - 4)[grip.x - 4] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(buffer.GetPixels()->Row(grip.y - 2)[grip.x - 2] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DrawHostWindow, RightClickOnTheSelectedLineOffersItsMenuAndRoutesTheChoice)
{
    test_support::TempFolder dir;
    // A small menu with one entry. The language file is asked for as M.dll, but its texts are read
    // from M.lng beside it.
    dir.Write("lang/M.lng", "menu\t109\npopup\tLine\nitem\t4242\tFirst\nend\nend\n");
    KZVLib::KZVResourceHandler lang;
    lang.SetLangDir(dir.Wide("lang") + L"/");
    ASSERT_EQ(lang.SetLangFile(L"M.dll"), 1);
    std::vector<int> routed;
    // Its address serves as the key under which the handler is registered and later removed.
    int owner = 0;
    ui::CommandRouter::Instance().Add(
        4242, [&](int id) { routed.push_back(id); }, &owner);

    Host h;
    h.handler.EndAction();
    h.window->SetWorld(fRect(0, 100, 100, 0));
    const Tensa::Vector3f a[2] = {{30, 70, 0}, {40, 70, 0}};
    util::ref_ptr<CDxfLine> line(new CDxfLine(a, 2, false));
    // Added as selected, so the right click meets a selected line.
    h.draw.AddEntityImpl(line.get(), true);
    POINT p;
    // The middle of the line, x from 30 to 40.
    h.window->GetDrawContext().MapPoint(Tensa::Vector2f(35, 70), p);
    ui::RunPendingEvents();

    // The menu is modal: the user picks its first entry while it is open.
    h.window->CallAfter([] {
        wxUIActionSimulator sim;
        // Down moves to the first entry and Return picks it.
        sim.Char(WXK_DOWN);
        sim.Char(WXK_RETURN);
    });
    ui::drive::MousePress(h.Surface(), wxPoint(p.x, p.y), ui::drive::RightButton);
    ui::drive::MouseRelease(h.Surface(), wxPoint(p.x, p.y), ui::drive::RightButton);
    // The choice may be delivered after the click returns. The comparison below also fails if it
    // arrives twice.
    WaitFor([&] { return !routed.empty(); });
    EXPECT_EQ(routed, std::vector<int>{4242});
    // The router outlives this test, while the handler refers to a local vector, so it must be
    // removed here.
    ui::CommandRouter::Instance().Remove(&owner);
}
