/*
 * Runs the table dialog under a real wx frame and checks how edits travel between its report, its
 * chart and the vehicle's stored table. The fixture fills g_Cars and installs the dialog; Open
 * raises it through the plan view's hook, SetCell changes a cell, and Press clicks a button and
 * lets the events run. An edit stays in the report until Apply, OK, Simulate, a save or a change
 * of vehicle stores it, so the tests compare the cells with Braking(). Cells hold per cent where
 * the stored braking table holds fractions.
 */
#include "program/windows/diagrams/TableDialog.h"

#include "platform/fw/KeyState.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/ReportView.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/AppKeyLink.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/TableTextFile.h"
#include "program/windows/diagrams/TableChart.h"
#include "program/windows/manoeuvres/SimTableRecords.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ModelCommandHooks.h"
#include "program/model/vehicle/SimTableData.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <utility>
#include <vector>

namespace {

class TableDialogTest : public AppTest {
protected:
    TableDialogTest() : frame(new wxFrame(nullptr, wxID_ANY, "view"))
    {
        frame->SetSize(0, 0, 400, 300);
        // Two vehicles of four wheels; vehicle 0 brakes at 20 % from 1 s and 50 % from 2 s.
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            g_Cars[c].m_nWheels = 4;
            g_Cars[c].SetBoxName(c == 0 ? L"Car A" : L"Car B");
        }
        // The two vehicles differ in row count and times, so a test can tell whose table the
        // report shows.
        Braking(0) = {Row(1.0, 0.2), Row(2.0, 0.5)};
        Braking(1) = {Row(3.0, 0.1)};
        InstallTableDialog(frame);
    }
    ~TableDialogTest() override
    {
        RemoveTableDialog();
        // Destroy() on a top-level window only queues the deletion. Settle() has to run
        // afterwards, or the frame and its dialogs would last into the next test.
        frame->Destroy(); // open dialogs go with their parent
        Settle();
    }

    // Runs the pending events more than once, because a handler may post further events that a
    // single pass could leave waiting.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) wxYield();
    }
    // The level is a fraction, and all four wheels get the same one: 0.2 appears in the report as
    // 20 %.
    static CSimBrakingData Row(double t, double level)
    {
        CSimBrakingData row;
        row.m_dTime = t;
        row.m_dAcceleration = level;
        row.m_Values.assign(4, level);
        return row;
    }
    // Returns the vehicle's own table and not a copy, so tests can both prepare it and see what
    // the dialog has stored.
    static std::vector<CSimBrakingData>& Braking(int car) { return g_Cars[car].GetSimTable().m_Braking; }

    // Opens the dialog through the plan view's command hook.
    CTableDialog* Open(int mode)
    {
        // The count taken before the call shows whether a window was really added. If not, the
        // result is null, and callers must check for that before they use it. Mode 0 is the
        // steering table and mode 1 the braking table.
        const size_t before = ToolWindows().All(ToolSlot::TableDialog).size();
        TheModelCommandHooks().openTableWindow(mode);
        Settle();
        const std::vector<ToolWindow*> open = ToolWindows().All(ToolSlot::TableDialog);
        if (open.size() != before + 1) return nullptr;
        // The newest window is taken to be the last in the slot. NativeWindow() has to be turned
        // back into a wxWindow before the dynamic_cast can test for the dialog type.
        return dynamic_cast<CTableDialog*>(static_cast<wxWindow*>(open.back()->NativeWindow()));
    }
    // Item 0 is the time and item 1 the level or angle; in the braking table items 2 to 5 are the
    // wheels.
    static double Cell(CTableDialog& dlg, int row, int item)
    {
        return dlg.GetReport().GetRecord(row)->GetNumberItem(item)->GetValue();
    }
    static void SetCell(CTableDialog& dlg, int row, int item, double value)
    {
        // Sets the value without announcing an edit. A test that needs the dialog to react calls
        // ItemValueChanged or RebuildChart itself.
        dlg.GetReport().GetRecord(row)->GetNumberItem(item)->SetValue(value);
    }
    static void Press(CTableDialog& dlg, int id)
    {
        ui::drive::Click(ui::FindControl(&dlg, id));
        Settle();
    }

    wxFrame* frame;
};

TEST_F(TableDialogTest, OpensFromTheCommandHookWithTheVehiclesTable)
{
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_FALSE(dlg->IsModal());
    EXPECT_EQ(dlg->GetTitle().ToStdWstring(), Str(40865));
    ui::ReportControl& report = dlg->GetReport();
    ASSERT_EQ(report.GetRecordCount(), 2);
    EXPECT_EQ(report.GetColumnCount(), 6); // time, level, four wheels
    // The stored 0.5 is shown as 50 per cent.
    EXPECT_DOUBLE_EQ(Cell(*dlg, 1, 1), 50.0);
    ASSERT_EQ(dlg->GetChart()->GetSeries().size(), 4u);
    EXPECT_EQ(dlg->GetChart()->GetXTitle(), L"t [s]");
    EXPECT_EQ(dlg->GetChart()->GetYTitle(), Str(1900) + L" [%]");

    // The braking dialog is still open, so the slot must hold both windows and the second must not
    // replace the first.
    CTableDialog* steering = Open(0);
    ASSERT_NE(steering, nullptr);
    EXPECT_EQ(steering->GetKind(), kSteeringTable);
    EXPECT_EQ(steering->GetTitle().ToStdWstring(), Str(40866));
    EXPECT_EQ(ToolWindows().All(ToolSlot::TableDialog).size(), 2u);
}

TEST_F(TableDialogTest, CtrlShiftPOpensTheSteeringTable)
{
    AppKeyLink keys;
    ScopedPlanViewLink<PlanViewKeyLink> link(&keys);
    CColvexView view;
    fw::ScopedKeyState state;
    // OnKeyDown is given only the letter, so Ctrl and Shift have to be down in the key state
    // before the call.
    state.keys.Press(fw::VK_CONTROL);
    state.keys.Press(fw::VK_SHIFT);
    view.OnKeyDown('P', 1, 0);
    Settle();
    const std::vector<ToolWindow*> open = ToolWindows().All(ToolSlot::TableDialog);
    ASSERT_EQ(open.size(), 1u);
    auto* dlg = dynamic_cast<CTableDialog*>(static_cast<wxWindow*>(open[0]->NativeWindow()));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetKind(), kSteeringTable);
}

TEST_F(TableDialogTest, ApplyStoresAndCancelKeepsTheLastStore)
{
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    // The cell takes per cent: 50 typed here is stored as 0.5.
    SetCell(*dlg, 0, 1, 50.0);
    Press(*dlg, CTableDialog::IDC_APPLY);
    ASSERT_EQ(Braking(0).size(), 2u);
    EXPECT_DOUBLE_EQ(Braking(0)[0].m_dAcceleration, 0.5);

    // Apply leaves the dialog open, so a later edit can still be dropped. Cancel throws away the
    // 70 but does not undo the 50 already stored.
    SetCell(*dlg, 0, 1, 70.0);
    Press(*dlg, wxID_CANCEL);
    EXPECT_DOUBLE_EQ(Braking(0)[0].m_dAcceleration, 0.5);
    EXPECT_TRUE(ToolWindows().All(ToolSlot::TableDialog).empty());

    // Cancel closed the first dialog, so the old pointer must not be used again.
    dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    SetCell(*dlg, 1, 1, 80.0);
    Press(*dlg, wxID_OK);
    EXPECT_DOUBLE_EQ(Braking(0)[1].m_dAcceleration, 0.8);
    EXPECT_TRUE(ToolWindows().All(ToolSlot::TableDialog).empty());
}

TEST_F(TableDialogTest, ChartSortsByTimeWhileTheReportKeepsItsOrder)
{
    Braking(0) = {Row(2.0, 0.5)};
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    // One row: one point per wheel.
    ASSERT_EQ(dlg->GetChart()->GetSeries().size(), 4u);
    EXPECT_EQ(dlg->GetChart()->GetSeries()[0].points.size(), 1u);

    Press(*dlg, CTableDialog::IDC_ADD);
    ASSERT_EQ(dlg->GetReport().GetRecordCount(), 2);
    // The new row is second in the report but earlier in time. The chart must put it first, with
    // 1.0 before 2.0, and leave the rows of the report where they are.
    SetCell(*dlg, 1, 0, 1.0);
    SetCell(*dlg, 1, 2, 7.0);
    dlg->RebuildChart();
    // The series are looked up only after the rebuild, so the reference belongs to the new data.
    const TableChartSeries& wheel = dlg->GetChart()->GetSeries()[0];
    ASSERT_EQ(wheel.points.size(), 2u);
    EXPECT_EQ(wheel.points[0], std::make_pair(1.0, 7.0));
    EXPECT_EQ(wheel.points[1], std::make_pair(2.0, 50.0));
    EXPECT_DOUBLE_EQ(Cell(*dlg, 0, 0), 2.0);
    // Update() paints the invalid area at once instead of waiting for the event loop, so the
    // redraw count can be read on the next line.
    dlg->GetChart()->Update();
    EXPECT_GT(dlg->GetChart()->GetRedrawCount(), 0);

    // No rows: no series, and the axis titles stay unset.
    CTableDialog* empty = Open(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->GetChart()->GetSeries().empty());
    EXPECT_TRUE(empty->GetChart()->GetXTitle().empty());
    EXPECT_TRUE(empty->GetChart()->GetYTitle().empty());
}

TEST_F(TableDialogTest, SimulateResetsAndRunsWithThePlanViewHeld)
{
    CRefreshParams refresh;
    // Each handler notes its id together with the redraw lock at the moment it runs. This proves
    // both the order of the two commands and that the lock was on during each.
    std::vector<std::pair<int, int>> sent;
    int owner = 0;
    ui::CommandRouter::Instance().Add(
        32788, [&](int id) { sent.emplace_back(id, refresh.m_bNoRedraw); }, &owner);
    ui::CommandRouter::Instance().Add(
        32790, [&](int id) { sent.emplace_back(id, refresh.m_bNoRedraw); }, &owner);
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    SetCell(*dlg, 0, 1, 30.0);
    Press(*dlg, CTableDialog::IDC_SIMULATE);
    // The handlers hold references to local variables, so they must leave the router before the
    // test returns.
    ui::CommandRouter::Instance().Remove(&owner);
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{32788, 1}, {32790, 1}}));
    // The lock has to be released after the run, or the plan view would stay frozen. The edited
    // row was stored as well, 30 % as 0.3.
    EXPECT_EQ(refresh.m_bNoRedraw, 0);
    EXPECT_DOUBLE_EQ(Braking(0)[0].m_dAcceleration, 0.3);
}

TEST_F(TableDialogTest, ALevelEditRecomputesTheWheels)
{
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    // Without a centre of gravity height every wheel takes the deceleration
    // over g: 19.62 / 9.81 = 200 %.
    SetCell(*dlg, 0, 1, 19.62);
    dlg->GetReport().ItemValueChanged(0, 1);
    for (int wheel = 2; wheel < 6; ++wheel) EXPECT_NEAR(Cell(*dlg, 0, wheel), 200.0, 1e-9);
    // An edit of another column leaves the wheels.
    SetCell(*dlg, 1, 1, 19.62);
    // The level cell has changed, but the notice names column 0. Only a notice for column 1
    // recomputes the wheels, so they keep the 50 % of the stored row.
    dlg->GetReport().ItemValueChanged(1, 0);
    EXPECT_DOUBLE_EQ(Cell(*dlg, 1, 2), 50.0);
}

TEST_F(TableDialogTest, TheRowButtonDeletesOnlyOnYes)
{
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    // The answers are used in order: the first click is refused and the second confirmed.
    messages.service.answers = {fw::IDNO, fw::IDYES};
    dlg->GetReport().ClickItemButton(0, 0);
    EXPECT_EQ(dlg->GetReport().GetRecordCount(), 2);
    dlg->GetReport().ClickItemButton(0, 0);
    ASSERT_EQ(dlg->GetReport().GetRecordCount(), 1);
    // The second row moves up into the place of the deleted one.
    EXPECT_DOUBLE_EQ(Cell(*dlg, 0, 0), 2.0);
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].text, Str(210));
    // The mask picks out the button bits, so an icon flag in the type does not disturb the
    // comparison.
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_TYPEMASK, fw::MB_YESNO);
    // The table changes only when the rows are stored.
    EXPECT_EQ(Braking(0).size(), 2u);
}

TEST_F(TableDialogTest, ChangingTheVehicleStoresThePreviousOne)
{
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    SetCell(*dlg, 0, 1, 40.0);
    auto* combo = ui::FindControlAs<CFzCombo>(dlg, CTableDialog::IDC_VEHICLE);
    ASSERT_NE(combo, nullptr);
    // The position in the list need not equal the vehicle's index, so FindCarItem looks it up.
    ui::drive::Select(combo, combo->FindCarItem(1));
    Settle();
    EXPECT_EQ(dlg->GetVehicle(), 1);
    // The store must go to vehicle 0, which was shown during the edit, and must come before the
    // report is filled from vehicle 1.
    EXPECT_DOUBLE_EQ(Braking(0)[0].m_dAcceleration, 0.4);
    ASSERT_EQ(dlg->GetReport().GetRecordCount(), 1);
    EXPECT_DOUBLE_EQ(Cell(*dlg, 0, 0), 3.0);
}

TEST_F(TableDialogTest, FilesLoadIntoTheReportOnly)
{
    test_support::TempFolder folder;
    folder.Write("steer.txt", "t [s]\tsteering [deg]\r\n0,5\t90,0\r\n1.5\t-45\r\n");
    folder.Write("brake.txt", "t [s]\ta [m/ss]\r\n1\t10\r\n");
    Braking(0) = {};
    // One stored row against two in the file: an unwanted store while loading would show as a
    // changed size.
    g_Cars[0].GetSimTable().m_Steering.resize(1);
    CTableDialog* dlg = Open(0);
    ASSERT_NE(dlg, nullptr);

    dlg->LoadData(folder.Wide("steer.txt"));
    ASSERT_EQ(dlg->GetReport().GetRecordCount(), 2);
    EXPECT_DOUBLE_EQ(Cell(*dlg, 0, 0), 0.5);
    EXPECT_NEAR(Cell(*dlg, 0, 1), 90.0, 1e-9);
    EXPECT_NEAR(Cell(*dlg, 1, 1), -45.0, 1e-9);
    EXPECT_EQ(g_Cars[0].GetSimTable().m_Steering.size(), 1u);

    // A missing file leaves the report; a braking file gives the steering table no rows.
    dlg->LoadData(folder.Wide("none.txt"));
    EXPECT_EQ(dlg->GetReport().GetRecordCount(), 2);
    dlg->LoadData(folder.Wide("brake.txt"));
    EXPECT_EQ(dlg->GetReport().GetRecordCount(), 0);
    EXPECT_EQ(g_Cars[0].GetSimTable().m_Steering.size(), 1u);

    // Saving stores the rows first, then writes them.
    dlg->LoadData(folder.Wide("steer.txt"));
    dlg->SaveData(folder.Wide("out.txt"));
    EXPECT_EQ(g_Cars[0].GetSimTable().m_Steering.size(), 2u);
    EXPECT_EQ(folder.Read("out.txt"), "t [s]\tsteering [deg]\r\n0.500000\t90.000000\r\n1.500000\t-45.000000\r\n");
}

TEST_F(TableDialogTest, AVehicleThatWentIsNeverWritten)
{
    CTableDialog* dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    SetCell(*dlg, 0, 1, 90.0);
    // The dialog still refers to vehicle 0, which no longer counts as present. g_Cars[0] can still
    // be read, so the test can see that none of the three buttons wrote to it.
    g_nCars = 0;
    Press(*dlg, CTableDialog::IDC_APPLY);
    Press(*dlg, CTableDialog::IDC_ADD);
    Press(*dlg, wxID_OK);
    EXPECT_DOUBLE_EQ(Braking(0)[0].m_dAcceleration, 0.2);
    // OK closes the dialog even when there is nothing it may store.
    EXPECT_TRUE(ToolWindows().All(ToolSlot::TableDialog).empty());

    // Opened without vehicles: no rows, and nothing to store.
    dlg = Open(1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetReport().GetRecordCount(), 0);
    Press(*dlg, wxID_OK);
    EXPECT_EQ(Braking(0).size(), 2u);
}

} // namespace
