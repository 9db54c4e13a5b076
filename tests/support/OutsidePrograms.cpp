/*
 * Starts programs directly with posix_spawnp and collects their two output streams through
 * separate pipes. A run creates the pipes, spawns the child, closes its own write ends, reads
 * until both streams end, and only then waits for the exit status. A batch runs on four threads
 * that share a counter.
 */
#include "tests/support/OutsidePrograms.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

bool Executable(const std::string& program)
{
    // A name with a slash is taken as a path and not searched for in PATH.
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe()
    {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    void CloseWriteEnd()
    {
        close(fd[1]);
        // Marks the end as closed, so that the destructor does not close the same number again.
        fd[1] = -1;
    }
};

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& args)
{
    ProgramRun run;
    if (args.empty()) return run;
    Pipe out, err;
    // Close-on-exec, so that programs started side by side hold no end of each other's pipes.
    if (pipe2(out.fd, O_CLOEXEC) != 0 || pipe2(err.fd, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
    // The duplicates made by dup2 do not inherit close-on-exec, so the program keeps its standard
    // streams while the original pipe ends vanish.
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the spawn call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the reads below would never see the end of the stream.
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    if (rc != 0) return run;
    run.started = true;
    // Both pipes at once, so that a program filling one while we wait on the other cannot stall.
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, size_t(n));
            } else {
                // End of stream or a read error. poll skips negative descriptors, and the pipe
                // itself is closed later by its destructor.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // Waiting comes after reading, because a child blocked on a full pipe would never exit. A
    // program killed by a signal keeps exitCode -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::vector<ProgramRun> RunPrograms(const std::vector<std::vector<std::string>>& programs)
{
    std::vector<ProgramRun> runs(programs.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // Each index is handed out once, so every thread writes to its own elements of the
        // presized vector and no lock is needed. A thread that draws an index past the end stops.
        for (size_t i = next++; i < programs.size(); i = next++) runs[i] = RunProgram(programs[i]);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    return runs;
}

std::string MissingProgram(std::initializer_list<std::string> programs)
{
    for (const std::string& p : programs)
        if (!Executable(p)) return p;
    return {};
}

} // namespace test_support
