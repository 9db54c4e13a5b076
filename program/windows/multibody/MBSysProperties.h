#pragma once
// The properties of one multibody model: its size, mass, contact values and
// switches. The caller fills the record and reads it back after OK; length
// and width follow the height in proportion and cannot be typed.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/multibody/MBHumanModels.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

class CMBSysProperties : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDD = 309,
        IDC_LENGTH = 1249,
        IDC_WIDTH = 1250,
        IDC_HEIGHT = 1251,
        IDC_MASS = 1258,
        IDC_KFACTOR = 1265,
        IDC_FRICTION_GROUND = 1277,
        IDC_FRICTION_CARS = 1278,
        IDC_DRAWING_CONTACT = 1279,
        IDC_OCCUPANT = 1280,
        IDC_ELLIPSOID_CONTACT = 1281,
        IDC_USE_ODE = 1282,
        IDC_TWO_SIDED = 1595,
        IDC_MASS_UNIT = 1553,
        IDC_LENGTH_UNIT = 1554, // 1554 .. 1556
    };

    explicit CMBSysProperties(wxWindow* parent);

    int OnInitDialog() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    CMBSystemProps m_Props;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    Tavlin::DDXDouble m_width{IDC_WIDTH, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_frictionCars{IDC_FRICTION_CARS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_frictionGround{IDC_FRICTION_GROUND, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_mass{IDC_MASS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_height{IDC_HEIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_length{IDC_LENGTH, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_kFactor{IDC_KFACTOR, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_drawingContact{IDC_DRAWING_CONTACT, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_occupant{IDC_OCCUPANT, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_ellipsoidContact{IDC_ELLIPSOID_CONTACT, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_twoSided{IDC_TWO_SIDED, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_useODE{IDC_USE_ODE, Tavlin::DDXControl::Manual};
    // The height the fields showed before the height was typed over.
    double m_dShownHeight = 0;
};
