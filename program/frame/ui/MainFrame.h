#pragma once
// The main window of the workbench: the plan view in its client area, the
// command bars around it and the status bar at its foot.
#include "platform/ui/ToolkitFrame.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>

class CMainStatusBar;

class CMainFrame : public wxFrame, public ui::ToolkitFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window, maximised, or minimised for automation. False when
    // a step of the creation failed: the window is then destroyed again and
    // the program does not start.
    bool Create(bool minimised = false);
    // Clears g_pMainFrame before the window goes.
    bool Destroy() override;

    // The plan view, made by the application as a child of the frame, fills
    // the client area; zoom gives the view's zoom for the scale panes.
    void SetView(wxWindow* view, std::function<double()> zoom);
    wxWindow* GetActiveView() const { return m_pView; }

    ui::CommandBars* GetCommandBars() const override;
    void RecalcLayout() override;

    // Shows or hides the command bar with that bar id; nothing when the bars
    // or the bar are missing.
    void ShowToolBar(int barId, bool show);
    // True when the bar exists and is visible.
    bool IsToolBarVisible(int barId) const;
    // Menu 102 of the language file in the current language; nothing without
    // bars or menu.
    void ReloadMenu();

    // Panes 59144 (simulation model) and 59145 (default friction), then the
    // scale panes.
    void UpdateStatusPanes();
    CMainStatusBar* GetMainStatusBar() const { return m_pStatusBar; }
    // The zoom of the active view, 1 without one.
    double GetViewZoom() const;

    // Picks of the impact tool bar are pending; the application ends them.
    int m_bPickPending = 0;
    // The frame's floating tool window, null when none is open.
    wxWindow* m_pFloatingToolWnd = nullptr;

private:
    wxAuiManager m_aui;
    CMainStatusBar* m_pStatusBar = nullptr;
    wxWindow* m_pView = nullptr;
    std::function<double()> m_viewZoom;
    bool m_bCleared = false;

    void ClearGlobals();
};

// Panes 59146 (scale through text 1156) and 59147 (zoom slider) of the frame
// for its active view; nothing without a frame or status bar.
void UpdateScalePanes(CMainFrame* frame);
