// The program's one occupant replay as the other layers reach it.
#include "program/model/coupling/MadymoReplay.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/ProgramReset.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SimCommands.h"
#include "program/project/ProjectLinks.h"
#include "program/project/ProjectSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/program/app/ProgramResetSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a profile of its own and an installed but empty replay. The replay and the links
// to it are global, so whatever a test leaves in them would reach the next one.
class MadymoReplayTest : public ::testing::Test {
protected:
    MadymoReplayTest()
    {
        fw::SetAppProfile(&m_profile);
        InstallMadymoReplay();
        TheMadymoReplay().Clear();
    }
    ~MadymoReplayTest() override
    {
        TheMadymoReplay().Clear();
        // The batch test's callback captures a local string by reference, so it must not outlive
        // that test.
        TheMadymoReplay().recordVideo = nullptr;
        SetKin3Reader(nullptr);
        SetOccupantReplayLink(nullptr);
        SetOccupantReplay(nullptr);
        KinematicsLink3D::Set(nullptr);
        // The profile is a member and dies right after this body, so the global pointer has to be
        // dropped first.
        fw::SetAppProfile(nullptr);
    }

    std::wstring Write(const std::string& name, const std::string& text)
    {
        test_support::WriteFile(m_dir / name, text);
        return fw::FromUtf8((m_dir / name).string());
    }

    test_support::TempFolder m_dir;
    fw::Profile m_profile;
    fw::ScopedRecordingMessages m_messages;
};

// Frames at 0.1, 0.2 and 0.3 s of one ellipsoid.
const char* const kThreeFrames = "KIN3\nt\nc\n1 0 0 0 0 0 0 0 0 0 0 0 0\n1 1 1 2\n"
                                 "100\n0 0 0 0 0 0 1\n200\n1 0 0 0 0 0 1\n300\n2 0 0 0 0 0 1\n";

TEST_F(MadymoReplayTest, EveryLayerReachesTheSameReplay)
{
    const std::wstring path = Write("a.kn3", kThreeFrames);
    ASSERT_TRUE(TheKin3Reader().Load(path));
    EXPECT_TRUE(PlanViewSimLink().HasOccupantReplay());

    // Both start at -1, so the 0 expected for the start shows that the call wrote it. The range
    // begins at 0 although the first frame is at 0.1 s.
    double first = -1, last = -1;
    ProjectLinks().GetReplayTimeRange(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_DOUBLE_EQ(last, 0.3);
    double earliest = 0, latest = 0;
    GetResultTimeRange(earliest, latest);
    EXPECT_GE(latest, 0.3);

    Zeichna::RecordingDrawContext dc;
    // The time 0.25 s lies between the frames at 0.2 s and 0.3 s, and the later one is expected. A
    // position halfway between them would put the centre at 1.5 and the largest x at 2.5, so no
    // point would reach 3.
    PlanViewSceneLink().DrawOccupantResults(dc, 0.25);
    bool atThirdFrame = false;
    for (const auto* call : dc.Find("DrawLines"))
        for (const auto& p : call->model) atThirdFrame |= std::abs(p.x - 3) < 1e-9; // centre 2 plus a = 1
    EXPECT_TRUE(atThirdFrame);

    EXPECT_TRUE(KinematicsLink3D::Get().HasFrames());
    Zeichna::RecordingDrawContext dc3;
    KinematicsLink3D::Get().Draw3D(dc3, 0.25);
    EXPECT_FALSE(dc3.Find("DrawTriangles").empty());

    ProgramResetLinks().ClearOccupantReplay();
    EXPECT_FALSE(PlanViewSimLink().HasOccupantReplay());
    // `last` still holds 0.3 from the call above, so the 0 expected next must be written by this
    // call.
    ProjectLinks().GetReplayTimeRange(first, last);
    EXPECT_EQ(last, 0);
}

TEST_F(MadymoReplayTest, BatchRunLoadsTheKinematicsAndAsksForTheVideo)
{
    std::wstring video;
    TheMadymoReplay().recordVideo = [&](const std::wstring& p) { video = p; };
    const std::wstring path = Write("Driver.kn3", kThreeFrames);
    // Both calls go through the link the solver run uses, and the checks look at the replay
    // itself, which proves that the two are joined.
    TheOccupantReplayLink().LoadKinematics(path);
    TheOccupantReplayLink().RecordVideo(L"Driver.avi");
    EXPECT_TRUE(TheMadymoReplay().Kin3().IsLoaded());
    EXPECT_EQ(TheMadymoReplay().Kin3().Frames().size(), 3u);
    EXPECT_EQ(video, L"Driver.avi");
}

// A new project empties the replay; taking back a step (an undo snapshot)
// keeps it.
class MadymoReplayResetTest : public ProgramResetTest {
protected:
    // The base fixture is built before this body runs, so the links installed here stand on top of
    // its setup.
    MadymoReplayResetTest() { InstallMadymoReplay(); }
    ~MadymoReplayResetTest() override
    {
        TheMadymoReplay().Clear();
        SetKin3Reader(nullptr);
        SetOccupantReplayLink(nullptr);
        SetOccupantReplay(nullptr);
        KinematicsLink3D::Set(nullptr);
    }
};

TEST_F(MadymoReplayResetTest, NewProjectClearsAndUndoSnapshotKeeps)
{
    test_support::WriteFile(m_dir.Path("a.kn3"), kThreeFrames);
    ASSERT_TRUE(TheKin3Reader().Load(m_dir.Wide("a.kn3")));
    // The snapshot reset must come before the full one. In the opposite order the replay would
    // already be empty and nothing would show that a snapshot keeps it.
    InitProgramState(0, PROJ_OPENSNAPSHOT);
    EXPECT_TRUE(TheMadymoReplay().Kin3().IsLoaded());
    EXPECT_EQ(TheMadymoReplay().Kin3().Frames().size(), 3u);
    InitProgramState(0, 0);
    EXPECT_FALSE(TheMadymoReplay().Kin3().IsLoaded());
    EXPECT_TRUE(TheMadymoReplay().Kin3().Frames().empty());
}

} // namespace
