#pragma once
// The wizard's vehicles page: choose a vehicle, see its manufacturer and
// type in its front colour, load it from a file or the vehicle database, or
// edit its geometry.
#include "program/windows/collision/WizardPage.h"

#include <string>

class wxOwnerDrawnComboBox;

class CE2UCollPDataBase : public WizardPage {
public:
    static constexpr int kDialogId = 180;
    enum : int {
        IDC_WIZARD_VEHICLE = 1104,
        IDC_WIZARD_MANUFACTURER = 1194,
        IDC_WIZARD_TYPE = 1067,
        IDC_WIZARD_LOAD = 1195,
        IDC_WIZARD_DATABASE = 1328,
        IDC_WIZARD_GEOMETRY = 1199,
    };

    CE2UCollPDataBase(wxWindow* parent, WizardSheet& sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnSetActive() override;

    int m_nSelected = 0; // vehicle index
    std::wstring m_strManufacturer;
    std::wstring m_strType;

private:
    void FillVehicles();
    // The chosen vehicle's texts into the edits, in its front colour.
    void ShowVehicleTexts();
    // The vehicle the buttons act on: the chosen one, the first without one.
    int ActingVehicle() const { return m_nSelected > 0 ? m_nSelected : 0; }
    void OnLoad();
    void OnDatabase();
    // After a vehicle was loaded: its texts and the values window.
    void VehicleLoaded();

    wxOwnerDrawnComboBox* m_pVehicles;
};
