#include "program/windows/app/AutomationSocket.h"

#include "platform/fw/Profile.h"
#include "platform/ui/Operation.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/automation/AutoHost.h"
#include "program/automation/AutoServer.h"
#include "program/app/DocDispatch.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/MainFrame.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/modalhook.h>

#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>

namespace {

using automation::AutoHost;
using automation::AutoServer;
using automation::ConnectionId;
using automation::Json;

// The automation row that shows the window to the user.
constexpr int32_t kShowWindowId = 3;
// Seconds a connection may wait silent before it is closed.
constexpr int32_t kDefaultIdleTimeout = 600;

// Counts the modal dialogs open now: their loops run only the DDE forms.
class ModalCounter : public wxModalDialogHook {
public:
    int Open() const { return m_open; }

private:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --m_open; }
    int m_open = 0;
};

// A click or a key in one of the program's windows: the user works in it.
class UserInputWatch : public wxEventFilter {
public:
    explicit UserInputWatch(bool& userControl) : m_userControl(userControl) { wxEvtHandler::AddFilter(this); }
    ~UserInputWatch() override { wxEvtHandler::RemoveFilter(this); }
    UserInputWatch(const UserInputWatch&) = delete;
    UserInputWatch& operator=(const UserInputWatch&) = delete;

private:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_KEY_DOWN)
            m_userControl = true;
        return Event_Skip;
    }
    bool& m_userControl;
};

struct AutomationSocket {
    automation::AutoTable table;
    std::unique_ptr<AutoHost> host;
    std::unique_ptr<AutoServer> server;
    // Posted calls that arrive after the socket closed find it gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    ModalCounter modal;
    bool forAutomation = false;
    // The window was shown to the user, or the program was not started for automation.
    bool userControl = true;
    std::unique_ptr<UserInputWatch> input;
};

std::unique_ptr<AutomationSocket> g_socket;

bool IsShowWindow(const automation::AutoTable& table, const Json& request)
{
    const automation::AutoRow* row = nullptr;
    if (request.contains("method") && request["method"].is_string())
        row = table.Find(request["method"].get<std::string>());
    else if (request.contains("dispid") && request["dispid"].is_number_integer())
        row = table.Find(static_cast<int32_t>(request["dispid"].get<int64_t>()));
    return row && row->dispid == kShowWindowId;
}

// Requests held back by an operation or a modal loop run when the loop is idle again.
void RunHeldRequests(wxIdleEvent& event)
{
    event.Skip();
    if (g_socket && g_socket->server->HasHeldRequests()) g_socket->server->RunPending();
}

AutoServer::Hooks MakeHooks(AutomationSocket& s)
{
    AutoServer::Hooks hooks;
    hooks.post = [alive = s.alive](std::function<void()> fn) {
        ui::Post([alive, fn = std::move(fn)] {
            if (*alive) fn();
        });
    };
    hooks.handle = [&s](ConnectionId connection, const Json& request) {
        Json reply = s.host->Handle(connection, request);
        if (!reply.contains("error") && IsShowWindow(s.table, request)) s.userControl = true;
        return reply;
    };
    hooks.mayRun = [&s](const Json& request, bool nested) {
        if (ui::IsOperationRunning()) return false;
        if (nested || s.modal.Open() > 0) return AutoHost::IsDdeForm(request);
        return true;
    };
    hooks.closed = [&s](ConnectionId connection) { s.host->Closed(connection); };
    hooks.lastClientGone = [&s] {
        if (!s.forAutomation || s.userControl) return;
        // As the frame's close box would: the project's own question comes first.
        ui::Post([alive = s.alive] {
            if (*alive && g_pMainFrame) g_pMainFrame->Close();
        });
    };
    return hooks;
}

} // namespace

void OpenAutomationSocket(CColvexApp& app, const std::string& socketPath)
{
    CloseAutomationSocket();
    auto s = std::make_unique<AutomationSocket>();
    s->table = automation::BuildDocumentTable([] {
        CColvexApp* running = AppIfAny();
        return running ? running->GetDocument() : nullptr;
    });
    s->host = std::make_unique<AutoHost>(
        s->table, []() -> const DdeServer* { return g_pMainFrame ? &g_pMainFrame->GetDdeServer() : nullptr; });
    s->forAutomation = app.IsAutomationStart();
    s->userControl = !s->forAutomation;
    AutoServer::Limits limits;
    const int32_t idle = fw::AppProfile().GetInt(L"OLE", L"IDLETIMEOUT", kDefaultIdleTimeout);
    limits.idleTimeout = std::chrono::seconds(idle > 0 ? idle : kDefaultIdleTimeout);
    s->server = std::make_unique<AutoServer>(MakeHooks(*s), limits);

    std::string why;
    std::filesystem::path path;
    if (!socketPath.empty()) {
        std::error_code ec;
        path = std::filesystem::absolute(socketPath, ec);
        if (ec) why = "no automation socket: " + ec.message();
    } else if (const std::optional<std::filesystem::path> folder = automation::SocketFolder(&why)) {
        path = automation::SocketPathFor(*folder, ::getpid());
    } else {
        why = "no automation socket: " + why;
    }
    if (path.empty() || !s->server->Start(path, &why)) {
        std::cerr << "colvex100: " << why << "; running without automation\n";
        return;
    }
    s->modal.Register();
    s->input = std::make_unique<UserInputWatch>(s->userControl);
    if (wxTheApp) wxTheApp->Bind(wxEVT_IDLE, RunHeldRequests);
    if (g_pMainFrame) {
        AutomationSocket* raw = s.get();
        g_pMainFrame->SetCloseHides([raw] {
            if (!raw->forAutomation || raw->server->ClientCount() == 0) return false;
            // Hidden, the window is no longer the user's: the last client ends the program.
            raw->userControl = false;
            return true;
        });
    }
    g_socket = std::move(s);
}

void CloseAutomationSocket()
{
    if (!g_socket) return;
    *g_socket->alive = false;
    if (wxTheApp) wxTheApp->Unbind(wxEVT_IDLE, RunHeldRequests);
    if (g_pMainFrame) g_pMainFrame->SetCloseHides(nullptr);
    g_socket->server->Stop();
    g_socket.reset();
}

std::filesystem::path AutomationSocketPath()
{
    return g_socket ? g_socket->server->Path() : std::filesystem::path();
}
