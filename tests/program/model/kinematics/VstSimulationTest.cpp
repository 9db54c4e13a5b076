#include "program/model/kinematics/VstSimulation.h"

#include "program/model/collision/OptimizerHost.h"
#include "program/core/AutomationLinks.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Records the commands with the switches each one met.
class Host : public OptimizerHost {
public:
    Host() { SetOptimizerHost(this); }
    ~Host() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override
    {
        commands.push_back(id);
        if (id == kCmdRunForward || id == 32792) {
            runModels.push_back(g_nSimModel);
            runDetection.push_back(g_bCollisionDetection);
            otherActive.push_back(g_Cars[1].IsActive());
        }
    }
    std::vector<int> commands, runModels, runDetection;
    std::vector<bool> otherActive;
};

class Windows : public KinResultWindows {
public:
    void UpdateDiagrams() override { ++updates; }
    void ShowDiagrams() override { ++shows; }
    int updates = 0, shows = 0;
};

class VstSimulation : public ManoeuvreTest {
protected:
    VstSimulation()
    {
        CCar& car = LoadedCar();
        car.InitSequences(1);
        car.m_AxleData.startVel = {0, -3, 0};
        g_nCars = 2;
        MakeCar(g_Cars[1]);
        g_bCollisionDetection = 1;
        g_bKeepForwardResults = 0;
        g_bKeepBackwardResults = 1;
        g_nSimModel = 0;
        g_bShowSimProgress = 1;
    }

    // Reaction for 1 s by time before the collision at boundary 1, braking at
    // 8 m/s² over 20 m after it.
    static VstTable Table()
    {
        VstTable t;
        t.ds[0] = {L"20.00", true};
        t.a[0] = {L"-8.00", true};
        t.vPrime[0] = {L"0.00", true};
        t.a[1] = {L"0.00", true};
        t.dt[1] = {L"1.00", true};
        t.dv[1] = {L"10.00", true};
        t.timeOrigin = 1;
        SolveVstTable(t, 1); // as the page shows it after its last calculation
        return t;
    }

    Host host;
    Windows windows;
};

TEST_F(VstSimulation, PhasesAroundTheTimeOriginAndBothRuns)
{
    VstTable t = Table();
    ASSERT_TRUE(SimulateVstTable(0, t, 1, windows));
    EXPECT_EQ(host.commands, (std::vector<int>{32788, 32788, 32788, 32790, 32802, 32792, 32802}));
    EXPECT_EQ(host.runModels, (std::vector<int>{1, 1}));
    EXPECT_EQ(host.runDetection, (std::vector<int>{0, 0}));
    EXPECT_EQ(host.otherActive, (std::vector<bool>{false, false}));
    EXPECT_EQ(windows.updates, 1);
    EXPECT_EQ(windows.shows, 1);

    // the table was solved and stored
    EXPECT_EQ(g_Cars[0].m_KinParams.vstVPrime[1], L"64.40");
    // the start speed is the one after the event at the time origin, in the old direction
    const Tensa::Vector3d& v = g_Cars[0].m_AxleData.startVel;
    EXPECT_NEAR(v.y, -64.40 / 3.6, 1e-9);
    EXPECT_NEAR(v.x, 0, 1e-9);

    // before t = 0: the speed change and the reaction by time; after it the braking by distance
    bool reaction = false, braking = false, change = false;
    for (const SeqList* n = g_Cars[0].GetSeqs(); n; n = n->next) {
        if (n->seq.type == SeqType::DeltaV && n->seq.values[0] == 10.0) change = true;
        if (n->seq.values[28] == -1.0) reaction = true;
        if (n->seq.type == SeqType::Braking && n->seq.values[28] == 20.0) braking = true;
    }
    EXPECT_TRUE(reaction);
    EXPECT_TRUE(braking);
    EXPECT_TRUE(change);

    // everything switched for the runs is back
    EXPECT_EQ(g_bCollisionDetection, 1);
    EXPECT_EQ(g_bKeepForwardResults, 0);
    EXPECT_EQ(g_bKeepBackwardResults, 1);
    EXPECT_EQ(g_nSimModel, 0);
    EXPECT_EQ(g_bShowSimProgress, 1);
    EXPECT_TRUE(g_Cars[1].IsActive());
}

TEST_F(VstSimulation, NothingWithoutTheSpeedAtTheTimeOrigin)
{
    VstTable t = Table();
    t.timeOrigin = 3; // v'[3] is not known
    const int phases = g_Cars[0].GetNrOfSequences();
    EXPECT_FALSE(SimulateVstTable(0, t, 1, windows));
    VstTable u = Table();
    EXPECT_FALSE(SimulateVstTable(5, u, 1, windows));
    g_nCars = 0;
    EXPECT_FALSE(SimulateVstTable(0, u, 1, windows));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(windows.shows, 0);
    EXPECT_EQ(g_Cars[0].GetNrOfSequences(), phases);
    EXPECT_EQ(g_Cars[0].m_KinParams.vstDs[0], L"");
    // the speed after the event at the time origin solved only by the
    // calculation still counts as empty
    VstTable typed;
    typed.ds[0] = {L"20.00", true};
    typed.a[0] = {L"-8.00", true};
    typed.vPrime[0] = {L"0.00", true};
    typed.timeOrigin = 1;
    EXPECT_FALSE(SimulateVstTable(0, typed, 1, windows));
}

} // namespace
