#pragma once
// What the program answers on its automation socket: the dispatch table's
// methods, its description, and the DDE forms, which reach the main frame's
// conversation. A DDE conversation belongs to one connection and ends with it.
#include "program/automation/AutoServer.h"
#include "program/automation/AutoTable.h"

#include <functional>
#include <set>

class DdeServer;

namespace automation {

class AutoHost {
public:
    // dde gives the frame's side of the conversation; null while there is none.
    AutoHost(const AutoTable& table, std::function<const DdeServer*()> dde);

    // One request of a connection (the server's handle hook). Nobody at the
    // window answers for a client: a message the request raises is not shown,
    // its text becomes the error reply, and a question is answered as declined.
    Json Handle(ConnectionId connection, const Json& request);
    // The connection ended: its conversation is terminated.
    void Closed(ConnectionId connection) { m_conversations.erase(connection); }

    // "$dde.initiate", "$dde.execute", "$dde.request", "$dde.terminate": the
    // only requests that run inside a modal loop.
    static bool IsDdeForm(const Json& request);

private:
    Json Run(ConnectionId connection, const Json& request);
    Json HandleDde(ConnectionId connection, const std::string& form, const Json& request);

    const AutoTable& m_table;
    std::function<const DdeServer*()> m_dde;
    std::set<ConnectionId> m_conversations;
};

} // namespace automation
