/*
 * Creates the main window, publishes it to the rest of the program and withdraws it again when it
 * goes. Create must succeed before a view is set, because it ties the pane manager to the window
 * and makes the status bar. The view's zoom arrives through a callback and feeds the scale text
 * and the slider.
 */
#include "program/frame/ui/MainFrame.h"

#include "program/app/AppHelpers.h"
#include "program/app/ProgramState.h"
#include "program/app/ui/AppWindowServices.h"
#include "program/frame/FrameGlobals.h"
#include "program/frame/StatusPanes.h"
#include "program/frame/ui/MainStatusBar.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/SimHelpers.h"

#include <wx/slider.h>

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    ClearGlobals();
    // The pane manager must let go of the window while the window still exists.
    m_aui.UnInit();
}

bool CMainFrame::Create(bool minimised)
{
    // Set before the window exists, so that code run during its creation already finds the frame;
    // a failure takes it back.
    g_pMainFrame = this;
    if (!wxFrame::Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1024, 768),
                         wxDEFAULT_FRAME_STYLE)) {
        g_pMainFrame = nullptr;
        return false;
    }
    m_aui.SetManagedWindow(this);

    m_pStatusBar = new CMainStatusBar(this);
    SetStatusBar(m_pStatusBar);
    m_pStatusBar->CreateZoomSlider();

    // Creation check of the recovery offer; the lead adds it at the merge:
    // CheckRecoverAtStart();

    ReadOleDispatchSetting();

    SetHasMainWindow(true);
    SetAppMainFrame(this);
    if (minimised) Iconize(true);
    else Maximize(true);
    return true;
}

bool CMainFrame::Destroy()
{
    ClearGlobals();
    return wxFrame::Destroy();
}

void CMainFrame::ClearGlobals()
{
    // Destroy and the destructor both come here, and wxWidgets may delete a frame some time after
    // Destroy. The flag keeps the later call from wiping the registration of a frame created in
    // between.
    if (m_bCleared) return;
    m_bCleared = true;
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
    SetHasMainWindow(false);
    SetAppMainFrame(nullptr);
}

void CMainFrame::SetView(wxWindow* view, std::function<double()> zoom)
{
    // Detaching does not destroy the old view. A null view only empties the centre, and the single
    // Update below applies both changes.
    if (m_pView) m_aui.DetachPane(m_pView);
    m_pView = view;
    m_viewZoom = std::move(zoom);
    if (view) m_aui.AddPane(view, wxAuiPaneInfo().Name(L"view").CentrePane().PaneBorder(false));
    m_aui.Update();
}

double CMainFrame::GetViewZoom() const
{
    const double zoom = m_viewZoom ? m_viewZoom() : 1.0;
    // A zero, negative or NaN zoom counts as 1, so callers can rely on a positive value.
    return zoom > 0 ? zoom : 1.0;
}

ui::CommandBars* CMainFrame::GetCommandBars() const { return nullptr; }

void CMainFrame::RecalcLayout() { m_aui.Update(); }

void CMainFrame::ShowToolBar(int, bool) {}

bool CMainFrame::IsToolBarVisible(int) const { return false; }

void CMainFrame::ReloadMenu() {}

void CMainFrame::UpdateStatusPanes()
{
    if (!m_pStatusBar) return;
    m_pStatusBar->SetPaneText(kModelPane, LoadAppString(g_nSimModel != 0 ? 5100 : 5101));
    m_pStatusBar->SetPaneText(kFrictionPane, FrictionPaneText(g_dDefMue));
    UpdateScalePanes(this);
}

void UpdateScalePanes(CMainFrame* frame)
{
    CMainStatusBar* bar = frame ? frame->GetMainStatusBar() : nullptr;
    // Without a view the scale text and the slider keep their last state.
    if (!bar || !frame->GetActiveView()) return;
    const double zoom = frame->GetViewZoom();
    bar->SetPaneText(kScalePane, ScalePaneText(LoadAppString(1156), zoom));
    if (wxSlider* slider = bar->GetZoomSlider()) {
        const int pos = ZoomSliderPos(zoom);
        if (slider->GetValue() != pos) slider->SetValue(pos);
    }
}
