// The main frame's own toolbar controls and commands: storage interval,
// display time, vehicle and layer combos, the activation icon, the edit
// modes of polygons and paths, the keep-results toggles, the drawing tools'
// input line and the status bar's double clicks.
#include "program/windows/frame/ui/MainFrame.h"

#include "kzvlib/KZVHelp.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MenuItems.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/app/ToolWindows.h"
#include "program/windows/frame/DisplayTime.h"
#include "program/windows/frame/EditModes.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/FrameCommands.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/StatusPanes.h"
#include "program/windows/planview/DrawToolCommands.h"
#include "program/windows/frame/ui/CustomizeBarsDlg.h"
#include "program/windows/frame/ui/MainStatusBar.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/windows/terrain/ReibPolyDlg.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/windows/vehicledata/WindSheet.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/Layer.h"
#include "zeichna/propui/ui/DrawColorSelector.h"
#include "zeichna/propui/ui/LayerComboBox.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/aui/auibar.h>
#include <wx/app.h>
#include <wx/popupwin.h>
#include <wx/dcmemory.h>
#include <wx/combobox.h>
#include <wx/cshelp.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/settings.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cfloat>
#include <functional>
#include <set>

namespace {

// The help's contents command.
constexpr uint32_t kHelpContents = 3;

} // namespace

// --- the display time -------------------------------------------------------

double CMainFrame::GetTimeEdit(bool read)
{
    // Without read, or before the edit exists, the stored time is the answer and the text is not
    // looked at. With read the typed text replaces m_dTime at once, but slider and views still
    // show the old time until SetTimeSlider and GotoTime run.
    if (!read || !m_pTimeEdit) return m_dTime;
    m_dTime = ParseTimeText(m_pTimeEdit->GetValue().ToStdWstring());
    return m_dTime;
}

double CMainFrame::SetTimeEdit(double t, bool repaint)
{
    const double previous = m_dTime;
    // An unchanged time leaves the text alone, so a caller that needs it reformatted must first
    // make m_dTime differ, as OnTimeEditKillFocus does. Without an edit the time is still stored.
    if (t == m_dTime && m_pTimeEdit) return previous;
    m_dTime = t;
    if (!m_pTimeEdit) return previous;
    // ChangeValue raises no text event, unlike SetValue, so writing the time here cannot look like
    // typing.
    m_pTimeEdit->ChangeValue(FormatTimeText(t));
    if (repaint) {
        // Update paints at once instead of with the next paint event, which would come late while
        // the thumb is being dragged.
        m_pTimeEdit->Refresh();
        m_pTimeEdit->Update();
    }
    return previous;
}

void CMainFrame::SetTimeSlider(double t)
{
    double tmin = 0, tmax = 0;
    GetResultTimeRange(tmin, tmax);
    // UpdateTimeSlider works on a copy of the slider's last range and position and reports which
    // of them the control has to take over. The edit gets update.t, the time it hands back, and
    // not the t that was passed in.
    TimeSliderState state{m_nSliderMin, m_nSliderMax, m_nSliderPos};
    const TimeSliderUpdate update = UpdateTimeSlider(state, t, tmin, tmax);
    SetTimeEdit(update.t, false);
    // Without a slider only the time is kept. The stored range and position stay as they were, so
    // they go on describing what the control was last given.
    if (!m_pTimeSlider) return;
    m_nSliderMin = state.min;
    m_nSliderMax = state.max;
    m_nSliderPos = state.pos;
    // The range has to come before the position: a value outside the slider's current range would
    // not be taken over as it is.
    if (update.setRange) {
        m_pTimeSlider->SetRange(state.min, state.max);
        m_pTimeSlider->SetPageSize(15);
    }
    if (update.setPos) m_pTimeSlider->SetValue(state.pos);
}

void CMainFrame::GotoTime(int scrollCode, bool redraw)
{
    // The time comes from m_dTime and not from a parameter, so a caller has to store it first,
    // through SetTimeEdit or SetTimeSlider. It is copied because SetTimeSlider below may change
    // the member, while the diagrams still get the time asked for.
    const double t = m_dTime;
    const CarsAtTime cars = PositionCarsAtTime(t);
    if (cars.positioned) SetTimeSlider(t);
    if (cars.moved && redraw && m_pView) {
        // The view draws the scene anew only when it is invalidated: a
        // plain refresh would show the picture of the old time again.
        if (CColvexApp* app = AppIfAny()) app->InvalidatePlanView();
        // No background erase, which would flicker, and an immediate paint, so that the picture
        // keeps up with the thumb.
        m_pView->Refresh(false);
        m_pView->Update();
    }
    // The followers are updated even when no vehicle moved. The forward impact dialog is the
    // exception among the windows: it is updated only while shown, the others as soon as they
    // exist.
    ToolWindowTable& windows = ToolWindows();
    if (ToolWindow* w = windows.Get(ToolSlot::BaseValuesDlg)) w->Update();
    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
    if (windows.IsShown(ToolSlot::ForwardImpactDlg)) windows.Get(ToolSlot::ForwardImpactDlg)->Update();
    if (ToolWindow* w = windows.Get(ToolSlot::View3DWnd)) w->Update();
    // The phase depends on the scroll code and on both slider flags, so these must still hold the
    // state of the running move here. A negative phase leaves the diagram cursors alone.
    const int phase = DiagramCursorPhase(scrollCode, m_bSliderTracking != 0, m_bSliderFirstMove != 0);
    DisplayTimeFollowers& followers = GetDisplayTimeFollowers();
    if (phase >= 0 && followers.setDiagramCursors) followers.setDiagramCursors(t, phase);
    // Cleared only after the phase was taken: the first call of a drag sees 1, the following ones
    // 0. OnTimeSliderScroll sets it again when the scrolling ends.
    m_bSliderFirstMove = 0;
}

void CMainFrame::OnTimeSliderScroll(int scrollCode)
{
    // Set before GotoTime, which reads it for the cursor phase.
    if (scrollCode == SB_THUMBTRACK) m_bSliderTracking = 1;
    if (m_pTimeSlider) {
        // The slider counts in thousandths of the display time, so position 1500 becomes the time
        // 1.5. Position and time are both stored before GotoTime, because it starts from these
        // members.
        m_nSliderPos = m_pTimeSlider->GetValue();
        SetTimeEdit(m_nSliderPos * 0.001, false);
        GotoTime(scrollCode, true);
    }
    // The flags are reset only after GotoTime has handled the end-scroll code, so that this last
    // call still counts as part of the drag. The side view is left out while the thumb moves and
    // follows once here, if bit 0x8 is set.
    if (scrollCode == ui::SB_ENDSCROLL) {
        if (g_pRefreshParams && (g_pRefreshParams->m_nWhen2Save & 0x8))
            if (ToolWindow* side = ToolWindows().Get(ToolSlot::SideViewWnd)) side->Update();
        Refresh();
        m_bSliderTracking = 0;
        m_bSliderFirstMove = 1;
    }
}

void CMainFrame::OnTimeEditFocusLost(wxFocusEvent& event)
{
    OnTimeEditKillFocus();
    // The native control needs the focus event as well; without Skip it would not finish losing
    // the focus.
    event.Skip();
}

void CMainFrame::OnTimeEditEnter(wxCommandEvent&)
{
    OnTimeEditKillFocus();
}

void CMainFrame::OnTimeEditKillFocus()
{
    // Reading has already put the typed time into m_dTime, so SetTimeEdit would find it unchanged
    // and leave the text as typed. DBL_MAX makes the two differ, and SetTimeSlider then stores the
    // real time before GotoTime reads it.
    const double t = GetTimeEdit(true);
    m_dTime = DBL_MAX; // the edit is always written anew
    SetTimeSlider(t);
    // The end-scroll code makes a typed time count as a finished move and not as a step of a drag.
    GotoTime(ui::SB_ENDSCROLL, true);
    Refresh();
    if (g_pRefreshParams && (g_pRefreshParams->m_nWhen2Save & 0x8)) {
        if (ToolWindow* w = ToolWindows().Get(ToolSlot::View3DWnd)) w->Update();
        if (ToolWindow* w = ToolWindows().Get(ToolSlot::SideViewWnd)) w->Update();
    }
}

// --- combos and icons -------------------------------------------------------

void CMainFrame::UpdateSaveInterCombo()
{
    // Selecting by program raises no combo event, so the handler from BindCommands does not write
    // g_SaveInter back.
    if (auto* combo = dynamic_cast<wxComboBox*>(GetControlWindow(kSaveInterCombo)))
        combo->SetSelection(SaveInterItem(g_SaveInter));
}

void CMainFrame::FillCarCombo(bool reset)
{
    // Brings the list in line with the vehicles by touching only entries that differ. With three
    // entries and two vehicles the last entry goes and two are compared; with one entry and three
    // vehicles one is compared and two are appended. With reset everything is built anew.
    auto* combo = dynamic_cast<wxComboBox*>(GetControlWindow(kCarCombo));
    if (!combo) return;
    if (reset) combo->Clear();
    const int n = ListedCarCount();
    while (static_cast<int>(combo->GetCount()) > n) combo->Delete(combo->GetCount() - 1);
    for (int j = 0; j < static_cast<int>(combo->GetCount()); ++j) {
        const wxString text = CarComboText(j, ListedCar(j)->m_strName);
        if (combo->GetString(j) != text) {
            // A combo entry is replaced by deleting and inserting it at the same index, which can
            // lose the selection; that is why the selection is set again at the end.
            combo->Delete(j);
            combo->Insert(text, j);
        }
    }
    for (int j = static_cast<int>(combo->GetCount()); j < n; ++j)
        combo->Append(CarComboText(j, ListedCar(j)->m_strName));
    // Without a vehicle list the index is -1, which clears the selection. An index beyond the
    // entries is ignored.
    const int current = g_pCarList ? g_pCarList->GetCurrentIndex() : -1;
    if (combo->GetSelection() != current && current < static_cast<int>(combo->GetCount())) combo->SetSelection(current);
}

int CMainFrame::GetComboCarIndex() const
{
    auto* combo = dynamic_cast<wxComboBox*>(GetControlWindow(kCarCombo));
    const int selection = combo ? combo->GetSelection() : -1;
    // The result indexes g_Cars, so a selection left over from a longer list is cut to the last
    // vehicle: entry 5 with three vehicles gives 2. With no vehicle the answer is 0 as well, which
    // is no valid index, so callers must check g_nCars themselves.
    if (selection < 0 || g_nCars < 1) return 0;
    return selection < g_nCars ? selection : g_nCars - 1;
}

void CMainFrame::UpdateSimButton()
{
    // Zero means that the icon need not change, and the button is then left alone.
    if (const int icon = SimButtonIconChange()) SetCommandIcon(32807, icon);
}

void CMainFrame::RefreshLayerCombo()
{
    // The combo follows the table itself; it is only told which one.
    auto* combo = dynamic_cast<Zeichna::CXTPLayerControlComboBox*>(GetControlWindow(kLayerCombo));
    if (!combo) return;
    const Zeichna::CDxfDraw* draw = g_DrawHandler.GetDxfPointer();
    // With no current drawing a null table is passed on.
    combo->SetLayers(draw ? draw->GetLayers() : nullptr);
}

// The popup bar of the line colour button: the colour selector 4004 below
// the button. A chosen cell becomes the tools' line and fill colour.
void CMainFrame::ShowColourSelector()
{
    // One popup at a time: while m_colourBar is set, a further click on the button does nothing.
    if (m_colourBar) return;
    auto* bar = new wxPopupTransientWindow(this, wxBORDER_SIMPLE);
    // The strip above the cells tears the bar off as a floating pane.
    auto* strip = new wxPanel(bar, wxID_ANY, wxDefaultPosition, wxSize(-1, 6));
    strip->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVECAPTION));
    strip->SetCursor(wxCursor(wxCURSOR_SIZING));
    auto* selector = new Zeichna::CXTPDrawColorSelectorControl(bar, kCmdColourSelector);
    selector->SetColorSource([] { return g_DrawHandler.GetActColor(); });
    // The colour is handed to the tools first, then the popup is dismissed. The handler can hold
    // the bare pointer because the selector is a child of the bar and does not outlive it.
    selector->SetExecuteHandler([bar](int code, uint32_t colour) {
        OnColourSelectorNotify(g_DrawHandler, code, colour);
        bar->Dismiss();
    });
    selector->SetColor(g_DrawHandler.GetActColor());
    selector->OnIdleUpdate();
    // The strip belongs to the popup that is being dismissed, so the floating pane is made only
    // after this mouse event has been dealt with.
    strip->Bind(wxEVT_LEFT_DOWN, [this, bar](wxMouseEvent&) {
        bar->Dismiss();
        CallAfter([this] { TearOffColourSelector(); });
    });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(strip, 0, wxEXPAND);
    column->Add(selector, 0);
    bar->SetSizerAndFit(column);
    // Below the line colour button when a bar shows it, else at the pointer.
    wxPoint at = wxGetMousePosition();
    // The first toolbar on screen that has the button decides the place. A toolbar without it
    // returns an empty rectangle and is passed over.
    for (const auto& [barId, window] : m_barWindows) {
        auto* toolbar = dynamic_cast<wxAuiToolBar*>(window);
        if (!toolbar || !toolbar->IsShownOnScreen()) continue;
        const wxRect rect = toolbar->GetToolRect(kCmdLineColour);
        if (rect.IsEmpty()) continue;
        at = toolbar->ClientToScreen(rect.GetBottomLeft());
        break;
    }
    // The point is in screen coordinates. With a size of zero the popup starts right at it,
    // shifted only if it would not fit on the screen.
    bar->Position(at, wxSize(0, 0));
    m_colourBar = bar;
    // Dismissing merely hides the popup, so hiding is what triggers its destruction. It is
    // scheduled and not done at once, since handlers of the bar or its children may still be
    // running at this moment.
    bar->Bind(wxEVT_SHOW, [bar](wxShowEvent& e) {
        if (!e.IsShown() && wxTheApp) wxTheApp->ScheduleForDestruction(bar);
        e.Skip();
    });
    bar->Popup(selector);
    selector->SetFocus();
}

void CMainFrame::TearOffColourSelector()
{
    // Closing the pane only hides it, so a second tear-off finds it by name and shows it again
    // instead of adding another under the same name.
    wxAuiPaneInfo& existing = m_aui.GetPane("colourSelector");
    if (existing.IsOk()) {
        existing.Show();
        m_aui.Update();
        return;
    }
    // The same control on a floating pane; it stays until the pane closes.
    auto* selector = new Zeichna::CXTPDrawColorSelectorControl(this, kCmdColourSelector);
    selector->SetColorSource([] { return g_DrawHandler.GetActColor(); });
    // Unlike in the popup, choosing a colour closes nothing here, so several can be tried in turn.
    selector->SetExecuteHandler([](int code, uint32_t colour) { OnColourSelectorNotify(g_DrawHandler, code, colour); });
    selector->OnIdleUpdate();
    // DestroyOnClose(false) keeps the selector alive after its pane is closed; the branch above
    // relies on that.
    wxAuiPaneInfo pane;
    pane.Name("colourSelector")
        .Caption(wxString(Zeichna::LoadColorString(42627)))
        .ToolbarPane()
        .Float()
        .FloatingPosition(wxGetMousePosition())
        .BestSize(selector->GetBestSize())
        .DestroyOnClose(false)
        .CloseButton(true);
    m_aui.AddPane(selector, pane);
    // The manager carries out added or changed panes only on Update.
    m_aui.Update();
}

wxWindow* CMainFrame::GetTornOffColourSelector()
{
    // A pane that was closed still exists in the manager, so being shown is tested too; a hidden
    // selector counts as none.
    const wxAuiPaneInfo& pane = m_aui.GetPane("colourSelector");
    return pane.IsOk() && pane.IsShown() ? pane.window : nullptr;
}

// --- status bar -------------------------------------------------------------

void CMainFrame::OnStatusDoubleClick(const wxPoint& point)
{
    if (!m_pStatusBar) return;
    if (m_pStatusBar->GetItemRect(kFrictionPane).Contains(point)) {
        // Only a confirmed default replaces the friction set per wheel.
        CReibPolyDlg dialog(nullptr, CReibPolyDlg::kFrictionDialog, this);
        if (dialog.DoModal() == ui::IDOK)
            for (int i = 0; i < g_nCars; ++i)
                for (int w = 0; w < g_Cars[i].WheelCount(); ++w) g_Cars[i].m_Sim.mu[w] = g_dDefMue;
    }
    // Posted and not called, so the command runs through the usual menu path after the double
    // click has been handled.
    if (m_pStatusBar->GetItemRect(kModelPane).Contains(point) && g_pMainFrame)
        wxPostEvent(this, wxCommandEvent(wxEVT_MENU, 32807));
    if (m_pStatusBar->GetItemRect(kScalePane).Contains(point) && g_pMainFrame)
        wxPostEvent(this, wxCommandEvent(wxEVT_MENU, 302));
}

// --- commands ---------------------------------------------------------------

void CMainFrame::DisableCommandsWithoutHandler()
{
    // A command of the bars or the accelerators whose owner is not there yet
    // (a later part of the program) shows disabled rather than doing nothing.
    // Registered before every other rule, so that an owner's own rule decides.
    std::set<int> commands;
    // A std::function, because the lambda calls itself for the controls inside popups. Group lines
    // have id 0 and are dropped, and so are the controls in m_ownControls. The set leaves one rule
    // per command, even if several bars show it.
    std::function<void(const std::vector<ui::CommandBarControl>&)> collect =
        [&](const std::vector<ui::CommandBarControl>& controls) {
            for (const ui::CommandBarControl& c : controls) {
                if (c.type == ui::BarControlType::Popup)
                    collect(c.controls);
                else if (c.id > 0 && !m_ownControls.count(c.id))
                    commands.insert(c.id);
            }
        };
    if (m_pCommandBars)
        for (const ui::CommandBar& bar : m_pCommandBars->Bars()) collect(bar.controls);
    // Commands that can be reached only by a key are included too.
    for (const FrameAccelerator& a : FrameAccelerators()) commands.insert(a.command);
    // The input line gets its rule in BindCommands, which depends on the running draw action and
    // not on a handler.
    commands.erase(Zeichna::CDrawControlEdit::kControlId);
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    // The handler is looked for each time the state is asked, not now, so a command becomes
    // enabled as soon as its owner registers one.
    for (const int id : commands)
        router.AddUpdate(
            id, id, [&router](int command, ui::CommandState& s) { s.enabled = router.HasHandler(command); }, this);
}

void CMainFrame::UpdateRecentFileItems()
{
    wxMenuBar* menuBar = GetMenuBar();
    wxMenu* menu = nullptr;
    // FindItem also fills in the menu that holds the item, which the steps below delete from and
    // insert into.
    wxMenuItem* first = menuBar ? menuBar->FindItem(kCmdFirstRecentFile, &menu) : nullptr;
    if (!first || !menu) return;
    const CColvexApp* app = AppIfAny();
    const std::vector<std::wstring> none;
    const std::vector<std::wstring>& files = app ? app->RecentFiles() : none;
    // The item's own label is saved once, before a file name first replaces it, and comes back
    // when the list is empty.
    if (m_strRecentFileText.empty()) m_strRecentFileText = first->GetItemLabel().ToStdWstring();
    // The first item always stays as the anchor. The others are removed and inserted anew, so a
    // shorter list leaves no old names behind.
    for (int i = 1; i < kRecentFileCount; ++i)
        if (wxMenuItem* item = menu->FindChildItem(kCmdFirstRecentFile + i)) menu->Destroy(item);
    // Like the other programs of the desktop: "&1 name", the whole path in the help text.
    const auto label = [&files](size_t i) {
        return wxString(L"&" + std::to_wstring(i + 1) + L" " + DxfGetFNameExt(files[i]));
    };
    first->SetItemLabel(files.empty() ? wxString(m_strRecentFileText) : label(0));
    if (!files.empty()) first->SetHelp(wxString(files[0]));
    size_t position = 0;
    // Taken after the deletions, so the new items follow the anchor directly: with the anchor at
    // position 7, file 2 goes to position 9. The loop's limit keeps the command ids within the
    // range reserved for recent files.
    menu->FindChildItem(kCmdFirstRecentFile, &position);
    for (size_t i = 1; i < files.size() && i < size_t(kRecentFileCount); ++i)
        ui::InsertMenuCommand(*menu, position + i, kCmdFirstRecentFile + int(i), label(i), wxString(files[i]));
}

void CMainFrame::BindCommands()
{
    ui::CommandRouter& router = ui::CommandRouter::Instance();
    router.Attach(this);
    // Must stay ahead of the rules below, which override it for their own commands.
    DisableCommandsWithoutHandler();

    if (auto* combo = dynamic_cast<wxComboBox*>(GetControlWindow(kSaveInterCombo)))
        combo->Bind(wxEVT_COMBOBOX,
                    [combo](wxCommandEvent&) { g_SaveInter = SaveInterFromItem(combo->GetSelection()); });
    // Only a choice by the user gets here; the selection that FillCarCombo sets raises no event.
    if (auto* combo = dynamic_cast<wxComboBox*>(GetControlWindow(kCarCombo)))
        combo->Bind(wxEVT_COMBOBOX, [combo](wxCommandEvent&) {
            if (g_pCarList) g_pCarList->SetCurrentCar(combo->GetSelection());
        });
    if (m_pTimeEdit) {
        m_pTimeEdit->Bind(wxEVT_KILL_FOCUS, &CMainFrame::OnTimeEditFocusLost, this);
        // Return takes the typed time at once, as leaving the edit does.
        m_pTimeEdit->Bind(wxEVT_TEXT_ENTER, &CMainFrame::OnTimeEditEnter, this);
    }
    if (m_pTimeSlider) {
        // Each slider event is translated to the scroll code that OnTimeSliderScroll and GotoTime
        // work with. The changed event closes a move: its end-scroll code is what resets the
        // tracking flags.
        const std::pair<wxEventTypeTag<wxScrollEvent>, int> codes[] = {
            {wxEVT_SCROLL_LINEUP, 0},
            {wxEVT_SCROLL_LINEDOWN, 1},
            {wxEVT_SCROLL_PAGEUP, SB_PAGELEFT},
            {wxEVT_SCROLL_PAGEDOWN, SB_PAGERIGHT},
            {wxEVT_SCROLL_THUMBTRACK, SB_THUMBTRACK},
            {wxEVT_SCROLL_TOP, 6},
            {wxEVT_SCROLL_BOTTOM, 7},
            {wxEVT_SCROLL_CHANGED, ui::SB_ENDSCROLL},
        };
        for (const auto& [type, code] : codes) {
            // A plain copy, because a structured binding cannot be captured by a lambda before
            // C++20.
            const int scrollCode = code;
            m_pTimeSlider->Bind(type, [this, scrollCode](wxScrollEvent& e) {
                OnTimeSliderScroll(scrollCode);
                e.Skip();
            });
        }
    }
    // Bound to the status bar itself, so the position is relative to it, as the pane rectangles
    // are.
    if (m_pStatusBar)
        m_pStatusBar->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
            OnStatusDoubleClick(e.GetPosition());
            e.Skip();
        });
    m_aui.Bind(wxEVT_AUI_PANE_CLOSE, &CMainFrame::OnPaneClose, this);

    const auto always = [](int, ui::CommandState& s) { s.enabled = true; };
    for (int id : {static_cast<int>(kSaveInterCombo), static_cast<int>(kTimeSlider), static_cast<int>(kTimeEdit),
                   static_cast<int>(kLayerCombo)})
        router.AddUpdate(id, id, always, this);
    // Both need a vehicle to work on, so they are disabled while there is none.
    for (int id : {static_cast<int>(kCarCombo), 40005})
        router.AddUpdate(
            id, id, [](int, ui::CommandState& s) { s.enabled = g_nCars >= 1; }, this);
    router.Add(
        40005, [this](int) { OnWindSheet(); }, this);

    // The handlers only flip the flags; the update rules below turn them into the buttons' checked
    // and enabled state.
    router.Add(
        32849, [](int) { g_bKeepBackwardResults = !g_bKeepBackwardResults; }, this);
    router.Add(
        32848, [](int) { g_bKeepForwardResults = !g_bKeepForwardResults; }, this);
    router.AddUpdate(
        32849, 32849,
        [](int, ui::CommandState& s) {
            const ToggleState t = KeepResultsState(g_bKeepBackwardResults);
            s.enabled = t.enabled;
            s.checked = t.checked;
        },
        this);
    router.AddUpdate(
        32848, 32848,
        [](int, ui::CommandState& s) {
            const ToggleState t = KeepResultsState(g_bKeepForwardResults);
            s.enabled = t.enabled;
            s.checked = t.checked;
        },
        this);
    // The handler does nothing, but with it the command counts as handled and is not shown
    // disabled.
    router.Add(
        32777, [](int) {}, this);
    // The section report's print preview: the report is switched on when it
    // is off and built anew before the preview takes the text.
    router.Add(
        32786,
        [this](int) {
            // Either branch leaves a freshly built report: switching it on builds it, and one
            // already on is refreshed. The preview is routed only after the current event, when
            // the text is complete.
            if (!g_ValuesWnd.m_bSectionReport)
                g_ValuesWnd.OnReportCommand(32810);
            else
                g_ValuesWnd.Refresh(0);
            CallAfter([] { ui::CommandRouter::Instance().Route(32783); });
        },
        this);
    // Close sends a close event, so the same handling runs as for the window's close button and it
    // can still be refused.
    router.Add(
        kCmdExit, [this](int) { Close(); }, this);
    // Done on opening, so the menu shows the list as it is at that moment.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
        UpdateRecentFileItems();
        e.Skip();
    });
    router.Add(
        35001, [this](int) { RunCustomizeBars(this); }, this);

    // Help: the general help; 57669 asks for a window to explain.
    router.Add(
        57666,
        [](int) {
            if (CColvexApp* app = AppIfAny()) app->WinHelp(0, kHelpContents);
        },
        this);
    router.Add(
        57668, 57668,
        [](int) {
            if (CColvexApp* app = AppIfAny()) app->WinHelp(0, kHelpContents);
        },
        this);
    router.Add(
        57670, 57671,
        [](int) {
            if (CColvexApp* app = AppIfAny()) app->WinHelp(0, kHelpContents);
        },
        this);
    // The constructor itself runs the mode with the question-mark pointer until a window is
    // clicked. That window is then sent a help event, which travels up to the handler below unless
    // a window on the way handles it.
    router.Add(
        57669, [this](int) { wxContextHelp help(this); }, this);
    Bind(wxEVT_HELP, [](wxHelpEvent& e) {
        if (CColvexApp* app = AppIfAny())
            app->WinHelp(static_cast<uint32_t>(ui::FromWindowId(e.GetId())), KZVLib::HELP_CONTEXTPOPUP);
    });
    // Dropped files open as the application opens documents.
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, [](wxDropFilesEvent& e) {
        CColvexApp* app = AppIfAny();
        // Several dropped files are opened one after another, in the order the event lists them.
        for (int i = 0; app && i < e.GetNumberOfFiles(); ++i) app->OpenDocumentFile(e.GetFiles()[i].ToStdWstring());
    });
    router.AddUpdate(
        35001, 35001, [](int, ui::CommandState& s) { s.enabled = true; }, this);

    // The layer combo follows the drawing being edited when idle.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        RefreshLayerCombo();
        // More than one idle handler is bound to the frame. Without Skip the event would end here
        // and those bound earlier would not run.
        e.Skip();
    });

    // The line colour button shows the tools' colour; its click chooses one,
    // which becomes the line and the fill colour.
    TheLineColourChooser() = [this] { ShowColourSelector(); };
    // The colour last shown lives in the lambda. Colours are masked to 24 bits, so the starting
    // value 0xFFFFFFFF never matches and the first idle event paints the button.
    Bind(wxEVT_IDLE, [this, shown = uint32_t(0xFFFFFFFF)](wxIdleEvent& e) mutable {
        e.Skip();
        const uint32_t colour = LineColourButtonColour(g_DrawHandler) & 0xFFFFFF;
        if (colour == shown) return;
        for (const auto& [barId, window] : m_barWindows) {
            auto* toolbar = dynamic_cast<wxAuiToolBar*>(window);
            if (!toolbar || !toolbar->FindTool(kCmdLineColour)) continue;
            wxBitmap swatch(16, 16);
            {
                // The inner block ends the memory DC and thereby releases the bitmap before the
                // toolbar takes it.
                wxMemoryDC dc(swatch);
                dc.SetBackground(wxBrush(wxColour(colour)));
                dc.Clear();
                dc.SetPen(*wxBLACK_PEN);
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(0, 0, 16, 16);
            }
            toolbar->SetToolBitmap(kCmdLineColour, swatch);
            toolbar->Refresh(false);
            // Noted only once a toolbar has taken the swatch. While no bar has the button, the
            // next idle event tries again.
            shown = colour;
        }
    });

    // The drawing tools' input line.
    router.AddUpdate(
        Zeichna::CDrawControlEdit::kControlId, Zeichna::CDrawControlEdit::kControlId,
        [](int, ui::CommandState& s) {
            Zeichna::CDrawControlEdit* input = g_DrawHandler.GetDrawInput();
            s.enabled = input && input->GetDrawAction();
        },
        this);
    router.Add(
        Zeichna::CDrawControlEdit::kFirstOptionId, Zeichna::CDrawControlEdit::kLastOptionId,
        [](int id) {
            // Input line and action are both checked again, since an option can arrive when no
            // drawing tool is active.
            Zeichna::CDrawControlEdit* input = g_DrawHandler.GetDrawInput();
            if (input && input->GetDrawAction()) input->GetDrawAction()->HandleOption(id, 0);
        },
        this);

    // Edit modes.
    for (int id : {7188, 7190, 7194})
        router.Add(
            id,
            [](int command) {
                // Three cases: a mode that is on while another draw action runs stays on and only
                // returns to action 0; a mode that is on with action 0 is switched off; a mode
                // that is off is entered. The flag is set after ResetPickStates, so it is on
                // whatever that call does to it.
                const EditFamily f = EditFamilyOf(command);
                if (*f.flag && g_DrawHandler.GetCurrDrawAction() != 0) {
                    ResetPickStates();
                    *f.flag = 1;
                } else if (*f.flag) {
                    *f.flag = 0;
                } else {
                    EnterEditMode(f);
                }
                // Common to all three cases: the family's display bit is added even when the mode
                // was just switched off, so its objects are not hidden by leaving the mode.
                AddEditDisplayBit(f.displayBit);
                SetActiveDrawingAgain();
                g_DrawHandler.SetCurrDrawAction(0);
            },
            this);
    for (int id : {32859, 32861, 32863})
        router.Add(
            id,
            [](int command) {
                const EditFamily f = EditFamilyOf(command);
                // A second click leaves only action 1 and keeps the edit mode on.
                if (*f.flag && g_DrawHandler.GetCurrDrawAction() == 1) {
                    g_DrawHandler.SetCurrDrawAction(0);
                    return;
                }
                EnterEditMode(f);
                Zeichna::CDxfDraw* draw = g_DrawHandler.GetDxfPointer();
                // Action 1 needs a selection to work on. Without one the mode is entered with
                // action 0, and the button stays unchecked.
                g_DrawHandler.SetCurrDrawAction(draw && draw->HasSelection() ? 1 : 0);
            },
            this);
    for (int id : {7189, 7191})
        router.Add(
            id, [](int command) { DrawPolygonCommand(command); }, this);
    for (int id : {32860, 32862})
        router.Add(
            id, [this](int command) { PolygonPropertiesCommand(command, this); }, this);
    router.Add(
        7195,
        [this](int command) {
            // The mode is entered even without a vehicle; the check has to come before g_Cars is
            // indexed.
            EnterEditMode(EditFamilyOf(command));
            if (g_nCars < 1) return;
            Zeichna::CDxfDraw& path = g_Cars[GetComboCarIndex()].m_Path.GetTrackDxf();
            // A path that already has a line is not drawn again; action 0 leaves it open to
            // editing.
            if (path.GetLineObj(0, false)) {
                g_DrawHandler.SetCurrDrawAction(0);
                return;
            }
            // The mask clears bits 3 to 6 of the style and keeps the other low bits, so 0x7F
            // becomes 0x07. Style and spline mode are set before action 4 is switched on.
            g_DrawHandler.SetActStyle(g_DrawHandler.GetActStyle() & 0xFF87);
            g_DrawHandler.SetActSplineMode(3);
            g_DrawHandler.SetCurrDrawAction(4);
        },
        this);
    for (int id : {7188, 7190, 7194})
        router.AddUpdate(
            id, id,
            [](int command, ui::CommandState& s) {
                // Flag and action are tested together, so this button and the one for action 1 are
                // never checked at once for the same flag.
                s.checked = *EditFamilyOf(command).flag && g_DrawHandler.GetCurrDrawAction() == 0;
            },
            this);
    for (int id : {7189, 7191})
        router.AddUpdate(
            id, id, [](int command, ui::CommandState& s) { s.checked = IsPolygonToolOn(command); }, this);
    for (int id : {32860, 32862})
        router.AddUpdate(
            id, id, [](int, ui::CommandState& s) { s.enabled = true; }, this);
    for (int id : {32859, 32861, 32863})
        router.AddUpdate(
            id, id,
            [](int command, ui::CommandState& s) {
                s.checked = *EditFamilyOf(command).flag && g_DrawHandler.GetCurrDrawAction() == 1;
            },
            this);
    router.AddUpdate(
        7195, 7195,
        [this](int, ui::CommandState& s) {
            // The vehicle count is settled first, because the last step indexes g_Cars and runs
            // only if enabled is already true. While the mode is on, a path that has its line
            // disables the command.
            s.enabled = g_nCars >= 1;
            s.checked = g_bEditFollowPath && g_DrawHandler.GetCurrDrawAction() == 4;
            if (g_bEditFollowPath && s.enabled)
                s.enabled = !g_Cars[GetComboCarIndex()].m_Path.GetTrackDxf().GetLineObj(0, false);
        },
        this);
}

void CMainFrame::OnWindSheet()
{
    // The step is saved before the sheet opens, so that it holds the state from before the changes
    // made there.
    g_UndoRedo.SaveUndoStep(0, 5);
    RunWindSheet(this);
}
