#pragma once
// The scale, the grid and the placement of each background picture, typed
// in one modal dialog of the plan view.
#include "kzvlib/ui/KZVDialog.h"
#include "program/core/RasterImages.h"

#include <vector>

class wxScrollBar;
class wxScrollEvent;
namespace KZVLib {
class CKZVNumEdit;
}

enum : int {
    IDD_ZOOMGRID = 285,
    IDC_ZOOMGRID_SCALE = 751,
    IDC_ZOOMGRID_SCALEBAR = 750,
    IDC_ZOOMGRID_GRID = 1067,
    IDC_ZOOMGRID_GRIDBAR = 752,
    IDC_ZOOMGRID_LINES = 1452,
    IDC_ZOOMGRID_PICTURES = 1440,
    IDC_ZOOMGRID_X = 1441,
    IDC_ZOOMGRID_Y = 1442,
    IDC_ZOOMGRID_BMPSCALE = 1439,
    IDC_ZOOMGRID_ANGLE = 400,
    IDC_ZOOMGRID_VISIBLE = 1649,
    IDC_ZOOMGRID_COLOURS = 1650,
    IDC_ZOOMGRID_WHITE = 1651,
    IDC_ZOOMGRID_TRANSPARENCY = 1729,
    IDC_ZOOMGRID_SELECTED = 1652,
    IDC_ZOOMGRID_LOCKED = 1653,
    IDC_ZOOMGRID_GRIDUNIT = 3001,
    IDC_ZOOMGRID_XUNIT = 3002,
    IDC_ZOOMGRID_YUNIT = 3003,
    IDC_ZOOMGRID_DEGREES = 3004,
};

class CZoomGridDlg : public KZVLib::CKZVDialog {
public:
    explicit CZoomGridDlg(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;
    // A scroll request (ui::SB_..., the leftmost and rightmost of
    // zoomgrid) of bar 750 or 752, with the thumb's position.
    void OnHScroll(int code, int thumb, int barId);

    double m_dScale = 1.0; // N of "1:N"
    double m_dGrid = 1.0;  // [m]
    int m_nGridMode = 0;
    // One per picture; none leaves the picture controls disabled.
    std::vector<RasterImageProps> m_Props;
    int m_nCurrent = 0;
    RasterImageProps m_Work; // the chosen picture's fields

private:
    void OnScroll(wxScrollEvent& event);
    // The working copy back into the current picture's element, and the
    // element of index into the working copy.
    void StoreWorkingCopy();
    void LoadWorkingCopy(int index);
    bool HasPictures() const { return !m_Props.empty(); }

    KZVLib::CKZVNumEdit* m_Edits[6] = {};
    wxScrollBar* m_ScaleBar = nullptr;
    wxScrollBar* m_GridBar = nullptr;
    int m_nScalePos = 1;
    int m_nGridPos = 1;
    int m_nTransparency = 0;
};

// Modal on the values of the plan view's hook: true on OK with them changed.
struct ZoomGridValues;
bool RunZoomGridDialog(wxWindow* parent, ZoomGridValues& values);
