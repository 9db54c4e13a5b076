/*
 * Carries the common part of a page whose elements join two bodies, with a point for each end. The
 * base page handles subsystem, element list and preview; this class adds the body combos, the six
 * coordinates, the name and the Add and Delete buttons. Access to the elements themselves goes
 * through calls such as ElementCount, SetPoint, RemoveElement and AddFromPage. Filter and
 * selection are shared with the base page, and the combos must be refilled when the filter
 * changes.
 */
#include "program/windows/multibody/MBTwoEndPage.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/multibody/MBElementEdits.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/multibody/MBElementCombos.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CMBTwoEndPage::CMBTwoEndPage(wxWindow* parent, uint32_t titleString, const wxString& fallbackTitle,
                             int subsystemComboId, int previewId, int pointDigits, int point1LabelId, int point2LabelId)
    : CMBPageBase(parent, titleString, fallbackTitle, subsystemComboId, IDC_ELEMENT, previewId),
      m_nPoint1LabelId(point1LabelId), m_nPoint2LabelId(point2LabelId)
{
    // Six coordinates in one array: x, y, z of point 1, then x, y, z of point 2. LoadPoints,
    // StorePoints and ControlNotify rely on this order.
    for (auto& p : m_Points) {
        p.SetRange(-100, 100);
        p.SetConvFactor(g_m2Ft);
        p.SetFFormat(3, pointDigits);
        AddControl(&p);
    }
    m_Name.SetMaxLength(256);
    AddControl(&m_Name);
}

int CMBTwoEndPage::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceWayUnitDlgItemBr(texts, m_nPoint1LabelId);
    ReplaceWayUnitDlgItemBr(texts, m_nPoint2LabelId);
    // The qualified name calls this class's version directly, even if a derived page has its own.
    CMBTwoEndPage::RefreshFromSystem();
    SetViewDirection(kViewTop);
    FillFixedCombos();
    return CMBPageBase::OnInitDialog();
}

// Drops selection and filter before filling the combos, because the body lists are made with
// m_nFilter.
void CMBTwoEndPage::RefreshFromSystem()
{
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillBodyCombos();
    FillElementCombo();
    ApplyEnabling();
}

// The base page goes first; when it refuses, the page stays active and AfterEdits does not run.
bool CMBTwoEndPage::OnKillActive()
{
    if (!CMBPageBase::OnKillActive()) return false;
    if (m_pSystem && m_nSelected >= 0) AfterEdits();
    return true;
}

// The sign is tested before the cast, since -1 as size_t would be a huge number. The upper bound
// catches a selection left over from a longer list.
bool CMBTwoEndPage::HasSelection() const
{
    return m_pSystem && m_nSelected >= 0 && size_t(m_nSelected) < ElementCount();
}

// Without a system both lists are emptied. The second end passes SecondEndVehicles() where the
// first passes 0, so the two lists can differ.
void CMBTwoEndPage::FillBodyCombos()
{
    const bool any = m_pSystem != nullptr;
    MBFillCombo(ui::FindControl(this, IDC_BODY1),
                any ? MBBodyEntries(*m_pSystem, m_nFilter, 0) : std::vector<MBListEntry>{});
    MBFillCombo(ui::FindControl(this, IDC_BODY2),
                any ? MBBodyEntries(*m_pSystem, m_nFilter, SecondEndVehicles()) : std::vector<MBListEntry>{});
}

// Editing and deleting need a listed element, while adding needs enough bodies. An empty list can
// thus still offer Add. The bodies are counted over the whole system, not the filtered part.
void CMBTwoEndPage::ApplyEnabling()
{
    const bool listed = m_pSystem && ListedCount() > 0;
    for (int id : kPointIds) EnableDlgItem(id, listed);
    EnableDlgItem(IDC_ELEMENT, listed);
    EnableDlgItem(IDC_DELETE, listed);
    const bool bodies = m_pSystem && m_pSystem->BodyCount() >= BodiesNeeded();
    for (int id : {int(IDC_BODY1), int(IDC_BODY2), int(IDC_ADD)}) EnableDlgItem(id, bodies);
}

void CMBTwoEndPage::ClearEnds()
{
    m_Name.m_value.clear();
    // An empty wxChoice has no entry 0 to select, hence the count.
    for (int id : {IDC_BODY1, IDC_BODY2})
        if (auto* box = ui::FindControlAs<wxChoice>(this, id); box && box->GetCount() > 0) box->SetSelection(0);
}

void CMBTwoEndPage::ShowEnds(const std::wstring& name, int32_t body1, int32_t body2)
{
    m_Name.m_value = name;
    MBSelectComboData(ui::FindControl(this, IDC_BODY1), body1);
    MBSelectComboData(ui::FindControl(this, IDC_BODY2), body2);
}

// Counterpart of ShowEnds. The bodies are read straight from the combos, but the name comes from
// the field value and is as recent as the last data exchange.
void CMBTwoEndPage::TakeEnds(std::wstring& name, int32_t& body1, int32_t& body2)
{
    name = m_Name.m_value;
    body1 = MBSelectedComboData(ui::FindControl(this, IDC_BODY1));
    body2 = MBSelectedComboData(ui::FindControl(this, IDC_BODY2));
}

void CMBTwoEndPage::LoadPoints(const Tensa::Vector3d& point1, const Tensa::Vector3d& point2)
{
    for (int k = 0; k < 3; ++k) {
        m_Points[size_t(k)].m_value = point1[k];
        m_Points[size_t(k + 3)].m_value = point2[k];
    }
}

// While m_bCopy is set the caller's points keep their values.
void CMBTwoEndPage::StorePoints(Tensa::Vector3d& point1, Tensa::Vector3d& point2) const
{
    if (m_bCopy) return;
    for (int k = 0; k < 3; ++k) {
        point1[k] = m_Points[size_t(k)].m_value;
        point2[k] = m_Points[size_t(k + 3)].m_value;
    }
}

void CMBTwoEndPage::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (event.GetType() == ui::EN_KILLFOCUS && HasSelection())
        for (int k = 0; k < 6; ++k)
            if (event.GetId() == kPointIds[k]) {
                // Index 4, for example, gives end 1 and axis 1, the y of point 2.
                SetPoint(k / 3, k % 3, m_Points[size_t(k)].m_value);
                RepaintPage();
                break;
            }
    SetModified(true);
}

bool CMBTwoEndPage::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_ADD) {
        AddFromPage();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_DELETE) {
        OnDelete();
        return true;
    }
    // Choosing a body just marks the page as changed; TakeEnds reads the choice later.
    if (code == ui::CBN_SELCHANGE && (id == IDC_BODY1 || id == IDC_BODY2)) {
        SetModified(true);
        return true;
    }
    // Remembered before the base page handles the command, as that is where the filter can change.
    // Choosing the same subsystem again then leaves the body lists alone.
    const int32_t filter = m_nFilter;
    const bool handled = CMBPageBase::OnCommand(code, id, control);
    // Another subsystem lists other bodies.
    if (code == ui::CBN_SELCHANGE && id == SubsystemComboId() && m_nFilter != filter) {
        FillBodyCombos();
        // Refilling the lists disturbs the chosen bodies, so the page is shown again from its
        // data.
        UpdateData(false);
    }
    return handled;
}

void CMBTwoEndPage::OnDelete()
{
    if (!HasSelection()) return;
    // The successor is worked out while the combo still lists the element being deleted. Its index
    // has to be selected before FillElementCombo runs.
    const MBListPick pick = MBPickAfterDelete(MBComboEntries(m_pElementCombo), m_nElementIndex);
    RemoveElement(m_nSelected);
    m_nSelected = pick.element;
    FillElementCombo();
    UpdateData(false);
    SetModified(true);
    RepaintPage();
    // Comes last because the deletion may have emptied the list, which disables the point fields
    // and Delete.
    ApplyEnabling();
}

wxStaticText* CMBTwoEndPage::MakeLabel(const wxString& text, int id)
{
    return new wxStaticText(this, id < 0 ? wxID_ANY : ui::ToWindowId(id), text);
}

wxTextCtrl* CMBTwoEndPage::MakeEdit(int id, int width)
{
    return new wxTextCtrl(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1),
                          wxTE_PROCESS_ENTER);
}

void CMBTwoEndPage::AddRow(wxFlexGridSizer* grid, const wxString& label, wxWindow* control)
{
    grid->Add(MakeLabel(label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 0, wxEXPAND);
}

wxFlexGridSizer* CMBTwoEndPage::MakeEndsGrid(const wxString& elementLabel)
{
    auto* grid = new wxFlexGridSizer(2, 3, 4);
    grid->AddGrowableCol(1);
    AddRow(grid, "System", MakeSubsystemCombo());
    AddRow(grid, elementLabel, MakeElementCombo());
    AddRow(grid, "Body 1", new wxChoice(this, ui::ToWindowId(IDC_BODY1)));
    AddRow(grid, "Body 2", new wxChoice(this, ui::ToWindowId(IDC_BODY2)));
    return grid;
}

// Adds one row per end, with the edits taken from kPointIds as 3 * point + k, so the z of point 2
// is entry 5. The label ids are the ones whose units OnInitDialog replaces.
void CMBTwoEndPage::AddPointRows(wxFlexGridSizer* grid, int width)
{
    for (int point = 0; point < 2; ++point) {
        grid->Add(
            MakeLabel(point == 0 ? "Point 1 [m]" : "Point 2 [m]", point == 0 ? m_nPoint1LabelId : m_nPoint2LabelId), 0,
            wxALIGN_CENTER_VERTICAL);
        auto* xyz = new wxBoxSizer(wxHORIZONTAL);
        for (int k = 0; k < 3; ++k) xyz->Add(MakeEdit(kPointIds[3 * point + k], width), 1, wxRIGHT, 2);
        grid->Add(xyz, 0, wxEXPAND);
    }
}

// Puts the derived page's left column beside the common right one and fits the page, so the left
// column should be complete by then. Widths in dialog units follow the font size.
void CMBTwoEndPage::FinishLayout(wxSizer* left)
{
    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_ADD), "Add"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_DELETE), "Delete"));
    right->Add(buttons, 0, wxBOTTOM, 6);
    right->Add(MakeLabel("Name"));
    right->Add(MakeEdit(IDC_NAME, ConvertDialogToPixels(wxSize(172, 0)).x), 0, wxEXPAND | wxBOTTOM, 4);
    right->Add(MakePreview(ConvertDialogToPixels(wxSize(172, 156))), 1, wxEXPAND | wxBOTTOM, 3);
    right->Add(MakeViewRadios());

    auto* page = new wxBoxSizer(wxHORIZONTAL);
    page->Add(left, 0, wxALL, 7);
    page->Add(right, 1, wxEXPAND | wxALL, 7);
    SetSizerAndFit(page);
}
