/*
 * Holds the fields, the preview hooks and the placement state of one page that serves two scopes.
 * m_nScope switches between them: it goes into Target() for loading and applying, and it decides
 * whether the preview can be clicked. The fields hold values in metres, radians and metres per
 * second, and the three private vectors hold the matching values as last loaded or applied.
 */
#pragma once
// The settings page of the multibody sheet: places, turns and starts one body
// or a whole subsystem, and opens the system properties and the body data.
#include "program/model/multibody/MBPlacement.h"
#include "program/windows/multibody/MBPage.h"
#include "tavlin/DDXSpin.h"

class wxScrollBar;
class wxScrollEvent;

class CPMBSysSettings : public CMBPageBase {
public:
    static constexpr int kTemplateId = 107;
    static constexpr uint32_t kTitle = 705;
    // The three label ids must stay consecutive because ApplyEnabling counts up from IDC_LABEL_X.
    enum : int {
        IDC_SUBSYSTEM = 1534,
        IDC_BODY = 1437,
        IDC_PREVIEW = 1438,
        IDC_X = 1530,
        IDC_X_SPIN = 1531,
        IDC_Y = 1532,
        IDC_Y_SPIN = 1533,
        IDC_Z = 1511,
        IDC_Z_SPIN = 1512,
        IDC_PHI = 1445,
        IDC_PHI_SPIN = 1446,
        IDC_VXY = 1535,
        IDC_VXY_SPIN = 1536,
        IDC_PHIVEL = 1537,
        IDC_PHIVEL_SPIN = 1538,
        IDC_VZ = 1513,
        IDC_VZ_SPIN = 1514,
        IDC_ANGLE_SCROLL = 1447,
        IDC_SCOPE_BODY = 1524,
        IDC_SCOPE_SYSTEM = 1526,
        IDC_SYSTEM_SETTINGS = 1453,
        IDC_BODY_DATA = 1452,
        IDC_LABEL_X = 1795,
        IDC_LABEL_Y = 1796,
        IDC_LABEL_Z = 1797,
    };

    explicit CPMBSysSettings(wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    void OnSystemSettings();
    void OnBodyData();
    // A request of the angle scroll bar (the window layer's scroll codes).
    void OnAngleScroll(int code, int thumb);
    int32_t GetScope() const { return m_nScope; }
    int GetAngleScrollPosition() const { return m_nAnglePos; }

    // Pairs an edit with its spin button. Either id can arrive in ControlNotify, so a new field
    // needs a case for both.
    Tavlin::DDXDoubleSpin m_x{IDC_X, IDC_X_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_y{IDC_Y, IDC_Y_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_z{IDC_Z, IDC_Z_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_phi{IDC_PHI, IDC_PHI_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_vxy{IDC_VXY, IDC_VXY_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_phiVel{IDC_PHIVEL, IDC_PHIVEL_SPIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m_vz{IDC_VZ, IDC_VZ_SPIN, Tavlin::DDXControl::OnKillFocus};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void ListElements(std::vector<ElementItem>& items) const override;
    void ApplyEnabling() override;
    int PickElement(Zeichna::DrawContext& dc, int start) override { return PickBodyAt(dc, start); }
    void PreviewExtents(float extents[4]) override;
    void DrawShownBodies(Zeichna::DrawContext& dc) const override;
    void DrawPreviewMarks(Zeichna::DrawContext& dc) override;
    // Clicking picks a body, which has a use just in the one-body scope; the other scope moves a
    // subsystem.
    bool PicksInPreview() const override { return m_nScope == kMBOneBody; }

private:
    void BuildLayout();
    // Built afresh at each call, so it follows the current scope, filter and selection and should
    // not be kept across a change of them.
    MBPlacementTarget Target() const { return {m_nScope, m_nFilter, m_nSelected}; }
    void LoadPosition();
    void LoadOrientation();
    void LoadVelocity();
    void ApplyPosition();
    void ApplyOrientation();
    void ApplyVelocity();
    void SetScope(int32_t scope);
    void SetAngleScroll(int position);
    // One field shown again from its value.
    void Reformat(Tavlin::DDXControl& field) { field.UpdateData(false); }

    int32_t m_nScope = kMBOneBody;
    Tensa::Vector3d m_Position; // [m]
    // Keeps the two angles that the current view does not show, so that applying one does not lose
    // them.
    Tensa::Vector3d m_Angles;   // ZYX [rad]
    Tensa::Vector3d m_Velocity; // [m/s]
    int m_nAnglePos = 0;        // the scroll bar's whole degrees
    // Belongs to the page as its parent window; null until BuildLayout has run.
    wxScrollBar* m_pAngleScroll = nullptr;
};
