#pragma once
// The modeless camera dialog of the 3D window: eye, focal length and the two
// angles, each applied as soon as it is committed, and a top-view sketch of
// the horizontal field of view. The angles show with the opposite sign of the
// camera record: azimuth and elevation.
#include "platform/ui/Dialog.h"
#include "program/windows/view3d/3DCameraParams.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <memory>

class C3DWindow;
class WxToolWindow;

class CKameraDlg : public Tavlin::DDXDialogBase<ui::Dialog> {
public:
    enum : int {
        IDD = 131,
        IDC_POSITION_GROUP = 1001,
        IDC_EYE_X = 220,
        IDC_EYE_X_SPIN = 1002,
        IDC_EYE_Y = 221,
        IDC_EYE_Y_SPIN = 1003,
        IDC_EYE_Z = 222,
        IDC_EYE_Z_SPIN = 1004,
        IDC_FOCAL = 223,
        IDC_FOCAL_SPIN = 1005,
        IDC_VERTICAL = 225,
        IDC_VERTICAL_SPIN = 1006,
        IDC_HORIZONTAL = 224,
        IDC_HORIZONTAL_SPIN = 1007,
        IDC_SKETCH = 300,
        IDC_APPLY = 1008,
        // The window menu's camera files.
        ID_LOAD_CAMERA = 7255,
        ID_SAVE_CAMERA = 7252,
    };

    CKameraDlg(C3DWindow* window, C3DCameraParams& camera);
    ~CKameraDlg() override;

    // Shown normally and painted at once; false when it cannot be shown.
    bool Create();
    // Takes the camera's values when any differs, and shows them.
    void UpdateFromCamera(const C3DCameraParams& camera);
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void OnCancel() override;
    // The window menu's commands; false for those it leaves to the default.
    bool OnSysCommand(int id);
    void LoadCameraFile();
    void SaveCameraFile();
    // Destroys the window; the object goes with it.
    void Close();

    C3DCameraValues m_Values;
    Tavlin::DDXDoubleSpin m_eyeX{IDC_EYE_X, IDC_EYE_X_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_eyeY{IDC_EYE_Y, IDC_EYE_Y_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_eyeZ{IDC_EYE_Z, IDC_EYE_Z_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_phiX{IDC_HORIZONTAL, IDC_HORIZONTAL_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_phiY{IDC_VERTICAL, IDC_VERTICAL_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_focal{IDC_FOCAL, IDC_FOCAL_SPIN, Tavlin::DDXControl::OnKillFocus};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void BuildLayout();
    void PaintSketch();

    C3DWindow* m_pWindow;
    wxWindow* m_pSketch = nullptr;
    std::unique_ptr<WxToolWindow> m_tool;
};

// The one camera dialog, from its construction to its destruction.
extern CKameraDlg* g_pKameraDlg;
