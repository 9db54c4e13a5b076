#pragma once
// The vehicle table as a whole: a vehicle duplicated or deleted, or two
// vehicles exchanging their places.
#include "kzvlib/ui/KZVDialog.h"

class CFzCombo;

class CVehicleAdminDlg : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 339,
        IDC_CAR1 = 1700,
        IDC_CAR2 = 1016,
        IDC_DUPLICATE = 1076,
        IDC_DELETE = 1063,
        IDC_EXCHANGE = 1625,
    };

    explicit CVehicleAdminDlg(wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void OnDuplicate();
    void OnDelete();
    void OnExchange();

    CFzCombo* GetCombo(int which) const { return m_pCars[which]; }

private:
    void RefillCombos();

    CFzCombo* m_pCars[2] = {};
};

// The plan view's command: the dialog, modal.
void RunVehicleAdminDlg(wxWindow* parent);
