#pragma once
// The friction and slope polygon dialog in its two layouts: the friction
// coefficient of a friction polygon, or the default road friction without
// one (159); the reference height, slopes and soft soil of a slope polygon
// (236). Only OK writes back.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

class SlopePolygon;

class CReibPolyDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kFrictionDialog = 159;
    static constexpr int kSlopeDialog = 236;
    enum : int {
        IDC_MUE = 449,
        IDC_SURFACE = 1512,
        IDC_DECEL = 2700,
        IDC_DECEL_UNIT = 1307,
        IDC_ZREF = 1039,
        IDC_ZREF_LABEL = 501,
        IDC_ANGLE_X = 450,
        IDC_GRADIENT_X = 451,
        IDC_ANGLE_Y = 452,
        IDC_GRADIENT_Y = 453,
        IDC_SOFT_SOIL = 1649,
        IDC_K = 1678,
        IDC_N = 1067,
        IDC_Z0 = 1068,
        IDC_MUE_MIN = 1679,
        IDC_MUE_MAX = 1069,
        IDC_FRICTION_LENGTH = 1070,
    };
    // Gravity the deceleration is measured in [m/s²].
    static constexpr double kGravity = 9.81;
    // The surface classes' friction coefficients, by combo index.
    static constexpr double kSurfaceMue[5] = {0.8, 0.5, 0.4, 0.3, 0.1};
    static int SurfaceOf(double mue);

    // polygon may be null in the friction layout: the default road friction.
    CReibPolyDlg(SlopePolygon* polygon, int dialogId, wxWindow* parent);

    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    // Modal; IDOK or IDCANCEL.
    int DoModal();

    bool IsFrictionLayout() const { return m_bFriction; }

    Tavlin::DDXDouble m_mue{IDC_MUE, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCBIndex m_surface{IDC_SURFACE, Tavlin::DDXControl::Immediate};
    Tavlin::DDXDouble m_decel{IDC_DECEL, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_zRef{IDC_ZREF, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_angleX{IDC_ANGLE_X, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_gradientX{IDC_GRADIENT_X, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_angleY{IDC_ANGLE_Y, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_gradientY{IDC_GRADIENT_Y, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_softSoil{IDC_SOFT_SOIL, Tavlin::DDXControl::Immediate};
    Tavlin::DDXDouble m_k{IDC_K, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_n{IDC_N, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_z0{IDC_Z0, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_mueMin{IDC_MUE_MIN, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_mueMax{IDC_MUE_MAX, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_frictionLength{IDC_FRICTION_LENGTH, Tavlin::DDXControl::OnKillFocus};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void BuildFrictionLayout();
    void BuildSlopeLayout();
    void EnableSoilFields(bool enable);

    SlopePolygon* m_pPolygon; // not owned
    bool m_bFriction;
};

// Opens the polygon's dialog: 159 in the friction-polygon mode, else 236; a
// road's polygon opens its road's sheet instead, or nothing without a road.
// On OK the polygon is redrawn in every view.
void EditFrictionPolygon(SlopePolygon* polygon, wxWindow* parent);
