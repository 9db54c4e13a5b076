#pragma once
// The v-s-t page: a view on the selected vehicle's table of motion phases,
// solved backwards from the rest position when the user calculates.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Dialog.h"
#include "program/kinematics/VstTable.h"

class CFzCombo;
class wxTextCtrl;

class CPKinVst : public ui::PropertyPage {
public:
    enum : int {
        IDD = 7326, IDC_CAR = 1391, IDC_CALCULATE = 1219, IDC_CLEAR = 1063, IDC_COMMENT = 1072,
        IDC_FIRST_INSERT = 1785, IDC_FIRST_DELETE = 1791,
    };
    enum Row : int { kDs, kA, kDt, kVPrime, kDv, kV, kSiE, kTiE, kRows };

    explicit CPKinVst(wxWindow* parent);
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void SelectVehicle(int car);
    void Calculate();
    void Clear();
    void InsertPhase(int k);
    void DeletePhase(int k);
    // A toggle cell becomes an input or a result cell: by double click when
    // KINVST/USEDBLCLICK is 1, else from its context menu.
    bool TogglesByDoubleClick() const { return m_bDblClick; }
    void ToggleCell(int row, int index);

    static int CellId(int row, int index);
    // The radio buttons of boundary i (0..8) of the time origin and the reaction.
    static int TimeOriginId(int i) { return i < 8 ? 1553 + i : 1562; }
    static int ReactionId(int i) { return 1563 + i; }
    wxTextCtrl* Cell(int row, int index) const;
    const VstTable& Table() const { return m_table; }
    int SelectedVehicle() const { return m_nCar; }

private:
    void ReadControls();
    void FillControls();
    void StoreComment();

    VstTable m_table;
    int m_nCar = -1;
    CFzCombo* m_pCar = nullptr;
    wxTextCtrl* m_pComment = nullptr;
    KZVLib::CKZVBmpButton m_insert[6];
    KZVLib::CKZVBmpButton m_delete[8];
    bool m_bDblClick = false;
};
