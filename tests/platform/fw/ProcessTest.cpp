/*
 * Starts real programs and checks how their end, their failure or their continued running is
 * reported, then does the same with a recorder that starts nothing. StartOptions decides the
 * course: waitMs sets how long StartProgram waits for the end, and keepChild leaves the child to
 * later IsRunning and Terminate calls. Tests that start a long sleep end it themselves, so that no
 * process outlives them.
 */
#include "platform/fw/Process.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own. Members are initialised in the order declared, so folder
// must stay ahead of dir, which is taken from it.
class ProcessFixture : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    fs::path dir = folder.Path();
};

TEST_F(ProcessFixture, ArgumentsReachTheProgramVerbatimInItsOwnFolder)
{
    const fs::path before = fs::current_path();
    // Shell syntax in an argument is only a file name here.
    const std::wstring name = L"a; rm -rf x $(id) 'q' \"Ä\" *";
    fw::StartOptions o;
    o.workingDir = dir;
    // The file can be looked for only once touch has ended.
    o.waitMs = fw::StartOptions::kWaitForever;
    const auto r = fw::StartProgram("touch", {name}, o);
    ASSERT_EQ(r.status, fw::StartStatus::Exited) << fw::DescribeStart(r);
    EXPECT_EQ(r.exitCode, 0);
    // The argument went in as wide text and is looked up here as a narrow string, so the Ä checks
    // the conversion too.
    EXPECT_TRUE(fs::exists(dir / "a; rm -rf x $(id) 'q' \"Ä\" *"));
    // The working folder applies to the child alone; the test program stays where it was.
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(ProcessFixture, ReportsTheExitCodeOrTheSignal)
{
    fw::StartOptions o;
    o.waitMs = fw::StartOptions::kWaitForever;
    auto r = fw::StartProgram("/bin/sh", {L"-c", L"exit 7"}, o);
    EXPECT_EQ(r.status, fw::StartStatus::Exited);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_FALSE(r.signalled);

    // $$ is the shell's own process id, so the shell ends itself by a signal. The status is still
    // Exited, and the code is 128 + 15 = 143 as shells report it.
    r = fw::StartProgram("/bin/sh", {L"-c", L"kill -TERM $$"}, o);
    EXPECT_EQ(r.status, fw::StartStatus::Exited);
    EXPECT_TRUE(r.signalled);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
}

TEST_F(ProcessFixture, AShortWaitLeavesALongProgramRunning)
{
    fw::StartOptions o;
    o.waitMs = 20;
    const auto r = fw::StartProgram("sleep", {L"30"}, o);
    ASSERT_EQ(r.status, fw::StartStatus::Running);
    // Must hold before the kill below: a pid of 0 or less would signal a whole group of processes.
    ASSERT_GT(r.pid, 0);
    EXPECT_TRUE(r.Started());
    ::kill(r.pid, SIGKILL);

    // Default options do not wait, so even a program that ends at once is reported as Running.
    const auto quick = fw::StartProgram("true", {}, {});
    EXPECT_EQ(quick.status, fw::StartStatus::Running);
}

TEST_F(ProcessFixture, AKeptChildIsRunningUntilItEndsOrIsTerminated)
{
    fw::StartOptions o;
    o.keepChild = true;
    const auto sleeper = fw::StartProgram("sleep", {L"30"}, o);
    ASSERT_EQ(sleeper.status, fw::StartStatus::Running);
    EXPECT_TRUE(fw::Processes().IsRunning(sleeper.pid));
    EXPECT_TRUE(fw::Processes().Terminate(sleeper.pid));
    EXPECT_FALSE(fw::Processes().IsRunning(sleeper.pid));
    // The first call has already ended the child, so there is nothing left to signal.
    EXPECT_FALSE(fw::Processes().Terminate(sleeper.pid));

    // An ended child is reaped by the question, and then never signalled.
    const auto quick = fw::StartProgram("true", {}, o);
    ASSERT_EQ(quick.status, fw::StartStatus::Running);
    // Asks up to 500 times, 2 ms apart, so a child that never ends fails the test after about a
    // second instead of hanging it.
    for (int i = 0; i < 500 && fw::Processes().IsRunning(quick.pid); ++i) ::usleep(2000);
    EXPECT_FALSE(fw::Processes().IsRunning(quick.pid));
    EXPECT_FALSE(fw::Processes().Terminate(quick.pid));

    // A child that was not kept is none of these calls' business.
    const auto loose = fw::StartProgram("sleep", {L"30"}, {});
    EXPECT_FALSE(fw::Processes().IsRunning(loose.pid));
    EXPECT_FALSE(fw::Processes().Terminate(loose.pid));
    ::kill(loose.pid, SIGKILL);
}

TEST_F(ProcessFixture, FailuresAreReportedClearly)
{
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is tried as a program.
    std::ofstream(dir / "plain.txt") << "not a program";
    ::chmod((dir / "plain.txt").c_str(), 0644);
    struct Case {
        fs::path program;
        fs::path workingDir;
        fw::StartStatus expected;
    } cases[] = {
        {dir / "missing.exe", {}, fw::StartStatus::NotFound},
        {"no-such-program-colvex", {}, fw::StartStatus::NotFound},
        {"", {}, fw::StartStatus::NotFound},
        {dir / "plain.txt", {}, fw::StartStatus::NotExecutable},
        {dir, {}, fw::StartStatus::NotExecutable},
        {"true", dir / "no-such-folder", fw::StartStatus::BadWorkingDir},
    };
    for (const auto& c : cases) {
        fw::StartOptions o;
        // Empty in all rows but the last, and an empty folder is not reported as a bad one.
        o.workingDir = c.workingDir;
        o.waitMs = fw::StartOptions::kWaitForever;
        const auto r = fw::StartProgram(c.program, {}, o);
        EXPECT_EQ(r.status, c.expected) << c.program;
        EXPECT_FALSE(r.Started()) << c.program;
        EXPECT_FALSE(fw::DescribeStart(r).empty());
    }
}

TEST(ProcessRecording, RecordsRequestsAndAnswersFromItsQueue)
{
    fw::ScopedRecordingProcesses rec;
    fw::StartResult missing;
    missing.status = fw::StartStatus::NotFound;
    rec.launcher.results.push_back(missing);

    fw::StartOptions o;
    o.workingDir = "/opt/solver";
    o.waitMs = 500;
    EXPECT_EQ(fw::StartProgram("/opt/solver/run_Madymo.sh", {L"model", L"/results"}, o).status,
              fw::StartStatus::NotFound);
    // The queued result is used up, so the recorder answers by the wait asked for: Running without
    // one, Exited with code 0 when waiting for the end.
    EXPECT_EQ(fw::StartProgram("updater", {L"-mode", L"silent"}).status, fw::StartStatus::Running);
    o.waitMs = fw::StartOptions::kWaitForever;
    const auto waited = fw::StartProgram("x", {}, o);
    EXPECT_EQ(waited.status, fw::StartStatus::Exited);
    EXPECT_EQ(waited.exitCode, 0);

    // The start answered with NotFound is recorded as well.
    ASSERT_EQ(rec.launcher.started.size(), 3u);
    EXPECT_EQ(rec.launcher.started[0].program, "/opt/solver/run_Madymo.sh");
    EXPECT_EQ(rec.launcher.started[0].arguments, (std::vector<std::wstring>{L"model", L"/results"}));
    EXPECT_EQ(rec.launcher.started[0].options.workingDir, "/opt/solver");
    EXPECT_EQ(rec.launcher.started[0].options.waitMs, 500);
    EXPECT_EQ(rec.launcher.started[1].options.waitMs, fw::StartOptions::kNoWait);
}

} // namespace
