/*
 * Counts nested operations; the outermost installs an event filter that vetoes closes and
 * remembers their windows. When the last one ends, the filter goes, the closes are repeated from
 * the event loop and the router's deferred commands run. The state is global and unlocked, so
 * scopes belong on the GUI thread.
 */
#include "platform/ui/Operation.h"

#include "platform/ui/CommandRouter.h"
#include "platform/ui/UiApp.h"

#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace ui {

namespace {

// Holds back closes of windows other than the operation's own.
class CloseFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_CLOSE_WINDOW) return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!window || std::find(own.begin(), own.end(), window) != own.end()) return Event_Skip;
        auto& close = static_cast<wxCloseEvent&>(event);
        // A close that cannot be vetoed goes ahead regardless, so holding it back would achieve
        // nothing.
        if (!close.CanVeto()) return Event_Skip;
        close.Veto();
        held.emplace_back(window);
        return Event_Processed;
    }

    std::vector<wxWindow*> own;
    // Weak, because a window may be destroyed before the operation ends; its close is then
    // dropped.
    std::vector<wxWeakRef<wxWindow>> held;
};

int g_depth = 0;
std::unique_ptr<CloseFilter> g_filter;
// A local static exists on first use, so commands can be registered during static initialisation.
std::set<int>& DestroyingCommands()
{
    static std::set<int> ids;
    return ids;
}

} // namespace

OperationScope::OperationScope(wxWindow* ownWindow) : m_ownWindow(ownWindow)
{
    if (g_depth++ == 0 && wxTheApp) {
        g_filter = std::make_unique<CloseFilter>();
        wxEvtHandler::AddFilter(g_filter.get());
    }
    if (g_filter && ownWindow) g_filter->own.push_back(ownWindow);
}

OperationScope::~OperationScope()
{
    // Done at every depth: once its own scope ends, the window's close is held like others while
    // outer operations run.
    if (g_filter && m_ownWindow) std::erase(g_filter->own, m_ownWindow);
    if (--g_depth > 0) return;
    std::vector<wxWeakRef<wxWindow>> held;
    if (g_filter) {
        // The filter must be gone before the closes are repeated, or it would veto them again.
        wxEvtHandler::RemoveFilter(g_filter.get());
        held.swap(g_filter->held);
        g_filter.reset();
    }
    // Carried out after the operation's own code has returned to the loop.
    if (!held.empty() && wxTheApp) {
        Post([held] {
            for (const auto& w : held)
                if (wxWindow* window = w.get()) window->Close();
        });
    }
    if (CommandRouter::Instance().DeferredCount() && wxTheApp)
        Post([] { CommandRouter::Instance().RunDeferred(); });
    else
        CommandRouter::Instance().RunDeferred();
}

bool IsOperationRunning()
{
    return g_depth > 0;
}

void RegisterDestroyingCommand(int id)
{
    DestroyingCommands().insert(id);
}

bool IsDestroyingCommand(int id)
{
    return DestroyingCommands().count(id) != 0;
}

} // namespace ui
