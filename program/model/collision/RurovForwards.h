#pragma once
// The forward impact calculation: from the two vehicles' motion at the moment
// of contact, the impact point, the contact plane, k and μ, their motion right
// after the impact. Everything that calculates an impact forwards goes
// through the one controller g_pRurovForwardsDlg: its window, the run loops,
// the optimiser and automation. The window is a view of it; "visible" is the
// controller's own state, so the calculation runs headless.
#include "program/model/collision/ImpactModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

// Texts of the language library the calculation shows.
enum : uint32_t {
    kStrSepSpeedUnreachable = 1751,
    kStrImpactPointOutside = 1092,
    kStrSepSpeedResult = 40209, // the format of the separation speed reached, for one number
};

// Result fields of the window.
enum : int {
    kFieldPostAngle1 = 818,
    kFieldPostAngle2 = 841,
    kFieldSepSpeed = 1052,
    kFieldRurovNo = 1122,
};

class CRurovForwardsDlg : public RurovDialogView {
public:
    // Registers itself as g_pRurovForwardsDlg; at most one exists.
    CRurovForwardsDlg();
    ~CRurovForwardsDlg() override;
    CRurovForwardsDlg(const CRurovForwardsDlg&) = delete;
    CRurovForwardsDlg& operator=(const CRurovForwardsDlg&) = delete;

    // Calculates the current impact: k from the target separation speed when
    // that is prescribed, then the impact applied and stored as collision
    // g_CurRurovNo, the optional post-impact run, the pair freed in the
    // contact detector and the results shown.
    void Calculate();
    // The recalculation of every field and button: Calculate with the pair's
    // overlap check and, in automatic mode, the vehicles kept at the moment of
    // the collision.
    void OnCalcImpact();
    // For the optimiser and the run loops; nothing unless visible. kGiven: k
    // is prescribed; else sepSpeed [m/s] is, and k is derived from it.
    void SetRestitution(int kGiven, double k, double sepSpeed);
    void SetContactFriction(double mu);
    // Starts the next collision of a run (command 1120).
    void NewRurov();
    // The post-impact state back to the two vehicles' start values; the start
    // yaw rate [rad/s] of vehicle 2, else of vehicle 1, else 0.
    double LoadCarStates();

    // The window shows these; the controller alone has nothing to show.
    virtual void UpdateResults(int /*haveResults*/) {}
    virtual void UpdatePreImpactSpeeds() {}
    virtual void UpdateControls() {}
    // Field exchange with the window: false when a field does not convert.
    virtual bool ReadFields() { return true; }
    virtual void ShowFields() {}
    // The recalculation's undo step (unless a post-impact run is on) and the
    // main frame's repaint after it belong to the window's owners.
    virtual void SaveImpactUndoStep() {}
    // The window's impact-tool check boxes follow the plan view's tool.
    virtual void ShowToolStates() {}
    virtual void InvalidateMainFrame() {}

    // Shown, the controller is the forward impact window (g_hwndRurovFwdDlg).
    bool IsVisible() const { return m_bVisible; }
    void Show(bool visible);

    std::wstring GetItemText(int id) const;
    virtual void SetItemText(int id, const std::wstring& text);
    void ShowSeparationSpeedText(const std::wstring& text) override { SetItemText(kFieldSepSpeed, text); }
    // The window has the vehicle lists; the controller alone has none.
    VehicleChoiceList* GetCarList(int /*which*/) override { return nullptr; }

    // 0: the separation speed is prescribed and k derived; 1: k is prescribed.
    int32_t m_nInputMode = 1;
    static constexpr double kDefaultTargetSepSpeed = 1.1111; // [m/s]
    double m_dTargetSepSpeed = kDefaultTargetSepSpeed;       // separation speed at the impact point [m/s]

private:
    void DeriveRestitution();
    void ShowResults();

    bool m_bVisible = false;
    std::map<int, std::wstring> m_Items;
};

extern CRurovForwardsDlg* g_pRurovForwardsDlg;
// The window is being opened by a run that stopped at a contact.
extern int32_t g_bImpactDlgFromSim;

// Sets g_CoeffRest to the k in [0, 1] at which the current impact separates
// at sepSpeed [m/s], from probes with k = 0 and k = 1 and one secant step
// corrected once; false when the probes show it cannot be reached (k is
// then left at 1). The probes calculate without applying.
bool RestitutionForSeparationSpeed(double sepSpeed);

// The next collision of a run: the post-impact states cleared, the
// collision number counted on.
void StartNextRurov();
// After the current impact is calculated, its pair can be detected again
// from scratch.
void FreeCurrentImpactPair();

// 1 when the controller exists and is visible.
int IsRurovForwardsDlgVisible();

// A point picked with the impact-point tool: message 1092 when it lies
// outside the overlap of the pair's outlines. The point is not changed.
void ValidateImpactPoint(const double point[2]);

// Opening the forward impact window (the plan view's command 106) is the
// window layer's; it installs the opener. Without one nothing opens.
void SetRurovForwardsOpener(std::function<void()> opener);
void OpenRurovForwardsDlg();

// Sets the application's impact flag for the life of a scope and puts the
// old value back.
class ScopedRurovToolActive {
public:
    ScopedRurovToolActive() : m_old(g_bRurovToolActive) { g_bRurovToolActive = 1; }
    ~ScopedRurovToolActive() { g_bRurovToolActive = m_old; }
    ScopedRurovToolActive(const ScopedRurovToolActive&) = delete;
    ScopedRurovToolActive& operator=(const ScopedRurovToolActive&) = delete;

private:
    int32_t m_old;
};

// text with its first printf conversion replaced by value, formatted in the
// C locale with that conversion's flags, width and precision ("%%" becomes
// "%"). A text without a conversion is returned as it is: language texts are
// never handed to printf.
std::wstring PutNumberAtConversion(const std::wstring& text, double value);
// The same for several numbers, one at each of the first conversions in turn.
std::wstring PutNumbersAtConversions(const std::wstring& text, std::span<const double> values);
