#pragma once
// The run settings dialog: simulation model, integration step, stop
// criterion, how deactivated vehicles are shown, and which vehicles take
// part in the simulation.
#include "kzvlib/ui/KZVDialog.h"

class CTTCheckListBox;
namespace KZVLib {
class CKZVNumEdit;
}

enum : int {
    IDD_CAR_ONOFF = 139,
    IDC_CARONOFF_MODEL = 1007,
    IDC_CARONOFF_STEP = 1025,
    IDC_CARONOFF_STOP_ENERGY = 1190,
    IDC_CARONOFF_STOP_MANUAL = 1191,
    IDC_CARONOFF_STOP_TIME = 1192,
    IDC_CARONOFF_MAXTIME = 1193,
    IDC_CARONOFF_STOP_SEQUENCE = 1194,
    IDC_CARONOFF_CARS = 1354,
    IDC_CARONOFF_SAVE_EVERY = 1504,
    IDC_CARONOFF_DRAW_INACTIVE = 1505,
    IDC_CARONOFF_UPDATE_INACTIVE = 1506,
};

class CCarOnOff : public KZVLib::CKZVDialog {
public:
    explicit CCarOnOff(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    CTTCheckListBox* GetCarList() const { return m_CarList; }
    KZVLib::CKZVNumEdit* GetMaxTimeEdit() const { return m_MaxTimeEdit; }

    int m_nSimModel = -1;
    double m_dMaxSimTime = 5.0;
    int m_nTimeStep = -1;
    int m_bSaveEveryStep = 0;
    int m_nStopCriterion = 0;
    int m_bShowInactiveCars = 0;
    int m_bUpdateInactiveCars = 0;

    // Step width of an entry of the step list, and the entry of a width.
    static double TimeStepOfIndex(int index);
    static int IndexOfTimeStep(double dt);

private:
    void EnableMaxTime();
    // The dialog's place and size, kept in the profile between openings.
    void RestorePlacement();
    void SavePlacement();

    CTTCheckListBox* m_CarList = nullptr;
    KZVLib::CKZVNumEdit* m_MaxTimeEdit = nullptr;
};

struct SimParameterValues;

// Runs the dialog on the given run settings; on OK (true) the values hold
// its choices. The step width, the model and the activations it sets itself.
bool RunCarOnOffDialog(wxWindow* parent, SimParameterValues& values);

// The plan view's vehicle command with this dialog: on OK the run settings
// take its values and the profile keeps them. IDOK or IDCANCEL.
int DoCarOnOffDialog(wxWindow* parent);
