/*
 * Drives real diagram windows from their commands, mouse and keys to the painted pixels. The
 * DiaWindows fixture installs the window factory on a main frame; NewWindow on a list then makes a
 * CDiaWindow with a DiaWindowFrame, which FrameOf finds through the DiagramWnd tool slot. Tests
 * fill the curves, wait with PollUntil until the canvas is painted, and check the diagram's
 * fields, the menu state or the count of inked pixels. Services set for a test, such as the
 * clipboard, the multibody source or the printing link, are program-wide pointers to locals and
 * are taken back before the test ends.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/windows/diagrams/DiaOffsetDlg.h"
#include "program/windows/diagrams/DiaWindowFrame.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/frame/PrintPreview.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/ui/TextStyleDlg.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/propui/ui/LineStyleDlg.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandlerDialogs.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"
#include "zeichna/tools/Viewport.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/ui/Polling.h"

#include <wx/accel.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test_support::Drain;
using test_support::PollUntil;

// Searches the tool slot rather than a list of diagrams, so null also tells that the frame has
// left the slot. The cast to DiaWindowFrame passes over tools of another kind.
DiaWindowFrame* FrameOf(const CDiaWindow* diagram)
{
    for (ToolWindow* tool : ToolWindows().All(ToolSlot::DiagramWnd)) {
        auto* frame = dynamic_cast<DiaWindowFrame*>(static_cast<wxWindow*>(tool->NativeWindow()));
        if (frame && frame->Diagram() == diagram) return frame;
    }
    return nullptr;
}

// Pixels of the canvas that are not white.
int InkedPixels(const DiaWindowFrame& frame)
{
    const gdi::Bitmap* pixels = frame.GetCanvas()->Buffer().GetPixels();
    // Before the first paint there may be no pixels; 0 then makes Painted go on waiting.
    if (!pixels) return 0;
    int n = 0;
    for (int32_t y = 0; y < pixels->Height(); ++y)
        for (int32_t x = 0; x < pixels->Width(); ++x) n += (pixels->Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// The canvas painted at its present size.
bool Painted(const DiaWindowFrame& frame)
{
    // The diagram's m_ClientRect must match the canvas, otherwise a picture painted at the
    // previous size would pass. The ink test rules out a canvas that is still blank.
    return PollUntil([&frame] {
        const wxSize size = frame.GetCanvas()->GetClientSize();
        const CDiaWindow* d = frame.Diagram();
        return d && size.x > 0 && d->m_ClientRect.right == size.x && d->m_ClientRect.bottom == size.y &&
               InkedPixels(frame) > 0;
    });
}

// The frame at the size asked for, and painted at it.
bool SizedAndPainted(DiaWindowFrame& frame, const wxSize& size)
{
    frame.SetSize(size);
    // A window system may carry out a resize later than SetSize returns, so the size is awaited
    // first and the paint after it.
    return PollUntil([&frame, size] { return frame.GetSize() == size; }) && Painted(frame);
}

// A main window with a plan-view stand-in, the factory installed and a list
// of its own.
class DiaWindows : public AppTest {
protected:
    DiaWindows()
    {
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(800, 600));
        plan = new wxPanel(main, wxID_ANY);
        main->Show();
        // The view pointer is program-wide: it is kept here and put back in the destructor, before
        // the main frame takes the plan panel down with it.
        m_savedView = g_hwndView;
        g_hwndView = plan;
        InstallDiaWindows(main);
        Drain();
    }
    ~DiaWindows() override
    {
        RemoveDiaWindows();
        while (!list.m_Windows.empty()) list.Unlink(list.m_Windows.back().get());
        g_hwndView = m_savedView;
        main->Destroy();
        Drain();
    }

    // Two imported curves over 0 ... 10 s.
    static void Fill(CDiaWindow& d)
    {
        // Marked as imported, the curves need no vehicles behind them. They rise to 10 and 20 at x
        // = 10, and FitRange comes last because it needs the values and the count. Tests rely on
        // the x range 0 to 10 it leaves.
        d.m_bImported = 1;
        d.m_XCurves.assign(2, CDiaCurve{});
        d.m_YCurves.assign(2, CDiaCurve{});
        for (int i = 0; i <= 100; ++i)
            for (int c = 0; c < 2; ++c) {
                d.m_XCurves[c].AddValue(i * 0.1);
                d.m_YCurves[c].AddValue((c + 1) * i * 0.1);
            }
        d.m_nCurves = 2;
        d.FitRange();
    }

    CDiaWindowList list;
    wxFrame* main = nullptr;
    wxPanel* plan = nullptr;
    void* m_savedView = nullptr;
};

TEST_F(DiaWindows, OpensPaintsAndHidesOnClose)
{
    CDiaWindow* d = list.NewWindow(kShowHide);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsShown());

    // The menu bar is menu 103 with the type checked; the title its text.
    ASSERT_NE(frame->GetCommandBars(), nullptr);
    ASSERT_NE(frame->GetCommandBars()->FindControl(7010), nullptr);
    // Commands 340 and 341 are diagram types. A new window has 341 checked, and choosing 340 moves
    // the check mark and changes the title.
    EXPECT_EQ(frame->GetMenuCheck(341), 1);
    EXPECT_EQ(frame->GetMenuCheck(340), 0);
    EXPECT_EQ(DiaMenuText(340), L"Way");
    EXPECT_TRUE(frame->OnCommandId(340));
    EXPECT_EQ(frame->GetMenuCheck(340), 1);
    EXPECT_TRUE(frame->GetTitle().EndsWith("Way")) << frame->GetTitle();
    EXPECT_TRUE(frame->OnCommandId(341));

    d->m_pView->Show(kShow);
    Fill(*d);
    frame->GetCanvas()->Refresh();
    ASSERT_TRUE(Painted(*frame));
    // The count of the plain picture is the reference for the cursor below. Press and release are
    // followed by a count without any polling, so the canvas has to be up to date when each of
    // them returns.
    const int inked = InkedPixels(*frame);
    EXPECT_GT(inked, 100);

    // The cursor drawn and taken away again leaves the picture as it was.
    const wxSize size = frame->GetCanvas()->GetClientSize();
    const wxPoint middle(size.x / 2, size.y / 2);
    ui::drive::MousePress(frame->GetCanvas(), middle);
    EXPECT_NE(InkedPixels(*frame), inked);
    EXPECT_FALSE(frame->GetStatusBar()->GetStatusText(0).empty());
    ui::drive::MouseRelease(frame->GetCanvas(), middle);
    EXPECT_EQ(InkedPixels(*frame), inked);

    // Closing only hides: the frame is still found for its diagram afterwards. The placement must
    // have been written by then; had nothing been stored, GetString would hand back its default "0
    // 0 0 0".
    frame->Close();
    PollUntil([frame] { return !frame->IsShown(); });
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(FrameOf(d), frame);
    EXPECT_NE(profile.GetString(L"PARAMETERS", L"DIAWND", L"0 0 0 0"), L"0 0 0 0");
}

TEST_F(DiaWindows, PrintButtonsNameTheWindowAndPostTheFramesCommands)
{
    std::vector<int> routed;
    // Only the address of owner matters. It is the key under which Remove takes both handlers out
    // again, which has to happen before routed goes out of scope.
    const int owner = 0;
    for (const int id : {32780, 32781})
        ui::CommandRouter::Instance().Add(
            id, [&routed](int command) { routed.push_back(command); }, &owner);
    CDiaWindow* first = list.NewWindow(kShow);
    CDiaWindow* second = list.NewWindow(kShow);
    ASSERT_NE(second, nullptr);
    // Each command names its own window as the one to print before its routed id goes out, so
    // after both g_pDiaPrintWnd is the second. Unlinking that window must clear the pointer, or
    // printing would reach a window that is gone.
    FrameOf(first)->OnCommandId(DiaWindowFrame::ID_PRINT);
    FrameOf(second)->OnCommandId(DiaWindowFrame::ID_PREVIEW);
    // Nothing is routed before the command has returned.
    EXPECT_TRUE(routed.empty());
    PollUntil([&routed] { return routed.size() >= 2; });
    EXPECT_EQ(routed, (std::vector<int>{32780, 32781}));
    EXPECT_EQ(g_pDiaPrintWnd, second);
    list.Unlink(second);
    EXPECT_EQ(g_pDiaPrintWnd, nullptr);
    ui::CommandRouter::Instance().Remove(&owner);
}

TEST_F(DiaWindows, FirstPlacementTakesTheLowerPlanView)
{
    // A stored rectangle is kept when its top-left or its bottom-right corner lies in the plan
    // view. The plan starts at y = 100, so "0 0 0 0" has both corners outside and yields the
    // default, as does text that cannot be read as numbers. For "-50 50 400 500" the corner (400,
    // 500) is enough.
    const RECT plan{0, 100, 1000, 900};
    struct Case {
        const wchar_t* stored;
        RECT expected;
    } cases[] = {
        {L"0 0 0 0", {0, 320, 1000, 900}},          {L"10 200 500 600", {10, 200, 500, 600}}, // top-left inside
        {L"-50 50 400 500", {-50, 50, 400, 500}},                                             // bottom-right inside
        {L"-50 50 2000 1000", {0, 320, 1000, 900}},                                           // neither corner inside
        {L"garbage", {0, 320, 1000, 900}},
    };
    for (const Case& c : cases) {
        const RECT r = DiaFirstPlacement(c.stored, plan);
        EXPECT_EQ(r.left, c.expected.left) << c.stored;
        EXPECT_EQ(r.top, c.expected.top) << c.stored;
        EXPECT_EQ(r.right, c.expected.right) << c.stored;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.stored;
    }
}

TEST_F(DiaWindows, ZoomScrollAndTextSize)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    ASSERT_NE(frame, nullptr);
    Drain();
    // Puts back the range 0 to 10 with automatic x before each step, since zooming and scrolling
    // change the range they start from.
    auto setRange = [d] {
        d->m_Range.left = 0;
        d->m_Range.right = 10;
        d->m_bAutoX = 1;
    };

    setRange();
    // One wheel notch changes the width by 5 %: 10 becomes 9.5 or 10.5. Zooming by hand also ends
    // the automatic x range, which would otherwise undo it at the next fit.
    ui::drive::Wheel(frame->GetCanvas(), 120);
    EXPECT_NEAR(d->m_Range.right, 9.5, 1e-5);
    EXPECT_EQ(d->m_bAutoX, 0);
    setRange();
    ui::drive::Wheel(frame->GetCanvas(), -120);
    EXPECT_NEAR(d->m_Range.right, 10.5, 1e-5);

    setRange();
    // The position is in percent of the width: 10 % of 10 moves both ends by 1. The scroll bar
    // counts from 0, so its thumb stands 100 higher than the position, and 500 is held at 100.
    frame->ScrollTo(10);
    EXPECT_NEAR(d->m_Range.left, 1, 1e-5);
    EXPECT_NEAR(d->m_Range.right, 11, 1e-5);
    EXPECT_EQ(frame->GetScrollBar()->GetThumbPosition() - 100, 10);
    frame->ScrollTo(500);
    EXPECT_EQ(frame->GetScrollBar()->GetThumbPosition() - 100, 100);

    setRange();
    // The command zooms in a larger step than the wheel, from 10 to 8.
    EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_ZOOM_IN));
    EXPECT_NEAR(d->m_Range.right, 8, 1e-5);

    // 8 is the smallest size: a further step down leaves it, a step up gives 9 and stores it in
    // the profile.
    DiaFontSize() = 8;
    frame->OnCommandId(DiaWindowFrame::ID_FONT_SMALLER);
    EXPECT_EQ(DiaFontSize(), 8);
    frame->OnCommandId(DiaWindowFrame::ID_FONT_LARGER);
    EXPECT_EQ(DiaFontSize(), 9);
    EXPECT_EQ(profile.GetInt(L"DIAGRAMS", L"FONTSIZE", 0), 9);

    // The grid setting is shared by the program, so the test works from whatever it finds and puts
    // it back.
    const int grid = DiaGrid();
    frame->OnCommandId(DiaWindowFrame::ID_GRID);
    EXPECT_EQ(frame->GetMenuCheck(DiaWindowFrame::ID_GRID), grid ? 0 : 1);
    DiaGrid() = grid;
}

TEST_F(DiaWindows, WindowCommandsAndTheToolSlot)
{
    CDiaWindow* first = list.NewWindow(kShow);
    ASSERT_NE(first, nullptr);
    DiaWindowFrame* frame = FrameOf(first);
    ASSERT_NE(frame, nullptr);
    // One window: it cannot be closed.
    EXPECT_FALSE(frame->OnCommandId(DiaWindowFrame::ID_CLOSE));
    EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_NEW));
    // Two windows after ID_NEW; with the third from NewWindow, tiling gives each a third of the
    // plan view's height, in whole pixels.
    ASSERT_EQ(list.GetCount(0), 2);
    list.NewWindow(kShow);
    Drain();

    frame->OnCommandId(DiaWindowFrame::ID_TILE_HORZ);
    const int planHeight = plan->GetClientSize().y;
    // The poll only waits for the sizes to arrive; the checks after it then name the size that is
    // wrong if the time ran out.
    PollUntil([&] {
        for (const auto& w : list.m_Windows)
            if (FrameOf(w.get())->GetSize().y != planHeight / 3) return false;
        return true;
    });
    for (const auto& w : list.m_Windows) EXPECT_EQ(FrameOf(w.get())->GetSize().y, planHeight / 3);

    // Cascading from the first gives the others its size.
    frame->SetSize(wxSize(400, 250));
    frame->OnCommandId(DiaWindowFrame::ID_CASCADE);
    PollUntil([&] {
        for (const auto& w : list.m_Windows)
            if (FrameOf(w.get())->GetSize() != wxSize(400, 250)) return false;
        return true;
    });
    for (const auto& w : list.m_Windows) EXPECT_EQ(FrameOf(w.get())->GetSize(), wxSize(400, 250));

    // An update through the slot rebuilds the curves: without vehicles none.
    Fill(*first);
    // Fill marks the curves as imported. With the mark gone, the update builds them from the
    // vehicles, and there are none.
    first->m_bImported = 0;
    for (ToolWindow* tool : ToolWindows().All(ToolSlot::DiagramWnd))
        if (tool->NativeWindow() == frame) tool->Update();
    EXPECT_EQ(first->m_nCurves, 0);

    frame->OnCommandId(DiaWindowFrame::ID_HIDE_ALL);
    for (const auto& w : list.m_Windows) EXPECT_FALSE(FrameOf(w.get())->IsShown());

    // With three windows the close is accepted. The frame goes away later, from the event loop, so
    // from here on first serves only as an address to search for and frame is not touched.
    EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_CLOSE));
    PollUntil([first] { return FrameOf(first) == nullptr; });
    EXPECT_EQ(list.GetCount(0), 2);
    EXPECT_EQ(FrameOf(first), nullptr);
    EXPECT_EQ(ToolWindows().All(ToolSlot::DiagramWnd).size(), 2u);
}

TEST_F(DiaWindows, ShiftDragOfASpeedCurveShiftsTheVehiclesTime)
{
    CCar& car = g_Cars[0];
    g_nCars = 1;
    // The offset is read back in seconds, so the car's diagram factors are set to 1 to keep them
    // out of the result.
    for (double& m : car.m_dDiaMirror) m = 1;
    car.m_dTimeOffset = 0;
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    ASSERT_NE(frame, nullptr);
    // Large enough that the press above the curve is off it, wherever an
    // earlier test left the first placement.
    frame->SetSize(0, 0, 800, 600);
    Drain();
    d->m_XCurves.assign(1, CDiaCurve{});
    d->m_YCurves.assign(1, CDiaCurve{});
    for (int i = 0; i <= 100; ++i) d->m_XCurves[0].AddValue(i * 0.1), d->m_YCurves[0].AddValue(5);
    d->m_nCurves = 1;
    d->m_bAutoX = d->m_bAutoY = 0;
    // The y value 10 is at the top and 0 at the bottom. With both automatic ranges off, the curve
    // at y = 5 stays in the middle and the points below can be worked out from fixed limits.
    d->m_Range = Zeichna::fRect(0, 10, 10, 0);
    frame->Redraw();
    ASSERT_TRUE(Painted(*frame));
    // Sets the mapping for the present size, without which at() would turn values into wrong
    // pixels.
    d->SetupMapping();
    const Zeichna::WVT& wvt = d->m_pDraw->GetWVT();
    // Turns diagram values into canvas pixels, rounded to the nearest by adding 0.5.
    auto at = [&wvt](float x, float y) {
        return wxPoint(static_cast<int>(wvt.LogToDevX(x) + 0.5f), static_cast<int>(wvt.LogToDevY(y) + 0.5f));
    };
    wxWindow* canvas = frame->GetCanvas();

    // Nothing under the press: nothing moves.
    ui::drive::MousePress(canvas, at(2, 9), ui::drive::LeftButton, wxMOD_SHIFT);
    ui::drive::MouseMove(canvas, at(3.5f, 9), ui::drive::LeftButton, wxMOD_SHIFT);
    ui::drive::MouseRelease(canvas, at(3.5f, 9), ui::drive::LeftButton, wxMOD_SHIFT);
    EXPECT_EQ(car.m_dTimeOffset, 0);

    // One pixel in x is this many seconds.
    const double pixel = 1.0 / std::fabs(wvt.LogToDevDX(1));
    // The drag runs along the curve from 2 s to 3.5 s, so the vehicle's offset has to grow by 1.5
    // s. Both ends are rounded to whole pixels, hence the tolerance of two of them.
    ui::drive::MousePress(canvas, at(2, 5), ui::drive::LeftButton, wxMOD_SHIFT);
    ui::drive::MouseMove(canvas, at(3.5f, 5), ui::drive::LeftButton, wxMOD_SHIFT);
    EXPECT_NE(frame->GetStatusBar()->GetStatusText(0).Find("d/t-off: 1.5"), wxNOT_FOUND)
        << frame->GetStatusBar()->GetStatusText(0);
    ui::drive::MouseRelease(canvas, at(3.5f, 5), ui::drive::LeftButton, wxMOD_SHIFT);
    EXPECT_NEAR(car.m_dTimeOffset, 1.5, 2 * pixel);
    EXPECT_EQ(d->m_bDragging, 0);

    // Imported curves: the offset mode is off and cannot be had.
    frame->OnCommandId(DiaWindowFrame::ID_OFFSET_MODE);
    EXPECT_EQ(d->m_bOffsetMode, 1);
    d->m_bImported = 1;
    // The redraw is what ends the mode: it finds the imported curves, clears m_bOffsetMode and
    // disables the menu entry.
    frame->Redraw();
    EXPECT_EQ(d->m_bOffsetMode, 0);
    EXPECT_FALSE(frame->OnCommandId(DiaWindowFrame::ID_OFFSET_MODE));
    EXPECT_EQ(frame->GetMenuState(DiaWindowFrame::ID_OFFSET_MODE) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);
    g_nCars = 0;
}

TEST_F(DiaWindows, PrintedPagesDrawEveryDiagramAndThePreviewScrollsTheAsker)
{
    // The printing link before the diagrams keeps the recorder's picture.
    struct Recorder : PrintPictureLink {
        void DrawRecorder(CDC*, const RECT&) override { ++drawn; }
        int drawn = 0;
    } recorder;
    // The fixture has already installed the diagrams. They are taken out and installed again so
    // that they find the recorder as the link set before them, pass DrawRecorder on to it and put
    // it back when removed.
    RemoveDiaWindows();
    SetPrintPictureLink(&recorder);
    InstallDiaWindows(main);
    // Earlier tests of the program may leave diagrams in the program's list.
    while (!g_DiaWindows.m_Windows.empty()) g_DiaWindows.Unlink(g_DiaWindows.m_Windows.back().get());

    // Printing draws the windows of the program's own list, so these two go there and not into the
    // fixture's list.
    CDiaWindow* first = g_DiaWindows.NewWindow(kShow);
    CDiaWindow* second = g_DiaWindows.NewWindow(kShow);
    ASSERT_NE(second, nullptr);
    Fill(*first), Fill(*second);
    PrintPictureLink& link = ThePrintPictureLink();
    EXPECT_EQ(link.DiagramCount(), 2);
    gdi::RasterDevice page(300, 200);
    CDC dc;
    dc.Attach(&page);
    dc.FillSolidRect(RECT{0, 0, 300, 200}, 0xFFFFFF);
    auto inked = [&dc] {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) n += (dc.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    // The index counts from 0, so 2 is past the two windows and must leave the page white.
    link.DrawDiagram(2, &dc, RECT{0, 50, 300, 200}); // no third window
    EXPECT_EQ(inked(), 0);
    link.DrawDiagram(1, &dc, RECT{0, 50, 300, 200});
    EXPECT_GT(inked(), 100);
    // The device context lets go of the page here; both are locals of this test.
    dc.Detach();
    link.DrawRecorder(nullptr, RECT{});
    EXPECT_EQ(recorder.drawn, 1);

    // The preview's drag scrolls the window that asked for the preview.
    FrameOf(second)->OnCommandId(DiaWindowFrame::ID_PREVIEW);
    PrintDiagramLink* preview = GetPrintDiagramLink();
    ASSERT_NE(preview, nullptr);
    EXPECT_DOUBLE_EQ(preview->DataRangeWidth(), 10);
    // Ten percent of the width 10 is one second, so second moves from 0 to -1, while first, which
    // did not ask for the preview, stays at 0.
    preview->SetScrollPosition(preview->ScrollPosition() - 10);
    EXPECT_EQ(FrameOf(second)->GetScrollPos(), -10);
    EXPECT_FLOAT_EQ(second->m_Range.left, -1);
    EXPECT_FLOAT_EQ(first->m_Range.left, 0);
    Drain();

    while (!g_DiaWindows.m_Windows.empty()) g_DiaWindows.Unlink(g_DiaWindows.m_Windows.back().get());
    RemoveDiaWindows();
    EXPECT_EQ(&ThePrintPictureLink(), &recorder);
    EXPECT_EQ(GetPrintDiagramLink(), nullptr);
    // The recorder is a local, so the link is cleared before it dies. Installing again gives the
    // fixture's destructor something to remove.
    SetPrintPictureLink(nullptr);
    InstallDiaWindows(main);
}

TEST_F(DiaWindows, TimeMarkerOfAVideoFrameIsPaintedAtOnceAndTakenAway)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    Fill(*d);
    ASSERT_TRUE(SizedAndPainted(*frame, wxSize(500, 400)));
    const int plain = InkedPixels(*frame);
    // A video frame is grabbed right after the call, so the marker has to be in the pixels at
    // once; there is no polling here. 5 is the middle of the range 0 to 10.
    frame->ShowTimeMarker(true, 5);
    EXPECT_GT(InkedPixels(*frame), plain);
    EXPECT_EQ(d->m_bMarker, 1);
    frame->ShowTimeMarker(false, 5);
    EXPECT_EQ(InkedPixels(*frame), plain);
}

TEST_F(DiaWindows, MultibodyTypesNeedABodyAndCtrlShiftCCopies)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    // The menu state is brought up to date by the redraw, here and again once the source is set.
    frame->Redraw();
    EXPECT_EQ(frame->GetMenuState(7019) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);
    EXPECT_FALSE(frame->OnCommandId(7019));
    // A source that reports one body and delivers no curves is enough to enable the types.
    struct OneBody : DiaMultibodySource {
        int GetDiagramCurves(int, int, CDiaCurveArray&, CDiaCurveArray&, std::wstring&) override { return 0; }
        int BodyCount() const override { return 1; }
    } system;
    SetDiaMultibodySource(&system);
    frame->Redraw();
    EXPECT_EQ(frame->GetMenuState(7056) & KZVLib::MF_DISABLED, 0u);
    EXPECT_TRUE(frame->OnCommandId(7056));
    EXPECT_EQ(d->m_bMultibody, 1);
    // Takes the pointer to the local source back before it goes out of scope.
    SetDiaMultibodySource(nullptr);

    struct Pictures : ClipboardPictureService {
        ClipboardResult SetDib(void*, const void*, size_t) override { return ClipboardResult::Done; }
        ClipboardResult SetSvg(void*, const std::string&) override
        {
            ++svgs;
            return ClipboardResult::Done;
        }
        int svgs = 0;
    } pictures;
    SetClipboardPictureService(&pictures);
    Fill(*d);
    ASSERT_TRUE(SizedAndPainted(*frame, wxSize(400, 300)));
    // The last two arguments are Ctrl and Shift. Ctrl+C alone must copy nothing; with Shift
    // exactly one SVG picture is handed over.
    ui::drive::PressKey(frame->GetCanvas(), 'C', true, false);
    EXPECT_EQ(pictures.svgs, 0);
    ui::drive::PressKey(frame->GetCanvas(), 'C', true, true);
    EXPECT_EQ(pictures.svgs, 1);
    SetClipboardPictureService(nullptr);
}

TEST_F(DiaWindows, CustomisationHidesTheToolBarAndResetBringsItBack)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    // Searches the bars afresh on each call instead of keeping a pointer, since customising and
    // resetting may change them.
    auto toolBar = [frame]() -> const ui::CommandBar* {
        for (const ui::CommandBar& bar : frame->GetCommandBars()->Bars())
            if (bar.barId != KZVLib::kMenuBarId) return &bar;
        return nullptr;
    };
    ASSERT_NE(toolBar(), nullptr);
    EXPECT_TRUE(toolBar()->visible);
    {
        // Stands in for the user: it gets the modal dialog, takes the check mark from the only bar
        // on offer and answers OK.
        ui::ScopedModalAnswer answer([](wxDialog& dialog) {
            wxCheckListBox* bars = dynamic_cast<CCustomizeBarsDlg&>(dialog).GetBarList();
            EXPECT_EQ(bars->GetCount(), 1u) << "the menu bar is not offered";
            bars->Check(0, false);
            return wxID_OK;
        });
        EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_CUSTOMIZE));
    }
    EXPECT_FALSE(toolBar()->visible);
    {
        // The dialog is left with Cancel, yet the tool bar comes back: the reset takes effect when
        // its button is pressed and does not wait for OK.
        ui::ScopedModalAnswer answer([](wxDialog& dialog) {
            wxCommandEvent reset(wxEVT_BUTTON, CCustomizeBarsDlg::IDC_RESTORE);
            dialog.FindWindow(CCustomizeBarsDlg::IDC_RESTORE)->GetEventHandler()->ProcessEvent(reset);
            return wxID_CANCEL;
        });
        frame->OnCommandId(DiaWindowFrame::ID_CUSTOMIZE);
    }
    EXPECT_TRUE(toolBar()->visible);
}

TEST_F(DiaWindows, AnnotationToolsTakeTheMouseAndDeleteTheSelection)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    Fill(*d);
    ASSERT_TRUE(SizedAndPainted(*frame, wxSize(500, 400)));
    Zeichna::DrawHandler& handler = frame->GetDrawHandler();
    EXPECT_EQ(handler.GetCurrDrawAction(), DiaWindowFrame::kToolNone);
    // Annotations belong to the axis in use, and curves from Fill are over time, so the drawing
    // under the tools is m_TimeDrawing.
    EXPECT_EQ(handler.GetDxfPointer(), d->m_TimeDrawing.get()) << "imported curves are over time";

    frame->OnCommandId(DiaWindowFrame::ID_TOOL_SELECT);
    EXPECT_EQ(handler.GetCurrDrawAction(), DiaWindowFrame::kToolSelect);
    EXPECT_EQ(frame->GetMenuCheck(DiaWindowFrame::ID_TOOL_SELECT), 1);
    // The same command a second time switches the tool off.
    frame->OnCommandId(DiaWindowFrame::ID_TOOL_SELECT);
    EXPECT_EQ(handler.GetCurrDrawAction(), DiaWindowFrame::kToolNone);

    // 7241 is the rotate tool, and its check mark follows it.
    frame->OnCommandId(7241);
    EXPECT_EQ(handler.GetCurrDrawAction(), 36);
    EXPECT_EQ(frame->GetMenuCheck(7241), 1);
    frame->OnCommandId(7250);
    EXPECT_EQ(handler.GetCurrDrawAction(), 3);
    EXPECT_EQ(frame->GetMenuCheck(7250), 1);
    EXPECT_EQ(frame->GetMenuCheck(7241), 0);

    // With the select tool the press is the viewport's: no time cursor.
    frame->OnCommandId(DiaWindowFrame::ID_TOOL_SELECT);
    // Emptied first, because a press that draws the time cursor writes to this field; it must
    // still be empty after the click.
    frame->GetStatusBar()->SetStatusText("", 0);
    const wxSize size = frame->GetCanvas()->GetClientSize();
    ui::drive::MousePress(frame->GetCanvas(), wxPoint(size.x / 2, size.y / 2));
    ui::drive::MouseRelease(frame->GetCanvas(), wxPoint(size.x / 2, size.y / 2));
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(0).empty());
    EXPECT_EQ(d->m_bButtonDown, 0);

    auto* line = new Zeichna::CDxfLine(Tensa::Vector3f(1, 1, 0), Tensa::Vector3f(5, 5, 0), Tensa::Vector3f(0, 0, 1), 0);
    d->m_TimeDrawing->AddEntityImpl(line, true);
    ASSERT_EQ(d->m_TimeDrawing->GetNumEntities(), 1u);
    ui::drive::PressKey(frame->GetCanvas(), WXK_DELETE);
    EXPECT_EQ(d->m_TimeDrawing->GetNumEntities(), 0u);

    // A new type leaves the tools.
    frame->OnCommandId(341);
    EXPECT_EQ(handler.GetCurrDrawAction(), DiaWindowFrame::kToolNone);
}

// A drawing tool that writes down the keys it gets and takes only 'X'.
class KeyTool : public Zeichna::DrawAction {
public:
    KeyTool(Zeichna::DrawHandler& handler, std::vector<std::string>& keys) : DrawAction(&handler), m_keys(keys) {}
    // The return value tells whether the key is taken: true for 'X' keeps it from the window,
    // false lets it go on to the window's own keys.
    bool KeyPressed(unsigned key, uint32_t) override
    {
        m_keys.push_back("down " + std::to_string(key));
        return key == 'X';
    }
    bool KeyReleased(unsigned key, uint32_t) override
    {
        m_keys.push_back("up " + std::to_string(key));
        return key == 'X';
    }

private:
    // A reference to the test's own list, which therefore has to outlive the tool.
    std::vector<std::string>& m_keys;
};

TEST_F(DiaWindows, ADrawingToolTakesTheKeysFirstAndTheShortcutsStandAside)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    wxKeyEvent ctrlP(wxEVT_KEY_DOWN);
    ctrlP.m_keyCode = 'P';
    ctrlP.m_controlDown = true;
    // Asks the frame for its table at each call, as the table changes while a tool is active. With
    // no table the answer is -1, the same as for a key without a command.
    auto shortcut = [&] {
        const wxAcceleratorTable* table = frame->GetAcceleratorTable();
        return table && table->IsOk() ? table->GetCommand(ctrlP) : -1;
    };
    EXPECT_EQ(shortcut(), DiaWindowFrame::ID_PRINT);

    struct Pictures : ClipboardPictureService {
        ClipboardResult SetDib(void*, const void*, size_t) override { return ClipboardResult::Done; }
        ClipboardResult SetSvg(void*, const std::string&) override
        {
            ++svgs;
            return ClipboardResult::Done;
        }
        int svgs = 0;
    } pictures;
    SetClipboardPictureService(&pictures);
    Fill(*d);

    std::vector<std::string> keys;
    // Set directly as the action, with 3 as its tool number, so that the frame sees a tool in use.
    // The redraw after it is what takes the shortcuts away.
    frame->GetDrawHandler().SetAction(new KeyTool(frame->GetDrawHandler(), keys), 3);
    frame->Redraw();
    EXPECT_EQ(shortcut(), -1) << "Ctrl+P belongs to the tool now";
    ui::drive::PressKey(frame->GetCanvas(), 'X');
    // Key codes are those of the capital letters: 88 is 'X', 67 is 'C'.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 88", "up 88"}));
    // A key the tool leaves goes on to the window: Ctrl+Shift+C still copies.
    keys.clear();
    ui::drive::PressKey(frame->GetCanvas(), 'C', true, true);
    EXPECT_EQ(keys, (std::vector<std::string>{"down 67", "up 67"}));
    EXPECT_EQ(pictures.svgs, 1);
    SetClipboardPictureService(nullptr);

    // Delete with the tool at its first stage deletes the selection.
    auto* line = new Zeichna::CDxfLine(Tensa::Vector3f(1, 1, 0), Tensa::Vector3f(5, 5, 0), Tensa::Vector3f(0, 0, 1), 0);
    d->m_TimeDrawing->AddEntityImpl(line, true);
    // The tool declines this key as well, so it reaches the window and removes the line.
    ui::drive::PressKey(frame->GetCanvas(), WXK_DELETE);
    EXPECT_EQ(d->m_TimeDrawing->GetNumEntities(), 0u);

    // A new type ends the tool; with none chosen the shortcuts are back.
    frame->OnCommandId(341);
    EXPECT_EQ(frame->GetDrawHandler().GetCurrDrawAction(), DiaWindowFrame::kToolNone);
    EXPECT_EQ(shortcut(), DiaWindowFrame::ID_PRINT);
}

TEST_F(DiaWindows, StyleCommandsOpenTheirDialogsOverTheWindowsDrawing)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    Zeichna::WxDrawDialogs dialogs;
    // Installs the real dialogs for this scope only; the style commands open theirs through them.
    Zeichna::ScopedDrawDialogs installed(dialogs);
    std::vector<std::string> shown;
    ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
        // The dialogs belong to the diagram's frame and not to the main window, and the line
        // styles are those of the drawing the frame shows. Cancel leaves the styles as they are.
        EXPECT_EQ(dialog.GetParent(), frame);
        if (auto* line = dynamic_cast<Zeichna::CLineStyleDlg*>(&dialog)) {
            shown.push_back("line");
            EXPECT_EQ(line->m_pDraw, frame->CurrentDrawing());
        } else if (dynamic_cast<Zeichna::CTextStyleDlg*>(&dialog)) {
            shown.push_back("text");
        }
        return wxID_CANCEL;
    });
    EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_LINE_STYLE));
    EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_TEXT_STYLE));
    EXPECT_EQ(shown, (std::vector<std::string>{"line", "text"}));
}

TEST_F(DiaWindows, TheCurvesMenuPopsUpUnderTheRightButton)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    Fill(*d);
    // Hidden at the start, so that "show all curves" has something to change.
    for (CDiaCurve& c : d->m_YCurves) c.m_bVisible = 0;
    ASSERT_TRUE(SizedAndPainted(*frame, wxSize(500, 400)));
    // The menu waits for the user inside the toolkit: once it is open, its
    // first entry ("show all curves") is chosen with the keys on the display.
    int open = 0, closed = 0, ticks = 0, waited = 0;
    frame->GetCanvas()->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        // Skipped in both handlers so that the toolkit's own handling of the menu still runs; the
        // test only counts.
        event.Skip();
        ++open;
    });
    frame->GetCanvas()->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        event.Skip();
        ++closed;
    });
    // The right click may not return while the menu is open, so the keys have to come from a timer
    // that runs meanwhile.
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Never seen open: Escape all the same, so that nothing hangs.
        if (closed || (!open && ++waited < 20)) return;
        if (++ticks > 40) return;
        if (ticks == 1)
            wxUIActionSimulator().Char(WXK_DOWN);
        else if (ticks == 2)
            wxUIActionSimulator().Char(WXK_RETURN);
        else
            wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    keys.Start(50);
    const wxPoint at(100, 100);
    ui::drive::MousePress(frame->GetCanvas(), at, ui::drive::RightButton);
    ui::drive::MouseRelease(frame->GetCanvas(), at, ui::drive::RightButton);
    keys.Stop();
    EXPECT_GE(open, 1);
    EXPECT_GE(closed, 1);
    EXPECT_EQ(ticks, 2) << "chosen with the second key";
    for (const CDiaCurve& c : d->m_YCurves) EXPECT_EQ(c.m_bVisible, 1);
}

TEST_F(DiaWindows, OffsetsDialogIsOwnedByTheMainWindowAndNotForImports)
{
    CDiaWindow* d = list.NewWindow(kShow);
    ASSERT_NE(d, nullptr);
    DiaWindowFrame* frame = FrameOf(d);
    int shown = 0;
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            ++shown;
            EXPECT_NE(dynamic_cast<CDiaOffsetDlg*>(&dialog), nullptr);
            // Unlike the style dialogs, this one has the main window as its parent.
            EXPECT_EQ(dialog.GetParent(), main);
            return wxID_CANCEL;
        });
        // A drag still marked as running must be ended by the command, even though the dialog is
        // cancelled.
        d->m_bDragging = 1;
        EXPECT_TRUE(frame->OnCommandId(DiaWindowFrame::ID_OFFSETS));
        EXPECT_EQ(d->m_bDragging, 0);
        d->m_bImported = 1;
        frame->Redraw();
        // For imported curves the command is refused before any dialog appears, so shown stays at
        // 1.
        EXPECT_FALSE(frame->OnCommandId(DiaWindowFrame::ID_OFFSETS));
        EXPECT_EQ(frame->GetMenuState(DiaWindowFrame::ID_OFFSETS) & KZVLib::MF_DISABLED, KZVLib::MF_DISABLED);
    }
    EXPECT_EQ(shown, 1);
}

} // namespace
