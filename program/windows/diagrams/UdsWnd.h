#pragma once
// The recorder window: a tool window of the main frame with menu 108, the
// stacked diagrams of the selected vehicle's recording and a one-pane status
// bar. The plan view makes it hidden; closing only hides it.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/model/vehicle/CarList.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class wxMouseEvent;
class wxStatusBar;
namespace ui {
class DrawingSurface;
}

class CUDSWnd : public KZVLib::CKZVXTPWindowBase, public CUDSWndCore, public CarListener {
public:
    enum : int {
        IDR_MENU = 108,
        IDC_CANVAS = 1037,
        // What the print items post to the plan view.
        ID_PRINT_LAYOUT = 32784,
        ID_PREVIEW_LAYOUT = 32785,
    };

    CUDSWnd(wxWindow* parent, const PlanToolWindowSpec& spec);
    ~CUDSWnd() override;

    ToolWindow* AsToolWindow();

    // A command of the menu; false when nothing handles it.
    bool OnCommandId(int id);
    // The commands OnCommandId carries out, the recorder's own among them.
    static const std::vector<int>& HandledCommands();
    // Menu 108 in the language now loaded, titled with string 40359.
    void ReloadMenu();
    // The checks of the modes, the smoothing and the diagrams; the copy
    // item added to the second menu when it is missing.
    void OnInitMenu();
    // Asks for a file and writes the selected vehicle's values into it.
    void ExportWithDialog();

    ui::DrawingSurface* GetCanvas() const { return m_canvas; }
    wxStatusBar* GetStatusBar() const { return m_status; }

    void CarAdded(int) override {}
    void CarRemoved(int) override {}
    void CarsSwapped(int, int) override {}
    void CurrentCarChanged(int index) override { OnCurrentCarChanged(index); }

protected:
    void Repaint() override;
    void SetCaption(const std::wstring& text) override;
    void ShowStatusText(const std::wstring& text) override;
    void ShowStartTimeDialog(bool open) override;
    void ShowStartTime() override;
    void SetMarkCursor(bool mark) override;
    void HoldMouse(bool confine) override;
    void LetMouseGo() override;
    void InvertVLine(int x, int top, int bottom) override;
    void InvertHLine(int y, int left, int right) override;
    void InvertRect(POINT a, POINT b) override;
    int LineBottom() const override;

private:
    void LoadMenu();
    void UpdateCommands();
    void Paint(CDC& dc, const RECT& client);
    void OnShowWindow(bool show);
    void OnMouse(wxMouseEvent& event);
    void Invert(const POINT* points, int count);

    ui::DrawingSurface* m_canvas = nullptr;
    wxStatusBar* m_status = nullptr;
    class Tool;
    std::unique_ptr<Tool> m_tool;
};

// The window's place at its first showing: the stored "left top right
// bottom" when a corner of it lies in the plan view (screen coordinates),
// otherwise the view's left third, 7 captions down, to half its height.
RECT UdsFirstPlacement(const std::wstring& stored, const RECT& plan, int captionHeight);

// The window while it exists (g_pUDSWnd is its link for the dialogs).
extern CUDSWnd* g_hwndUdsWnd;

// The factory of the plan view's recorder-window slot.
void InstallUdsWindow(wxWindow* mainFrame);
void RemoveUdsWindow();
