/*
 * Lets the user give the selected elements and nodes new values, and remembers which items were
 * edited. Fill puts the members into the grid and empties the set of edited ids; change events
 * then collect ids, and OnOK turns them into the changed flags and reads just those items.
 * ApplyFEThickness later acts on the flags. The grid and button layout is built by a helper that
 * the display settings dialog uses too.
 */
#include "program/windows/coupling/ui/FEThicknessDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/core/AppHelpers.h"
#include "program/model/coupling/FEData.h"

#include <wx/sizer.h>

namespace {

constexpr uint32_t kStrSelection = 38990;

// "%G mm" as shown; typed back with or without the unit.
class ThicknessItem : public KZVLib::CKZVXTPPropertyGridItemDouble {
public:
    ThicknessItem(const wxString& caption, double value)
        : KZVLib::CKZVXTPPropertyGridItemDouble(caption, value, "%G mm")
    {}
    // Cuts the unit off before the number is parsed: "5 mm" becomes "5 ", while "5" passes as it
    // is. The test is case-sensitive, so "5 MM" goes to the base class whole.
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags) const override
    {
        wxString number = text;
        number.Trim(true);
        if (number.EndsWith("mm")) number.RemoveLast(2);
        return KZVLib::CKZVXTPPropertyGridItemDouble::StringToValue(variant, number, argFlags);
    }
};

// The document's choices as grid choices.
class FEChoiceList : public FEChoiceSink {
public:
    // Keeps a reference, so the list must outlive the sink; Fill holds both in one scope. The
    // 64-bit value is narrowed because grid choices carry an int.
    explicit FEChoiceList(wxPGChoices& list) : m_list(list) {}
    void AddChoice(const std::wstring& name, int64_t value) override { m_list.Add(name, static_cast<int>(value)); }

private:
    wxPGChoices& m_list;
};

} // namespace

KZVLib::CKZVPropertyGrid* MakeFEDialogGrid(KZVLib::CKZVDialog* dialog, uint32_t category, wxPGProperty** root)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new KZVLib::CKZVPropertyGrid(dialog, CFEThicknessDlg::IDC_GRID, wxDefaultPosition, wxSize(320, 240),
                                              wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER);
    column->Add(grid, 1, wxEXPAND | wxALL, 6);
    column->Add(dialog->MakeOkCancel(), 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 4);
    dialog->SetSizerAndFit(column);
    *root = grid->Append(new wxPropertyCategory(LoadAppString(category), "category"));
    grid->Expand(*root);
    return grid;
}

// Creates the rows with default values and empty choice lists. The document is not read until Fill
// runs, and the pointer is kept, so it must stay valid while the dialog is used.
CFEThicknessDlg::CFEThicknessDlg(const CFEData* doc, wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent), m_pDoc(doc)
{
    SetTitle("ID_2751 Settings");
    wxPGProperty* root = nullptr;
    m_pGrid = MakeFEDialogGrid(this, kStrSelection, &root);
    const auto add = [this, root](wxPGProperty* item, int id) {
        KZVLib::SetItemID(item, id);
        m_pGrid->AppendIn(root, item);
    };
    add(new ThicknessItem("Thickness", m_dThickness), ID_THICKNESS);
    add(new KZVLib::CKZVXTPPropertyGridItemDouble("Friction", m_dFriction), ID_FRICTION);
    add(new KZVLib::CKZVXTPPropertyGridItemDouble("Factor", m_dFactor), ID_FACTOR);
    add(new wxEnumProperty("Material", "material"), ID_MATERIAL);
    add(new wxEnumProperty("Constraint", "constraint"), ID_CONSTRAINT);
    add(new wxEnumProperty("Load", "load"), ID_LOAD);
    // Ids are only added, so an item changed and then typed back to its old value still counts as
    // edited.
    m_pGrid->Bind(wxEVT_PG_CHANGED,
                  [this](wxPropertyGridEvent& e) { m_Edited.insert(KZVLib::GetItemID(e.GetProperty())); });
    ui::KeepPlacement(this, "CFEThicknessDlg");
}

int CFEThicknessDlg::DoModal()
{
    return ui::FromWindowId(ui::RunModal(*this));
}

int CFEThicknessDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // Filling here and not in the constructor lets a caller set the members before DoModal and see
    // them shown.
    Fill();
    return 1;
}

void CFEThicknessDlg::Fill()
{
    // Edits from an earlier showing of the same dialog must not count again.
    m_Edited.clear();
    m_pGrid->ClearModifiedStatus();
    m_pGrid->SetItemDouble(ID_THICKNESS, m_dThickness);
    m_pGrid->SetItemDouble(ID_FRICTION, m_dFriction);
    m_pGrid->SetItemDouble(ID_FACTOR, m_dFactor);
    // The model's objects by list index; constraints and loads can also be taken away.
    const auto choices = [this](int id, int value, bool removable, auto fill) {
        wxPGChoices list;
        FEChoiceList sink(list);
        // The pointer to member picks which of the document's lists fills the choices. Without a
        // document the list stays empty, apart from "remove all" where that is offered.
        if (m_pDoc) (m_pDoc->*fill)(sink);
        if (removable) list.Add("remove all", kRemoveAll);
        wxPGProperty* item = m_pGrid->FindItem(id);
        item->SetChoices(list);
        // The choice's value, not its position, is the model index. The default -1 stands for
        // nothing chosen.
        item->SetValue(wxVariant(static_cast<long>(value)));
    };
    choices(ID_MATERIAL, m_nMaterial, false, &CFEData::FillMaterialChoices);
    choices(ID_CONSTRAINT, m_nConstraint, true, &CFEData::FillConstraintChoices);
    choices(ID_LOAD, m_nLoad, true, &CFEData::FillLoadChoices);
}

void CFEThicknessDlg::OnOK()
{
    // Brings in a value still being typed; its change event has to arrive before m_Edited is
    // looked at.
    m_pGrid->CommitChangesFromEditor();
    const auto edited = [this](int id) { return m_Edited.count(id) != 0; };
    // The assignment inside the condition is meant: it sets the flag and decides whether to read.
    // Every flag is set anew on each OK, and an item not edited leaves its member alone.
    if ((m_bThicknessChanged = edited(ID_THICKNESS))) m_pGrid->GetItemDouble(ID_THICKNESS, m_dThickness);
    if ((m_bFrictionChanged = edited(ID_FRICTION))) m_pGrid->GetItemDouble(ID_FRICTION, m_dFriction);
    if ((m_bFactorChanged = edited(ID_FACTOR))) m_pGrid->GetItemDouble(ID_FACTOR, m_dFactor);
    if ((m_bMaterialChanged = edited(ID_MATERIAL))) m_pGrid->GetItemEnum(ID_MATERIAL, m_nMaterial);
    if ((m_bConstraintChanged = edited(ID_CONSTRAINT))) m_pGrid->GetItemEnum(ID_CONSTRAINT, m_nConstraint);
    if ((m_bLoadChanged = edited(ID_LOAD))) m_pGrid->GetItemEnum(ID_LOAD, m_nLoad);
    EndDialog(ui::IDOK);
}
