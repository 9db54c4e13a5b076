/*
 * Converts RUROV3 values between the record's units and the display units as they pass through the
 * edits, and builds the pages' label and edit rows. It also finds the sheet that a page belongs
 * to.
 */
#include "program/windows/collision/Rurov3PageSupport.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Notify.h"
#include "program/windows/collision/Rurov3Sheet.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"

#include <wx/cshelp.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

void DDX_Rurov3(ui::DataExchange* pDX, int id, Rurov3Quantity q, double& value)
{
    const Rurov3UnitFactors units = Rurov3UnitFactors::Current();
    if (pDX->m_bSaveAndValidate) {
        double shown = 0;
        DDX_Double(pDX, id, shown);
        value = Rurov3Taken(q, shown, units);
        return;
    }
    // Showing can change value too: Rurov3Exchange takes it by reference and sets it to what the
    // rounded text reads back as. A later read of the untouched edit therefore gives the same
    // number.
    double shown = Rurov3Exchange(q, value, units);
    DDX_Double(pDX, id, shown, Rurov3DisplayOf(q, units).decimals);
}

wxWindow* AddRurov3Edit(wxWindow* page, wxSizer* sizer, int id, bool readOnly)
{
    wxTextCtrl* edit =
        readOnly
            ? new wxTextCtrl(page, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1), wxTE_READONLY)
            : new KZVLib::CKZVNumEdit(page, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(80, -1));
    sizer->Add(edit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return edit;
}

void AddRurov3Label(wxWindow* page, wxSizer* sizer, const wxString& text, int id)
{
    sizer->Add(new wxStaticText(page, id < 0 ? wxID_ANY : ui::ToWindowId(id), text), 0, wxALL | wxALIGN_CENTER_VERTICAL,
               2);
}

CRurov3Sheet* Rurov3SheetOf(wxWindow* page)
{
    // The search climbs through all parents, because a page's direct parent is the sheet's book
    // control and not the sheet itself.
    for (wxWindow* w = page; w; w = w->GetParent())
        if (auto* sheet = dynamic_cast<CRurov3Sheet*>(w)) return sheet;
    return nullptr;
}
