#pragma once
// The window of the side view and of the axle-load view: a tool window of
// the main frame with its menu and tool bar, the view's canvas between two
// scroll bars, and a one-pane status bar. Closing hides it.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/SideViewWnd.h"

#include <memory>
#include <string>
#include <vector>

class wxScrollBar;
class wxScrollEvent;
class wxStatusBar;
class wxMouseEvent;
namespace ui {
class DrawingSurface;
}

class SideViewFrame : public KZVLib::CKZVXTPWindowBase {
public:
    enum : int {
        ID_ZOOM_IN = 303,
        ID_ZOOM_OUT = 304,
        ID_REDRAW = 370,
        ID_STATUS_BAR = 7035,
        ID_PITCH = 7043,
        ID_DEPTH_SORTING = 7044,
        ID_COPY = 32806,
        ID_SETTINGS = 32808,
        ID_PRINT = 32814,
        ID_PREVIEW = 40002,
        IDC_CANVAS = 1037,
        IDC_STATUS = 59393,
        // What the print buttons post to the main frame.
        ID_PRINT_SIDE = 7042,
        ID_PREVIEW_SIDE = 7041,
        ID_PRINT_AXLE = 7215,
        ID_PREVIEW_AXLE = 7216,
    };

    // view is the side view (secondary 0) or the axle-load view.
    SideViewFrame(std::unique_ptr<CSideViewWnd> view, wxWindow* parent, const PlanToolWindowSpec& spec);
    ~SideViewFrame() override;

    CSideViewWnd& View() { return *m_pView; }
    bool IsAxleLoad() const;
    ToolWindow* AsToolWindow();

    void OnCommandId(int id);
    bool IsCommandEnabled(int id) const;
    // The commands OnCommandId carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    // The SVG picture and a bitmap of the same drawing; false when the
    // clipboard cannot be opened (nothing changes then).
    bool CopyToClipboard();
    // The menu and tool bar in the language now loaded.
    void ReloadMenu();
    void Redraw();

    ui::DrawingSurface* GetCanvas() const { return m_canvas; }
    wxScrollBar* GetScrollBar(bool horizontal) const { return horizontal ? m_hBar : m_vBar; }
    wxStatusBar* GetStatusBar() const { return m_status; }
    // A scroll request with the platform's codes and the bar's position (-100 ... 100).
    void OnScrollRequest(bool horizontal, int code, int position);
    // The mouse in canvas pixels, as the canvas reports it.
    void OnLeftDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnLeftUp(POINT pt);

private:
    void BuildBars();
    void UpdateCommands();
    void Paint(CDC& dc, const RECT& client);
    void DrawMeasureLine();
    RECT CanvasRect() const;
    void OnShowWindow(bool show);
    void OnScroll(wxScrollEvent& event);
    void OnMouse(wxMouseEvent& event);

    std::unique_ptr<CSideViewWnd> m_pView;
    ui::DrawingSurface* m_canvas = nullptr;
    wxScrollBar* m_hBar = nullptr;
    wxScrollBar* m_vBar = nullptr;
    wxStatusBar* m_status = nullptr;
    bool m_bFirstShow = true;
    class Tool;
    std::unique_ptr<Tool> m_tool;
};

// The factories of the two tool-window slots, made hidden by the plan view.
void InstallSideViewWindows(wxWindow* mainFrame);
void RemoveSideViewWindows();
