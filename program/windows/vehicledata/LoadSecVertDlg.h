/*
 * Declares a dialog that edits a load-securing record through twelve numeric edits, three choices,
 * three check boxes and two radio buttons. The edits are objects of their own in one array, and
 * the record is a separate member, so values cross between them through LoadControls and
 * TakeControls. The other controls are reached through pointers that start null.
 * EditLoadSecuringDlg is the entry for callers.
 */
#pragma once
// The load-securing dialog: the inputs of a copy of the project's record,
// its results table and the number of lashings that would secure the load.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <array>

// Forward declarations are enough because the members below are pointers; code that calls into
// these controls has to include their headers itself.
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticText;
namespace KZVLib {
class CKZVListCtrl;
}

class CLoadSecVertDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    // The ids do not follow the order of the fields: IDC_ALPHA, 1072, lies between IDC_CX_FORWARD,
    // 1071, and IDC_CX_BACKWARD, 1073. Arithmetic or range tests on them would therefore pick the
    // wrong control.
    enum : int {
        IDD = 439,
        IDC_PAYLOAD = 1807,
        IDC_MASS = 1067,
        IDC_MUE = 1629,
        IDC_POINT_FORCE = 1069,
        IDC_STF = 1070,
        IDC_ALPHA = 1072,
        IDC_CX_FORWARD = 1071,
        IDC_CX_BACKWARD = 1073,
        IDC_CY = 1004,
        IDC_CZ = 1075,
        IDC_K_FORWARD = 1630,
        IDC_K_BACKSIDE = 1631,
        IDC_LASHINGS = 1016,
        IDC_PRESET = 1512,
        IDC_STANDARD = 1513,
        IDC_BLOCK_FRONT = 1649,
        IDC_BLOCK_SIDE = 1651,
        IDC_BLOCK_REAR = 1652,
        IDC_BODY_L = 1808,
        IDC_BODY_XL = 1809,
        IDC_REQUIRED = 1813,
        IDC_RESULTS = 1650,
        IDB_PICTURE = 440,
    };
    // Read in the usual RRGGBB order, 0x0000FF would be blue; here it is full red. 0x008000 is the
    // same green in both orders.
    static constexpr uint32_t kGreen = 0x008000, kRed = 0x0000FF; // RGB, red in the low byte

    explicit CLoadSecVertDlg(wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    void OnOK() override;

    // The record into the controls, and the controls into the record (false
    // when an edit refused its value).
    void LoadControls();
    bool TakeControls();
    void ShowResults();
    void UpdateEnableStates();

    KZVLib::CKZVListCtrl* Results() const { return m_pResults; }

    // The screen and this record can differ while the user types, until TakeControls has run.
    CLoadSecuring m_Record;

private:
    void Recalculate();

    // These are the positions in m_Edits, so both lists must keep the same order: kStf is 4, and
    // m_Edits[4] carries IDC_STF. kEdits stays last because its value, 12, is the array's size.
    enum Edit { kPayload, kMass, kMue, kPointForce, kStf, kAlpha, kCxF, kCxB, kCy, kCz, kKF, kKB, kEdits };
    std::array<Tavlin::DDXDouble, kEdits> m_Edits{{{IDC_PAYLOAD, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_MASS, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_MUE, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_POINT_FORCE, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_STF, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_ALPHA, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_CX_FORWARD, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_CX_BACKWARD, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_CY, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_CZ, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_K_FORWARD, Tavlin::DDXControl::OnKillFocus},
                                                   {IDC_K_BACKSIDE, Tavlin::DDXControl::OnKillFocus}}};
    // These pointers do not own their controls: wxWidgets deletes a child window together with its
    // parent.
    wxChoice* m_pLashings = nullptr;
    wxChoice* m_pPreset = nullptr;
    wxChoice* m_pStandard = nullptr;
    // The index order differs from the id order, which is front 1649, side 1651, rear 1652, so an
    // index cannot be computed from an id.
    wxCheckBox* m_pBlocked[3] = {}; // front, rear, side
    wxRadioButton* m_pBody[2] = {};
    wxStaticText* m_pRequired = nullptr;
    KZVLib::CKZVListCtrl* m_pResults = nullptr;
};

// The plan view's command: edits a copy; true (record replaced) on OK.
bool EditLoadSecuringDlg(wxWindow* parent, CLoadSecuring& record);
