/*
 * Runs program start, command-line handling and driver set-up in process, against throwaway
 * profiles. The application profile is global state: each test points it at an fw::Profile of its
 * own before running program code and sets it back to null before that object dies. The fixture's
 * Start runs ColvexStart, then leaves the printed summary and the reloaded profile to be compared,
 * while recorders collect messages and started processes. The option tests call ColvexMain with
 * argument lists built by hand. The last test creates the application object itself and must reset
 * the global cars it changed.
 */
#include "program/app/ColvexMain.h"

#include "program/app/ColvexApp.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/model/vehicle/Car.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A profile file of its own per test, updates off as the developers' are.
class ColvexStartTest : public ::testing::Test {
protected:
    ColvexStartTest()
    {
        profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
        fw::SetAppProfile(&profile);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while
    // profile still exists.
    ~ColvexStartTest() override { fw::SetAppProfile(nullptr); }

    // Returns the exit code and overwrites summary, so a test may start the program several times.
    // Reloading the profile makes the later expectations read what reached the ini file. The
    // recorded messages are not cleared here.
    int Start()
    {
        std::ostringstream out;
        // The program's own files go to a folder of the test's.
        ColvexWindowHooks hooks;
        hooks.programFolder = fw::FromUtf8(programFolder.Path().string());
        const int code = ColvexStart(out, hooks);
        summary = out.str();
        profile.Reload();
        return code;
    }

    // Declaration order matters: file is built from folder and profile from file. Destruction runs
    // in reverse, so profile goes before the folder that holds its ini file.
    test_support::TempFolder folder;
    test_support::TempFolder programFolder;
    std::filesystem::path file = folder / "colvex.ini";
    fw::Profile profile{file};
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProcesses processes;
    std::string summary;
};

TEST_F(ColvexStartTest, StartsWithEnglishByDefault)
{
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(messages.service.shown.empty());
    // Equal positions mean that the first "language " in the summary is the one followed by
    // eng64.dll.
    EXPECT_EQ(summary.find("language eng64.dll ("), summary.find("language ")) << summary;
    EXPECT_NE(summary.find("eng64.lng)"), std::string::npos) << summary;
    EXPECT_NE(summary.find("profile " + file.string()), std::string::npos) << summary;
    EXPECT_NE(summary.find("units metric"), std::string::npos) << summary;
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1);

    // The base writes the language in use and the printer defaults back; the
    // profile choice is kept.
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"LANGUAGE", L""), L"eng64.dll");
    // The fall-back passed to GetInt differs from the expected value, so a key that was never
    // written fails the check.
    EXPECT_EQ(profile.GetInt(L"REGISTRY", L"USEREGISTRY", 0), 1);
    EXPECT_EQ(profile.GetInt(L"PRINTING", L"PAPERSIZE", 0), 9);
    EXPECT_TRUE(processes.launcher.started.empty());

    // The drawing library shares the application's profile: its settings are
    // written back there at exit, not into a file of its own.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"LINEARPRECISION", -1), 3);
    EXPECT_EQ(profile.GetString(L"SETTINGS", L"BOLDWIDTH", L""), L"0.250000");
}

TEST_F(ColvexStartTest, ThirtyTwoBitNamesBecomeSixtyFour)
{
    profile.WriteString(L"PARAMETERS", L"LANGUAGE", L"ger32.dll");
    profile.WriteInt(L"PARAMETERS", L"UNITWAY", 1);
    profile.WriteInt(L"REGISTRY", L"USEREGISTRY", 0);
    ASSERT_EQ(Start(), 0);
    EXPECT_NE(summary.find("language ger64.dll"), std::string::npos) << summary;
    EXPECT_NE(summary.find("units imperial"), std::string::npos) << summary;
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"LANGUAGE", L""), L"ger64.dll");
    EXPECT_EQ(profile.GetInt(L"REGISTRY", L"USEREGISTRY", 1), 0);
}

TEST_F(ColvexStartTest, EndsWhenNoLanguageFileLoads)
{
    // Neither the named file nor the fall-back exists; a path is never followed.
    for (const wchar_t* name : {L"none64.dll", L"../bin/eng64.dll", L"/etc/passwd"}) {
        SCOPED_TRACE(name);
        // Messages from the previous name would otherwise still be listed, and the count of one
        // below would fail.
        messages.service.shown.clear();
        profile.WriteString(L"PARAMETERS", L"LANGUAGE", name);
        EXPECT_EQ(Start(), 1);
        EXPECT_TRUE(summary.empty());
        // ASSERT rather than EXPECT, because shown[0] is read next and must exist.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text,
                  L"Unable to load the Language Resources.\nApplication will terminate");
        // A failed start leaves the user's setting as it was.
        EXPECT_EQ(profile.GetString(L"PARAMETERS", L"LANGUAGE", L""), name);
    }
}

// The options answer without the application object: no profile is read or
// written, no message shown, nothing started.
TEST(ColvexOptions, AnswerWithoutTouchingTheProfile)
{
    // The process id keeps test processes running at the same time from sharing one file.
    const auto file =
        std::filesystem::temp_directory_path() / ("colvex_options_" + std::to_string(::getpid()) + ".ini");
    // A file left by an earlier run would make the final check that none exists fail.
    std::filesystem::remove(file);
    fw::Profile profile(file);
    fw::SetAppProfile(&profile);
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProcesses processes;

    // err is the complete error text, while out is only the beginning of the expected output.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out, err;
    };
    // Arguments take effect from left to right: --help wins over a later --version, and -x fails
    // before --version is reached. The socket option consumes the path after it, so in the last
    // row --version still answers.
    const Case cases[] = {
        {{"--version"}, 0, "Colvex 1.0.0.0\n", ""},
        {{"--help", "--version"}, 0, "Usage: colvex100", ""},
        {{"--frobnicate"}, 2, "", "colvex100: unknown option '--frobnicate' (try --help)\n"},
        {{"-x", "--version"}, 2, "", "colvex100: unknown option '-x' (try --help)\n"},
        {{"--automation-socket"}, 2, "", "colvex100: option '--automation-socket' needs a path\n"},
        {{"--automation-socket", "/tmp/a.sock", "--version"}, 0, "Colvex 1.0.0.0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args{"colvex100"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The pointers refer into the strings of args, so args must be complete first; adding to
        // it later could move them.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        std::ostringstream out, err;
        EXPECT_EQ(ColvexMain(int(argv.size()), argv.data(), out, err), c.code);
        EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        const std::string error = err.str();
        EXPECT_EQ(error, c.err);
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), c.err.empty() ? 0 : 1);
    }
    std::ostringstream help, none;
    char name[] = "colvex100", opt[] = "--help";
    char* argv[] = {name, opt};
    ColvexMain(2, argv, help, none);
    EXPECT_NE(help.str().find("--version"), std::string::npos);
    EXPECT_NE(help.str().find("--help"), std::string::npos);

    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_TRUE(processes.launcher.started.empty());
    fw::SetAppProfile(nullptr);
}

} // namespace

namespace {

TEST(ColvexDriverRules, BuildGivesEverySlotTheProfilesDriverAndGains)
{
    test_support::TempFolder folder;
    fw::Profile profile{folder / "colvex.ini"};
    profile.WriteInt(L"DRIVERMODEL", L"DRIVERMODEL", 2);
    profile.WriteString(L"DRIVERMODEL", L"P_DIST", L"12.5");
    profile.WriteString(L"DRIVERMODEL", L"I_PHI", L"0.25");
    fw::SetAppProfile(&profile);
    {
        // The inner block ends the application's life before the global rule base pointer is
        // checked for null and the profile is withdrawn.
        CColvexApp app;
        EXPECT_EQ(g_pDriverRuleBase, &app.m_DriverRules);
        EXPECT_EQ(app.BuildDriverRuleBase(), 1);
        for (const int slot : {0, 31}) {
            EXPECT_EQ(g_Cars[slot].m_nDriverModel, 2);
            // P_DIST arrives as coefficient 0 of controller 1, and I_PHI as coefficient 1 of
            // controller 0.
            EXPECT_EQ(g_Cars[slot].m_PID[1].coeff[0], 12.5);
            EXPECT_EQ(g_Cars[slot].m_PID[0].coeff[1], 0.25);
        }
        // The exchange slot is left out of the build: it keeps model 0 although the profile says
        // 2.
        EXPECT_EQ(g_Cars[kExchangeSlot].m_nDriverModel, 0);
        // The base steers: heading 30° off, on the path.
        double lenk = 0;
        app.m_DriverRules.SetInput(L"alpha", 30.0);
        app.m_DriverRules.SetInput(L"dist", 0.0);
        app.m_DriverRules.Infere();
        app.m_DriverRules.GetOutput(L"lenk", &lenk);
        // ZERO fires at 1 and MNEG at 0.666667; with centroids 0 and -25 the weighted mean is
        // -16.666667 / 1.666667 = -10.
        EXPECT_NEAR(lenk, -10.0, 1e-6);
    }
    EXPECT_EQ(g_pDriverRuleBase, nullptr);
    fw::SetAppProfile(nullptr);
    // The cars are global and outlive the application, so they are reset for tests that run later
    // in the same process.
    for (CCar& car : g_Cars) {
        car.m_nDriverModel = 0;
        car.m_PID[0] = car.m_PID[1] = CPIDCtrl();
    }
}

} // namespace
