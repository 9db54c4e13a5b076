/*
 * Passes file drags and drops from the toolkit to the plan view. The hook attaches a
 * PlanViewDropTarget to the current view's window, and the target then asks that window's view for
 * the effect at each point and hands it the dropped paths.
 */
#include "program/windows/planview/ui/PlanViewDropTarget.h"

#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"

#include <string>
#include <vector>

wxDragResult PlanViewDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult def)
{
    // A drag the toolkit already refuses stays refused, and the view is not asked.
    if (def == wxDragNone || def == wxDragError || def == wxDragCancel) return def;
    return m_window.View().OnDragOver(POINT{x, y}) == ViewDropEffect::Link ? wxDragLink : wxDragCopy;
}

bool PlanViewDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files)
{
    std::vector<std::wstring> paths;
    paths.reserve(files.size());
    for (const wxString& file : files) paths.push_back(file.ToStdWstring());
    return m_window.View().OnDrop(paths, POINT{x, y});
}

void RegisterPlanViewDropTarget(CColvexViewWnd& window)
{
    // The window deletes a target it already has, so registering again replaces the old one.
    window.SetDropTarget(new PlanViewDropTarget(window));
}

void InstallPlanViewDropTarget()
{
    ThePlanViewHooks().registerDropTarget = [] {
        CColvexView* view = ThePlanView();
        if (auto* window = view ? dynamic_cast<CColvexViewWnd*>(view->Window()) : nullptr)
            RegisterPlanViewDropTarget(*window);
    };
}
