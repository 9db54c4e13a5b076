#pragma once
// The finite-element model window: a tool window of the main frame with its
// menu, tool bar and one-pane status bar, the model's drawing between two
// scroll bars, and two docked panes, the object tree and the properties.
// Closing hides it; its state and logic are CFEConfigWnd's.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/windows/coupling/FEConfigWnd.h"
#include "program/windows/planview/PlanViewHooks.h"

#include <wx/aui/framemanager.h>
#include <wx/cursor.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPropertiesBar;
class ToolWindow;
class wxMouseEvent;
class wxScrollBar;
class wxScrollEvent;
class wxStatusBar;
class wxTreeCtrl;
class wxTreeEvent;
class wxTreeItemId;
namespace ui {
class DrawingSurface;
}

class FEConfigFrame : public KZVLib::CKZVXTPWindowBase {
public:
    enum : int {
        IDC_OBJECTS_PANE = 1001,
        IDC_PROPERTIES_PANE = 1002,
        IDC_TREE = 1004,
        IDC_CANVAS = 1005,
        IDR_MENU = 15134,
        IDR_CONTEXT_MENU = 15135,
        IDR_TOOLBAR = 444,
        IDR_ACCELERATORS = 291,
        ID_MENU_BAR = 187,
        // What the print buttons post to the main frame.
        ID_PRINT_PLAN = 7215,
        ID_PREVIEW_PLAN = 7216,
    };
    static constexpr uint32_t kCursorZoomWindow = 399, kCursorPan = 377;

    FEConfigFrame(wxWindow* parent, const PlanToolWindowSpec& request);
    ~FEConfigFrame() override;

    // False when a bar or the tree could not be made: the window is no window then.
    bool OnCreate();

    CFEConfigWnd& View() { return *m_pWnd; }
    ToolWindow* AsToolWindow();
    void OnCommandId(int id);
    bool IsCommandEnabled(int id) const;
    // The commands OnCommandId carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    void ReloadMenu();
    void Redraw();

    ui::DrawingSurface* GetCanvas() const { return m_canvas; }
    wxTreeCtrl* GetTree() const { return m_tree; }
    CPropertiesBar* GetPropertiesPane() const { return m_props; }
    wxStatusBar* GetStatusBar() const { return m_status; }
    wxAuiManager& GetDockingPanes() { return m_aui; }
    // The drawing area in canvas pixels.
    RECT CanvasRect() const;

    // The mouse in canvas pixels, as the canvas reports it.
    void OnLeftDown(POINT pt, bool shift, bool ctrl);
    void OnMouseMove(POINT pt);
    void OnLeftUp(POINT pt);
    void OnMiddleDown(POINT pt);
    void OnMiddleUp();
    void OnWheel(int delta, POINT pt);
    void OnScrollRequest(bool horizontal, FEScroll code, int position);
    // The context menu at a point of the window (screen pixels), or from the keyboard.
    void OnContextMenu(wxPoint screen, bool keyboard);

    // The tree made anew from the document.
    void FillTree();
    // The tags of the selected items, in the order the tree gives them.
    std::vector<uint32_t> SelectedTags() const;
    void OnTreeSelectionChanged(const wxTreeItemId& item);

private:
    void BuildBars();
    void SetToolTips();
    void UpdateCommands();
    void Paint(CDC& dc, const RECT& client);
    void DrawInverted(bool band);
    // The band or the measuring line in the context's current mode.
    void DrawDragged(CDC& dc, bool band) const;
    void UpdateCursor();
    void OnShowWindow(bool show);
    void OnClose();
    void OnScroll(wxScrollEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnTreeExpanding(wxTreeEvent& event);
    void AddChildren(const wxTreeItemId& item);
    void OpenResultsFile();
    void ImportGmsh();
    void SaveModel(bool newName);
    void EditSelection();
    void AddFromLibrary(int kind);
    // True when the user changed the flags.
    bool EditDisplayFlags();
    void MoveScaleRotate(int id);
    void Customize();

    std::unique_ptr<CFEConfigWnd> m_pWnd;
    wxAuiManager m_aui;
    wxWindow* m_dockHost = nullptr;
    ui::DrawingSurface* m_canvas = nullptr;
    wxScrollBar* m_hBar = nullptr;
    wxScrollBar* m_vBar = nullptr;
    wxStatusBar* m_status = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    CPropertiesBar* m_props = nullptr;
    // The document's tree; a root's children go into the control when it first opens.
    std::vector<FETreeItem> m_treeModel;
    bool m_bFirstShow = true;
    bool m_bBand = false;      // a rubber band is being dragged
    bool m_bBandZooms = false; // and it is the zoom window's
    POINT m_ptBandStart{0, 0}, m_ptBandEnd{0, 0};
    std::map<uint32_t, wxCursor> m_cursors;
    class Tool;
    std::unique_ptr<Tool> m_tool;
};

// The factory of the tool-window slot, made hidden by the plan view.
void InstallFEConfigWindow(wxWindow* mainFrame);
void RemoveFEConfigWindow();
