#pragma once
// One router carries the numeric command ids of menus, tool bars and
// accelerators to their handlers, whichever window the command came from.
#include <functional>
#include <map>
#include <vector>

class wxWindow;

namespace ui {

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class CommandRouter {
public:
    using Handler = std::function<void(int id)>;
    using Updater = std::function<void(int id, CommandState& state)>;

    static CommandRouter& Instance();

    // Handlers of one owner are removed together; a later handler of an id
    // takes precedence over an earlier one.
    void Add(int first, int last, Handler handler, const void* owner = nullptr);
    void Add(int id, Handler handler, const void* owner = nullptr) { Add(id, id, std::move(handler), owner); }
    void AddUpdate(int first, int last, Updater updater, const void* owner = nullptr);
    void Remove(const void* owner);

    // True when a handler took the command. A destroying command that comes
    // while an operation runs is kept and routed when the operation returns.
    bool Route(int id);
    // Carried out at once even while an operation runs: the operation's own
    // commands.
    bool RouteNow(int id);
    bool Update(int id, CommandState& state) const;
    bool HasHandler(int id) const;

    // The id ranges that have a handler, each with its owner, in the order
    // they were added: what the windows of the program carry out.
    struct HandledRange {
        int first, last;
        const void* owner;
    };
    std::vector<HandledRange> HandledRanges() const;

    // The window's menu and tool commands go through the router; one whose
    // update rule disables it is not carried out.
    void Attach(wxWindow* window);

    // Called when the last operation returns.
    void RunDeferred();
    size_t DeferredCount() const { return m_deferred.size(); }

private:
    bool Route(int id, bool holdDestroying);

    struct Entry {
        int first, last;
        Handler handler;
        Updater updater;
        const void* owner;
    };
    std::vector<Entry> m_entries;
    std::vector<int> m_deferred;
};

} // namespace ui
