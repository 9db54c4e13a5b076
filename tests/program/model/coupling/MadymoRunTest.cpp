/*
 * Drives the solver coupling from the model name through the launch to the replay of the result.
 * Some tests start real child processes, with a fake solver copied over both launcher scripts.
 * Others record the start requests, so that forty cases, a cancel or a failed wait can be checked
 * without a solver. In both kinds a recording replay link notes which result files would be
 * loaded, and a recording status answers the coupling's polls. With recorded processes that status
 * also has to end the children, because nothing else does.
 */
#include "program/model/coupling/MadymoRun.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "program/project/diagrams/MadymoTimeHistory.h"
#include "tests/program/model/coupling/MadymoTestSupport.h"

#include <chrono>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The object registers itself as the global replay link and leaves a null link when it dies, not
// the one before it, so two of them must not overlap.
class RecordingReplay : public OccupantReplayLink {
public:
    RecordingReplay() { SetOccupantReplayLink(this); }
    ~RecordingReplay() override { SetOccupantReplayLink(nullptr); }
    void LoadKinematics(const std::wstring& path) override { loaded.push_back(path); }
    void RecordVideo(const std::wstring& path) override { videos.push_back(path); }
    std::vector<std::wstring> loaded, videos;
};

// Ends each kept child of the recording launcher on its first look, and
// cancels when the run with the given number (from 1) is reached.
class RecordingStatus : public MadymoStatus {
public:
    // Without a launcher the status never cancels and ends nothing, which suits real processes. A
    // `cancelAt` of 0 matches only while nothing has been started, so a series that is to finish
    // must not ask before its first launch.
    RecordingStatus(fw::RecordingProcessLauncher* launcher, int cancelAt) : m_launcher(launcher), m_cancelAt(cancelAt)
    {}
    void SetTexts(const std::wstring& first, const std::wstring& second) override
    {
        texts.push_back(first + L" " + second);
    }
    void Pump() override { ++pumps; }
    bool Cancelled() override
    {
        // The cancel test comes before the children are cleared, so the run being cancelled still
        // counts as running and there is something to terminate.
        if (m_launcher && static_cast<int>(m_launcher->started.size()) == m_cancelAt) return true;
        if (m_launcher) m_launcher->running.clear();
        return false;
    }
    std::vector<std::wstring> texts;
    int pumps = 0;

private:
    fw::RecordingProcessLauncher* m_launcher;
    int m_cancelAt;
};

// The default status has no launcher because the tests that use it run real children or expect no
// wait for a recorded one. Tests of a recorded series build their own status.
class MadymoRun : public MadymoTest {
protected:
    // The fake solver as both launchers of the solver folder.
    void InstallLaunchers()
    {
        // Both names get the same program, so only the logged script path tells which launcher was
        // chosen. The copy keeps the permission bits, so it can be executed.
        for (const char* name : {"run_Madymo.bat", "run_Madymo_b.bat"})
            fs::copy_file(COLVEX_FAKE_SOLVER, m_folder.Path("solver") / name, fs::copy_options::overwrite_existing);
    }
    std::vector<std::string> Launches() const
    {
        // If no launcher ran, the file does not exist and the list is empty.
        std::ifstream in(m_folder.Path("solver/launches.txt"));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    static bool WaitFor(const fs::path& path)
    {
        // Gives up after 500 looks of 10 ms, about 5 s, and then reports whether the file is
        // there.
        for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(path);
    }
    fw::ScopedRecordingMessages m_messages;
    RecordingReplay m_replay;
    RecordingStatus m_status{nullptr, 0};
};

// Equal values of `seatSide` and `leftHandDrive` give an occupant and different ones a driver; the
// letter L or R appears only when `leftHandDrive` is 0. The last case sets the shoulder, lap and
// side flags together and shows that the shoulder belt wins.
TEST(MadymoModelNames, SeatDriveSideAndRestraints)
{
    const struct {
        int seatSide, leftHandDrive, airbag, belt, shoulder, lap, side;
        const wchar_t* name;
    } cases[] = {
        {1, 1, 0, 1, 0, 1, 0, L"Occupant_woAirbag_Lapbelt"},     {1, 1, 1, 1, 0, 0, 1, L"Occupant_SideImpact"},
        {0, 0, 0, 0, 0, 0, 0, L"OccupantL_woAirbag_woSeatBelt"}, {1, 0, 1, 1, 0, 0, 0, L"DriverR"},
        {0, 1, 1, 1, 1, 1, 1, L"Driver_Shoulderbelt"},
    };
    for (const auto& c : cases) {
        CarMadymoParams p;
        p.seatSide = c.seatSide;
        p.leftHandDrive = c.leftHandDrive;
        p.airbag = c.airbag;
        p.seatBelt = c.belt;
        p.shoulderBeltOnly = c.shoulder;
        p.lapBeltOnly = c.lap;
        p.sideImpact = c.side;
        EXPECT_EQ(MadymoModelName(p), c.name);
    }
}

TEST_F(MadymoRun, BatchRunStartsTheLauncherInTheSolverFolderAndReplaysItsResult)
{
    InstallLaunchers();
    MoveAlongX();
    // The run clears old files from the include folder but must leave subfolders alone. A symbolic
    // link has to go as a link, without its target being touched.
    m_folder.Write("solver/inc/stray.inc", "old");
    m_folder.Write("solver/inc/sub/kept.inc", "kept");
    m_folder.Write("target.inc", "target");
    fs::create_symlink(m_folder.Path("target.inc"), Inc("link.inc"));
    m_values.params.seatSide = 0;
    m_values.params.mass = 80;

    EXPECT_EQ(RunSolver(m_values, true, m_status), MadymoRunResult::Finished);
    // The child reports its working directory with links resolved, so the expected path is
    // resolved too.
    const fs::path solver = fs::canonical(m_folder.Path("solver"));
    const std::string results = fw::ToUtf8(m_values.resultsFolder);
    // The log shows the batch launcher, then the model name and the results folder as its two
    // arguments, and a single launch.
    EXPECT_EQ(Launches(), (std::vector<std::string>{"cwd " + solver.string(),
                                                    "arg " + (m_folder.Path("solver") / "run_Madymo_b.bat").string(),
                                                    "arg OccupantL_woAirbag_woSeatBelt", "arg " + results, "end"}));
    std::set<std::string> inc;
    for (const auto& e : fs::directory_iterator(m_folder.Path("solver/inc"))) inc.insert(e.path().filename().string());
    // `stray.inc`, `link.inc` and the fixture's `.keep` are gone, while `sub` is still there
    // beside the newly written files.
    EXPECT_EQ(inc, (std::set<std::string>{"car_cog.inc", "int_var.inc", "mass_prop.inc", "mot_func.inc", "seat_var.inc",
                                          "sub", "var_info.inc"}));
    EXPECT_EQ(m_folder.Read("target.inc"), "target");
    const std::wstring base = m_values.resultsFolder + L"/OccupantL_woAirbag_woSeatBelt";
    EXPECT_EQ(m_replay.loaded, (std::vector<std::wstring>{base + L".kn3"}));
    EXPECT_EQ(m_replay.videos, (std::vector<std::wstring>{base + L".avi"}));
    // Searching backwards from position 0 can match only at the start, so this tests the file's
    // first line.
    EXPECT_EQ(m_folder.Read("results/OccupantL_woAirbag_woSeatBelt.kn3").rfind("KIN3 R5.3\n", 0), 0u);
    // Its time history reads as the diagram window reads it.
    CDiaCurveArray x, y;
    std::wstring kind;
    EXPECT_EQ(CMadymoTimeHistory().ReadMadymoTimeHistoryFile(base + L".LAC", x, y, kind), 1);
    EXPECT_EQ(kind, L"linear acceleration");
    ASSERT_EQ(y.size(), 1u);
    EXPECT_EQ(y[0].m_strUnit, L"m/s**2");
    EXPECT_EQ(y[0].m_Values, (std::vector<double>{1.5}));
    // A batch run waits for the solver, and it must keep calling the status while it does.
    EXPECT_GT(m_status.pumps, 0);
    // The run stored the sheet's values into the vehicle.
    EXPECT_EQ(g_Cars[0].m_Occupant.mass, 80);
    EXPECT_TRUE(m_messages.service.shown.empty());
}

// Children of this process that ended and were never waited for.
int Zombies()
{
    int zombies = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        // A process can end between the listing and this read, and many entries of /proc are no
        // processes. Both yield no line and are skipped.
        if (!std::getline(stat, line)) continue;
        // The command name stands in parentheses and may itself contain blanks or parentheses, so
        // the fields are read from the last one on. In "12 (a b) Z 7" the rest is "Z 7", which
        // gives state Z and parent 7.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state == 'Z') ++zombies;
    }
    return zombies;
}

TEST_F(MadymoRun, InteractiveRunReturnsWhileTheSolverWorksAndLeavesNoZombie)
{
    InstallLaunchers();
    // The fake solver sleeps 1.5 s, so a return within 1.2 s proves that the run did not wait for
    // its end.
    m_folder.Write("solver/sleep_ms", "1500");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunSolver(m_values, false, m_status), MadymoRunResult::Started);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1200));
    EXPECT_FALSE(fs::exists(m_folder.Path("results/DriverR_woAirbag_woSeatBelt.kn3")));
    ASSERT_TRUE(WaitFor(m_folder.Path("results/DriverR_woAirbag_woSeatBelt.LAC")));
    bool reaped = false;
    // The result file can appear shortly before the child exits, so the reaping gets up to 200
    // looks of 10 ms.
    for (int i = 0; i < 200 && !reaped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reaped = Zombies() == 0;
    }
    EXPECT_TRUE(reaped);
    // The result is not ready when an interactive run returns, so nothing is loaded into the
    // replay.
    EXPECT_TRUE(m_replay.loaded.empty());
    EXPECT_EQ(Launches()[1], "arg " + (m_folder.Path("solver") / "run_Madymo.bat").string());
}

TEST_F(MadymoRun, WithoutTheSolverProgramNothingIsWrittenOrStarted)
{
    fw::ScopedRecordingProcesses processes;
    fs::remove(m_folder.Path("solver/solver3d"));
    // The old file must survive, which shows that the solver program is looked for before the
    // include folder is cleared.
    m_folder.Write("solver/inc/stray.inc", "old");
    EXPECT_EQ(RunSolver(m_values, true, m_status), MadymoRunResult::NotRun);
    EXPECT_TRUE(processes.launcher.started.empty());
    EXPECT_EQ(m_folder.Read("solver/inc/stray.inc"), "old");
    EXPECT_FALSE(fs::exists(Inc("seat_var.inc")));
    EXPECT_TRUE(m_replay.loaded.empty());
}

TEST_F(MadymoRun, LauncherThatCannotStartShowsWhyAndLoadsNoOldResult)
{
    InstallLaunchers();
    // Without its execute bits the script exists but the system refuses to start it, so the
    // failure comes from a real launch.
    fs::permissions(m_folder.Path("solver/run_Madymo_b.bat"),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::remove);
    // This is where the first case of the series would leave its result. Loading after the failed
    // start would find this file and replay an old run.
    m_folder.Write("results/1drvwos/OccupantL_woAirbag_woSeatBelt.kn3", "KIN3 R5.3\nold\n");
    EXPECT_EQ(OnCalculateAll(m_values, m_status), MadymoRunResult::StartFailed);
    // A single message for forty planned cases shows that the series ends at the first failed
    // start.
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    const std::wstring& text = m_messages.service.shown[0].text;
    EXPECT_NE(text.find(L"run_Madymo_b.bat"), std::wstring::npos) << fw::ToUtf8(text);
    EXPECT_NE(text.find(L"\n"), std::wstring::npos);
    // There must be text after the line break, since the reason follows the launcher's name.
    EXPECT_GT(text.size(), text.find(L"\n") + 1);
    EXPECT_TRUE(m_replay.loaded.empty());
    EXPECT_TRUE(m_replay.videos.empty());
    // Each case of the series works in a subfolder, so the entered folder has to be put back after
    // a failure too.
    EXPECT_EQ(m_values.resultsFolder, m_folder.Wide("results"));
}

TEST_F(MadymoRun, SideImpactClearsThePretensionerAndAFailedWaitIsReported)
{
    fw::ScopedRecordingProcesses processes;
    fw::StartResult waitFailed;
    waitFailed.status = fw::StartStatus::Failed;
    // A failure that carries a process id means that the child was started and the wait for it
    // failed, which gets a message of its own.
    waitFailed.pid = 4711;
    processes.launcher.results.push_back(waitFailed);
    m_values.params.tStart = 0.5;
    m_values.params.seatBelt = m_values.params.pretensioner = m_values.params.sideImpact = 1;
    RunSolver(m_values, false, m_status);
    EXPECT_EQ(Var(Lines(Inc("var_info.inc")), 20), "5.750000");
    // The pretensioner was set to 1 above. The side impact clears it, and the cleared value is
    // what reaches the vehicle.
    EXPECT_EQ(g_Cars[0].m_Occupant.pretensioner, 0);
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    const fw::StartRequest& r = processes.launcher.started[0];
    EXPECT_EQ(r.options.workingDir, m_folder.Path("solver"));
    // An interactive run waits only this half second, which fits the 1.2 s limit of the test with
    // the sleeping solver.
    EXPECT_EQ(r.options.waitMs, 500);
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(m_messages.service.shown[0].text, L"GetExitCodeProcess() failed\n");
}

TEST_F(MadymoRun, SeriesRunsFortyCasesInOrderAndKeepsTheLast)
{
    fw::ScopedRecordingProcesses processes;
    // The status ends each recorded child when it is asked, without which the wait for the first
    // case would go on.
    RecordingStatus status(&processes.launcher, 0);
    const std::wstring R = m_values.resultsFolder;
    EXPECT_EQ(OnCalculateAll(m_values, status), MadymoRunResult::Finished);
    const auto& started = processes.launcher.started;
    ASSERT_EQ(started.size(), 40u);
    std::vector<std::wstring> folders;
    for (const auto& r : started) {
        ASSERT_EQ(r.arguments.size(), 2u);
        folders.push_back(r.arguments[1]);
        EXPECT_EQ(r.program, m_folder.Path("solver/run_Madymo_b.bat"));
        EXPECT_EQ(r.options.keepChild, true);
    }
    const wchar_t* groups[] = {L"drvwos", L"occwos", L"drvsco", L"occsco"};
    // Each group takes ten successive places: g = 2 and n = 1 give index 20 and the folder
    // "1drvsco".
    for (int g = 0; g < 4; ++g)
        for (int n = 1; n <= 10; ++n) EXPECT_EQ(folders[g * 10 + n - 1], R + L"/" + std::to_wstring(n) + groups[g]);
    EXPECT_TRUE(fs::is_directory(m_folder.Path("results/10occsco")));
    EXPECT_EQ(started.front().arguments[0], L"OccupantL_woAirbag_woSeatBelt");
    EXPECT_EQ(started.back().arguments[0], L"DriverR_SideImpact");
    // One text is set per case, so index 2 belongs to the third.
    EXPECT_EQ(status.texts[2], L"3/40 OccupantL_woAirbag_Shoulderbelt");
    EXPECT_EQ(m_values.resultsFolder, R);
    const CarMadymoParams& o = g_Cars[0].m_Occupant;
    // The vehicle keeps the settings of the fortieth case, with the pretensioner cleared by its
    // side impact, while the results folder goes back to the one entered.
    EXPECT_EQ((std::vector<int>{o.seatSide, o.sideContact, o.airbag, o.seatBelt, o.sideImpact, o.pretensioner}),
              (std::vector<int>{1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(m_replay.loaded.size(), 40u);
}

TEST_F(MadymoRun, CancelDuringTheThirdCaseEndsTheSeries)
{
    fw::ScopedRecordingProcesses processes;
    RecordingStatus status(&processes.launcher, 3);
    EXPECT_EQ(OnCalculateAll(m_values, status), MadymoRunResult::Cancelled);
    // The third case was started and then terminated, so only the first two are loaded and filmed.
    EXPECT_EQ(processes.launcher.started.size(), 3u);
    ASSERT_EQ(processes.launcher.terminated.size(), 1u);
    EXPECT_EQ(m_replay.loaded.size(), 2u);
    EXPECT_EQ(m_replay.videos.size(), 2u);
    EXPECT_EQ(m_values.resultsFolder, m_folder.Wide("results"));
}

} // namespace
