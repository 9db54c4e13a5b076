#include "program/app/OptimizerWorkerPool.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "program/app/OptimizerWorkerProtocol.h"
#include "program/project/ProjectFile.h"
#include "program/model/vehicle/SimHelpers.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

namespace {

namespace ow = optimizer_worker;

// A worker that has not answered its setup in this time is taken for lost;
// the first start links the whole program.
constexpr int kSetupTimeoutMs = 60000;
// What End waits for the answers of trials dropped in flight.
constexpr int kDrainTimeoutMs = 30000;
// How often a wait looks for the user's stop.
constexpr int kAbortPollMs = 50;
// Past this many the one process that prepares every trial is the limit.
constexpr int kMostWorkers = 8;
// The largest message: a job of every vehicle of the table.
constexpr size_t kMaxMessage = 64 * 1024;

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

} // namespace

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

OptimizerWorkerPool::OptimizerWorkerPool(std::filesystem::path program, int workers)
    : m_program(std::move(program)), m_wanted(workers > 0 ? workers : std::min(UsableProcessors(), kMostWorkers))
{
    if (workers <= 0 && m_wanted < 2) m_wanted = 0;
    m_wanted = std::min(m_wanted, 64);
}

OptimizerWorkerPool::~OptimizerWorkerPool()
{
    StopWorkers();
    RemoveSearchFolder();
}

void OptimizerWorkerPool::StartAhead()
{
    if (m_workers.empty()) StartWorkers();
}

bool OptimizerWorkerPool::StartWorkers()
{
    m_broken = false;
    for (int i = 0; i < m_wanted; ++i) {
        int pair[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) break;
        fw::StartRequest request;
        request.program = m_program;
        request.arguments = {fw::FromUtf8(kOptimizerWorkerOption)};
        request.options.keepChild = true;
        request.options.handOver = pair[1];
        const fw::StartResult started = fw::Processes().Start(request);
        ::close(pair[1]);
        if (!started.Started()) {
            ::close(pair[0]);
            m_refusal = "the worker program could not be started: " + fw::DescribeStart(started);
            break;
        }
        Worker w;
        w.fd = pair[0];
        w.pid = started.pid;
        m_workers.push_back(w);
    }
    return !m_workers.empty();
}

void OptimizerWorkerPool::StopWorkers()
{
    // A worker ends when its socket closes; one that hangs is stopped.
    for (Worker& w : m_workers) {
        if (w.fd >= 0) ::close(w.fd);
        w.fd = -1;
    }
    for (Worker& w : m_workers) {
        for (int i = 0; i < 100 && fw::Processes().IsRunning(w.pid); ++i) ::usleep(10000);
        if (fw::Processes().IsRunning(w.pid)) fw::Processes().Terminate(w.pid);
    }
    m_workers.clear();
}

bool OptimizerWorkerPool::WriteSearchFolder(COptimizer& optimizer)
{
    if (m_folder.empty()) {
        std::string why;
        const auto base = fw::PrivateTempDir(&why);
        if (!base) {
            m_refusal = "no private temporary folder: " + why;
            return false;
        }
        m_folder = *base / ("optimizer-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directory(m_folder, ec);
        if (ec && !std::filesystem::is_directory(m_folder)) {
            m_refusal = "the search folder could not be made";
            m_folder.clear();
            return false;
        }
    }
    const std::filesystem::path project = m_folder / ow::kProjectFile;
    // A snapshot that cannot be written leaves the search here; the user is
    // not asked about a file of the workers.
    fw::ScopedRecordingMessages quiet;
    if (SaveProject(fw::FromUtf8(project.string()), kProOpSnapshot, 0) != 0 ||
        !WriteWholeFile(m_folder / ow::kSettingsFile, fw::AppProfile().Text()) ||
        !WriteWholeFile(m_folder / ow::kSessionFile, ow::EncodeSession(optimizer))) {
        m_refusal = "the search folder could not be written";
        return false;
    }
    return true;
}

void OptimizerWorkerPool::RemoveSearchFolder()
{
    if (m_folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    m_folder.clear();
}

int OptimizerWorkerPool::Begin(COptimizer& optimizer)
{
    m_refusal.clear();
    if (m_wanted <= 0) {
        m_refusal = "a single processor";
        return 0;
    }
    if (m_broken) StopWorkers();
    if (m_workers.empty() && !StartWorkers()) return 0;
    if (!WriteSearchFolder(optimizer)) return 0;

    const std::string setup = ow::EncodeSetup(m_folder.string());
    for (Worker& w : m_workers) {
        w.ready = false;
        w.outstanding = 0;
        if (!ow::SendMessage(w.fd, setup)) {
            m_broken = true;
            m_refusal = "a worker is gone";
            return 0;
        }
    }
    // Every worker loads the project at once; the search waits for all of them.
    int answered = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSetupTimeoutMs);
    while (answered < static_cast<int>(m_workers.size())) {
        std::vector<pollfd> fds;
        std::vector<size_t> index;
        for (size_t i = 0; i < m_workers.size(); ++i) {
            if (m_workers[i].ready) continue;
            fds.push_back({m_workers[i].fd, POLLIN, 0});
            index.push_back(i);
        }
        const int n = ::poll(fds.data(), fds.size(), kAbortPollMs);
        if (n < 0 && errno != EINTR) {
            m_broken = true;
            m_refusal = "the workers cannot be waited for";
            return 0;
        }
        if (n <= 0) {
            // A large project takes its time to load: the user may stop the
            // search meanwhile; the workers, still loading, are started anew.
            CheckUserAbort();
            if (g_bUserAbort || std::chrono::steady_clock::now() > deadline) {
                m_broken = true;
                m_refusal =
                    g_bUserAbort ? "stopped while the workers loaded the project" : "the workers did not answer";
                return 0;
            }
            continue;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            std::string message(kMaxMessage, '\0');
            const ssize_t got = ::recv(fds[k].fd, message.data(), message.size(), 0);
            const auto ready =
                got > 0 ? ow::DecodeReady(std::string_view(message.data(), static_cast<size_t>(got))) : std::nullopt;
            if (!ready || !ready->first) {
                m_broken = true;
                m_refusal = !ready ? "a worker failed while it loaded the project" : ready->second;
                return 0;
            }
            m_workers[index[k]].ready = true;
            ++answered;
        }
    }
    // Two trials each: one to run, one waiting, while answers travel.
    return 2 * static_cast<int>(m_workers.size());
}

bool OptimizerWorkerPool::Submit(const OptTrialJob& job)
{
    Worker* least = nullptr;
    for (Worker& w : m_workers)
        if (w.ready && (!least || w.outstanding < least->outstanding)) least = &w;
    if (!least || !ow::SendMessage(least->fd, ow::EncodeJob(job))) {
        m_broken = true;
        return false;
    }
    ++least->outstanding;
    return true;
}

int OptimizerWorkerPool::Receive(int timeoutMs, std::string& message)
{
    std::vector<pollfd> fds;
    std::vector<size_t> index;
    for (size_t i = 0; i < m_workers.size(); ++i) {
        if (!m_workers[i].ready || m_workers[i].outstanding == 0) continue;
        fds.push_back({m_workers[i].fd, POLLIN, 0});
        index.push_back(i);
    }
    if (fds.empty()) return -2;
    const int n = ::poll(fds.data(), fds.size(), timeoutMs);
    if (n < 0) return errno == EINTR ? -1 : -2;
    if (n == 0) return -1;
    for (size_t k = 0; k < fds.size(); ++k) {
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        message.assign(kMaxMessage, '\0');
        const ssize_t got = ::recv(fds[k].fd, message.data(), message.size(), 0);
        if (got <= 0) return -2;
        message.resize(static_cast<size_t>(got));
        --m_workers[index[k]].outstanding;
        return static_cast<int>(index[k]);
    }
    return -1;
}

OptPoolWait OptimizerWorkerPool::Wait(uint32_t& id, double& error)
{
    for (;;) {
        std::string message;
        const int from = Receive(kAbortPollMs, message);
        if (from == -2) {
            m_broken = true;
            return OptPoolWait::Failed;
        }
        if (from >= 0) {
            const auto answer = ow::DecodeAnswer(message);
            if (!answer) {
                m_broken = true;
                return OptPoolWait::Failed;
            }
            id = answer->first;
            error = answer->second;
            ++m_answered;
            return OptPoolWait::Result;
        }
        // The user's Esc or Cancel, as a run looks for it between its steps;
        // a click, which ends a run here, has no run here to end.
        CheckUserAbort();
        if (g_bUserAbort) return OptPoolWait::Aborted;
    }
}

void OptimizerWorkerPool::End()
{
    // Answers still on their way belong to this search alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainTimeoutMs);
    while (!m_broken && std::any_of(m_workers.begin(), m_workers.end(),
                                    [](const Worker& w) { return w.ready && w.outstanding > 0; })) {
        std::string message;
        if (Receive(kAbortPollMs, message) == -2 || std::chrono::steady_clock::now() > deadline) m_broken = true;
    }
    for (Worker& w : m_workers) w.ready = false;
    RemoveSearchFolder();
}
