/*
 * Keeps one list of id ranges with handlers or updaters, searched from the newest entry back.
 * Attach binds a window's menu, tool and update events to it: a command is first checked with
 * Update and then goes to Route, which may hold it in m_deferred until RunDeferred.
 */
#include "platform/ui/CommandRouter.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Operation.h"

#include <wx/window.h>

#include <algorithm>

namespace ui {

CommandRouter& CommandRouter::Instance()
{
    static CommandRouter router;
    return router;
}

void CommandRouter::Add(int first, int last, Handler handler, const void* owner)
{
    m_entries.push_back({first, last, std::move(handler), nullptr, owner});
}

void CommandRouter::AddUpdate(int first, int last, Updater updater, const void* owner)
{
    m_entries.push_back({first, last, nullptr, std::move(updater), owner});
}

void CommandRouter::Remove(const void* owner)
{
    std::erase_if(m_entries, [owner](const Entry& e) { return e.owner == owner; });
}

bool CommandRouter::HasHandler(int id) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [id](const Entry& e) { return e.handler && e.first <= id && id <= e.last; });
}

std::vector<CommandRouter::HandledRange> CommandRouter::HandledRanges() const
{
    std::vector<HandledRange> ranges;
    for (const Entry& e : m_entries)
        if (e.handler) ranges.push_back({e.first, e.last, e.owner});
    return ranges;
}

bool CommandRouter::Route(int id)
{
    return Route(id, true);
}

bool CommandRouter::RouteNow(int id)
{
    return Route(id, false);
}

bool CommandRouter::Route(int id, bool holdDestroying)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->handler || id < it->first || id > it->last) continue;
        // Reached only when a handler exists for the id. A held command counts as taken, so the
        // caller does not pass its event on.
        if (holdDestroying && IsOperationRunning() && IsDestroyingCommand(id)) {
            m_deferred.push_back(id);
            return true;
        }
        // A copy: the handler may add or remove handlers.
        const Handler handler = it->handler;
        handler(id);
        return true;
    }
    return false;
}

bool CommandRouter::Update(int id, CommandState& state) const
{
    // Asked for every shown tool and item on every idle round: the range is
    // compared first, over plain pointers, so that a build without
    // optimisation does not crawl.
    const Entry* const first = m_entries.data();
    for (const Entry* e = first + m_entries.size(); e != first;) {
        // Walks from the end, so the latest updater wins, as in Route. The updater is called in
        // place, not copied, so it must not add or remove entries.
        --e;
        if (id < e->first || id > e->last || !e->updater) continue;
        e->updater(id, state);
        return true;
    }
    return false;
}

void CommandRouter::RunDeferred()
{
    std::vector<int> deferred;
    // Emptied before routing: a command that has to wait again goes into the fresh list, not the
    // one being walked.
    deferred.swap(m_deferred);
    for (const int id : deferred) Route(id);
}

void CommandRouter::Attach(wxWindow* window)
{
    auto command = [this](wxCommandEvent& e) {
        const int id = FromWindowId(e.GetId());
        // A disabled command does nothing, also when its accelerator is pressed.
        CommandState state;
        // With no updater for the id, state keeps its default of enabled and the command goes
        // ahead.
        if (Update(id, state) && !state.enabled) return;
        if (!Route(id)) e.Skip();
    };
    window->Bind(wxEVT_MENU, command);
    window->Bind(wxEVT_TOOL, command);
    window->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        CommandState state;
        if (!Update(FromWindowId(e.GetId()), state)) {
            // No rule covers this id, so other handlers of the event may still set the control's
            // state.
            e.Skip();
            return;
        }
        e.Enable(state.enabled);
        if (e.IsCheckable()) e.Check(state.checked);
    });
}

} // namespace ui
