// The occupant solver's status window as a large kinematics file is read.
#include "program/model/coupling/MadymoKin3.h"
#include "program/windows/coupling/ui/MadymoStatusWnd.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

namespace {

// Passes each call on to the real status class and notes the position it then reports, so the test
// sees what was kept, not what was asked for.
class WatchedStatus : public CMadymoStatus {
public:
    void SetProgress(int percent) override
    {
        CMadymoStatus::SetProgress(percent);
        positions.push_back(GetProgress());
    }
    std::vector<int> positions;
};

} // namespace

TEST(MadymoStatusGui, ShowsTheBarAndClosesAfterReading)
{
    test_support::TempFolder dir;
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    std::string text = "KIN3\nt\nc\n1 0 0 0 0 0 0 0 0 0 0 0 0\n1 1 1 2\n";
    // Twenty time steps at 5, 10 and so on up to 100, each with one row of seven values.
    for (int i = 1; i <= 20; ++i) text += std::to_string(i * 5) + "\n0 0 0 0 0 0 1\n";
    dir.Write("run.kn3", text);
    WatchedStatus status;
    CMadymoKin3 kin3;
    kin3.SetStatus(&status, 0);
    {
        fw::ScopedRecordingMessages messages;
        EXPECT_EQ(kin3.Load(dir.Wide("run.kn3")), 1);
    }
    ASSERT_EQ(status.positions.size(), 22u);
    EXPECT_EQ(status.positions.front(), 0);
    EXPECT_GT(status.positions.back(), 90);
    // Reading reported progress 22 times without a window; one exists only after Show below.
    EXPECT_EQ(status.GetWindow(), nullptr);

    status.Show();
    ASSERT_NE(status.GetWindow(), nullptr);
    EXPECT_FALSE(status.Cancelled());
    ui::drive::Click(status.GetWindow()->FindWindow(wxID_CANCEL));
    EXPECT_TRUE(status.Cancelled());
    status.Close();
    // The profile is a local variable, so the application must let go of its pointer before the
    // test returns.
    fw::SetAppProfile(nullptr);
}
