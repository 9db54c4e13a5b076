/*
 * Drives the plan view's tool dialogs as real wx windows, with typed text, clicks, scroll events
 * and mouse input, and checks what they show and give back. One fixture builds a whole main frame,
 * so a command sent to the view opens the dialog through the installed hooks; the other tests
 * construct a dialog directly or call the function that runs it. Modal dialogs are answered by a
 * ScopedModalAnswer, whose function fills the fields, presses OK and returns the code. InitDialog
 * has to run before a field is read or typed into, because it fills the controls from the members.
 * Several tests set process-wide values such as the unit factors or g_nCars and put them back at
 * the end.
 */
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/MassbandAction.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/windows/planview/ui/DlgMaba.h"
#include "program/windows/planview/ui/MassbandDlg.h"
#include "program/windows/planview/ui/PlanViewToolDialogs.h"
#include "program/windows/planview/ui/ScaleBmpDlg.h"
#include "program/windows/planview/ui/ZoomGridDlg.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/choice.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

namespace {

wxString Text(wxWindow* dialog, int id)
{
    wxWindow* w = ui::FindControl(dialog, id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) return edit->GetValue();
    return w ? w->GetLabel() : wxString("<none>");
}

// Copies the entries of a choice in list order. A missing control gives an empty vector, just as
// an empty list does, so callers compare against the entries they expect.
std::vector<std::string> Entries(wxWindow* dialog, int id)
{
    std::vector<std::string> entries;
    if (auto* list = ui::FindControlAs<wxChoice>(dialog, id))
        for (unsigned i = 0; i < list->GetCount(); ++i) entries.push_back(list->GetString(i).ToStdString());
    return entries;
}

void ClickOk(wxWindow* dialog)
{
    ui::drive::Click(ui::FindControl(dialog, ui::IDOK));
}

// The plan view in the main frame with the tools' dialogs installed.
class ToolDialogWindow : public AppTest {
protected:
    // A constructor can't use ASSERT, so failures are only recorded here and wnd may stay null.
    // That is why the tests of this fixture begin by asserting it.
    ToolDialogWindow()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        g_ViewParams = CViewParams();
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        wnd = CColvexViewWnd::Create(frame);
        // The callback reads wnd through this each time it is called, so the frame gets the zoom
        // of that moment and not a copy.
        if (wnd) frame->SetView(wnd, [this] { return wnd->Params().zoom; });
        InstallPlanViewToolDialogs(frame);
        // The application makes the project drawing the tools' drawing.
        g_DrawHandler.SetDxfPointer(&g_DxfDraw);
        // The global pointer is aimed at a member of the fixture. The old one is kept, as the
        // destructor must put it back before m_refresh goes.
        m_savedRefresh = g_pRefreshParams;
        m_refresh.m_dGridSize = 1.0;
        g_pRefreshParams = &m_refresh;
        frame->Show();
        EXPECT_TRUE(ui::drive::ResizeClient(frame, wxSize(1200, 800)));
        // About one second (20 × 50 ms) of event handling, so that showing and resizing have taken
        // effect before a test turns world points into pixels.
        for (int i = 0; i < 20; ++i) {
            ui::RunPendingEvents();
            wxMilliSleep(50);
        }
    }
    ~ToolDialogWindow() override
    {
        // The tool ends first, while the frame and the view it works on still exist. The hooks are
        // removed before the frame that they were installed for.
        g_DrawHandler.SetAction(nullptr, 0);
        g_DrawHandler.SetDxfPointer(nullptr);
        g_pRefreshParams = m_savedRefresh;
        RemovePlanViewToolDialogs();
        // wx defers the deletion of a top-level window, so the pending events are run to carry it
        // out before the next test builds its own frame.
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        g_ViewParams = CViewParams();
    }

    // World metres to client pixels. The mapping is set up anew first, so the result fits the
    // present size and zoom of the window.
    wxPoint WindowPoint(double x, double y)
    {
        wnd->View().SetupViewMapping();
        POINT p{0, 0};
        wnd->View().GdiContext().MapPoint(Tensa::Vector2d(x, y), p);
        return wxPoint(p.x, p.y);
    }

    // Goes from the current tool to its window and on to the dialog. The result is null when no
    // tool runs, when another tool is active or when the tool's window is not the wx one.
    CMassbandDlg* TapeWindow()
    {
        auto* tool = dynamic_cast<MassbandAction*>(g_DrawHandler.GetAction());
        auto* window = tool ? dynamic_cast<WxMassbandWindow*>(tool->Window()) : nullptr;
        return window ? window->Dialog() : nullptr;
    }

    ScopedPlanViewHooks hooks;
    CRefreshParams m_refresh;
    CRefreshParams* m_savedRefresh = nullptr;
    CMainFrame* frame = nullptr;
    CColvexViewWnd* wnd = nullptr;
};

TEST_F(ToolDialogWindow, TheTapeMeasureWindowShowsARealDragAndClosesWithTheTool)
{
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(wnd->View().OnCommand(309));
    CMassbandDlg* dialog = TapeWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Tape measure");
    EXPECT_EQ(Text(dialog, IDC_MASSBAND_D), "0.00 m");

    const wxPoint from = WindowPoint(0.0, 0.0), to = WindowPoint(3.0, 4.0);
    // Press and release at the first point start the measurement. The second pair ends it after
    // the move.
    ui::drive::MousePress(wnd, from);
    ui::drive::MouseRelease(wnd, from);
    ui::drive::MouseMove(wnd, to);
    ui::drive::MousePress(wnd, to);
    ui::drive::MouseRelease(wnd, to);
    ui::RunPendingEvents();
    // By whole pixels: the cursor's way in world metres.
    const Tensa::Vector2d a = wnd->View().DevToWorld(POINT{from.x, from.y});
    const Tensa::Vector2d b = wnd->View().DevToWorld(POINT{to.x, to.y});
    const MassbandTexts expected = FormatMassbandValues(b.x - a.x, b.y - a.y);
    EXPECT_EQ(Text(dialog, IDC_MASSBAND_DX), wxString(expected.dx));
    EXPECT_EQ(Text(dialog, IDC_MASSBAND_DY), wxString(expected.dy));
    EXPECT_EQ(Text(dialog, IDC_MASSBAND_D), wxString(expected.d));
    EXPECT_EQ(Text(dialog, IDC_MASSBAND_PHI), wxString(expected.phi));
    // Legs of 3 m and 4 m give 5 m. stod stops at the blank before the unit, and the tolerance
    // takes up the rounding of both ends to whole pixels.
    EXPECT_NEAR(std::stod(Text(dialog, IDC_MASSBAND_D).ToStdString()), 5.0, 0.1);

    // The command again switches the tool off and the window goes.
    wxWeakRef<wxWindow> alive(dialog);
    ASSERT_TRUE(wnd->View().OnCommand(309));
    ui::RunPendingEvents();
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    // The weak reference turns null when the window is destroyed, so a dialog that was merely
    // hidden would fail here. From now on the old pointer dangles, hence the new lookup after the
    // next start.
    EXPECT_FALSE(alive);

    // The window's close box ends the tool.
    ASSERT_TRUE(wnd->View().OnCommand(309));
    dialog = TapeWindow();
    ASSERT_NE(dialog, nullptr);
    alive = dialog;
    dialog->Close();
    // Closing can leave work in the event queue, so it is run before the tool and the window are
    // checked.
    ui::RunPendingEvents();
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    EXPECT_EQ(g_DrawHandler.GetAction(), nullptr);
    EXPECT_FALSE(alive);
}

TEST_F(ToolDialogWindow, TheZoomAndGridDialogOpenedBy302ChangesTheZoomOnOk)
{
    ASSERT_NE(wnd, nullptr);
    // The function stands in for the user while the modal dialog would be open. What it returns is
    // the result that the caller of the dialog sees.
    ui::ScopedModalAnswer answer([](wxDialog& d) {
        d.InitDialog();
        ui::drive::TypeOver(ui::FindControl(&d, IDC_ZOOMGRID_SCALE), "1000");
        ClickOk(&d);
        return d.GetReturnCode();
    });
    ASSERT_TRUE(wnd->View().OnCommand(302));
    EXPECT_EQ(answer.Count(), 1);
    // The zoom is 400 divided by the scale number: 400 / 1000 = 0.4.
    EXPECT_NEAR(wnd->View().Params().zoom, 0.4, 1e-12);
}

class ZoomGridDialog : public AppTest {
protected:
    // The unit factors and the unit setting outlive a test, so each one ends by going back to
    // metres.
    ~ZoomGridDialog() override { g_m2Ft = 1.0, g_Ft2m = 1.0, app.m_nUnitWay = 0; }

    static RasterImageProps Picture(const wchar_t* name, double x, double transparency)
    {
        RasterImageProps p;
        p.name = name;
        p.x = x;
        p.transparency = transparency;
        return p;
    }
};

TEST_F(ZoomGridDialog, WithoutPicturesOnlyScaleAndGridAreEdited)
{
    CZoomGridDlg dialog(nullptr);
    dialog.m_dScale = 500.0;
    dialog.m_dGrid = 2.0;
    dialog.InitDialog();
    for (const int id :
         {IDC_ZOOMGRID_PICTURES, IDC_ZOOMGRID_BMPSCALE, IDC_ZOOMGRID_X, IDC_ZOOMGRID_Y, IDC_ZOOMGRID_ANGLE})
        EXPECT_FALSE(ui::FindControl(&dialog, id)->IsEnabled()) << id;
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_SCALE), "500.00");
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_GRID), "2.000");
    // Steps of 5 % from 0 % to 100 %, both ends included, make 21 entries.
    EXPECT_EQ(Entries(&dialog, IDC_ZOOMGRID_TRANSPARENCY).size(), 21u);

    // Scale 0 is refused: the user is told and the dialog stays.
    ui::drive::TypeOver(ui::FindControl(&dialog, IDC_ZOOMGRID_SCALE), "0");
    ClickOk(&dialog);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    // The return code is still 0 because the dialog has not ended. The same dialog can therefore
    // be corrected and confirmed below.
    EXPECT_EQ(dialog.GetReturnCode(), 0);

    ui::drive::TypeOver(ui::FindControl(&dialog, IDC_ZOOMGRID_SCALE), "1000");
    ui::drive::TypeOver(ui::FindControl(&dialog, IDC_ZOOMGRID_GRID), "5");
    ClickOk(&dialog);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.m_dScale, 1000.0);
    EXPECT_EQ(dialog.m_dGrid, 5.0);
    EXPECT_TRUE(dialog.m_Props.empty());
}

TEST_F(ZoomGridDialog, ThePictureListKeepsAWorkingCopyPerPicture)
{
    CZoomGridDlg dialog(nullptr);
    dialog.m_dScale = 500.0;
    dialog.m_Props = {Picture(L"a/site.jpg", 1.0, 0.52), Picture(L"b/plan.png", 2.0, 0.0)};
    dialog.InitDialog();
    // Entries are numbered from 1 and show the file name without its folder. The property itself
    // keeps the full path.
    EXPECT_EQ(Entries(&dialog, IDC_ZOOMGRID_PICTURES), (std::vector<std::string>{"1 - site.jpg", "2 - plan.png"}));
    EXPECT_TRUE(ui::FindControl(&dialog, IDC_ZOOMGRID_X)->IsEnabled());
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_X), "1.000");
    // The list has no 52 %, so 0.52 is shown as 50 %. Storing the fields writes the entry's value
    // back, which is why the first picture ends with 0.5 though nobody touched its transparency.
    EXPECT_EQ(ui::FindControlAs<wxChoice>(&dialog, IDC_ZOOMGRID_TRANSPARENCY)->GetStringSelection(), "50 %");

    // Changing the selection stores the fields into the first picture.
    ui::drive::TypeOver(ui::FindControl(&dialog, IDC_ZOOMGRID_X), "7.5");
    ui::drive::TypeOver(ui::FindControl(&dialog, IDC_ZOOMGRID_ANGLE), "90");
    // Index 1 is the second picture. The fields have to be stored into the first before they are
    // loaded from the second, or the typed 7.5 would be lost.
    ui::drive::Select(ui::FindControl(&dialog, IDC_ZOOMGRID_PICTURES), 1);
    EXPECT_EQ(dialog.m_Props[0].x, 7.5);
    // The angle is typed in degrees and kept in radians: 90 becomes π/2.
    EXPECT_NEAR(dialog.m_Props[0].angle, 1.5707963267948966, 1e-12);
    EXPECT_EQ(dialog.m_Props[0].transparency, 0.5);
    EXPECT_EQ(dialog.m_Props[0].name, L"a/site.jpg");
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_X), "2.000");

    ui::drive::TypeOver(ui::FindControl(&dialog, IDC_ZOOMGRID_Y), "-3");
    // No other picture is selected after typing, so OK itself has to store the fields of the
    // picture on display.
    ClickOk(&dialog);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.m_Props[1].y, -3.0);
    EXPECT_EQ(dialog.m_Props[1].x, 2.0);
}

TEST_F(ZoomGridDialog, TheBarsStepTheScaleAndWholeUnitsOfTheGrid)
{
    // The setting and both factors belong together. The members stay in metres while the fields
    // show feet, so 0.6096 m reads as 2 ft.
    app.m_nUnitWay = 1;
    g_m2Ft = 3.280839895013123;
    g_Ft2m = 0.3048;
    CZoomGridDlg dialog(nullptr);
    dialog.m_dScale = 3995.0;
    dialog.m_dGrid = 0.6096; // 2 ft
    dialog.InitDialog();
    // Sends a hand-made scroll event through the bar's handler, so the dialog receives the type
    // and thumb position as from a user. A failed ASSERT leaves this lambda only, not the test.
    auto scroll = [&](int id, wxEventType type, int thumb = 0) {
        auto* bar = ui::FindControlAs<wxScrollBar>(&dialog, id);
        ASSERT_NE(bar, nullptr);
        wxScrollEvent event(type, bar->GetId(), thumb, wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    };
    // A page from 3995 would pass the end of the bar, so the scale stops at 4000.
    scroll(IDC_ZOOMGRID_SCALEBAR, wxEVT_SCROLL_PAGEDOWN);
    EXPECT_EQ(dialog.m_dScale, 4000.0);
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_SCALE), "4000.00");
    // The bar stands at whole feet: at 3 the spacing is 3 ft.
    scroll(IDC_ZOOMGRID_GRIDBAR, wxEVT_SCROLL_THUMBTRACK, 3);
    EXPECT_NEAR(dialog.m_dGrid, 0.9144, 1e-12);
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_GRID), "3.000");
    // A page is ten whole feet: 3 + 10 = 13 ft, stored as 13 × 0.3048 m.
    scroll(IDC_ZOOMGRID_GRIDBAR, wxEVT_SCROLL_PAGEDOWN);
    EXPECT_NEAR(dialog.m_dGrid, 13 * 0.3048, 1e-12);
    scroll(IDC_ZOOMGRID_SCALEBAR, wxEVT_SCROLL_TOP);
    EXPECT_EQ(dialog.m_dScale, 1.0);
    EXPECT_EQ(Text(&dialog, IDC_ZOOMGRID_GRIDUNIT), wxString(Str(5204)));
}

class SmallToolDialogs : public AppTest {};

TEST_F(SmallToolDialogs, ScaleDialogShowsTheMeasuredLengthAndTakesTheStatedOne)
{
    // The variable carries the measured length in and the stated length out.
    double length = 10.0;
    ui::ScopedModalAnswer answer([](wxDialog& d) {
        d.InitDialog();
        EXPECT_EQ(Text(&d, IDC_SCALEBMP_LENGTH), "10.00");
        ui::drive::TypeOver(ui::FindControl(&d, IDC_SCALEBMP_LENGTH), "5");
        ClickOk(&d);
        return d.GetReturnCode();
    });
    EXPECT_TRUE(RunScaleBmpDialog(nullptr, length));
    EXPECT_EQ(length, 5.0);
}

TEST_F(SmallToolDialogs, ElementCountOffersOneToTheLimit)
{
    ui::ScopedModalAnswer answer([](wxDialog& d) {
        d.InitDialog();
        EXPECT_EQ(Entries(&d, IDC_MABA_COUNT), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        ui::drive::Select(ui::FindControl(&d, IDC_MABA_COUNT), 2);
        ClickOk(&d);
        return d.GetReturnCode();
    });
    // Starts at -1 so that a result that was not written can't pass for an index.
    int count = -1;
    EXPECT_TRUE(AskMabaLoadCount(nullptr, 5, count));
    // The result is the index in the list and not the number shown: index 2 is the entry "3".
    EXPECT_EQ(count, 2) << "three elements";
}

TEST_F(SmallToolDialogs, ElementRangeNeverRunsBackwards)
{
    // The lists start at m_nBase + 1 and end at g_nCars. With base 2 and three elements only "3"
    // is left, and OK gives back the zero-based 2.
    g_nCars = 3;
    {
        CDlgMabaFromTo dialog(nullptr);
        dialog.m_nBase = 2;
        dialog.InitDialog();
        EXPECT_EQ(Entries(&dialog, IDC_MABA_FROM), std::vector<std::string>{"3"});
        EXPECT_EQ(Entries(&dialog, IDC_MABA_TO), std::vector<std::string>{"3"});
        ClickOk(&dialog);
        EXPECT_EQ(dialog.m_nFrom, 2);
        EXPECT_EQ(dialog.m_nTo, 2);
    }
    g_nCars = 5;
    CDlgMabaFromTo dialog(nullptr);
    dialog.m_nBase = 1;
    dialog.InitDialog();
    EXPECT_EQ(Entries(&dialog, IDC_MABA_FROM), (std::vector<std::string>{"2", "3", "4", "5"}));
    // Index 2 in "2" to "5" is the entry "4". The second list is then rebuilt to start there, so
    // an end before the start can't be chosen.
    ui::drive::Select(ui::FindControl(&dialog, IDC_MABA_FROM), 2);
    EXPECT_EQ(Entries(&dialog, IDC_MABA_TO), (std::vector<std::string>{"4", "5"}));
    ui::drive::Select(ui::FindControl(&dialog, IDC_MABA_TO), 1);
    // Cancel leaves the indices of the last exchange unconverted.
    ui::drive::Click(ui::FindControl(&dialog, ui::IDCANCEL));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    // Both members hold raw list indices here. The last exchange took place when the first list
    // changed, before entry 1 of the second was selected, so m_nTo is still 0.
    EXPECT_EQ(dialog.m_nFrom, 2);
    EXPECT_EQ(dialog.m_nTo, 0);
    ClickOk(&dialog);
    // OK turns the indices into element numbers counted from zero: 1 + 2 = 3 for the start, and 3
    // + 1 = 4 for the end, which counts from the start.
    EXPECT_EQ(dialog.m_nFrom, 3);
    EXPECT_EQ(dialog.m_nTo, 4);
    g_nCars = 0;
}

} // namespace
