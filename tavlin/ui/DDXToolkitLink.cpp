/*
 * Connects the bindings to real wxWidgets windows by implementing their link interface with
 * toolkit calls. Windows are found by dialog and id, and dynamic casts then decide what a window
 * can do, so an unsuitable one yields a null, an empty optional or no action. One link object
 * serves the whole process; it is installed during static initialisation, and a further install
 * call sets the same object again.
 */
#include "tavlin/ui/DDXToolkitLink.h"

#include "tavlin/DDXWindowLink.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"

#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace Tavlin {

namespace {

// The bindings' controls are the toolkit's windows.
class ToolkitLink final : public DDXWindowLink {
public:
    int EnableItem(wxWindow* dialog, int id, int enable) override
    {
        wxWindow* w = ui::FindControl(dialog, id);
        if (!w) return 0;
        // Read before the change, because the caller gets the previous state. A result of 0 means
        // either disabled before or no such control.
        const int before = w->IsEnabled() ? 1 : 0;
        w->Enable(enable != 0);
        return before;
    }

    int ShowItem(wxWindow* dialog, int id, int show) override
    {
        wxWindow* w = ui::FindControl(dialog, id);
        if (!w) return 0;
        const int before = w->IsShown() ? 1 : 0;
        w->Show(show != 0);
        return before;
    }

    wxWindow* LockoutWindow() const override { return ui::GetLockoutNotifyWindow(); }
    void SetLockoutWindow(wxWindow* window) override { ui::SetLockoutNotifyWindow(window); }
    int ControlId(const wxWindow* control) const override { return ui::ControlId(control); }

    wxWindow* PrepareEditCtrl(ui::DataExchange* pDX, int id) override { return pDX->PrepareEditCtrl(id); }
    [[noreturn]] void Fail(ui::DataExchange* pDX) override { pDX->Fail(); }

    // A cast sideways: wxTextEntry is no base of wxWindow but a second base of the text controls,
    // so other windows give null.
    wxTextEntry* TextEntryOf(wxWindow* window) const override { return dynamic_cast<wxTextEntry*>(window); }

    void WatchComboEdits(wxWindow* window, std::function<void()> edited) override
    {
        if (auto* combo = dynamic_cast<wxComboBox*>(window))
            combo->Bind(wxEVT_TEXT, [edited = std::move(edited)](wxCommandEvent& e) {
                // Without Skip the event would end here and other handlers of the text change
                // would not see it.
                e.Skip();
                edited();
            });
    }

    bool IsShown(const wxWindow* window) const override { return window->IsShown(); }
    void SetFocus(wxWindow* window) override { window->SetFocus(); }
    std::wstring GetText(const wxTextEntry* entry) const override { return entry->GetValue().ToStdWstring(); }
    // SetValue sends wxEVT_TEXT as typing does, so on a watched combo box it also runs the edited
    // callback.
    void SetText(wxTextEntry* entry, const std::wstring& text) override { entry->SetValue(text); }
    void SelectAll(wxTextEntry* entry) override { entry->SelectAll(); }
    void SetSelection(wxTextEntry* entry, long start, long end) override { entry->SetSelection(start, end); }
    void SetEditable(wxTextEntry* entry, bool editable) override { entry->SetEditable(editable); }

    void ExchangeCheck(ui::DataExchange* pDX, int id, int& value) override { ui::DDX_Check(pDX, id, value); }
    void ExchangeRadio(ui::DataExchange* pDX, int id, int& value) override { ui::DDX_Radio(pDX, id, value); }
    void ExchangeCBIndex(ui::DataExchange* pDX, int id, int& index) override { ui::DDX_CBIndex(pDX, id, index); }
    void ExchangeLBIndex(ui::DataExchange* pDX, int id, int& index) override { ui::DDX_LBIndex(pDX, id, index); }

    std::optional<std::vector<intptr_t>> ItemData(wxWindow* dialog, int id) const override
    {
        auto* box = dynamic_cast<wxItemContainer*>(ui::FindControl(dialog, id));
        // GetClientData may be asked only for untyped data, so a list with client objects or with
        // no data counts as having none.
        if (!box || !box->HasClientUntypedData()) return std::nullopt;
        std::vector<intptr_t> data(box->GetCount());
        for (unsigned i = 0; i < box->GetCount(); ++i) data[i] = reinterpret_cast<intptr_t>(box->GetClientData(i));
        return data;
    }

    void SetSpin(ui::DataExchange* pDX, int spinId, int minimum, int maximum, int position) override
    {
        auto* spin = dynamic_cast<wxSpinButton*>(pDX->PrepareCtrl(spinId));
        if (!spin) return;
        // The range comes first, so that the position is set against the new limits and not the
        // old ones.
        spin->SetRange(minimum, maximum);
        spin->SetValue(position);
    }

    std::optional<bool> TextModified(const wxWindow* window) const override
    {
        if (auto* edit = dynamic_cast<const wxTextCtrl*>(window)) return edit->IsModified();
        // No answer, as distinct from unmodified: a combo box, for one, is not a wxTextCtrl and
        // has no such flag here.
        return std::nullopt;
    }

    void SetTextModified(wxWindow* window, bool modified) override
    {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
            if (modified)
                edit->MarkDirty();
            else
                edit->DiscardEdits();
        }
    }
};

// Every binding of a program that loads the window library talks to its
// windows, the window tests' too.
[[maybe_unused]] const bool kLinked = (InstallDDXToolkitLink(), true);

} // namespace

void InstallDDXToolkitLink()
{
    // Never freed: bindings may still be torn down at exit.
    static ToolkitLink* const link = new ToolkitLink;
    // Runs on each call, though the static above is created once.
    SetDDXWindowLink(link);
}

} // namespace Tavlin
