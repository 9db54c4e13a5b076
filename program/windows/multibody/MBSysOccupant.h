#pragma once
// The occupant page of the multibody sheet: the seat position and time range
// of the occupant model, and the calculation that moves the seated model
// along with a vehicle's stored motion.
#include "program/windows/multibody/MBPage.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <cstdint>

class CFzCombo;
class CMBSystem;
class wxGauge;

// What the occupant page asks of the sheet it sits in.
class MBSheetLink {
public:
    // The sheet's Apply: every page stores its fields and changed pages are
    // committed; false when a field refused its value.
    virtual bool ApplySheet() = 0;
    // While the calculation runs the sheet can be neither applied nor
    // closed: the calculation steps the program's system.
    virtual void SetCalculating(bool calculating) = 0;

protected:
    ~MBSheetLink() = default;
};

class CPMBSysOccupant : public Tavlin::DDXDialogBase<ui::PropertyPage>, public CMBSheetPage {
public:
    static constexpr int kTemplateId = 286;
    static constexpr uint32_t kTitle = 6335;
    enum : int {
        IDC_SEAT_X = 1360,
        IDC_SEAT_Y = 1067,
        IDC_SEAT_Z = 1068,
        IDC_START_TIME = 1069,
        IDC_END_TIME = 1070,
        IDC_BELT_POINTS = 1649,
        IDC_VEHICLE = 1059,
        IDC_PROGRESS = 1087,
        IDC_CALCULATE = 1219,
        IDC_PICTURE = 1220,
    };

    explicit CPMBSysOccupant(wxWindow* parent);

    // The sheet's working copy (not owned).
    void SetSystem(CMBSystem* system) override { m_pSystem = system; }
    CMBSystem* GetSystem() const { return m_pSystem; }

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    void OnCalculate();
    bool IsCalculating() const { return m_bCalculating; }

    Tavlin::DDXDouble m_seatX{IDC_SEAT_X, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_seatY{IDC_SEAT_Y, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_seatZ{IDC_SEAT_Z, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_startTime{IDC_START_TIME, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_endTime{IDC_END_TIME, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_beltPoints{IDC_BELT_POINTS, Tavlin::DDXControl::Manual};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void BuildLayout();
    void EnableControls();
    MBSheetLink* SheetLink() const;

    CMBSystem* m_pSystem = nullptr;
    CFzCombo* m_pVehicle = nullptr;
    wxGauge* m_pProgress = nullptr;
    bool m_bActivated = false;
    bool m_bCalculating = false;
};
