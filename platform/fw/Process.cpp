/*
 * Starts outside programs with posix_spawn, waits for them as asked, and lets a recording launcher
 * stand in for the real one. StartProgram goes through Processes() to the installed launcher; the
 * spawning one finds the program, checks the working folder, spawns, and then waits. A child that
 * was not seen to end is normally either entered in g_kept or given to a detached thread that
 * waits for it. Start, IsRunning and Terminate share g_kept under g_keptMutex: an id in it has not
 * been waited for, so the system cannot give it to another process.
 */
#include "platform/fw/Process.h"

#include "platform/fw/CodePage.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

// POSIX leaves the declaration to the program. It is handed to posix_spawn, so the child inherits
// our environment.
extern char** environ;

namespace fw {

namespace {

ProcessLauncher* g_launcher = nullptr;

// Children started with keepChild that have not been reaped yet.
std::mutex g_keptMutex;
std::set<pid_t> g_kept;

StartResult Failure(StartStatus status, int error)
{
    StartResult r;
    r.status = status;
    r.error = error;
    return r;
}

// Where the program is, or the reason it cannot be run.
StartStatus Locate(const std::filesystem::path& program, std::filesystem::path& found, int& error)
{
    auto check = [&](const std::filesystem::path& p) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) {
            error = errno;
            return (errno == ENOENT || errno == ENOTDIR) ? StartStatus::NotFound : StartStatus::Failed;
        }
        // A folder can carry the execute bit too, so the file type is tested as well as the access
        // right.
        if (!S_ISREG(st.st_mode) || ::access(p.c_str(), X_OK) != 0) {
            error = EACCES;
            return StartStatus::NotExecutable;
        }
        found = p;
        return StartStatus::Running;
    };

    const std::string name = program.string();
    if (name.empty()) {
        error = ENOENT;
        return StartStatus::NotFound;
    }
    // Made absolute because the child changes to its working folder before the program is
    // executed; a relative path would be resolved from there.
    if (name.find('/') != std::string::npos) return check(std::filesystem::absolute(program));

    const char* env = std::getenv("PATH");
    const std::string path = (env && *env) ? env : "/usr/local/bin:/usr/bin:/bin";
    // Remembers that a match without execute permission was seen while the search goes on. With
    // "/opt/a:/usr/bin", a plain file in the first folder and a program in the second give the
    // second; with nothing in the second the answer is NotExecutable, not NotFound.
    StartStatus best = StartStatus::NotFound;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find(':', pos);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(pos, end - pos);
        pos = end + 1;
        if (dir.empty() || dir[0] != '/') continue; // a relative PATH entry would depend on our folder
        const StartStatus s = check(std::filesystem::path(dir) / name);
        if (s == StartStatus::Running) return s;
        if (s == StartStatus::NotExecutable) best = s;
    }
    // Each check overwrote error with the outcome of its own folder, so it is set again to fit the
    // status returned.
    error = best == StartStatus::NotExecutable ? EACCES : ENOENT;
    return best;
}

// Takes over the duty to wait for the child: after this call nothing else may wait for the pid,
// and it must no longer be in g_kept.
void ReapInBackground(pid_t pid)
{
    try {
        std::thread([pid] {
            int st = 0;
            while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until we exit, which is harmless.
    }
}

// Turns a wait status into a result. A child killed by signal 9 gets exit code 137; signalled
// tells it from one that itself exited with 137.
void SetExit(StartResult& r, int st)
{
    r.status = StartStatus::Exited;
    if (WIFEXITED(st)) {
        r.exitCode = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
        r.signalled = true;
        r.exitCode = 128 + WTERMSIG(st);
    }
}

} // namespace

StartResult SpawnProcessLauncher::Start(const StartRequest& req)
{
    std::filesystem::path program;
    int error = 0;
    const StartStatus located = Locate(req.program, program, error);
    // Running from Locate only means that the program was found; nothing has been started yet.
    if (located != StartStatus::Running) return Failure(located, error);

    const auto& dir = req.options.workingDir;
    if (!dir.empty()) {
        struct stat st {};
        // Tested before the spawn, since a failed folder change in the child would come back as
        // the spawn's own error, where ENOENT reads as a missing program.
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Failure(StartStatus::BadWorkingDir, ENOENT);
    }

    std::vector<std::string> args;
    args.push_back(req.program.string());
    for (const auto& a : req.arguments) args.push_back(ToUtf8(a));
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must be complete before this loop and
    // outlive the spawn; a later push_back could move the strings.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (req.options.handOver >= 0)
        posix_spawn_file_actions_adddup2(&actions, req.options.handOver, kHandedOverDescriptor);
    // The child starts with no blocked signals and default handling, whatever ours are.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawn returns the error number itself, so rc is examined and not errno.
        const StartStatus s = rc == ENOENT   ? StartStatus::NotFound
                              : rc == EACCES ? StartStatus::NotExecutable
                                             : StartStatus::Failed;
        return Failure(s, rc);
    }

    StartResult r;
    r.status = StartStatus::Running;
    r.pid = pid;
    const int64_t waitMs = req.options.waitMs;
    int st = 0;
    if (waitMs == StartOptions::kWaitForever) {
        pid_t w;
        while ((w = ::waitpid(pid, &st, 0)) < 0 && errno == EINTR) {}
        if (w == pid) SetExit(r, st);
        return r;
    }
    if (waitMs > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        // Polls, as waitpid has no time limit. The child is looked at before the clock, so even a
        // very short wait checks once. When the time runs out the child goes on running and the
        // result stays Running.
        for (;;) {
            const pid_t w = ::waitpid(pid, &st, WNOHANG);
            if (w == pid) {
                SetExit(r, st);
                return r;
            }
            if (w < 0 && errno != EINTR) return r;
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // keepChild counts only without a wait; a child whose wait ran out goes to the background
    // thread instead.
    if (req.options.keepChild && waitMs == StartOptions::kNoWait) {
        const std::lock_guard<std::mutex> lock(g_keptMutex);
        g_kept.insert(pid);
        return r;
    }
    ReapInBackground(pid);
    return r;
}

// Asks without blocking. The call that finds the child ended also reaps it and drops the id, so
// later calls answer false without asking the system about a number that may by then belong to
// another process.
bool SpawnProcessLauncher::IsRunning(int32_t pid)
{
    const std::lock_guard<std::mutex> lock(g_keptMutex);
    if (!g_kept.count(pid)) return false;
    int st = 0;
    pid_t w;
    while ((w = ::waitpid(pid, &st, WNOHANG)) < 0 && errno == EINTR) {}
    if (w == 0) return true;
    g_kept.erase(pid);
    return false;
}

bool SpawnProcessLauncher::Terminate(int32_t pid)
{
    // IsRunning locks g_keptMutex itself, and the mutex is not recursive, so the call has to come
    // before the lock below.
    if (!IsRunning(pid)) return false;
    const std::lock_guard<std::mutex> lock(g_keptMutex);
    // Not reaped yet, so the id is still our child's.
    const bool sent = ::kill(pid, SIGTERM) == 0;
    // From here IsRunning answers false even if the child is still busy ending; the background
    // thread collects it.
    g_kept.erase(pid);
    ReapInBackground(pid);
    return sent;
}

StartResult RecordingProcessLauncher::Start(const StartRequest& request)
{
    started.push_back(request);
    StartResult r;
    if (!results.empty()) {
        r = results.front();
        results.erase(results.begin());
    } else {
        r.status = request.options.waitMs == StartOptions::kNoWait ? StartStatus::Running : StartStatus::Exited;
    }
    if (request.options.keepChild && r.status == StartStatus::Running) {
        // The request was already added to started, so the first one gets 1001, the second 1002.
        if (r.pid == 0) r.pid = 1000 + static_cast<int32_t>(started.size());
        running.insert(r.pid);
    }
    return r;
}

bool RecordingProcessLauncher::IsRunning(int32_t pid)
{
    return running.count(pid) != 0;
}

bool RecordingProcessLauncher::Terminate(int32_t pid)
{
    if (!running.erase(pid)) return false;
    terminated.push_back(pid);
    return true;
}

ProcessLauncher& Processes()
{
    // Built on the first call and kept as the fallback; the installed launcher is looked up anew
    // on each call.
    static SpawnProcessLauncher spawner;
    return g_launcher ? *g_launcher : spawner;
}

void SetProcessLauncher(ProcessLauncher* launcher)
{
    g_launcher = launcher;
}

StartResult StartProgram(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                         const StartOptions& options)
{
    return Processes().Start({program, arguments, options});
}

std::string DescribeStart(const StartResult& r)
{
    switch (r.status) {
    case StartStatus::Exited:
        // Takes the 128 that SetExit added off again: 137 reads "ended by signal 9".
        return r.signalled ? "ended by signal " + std::to_string(r.exitCode - 128)
                           : "exited with code " + std::to_string(r.exitCode);
    case StartStatus::Running: return "running";
    case StartStatus::NotFound: return "program not found";
    case StartStatus::NotExecutable: return "program may not be run";
    case StartStatus::BadWorkingDir: return "working folder not found";
    case StartStatus::Failed: break;
    }
    return r.error ? std::string("could not start: ") + std::strerror(r.error) : "could not start";
}

// Remembers the launcher in place, null included, so nested scopes restore correctly if they end
// in reverse order.
ScopedRecordingProcesses::ScopedRecordingProcesses() : m_previous(g_launcher)
{
    SetProcessLauncher(&launcher);
}

ScopedRecordingProcesses::~ScopedRecordingProcesses()
{
    SetProcessLauncher(m_previous);
}

} // namespace fw
