/*
 * Edits the length and gap of a road's dashes and two switches for building the road. Values come
 * from the road in PreTranslateData and return to it in PostTranslateData. In between, a change
 * only marks the page as modified, unlike the marking page, which writes widths to the road when a
 * field is left. Applying also saves the dash values as defaults.
 */
#include "program/windows/terrain/RoadPageOptions.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/ContextHelp.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/terrain/RoadParams.h"
#include "program/windows/terrain/RoadPageSupport.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CRoadPageOptions::CRoadPageOptions(wxWindow* parent)
    : DDXDialogBase<ui::PropertyPage>(parent, wxString(LoadAppString(kTitle)))
{
    // The lower bound of 0.1 m keeps zero and negative lengths out of the dash pattern. The values
    // stay in metres; the factor affects the display only.
    for (Tavlin::DDXFloat* f : {&m_dashLength, &m_dashGap}) {
        f->SetRange(0.1f, 1000.0f);
        f->SetConvFactor(static_cast<float>(g_m2Ft));
        f->SetFFormat(2, 15);
    }
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "ID_586");
    wxWindow* box = group->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, 4, 6);
    const struct {
        const char* label;
        int edit, unit;
    } rows[] = {{"ID_578", IDC_DASH_LENGTH, IDC_LENGTH_UNIT}, {"ID_579", IDC_DASH_GAP, IDC_GAP_UNIT}};
    for (const auto& r : rows) {
        grid->Add(new wxStaticText(box, wxID_ANY, r.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(box, ui::ToWindowId(r.edit), wxString(), wxDefaultPosition, wxSize(80, -1)));
        grid->Add(new wxStaticText(box, ui::ToWindowId(r.unit), "m"), 0, wxALIGN_CENTER_VERTICAL);
    }
    group->Add(grid, 0, wxALL, 4);
    group->Add(new wxCheckBox(box, ui::ToWindowId(IDC_FILL_AREAS), "ID_576"), 0, wxALL, 4);
    group->Add(new wxCheckBox(box, ui::ToWindowId(IDC_BSPLINE_SURFACE), "ID_785"), 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(group, 0, wxEXPAND | wxALL, 8);
    SetSizer(column);
    // The labels in the user's language before the page's size is taken.
    KZVLib::SetupWindowTexts(this);
    column->SetSizeHints(this);
    // The element type is spelled out because the list mixes DDXFloat and DDXCheck pointers, from
    // which no common type would be deduced.
    for (Tavlin::DDXControl* c :
         std::initializer_list<Tavlin::DDXControl*>{&m_dashLength, &m_dashGap, &m_fillAreas, &m_bsplineSurface})
        AddControl(c);
    KZVLib::BindContextHelp(this);
}

CRoadPageOptions::~CRoadPageOptions() = default;

int CRoadPageOptions::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    // The "m" labels are replaced with the user's unit of length first; the Layout below then
    // makes room for the new texts.
    ReplaceWayUnitDlgItem(texts, IDC_LENGTH_UNIT);
    ReplaceWayUnitDlgItem(texts, IDC_GAP_UNIT);
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    Layout();
    return result;
}

void CRoadPageOptions::OnSetActive()
{
    // Reads the road again each time the page is shown, but not before its controls are
    // initialised.
    if (IsInitialized()) UpdateData(false);
}

bool CRoadPageOptions::OnApply()
{
    // Saves the members' values, so the fields must have been transferred before this runs.
    WriteMarkingDefault(L"DISTBETWEEN", m_dashGap.m_value);
    WriteMarkingDefault(L"LENGTH", m_dashLength.m_value);
    SetModified(false);
    return true;
}

void CRoadPageOptions::PreTranslateData(ui::DataExchange*)
{
    // Without a road the fields keep the values they have.
    if (!m_pRoad) return;
    m_dashGap.m_value = m_pRoad->m_fDashGap;
    m_dashLength.m_value = m_pRoad->m_fDashLength;
    m_fillAreas.m_value = m_pRoad->m_bFillAreas;
    m_bsplineSurface.m_value = m_pRoad->m_bUseBSplineSurface;
}

void CRoadPageOptions::PostTranslateData(ui::DataExchange*)
{
    if (!m_pRoad) return;
    m_pRoad->m_fDashGap = m_dashGap.m_value;
    m_pRoad->m_fDashLength = m_dashLength.m_value;
    m_pRoad->m_bFillAreas = m_fillAreas.m_value;
    m_pRoad->m_bUseBSplineSurface = m_bsplineSurface.m_value;
}

void CRoadPageOptions::ControlNotify(Tavlin::ControlEvent&, bool adjusting)
{
    if (!adjusting) SetModified(true);
}
