/*
 * Runs optimiser trials in a process of its own, driven by messages on a socket. A setup message
 * names a folder from which settings, session and project are read; the first one also starts the
 * program, and later ones reuse it. Job messages then run one trial each on the shared g_Optimizer
 * and send back its error. A refused setup is answered and the loop goes on, while an undecodable
 * message or a failed send ends it.
 */
#include "program/windows/planview/OptimizerWorker.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/app/OptimizerWorkerProtocol.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/RurovForwards.h"
#include "program/windows/planview/PlanViewTrialHost.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/SimHelpers.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace {

namespace ow = optimizer_worker;

// The one receive buffer has this size, 65536 bytes, so a message must fit into it whole.
constexpr size_t kMaxMessage = 64 * 1024;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Nobody is there to read a message or press a button: each box gives its
// default answer, as it does in a program without windows, and says nothing.
class QuietMessages : public fw::MessageService {
public:
    int Show(const fw::MessageRecord& message) override { return fw::DefaultButton(message.type); }
    bool PromptText(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }
};

class Worker {
public:
    explicit Worker(int fd) : m_fd(fd)
    {
        // Both services must be in place before Setup creates the program, which then starts with
        // the settings in memory and the silent message boxes.
        fw::SetAppProfile(&m_settings);
        fw::SetMessageService(&m_messages);
    }
    ~Worker()
    {
        // Members are destroyed only after this body, so the view host and the program are reset
        // here, in that order, while the settings and message service are still installed.
        m_host.reset();
        m_app.reset();
        fw::SetMessageService(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // False when the worker has to end.
    bool Handle(std::string_view message)
    {
        const auto kind = ow::KindOf(message);
        if (kind == ow::MessageKind::Setup) return Setup(message);
        if (kind == ow::MessageKind::Job) return Job(message);
        return false;
    }

private:
    bool Setup(std::string_view message)
    {
        const auto folder = ow::DecodeSetup(message);
        if (!folder) return false;
        const std::filesystem::path dir(*folder);
        const auto settings = ReadWholeFile(dir / ow::kSettingsFile);
        const auto session = ReadWholeFile(dir / ow::kSessionFile);
        if (!settings || !session) return Refuse("the search folder cannot be read");
        if (!m_app) {
            // The raw text is kept to compare with the settings of later setups.
            m_started = *settings;
            m_settings = fw::Profile::FromText(*settings);
            m_app = std::make_unique<CColvexApp>();
            m_app->SetWorkerStart();
            if (!m_app->InitInstance()) return Refuse("the worker could not start");
            m_host = std::make_unique<PlanViewTrialHost>();
        } else if (*settings != m_started) {
            // What the program read of its settings at start stays: a worker
            // of other settings is started anew.
            return Refuse("the settings changed");
        }
        const std::wstring project = fw::FromUtf8((dir / ow::kProjectFile).string());
        if (ProjectFileOp(nullptr, PROJ_OPENSNAPSHOT, project) != 1) return Refuse("the project cannot be read");
        // Hidden unless the session shows it, as the program's own.
        if (!g_pRurovForwardsDlg) m_host->SendCommand(kCmdOpenForwardImpact);
        if (!ow::ApplySession(*session, g_Optimizer)) return Refuse("the session record is damaged");
        g_Optimizer.CollectTireMarkTargets();
        g_bUserAbort = 0;
        return ow::SendMessage(m_fd, ow::EncodeReady(true, {}));
    }

    // The search stays in the program, which is told why.
    bool Refuse(const char* why) { return ow::SendMessage(m_fd, ow::EncodeReady(false, why)); }

    bool Job(std::string_view message)
    {
        const auto job = ow::DecodeJob(message);
        // A job that comes before the first setup finds no program and ends the worker.
        if (!job || !m_app) return false;
        const double error = g_Optimizer.RunPreparedTrial(*job);
        // The answer carries the job's id, which ties the error to its trial.
        return ow::SendMessage(m_fd, ow::EncodeAnswer(job->id, error));
    }

    int m_fd;
    QuietMessages m_messages;
    fw::Profile m_settings;
    std::string m_started;
    std::unique_ptr<CColvexApp> m_app;
    std::unique_ptr<PlanViewTrialHost> m_host;
};

} // namespace

int RunOptimizerWorker(int fd)
{
    Worker worker(fd);
    std::string buffer(kMaxMessage, '\0');
    for (;;) {
        // Each recv is taken as one whole message, so the socket has to keep message borders. An
        // interrupting signal only repeats the wait; a closed socket gives 0 and a normal return
        // of 0, while a receive error or a message that Handle rejects returns 2.
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return 0;
        if (n < 0 || !worker.Handle(std::string_view(buffer.data(), static_cast<size_t>(n)))) return 2;
    }
}
