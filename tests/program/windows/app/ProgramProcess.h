#pragma once
// The built program started as its own process, with a profile and sockets of
// the test's, and its command-line client run beside it.
#include "platform/fw/Profile.h"
#include "program/automation/AutoClient.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace program_process {

using automation::AutoClient;
using automation::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Where the started programs keep their profile and sockets; no dialog of the
// first start (language choice, update check) can come up. The programs run
// from a folder of the test's, since they write their driver rules beside
// themselves: copies of the two, the rest of the build's folder linked.
struct ProgramEnv {
    test_support::TempFolder config, run, program, data;
    test_support::ScopedTempDir temp;
    test_support::ScopedEnv configDir{"COLVEX_CONFIG_DIR", config.Path().c_str()};
    test_support::ScopedEnv dataDir{"XDG_DATA_HOME", data.Path().c_str()};
    test_support::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", run.Path().c_str()};
    // The toolkit's font cache lives until the process ends: what is checked
    // here is how the program ends, not what it leaves to the system.
    test_support::ScopedEnv noLeakCheck{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"};

    ProgramEnv()
    {
        // This process runs no event loop while it waits for the program, so
        // it must own no clipboard the program's menus ask about.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        fw::Profile profile(config / "KZV.ini");
        profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
        profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
        const std::filesystem::path built = std::filesystem::path(test_support::BuiltProgram()).parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            const std::filesystem::path name = entry.path().filename();
            if (name == "colvex100" || name == "colvexctl")
                std::filesystem::copy_file(entry.path(), program / name.string());
            else if (name.extension() != ".fzy")
                std::filesystem::create_symlink(entry.path(), program / name.string());
        }
    }
    // A program colvexctl started may still be ending, writing its settings,
    // after its socket has gone: the folders go only once it has.
    ~ProgramEnv()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ProgramsLeft() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::filesystem::path SocketFolder() const { return run / "colvex"; }
    std::string Colvex() const { return (program / "colvex100").string(); }

    // Whether a process still runs this folder's copy of the program.
    bool ProgramsLeft() const
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code linkError;
            const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", linkError);
            if (linkError || exe.string() != Colvex()) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') continue;
            return true;
        }
        return false;
    }
};

inline pid_t Spawn(const std::vector<std::string>& args, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct CtlResult {
    int code = -1;
    std::string out;
    Json reply;
    Clock::duration took{};
};

// colvexctl with the arguments, its output kept; killed after a minute.
inline CtlResult RunCtl(const ProgramEnv& env, std::vector<std::string> args)
{
    args.insert(args.begin(), (env.program / "colvexctl").string());
    CtlResult r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    const auto start = Clock::now();
    const pid_t pid = Spawn(args, fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return r;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + 60s - Clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            ADD_FAILURE() << "colvexctl did not end";
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        r.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
    r.took = Clock::now() - start;
    r.reply = Json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
    return r;
}

// Gone, or a zombie nobody reaped (colvexctl's program, once colvexctl ended).
inline bool ProcessGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

inline bool WaitFor(const std::function<bool()>& done, Clock::duration limit)
{
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A program the test started itself: ended when the test is.
struct Program {
    pid_t pid = -1;
    int status = 0;
    bool reaped = false;

    // Its standard output goes to out, or nowhere.
    Program(const ProgramEnv& env, std::vector<std::string> args, int out = -1)
    {
        args.insert(args.begin(), env.Colvex());
        pid = Spawn(args, out);
    }
    ~Program()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    bool Running()
    {
        if (reaped) return false;
        if (::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
        return !reaped;
    }
    bool Answers(const std::filesystem::path& socket)
    {
        return WaitFor([&] { return !Running() || AutoClient().Connect(socket); }, 90s) && Running();
    }
};

inline std::vector<std::filesystem::path> Sockets(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".sock") found.push_back(entry.path());
    return found;
}

} // namespace program_process
