#pragma once
// The sight-line editor: the lines of a copy of the project's list, each
// between a point on one vehicle and a point on another. Points come from
// the edits, from a corner of the vehicle, or from a pick in the plan view.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/gdi/GdiTypes.h"
#include "program/model/vehicledata/SightLines.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <array>

class CColvexView;
class CFzCombo;
class wxChoice;
class wxMouseCaptureLostEvent;
class wxMouseEvent;

class CSightLineDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    enum : int {
        IDD = 438,
        IDC_ADD = 1350,
        IDC_DELETE = 1063,
        IDC_PICK1 = 1791,
        IDC_PICK2 = 1624,
        IDC_CAR1 = 1802,
        IDC_CAR2 = 1807,
        IDC_LINES = 1806,
        IDC_CORNER1 = 1811,
        IDC_CORNER2 = 1812,
        IDC_X1 = 1803,
        IDC_Y1 = 1804,
        IDC_Z1 = 1805,
        IDC_X2 = 1808,
        IDC_Y2 = 1809,
        IDC_Z2 = 1810,
        IDC_UNIT1 = 1001, // 1001 .. 1006
        IDC_PICK_CURSOR = 1060,
    };

    explicit CSightLineDlg(wxWindow* parent);
    ~CSightLineDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;

    // Controls to the shown line (false when an edit refused its value) and back.
    bool SaveLine();
    void LoadLine();
    void FillLineList();
    void UpdateEnableStates();

    void OnAdd();
    void OnDelete();
    void OnLineChosen();
    // Point 1 (which 1) or 2 goes to the chosen corner of its vehicle.
    void OnCornerChosen(int which);
    // Picking mode 1 or 2 starts: the mouse is captured until the next release.
    void StartPick(int which);
    // The release ends a pick; over the plan view's window (view given, at a
    // client point of it) the point takes the world position there.
    void EndPick(CColvexView* view, POINT client);

    CSightLineVector m_Lines;
    int m_nShown = -1;   // the line shown, -1 for none
    int m_nPickMode = 0; // 0 none, 1 point 1, 2 point 2

private:
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    CFzCombo* m_pCars[2] = {};
    wxChoice* m_pLineList = nullptr;
    wxChoice* m_pCorners[2] = {};
    std::array<Tavlin::DDXDouble, 6> m_Coords{{{IDC_X1, Tavlin::DDXControl::Manual},
                                               {IDC_Y1, Tavlin::DDXControl::Manual},
                                               {IDC_Z1, Tavlin::DDXControl::Manual},
                                               {IDC_X2, Tavlin::DDXControl::Manual},
                                               {IDC_Y2, Tavlin::DDXControl::Manual},
                                               {IDC_Z2, Tavlin::DDXControl::Manual}}};
};

// The command's dialog: edits a copy of the lines; true (lines replaced) on OK.
bool EditSightLinesDlg(wxWindow* parent, CSightLineVector& lines);
