#pragma once
// The main window of the workbench: the plan view in its client area, the
// command bars around it as panes of one docking manager, the input bar of
// the drawing tools and the status bar at its foot. It shows and relays the
// display time and follows the vehicle list.
#include "platform/ui/CommandBars.h"
#include "platform/ui/ToolkitFrame.h"
#include "program/windows/frame/BarRows.h"
#include "program/model/vehicle/CarList.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CMainStatusBar;
class DdeServer;
class wxAuiToolBar;
class wxComboBox;
class wxMenu;
class wxSlider;
class wxTextCtrl;

namespace Zeichna {
class DrawInputToolBar;
}

class CProWizardsFrame;

class CMainFrame : public wxFrame, public ui::ToolkitFrame, public ui::BarPresenter, public CarListener {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window, maximised, or minimised for automation. False when
    // a step of the creation failed (no menu 102): the program does not start.
    bool Create(bool minimised = false);
    // Clears g_pMainFrame before the window goes.
    bool Destroy() override;
    // Opens the collision set-up wizard, or asks the open one to close;
    // nothing without vehicles.
    void ToggleWizardFrame();
    void OnWizardFrame() { ToggleWizardFrame(); }
    // The open wizard frame; null while there is none.
    CProWizardsFrame* m_pWizardFrame = nullptr;

    // The plan view, made by the application as a child of the frame, fills
    // the client area; zoom gives the view's zoom for the scale panes.
    void SetView(wxWindow* view, std::function<double()> zoom);
    wxWindow* GetActiveView() const { return m_pView; }

    // Command bars.
    ui::CommandBars* GetCommandBars() const override { return m_pCommandBars.get(); }
    void RecalcLayout() override;
    // Shows or hides the command bar with that bar id; nothing when the bars
    // or the bar are missing.
    void ShowToolBar(int barId, bool show);
    // True when the bar exists and is visible.
    bool IsToolBarVisible(int barId) const;
    // The id of the bar made from a toolbar resource; 0 for none.
    int ToolbarBarId(int resource) const;
    // Menu 102 of the language file in the current language; nothing without
    // bars or menu.
    void ReloadMenu();
    // The menu bar's model by places (AppFrameLink): an item's text, a
    // top-level menu greyed or not; the shown bar follows at once.
    bool HasMenu() const;
    void SetMenuItemText(int menu, int item, const std::wstring& text);
    void EnableMenu(int menu, bool enable);
    void DrawMenuBar();
    // The layout of the bars under "CommandBars" in the profile.
    void LoadCommandBars();
    void SaveCommandBars();
    // The bars as they were created, for the customisation.
    void RestoreCreationLayout();
    // Reads the places the user gave the panes back into the bar model.
    void ReadPanePlaces();
    // The docking manager's pane of a bar, an invalid pane for none.
    wxAuiPaneInfo& GetBarPane(int barId);
    wxAuiManager& GetDockingManager() { return m_aui; }
    // The window of a control, null for none; for the bars' buttons the
    // toolbar that holds it.
    wxWindow* GetControlWindow(int id) const override;
    wxWindow* GetBarWindow(int barId) const override;
    // The tooltip a toolbar button shows; empty for none.
    std::wstring GetToolTipOf(int id) const;
    // The first visible control with that command gets the icon; null when
    // there is none. The icon last set is kept per command.
    ui::CommandBarControl* SetCommandIcon(int command, int icon);
    int GetCommandIcon(int command) const;

    // The caption: the document's title, read when the frame is idle.
    void UpdateFrameTitle();

    // Status bar.
    void UpdateStatusPanes();
    CMainStatusBar* GetMainStatusBar() const { return m_pStatusBar; }
    // The zoom of the active view, 1 without one.
    double GetViewZoom() const;
    // A double click in the status bar at a point of the bar.
    void OnStatusDoubleClick(const wxPoint& point);

    // The display time.
    double GetTimeEdit(bool read);
    double SetTimeEdit(double t, bool repaint);
    void SetTimeSlider(double t);
    void GotoTime(int scrollCode, bool redraw);
    void OnTimeSliderScroll(int scrollCode);
    void OnTimeEditKillFocus();
    void OnTimeEditFocusLost(wxFocusEvent& event);
    void OnTimeEditEnter(wxCommandEvent& event);
    // The wind sheet, after an undo step without results.
    void OnWindSheet();
    // Toolbar combos and icons.
    void UpdateSaveInterCombo();
    void FillCarCombo(bool reset);
    int GetComboCarIndex() const;
    void UpdateSimButton();
    // Combo 4005 gets the layers of the drawing being edited.
    void RefreshLayerCombo();
    // Opens the popup bar of the line colour button with the colour selector.
    void ShowColourSelector();
    wxWindow* GetColourSelectorBar() const { return m_colourBar.get(); }
    // The selector torn off the popup bar, as a floating pane.
    void TearOffColourSelector();
    wxWindow* GetTornOffColourSelector();

    // Shows context menu 167 at a screen point when it lies in the view;
    // true when it was shown. Tests replace the showing.
    bool TrackContextMenu(const wxPoint& screenPoint);
    void SetPopupMenuShow(std::function<void(wxMenu&)> show) { m_popupShow = std::move(show); }

    // The DDE conversation's answers, with this frame as the server window.
    const DdeServer& GetDdeServer() const { return *m_pDdeServer; }
    // WM_USER + 12: one evaluation of the optimiser published as "SOLUTION"
    // between "BUSY" "1" and "0"; posted, so it runs when the frame is idle.
    void PostCalculateSolution();
    // The evaluation it runs; tests give their own.
    void SetSolutionEvaluation(std::function<double()> evaluate) { m_evaluate = std::move(evaluate); }

    // Closing as the close box asks for it.
    void OnClose(wxCloseEvent& event);
    // Asked where a close would end the program: true hides the frame
    // instead (a program started for automation still has clients).
    void SetCloseHides(std::function<bool()> hides) { m_closeHides = std::move(hides); }

    // Vehicle list.
    void CarAdded(int) override { FillCarCombo(false); }
    void CarRemoved(int) override { FillCarCombo(false); }
    void CarsSwapped(int, int) override { FillCarCombo(false); }
    void CurrentCarChanged(int) override { FillCarCombo(false); }

    // Picks of the impact tool bar are pending; the application ends them.
    int m_bPickPending = 0;
    // The frame's floating tool window, null when none is open.
    wxWindow* m_pFloatingToolWnd = nullptr;

    int m_bSliderTracking = 0;
    int m_bSliderFirstMove = 1;
    wxTextCtrl* m_pTimeEdit = nullptr;
    wxSlider* m_pTimeSlider = nullptr;
    wxWindow* m_wndKinBar = nullptr;                            // in dialog bar 1006
    wxWindow* m_wndExplorerBar = nullptr;                       // in dialog bar 1008
    double m_dTime = 0;                                         // [s]
    int m_nSliderMin = 0, m_nSliderMax = 100, m_nSliderPos = 0; // [ms]

private:
    bool CreateCommandBars();
    void AddBarsOfTheTable();
    void CreateOwnControls(wxAuiToolBar* bar, const ui::CommandBar& model);
    wxAuiToolBar* MakeToolbar(const ui::CommandBar& model);
    // The bars' combo boxes as wide as their texts, once the toolkit can tell.
    void WidenBarCombos();
    void FillToolbar(wxAuiToolBar* bar, const ui::CommandBar& model);
    void ShowBars(ui::CommandBars& bars) override;
    void ShowMenuBar(const ui::CommandBar& bar);
    void PlacePane(const ui::CommandBar& model);
    // The panes of the top and bottom bars in rows that fit the window's
    // width, from the rows of the model.
    void FitBarRows();
    // The same after the user may have moved bars: their places go to the
    // model first; then the docking manager shows the result.
    void RefitBarRows();
    void OnSizeFitBarRows(wxSizeEvent& event);
    void SetAccelerators();
    void DisableCommandsWithoutHandler();
    // The recent-file entries of the file menu, from the application's list.
    void UpdateRecentFileItems();
    void SetToolTips();
    void BindCommands();
    void OnPaneClose(wxAuiManagerEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ClearGlobals();

    wxAuiManager m_aui;
    std::unique_ptr<ui::CommandBars> m_pCommandBars;
    std::map<int, int> m_toolbarBars; // toolbar resource -> bar id
    std::vector<ui::CommandBar> m_creationLayout;
    // The windows of the bars and of the frame's own controls, by id.
    std::map<int, wxWindow*> m_barWindows;
    wxWeakRef<wxWindow> m_colourBar;
    std::map<int, wxWindow*> m_ownControls;
    std::map<int, std::wstring> m_shownSignature;
    // The rows shown on the top and bottom for the width last fitted, by side.
    std::map<ui::BarPosition, WrappedBarRows> m_wrappedRows;
    int m_barRowsWidth = -1;
    bool m_barRowsPending = false;
    std::map<int, int> m_commandIcons;
    Zeichna::DrawInputToolBar* m_pInputBar = nullptr;
    CMainStatusBar* m_pStatusBar = nullptr;
    wxWindow* m_pView = nullptr;
    std::function<double()> m_viewZoom;
    std::function<void(wxMenu&)> m_popupShow;
    std::unique_ptr<DdeServer> m_pDdeServer;
    std::function<double()> m_evaluate;
    std::function<bool()> m_closeHides;
    bool m_bCleared = false;
    // The text of the recent-file entry while the list is empty.
    std::wstring m_strRecentFileText;
};

// Commands the frame carries out itself.
enum : int {
    kCmdExit = 57665,
    kCmdFirstRecentFile = 57616,
};

// The caption for a document title: the title without a trailing " - "
// (the application title before a project has a name).
std::wstring FrameCaption(const std::wstring& documentTitle);

// Panes 59146 (scale through text 1156) and 59147 (zoom slider) of the frame
// for its active view; nothing without a frame or status bar.
void UpdateScalePanes(CMainFrame* frame);
