/*
 * Two small dialogs that ask for a number of elements or for a range of them, using drop-down
 * lists of consecutive numbers. The members hold list indices while a dialog is open, and
 * UpdateData moves them to and from the lists. Lists are therefore filled before UpdateData(false)
 * selects an entry.
 */
#include "program/windows/planview/ui/DlgMaba.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxSizer* Buttons(wxWindow* dialog)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 4);
    row->Add(new wxButton(dialog, wxID_CANCEL, "Abbrechen"), 0, wxALL, 4);
    return row;
}

wxChoice* List(wxWindow* dialog, int id)
{
    return new wxChoice(dialog, ui::ToWindowId(id), wxDefaultPosition, wxSize(80, -1));
}

// The numbers first..last as "%d".
void FillNumbers(wxWindow* dialog, int id, int first, int last)
{
    auto* list = ui::FindControlAs<wxChoice>(dialog, id);
    if (!list) return;
    list->Clear();
    // If last is below first, the list stays empty.
    for (int n = first; n <= last; ++n) list->Append(std::to_string(n));
}

} // namespace

CDlgMabaCount::CDlgMabaCount(wxWindow* parent) : ui::Dialog(parent, "MABA", wxDEFAULT_DIALOG_STYLE)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Elementzahl:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(List(this, IDC_MABA_COUNT), 0, wxALL, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALL, 4);
    column->Add(Buttons(this), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CDlgMabaCount::OnInitDialog()
{
    // m_nLimit has to be set before the dialog runs, as the list is built only here.
    FillNumbers(this, IDC_MABA_COUNT, 1, m_nLimit);
    UpdateData(false);
    return 1;
}

void CDlgMabaCount::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_MABA_COUNT, m_nChoice);
}

CDlgMabaFromTo::CDlgMabaFromTo(wxWindow* parent) : ui::Dialog(parent, "MABA", wxDEFAULT_DIALOG_STYLE)
{
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Anfangselement:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(List(this, IDC_MABA_FROM), 0);
    grid->Add(new wxStaticText(this, wxID_ANY, "Endelement:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(List(this, IDC_MABA_TO), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 10);
    column->Add(Buttons(this), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
}

int CDlgMabaFromTo::OnInitDialog()
{
    // Entry i stands for element number m_nBase + 1 + i, so the list starts at the element the
    // input was made on.
    FillNumbers(this, IDC_MABA_FROM, m_nBase + 1, g_nCars);
    FillEndList();
    UpdateData(false);
    return 1;
}

void CDlgMabaFromTo::FillEndList()
{
    // The old end index would mean another element in the rebuilt list, so it is reset.
    m_nTo = 0;
    auto* from = ui::FindControlAs<wxChoice>(this, IDC_MABA_FROM);
    // During initialisation the first list has no selection yet, and m_nFrom is used instead. With
    // m_nBase 2 and index 1 the end list starts at 4, the chosen first element.
    const int index = from && from->GetSelection() != wxNOT_FOUND ? from->GetSelection() : m_nFrom;
    FillNumbers(this, IDC_MABA_TO, index + m_nBase + 1, g_nCars);
}

void CDlgMabaFromTo::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_MABA_TO, m_nTo);
    ui::DDX_CBIndex(pDX, IDC_MABA_FROM, m_nFrom);
}

bool CDlgMabaFromTo::OnCommand(int code, int id, wxWindow* control)
{
    if (id != IDC_MABA_FROM || code != ui::CBN_SELCHANGE) return ui::Dialog::OnCommand(code, id, control);
    // The new first choice is read before the end list is rebuilt; the second exchange then
    // selects the end entry reset to 0.
    UpdateData(true);
    FillEndList();
    UpdateData(false);
    return true;
}

void CDlgMabaFromTo::OnOK()
{
    if (!UpdateData(true)) return;
    EndDialog(ui::IDOK);
    // Turns list indices into zero-based elements. m_nFrom must come first, because the end index
    // counts from it: with base 2, from 1 and to 2 the results are 3 and 5, shown in the lists as
    // 4 and 6.
    m_nFrom = m_nBase + m_nFrom;
    m_nTo = m_nTo + m_nFrom;
}

bool AskMabaLoadCount(wxWindow* parent, int max, int& count)
{
    CDlgMabaCount dialog(parent);
    dialog.m_nLimit = max;
    if (ui::RunModal(dialog) != wxID_OK) return false;
    // The index is passed on, not the number shown: choosing "3" gives 2. Cancel leaves count
    // untouched.
    count = dialog.m_nChoice;
    return true;
}
