/*
 * Builds a small dialog that asks for age, height and weight and for the models they apply to. The
 * constructor gives the fields their ranges, unit factors and formats, then creates the windows
 * under the ids the fields were declared with. OnInitDialog sees to the unit labels once the base
 * set-up is done. The entries stay in the public fields for the caller; nothing here writes them
 * to a model.
 */
#include "program/windows/multibody/MBPedestrianData.h"

#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CPMBPedestrianData::CPMBPedestrianData(wxWindow* parent) : DDXDialogBase(IDD, parent)
{
    SetTitle("Body data");
    m_age.SetRange(0, 100);
    // The lower limit of 0.01 keeps zero and negative values out of height and weight, while an
    // age of 0 is allowed.
    m_height.SetRange(0.01, 100);
    m_height.SetConvFactor(g_m2Ft);
    m_height.SetFFormat(3, 9);
    m_weight.SetRange(0.01, 1000000);
    m_weight.SetConvFactor(g_kg2Lb);
    m_weight.SetGFormat(9);
    AddControl(&m_scope);
    AddControl(&m_age);
    AddControl(&m_height);
    AddControl(&m_weight);

    auto* grid = new wxFlexGridSizer(3, 4, 6);
    const struct {
        int edit;
        int unit;
        const char* name;
        const char* unitText;
    } rows[] = {
        {IDC_AGE, wxID_ANY, "Age:", "years"},
        {IDC_HEIGHT, IDC_LENGTH_UNIT, "Height:", "[m]"},
        {IDC_WEIGHT, IDC_MASS_UNIT, "Weight:", "[kg]"},
    };
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, row.name), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, ui::ToWindowId(row.edit), wxEmptyString, wxDefaultPosition, wxSize(90, -1)));
        // wxID_ANY asks for an automatic id and is no control number, so it bypasses ToWindowId.
        // Only the length and mass labels need fixed ids, because OnInitDialog addresses them by
        // id.
        grid->Add(new wxStaticText(this, row.unit == wxID_ANY ? wxID_ANY : ui::ToWindowId(row.unit), row.unitText), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    auto* scope = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the group here; the next button joins it, so just one of the two can be
    // on.
    scope->Add(new wxRadioButton(this, ui::ToWindowId(IDC_SCOPE_SHOWN), "This model", wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP),
               0, wxALL, 4);
    scope->Add(new wxRadioButton(this, ui::ToWindowId(IDC_SCOPE_KIND), "All models of its kind"), 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(grid, 0, wxALL, 6);
    row->Add(scope, 0, wxALL, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CPMBPedestrianData::OnInitDialog()
{
    const int result = DDXDialogBase::OnInitDialog();
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItem(texts, IDC_LENGTH_UNIT);
    ReplaceMassUnitDlgItem(texts, IDC_MASS_UNIT);
    return result;
}
