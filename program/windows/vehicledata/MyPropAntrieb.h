#pragma once
// The drive-train sheet: engine, gearbox and drive of one vehicle at a time
// on one page, the engine's full-load torque over engine speed on the other.
// Both pages edit the sheet's one copy of the vehicle's drive train.
#include "platform/ui/PropertySheet.h"
#include "program/model/vehicledata/DriveTrainSheetData.h"

class wxChoice;
class wxOwnerDrawnComboBox;
class CMyPropAntrieb;
namespace ui {
class DrawingSurface;
}

enum : int {
    IDC_DRIVE_CAR = 1393,
    IDC_DRIVE_POWER = 3401,
    IDC_DRIVE_RATED_RPM = 3402,
    IDC_DRIVE_MAX_SPEED = 3405,
    IDC_DRIVE_MAX_RPM = 3410,
    IDC_DRIVE_EFFICIENCY = 3411,
    IDC_DRIVE_TYPE = 1064,
    IDC_DRIVE_GEARS = 3408,
    IDC_DRIVE_FINAL = 3407,
    IDC_DRIVE_RATIO1 = 4101, // .. 4116
    IDC_DRIVE_SPEED1 = 4201, // .. 4216
    IDC_DRIVE_SPEED_UNIT = 1154,
    IDC_DRIVE_GEAR_LABEL = 102,
    IDC_TORQUE_ENGINE = 1060,
    IDC_TORQUE_GRAPH = 1042,
    IDC_TORQUE_RPM_LABEL = 120,
    IDC_TORQUE_UNIT_LABEL = 121,
    IDC_TORQUE_RPM1 = 3570, // .. 3574
    IDC_TORQUE_NM1 = 3580,  // .. 3584
};

class CPageAntrieb : public ui::PropertyPage {
public:
    CPageAntrieb(wxWindow* parent, CMyPropAntrieb* sheet);

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnApply() override;

    void ShowGearSpeeds();
    void EnableGearRows();

private:
    void ChangeVehicle();
    void AskTorqueCurve();
    void FillVehicleList();

    CMyPropAntrieb* m_pSheet;
    wxOwnerDrawnComboBox* m_pVehicles = nullptr;
    int m_nDriveType = 0;
    bool m_bEngineChanged = false;
};

class CPageMoment : public ui::PropertyPage {
public:
    CPageMoment(wxWindow* parent, CMyPropAntrieb* sheet);

    void OnSetActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    bool IsDragging() const { return m_bDragging; }
    const TorqueGraphScales& Scales() const { return m_scales; }
    ui::DrawingSurface* Graph() const { return m_pGraph; }

private:
    void Paint(CDC& dc, const RECT& client);
    void OnDown(int x, int y);
    void OnMove(int x, int y);
    void OnUp();
    void Drag(int x, int y);

    CMyPropAntrieb* m_pSheet;
    wxChoice* m_pEngines = nullptr;
    ui::DrawingSurface* m_pGraph = nullptr;
    int m_nCar = 0;
    bool m_bDragging = false;
    int m_nDragX = 0;
    TorqueGraphScales m_scales;
};

class CMyPropAntrieb : public ui::PropertySheet {
public:
    explicit CMyPropAntrieb(wxWindow* parent);

    void OnOK() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // The vehicle index held in 0 .. vehicles - 1.
    int Car() const;

    CarEngineData m_Data; // the working copy
    int m_nCar = 0;       // the vehicle it belongs to
    CPageAntrieb* m_pDrive;
    CPageMoment* m_pTorque;

private:
    void WriteCopy();
};

// Runs the sheet modally; IDOK or IDCANCEL.
int RunDriveTrainSheet(wxWindow* parent);
// The plan view's command opens it through this hook.
void InstallDriveTrainSheet(wxWindow* parent);
