// The built program driven through its socket by colvexctl and by the
// client class, as another program of the user would drive it.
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
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using automation::AutoClient;
using automation::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Where the started programs keep their profile and sockets; no dialog of the
// first start (language choice, update check) can come up. The programs run
// from a folder of the test's, since they write their driver rules beside
// themselves: copies of the two, the rest of the build's folder linked.
struct ProgramEnv {
    test_support::TempFolder config, run, program;
    test_support::ScopedTempDir temp;
    test_support::ScopedEnv configDir{"COLVEX_CONFIG_DIR", config.Path().c_str()};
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

pid_t Spawn(const std::vector<std::string>& args, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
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
CtlResult RunCtl(const ProgramEnv& env, std::vector<std::string> args)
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
bool ProcessGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool WaitFor(const std::function<bool()>& done, Clock::duration limit)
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

    Program(const ProgramEnv& env, std::vector<std::string> args)
    {
        args.insert(args.begin(), env.Colvex());
        pid = Spawn(args, -1);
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

std::vector<std::filesystem::path> Sockets(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".sock") found.push_back(entry.path());
    return found;
}

} // namespace

TEST(AutomationProgram, NewProgramAnswersAndEndsWithItsLastClient)
{
    ProgramEnv env;
    const CtlResult described = RunCtl(env, {"--new", "--describe"});
    ASSERT_EQ(described.code, 0) << described.out;
    EXPECT_TRUE(described.reply["result"]["methods"].is_array()) << described.out;

    // The program colvexctl started listens on "<pid>.sock", closed to others.
    // It may already have ended with its only client, its socket with it.
    const std::vector<std::filesystem::path> sockets = Sockets(env.SocketFolder());
    ASSERT_LE(sockets.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::lstat(env.SocketFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const std::filesystem::path& socket : sockets) {
        const pid_t pid = static_cast<pid_t>(std::stol(socket.stem().string()));
        EXPECT_TRUE(WaitFor([&] { return ProcessGone(pid); }, 30s));
    }
    EXPECT_TRUE(WaitFor([&] { return Sockets(env.SocketFolder()).empty(); }, 30s));

    const CtlResult count = RunCtl(env, {"--new", "GetObjectsCount"});
    EXPECT_EQ(count.code, 0) << count.out;
    EXPECT_EQ(count.reply["result"], 0) << count.out;
    const std::vector<std::filesystem::path> left = Sockets(env.SocketFolder());
    ASSERT_LE(left.size(), 1u);
    for (const std::filesystem::path& socket : left) {
        const pid_t second = static_cast<pid_t>(std::stol(socket.stem().string()));
        EXPECT_TRUE(WaitFor([&] { return ProcessGone(second); }, 30s));
    }
    EXPECT_TRUE(WaitFor([&] { return Sockets(env.SocketFolder()).empty(); }, 30s));
    // The rules went beside the program the test ran, not into the build.
    EXPECT_TRUE(std::filesystem::exists(env.program / "driver1.fzy"));
    EXPECT_TRUE(std::filesystem::exists(env.program / "driver2.fzy"));
}

TEST(AutomationProgram, StartedForAutomationStaysWhileAClientIsConnected)
{
    ProgramEnv env;
    const std::filesystem::path socket = env.run / "held.sock";
    Program program(env, {"-Automation", "--automation-socket", socket.string()});
    ASSERT_TRUE(program.Answers(socket));

    // A connection that only looks whether the program answers is no client.
    {
        AutoClient probe;
        ASSERT_TRUE(probe.Connect(socket));
    }
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(program.Running());

    AutoClient client;
    ASSERT_TRUE(client.Connect(socket));
    const std::optional<Json> described = client.Call({{"id", 1}, {"method", "$describe"}});
    ASSERT_TRUE(described);
    EXPECT_TRUE((*described)["result"].contains("methods"));
    // The close hides the window: the client is still served.
    const std::optional<Json> closed = client.Call({{"id", 2}, {"method", "Close"}});
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->contains("error")) << closed->dump();
    std::this_thread::sleep_for(7s);
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(client.Call({{"id", 3}, {"method", "$describe"}}));

    client.Close();
    EXPECT_TRUE(WaitFor([&] { return !program.Running(); }, 30s));
    EXPECT_TRUE(program.reaped && WIFEXITED(program.status) && WEXITSTATUS(program.status) == 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(AutomationProgram, StartedWithASocketOnlyEndsAsAnyProgram)
{
    ProgramEnv env;
    const std::filesystem::path socket = env.run / "plain.sock";
    Program program(env, {"--automation-socket", socket.string()});
    ASSERT_TRUE(program.Answers(socket));
    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // DDE through the frame's conversation: execute is acknowledged, a request answers the item.
    const CtlResult executed = RunCtl(env, {"--socket", socket.string(), "--execute", "[CARDATAREFRESH:0]"});
    EXPECT_EQ(executed.code, 0) << executed.out;
    EXPECT_EQ(executed.reply["result"], true) << executed.out;
    const CtlResult busy = RunCtl(env, {"--socket", socket.string(), "--request", "BUSY"});
    EXPECT_EQ(busy.code, 0) << busy.out;
    ASSERT_TRUE(busy.reply["result"].is_string()) << busy.out;
    const std::string text = busy.reply["result"];
    EXPECT_TRUE(text.size() >= 2 && text.front() == ' ' && text.back() == 'x') << text;

    // Its clients have gone; a program not started for automation stays.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(program.Running());

    // A posted command runs before the client's next request: the new
    // simulation clears the busy flag that SetBusy set.
    {
        AutoClient client;
        ASSERT_TRUE(client.Connect(socket));
        const auto call = [&](int id, const char* method) {
            const std::optional<Json> reply = client.Call({{"id", id}, {"method", method}});
            return reply ? *reply : Json();
        };
        EXPECT_FALSE(call(1, "SetBusy").contains("error"));
        EXPECT_EQ(call(2, "GetBusy")["result"], true);
        EXPECT_FALSE(call(3, "NewSim").contains("error"));
        EXPECT_EQ(call(4, "GetBusy")["result"], false);
    }
    const CtlResult changed = RunCtl(env, {"--socket", socket.string(), "StartPosNewSim"});
    EXPECT_EQ(changed.code, 0) << changed.out;
    const auto closing = Clock::now();
    const CtlResult closed = RunCtl(env, {"--socket", socket.string(), "Close"});
    EXPECT_EQ(closed.code, 0) << closed.out;
    // The answer comes before the frame closes, whatever the machine's load.
    EXPECT_TRUE(program.Running());
    // About 5 s later the frame closes; the changed project asks nothing.
    ASSERT_TRUE(WaitFor([&] { return !program.Running(); }, 30s));
    EXPECT_GT(Clock::now() - closing, 4s);
    EXPECT_TRUE(WIFEXITED(program.status) && WEXITSTATUS(program.status) == 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
}

namespace {

// A start value a client sets before a run is the run's start: the vehicle
// starts at it and the stored start holds it. A bad drawing answers with an
// error and the program goes on serving.
TEST(AutomationProgram, AStartSpeedSetBeforeARunIsTheRunsStartSpeed)
{
    ProgramEnv env;
    const std::filesystem::path socket = env.run / "speed.sock";
    Program program(env, {"--automation-socket", socket.string()});
    ASSERT_TRUE(program.Answers(socket));
    {
        std::ofstream car(env.run / "car.txt");
        car << "ANZAHL DER ACHSEN: 2\nLEERGEWICHT TOTAL: 1200\n";
        std::ofstream bad(env.run / "bad.dxf");
        bad << "0\nSECTION\n2\nENTITIES\n0\nLINE\n1x0\n5\n";
    }
    AutoClient client;
    ASSERT_TRUE(client.Connect(socket));
    int id = 0;
    const auto call = [&](const char* method, Json params) {
        const std::optional<Json> reply = client.Call({{"id", ++id}, {"method", method}, {"params", params}});
        return reply ? *reply : Json();
    };
    ASSERT_EQ(call("LoadCarDefinition", {0, (env.run / "car.txt").string()})["result"], true);
    EXPECT_FALSE(call("SetMessageLevel", Json::array({0})).contains("error"));
    EXPECT_FALSE(call("SetParameterDouble", {0, 298, 54.0}).contains("error"));  // 15 m/s
    EXPECT_FALSE(call("Simulate", Json::array({0.5})).contains("error"));
    EXPECT_FALSE(call("GotoPos", Json::array({0.0})).contains("error"));
    EXPECT_NEAR(call("GetState", {0, 2})["result"].get<double>(), 54.0, 1e-6);
    const double x0 = call("GetState", {0, 0})["result"].get<double>();
    EXPECT_FALSE(call("GotoPos", Json::array({0.5})).contains("error"));
    // Half a second at about 15 m/s.
    EXPECT_NEAR(call("GetState", {0, 0})["result"].get<double>() - x0, 7.5, 1.0);

    const Json bad = call("ReadDxf", Json::array({(env.run / "bad.dxf").string()}));
    ASSERT_TRUE(bad.contains("error")) << bad.dump();
    EXPECT_NE(bad["error"]["message"].get<std::string>().find("bad.dxf"), std::string::npos) << bad.dump();
    EXPECT_EQ(call("GetObjectsCount", Json::array())["result"], 1);
}

} // namespace
