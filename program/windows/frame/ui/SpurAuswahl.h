#pragma once
// The point of each vehicle that follows its drawn path: the centre of
// gravity, a tyre, the middle of the rear axle or a point typed or picked in
// the plan view, with the time window of the following and whether it ends
// at the first collision. A vehicle's record is written when the user leaves
// it for another and, for the one shown, on OK; there is no Cancel.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/frame/ui/PlanViewPick.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <array>

class CFzCombo;

class CSpurAuswahl : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDD = 172,
        IDC_CAR = 1059,
        IDC_CENTRE = 1204, // 1204 .. 1209: the six points
        IDC_X = 1360,
        IDC_Y = 1067,
        IDC_T_START = 1361,
        IDC_T_END = 1068,
        IDC_UNIT_X = 1548,
        IDC_UNIT_Y = 1549,
        IDC_END_AT_COLLISION = 1649,
        IDC_PICK = 1791,
    };
    // The point codes of the six buttons, in their order.
    static constexpr int kPoints[6] = {1, 2, 4, 8, 16, 32};

    explicit CSpurAuswahl(wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;

    // The vehicle's record into the controls; it becomes the one shown.
    void LoadCar(int car);
    // The controls into the shown vehicle's record; false when a field refused its value.
    bool StoreShown();
    void OnCarChanged();
    // Button 1204 + k was ticked: x and y take that point of the vehicle.
    void OnPointChosen(int k);
    void StartPick() { m_Pick.Start(); }
    void EndPick(CColvexView* view, POINT client) { m_Pick.End(view, client); }
    bool IsPicking() const { return m_Pick.IsPicking(); }

    int m_nShown = -1; // the vehicle shown, -1 for none

private:
    bool ReadControls();
    void TakePoint(CColvexView& view, POINT client);
    // The position of point button k on the vehicle [m], vehicle axes.
    bool PointOf(int k, double& x, double& y) const;

    CFzCombo* m_pCar = nullptr;
    std::array<Tavlin::DDXDouble, 4> m_Values{{{IDC_X, Tavlin::DDXControl::Manual},
                                               {IDC_Y, Tavlin::DDXControl::Manual},
                                               {IDC_T_START, Tavlin::DDXControl::Manual},
                                               {IDC_T_END, Tavlin::DDXControl::Manual}}};
    PlanViewPick m_Pick;
};

// The plan view's command: the dialog, modal. Its result.
int RunSpurAuswahl(wxWindow* parent);
