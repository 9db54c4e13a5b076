#pragma once
// The window of a diagram: a free-floating tool window with its menu and tool
// bar, the diagram's canvas above a horizontal scroll bar, and a one-pane
// status bar. Closing hides it; only the diagram list destroys it.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/project/diagrams/DiaWindow.h"
#include "zeichna/tools/DrawHandler.h"

#include <memory>
#include <string>
#include <vector>

class wxScrollBar;
class wxScrollEvent;
class wxStatusBar;
class wxMouseEvent;
class ToolWindow;
namespace ui {
class DrawingSurface;
}
namespace Zeichna {
class Viewport;
}

class DiaWindowFrame : public KZVLib::CKZVXTPWindowBase {
public:
    enum : int {
        IDR_MENU = 103,
        IDR_TOOLBAR = 326,
        IDC_CANVAS = 1037,
        ID_GRID = 343,
        ID_ZOOM_IN = 7093,
        ID_ZOOM_OUT = 7094,
        ID_FIT = 6901,
        ID_NEW = 7011,
        ID_CLOSE = 7012,
        ID_TILE_VERT = 7013,
        ID_TILE_HORZ = 7014,
        ID_CASCADE = 7015,
        ID_HIDE_ALL = 7016,
        ID_FONT_LARGER = 6894,
        ID_FONT_SMALLER = 6895,
        ID_OFFSET_MODE = 127,
        ID_PRINT = 32799,
        ID_PREVIEW = 32800,
        ID_EXPORT = 7005,
        ID_COPY = 32806,
        IDR_CONTEXT = 263,
        ID_CUSTOMIZE = 35001,
        // The annotation tools and their commands.
        ID_OFFSETS = 372,
        ID_TOOL_SELECT = 7240,
        ID_LINE_STYLE = 7268,
        ID_TEXT_STYLE = 7260,
        ID_DELETE = 7264,
        kToolSelect = 0,
        kToolNone = 12,
        ID_SHOW_ALL_CURVES = 7026,
        ID_HIDE_ALL_CURVES = 7027,
        // What the print buttons post to the main frame.
        ID_PRINT_DIAGRAM = 32780,
        ID_PREVIEW_DIAGRAM = 32781,
    };

    DiaWindowFrame(CDiaWindow& diagram, wxWindow* parent, const DiaWindowSpec& spec);
    ~DiaWindowFrame() override;

    // Null once the diagram has let the window go.
    CDiaWindow* Diagram() const { return m_pDiagram; }
    DiaWindowView& View();
    ToolWindow* AsToolWindow();

    // A command of the menu or tool bar; false when nothing handles it.
    bool OnCommandId(int id);
    bool IsCommandEnabled(int id) const;
    // The commands OnCommandId carries out, the diagram's own among them.
    static const std::vector<int>& HandledCommands();
    // Menu 103 and tool bar 326 in the language now loaded.
    void LoadMenu();
    void Redraw();
    void CascadeOthers();

    // The scroll bar moved to a position in -100 ... 100: the x range follows
    // by that many hundredths of its width.
    void ScrollTo(int position);
    int GetScrollPos() const { return m_nScrollPos; }
    // The time marker at x, painted at once (a video frame takes the window
    // as it shows), or taken away.
    void ShowTimeMarker(bool show, double x);
    // Narrows (delta > 0) or widens the x range by 5 % a notch of 120.
    void ZoomByWheel(int delta);
    // The time cursor under the left button, in canvas pixels.
    // Shift, or the offset mode, drags a curve instead.
    void OnLeftDown(POINT pt, bool shift);
    void OnMouseMove(POINT pt, bool shift);
    void OnLeftUp(POINT pt, bool shift);
    // The curves menu at the canvas point; the chosen entry shows or hides
    // every curve of this window.
    void OnContextMenu(POINT pt);
    // Entry 7026 or 7027 of the curves menu.
    void ShowAllCurves(bool show);

    // A key pressed or let go in the diagram: the current drawing tool takes
    // it first. True when something used it.
    bool OnKeyDown(int keyCode, bool ctrl, bool shift);
    bool OnKeyUp(int keyCode);
    // A drawing tool is chosen: the keys are its, not the window's shortcuts.
    bool ToolWorks() const;

    // The tool of an annotation command (7241 ... 7207), -1 for none.
    static int ToolOfCommand(int id);
    Zeichna::DrawHandler& GetDrawHandler() { return m_handler; }
    Zeichna::Viewport& GetViewport() { return *m_pViewport; }
    // The annotation drawing that matches the axis.
    Zeichna::CDxfDraw* CurrentDrawing() const;

    ui::DrawingSurface* GetCanvas() const { return m_canvas; }
    wxScrollBar* GetScrollBar() const { return m_hBar; }
    wxStatusBar* GetStatusBar() const { return m_status; }

private:
    class ViewLink;
    class Tool;
    void UpdateCommands();
    void UpdateAccelerators();
    void Paint(CDC& dc, const RECT& client);
    void OnShowWindow(bool show);
    void OnScroll(wxScrollEvent& event);
    void OnMouse(wxMouseEvent& event);

    CDiaWindow* m_pDiagram;
    ui::DrawingSurface* m_canvas = nullptr;
    wxScrollBar* m_hBar = nullptr;
    wxStatusBar* m_status = nullptr;
    bool m_bFirstShow = true;
    bool m_bAccelerators = false;
    int m_nScrollPos = 0;
    // Made before the view, which draws through the viewport.
    Zeichna::DrawHandler m_handler;
    std::unique_ptr<Zeichna::Viewport> m_pViewport;
    std::unique_ptr<ViewLink> m_view;
    std::unique_ptr<Tool> m_tool;
};

// The place of the first diagram window from the stored "%d %d %d %d" and
// the plan view's client area in screen coordinates.
RECT DiaFirstPlacement(const std::wstring& stored, const RECT& plan);

// The diagram windows' factory and menu texts; the windows are children of
// the main frame.
void InstallDiaWindows(wxWindow* mainFrame);
void RemoveDiaWindows();
