/*
 * Supplies the behaviour of a dialog without controls and the access to the link in use. Queries
 * answer with zero, null, false or nothing, and changes to controls are ignored, while the
 * exchange calls still record the id they were given. TheDDXWindowLink chooses between an
 * installed link and this fallback on each call.
 */
#include "tavlin/DDXWindowLink.h"

#include "platform/ui/DataExchange.h"

namespace Tavlin {

namespace {

// What preparing a control records when the dialog has none.
void Record(ui::DataExchange* pDX, int id, bool edit)
{
    pDX->m_idLastControl = id;
    pDX->m_bEditLastControl = edit;
}

} // namespace

int DDXWindowLink::EnableItem(wxWindow*, int, int)
{
    return 0;
}

int DDXWindowLink::ShowItem(wxWindow*, int, int)
{
    return 0;
}

// With this and the empty setter below, a DDXLockout saves null and restores it without effect.
wxWindow* DDXWindowLink::LockoutWindow() const
{
    return nullptr;
}

void DDXWindowLink::SetLockoutWindow(wxWindow*) {}

int DDXWindowLink::ControlId(const wxWindow*) const
{
    return 0;
}

wxWindow* DDXWindowLink::PrepareEditCtrl(ui::DataExchange* pDX, int id)
{
    Record(pDX, id, true);
    return nullptr;
}

// Declared noreturn, so it must throw even though there is no control to focus; an override must
// not return either.
void DDXWindowLink::Fail(ui::DataExchange*)
{
    throw ui::UserException{};
}

wxTextEntry* DDXWindowLink::TextEntryOf(wxWindow*) const
{
    return nullptr;
}

void DDXWindowLink::WatchComboEdits(wxWindow*, std::function<void()>) {}

bool DDXWindowLink::IsShown(const wxWindow*) const
{
    return false;
}

void DDXWindowLink::SetFocus(wxWindow*) {}

std::wstring DDXWindowLink::GetText(const wxTextEntry*) const
{
    return std::wstring();
}

void DDXWindowLink::SetText(wxTextEntry*, const std::wstring&) {}

void DDXWindowLink::SelectAll(wxTextEntry*) {}

void DDXWindowLink::SetSelection(wxTextEntry*, long, long) {}

void DDXWindowLink::SetEditable(wxTextEntry*, bool) {}

// The value is left untouched, so the caller keeps what it had; the three exchanges below do the
// same.
void DDXWindowLink::ExchangeCheck(ui::DataExchange* pDX, int id, int&)
{
    Record(pDX, id, false);
}

void DDXWindowLink::ExchangeRadio(ui::DataExchange* pDX, int id, int&)
{
    Record(pDX, id, false);
}

void DDXWindowLink::ExchangeCBIndex(ui::DataExchange* pDX, int id, int&)
{
    Record(pDX, id, false);
}

void DDXWindowLink::ExchangeLBIndex(ui::DataExchange* pDX, int id, int&)
{
    Record(pDX, id, false);
}

// No value differs from an empty vector, which would mean a box with data but no entries.
std::optional<std::vector<intptr_t>> DDXWindowLink::ItemData(wxWindow*, int) const
{
    return std::nullopt;
}

void DDXWindowLink::SetSpin(ui::DataExchange* pDX, int spinId, int, int, int)
{
    Record(pDX, spinId, false);
}

std::optional<bool> DDXWindowLink::TextModified(const wxWindow*) const
{
    return std::nullopt;
}

void DDXWindowLink::SetTextModified(wxWindow*, bool) {}

namespace {

// Returns a reference to the pointer, so that SetDDXWindowLink can assign through it.
DDXWindowLink*& InstalledLink()
{
    static DDXWindowLink* link = nullptr;
    return link;
}

} // namespace

// The installed link is looked up at each call, so a reference kept by a caller does not follow a
// later change.
DDXWindowLink& TheDDXWindowLink()
{
    static DDXWindowLink withoutWindows;
    DDXWindowLink* link = InstalledLink();
    return link ? *link : withoutWindows;
}

// An installed link must outlive its use here; pass null before destroying it.
void SetDDXWindowLink(DDXWindowLink* link)
{
    InstalledLink() = link;
}

} // namespace Tavlin
