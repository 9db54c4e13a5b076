#pragma once
// The braking and acceleration phase dialog: the wheel levels, the wanted
// deceleration or accelerator position, ramp time, length and direction of
// one braking, acceleration or drive-train phase, and whether the vehicle
// steers or changes lane meanwhile. One window at a time, destroyed on close;
// it opens the lane-change and shift dialogs beside itself.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/windows/app/WxToolWindow.h"

#include <wx/weakref.h>

class CCar;
class wxScrollEvent;
class wxSizer;
struct CNewSeq50;

enum : int {
    IDD_BREMSKRAEFTE = 2621,

    IDC_BRK_BRAKING = 1210,
    IDC_BRK_ACCEL = 129,
    IDC_BRK_REAL = 994,
    IDC_BRK_FORWARD = 1208,
    IDC_BRK_BACKWARD = 1209,
    IDC_BRK_STEERING = 651,
    IDC_BRK_LANECHANGE = 1083,
    IDC_BRK_RAMP = 1272,
    IDC_BRK_SECONDS = 1276,
    IDC_BRK_METRES = 1273,
    IDC_BRK_LENGTH = 1274,
    IDC_BRK_LENGTH_BAR = 1620,
    IDC_BRK_REQUEST = 1250,
    IDC_BRK_REQUEST_LABEL = 1062,
    IDC_BRK_REQUEST_BAR = 1621,
    IDC_BRK_HEADING = 132,
    IDC_BRK_SEPARATOR = 131,

    // Commands the dialog posts to itself.
    IDC_BRK_CMD_LANECHANGE = 1027,
    IDC_BRK_CMD_STEERING = 1028,
    IDC_BRK_CMD_SHIFT = 1029,
};

// Wheel i's edit and scroll bar (wheels 0..9, left and right of five axles),
// and the heading of each axle.
extern const int kBrakeWheelEdits[10];
extern const int kBrakeWheelBars[10];
extern const int kBrakeAxleHeadings[5];

class BrakeForcesDlgProc : public KZVLib::CKZVDialog {
public:
    BrakeForcesDlgProc(wxWindow* parent, wxWindow* sequenceEditor);
    ~BrakeForcesDlgProc() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // The reload the sequence editor asks for (user message 1025); with 1 the
    // dialog stays where it is.
    void OnRefresh(int arg);
    // Brings the levels to the working friction again (user message 2).
    void OnUpdateLevels();
    // A command the dialog posts to itself; lParam 10 marks the set-up.
    void PostCommand(int id, int lParam = 0);
    void OnPostedCommand(int id, int lParam);

    // The phase and vehicle the sequence editor handed over; null when gone.
    CNewSeq50* GetPhase() const;
    CCar* GetCar() const;
    // Acceleration from the drive train: acceleration chosen and "real" ticked.
    bool IsDriveTrainMode() const;
    bool IsAccelerating() const;

    void UpdateBrakeForcesMode();
    void FitBrakeForcesDlgHeight();
    void FillBrakeTimeFields();
    void FillBrakeLevelFields();

    // The argument of the next set-up (1: no move).
    int m_nInitArg = 0;

private:
    void OnClose(wxCloseEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnRequestScroll(int code, int thumb);
    void StoreLength(double entry);
    void UpdateCaption();
    void UpdateCarColumn();
    void MoveBesideEditor();
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    void SetSteeringMode(int mode);
    void CloseLaneChangeDlg();
    void CloseShiftDlg();

    wxWeakRef<wxWindow> m_editor;
    WxValueDialog m_items{this};
    wxSizer* m_axleRows[5] = {};
    wxSizer* m_column = nullptr;
    // The fields' last accepted values, in display units.
    double m_dWheel[10] = {};
    double m_dRamp = 0;
    double m_dLength = 0;
    double m_dRequest = 0;
    // Positions of the wheel bars and of the length bar.
    int m_nWheelPos[10] = {};
    int m_nLengthPos = 0;
    WxToolWindow m_toolWindow{ToolSlot::BrakingForcesDlg, *this};
};

// The open dialog; null when closed.
extern BrakeForcesDlgProc* g_hwndBrakeForcesDlg;

// Opens the dialog on the phase and vehicle the sequence editor put into
// g_SeqHelper and g_SeqDlgCar, or reloads the open one; a visible shift
// dialog and a visible braking dialog of another phase are closed first.
BrakeForcesDlgProc* OpenBrakeForcesDlg(wxWindow* sequenceEditor);
// The levels of the open dialog follow the working friction again.
void UpdateBrakeForcesDlgLevels();

// Fills the sequence editor's opener of braking and acceleration phases; the
// frame becomes the dialogs' parent.
void InstallBrakeForcesDialogs(wxWindow* frame);
