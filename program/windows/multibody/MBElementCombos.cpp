/*
 * Fills, searches and reads combo boxes whose entries carry a 32-bit number, stored directly in
 * the client data pointer rather than in allocated memory.
 */
#include "program/windows/multibody/MBElementCombos.h"

#include <wx/ctrlsub.h>
#include <wx/window.h>

#include <cstdint>

namespace {

wxItemContainer* Box(wxWindow* combo)
{
    // Null for a null window or one that holds no entries; each caller then returns without
    // effect.
    return dynamic_cast<wxItemContainer*>(combo);
}

int32_t DataOf(wxItemContainer& box, unsigned i)
{
    // A box without untyped client data reads as -1 for each entry.
    return box.HasClientUntypedData() ? int32_t(reinterpret_cast<intptr_t>(box.GetClientData(i))) : -1;
}

} // namespace

void MBFillCombo(wxWindow* combo, const std::vector<MBListEntry>& entries)
{
    wxItemContainer* box = Box(combo);
    if (!box) return;
    box->Clear();
    for (const MBListEntry& e : entries)
        box->Append(wxString(e.text), reinterpret_cast<void*>(static_cast<intptr_t>(e.data)));
}

bool MBSelectComboData(wxWindow* combo, int32_t data)
{
    wxItemContainer* box = Box(combo);
    if (!box) return false;
    // With duplicate data the first entry wins.
    for (unsigned i = 0; i < box->GetCount(); ++i)
        if (DataOf(*box, i) == data) {
            box->SetSelection(int(i));
            return true;
        }
    return false;
}

int32_t MBSelectedComboData(wxWindow* combo, int32_t fallback)
{
    wxItemContainer* box = Box(combo);
    if (!box) return fallback;
    const int i = box->GetSelection();
    // wxWidgets reports no selection as -1, which must not reach the unsigned index.
    if (i < 0 || unsigned(i) >= box->GetCount()) return fallback;
    return DataOf(*box, unsigned(i));
}

std::vector<MBListEntry> MBComboEntries(wxWindow* combo)
{
    std::vector<MBListEntry> entries;
    if (wxItemContainer* box = Box(combo))
        for (unsigned i = 0; i < box->GetCount(); ++i)
            entries.push_back({box->GetString(i).ToStdWstring(), DataOf(*box, i)});
    return entries;
}
