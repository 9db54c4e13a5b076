#pragma once
// New thickness, friction, factor, material, constraint and load for the
// selected elements and nodes, in a property grid. Only what the user changed
// is applied.
#include "kzvlib/ui/KZVDialog.h"

#include <cstdint>
#include <set>

class CFEData;
namespace KZVLib {
class CKZVPropertyGrid;
}
class wxPGProperty;

// The grid of the selection and display dialogs: id 10001 filling the dialog,
// changed items in bold, OK and Cancel in the middle under it; *root gets
// its one category, language text `category`, expanded.
KZVLib::CKZVPropertyGrid* MakeFEDialogGrid(KZVLib::CKZVDialog* dialog, uint32_t category, wxPGProperty** root);

// The dialog's values and which of them the user changed.
struct FEThicknessValues {
    // Chosen for a constraint or a load, it removes them from the selection.
    static constexpr int kRemoveAll = 1000;

    double m_dThickness = 5.0; // [mm]
    double m_dFriction = 0.3;
    double m_dFactor = 100.0;
    int m_nMaterial = -1;   // index into the model's materials
    int m_nConstraint = -1; // index into the constraints, or kRemoveAll
    int m_nLoad = -1;       // index into the loads, or kRemoveAll

    // In the order they are applied.
    bool m_bThicknessChanged = false;
    bool m_bFactorChanged = false;
    bool m_bFrictionChanged = false;
    bool m_bMaterialChanged = false;
    bool m_bConstraintChanged = false;
    bool m_bLoadChanged = false;
};

// Hands the changed values to the document's selection (CFEData) in the
// order thickness, factor, friction, material, constraint, load.
template <class Document>
void ApplyFEThickness(const FEThicknessValues& v, Document& doc)
{
    if (v.m_bThicknessChanged) doc.ChangeSelThickness(v.m_dThickness);
    if (v.m_bFactorChanged) doc.ChangeSelFactor(v.m_dFactor);
    if (v.m_bFrictionChanged) doc.ChangeSelFriction(v.m_dFriction);
    if (v.m_bMaterialChanged) doc.ChangeSelMaterial(v.m_nMaterial);
    if (v.m_bConstraintChanged) doc.ChangeSelConstraint(v.m_nConstraint);
    if (v.m_bLoadChanged) doc.ChangeSelLoad(v.m_nLoad);
}

class CFEThicknessDlg : public KZVLib::CKZVDialog, public FEThicknessValues {
public:
    enum : int {
        IDD = 7331,
        IDC_PLACEHOLDER = 1781,
        IDC_GRID = 10001,
        ID_THICKNESS = 1000,
        ID_FRICTION = 1001,
        ID_FACTOR = 1002,
        ID_MATERIAL = 1003,
        ID_CONSTRAINT = 1004,
        ID_LOAD = 1005,
    };

    // The choices come from doc (none without one).
    explicit CFEThicknessDlg(const CFEData* doc, wxWindow* parent = nullptr);

    // Modal through ui::RunModal, so window tests can answer it; IDOK or IDCANCEL.
    int DoModal();
    int OnInitDialog() override;
    // Sets the changed flags of the items the user edited.
    void OnOK() override;

    KZVLib::CKZVPropertyGrid* GetGrid() const { return m_pGrid; }

private:
    void Fill();

    const CFEData* m_pDoc;
    KZVLib::CKZVPropertyGrid* m_pGrid = nullptr;
    std::set<int> m_Edited; // item ids the user changed
};
