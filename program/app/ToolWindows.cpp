/*
 * Keeps the open tool windows in one list per slot, oldest first, without owning them. A
 * registration object adds its window when built and removes it when destroyed, both through
 * ToolWindows(), which picks the application's table or a static one.
 */
#include "program/app/ToolWindows.h"

#include "program/app/ColvexApp.h"

#include <algorithm>

void ToolWindowTable::Add(ToolSlot slot, ToolWindow* window)
{
    auto& windows = At(slot);
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
}

void ToolWindowTable::Remove(ToolSlot slot, ToolWindow* window)
{
    auto& windows = At(slot);
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

ToolWindow* ToolWindowTable::Get(ToolSlot slot) const
{
    const auto& windows = At(slot);
    return windows.empty() ? nullptr : windows.front();
}

std::vector<ToolWindow*> ToolWindowTable::All(ToolSlot slot) const
{
    return At(slot);
}

bool ToolWindowTable::IsShown(ToolSlot slot) const
{
    // Looks at the slot's first window only.
    const ToolWindow* window = Get(slot);
    return window && window->IsOpen() && window->IsVisible();
}

ToolWindowTable& ToolWindows()
{
    if (CColvexApp* app = AppIfAny()) return app->m_ToolWindows;
    static ToolWindowTable none;
    return none;
}

// The table may change owners while a window lives (tests make several
// application objects); removal goes to whichever table is current.
ToolWindowRegistration::ToolWindowRegistration(ToolSlot slot, ToolWindow* window) : m_slot(slot), m_window(window)
{
    ToolWindows().Add(slot, window);
}

// The pointer is only compared, never followed, so this works while the window itself is being
// destroyed.
ToolWindowRegistration::~ToolWindowRegistration()
{
    ToolWindows().Remove(m_slot, m_window);
}
