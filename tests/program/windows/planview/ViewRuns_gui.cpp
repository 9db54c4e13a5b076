#include "platform/fw/MessageService.h"
#include "program/core/ServerCardata.h"
#include "program/windows/planview/ColvexView.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <wx/event.h>

namespace {

using namespace model_test;

// The vehicle table as a fresh program has it.
struct CarTableReset : CarTest {
    using CarTest::Reset;
};

// A command chosen in the main frame's menu.
void ChooseMenu(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(g_pMainFrame);
    g_pMainFrame->GetEventHandler()->ProcessEvent(event);
}

TEST(ViewRunsWindow, RunFromTheMenuBrakesToRestAndResetPutsTheVehicleBack)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);

    bool ran = false;
    double stopTime = 0, stopSpeed = 1, startX = 1, travelled = 0, afterResetTime = 1, afterResetX = -1;
    bool stopFlag = false, enabledWithCar = false;
    uint32_t afterResetSets = 0;
    int afterUndoCars = -1, afterNewCars = -1, afterNewListed = -1;
    uint32_t afterUndoSets = 0;
    std::string busy;
    ASSERT_EQ(RunWindowedProgram(profile,
                                 [&] {
                                     CColvexView* view = ThePlanView();
                                     if (!view) return;
                                     ran = true;
                                     // A question would wait for a user: every box answers at once.
                                     fw::ScopedRecordingMessages messages;
                                     // 20 m/s, braking at full level on a friction of 0.8, on a vehicle
                                     // table that earlier tests of this program may have filled.
                                     CarTableReset::Reset();
                                     // The vehicle joins the program's list as a loaded one does; the
                                     // phases a new vehicle starts with make way for the test's.
                                     ASSERT_NE(g_pCarList, nullptr);
                                     ASSERT_NE(g_pCarList->AddCar(true), nullptr);
                                     while (g_Cars[0].GetNrOfSequences() > 0) g_Cars[0].DeleteSequence(0);
                                     CCar& car = RunCar(0, 20.0, {StartPhase(), LevelPhase(100.0, 100.0)});
                                     car.Activate();
                                     g_SaveInter = 4;
                                     startX = car.GetCOGPos().x;
                                     ViewCmdUI ui;
                                     enabledWithCar = view->OnUpdateCommand(32790, ui) && ui.enabled;

                                     ChooseMenu(32790);
                                     stopFlag = view->m_bStop == 1;
                                     stopTime = car.GetLocalTime();
                                     stopSpeed = car.GetDynParams().GetVel().Length();
                                     travelled = car.GetCOGPos().x - startX;

                                     ChooseMenu(32788);
                                     afterResetTime = car.GetLocalTime();
                                     afterResetSets = car.GetDataSetCount();
                                     afterResetX = car.GetCOGPos().x;
                                     busy = g_ServerCardata.GetValue("BUSY");

                                     // Undo takes the reset back: the vehicle's run is stored again.
                                     ChooseMenu(7007);
                                     afterUndoCars = ListedCarCount();
                                     afterUndoSets = g_Cars[0].GetDataSetCount();
                                     // New empties the project; its question about the changes is answered No.
                                     messages.service.answers = {fw::IDNO};
                                     ChooseMenu(133);
                                     afterNewCars = g_nCars;
                                     afterNewListed = ListedCarCount();
                                     // Closing would ask to save the changed project.
                                     g_bModified = 0;
                                 }),
              0);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(enabledWithCar);
    EXPECT_TRUE(stopFlag);
    // v² / (2 µ g) = 400 / 15.7 = 25.5 m, a little more for the build-up.
    EXPECT_GT(stopTime, 2.4);
    EXPECT_LT(stopSpeed, 0.5 / 3.6 + 1e-9);
    EXPECT_GT(travelled, 25.0);
    EXPECT_LT(travelled, 28.0);
    EXPECT_EQ(afterResetTime, 0.0);
    EXPECT_EQ(afterResetSets, 1u);
    EXPECT_DOUBLE_EQ(afterResetX, startX);
    EXPECT_EQ(busy, "0");
    EXPECT_EQ(afterUndoCars, 1);
    EXPECT_GT(afterUndoSets, 10u);
    EXPECT_EQ(afterNewCars, 0);
    EXPECT_EQ(afterNewListed, 0);
}

} // namespace
