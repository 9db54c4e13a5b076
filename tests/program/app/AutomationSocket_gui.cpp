// The built program driven through its socket by colvexctl and by the
// client class, as another program of the user would drive it.
#include "tests/program/windows/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace program_process;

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
    // The rules went to the user's data folder, never beside the program.
    EXPECT_TRUE(std::filesystem::exists(env.data / "colvex" / "driver1.fzy"));
    EXPECT_TRUE(std::filesystem::exists(env.data / "colvex" / "driver2.fzy"));
    EXPECT_FALSE(std::filesystem::exists(env.program / "driver1.fzy"));
    EXPECT_FALSE(std::filesystem::exists(env.program / "driver2.fzy"));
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
    EXPECT_FALSE(call("SetParameterDouble", {0, 298, 54.0}).contains("error")); // 15 m/s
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
