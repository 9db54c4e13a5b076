#pragma once
// The 3D display options: picture format, sky texture, the Direct3D device
// settings and a grid of the display switches, fog, animation, camera
// vehicle and status text. It edits a copy; the 3D window takes it back after OK.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/frame/OGLOptionsLinks.h"

#include <memory>

class OptionGrid;

class COGLOptionsDlg : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 160,
        IDC_FORMAT = 1046,
        IDC_SKY = 1059,
        IDC_SKYBUTTON = 1742,
        IDC_DIRECTX = 3,
        kCameraItem = 100,
    };
    COGLOptionsDlg(wxWindow* parent, View3DWindowValues& window, OGLDialogValues& values, OGLDialogLinks links);
    ~COGLOptionsDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;
    // The in-place button of the camera item.
    void OnCameraButton();
    OptionGrid& Grid() { return *m_pGrid; }

    double m_dFogDist = 0; // display units
    int32_t m_nCamera = 0;
    int32_t m_bEllipsoids = 0;
    uint32_t m_TextColor = 0; // packed with alpha
    uint32_t m_BackColor = 0; // packed, alpha dropped
    int32_t m_nTextPos = 0;
    bool m_bDeviceChanged = false;

private:
    void FillGrid();

    View3DWindowValues& m_window;
    OGLDialogValues& m_values;
    OGLDialogLinks m_links;
    std::unique_ptr<OptionGrid> m_pGrid;
};

// Runs the dialog over the window's values and, after OK, copies them back:
// the speed factor from the ratio, the sky reloaded when its path changed.
// IDOK or IDCANCEL.
int RunOGLOptions(wxWindow* parent, View3DWindowValues& window, OGLDialogLinks links, bool* skyChanged = nullptr);
