/*
 * Runs the life of the main window, from creation to close, and links it to the plan view, the
 * collision wizard, the context menu and the status panes. Create registers the frame in the
 * globals, builds the bars and binds the events; Destroy and the destructor undo this, and
 * ClearGlobals makes sure the globals are given back only once. OnClose decides between saving
 * first, staying open, hiding and destroying. SetView supplies the view and its zoom, on which the
 * context menu and the scale panes depend.
 */
#include "program/windows/planview/DrawToolCommands.h"
#include "program/windows/frame/ui/MainFrame.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ui/SplashWnd.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MenuItems.h"
#include "program/model/collision/WizardPages.h"
#include "program/windows/collision/ProWizardsFrame.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/app/RecoverFile.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/AppWindowServices.h"
#include "program/model/collision/Optimizer.h"
#include "program/automation/DdeServer.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/StatusPanes.h"
#include "program/windows/frame/ui/MainStatusBar.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/SimHelpers.h"
#include "zeichna/tools/DrawHandler.h"
#include "program/scene/Timer.h"

#include <wx/textctrl.h>
#include <wx/menu.h>
#include <wx/slider.h>

namespace {

// WM_USER + 12 of the automation.
wxDEFINE_EVENT(EVT_CALCULATE_SOLUTION, wxCommandEvent);

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // The callback set in ToggleWizardFrame writes to this frame, so it must not run once the
    // frame is going.
    if (m_pWizardFrame) m_pWizardFrame->SetOnGone(nullptr);
    // The edit loses the focus while the windows go: the frame is no longer there to take it.
    if (m_pTimeEdit) {
        m_pTimeEdit->Unbind(wxEVT_KILL_FOCUS, &CMainFrame::OnTimeEditFocusLost, this);
        m_pTimeEdit->Unbind(wxEVT_TEXT_ENTER, &CMainFrame::OnTimeEditEnter, this);
    }
    ClearGlobals();
    TheLineColourChooser() = nullptr;
    ui::CommandRouter::Instance().Remove(this);
    if (g_pCarList) g_pCarList->RemoveListener(this);
    // The frame is the presenter of the bars and must not be called by them any more.
    if (m_pCommandBars) m_pCommandBars->SetPresenter(nullptr);
    // The docking manager has to let go of its window before that window is destroyed.
    m_aui.UnInit();
}

bool CMainFrame::Create(bool minimised)
{
    // Set before the window exists, so code that runs during creation can already find the frame;
    // taken back if creation fails.
    g_pMainFrame = this;
    if (!wxFrame::Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE)) {
        g_pMainFrame = nullptr;
        return false;
    }
    m_aui.SetManagedWindow(this);

    m_pStatusBar = new CMainStatusBar(this);
    SetStatusBar(m_pStatusBar);
    m_pStatusBar->CreateZoomSlider();

    // Automation starts without the splash.
    if (!minimised && KZVLib::CSplashWnd::ShowSplashScreen(145, this)) KZVLib::CSplashWnd::InitTimer(3000);
    CheckRecoveryAtStart();
    ReadOleDispatchSetting();

    if (!CreateCommandBars()) {
        ClearGlobals();
        return false;
    }
    SetAccelerators();
    LoadCommandBars();
    // Comes after the layout is loaded, so bar 1006 starts hidden even if it was saved as visible.
    ShowToolBar(1006, false);
    UpdateSaveInterCombo();
    SetToolTips();
    BindCommands();
    if (g_pCarList) {
        g_pCarList->AddListener(this);
        // The combo's placeholders give way to the vehicles there are.
        FillCarCombo(false);
    }

    // The first callback reports whether the frame is enabled, which it is not while a modal
    // dialog is open. The second looks up the application for each command and drops the command
    // if there is none.
    m_pDdeServer = std::make_unique<DdeServer>(
        L"colvex100", [this] { return IsEnabled(); },
        [](const std::wstring& command) {
            if (CColvexApp* app = AppIfAny()) app->OnDDECommand(command);
        });
    Bind(EVT_CALCULATE_SOLUTION, [this](wxCommandEvent&) {
        if (m_evaluate)
            PublishCalculatedSolution(m_evaluate);
        else
            PublishCalculatedSolution(g_Optimizer);
    });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Put off until the show event has been handled, when the controls can be measured.
        if (event.IsShown()) CallAfter([this] { WidenBarCombos(); });
    });
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconize, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSizeFitBarRows, this);
    Bind(wxEVT_CONTEXT_MENU, &CMainFrame::OnContextMenu, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        UpdateFrameTitle();
        event.Skip();
    });
    // The view's own commands come first to the view the menu was popped up on.
    m_popupShow = [this](wxMenu& menu) { (m_pView ? static_cast<wxWindow*>(m_pView) : this)->PopupMenu(&menu); };

    SetHasMainWindow(true);
    SetAppMainFrame(this);
    if (minimised)
        Iconize(true);
    else
        Maximize(true);
    // Once per process: the factor keeps the value the first frame measured.
    if (dx::g_SecondsPerTick == 0.0) dx::CalibrateCycleTimer();
    return true;
}

bool CMainFrame::Destroy()
{
    // Works on a local copy, because the wizard's callback sets m_pWizardFrame to null as it goes.
    if (CProWizardsFrame* wizard = m_pWizardFrame) wizard->Destroy();
    // The toolkit may delete a top-level window only later, so the globals are cleared now and
    // nobody reaches the frame in between.
    ClearGlobals();
    return wxFrame::Destroy();
}

void CMainFrame::ToggleWizardFrame()
{
    if (g_nCars <= 0) return;
    if (m_pWizardFrame) {
        // Its close clears the pointer.
        m_pWizardFrame->Close();
        return;
    }
    // The pointer and the callback are set only after Create has succeeded; a wizard that failed
    // is deleted here and leaves no trace.
    auto* wizard = new CProWizardsFrame();
    if (!wizard->Create(this, LoadAppString(130))) {
        delete wizard;
        m_pWizardFrame = nullptr;
        return;
    }
    m_pWizardFrame = wizard;
    wizard->SetOnGone([this] { m_pWizardFrame = nullptr; });
    // A project that shows no pages opens the sheet's own default set.
    wizard->GetSheet()->SetPageMask(g_nWizardPages != 0 ? g_nWizardPages : kWizardDefaultMask);
    CProWizardSheet* sheet = wizard->GetSheet();
    // The mask must be set before this call, which builds the pages from it; only then is there a
    // first page to activate.
    sheet->UpdatePages();
    if (sheet->GetPageCount() > 0) sheet->SetActivePage(sheet->GetPage(0));
    if (!wizard->IsShown()) wizard->Show();
}

void CMainFrame::ClearGlobals()
{
    // Runs from Destroy, from the destructor and after a failed creation. Without the flag, a late
    // destructor could clear the entries of a frame created since.
    if (m_bCleared) return;
    m_bCleared = true;
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
    SetHasMainWindow(false);
    SetAppMainFrame(nullptr);
}

void CMainFrame::SetView(wxWindow* view, std::function<double()> zoom)
{
    // The old view is only taken out of the layout, not destroyed. Passing null leaves the centre
    // empty.
    if (m_pView) m_aui.DetachPane(m_pView);
    m_pView = view;
    m_viewZoom = std::move(zoom);
    if (view) m_aui.AddPane(view, wxAuiPaneInfo().Name(L"view").CentrePane().PaneBorder(false));
    m_aui.Update();
}

double CMainFrame::GetViewZoom() const
{
    const double zoom = m_viewZoom ? m_viewZoom() : 1.0;
    // Zero, negative and NaN zooms all fail the comparison and give 1, so callers can rely on a
    // positive zoom.
    return zoom > 0 ? zoom : 1.0;
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    bool changed = g_bModified || g_bDataModified;
    // The bound of 32 keeps the loop within the flags even if the vehicle count were larger.
    for (int i = 0; i < g_nCars && i < 32; ++i) changed = changed || g_bCarChanged[i];
    g_DrawHandler.SetCurrDrawAction(0);
    // A layout that cannot be written is not worth keeping the program open.
    SaveCommandBars();
    // The question needs a change, bit 0x10 in the message level and a close that may be refused;
    // a forced close goes on without asking.
    if (changed && (g_nMessageLevel & 0x10) && event.CanVeto()) {
        switch (QuestionBoxCancel(1170)) {
        case fw::IDYES: {
            // The save command is posted and this close is refused, so the command runs after the
            // handler has returned and the frame stays open.
            wxCommandEvent save(wxEVT_MENU, 6969);
            save.SetEventObject(this);
            wxPostEvent(this, save);
            event.Veto();
            return;
        }
        case fw::IDNO: break;
        default: event.Veto(); return;
        }
    }
    // Asked last, after a question answered with No too. Hiding refuses the close, so the frame
    // and its data live on.
    if (event.CanVeto() && m_closeHides && m_closeHides()) {
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}

void CMainFrame::PostCalculateSolution()
{
    wxQueueEvent(this, new wxCommandEvent(EVT_CALCULATE_SOLUTION));
}

void CMainFrame::OnIconize(wxIconizeEvent& event)
{
    // Minimising closes the tool windows; restoring does not bring them back.
    if (event.IsIconized()) CloseToolWindows();
    event.Skip();
}

namespace {

// The entries of a menu, sub-menus included, into another.
void CopyMenuEntries(const wxMenu& from, wxMenu& to)
{
    for (const wxMenuItem* item : from.GetMenuItems()) {
        if (item->IsSeparator()) {
            to.AppendSeparator();
        } else if (const wxMenu* sub = item->GetSubMenu()) {
            // The copy is made in full first and then handed to the target menu, which owns and
            // deletes it. The recursion handles sub-menus of any depth.
            auto copy = new wxMenu;
            CopyMenuEntries(*sub, *copy);
            to.AppendSubMenu(copy, item->GetItemLabel(), item->GetHelp());
        } else {
            ui::CopyMenuCommand(to, *item);
        }
    }
}

} // namespace

void CMainFrame::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint point = event.GetPosition();
    // A context menu asked for by keyboard carries no position, so the mouse position stands in;
    // the view test still applies to it.
    if (point == wxDefaultPosition) point = wxGetMousePosition();
    TrackContextMenu(point);
}

bool CMainFrame::TrackContextMenu(const wxPoint& screenPoint)
{
    if (!m_pView || !m_pView->IsShown()) return false;
    const wxRect client(m_pView->ClientToScreen(wxPoint(0, 0)), m_pView->GetClientSize());
    if (!client.Contains(screenPoint)) return false;
    wxMenu menu;
    if (!KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(167, menu)) return false;
    // Menu 167 holds one pop-up: its entries are the context menu. The
    // toolkit pops up only a menu that no other menu holds: the entries are
    // copied into one of our own.
    const wxMenu* entries = &menu;
    if (menu.GetMenuItemCount() == 1 && menu.FindItemByPosition(0)->GetSubMenu())
        entries = menu.FindItemByPosition(0)->GetSubMenu();
    wxMenu shown;
    CopyMenuEntries(*entries, shown);
    // The menu is a local object, so the showing must be done with it when this call returns.
    m_popupShow(shown);
    return true;
}

void CMainFrame::UpdateStatusPanes()
{
    // The pane texts are read afresh on each call, so a change of language, model or friction
    // shows only after this has run.
    if (!m_pStatusBar) return;
    m_pStatusBar->SetPaneText(kModelPane, LoadAppString(g_nSimModel != 0 ? 5100 : 5101));
    m_pStatusBar->SetPaneText(kFrictionPane, FrictionPaneText(g_dDefMue));
    UpdateScalePanes(this);
}

void UpdateScalePanes(CMainFrame* frame)
{
    CMainStatusBar* bar = frame ? frame->GetMainStatusBar() : nullptr;
    if (!bar || !frame->GetActiveView()) return;
    const double zoom = frame->GetViewZoom();
    bar->SetPaneText(kScalePane, ScalePaneText(LoadAppString(1156), zoom));
    if (wxSlider* slider = bar->GetZoomSlider()) {
        const int pos = ZoomSliderPos(zoom);
        // Different zooms can give the same slider position; the slider is then left alone.
        if (slider->GetValue() != pos) slider->SetValue(pos);
    }
}
