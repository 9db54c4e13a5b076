/*
 * Exercises the two recorder dialogs, start time and corrections, with a fake recorder window that
 * names the selected vehicle. The dialogs are modeless and reachable through globals, which point
 * to a dialog while it is open and must be null once it is gone. Typing a start time turns the
 * vehicle at once, OK stores the time, and a correction is stored when its edit loses the focus.
 * The last tests take away the vehicle or damage the samples and check that the vehicles keep
 * usable values.
 */
#include "program/windows/vehicledata/UdsDialogs.h"

#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "program/model/vehicledata/UdsDialogValues.h"
#include "tests/program/app/AppTestSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>
#include <limits>

namespace {

// Takes the place of the recorder window behind g_pUDSWnd. `flags` starts at 2 so that the call
// which clears it can be seen; redraws are only counted.
class FakeRecorderWindow : public UdsWindowLink {
public:
    int SelectedCar() const override { return selected; }
    void Redraw() override { ++redraws; }
    void ClearStartTimeFlags() override { flags = 0; }
    int selected = 0;
    int redraws = 0;
    int flags = 2;
};

class UdsDialogsTest : public AppTest {
protected:
    UdsDialogsTest() : owner(new wxFrame(nullptr, wxID_ANY, "plan view"))
    {
        g_nCars = 2;
        // Samples at 0, 1, 1.5, 2 and 3 s; the heading at 1.5 s is 0.3 rad.
        util::PodVector<UdsSample>& r = g_Cars[0].m_UdsSamples;
        const double times[5] = {0.0, 1.0, 1.5, 2.0, 3.0};
        r.Clear();
        for (int i = 0; i < 5; ++i) r.PushBack(UdsSample{});
        for (int i = 0; i < 5; ++i) {
            r[i].t = times[i];
            r[i].phi = 0.2 * i - 0.1;
        }
        for (int c = 0; c < 2; ++c) g_Cars[c].m_AxleData.startVel = Tensa::Vector3d(10.0, 0.0, 0.0);
        // A bare pointer to a member, so the destructor has to clear it before the recorder goes.
        g_pUDSWnd = &recorder;
    }
    ~UdsDialogsTest() override
    {
        // A test may have closed a dialog itself, hence the null check. Destroy() only queues a
        // top-level window, so the globals are checked after wxYield() has let the deletion
        // happen.
        for (wxWindow* dlg :
             {static_cast<wxWindow*>(g_hwndUdsStartTimeDlg), static_cast<wxWindow*>(g_hwndUdsOffsetDlg)})
            if (dlg) dlg->Destroy();
        g_pUDSWnd = nullptr;
        owner->Destroy();
        wxYield();
        EXPECT_EQ(g_hwndUdsStartTimeDlg, nullptr);
        EXPECT_EQ(g_hwndUdsOffsetDlg, nullptr);
    }
    static wxTextCtrl* Edit(wxWindow* dlg, int id) { return ui::FindControlAs<wxTextCtrl>(dlg, id); }
    static std::wstring Text(wxWindow* dlg, int id) { return Edit(dlg, id)->GetValue().ToStdWstring(); }

    FakeRecorderWindow recorder;
    wxFrame* owner;
};

TEST_F(UdsDialogsTest, TypedStartTimeTurnsTheVehicleAndOkMovesItsTime)
{
    g_Cars[0].m_dUdsStartTime = 0.25;
    CUdsStartTimeDlg* dlg = OpenUdsStartTimeDlg(owner);
    ASSERT_EQ(dlg, g_hwndUdsStartTimeDlg);
    EXPECT_TRUE(dlg->GetWindowStyleFlag() & wxSTAY_ON_TOP);
    EXPECT_EQ(Text(dlg, 1710), L"0.25");

    // No Leave() or OK yet: the typed text alone turns the vehicle. Sample 2 is at 1.5 s with 0.2
    // * 2 - 0.1 = 0.3 rad, and the start velocity turns to that direction and keeps its length of
    // 10.
    ui::drive::TypeOver(Edit(dlg, 1710), "1.5");
    const CarAxleData& start = g_Cars[0].m_AxleData;
    EXPECT_DOUBLE_EQ(start.startPhi.z, 0.3);
    EXPECT_NEAR(std::atan2(start.startVel.y, start.startVel.x), 0.3, 1e-12);
    EXPECT_NEAR(std::hypot(start.startVel.x, start.startVel.y), 10.0, 1e-12);

    ui::drive::Click(ui::FindControl(dlg, 1));
    EXPECT_EQ(g_Cars[0].m_dUdsStartTime, 1.5);
    EXPECT_EQ(g_Cars[0].GetLocalTime(), 1.5);
    EXPECT_EQ(recorder.redraws, 1);
    EXPECT_EQ(g_hwndUdsStartTimeDlg, dlg) << "OK keeps the dialog open";

    // 150 s (pasted in one piece) is clamped to 100 with the range message on OK.
    Edit(dlg, 1710)->ChangeValue("150");
    ui::drive::Click(ui::FindControl(dlg, 1));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Please enter a value between -100.00 and 100.00.");
    EXPECT_EQ(g_Cars[0].m_dUdsStartTime, 100.0);

    // A vehicle without samples does not turn.
    recorder.selected = 1;
    ui::drive::TypeOver(Edit(dlg, 1710), "1.5");
    EXPECT_EQ(g_Cars[1].m_AxleData.startVel.y, 0.0);
    EXPECT_EQ(g_Cars[1].m_AxleData.startPhi.z, 0.0);

    ui::drive::Click(ui::FindControl(dlg, 2));
    // Checked without a wxYield(), so the global must be null as soon as the click returns.
    EXPECT_EQ(g_hwndUdsStartTimeDlg, nullptr);
    EXPECT_EQ(recorder.flags, 0);
}

TEST_F(UdsDialogsTest, CorrectionsAreStoredWhenTheFocusLeaves)
{
    CUdsOffsetDlg* dlg = OpenUdsOffsetDlg(owner);
    ASSERT_EQ(dlg, g_hwndUdsOffsetDlg);
    EXPECT_EQ(Text(dlg, 3100), L"0.00");
    const struct {
        int id;
        // A pointer to member lets one loop check each edit against its own field of CCar.
        double CCar::*value;
        double typed;
    } fields[] = {{3100, &CCar::m_dUdsAlOffset, 0.5},
                  {3101, &CCar::m_dUdsAqOffset, -1.25},
                  {3104, &CCar::m_dUdsSpeedFactor, 1.1}};
    for (const auto& f : fields) {
        // Only while the edit really holds the focus: the X server can move
        // the focus on its own (to a window an earlier test left behind), and
        // then the value is rightly stored already.
        int focusLost = 0;
        const auto countLoss = [&focusLost](wxFocusEvent& e) {
            ++focusLost;
            // Skip() passes the event on to the dialog's own handling; without it this counter
            // would swallow the focus loss.
            e.Skip();
        };
        Edit(dlg, f.id)->Bind(wxEVT_KILL_FOCUS, countLoss);
        ui::drive::TypeOver(Edit(dlg, f.id), wxString::FromCDouble(f.typed));
        Edit(dlg, f.id)->Unbind(wxEVT_KILL_FOCUS, countLoss);
        if (focusLost == 0 && wxWindow::FindFocus() == Edit(dlg, f.id)) {
            EXPECT_EQ(g_Cars[0].*f.value, 0.0) << "stored only when the focus leaves";
        }
        ui::drive::Leave(Edit(dlg, f.id));
        EXPECT_EQ(g_Cars[0].*f.value, f.typed);
    }
    ui::drive::Click(ui::FindControl(dlg, 1));
    EXPECT_EQ(recorder.redraws, 1);
    EXPECT_EQ(g_hwndUdsOffsetDlg, dlg);
    EXPECT_TRUE(dlg->Close());
    wxYield();
    EXPECT_EQ(g_hwndUdsOffsetDlg, nullptr);
}

// The vehicles go while both dialogs are open: OK and the edits write nothing.
TEST_F(UdsDialogsTest, NothingIsWrittenWithoutTheSelectedVehicle)
{
    CUdsStartTimeDlg* start = OpenUdsStartTimeDlg(owner);
    CUdsOffsetDlg* offsets = OpenUdsOffsetDlg(owner);
    // With two vehicles, -1 and 5 lie outside the valid range on either side. The dialogs must
    // stay open all the same.
    for (const int selected : {-1, 5}) {
        SCOPED_TRACE(selected);
        recorder.selected = selected;
        ui::drive::TypeOver(Edit(start, 1710), "2");
        ui::drive::Click(ui::FindControl(start, 1));
        ui::drive::TypeOver(Edit(offsets, 3100), "3");
        ui::drive::Leave(Edit(offsets, 3100));
        EXPECT_EQ(g_hwndUdsStartTimeDlg, start);
        EXPECT_EQ(g_hwndUdsOffsetDlg, offsets);
    }
    // Index 0 still lies inside g_Cars, but with a count of 0 it is no vehicle, so the count has
    // to be checked and not just the array bounds.
    g_nCars = 0;
    recorder.selected = 0;
    ui::drive::TypeOver(Edit(start, 1710), "2");
    ui::drive::Click(ui::FindControl(start, 1));
    ui::drive::TypeOver(Edit(offsets, 3100), "3");
    ui::drive::Leave(Edit(offsets, 3100));
    for (const CCar& car : g_Cars) {
        EXPECT_EQ(car.m_dUdsStartTime, 0.0);
        EXPECT_EQ(car.m_dUdsAlOffset, 0.0);
        EXPECT_EQ(car.GetLocalTime(), 0.0);
    }
    EXPECT_EQ(recorder.redraws, 0);
}

// Samples whose time or heading is no number neither crash nor turn the vehicle
// to a heading that is no number.
TEST_F(UdsDialogsTest, DamagedSamplesLeaveTheHeadingFinite)
{
    util::PodVector<UdsSample>& r = g_Cars[0].m_UdsSamples;
    for (int i = 0; i < 5; ++i) r[i].t = std::numeric_limits<double>::quiet_NaN();
    CUdsStartTimeDlg* dlg = OpenUdsStartTimeDlg(owner);
    ui::drive::TypeOver(Edit(dlg, 1710), "1.5");
    // The times stay NaN for this pass, now with infinite headings as well. A different text is
    // typed so that the edit changes again.
    for (int i = 0; i < 5; ++i) r[i].phi = std::numeric_limits<double>::infinity();
    ui::drive::TypeOver(Edit(dlg, 1710), "1.25");
    EXPECT_TRUE(std::isfinite(g_Cars[0].m_AxleData.startPhi.z));
    EXPECT_TRUE(std::isfinite(g_Cars[0].m_AxleData.startVel.x));
    EXPECT_TRUE(std::isfinite(g_Cars[0].m_AxleData.startVel.y));
}

} // namespace
