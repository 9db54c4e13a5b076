#pragma once
// The commands of the main window's menus: every item that is neither a
// separator nor the opener of a sub-menu, in the order the menus show them.
#include <wx/menu.h>

#include <vector>

inline void CollectCommandItems(wxMenu* menu, std::vector<wxMenuItem*>& items)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (item->GetSubMenu())
            CollectCommandItems(item->GetSubMenu(), items);
        else
            items.push_back(item);
    }
}

inline std::vector<wxMenuItem*> CommandItems(wxMenuBar* bar)
{
    std::vector<wxMenuItem*> items;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) CollectCommandItems(bar->GetMenu(m), items);
    return items;
}
