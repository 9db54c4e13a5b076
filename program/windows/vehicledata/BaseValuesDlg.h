#pragma once
// The base-values window: the start state of one vehicle, or of the
// multibody system, applied at once while the plan view shows it. Modeless,
// at most one, following the vehicle list.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/BaseValues.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXSpin.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <wx/gdicmn.h>

#include <memory>

class CCar;
class wxSizer;
class wxComboBox;

enum : int {
    IDD_BASEVALUES = 314,
    IDC_BASE_COMBO = 1030,
    IDC_BASE_APPLY = 101,
    IDC_BASE_INIT = 1040,
    IDC_BASE_COPY = 630,
    IDC_BASE_GROUP3D = 634,
    IDC_BASE_X = 606,
    IDC_BASE_Y = 608,
    IDC_BASE_Z = 610,
    IDC_BASE_V = 612,
    IDC_BASE_NU = 614,
    IDC_BASE_VZ = 616,
    IDC_BASE_ROLL = 618,
    IDC_BASE_PITCH = 620,
    IDC_BASE_YAW = 622,
    IDC_BASE_WX = 624,
    IDC_BASE_WY = 626,
    IDC_BASE_WZ = 628,
};

class CBaseValuesDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog>, public CarListener {
public:
    explicit CBaseValuesDlg(wxWindow* parent);
    ~CBaseValuesDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnCancel() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // Brings the combo in line with the vehicle list and shows the values.
    void UpdateBaseValuesDlg(bool selectMultibody);
    // Shows, hides, enables and narrows by the selected vehicle's state;
    // touches no control when the state is unchanged.
    void UpdateState();

    void CarAdded(int index) override;
    void CarRemoved(int index) override;
    void CarsSwapped(int a, int b) override;
    void CurrentCarChanged(int index) override;

    CCar* SelectedCar() const { return m_pCar; }
    int State() const { return m_nState; }
    // The number of control writes UpdateState has made, for the idle check.
    int StateWrites() const { return m_nStateWrites; }

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    int ComputeState() const;
    void RebuildCombo();
    void SyncCombo(bool selectMultibody);
    // The selected vehicle taken again from the combo's selection.
    void TakeSelection();
    bool MultibodySelected() const;
    BaseValues ReadBindings() const;
    void WriteBindings(const BaseValues& values);
    void StoreAll(const BaseValues& values);
    void Committed();
    void OnClose(wxCloseEvent& event);

    static constexpr Tavlin::DDXControl::Policy kCommit = Tavlin::DDXControl::OnKillFocus;
    Tavlin::DDXDoubleSpin m_edits[12] = {{606, 607, kCommit}, {608, 609, kCommit}, {610, 611, kCommit},
                                         {612, 613, kCommit}, {614, 615, kCommit}, {616, 617, kCommit},
                                         {618, 619, kCommit}, {620, 621, kCommit}, {622, 623, kCommit},
                                         {624, 625, kCommit}, {626, 627, kCommit}, {628, 629, kCommit}};
    Tavlin::DDXCheck m_copy{IDC_BASE_COPY, Tavlin::DDXControl::Immediate};
    wxComboBox* m_pCombo = nullptr;
    CCar* m_pCar = nullptr;
    int m_nState = 0;
    int m_nStateWrites = 0;
    bool m_bRefreshing = false;
    wxRect m_boxRect;
    wxSizer* m_pGroup3D = nullptr; // the 3D group with its controls
    std::unique_ptr<ToolWindow> m_toolWindow;
};

extern CBaseValuesDlg* g_pBaseValuesDlg;

// Command 150: closes the open window, else opens it.
void ToggleBaseValuesDlg(wxWindow* parent);
// Reaches the window from every subsystem through the plan view's link.
void InstallBaseValuesDlg();
void RemoveBaseValuesDlg();
