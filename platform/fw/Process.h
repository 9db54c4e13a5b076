#pragma once
// Starting outside programs (solver batch files, the catalogue program, the
// updater, ...) from an argument vector. There is never a shell between us and
// the program, so no argument can change what runs.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fw {

enum class StartStatus {
    Exited,        // waited for and ended; exitCode holds its code
    Running,       // started and not waited for (or still running when the wait ran out)
    NotFound,      // no such program
    NotExecutable, // found but may not be run
    BadWorkingDir, // the working folder does not exist
    Failed,        // the system refused to start it (see error)
};

// The descriptor number StartOptions::handOver arrives under in the child.
constexpr int kHandedOverDescriptor = 3;

struct StartOptions {
    // The child's current folder; empty keeps ours. Ours never changes.
    std::filesystem::path workingDir;
    // How long to wait for the end in milliseconds: kNoWait returns at once,
    // kWaitForever waits without limit.
    int64_t waitMs = kNoWait;
    // With kNoWait: the child stays ours until it ends, so that IsRunning and
    // Terminate can never reach another process that took over its id.
    bool keepChild = false;
    // One of our descriptors the child finds as its descriptor 3 (a worker's
    // end of a socket pair); -1 hands over none.
    int handOver = -1;

    static constexpr int64_t kNoWait = 0;
    static constexpr int64_t kWaitForever = -1;
};

struct StartResult {
    StartStatus status = StartStatus::Failed;
    int32_t exitCode = 0;   // for Exited: the exit code, or 128 + signal number
    bool signalled = false; // for Exited: ended by a signal
    int error = 0;          // errno for the failures
    int32_t pid = 0;

    bool Started() const { return status == StartStatus::Exited || status == StartStatus::Running; }
};

struct StartRequest {
    std::filesystem::path program;
    std::vector<std::wstring> arguments; // after the program name
    StartOptions options;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // A program named without a folder is looked up in PATH; one with a folder
    // is used as it stands.
    virtual StartResult Start(const StartRequest& request) = 0;
    // Only for children started with keepChild; an ended child is reaped here.
    virtual bool IsRunning(int32_t pid)
    {
        (void)pid;
        return false;
    }
    // Sends SIGTERM to a kept child that still runs and lets it go; true when sent.
    virtual bool Terminate(int32_t pid)
    {
        (void)pid;
        return false;
    }
};

// posix_spawn. A child that is not waited for to its end is reaped in the
// background, so that it neither lingers nor holds up our exit.
class SpawnProcessLauncher : public ProcessLauncher {
public:
    StartResult Start(const StartRequest& request) override;
    bool IsRunning(int32_t pid) override;
    bool Terminate(int32_t pid) override;
};

// Keeps every request and answers from a queue (then with a started program
// that was not waited for, or exit code 0 when a wait was asked for). A kept
// child that starts is running until a test takes it out of `running`.
class RecordingProcessLauncher : public ProcessLauncher {
public:
    StartResult Start(const StartRequest& request) override;
    bool IsRunning(int32_t pid) override;
    bool Terminate(int32_t pid) override;

    std::vector<StartRequest> started;
    std::vector<StartResult> results; // taken from the front
    std::set<int32_t> running;        // kept children (ids from 1000 on when a result gives none)
    std::vector<int32_t> terminated;
};

ProcessLauncher& Processes();
// Installs a launcher (not owned); null restores the spawning one.
void SetProcessLauncher(ProcessLauncher* launcher);

StartResult StartProgram(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                         const StartOptions& options = {});

// A short English description of a failure, for logs and messages.
std::string DescribeStart(const StartResult& result);

class ScopedRecordingProcesses {
public:
    ScopedRecordingProcesses();
    ~ScopedRecordingProcesses();
    ScopedRecordingProcesses(const ScopedRecordingProcesses&) = delete;
    ScopedRecordingProcesses& operator=(const ScopedRecordingProcesses&) = delete;
    RecordingProcessLauncher launcher;

private:
    ProcessLauncher* m_previous;
};

} // namespace fw
