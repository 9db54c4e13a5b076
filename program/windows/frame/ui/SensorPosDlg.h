#pragma once
// The acceleration sensors' positions of the vehicles, relative to each
// vehicle's centre of gravity in its own frame: typed, or picked on the
// vehicle in the plan view. The dialog edits a working copy.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/frame/SensorPositions.h"
#include "program/windows/frame/ui/PlanViewPick.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <array>

class CFzCombo;

class CSensorPosDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDD = 256,
        IDC_CAR = 1059,
        IDC_X = 1360,
        IDC_Y = 1067,
        IDC_Z = 1068,
        IDC_UNIT1 = 1001, // 1001 .. 1003
        IDC_PICK = 1791,
    };

    explicit CSensorPosDlg(wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;

    // The edits into the vehicle shown; false when one refused its value.
    bool StoreShown();
    void LoadShown();
    void OnCarChanged();
    void StartPick() { m_Pick.Start(); }
    void EndPick(CColvexView* view, POINT client) { m_Pick.End(view, client); }
    bool IsPicking() const { return m_Pick.IsPicking(); }

    SensorPositions m_Positions;
    int m_nShown = -1; // the vehicle shown, -1 for none

private:
    void TakePoint(CColvexView& view, POINT client);

    CFzCombo* m_pCar = nullptr;
    std::array<Tavlin::DDXDouble, 3> m_Coords{{{IDC_X, Tavlin::DDXControl::Manual},
                                               {IDC_Y, Tavlin::DDXControl::Manual},
                                               {IDC_Z, Tavlin::DDXControl::Manual}}};
    PlanViewPick m_Pick;
};

// The diagram window's command: the vehicles' positions in, the dialog run,
// and back on OK. The dialog's result.
int EditSensorPositions(wxWindow* parent);
