/*
 * Shows one kind of object from a library model in a list and keeps a copy of the one the user
 * accepts. The caller sets m_nKind and runs DoModal; OnInitDialog then loads the file and FillList
 * builds the rows together with m_RowIndex, which leads from a row back to the library object.
 * OnOK follows that index and stores the copy, and AddChosenLibraryObject passes it on to the
 * document. The library belongs to the dialog, so nothing outside may rely on its objects after
 * the dialog is gone.
 */
#include "program/windows/coupling/ui/FEAddConstrMatDlg.h"

#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/model/coupling/FEData.h"

#include <wx/sizer.h>

#include <exception>

namespace {

std::wstring Wide(const std::string& text)
{
    return wxString::FromUTF8(text).ToStdWstring();
}

} // namespace

CFEAddConstrMatDlg::CFEAddConstrMatDlg()
    : KZVLib::CKZVDialog(IDD, nullptr), m_strLibrary(KZVLib::CKZVWinApp::GetModulePath() + L"FELibrary.in")
{
    SetTitle("ID_2814 Library");
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pList =
        new KZVLib::CKZVListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(320, 200), wxLC_REPORT | wxLC_SINGLE_SEL);
    // The rows keep the library's order, which their indexes refer to.
    m_pList->Bind(wxEVT_LIST_COL_CLICK, [](wxListEvent&) {});
    column->Add(m_pList, 1, wxEXPAND | wxALL, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 2);
    SetSizerAndFit(column);
    // FillList writes its cells by these positions: name, type, details.
    for (int i = 0; i < 3; ++i) {
        static const wchar_t* const headings[] = {L"Name", L"Type", L"Details"};
        m_pList->InsertColumn(i, headings[i], wxLIST_FORMAT_LEFT, 100);
    }
    ui::KeepPlacement(this, "CFEAddConstrMatDlg");
}

// Defined here because the header only declares ModelSmp, and destroying its unique_ptr needs the
// complete type.
CFEAddConstrMatDlg::~CFEAddConstrMatDlg() = default;

int CFEAddConstrMatDlg::DoModal()
{
    return ui::FromWindowId(ui::RunModal(*this));
}

int CFEAddConstrMatDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // A dialog run a second time must not return the choice or the library of the first run.
    m_pChosenMaterial.reset();
    m_pChosenConstraint.reset();
    m_pChosenLoad.reset();
    m_pLibrary.reset();
    try {
        const std::string path = wxString(m_strLibrary).utf8_string();
        auto library = std::make_unique<run::ModelSmp>(1, path);
        library->ReadModel(path);
        // Stored only after ReadModel has succeeded. If anything throws, m_pLibrary stays null,
        // the message appears and the dialog opens with an empty list.
        m_pLibrary = std::move(library);
    } catch (const std::exception& e) {
        fw::ShowMessage(Wide(e.what()), fw::MB_ICONERROR, L"Colvex", this);
    }
    FillList();
    return 1;
}

// Rows and m_RowIndex are cleared and filled together, so entry r always belongs to row r. Without
// a library both stay empty.
void CFEAddConstrMatDlg::FillList()
{
    m_pList->ResetContent();
    m_RowIndex.clear();
    if (!m_pLibrary) return;
    // Loads show their name in the type column too; materials and constraints show their TypeText
    // there.
    const auto row = [this](const run::FEObject& o, int index, bool nameAsType) {
        const int r = m_pList->AddString(Wide(o.m_strName));
        m_pList->SetCellText(r, 1, Wide(nameAsType ? o.m_strName : o.TypeText()));
        m_pList->SetCellText(r, 2, Wide(o.description(-2)));
        m_RowIndex.push_back(index);
    };
    int i = 0;
    if (m_nKind == kMaterials)
        for (const auto& m : m_pLibrary->GetMaterialList()) row(*m, i++, false);
    else if (m_nKind == kConstraints)
        for (const auto& c : m_pLibrary->GetConstraintList()) row(*c, i++, false);
    else if (m_nKind == kLoads)
        for (const auto& l : m_pLibrary->GetLoadList()) row(*l, i++, true);
}

// Without a selected row the dialog still closes with OK and all three pointers stay null, which
// AddChosenLibraryObject reports as false. The index is checked against the list of the current
// m_nKind, since the caller can change that public field.
void CFEAddConstrMatDlg::OnOK()
{
    const int row = m_pList->GetCurSel();
    if (m_pLibrary && row >= 0 && static_cast<size_t>(row) < m_RowIndex.size()) {
        const auto index = static_cast<size_t>(m_RowIndex[static_cast<size_t>(row)]);
        if (m_nKind == kMaterials && index < m_pLibrary->GetMaterialList().size())
            m_pChosenMaterial = m_pLibrary->GetMaterialList()[index]->copy();
        else if (m_nKind == kConstraints && index < m_pLibrary->GetConstraintList().size())
            m_pChosenConstraint = m_pLibrary->GetConstraintList()[index]->copy();
        else if (m_nKind == kLoads && index < m_pLibrary->GetLoadList().size())
            m_pChosenLoad = m_pLibrary->GetLoadList()[index]->copy();
    }
    KZVLib::CKZVDialog::OnOK();
}

// OnInitDialog clears all three pointers and OnOK fills only the one for m_nKind, so the order of
// the tests does not matter as long as the kind stays the same during a run.
bool AddChosenLibraryObject(CFEAddConstrMatDlg& dlg, CFEData& doc)
{
    if (dlg.m_pChosenMaterial) {
        doc.AddMaterial(std::move(dlg.m_pChosenMaterial));
        return true;
    }
    if (dlg.m_pChosenConstraint) {
        doc.AddConstraint(std::move(dlg.m_pChosenConstraint));
        return true;
    }
    if (dlg.m_pChosenLoad) {
        doc.AddLoad(std::move(dlg.m_pChosenLoad));
        return true;
    }
    return false;
}
