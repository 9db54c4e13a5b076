/*
 * Builds menus from the entry tree of a resource module in two forms: a wxMenu filled in place,
 * and a command bar put first among a window's bars. Both look the entries up by number before
 * touching the target, so an unknown number leaves the existing menu as it was. Pop-ups are
 * handled by recursion, and each text is split into label and prompt on the way. FindMenuBar finds
 * the bar again by the id that CreateMenuBar gave it.
 */
#include "kzvlib/KZVResourceHandler.h"

#include "platform/ui/CommandBars.h"
#include "platform/ui/MenuItems.h"

#include <wx/menu.h>

#include <algorithm>
#include <tuple>
#include <utility>

namespace KZVLib {

namespace {

// A menu text may end with a line break and the item's status-bar text.
std::pair<std::wstring, std::wstring> SplitPrompt(const std::wstring& text)
{
    // Only the first break splits: "Open\nOpens a file" gives "Open" and "Opens a file", and a
    // later break stays in the prompt.
    const size_t brk = text.find(L'\n');
    if (brk == std::wstring::npos) return {text, std::wstring()};
    return {text.substr(0, brk), text.substr(brk + 1)};
}

void FillMenu(wxMenu& menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        const auto [label, prompt] = SplitPrompt(e.text);
        switch (e.kind) {
        case MenuEntry::Kind::Separator: menu.AppendSeparator(); break;
        case MenuEntry::Kind::Popup: {
            // The parent menu owns the submenu once it is appended and deletes it.
            auto* sub = new wxMenu;
            FillMenu(*sub, e.entries);
            menu.AppendSubMenu(sub, label, prompt);
            break;
        }
        case MenuEntry::Kind::Command: ui::AppendMenuCommand(menu, static_cast<int>(e.command), label, prompt); break;
        }
    }
}

// A separator line becomes the group start of the control after it: the bars
// hold no separators of their own.
void AddControls(std::vector<ui::CommandBarControl>& controls, const std::vector<MenuEntry>& entries, int& nextPopupId)
{
    bool group = false;
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::Separator) {
            // A separator before the first control starts no group, several in a row count as one,
            // and one at the end is dropped.
            group = !controls.empty();
            continue;
        }
        ui::CommandBarControl c;
        std::tie(c.caption, c.tooltip) = SplitPrompt(e.text);
        c.beginGroup = std::exchange(group, false);
        if (e.kind == MenuEntry::Kind::Popup) {
            // A pop-up opens by its own number: each needs a different one.
            c.type = ui::BarControlType::Popup;
            // The counter goes by reference through the recursion: if this pop-up takes n, the
            // first pop-up inside it takes n + 1.
            c.id = nextPopupId++;
            AddControls(c.controls, e.entries, nextPopupId);
        } else {
            c.id = static_cast<int>(e.command);
        }
        controls.push_back(std::move(c));
    }
}

} // namespace

int KZVResourceHandler::LoadMenuW(uint32_t number, wxMenu& menu) const
{
    const ResourceModule& module =
        m_hLangResource ? static_cast<const ResourceModule&>(*m_hLangResource) : BuiltinStrings();
    std::vector<MenuEntry> entries;
    if (!module.FindMenu(number, entries)) return 0;
    while (menu.GetMenuItemCount() > 0) menu.Destroy(menu.FindItemByPosition(0));
    FillMenu(menu, entries);
    return 1;
}

ui::CommandBar* KZVResourceHandler::CreateMenuBar(ui::CommandBars* bars, uint32_t title, uint32_t menu) const
{
    if (!bars) return nullptr;
    // The bars take their menu from the framework's current module.
    const ManageResourceHandle scope(GetLangResourceHandle());
    const ResourceHandle current = GetCurrentResourceModule();
    const ResourceModule& module = current ? *current : BuiltinStrings();
    std::vector<MenuEntry> entries;
    if (!module.FindMenu(menu, entries)) return nullptr;

    ui::CommandBar bar;
    bar.barId = kMenuBarId;
    bar.title = LoadStringW(title);
    int popupId = kFirstMenuPopupId;
    AddControls(bar.controls, entries, popupId);

    std::vector<ui::CommandBar>& list = bars->Bars();
    // A second call replaces the earlier menu bar instead of adding another with the same id.
    std::erase_if(list, [](const ui::CommandBar& b) { return b.barId == kMenuBarId; });
    list.insert(list.begin(), std::move(bar));
    bars->RecalcLayout();
    // Points into the vector, so adding or removing bars later can invalidate it.
    return &list.front();
}

ui::CommandBar* FindMenuBar(ui::CommandBars& bars)
{
    for (ui::CommandBar& bar : bars.Bars())
        if (bar.barId == kMenuBarId) return &bar;
    return nullptr;
}

} // namespace KZVLib
