// A machine whose OpenGL cannot make the 3D device: the program starts all the
// same, opens and runs projects, and what needs the device says why.
#include "tests/program/windows/app/ProgramProcess.h"

#include <gtest/gtest.h>

using namespace program_process;

namespace {

// Real failures of the device's creation under Mesa, made from outside the
// program: an OpenGL that offers less than 4.5, and an EGL without any driver.
struct NoDeviceCase {
    // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* variable;
    const char* value;
    const char* reason; // what the message names
};

class ProgramWithout3D : public ::testing::TestWithParam<NoDeviceCase> {};

TEST_P(ProgramWithout3D, StartsOpensAndRunsAProjectAndSaysWhy3DIsMissing)
{
    const NoDeviceCase& c = GetParam();
    ProgramEnv env;
    // Set before either program starts, because a process gets its environment at its start and
    // would not see a later change.
    test_support::ScopedEnv noDevice(c.variable, c.value);
    {
        // The block closes the stream, so the whole text is on disk before the program loads it.
        std::ofstream car(env.run / "car.txt");
        car << "ANZAHL DER ACHSEN: 2\nLEERGEWICHT TOTAL: 1200\n";
    }

    // The version needs no display and no device.
    {
        int fds[2];
        // Close-on-exec keeps stray copies of the pipe out of the child. A write end left open
        // there would keep the reader below from reaching the end.
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        Program version(env, {"--version"}, fds[1]);
        ::close(fds[1]);
        std::string out;
        char buffer[256];
        // Read returns 0 only once the last write end is closed, which is why the parent gives up
        // its own first. The loop then collects everything up to the end of the output.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
        ::close(fds[0]);
        ASSERT_TRUE(WaitFor([&] { return !version.Running(); }, 60s));
        EXPECT_TRUE(WIFEXITED(version.status) && WEXITSTATUS(version.status) == 0);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(out.rfind("Colvex ", 0), 0u) << out;
    }

    const std::filesystem::path socket = env.run / "no3d.sock";
    Program program(env, {"--automation-socket", socket.string()});
    ASSERT_TRUE(program.Answers(socket));
    AutoClient client;
    ASSERT_TRUE(client.Connect(socket));
    int id = 0;
    // Numbers the requests itself and turns a missing reply into a null Json, so that a comparison
    // with an expected result fails instead of reading an empty optional.
    const auto call = [&](const char* method, Json params) {
        const std::optional<Json> reply = client.Call({{"id", ++id}, {"method", method}, {"params", params}});
        return reply ? *reply : Json();
    };
    const std::string project = (env.run / "scene.pro").string();
    EXPECT_FALSE(call("SetMessageLevel", Json::array({0})).contains("error"));
    ASSERT_EQ(call("LoadCarDefinition", {0, (env.run / "car.txt").string()})["result"], true);
    // Json::array is spelled out for a single parameter, because braces around one value can be
    // taken as a copy of that value.
    EXPECT_FALSE(call("SaveProjectAs", Json::array({project})).contains("error"));
    ASSERT_TRUE(std::filesystem::exists(project));
    // Empties the scene first, so the one object counted after opening must have come from the
    // saved file.
    EXPECT_FALSE(call("FileNew", Json::array()).contains("error"));
    EXPECT_EQ(call("GetObjectsCount", Json::array())["result"], 0);
    EXPECT_EQ(call("OpenDocument", Json::array({project}))["result"], true);
    ASSERT_EQ(call("GetObjectsCount", Json::array())["result"], 1);

    // The parameter is in km/h: 54 / 3.6 = 15.
    EXPECT_FALSE(call("SetParameterDouble", {0, 298, 54.0}).contains("error")); // 15 m/s
    EXPECT_FALSE(call("Simulate", Json::array({0.5})).contains("error"));
    EXPECT_FALSE(call("GotoPos", Json::array({0.0})).contains("error"));
    // The position at time 0 is taken off again, so the start position of the vehicle does not
    // matter. Half a second at 15 m/s makes 7.5 m, and the tolerance of 1 m leaves room for some
    // loss of speed.
    const double x0 = call("GetState", {0, 0})["result"].get<double>();
    EXPECT_FALSE(call("GotoPos", Json::array({0.5})).contains("error"));
    EXPECT_NEAR(call("GetState", {0, 0})["result"].get<double>() - x0, 7.5, 1.0);

    // The video of the 3D window: one message, naming what OpenGL said.
    const Json video = call("Execute", Json::array({"[CALCANIM]"}));
    ASSERT_TRUE(video.contains("error")) << video.dump();
    const std::string message = video["error"]["message"].get<std::string>();
    EXPECT_EQ(message.find("Failed to initialize DirectX."), 0u) << message;
    // The search starts at 1, behind the match at 0, and so finds a second copy of the sentence if
    // the error was wrapped twice.
    EXPECT_EQ(message.find("Failed to initialize DirectX.", 1), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // And the program answers on.
    EXPECT_EQ(call("GetObjectsCount", Json::array())["result"], 1);
    // A second try has to fail with a message again; the first failure must not leave the command
    // silent.
    EXPECT_FALSE(call("Execute", Json::array({"[CALCANIM]"}))["error"]["message"].is_null());

    client.Close();
    // Time for the program to notice that its client has gone: a lost connection must not end it.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(program.Running());
    AutoClient closer;
    ASSERT_TRUE(closer.Connect(socket));
    // A new connection can start its request numbers at 1 again.
    EXPECT_TRUE(closer.Call({{"id", 1}, {"method", "Close"}}));
    closer.Close();
    ASSERT_TRUE(WaitFor([&] { return !program.Running(); }, 30s));
    // Both parts are needed: the exit status has a meaning only if the process ended by itself and
    // not by a signal.
    EXPECT_TRUE(WIFEXITED(program.status) && WEXITSTATUS(program.status) == 0);
}

INSTANTIATE_TEST_SUITE_P(Mesa, ProgramWithout3D,
                         ::testing::Values(NoDeviceCase{"OpenGL33", "MESA_GL_VERSION_OVERRIDE", "3.3",
                                                        "no OpenGL 4.5 compatibility context (EGL_BAD_MATCH)"},
                                           NoDeviceCase{"NoEglDriver", "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent",
                                                        "no surfaceless EGL display"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
