#pragma once
// The tyre-contact analysis window: the two wheels, their speeds and the
// angle range of contact on the left, the computed marks over a photo and a
// drawing of the damage on the right, with tools that move, turn, mirror and
// scale photo and drawing until they match. It edits the project's record in
// place: every change holds at once and stays after the window closes.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/model/vehicledata/TireContactParams.h"

#include <wx/cursor.h>
#include <wx/gdicmn.h>

#include <map>
#include <string>
#include <vector>

class wxColourPickerCtrl;
class wxPropertyGrid;
class wxScrollBar;
class wxScrollEvent;
class wxSlider;
class wxStatusBar;
class CDC;
struct RECT;
namespace ui {
class DrawingSurface;
}

class CTireContactDlg : public KZVLib::CKZVXTPWindowBase {
public:
    enum : int {
        IDD = 7328,
        IDC_SPEED1 = 1681,
        IDC_D1 = 1067,
        IDC_PLUS1 = 1625,
        IDC_RIM1 = 1075,
        IDC_OFFSET = 1076,
        IDC_RATIO = 1069,
        IDC_SPEED2 = 1068,
        IDC_D2 = 1077,
        IDC_PLUS2 = 1626,
        IDC_RIM2 = 1079,
        IDC_PHI_START = 1071,
        IDC_PHI_END = 1072,
        IDC_DISTANCE = 1078,
        IDC_PHOTO_ANGLE = 1073,
        IDC_GRID = 1070,
        IDC_COUNT = 1686,
        IDC_SPACING = 1074,
        IDC_HORIZONTAL = 3201,
        IDC_RADIAL = 3202,
        IDC_TANGENTIAL = 3203,
        IDC_BODY_COLOR = 1029,
        IDC_WHEEL_COLOR = 1030,
        IDC_BODY_ONLY = 1649,
        IDC_VIEW = 1746,
        IDC_HSCROLL = 1682,
        IDC_VSCROLL = 1683,
        IDC_OK = 1747,
        IDC_GROUP1 = 1802,
        IDC_GROUP2 = 1803,
        ID_ZOOM_SLIDER = 59147,
        ID_LOAD_PHOTO = 7129,
        ID_LOAD_DRAWING = 7123,
        ID_CLEAR_DRAWING = 7124,
        ID_MIRROR_DRAWING = 7125,
        ID_REMOVE_PHOTO = 7130,
        ID_MIRROR_PHOTO = 7049,
        ID_ZOOM_IN = 7093,
        ID_ZOOM_OUT = 7094,
        ID_TOOL_MOVE_PHOTO = 402,
        ID_TOOL_SCALE_PHOTO = 7131,
        ID_TOOL_ROTATE_PHOTO = 464,
        ID_TOOL_MOVE_DRAWING = 7045,
        ID_TOOL_MOVE_PHOTO_X = 7047,
        ID_TOOL_MOVE_DRAWING_X = 7048,
        ID_SHOW_PHOTO = 1460,
        ID_SHOW_DRAWING = 461,
        ID_SHOW_WHEEL1 = 8113,
        ID_SHOW_WHEEL2 = 8114,
        ID_SHOW_GRID = 8115,
        ID_SETTINGS = 8116,
        ID_CUSTOMIZE = 35001,
    };
    // Tool modes.
    enum : int {
        kNoTool = 0,
        kMovePhoto = 1,
        kScalePhoto = 2,
        kRotatePhoto = 4,
        kMoveDrawing = 8,
        kMovePhotoX = 16,
        kMoveDrawingX = 32
    };

    CTireContactDlg(CTireContactImage* params, wxWindow* parent);
    ~CTireContactDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnNotify(ui::Notification& notification) override;
    void OnOK() override;

    void OnCommandId(int id);
    // The commands OnCommandId carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    int GetTool() const { return m_nTool; }
    double GetSpeedRatio() const { return m_dZ; }
    ui::DrawingSurface* GetView() const { return m_pView; }
    wxSlider* GetZoomSlider() const { return m_pZoom; }
    wxScrollBar* GetScrollBar(bool horizontal) const { return horizontal ? m_hBar : m_vBar; }
    // Scroll and slider requests with the platform's codes.
    void OnScrollRequest(bool horizontal, int code, int thumb);
    void OnZoomRequest(int code, int thumb);
    // Mouse on the drawing area, in its pixels.
    void OnLeftDown(wxPoint at);
    void OnMouseMove(wxPoint at);
    void OnLeftUp(wxPoint at);
    void OnRightDown();
    void OnWheel(int delta);
    // A view pixel in metres.
    wxRealPoint ToWorld(wxPoint at) const;
    void Repaint();
    // The cursor picture of the tool in use (cursors/<name>.png); empty for
    // the four-way move cursor without a tool.
    std::wstring ToolCursorName() const;

private:
    void Paint(CDC& dc, const RECT& client);
    void BuildBars();
    void UpdateCommands();
    void ReadAndRepaint();
    void LoadPhoto();
    void LoadDrawing();
    void DragStep(wxPoint at);
    void TurnPhoto(wxPoint at);
    void DrawRotateLine(wxPoint at);
    void OnScroll(wxScrollEvent& event);
    void OnZoomScroll(wxScrollEvent& event);
    void UpdateViewCursor();

    CTireContactImage* m_pParams;
    double m_dZ = 0;
    int m_nTool = kNoTool;
    bool m_bDragging = false;
    wxPoint m_ptDrag;  // where the drag last moved
    wxPoint m_ptPress; // where it started
    bool m_bLineShown = false;
    wxPoint m_ptLine;
    int m_nScroll[2] = {0, 0};
    ui::DrawingSurface* m_pView = nullptr;
    wxScrollBar* m_hBar = nullptr;
    wxScrollBar* m_vBar = nullptr;
    wxColourPickerCtrl* m_pColors[2] = {};
    wxStatusBar* m_pStatus = nullptr;
    wxSlider* m_pZoom = nullptr;
    std::map<std::wstring, wxCursor> m_cursors;
};

// The settings of the analysis: colours, display switches and tyre
// deflections in a grid bound to the record; changes hold at once.
class CTireContactSettingsDlg : public ui::Dialog {
public:
    enum : int { IDD = 389, IDC_GRID = 10001, ID_ALL_ON = 7026, ID_ALL_OFF = 7027 };
    CTireContactSettingsDlg(CTireContactImage* params, wxWindow* parent);
    int OnInitDialog() override;
    void OnCommandId(int id);
    // The commands OnCommandId carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    wxPropertyGrid* GetGrid() const { return m_pGrid; }
    void Fill();

private:
    CTireContactImage* m_pParams;
    wxPropertyGrid* m_pGrid = nullptr;
};

// Runs the window modally on the record; IDOK or IDCANCEL.
int RunTireContactDlg(wxWindow* parent, CTireContactImage& params);
// The plan view's command opens it through this hook.
void InstallTireContactWindow(wxWindow* parent);
