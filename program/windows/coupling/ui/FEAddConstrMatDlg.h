#pragma once
// Offers the materials, constraints or loads of the library model file
// "FELibrary.in" in the program's folder; OK hands a copy of the chosen one
// to the caller, which adds it to the model.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/elastra/FEObjects.h"

#include <memory>
#include <string>
#include <vector>

class CFEData;
namespace KZVLib {
class CKZVListCtrl;
}
namespace run {
class ModelSmp;
}

class CFEAddConstrMatDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 445, IDC_LIST = 1809 };
    enum Kind : int { kMaterials = 0, kConstraints = 1, kLoads = 2 };

    CFEAddConstrMatDlg();
    ~CFEAddConstrMatDlg() override;

    // Modal through ui::RunModal, so window tests can answer it; IDOK or IDCANCEL.
    int DoModal();
    // Reads the library and lists the objects of m_nKind.
    int OnInitDialog() override;
    // Copies the object of the selected row, if any.
    void OnOK() override;

    KZVLib::CKZVListCtrl* GetList() const { return m_pList; }
    // The library file; by default "FELibrary.in" beside the program.
    void SetLibraryPath(const std::wstring& path) { m_strLibrary = path; }
    // Null until the library was read.
    const run::ModelSmp* GetLibrary() const { return m_pLibrary.get(); }

    // Set by the caller before the dialog runs.
    int m_nKind = kMaterials;
    // The copy made on OK, of m_nKind; null otherwise. The caller takes it.
    std::unique_ptr<run::Material> m_pChosenMaterial;
    std::unique_ptr<run::Constraint> m_pChosenConstraint;
    std::unique_ptr<run::Load> m_pChosenLoad;

private:
    void FillList();

    KZVLib::CKZVListCtrl* m_pList = nullptr;
    std::vector<int> m_RowIndex; // each row's index in the library's list
    std::unique_ptr<run::ModelSmp> m_pLibrary;
    std::wstring m_strLibrary;
};

// After OK: hands the dialog's copy of its kind to the document (AddMaterial,
// AddConstraint or AddLoad). False when nothing was chosen.
bool AddChosenLibraryObject(CFEAddConstrMatDlg& dlg, CFEData& doc);
