/*
 * Couples a trailer to the current car and edits the values of that coupling. Two vehicles are in
 * play: m_nCar tows, while m_Bind.trailer names the towed one, and the coupling record is stored
 * under the trailer's number. FillTrailerCombo rebuilds the list from the sheet data and sets
 * m_Bind.trailer, so it has to run before the rules are applied or the page is displayed. The two
 * lists are handled in OnCommand, where the page is read before the selection takes effect, so
 * that pending entries still go to the old one.
 */
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/vehicledata/VehiclePages.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cwchar>

namespace {

constexpr uint32_t kNoTrailerText = 5108;
constexpr uint32_t kFirstKindText = 40171;
constexpr wchar_t kCouplingCaption[] = L"MABA - Elementkoppelung";

// Prefers the car's own box name and otherwise builds one from the number, counted from 1, and the
// name in the geometry record. The number is padded to two places on the right, so vehicle index 0
// gives "1" with two blanks and index 11 gives "12" with one, which keeps the names aligned.
std::wstring BoxName(const VehicleSheetData& data, int v)
{
    if (const CCar* car = data.Car(v); car && !car->GetBoxName().empty()) return car->GetBoxName();
    wchar_t number[16];
    std::swprintf(number, 16, L"%-2d ", v + 1);
    return number + data.geometry[size_t(v)].name;
}

} // namespace

CPageTrailer::CPageTrailer(CVehiclePropertySheet& sheet) : CVehiclePropertyPage(sheet, "ID_300"), m_Bind(sheet.m_Data)
{
    wxFlexGridSizer* grid = BeginLayout(3);
    grid->Add(new wxStaticText(this, wxID_ANY, "Trailer"), 0, wxALIGN_CENTER_VERTICAL);
    m_pTrailers = new wxChoice(this, ui::ToWindowId(kTrailerCombo));
    grid->Add(m_pTrailers, 0, wxEXPAND);
    grid->AddSpacer(0);
    // The radio buttons sit in a row of their own above the grid, so they take no cells from its
    // three columns.
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->Add(
        new wxRadioButton(this, ui::ToWindowId(1241), "Unsteered", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
    radios->Add(new wxRadioButton(this, ui::ToWindowId(1242), "Steered"));
    radios->Add(new wxRadioButton(this, ui::ToWindowId(1243), "Semitrailer"));
    radios->Add(new wxRadioButton(this, ui::ToWindowId(1244), "Load trailer"));
    AddEdit(grid, "Maximum trailer force", 1248, 5011, "N");
    AddEdit(grid, "Drawbar length", 1251, 5012, "m");
    AddEdit(grid, "Hitch overhang", 1245, 5013, "m");
    AddEdit(grid, "Hitch height", 1246, 5017, "m", 167);
    AddEdit(grid, "Lateral offset, towing vehicle", 1249, 5018, "m");
    AddEdit(grid, "Lateral offset, trailer", 1250, 5019, "m");
    grid->Add(new wxStaticText(this, wxID_ANY, "Joint stiffness"), 0, wxALIGN_CENTER_VERTICAL);
    m_pKinds = new wxChoice(this, ui::ToWindowId(kKindCombo));
    grid->Add(m_pKinds, 0, wxEXPAND);
    grid->AddSpacer(0);
    AddEdit(grid, "Phi 0", 5002, -1, "\u00B0");
    AddEdit(grid, "Phi min", 5003, -1, "\u00B0");
    AddEdit(grid, "S", 5004, 5010, "Nm/\u00B0");
    AddEdit(grid, "S0", 5015, 5016, "Nm");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(radios, 0, wxBOTTOM, 6);
    body->Add(grid, 1, wxEXPAND);
    FinishLayout(body);
    RegisterControls(m_Bind.Controls());
}

int CPageTrailer::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    for (int id : {5012, 5013, 5017, 5018, 5019}) ReplaceWayUnitDlgItem(texts, id);
    // A length factor other than 1 means that feet are in use, so force, torque and torsional
    // stiffness get the matching labels as well.
    if (g_m2Ft != 1.0) {
        texts.SetItemText(5011, L"lb");
        texts.SetItemText(5010, L"ft-lb/deg");
        texts.SetItemText(5016, L"ft-lb");
    }
    m_pKinds->Clear();
    for (uint32_t i = 0; i < 3; ++i) m_pKinds->Append(LoadAppString(kFirstKindText + i));
    // The list and the bound kind are both set to the first entry. They must agree, because the
    // binding decides which kind the edits are shown for.
    m_pKinds->SetSelection(0);
    m_Bind.kind = 0;
    return CVehiclePropertyPage::OnInitDialog();
}

// The trailer list is rebuilt on every visit, as other pages may have changed names or couplings
// in the meantime. The order matters: filling sets m_Bind.trailer, which the rules and the display
// then use.
void CPageTrailer::OnSetActive()
{
    CVehiclePropertyPage::OnSetActive();
    FillTrailerCombo();
    EnableControls();
    UpdateData(false);
}

void CPageTrailer::OnCarChanged()
{
    FillTrailerCombo();
}

void CPageTrailer::FillTrailerCombo()
{
    VehicleSheetData& data = Data();
    const int chosen = data.IsVehicle(m_nCar) ? data.geometry[size_t(m_nCar)].towedTrailer : -1;
    // Anything that is not another valid vehicle counts as no trailer, including a car that refers
    // to itself.
    m_Bind.trailer = data.IsVehicle(chosen) && chosen != m_nCar ? chosen : -1;
    m_pTrailers->Clear();
    // Each item carries its vehicle number as client data, with -1 for no trailer, because list
    // positions and vehicle numbers differ. With candidates 1 and 3, vehicle 3 stands at position
    // 2.
    m_pTrailers->Append(LoadAppString(kNoTrailerText), reinterpret_cast<void*>(intptr_t(-1)));
    // Position 0 is the entry for no trailer and stays selected if the coupled vehicle is not
    // among the candidates.
    int selection = 0;
    for (int v : data.TrailerCandidates(m_nCar)) {
        const int item = m_pTrailers->Append(BoxName(data, v), reinterpret_cast<void*>(intptr_t(v)));
        if (v == m_Bind.trailer) selection = item;
    }
    m_pTrailers->SetSelection(selection);
}

bool CPageTrailer::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == kTrailerCombo) {
        OnSelchangeTrailer();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == kKindCombo) {
        OnSelchangeStiffnessKind();
        return true;
    }
    return CVehiclePropertyPage::OnCommand(code, id, control);
}

void CPageTrailer::OnSelchangeTrailer()
{
    // Reads the edits while m_Bind.trailer still names the previous trailer, so they are not taken
    // for values of the new one. If an entry is refused, the list is rebuilt and thereby returns
    // to the old selection.
    if (!UpdateData(true)) {
        FillTrailerCombo();
        return;
    }
    const int sel = m_pTrailers->GetSelection();
    const int trailer = sel == wxNOT_FOUND ? -1 : int(reinterpret_cast<intptr_t>(m_pTrailers->GetClientData(sel)));
    Data().ChooseTrailer(m_nCar, trailer);
    // Taken back from the record instead of from the list, so the page follows what ChooseTrailer
    // really stored.
    m_Bind.trailer = Data().geometry[size_t(m_nCar)].towedTrailer;
    EnableControls();
    UpdateData(false);
    SetModified(true);
}

void CPageTrailer::OnSelchangeStiffnessKind()
{
    if (!UpdateData(true)) {
        // On a refused entry the list jumps back to the kind whose values are still on display.
        m_pKinds->SetSelection(m_Bind.kind);
        return;
    }
    // Without a selection wxChoice reports -1, which becomes kind 0 here.
    m_Bind.kind = std::max(m_pKinds->GetSelection(), 0);
    UpdateData(false);
}

void CPageTrailer::PostTranslateData(ui::DataExchange*)
{
    m_Bind.Post();
    // Reading this page can change a type as well, and in that case the geometry page has to count
    // as modified too.
    if (m_Bind.typeChanged) m_sheet.m_pGeometry->SetModified(true);
}

// The mark belongs to the trailer's coupling record and not to the towing car. Without a trailer
// there is no record and the result is null.
uint8_t* CPageTrailer::Mark()
{
    return Data().IsVehicle(m_Bind.trailer) ? &Data().coupling[size_t(m_Bind.trailer)].mark : nullptr;
}

void CPageTrailer::EnableControls()
{
    ApplyRules(CouplingRules(Data(), m_nCar, m_Bind.trailer));
}

bool CPageTrailer::OnKillActive()
{
    // The source is the trailer, not m_nCar, because couplings are stored under the trailer's
    // number. The check sits inside the callback, so without a trailer the call still runs but
    // copies nothing.
    const int source = m_Bind.trailer;
    return AssignToElements(kCouplingCaption, [this, source](int first, int last) {
        if (Data().IsVehicle(source)) Data().AssignCouplingRange(source, first, last);
    });
}
