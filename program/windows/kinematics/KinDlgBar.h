#pragma once
// The kinematics bar of the main frame (pane 1006): two columns, each one
// vehicle with one analysis, the collision of the two below them, and the
// tool buttons. It lives in a docked pane, so it is a panel with the dialog
// exchange rather than a top-level dialog.
#include "platform/ui/Dialog.h"
#include "program/model/kinematics/KinColumns.h"
#include "program/model/kinematics/KinTransfer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFzCombo;
class COwnerDrawButton;
class ToolWindow;
class wxDC;
class wxSize;
class wxSizer;
class wxString;
class wxTextCtrl;

namespace KZVLib {
class CKZVBmpButton;
}

class CKinDlgBar : public ui::PropertyPage, public KinResultWindows {
public:
    enum : int {
        IDD = 291,
        kCarLeft = 1441,
        kCarRight = 1392,
        kTypeLeft = 1476,
        kTypeRight = 1016,
        kLampLeft = 1469,
        kLampRight = 1407,
        // pre-impact: boxes v0, tr, ts, a, tb, sb, s, v1; edits the same and v0'
        kPreBox = 15000,
        kPreEdit = 15009,
        kPreLabel = 15008,
        kPreUnit = 15018,
        // acceleration: boxes v0, aa, s, v1, vmax, pure acceleration; t
        kAccBox = 17000,
        kAccTBox = 17029,
        // edits v0, aa, tr (t), ts, ab, s, v1, vmax
        kAccEdit = 17013,
        kAccLabel = 17006,
        kAccUnit = 17021,
        kColumnStep = 1000, // the right column's ids lie 1000 above the left's
        kV1 = 1011,
        kV2 = 1013,
        kVp1 = 1071,
        kVp2 = 1073,
        kEes1 = 1051,
        kEes2 = 1053,
        kS1 = 1442,
        kS2 = 2702,
        kA1 = 2704,
        kA2 = 1443,
        kEesGiven1 = 1445,
        kEesGiven2 = 1444,
        kReportLeft = 1373,
        kReportRight = 1374,
        kTakeFromPlanView = 1448,
        kUpdateRunIn = 1450,
        kImpactTool = 1449,
        kDragButton = 1451,
        kRestButton = 1329,
        kCatalogueButton = 1452,
        kApplyButton = 1310,
        kHelpButton = 1552,
    };
    // Given flags of the acceleration panel, in the bar's order.
    enum AccFlag { AccVmax, AccPure, AccAa, AccS, AccV0, AccV1, AccT, AccFlagCount };

    explicit CKinDlgBar(wxWindow* parent);
    ~CKinDlgBar() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // Everything again from the vehicles, every report recomputed.
    void Refresh();
    void EnableControls();
    void ArrangePanels(int column);
    // The avoidance figures of the column's pre-impact values, without the
    // zero-distance guard of the free function.
    StopKinematicsResult CalcStopKinematics(int column) const;
    int UpdatePreImpactReport(int column, int box);
    void UpdateAccStopReport(int column, int box);
    void UpdateCollisionReport(int box);
    void TakeCollisionSpeeds();
    void OnApplyToVehicles();
    // The left column into the profile, then the window goes.
    bool Destroy() override;
    void OnIdleUpdate();

    // The analysis windows the transfer refreshes.
    void RefreshValues() override;
    void UpdateDiagrams() override;
    void ShowDiagrams() override;

    // For the tests: the values, the flags as the exchange sees them and the lamps.
    const KinBarValues& Values() const { return m_v; }
    int PreFlag(int column, int value) const { return m_preFlag[column][value]; }
    int AccFlagOf(int column, AccFlag f) const { return m_accFlag[column][f]; }
    int EesFlag(int column) const { return m_eesFlag[column]; }
    // 1 green, 0 red, −1 no lamp.
    int LampState(int column);
    // The lamp's ellipse into a device context of the lamp's size.
    void DrawLamp(int column, wxDC& dc, const wxSize& size);

private:
    void FitContent();
    class Lamp;

    void BuildControls();
    wxSizer* BuildColumn(wxWindow* parent, int column);
    wxWindow* Item(int id) const;
    // The unit word of a static text, remembered so that Refresh follows the units.
    wxString Unit(int id, const wchar_t* unit);
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    void OnCarChange(int column);
    void OnTypeChange(int column);
    void LoadColumn(int column);
    void SyncFlags(int column);
    void WriteReport(int column, int box, const std::wstring& text, uint32_t colour);
    std::wstring CarEntry(int column) const;
    bool German() const;
    void SetPushed(COwnerDrawButton* button, bool pushed);
    void WriteProfile();

    KinBarValues m_v;
    // Check-box flags as the exchange shows them: only 1 ticks.
    int32_t m_preFlag[2][PreValueCount];
    int32_t m_accFlag[2][AccFlagCount];
    int32_t m_eesFlag[2];
    int32_t m_takeFlag = -1, m_runInFlag = -1, m_impactFlag = 0;
    int m_typeIndex[2] = {-1, -1};

    CFzCombo* m_cars[2] = {};
    wxWindow* m_prePanel[2] = {};
    wxWindow* m_accPanel[2] = {};
    Lamp* m_lamps[2] = {};
    COwnerDrawButton* m_drag = nullptr;
    COwnerDrawButton* m_rest = nullptr;
    COwnerDrawButton* m_catalogue = nullptr;
    COwnerDrawButton* m_apply = nullptr;
    std::unique_ptr<KZVLib::CKZVBmpButton> m_help;
    std::unique_ptr<ToolWindow> m_slot;
    bool m_profileWritten = false;
    std::vector<std::pair<int, const wchar_t*>> m_unitLabels;
};

// The bar of the main frame, null while there is none.
CKinDlgBar* GetKinDlgBar();
