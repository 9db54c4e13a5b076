#pragma once
// The backward impact window: the calculation's inputs and results in
// numeric edits, the vehicle pair, the model and the two impact tools. Every
// change recalculates at once. At most one is open; g_pRurovBackwardsDlg is
// its calculation while it is.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/model/collision/RurovBackwards.h"

#include <string>
#include <vector>

namespace KZVLib {
class CKZVNumEdit;
}
class CFzCombo;
class wxStaticText;

class CRurovBackwardsWnd;

// The window in its tool-window slot: destroying it is its own close, so the
// calculation leaves at once and not when the toolkit deletes the window.
class RurovBackwardsToolWindow : public WxToolWindow {
public:
    explicit RurovBackwardsToolWindow(CRurovBackwardsWnd& owner);
    bool IsOpen() const override;
    void Destroy() override;

private:
    CRurovBackwardsWnd& m_owner;
};

class CRurovBackwardsWnd : public KZVLib::CKZVDialog, public CRurovBackwardsDlg {
public:
    static constexpr int kTemplate = 330;
    // Controls the logic refers to by number.
    enum : int {
        kCar1 = 1658,
        kCar2 = 1392,
        kModel = 1659,
        kTakeData = 1649,
        kCourse1Given = 1715,
        kCourse2Given = 1716,
        kStatus = 1166,
        kCalculate = 1219,
        kImpactPointTool = 1665,
        kContactPlaneTool = 1668,
        kEES1 = 1051,
        kEES2 = 1053,
        kRatio = 1704,
        kRelSpeed = 1714,
        kImpulse = 1069,
        kPlaneAngleZ = 1083,
        kImpactZ = 1086,
        kPlaneAngleXY = 1082,
        kImpactX = 1084,
        kImpactY = 1085,
        kImpulseLabel = 1703,
        kStiffnessLabel = 1232,
    };
    // Strings of the language file.
    enum : uint32_t {
        kStrCaption = 41900,
        kStrCalculate = 50129,
        kStrModel0 = 6269,
        kStrModel1 = 6270,
        kStrModel2 = 6273,
    };

    // Registers itself as the open window and g_pRurovBackwardsDlg.
    explicit CRurovBackwardsWnd(wxWindow* parent);
    ~CRurovBackwardsWnd() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    // Esc and the system close destroy the window.
    void OnCancel() override;
    void OnOK() override {}
    bool OnCommand(int code, int id, wxWindow* control) override;

    // Reads the fields, takes the path-backward data when asked, solves with
    // the current model and shows the result; redraws the plan view when
    // redraw is set. Always 1.
    int Recalculate(int redraw);
    // The read-only states of the model.
    void UpdateControls();

    KZVLib::CKZVNumEdit* Edit(int id) const;
    bool IsClosing() const { return m_bClosing; }

private:
    // The fields: what a numeric edit shows and how.
    enum class Unit { Velocity, Angle, AngleNormalised, AngVel, Length, Depth, Stiffness, Plain, Decel };
    struct Field {
        int id;
        double* value;
        Unit unit;
        int decimals;
    };

    void Unregister();
    void BuildControls();
    void ReplaceUnitLabels();
    void RestoreInputs();
    // Both the data exchange and what it does not carry: status, the two
    // texts beside k and vSep, the impulse.
    bool ReadFields();
    void ShowFields();
    void ReadPair();
    void TakePathData();
    void CalculateFromButton();
    void SelectTool(int id, int drawAction, int other);
    void RedrawPlanView();
    double Factor(Unit unit) const;
    void SetReadOnly(int id, bool readOnly);

    std::vector<Field> m_Fields;
    CFzCombo* m_pCars[2] = {};
    wxStaticText* m_pStatus = nullptr;
    int m_bTool[2] = {}; // impact point tool, contact plane tool
    int m_nBusy = 0;     // a handler runs: focus changes it causes are not the user's
    bool m_bClosing = false;
    RurovBackwardsToolWindow m_toolWindow{*this};
};

// The open backward impact window; null while none is open.
CRurovBackwardsWnd* OpenRurovBackwardsWnd();
