#pragma once
// Runs an outside checking tool from an argument vector (no shell) and
// collects what it prints, for tests that check our files with Debian's tools.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace colvex_test {

inline bool ToolAvailable(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Under CI (CI=true) every check runs: a missing tool is a failure there,
// while a developer's machine without it skips the check.
inline bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// True when the tool is there; under CI its absence also fails the test.
inline bool ToolNeeded(const std::string& name)
{
    if (ToolAvailable(name)) return true;
    if (UnderCi()) ADD_FAILURE() << name << " is not installed, and CI runs every check";
    return false;
}

struct ToolResult {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

inline ToolResult RunTool(const std::vector<std::string>& args)
{
    ToolResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (rc != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

// True when Debian's python3 imports the module; under CI its absence also
// fails the test, elsewhere the caller skips with the reason.
inline bool PythonModuleNeeded(const std::string& module)
{
    if (access("/usr/bin/python3", X_OK) == 0 && RunTool({"/usr/bin/python3", "-c", "import " + module}).exitCode == 0)
        return true;
    if (UnderCi()) ADD_FAILURE() << "python3-" << module << " is not installed, and CI runs every check";
    return false;
}

} // namespace colvex_test
