#pragma once
// Air resistance and cross wind: the vehicles' drag coefficients and points
// of application on one page, the global cross wind on the other.
#include "platform/ui/PropertySheet.h"
#include "program/model/vehicledata/WindParams.h"

#include <wx/string.h>

#include <array>

class CFzCombo;

enum : int {
    IDD_WIND_CAR = 169,
    IDD_WIND_WIND = 170,
    IDC_WIND_CAR_COMBO = 1059,
    IDC_WIND_AIRDRAG = 1085,
    IDC_WIND_DIRECTION = 1082,
    IDC_WIND_SPEED = 1067,
    IDC_WIND_TSTART = 1068,
    IDC_WIND_TEND = 1069,
    IDC_WIND_SPEED_UNIT = 1001,
};

// The controls of the car page, in the order of the values.
inline constexpr int kWindCarControls[kWindCarValues] = {1081, 1067, 1068, 1073, 1082, 1069,
                                                         1070, 1074, 1083, 1071, 1072};

class CWindPageCarParas : public ui::PropertyPage {
public:
    explicit CWindPageCarParas(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;
    // 0: from the shown vehicle into the page, 1: from the page into it.
    void TransferVehicle(int direction);
    int GetShownCar() const { return m_nCar; }

private:
    wxString EditText(int id) const;

    CFzCombo* m_pCombo = nullptr;
    int m_nCar = -1;
    WindCarValues m_values{};
    // The texts the edits were given at the last load: a value counts as
    // changed when its text no longer matches.
    std::array<wxString, kWindCarValues> m_shown;
};

class CWindPageWindParas : public ui::PropertyPage {
public:
    explicit CWindPageWindParas(wxWindow* parent);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

private:
    void EnableEdits();

    WindSettings m_values;
};

class CWindSheet : public ui::PropertySheet {
public:
    explicit CWindSheet(wxWindow* parent);

    CWindPageCarParas* m_pCarPage;
    CWindPageWindParas* m_pWindPage;
};

// Runs the sheet modally; IDOK or IDCANCEL.
int RunWindSheet(wxWindow* parent);
