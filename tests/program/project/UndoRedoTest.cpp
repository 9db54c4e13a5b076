/*
 * Drives the undo store through edits of a project and tells the states apart by the print title
 * and the numbered snapshot files. While the store is on, SaveUndoStep writes the state before a
 * change under the current counter and moves the counter on. An Undo from the newest state first
 * saves that state, so that Redo can return to it, and then opens the snapshot before it. The
 * first edit after opening a project writes number 1001.
 */
#include "tests/program/project/ProjectFileOpSupport.h"

#include "platform/fw/Process.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// memcpy lets the offset be unaligned; the caller must make sure that offset + 4 lies within the
// bytes.
int32_t WordAt(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The process id goes in as hex, the number with five digits: pid 4660 and n 1001 give
// QVL1234_01001.PRO. The id keeps the files of running instances apart.
std::string SnapshotFileName(long pid, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "QVL%lx_%05d.PRO", pid, n);
    return name;
}

} // namespace

class UndoRedoTest : public ProjectFileOpTest {
protected:
    // Opens a project whose state is told by the print title.
    void OpenProjectNamed(const wchar_t* state)
    {
        BuildProject(1, 3, 1);
        g_strPrintTitle = state;
        ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, Saved("accident.pro")), 1);
        // Drops what opening the project recorded, so that the tests see only what the undo steps
        // add.
        m_host.calls.clear();
        m_host.recent.clear();
    }
    // An edit as the plan view makes one: the step first, then the change.
    static void Edit(const std::wstring& state)
    {
        // The snapshot has to hold the old title: after Edit(A) on state O, file 1001 says O while
        // the program says A.
        g_UndoRedo.SaveUndoStep(0, 5);
        g_strPrintTitle = state;
    }
};

TEST_F(UndoRedoTest, SnapshotsCarryTheActionAndTheDataFlag)
{
    OpenProjectNamed(L"opened");
    EXPECT_EQ(g_UndoRedo.GetSnapshotName(1001), m_dir.Wide("tmp") + L"/colvex-" + std::to_wstring(::getuid()) + L"/" +
                                                    fw::FromUtf8(SnapshotFileName(::getpid(), 1001)));
    struct Case {
        int32_t withData;
        int32_t action;
        int32_t number;
    } cases[] = {{0, 27, 1001}, {1, 15, 1002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        g_bModified = 0;
        EXPECT_EQ(g_UndoRedo.SaveUndoStep(c.withData, c.action), 1);
        EXPECT_EQ(g_bModified, 1);
        const std::string bytes = test_support::ReadFile(m_dir / "tmp" / ("colvex-" + std::to_string(::getuid())) /
                                                         SnapshotFileName(::getpid(), c.number));
        // The second word read below ends at byte 56.
        ASSERT_GT(bytes.size(), 56u);
        EXPECT_EQ(WordAt(bytes, 48), c.action);
        // The time histories are always in: an Undo must not lose a run's results.
        EXPECT_EQ(WordAt(bytes, 52), 1);
    }
    EXPECT_EQ(g_strDocPath, Path("accident.pro"));
    EXPECT_EQ(g_strProjectFileName, L"accident.pro");
    EXPECT_TRUE(m_host.calls.empty());
    EXPECT_TRUE(m_cursors.service.shown.empty());
}

TEST_F(UndoRedoTest, UndoAndRedoWalkTheEdits)
{
    OpenProjectNamed(L"O");
    Edit(L"A");
    Edit(L"B");
    // State B is saved as 1003 first, then 1002 with the title A is opened.
    ASSERT_EQ(g_UndoRedo.Undo(), 1);
    EXPECT_EQ(g_strPrintTitle, L"A");
    ASSERT_EQ(g_UndoRedo.Redo(), 1);
    EXPECT_EQ(g_strPrintTitle, L"B");
    EXPECT_EQ(g_UndoRedo.CanRedo(), 0);
    EXPECT_EQ(g_UndoRedo.Redo(), 0);
    // Back to the state just opened, and no further.
    ASSERT_EQ(g_UndoRedo.Undo(), 1);
    ASSERT_EQ(g_UndoRedo.Undo(), 1);
    // Two edits allow three steps back: 1002 holds A, 1001 holds O as saved by the first edit, and
    // one more snapshot before it holds O as opened.
    ASSERT_EQ(g_UndoRedo.Undo(), 1);
    EXPECT_EQ(g_strPrintTitle, L"O");
    EXPECT_EQ(g_UndoRedo.CanUndo(), 0);
    EXPECT_EQ(g_UndoRedo.Undo(), 0);
    EXPECT_EQ(g_strPrintTitle, L"O");
    // Snapshots open as the same document: no name, title, list or cursor change.
    EXPECT_EQ(g_strDocPath, Path("accident.pro"));
    EXPECT_EQ(g_strProjectFileName, L"accident.pro");
    EXPECT_TRUE(m_host.recent.empty());
    EXPECT_TRUE(m_cursors.service.shown.empty());
    EXPECT_EQ(g_bModified, 0);
}

TEST_F(UndoRedoTest, UndoKeepsTheRunsResultsAndTheirPhaseMarks)
{
    OpenProjectNamed(L"O");
    // A run left its results and a phase mark at one of its data sets.
    CCar& car = g_Cars[0];
    const uint32_t sets = car.GetDataSetCount();
    ASSERT_GT(sets, 1u);
    // One mark points at the second data set, the other at none; both have to come through the
    // snapshots.
    car.StoreSeqLine(24, car.GetFirstPos()->next);
    car.StoreSeqLine(10, nullptr);
    // Edits that do not touch the results save their steps as such.
    Edit(L"A");
    Edit(L"B");
    m_messages.service.shown.clear();
    for (int undo = 0; undo < 2; ++undo) ASSERT_EQ(g_UndoRedo.Undo(), 1) << undo;
    EXPECT_EQ(g_strPrintTitle, L"O");
    EXPECT_TRUE(m_messages.service.shown.empty());
    EXPECT_EQ(g_Cars[0].GetDataSetCount(), sets);
    ASSERT_EQ(g_Cars[0].GetNrOfSeqLines(), 2);
    // Compared with the list as it is after the undo: the mark must point into the data sets now
    // loaded.
    EXPECT_EQ(g_Cars[0].GetSeqLine(0)->set, g_Cars[0].GetFirstPos()->next);
    ASSERT_EQ(g_UndoRedo.Redo(), 1);
    EXPECT_EQ(g_strPrintTitle, L"A");
    EXPECT_EQ(g_Cars[0].GetDataSetCount(), sets);
}

TEST_F(UndoRedoTest, ASnapshotWithoutTimeHistoriesOpensWithoutTheirPhaseMarks)
{
    OpenProjectNamed(L"O");
    CCar& car = g_Cars[0];
    car.StoreSeqLine(24, car.GetFirstPos()->next);
    car.StoreSeqLine(10, nullptr);
    const std::wstring bare = Path("bare.pro");
    // This operation leaves the data sets out of the file, unlike SaveUndoStep, which keeps them
    // even when withData is 0.
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_SAVESNAPSHOT_NODATA, bare, 5, kProVersionCurrent), 1);
    g_strPrintTitle = L"changed";
    m_messages.service.shown.clear();
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPENSNAPSHOT, bare), 1);
    EXPECT_TRUE(m_messages.service.shown.empty());
    EXPECT_EQ(g_strPrintTitle, L"O");
    // The mark at a data set the file does not hold goes; the other stays.
    ASSERT_EQ(g_Cars[0].GetNrOfSeqLines(), 1);
    EXPECT_EQ(g_Cars[0].GetSeqLine(0)->type, 10);
}

TEST_F(UndoRedoTest, AnEditAfterUndoDropsTheAbandonedBranch)
{
    OpenProjectNamed(L"O");
    Edit(L"A");
    Edit(L"B");
    ASSERT_EQ(g_UndoRedo.Undo(), 1);
    // Made from state A, this edit replaces the step to B, so Redo leads to C and ends there.
    Edit(L"C");
    ASSERT_EQ(g_UndoRedo.Undo(), 1);
    EXPECT_EQ(g_strPrintTitle, L"A");
    ASSERT_EQ(g_UndoRedo.Redo(), 1);
    EXPECT_EQ(g_strPrintTitle, L"C");
    EXPECT_EQ(g_UndoRedo.Redo(), 0);
}

TEST_F(UndoRedoTest, DepthTrimsTheOldSteps)
{
    OpenProjectNamed(L"0");
    // Edit k writes file 1000 + k with the title k - 1: the last one writes 1015 with the title 14
    // and leaves the counter at 1016.
    for (int k = 1; k <= 15; ++k) Edit(std::to_wstring(k));
    for (int n = 995; n <= 1017; ++n) EXPECT_EQ(SnapshotExists(n), n >= 1007 && n <= 1015) << n;
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1016);
    // Undo k opens file 1016 - k: the eighth opens 1008, which holds the title 7, and the ninth is
    // refused.
    for (int k = 1; k <= 8; ++k) ASSERT_EQ(g_UndoRedo.Undo(), 1) << k;
    EXPECT_EQ(g_strPrintTitle, L"7");
    EXPECT_EQ(g_UndoRedo.Undo(), 0);
    EXPECT_EQ(g_strPrintTitle, L"7");
}

TEST_F(UndoRedoTest, SwitchedOffStoreOnlyMarksTheChange)
{
    OpenProjectNamed(L"O");
    Edit(L"A");
    g_bUndoOn = 0;
    g_bModified = 0;
    const int32_t counter = g_UndoRedo.m_nCounter;
    // With the store off the call still reports success and sets g_bModified, but writes no file
    // and leaves the counter alone.
    EXPECT_EQ(g_UndoRedo.SaveUndoStep(1, 7), 1);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(g_UndoRedo.m_nCounter, counter);
    EXPECT_FALSE(SnapshotExists(counter));
    EXPECT_EQ(g_UndoRedo.CanUndo(), 0);
    EXPECT_EQ(g_UndoRedo.CanRedo(), 0);
    EXPECT_EQ(g_UndoRedo.Undo(), 0);
    EXPECT_EQ(g_UndoRedo.Redo(), 0);
    // Must spare the step saved while the store was on, which is file counter - 1.
    g_UndoRedo.DiscardLastStep();
    EXPECT_EQ(g_UndoRedo.m_nCounter, counter);
    EXPECT_EQ(g_strPrintTitle, L"A");
    EXPECT_TRUE(SnapshotExists(counter - 1));
}

TEST_F(UndoRedoTest, DiscardDropsTheStepSavedLast)
{
    OpenProjectNamed(L"O");
    Edit(L"A");
    // Writes 1002 and moves the counter to 1003; the discard takes both back.
    g_UndoRedo.SaveUndoStep(0, 9);
    EXPECT_TRUE(SnapshotExists(1002));
    g_UndoRedo.DiscardLastStep();
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1002);
    EXPECT_FALSE(SnapshotExists(1002));
    EXPECT_TRUE(SnapshotExists(1001));
}

TEST_F(UndoRedoTest, UndoOpensNothingWhenTheCurrentStateCannotBeSaved)
{
    OpenProjectNamed(L"O");
    Edit(L"A");
    // A folder in the place of the next snapshot makes its write fail.
    const std::filesystem::path blocker = fw::ToUtf8(g_UndoRedo.GetSnapshotName(g_UndoRedo.m_nCounter));
    std::filesystem::create_directory(blocker);
    m_messages.service.shown.clear();
    // An unchanged count of resets shows that the failed save stopped Undo before it touched the
    // open project.
    const size_t resets = m_host.resets.size();
    EXPECT_EQ(g_UndoRedo.Undo(), 0);
    EXPECT_EQ(g_strPrintTitle, L"A");
    EXPECT_EQ(m_host.resets.size(), resets);
    EXPECT_FALSE(m_messages.service.shown.empty());
    std::filesystem::remove(blocker);
}

TEST_F(UndoRedoTest, DamagedSnapshotLeavesTheCurrentState)
{
    OpenProjectNamed(L"O");
    Edit(L"A");
    Edit(L"B");
    test_support::WriteFile(fw::ToUtf8(g_UndoRedo.GetSnapshotName(1002)), "damaged");
    m_messages.service.shown.clear();
    // File 1002 would have brought back A. As it cannot be read, state B, the counter and the
    // document name must stay as they were.
    EXPECT_EQ(g_UndoRedo.Undo(), 0);
    EXPECT_FALSE(m_messages.service.shown.empty());
    EXPECT_EQ(g_strPrintTitle, L"B");
    EXPECT_EQ(g_nCars, 1);
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1003);
    EXPECT_EQ(g_strDocPath, Path("accident.pro"));
    EXPECT_EQ(g_strProjectFileName, L"accident.pro");
}

TEST_F(UndoRedoTest, ResetSparesTheSnapshotsOfRunningInstances)
{
    // Waiting for the end yields the id of a process that is gone; the sleep below lasts long
    // enough to be running during Reset.
    const fw::StartResult ended = fw::StartProgram("true", {}, {{}, fw::StartOptions::kWaitForever});
    ASSERT_EQ(ended.status, fw::StartStatus::Exited);
    const fw::StartResult running = fw::StartProgram("sleep", {L"30"});
    ASSERT_EQ(running.status, fw::StartStatus::Running);

    const std::filesystem::path folder = std::filesystem::path(fw::ToUtf8(g_UndoRedo.GetSnapshotName(0))).parent_path();
    const std::filesystem::path endedFile = folder / SnapshotFileName(ended.pid, 1003);
    const std::filesystem::path runningFile = folder / SnapshotFileName(running.pid, 1003);
    // The name starts with QVL but holds no process id, so no running instance protects it.
    const std::filesystem::path otherFile = folder / "QVLnotours.PRO";
    // A folder must stay even under the name of an ended process.
    const std::filesystem::path keptFolder = folder / SnapshotFileName(ended.pid, 1004);
    for (const auto& file : {endedFile, runningFile, otherFile}) test_support::WriteFile(file, "x");
    std::filesystem::create_directory(keptFolder);
    // A snapshot of this process itself goes although the process is running, and the counter
    // returns from 1005 to 1000.
    test_support::WriteFile(fw::ToUtf8(g_UndoRedo.GetSnapshotName(1000)), "x");
    g_UndoRedo.m_nCounter = 1005;

    g_UndoRedo.Reset();
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1000);
    EXPECT_FALSE(SnapshotExists(1000));
    EXPECT_FALSE(std::filesystem::exists(endedFile));
    EXPECT_FALSE(std::filesystem::exists(otherFile));
    EXPECT_TRUE(std::filesystem::exists(runningFile));
    EXPECT_TRUE(std::filesystem::is_directory(keptFolder));
    ::kill(running.pid, SIGKILL);
}
