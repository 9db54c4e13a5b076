/*
 * Drives a test-owned multibody system through the couplings of a forward run and through the plan
 * view's links. The fixture points g_pMBSystem at its own system and puts the old pointer back at
 * the end. The run tests register the application's couplings, set the time step and start a
 * ForwardRun whose host stops it after one pass. The checks then read what arrived: window update
 * counts, stored body states, or start positions moved by a drag.
 */
#include "program/app/AppRunCouplings.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/SimCommands.h"
#include "program/windows/planview/VehicleDrag.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace model_test;

struct StoppedHost : ForwardRunHost {
    int32_t stop = 1; // one pass
    int32_t& StopFlag() override { return stop; }
    bool CheckUserAbort() override { return false; }
    bool ContinueHeld() override { return false; }
    void RepaintAfterPass() override {}
};

// The program's system pointer turned to a system of the test.
class MBRunWiring : public CarTest {
protected:
    // m_saved takes the old pointer in the initialiser list, before the body overwrites it. The
    // run settings are globals, so they are set anew for each test.
    MBRunWiring() : m_saved(g_pMBSystem)
    {
        g_pMBSystem = &system;
        system.m_bUseODE = false;
        g_SaveInter = 4;
        g_bSaveEveryStep = 0;
        g_bSilentRun = 0;
        g_bMeshContact = 0;
    }
    // Runs even when an ASSERT ends the test early, so neither the pointer to the fixture's system
    // nor the couplings outlast it.
    ~MBRunWiring() override
    {
        g_pMBSystem = m_saved;
        SetRunCouplings(nullptr);
    }

    CMBSystem system;

private:
    CMBSystem* m_saved;
};

// A diagram window that counts its rebuilds.
class CountingDiagram : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    int32_t Show(int32_t code) override
    {
        // The result is the visibility before the call, so it is read before visible changes.
        const bool was = visible;
        visible = code != kShowHide;
        return was;
    }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { ++updates; }

    bool visible = true;
    int updates = 0;
};

} // namespace

TEST_F(MBRunWiring, VisibleDiagramsAreRebuiltAfterThePassAndAtTheEndThe3DWindowAfterThePass)
{
    RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)}).Activate();
    CountingDiagram shown, view3d;
    ToolWindowRegistration a(ToolSlot::DiagramWnd, &shown);
    ToolWindowRegistration b(ToolSlot::View3DWnd, &view3d);
    SetRunCouplings(&ApplicationRunCouplings());
    ASSERT_TRUE(SetSimTimeStep(0.001));
    struct Case {
        bool silentOptimiser;
        int rebuilds;
        int redraws3D;
    } cases[] = {{false, 2, 1}, {true, 0, 0}};
    for (const Case& c : cases) {
        // The windows stay registered for both cases, so their counters start again from zero each
        // time.
        shown.updates = view3d.updates = 0;
        g_Optimizer.g_bNoScreenUpdate = c.silentOptimiser;
        StoppedHost host;
        ForwardRun run(host);
        run.SimulateForward();
        g_Optimizer.g_bNoScreenUpdate = false;
        EXPECT_EQ(shown.updates, c.rebuilds) << c.silentOptimiser;
        EXPECT_EQ(view3d.updates, c.redraws3D) << c.silentOptimiser;
    }
}

TEST_F(MBRunWiring, ForwardRunStepsAndStoresTheSystemEvery5ms)
{
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.Activate();
    CMultiBodyElement& body = *system.AddBody();
    body.SetInitPos({0, 0, 10});
    system.InitSimulation(0);
    SetRunCouplings(&ApplicationRunCouplings());
    ASSERT_TRUE(SetSimTimeStep(0.001));
    StoppedHost host;
    ForwardRun run(host);
    run.SimulateForward();
    // One pass of 60 steps of 1 ms: a state at the start and one per 5 ms.
    ASSERT_EQ(body.m_History.size(), 13u);
    for (size_t k = 0; k < 13; ++k) EXPECT_NEAR(body.m_History[k].m_dTime, 0.005 * double(k), 1e-9) << k;
    // The free fall over 0.06 s is 0.5 * 9.81 * 0.0036 = 0.0177, so z ends near 9.9823. The
    // tolerance is far below that drop, so a body that never moved fails.
    EXPECT_NEAR(body.m_Pos.z, 10 - 0.5 * 9.81 * 0.06 * 0.06, 1e-3);

    PlanViewSimLink link;
    link.RestoreMultibodyState(false);
    EXPECT_EQ(body.m_Pos.z, 10.0);
    link.RestoreMultibodyState(true);
    EXPECT_EQ(body.m_dTime, body.m_History.back().m_dTime);
}

TEST_F(MBRunWiring, DragMovesOnlyThePickedSubsystem)
{
    // BodyCount is read after AddBody, so the bodies stand at x = 1, 2 and 3.
    for (const int32_t id : {10000, 30000, 30000}) {
        CMultiBodyElement& b = *system.AddBody();
        b.System = id;
        b.SetInitPos({double(system.BodyCount()), 0, 0});
    }
    MultibodyDragLink link;
    link.SelectSubsystem(30000, true);
    EXPECT_EQ(link.GetRefPosition(true), Tensa::Vector3d(2, 0, 0));
    link.SetInitPosition({5, 5, 0}, true);
    link.SetInitOrientation({0, 0, 0.5}, true, true);
    link.AssembleJoints(true);
    EXPECT_EQ(system.Body(0).m_InitPos, Tensa::Vector3d(1, 0, 0));
    EXPECT_EQ(system.Body(1).m_InitPos, Tensa::Vector3d(5, 5, 0));
    // The reference point is the subsystem's first body. Moving it from (2, 0) to (5, 5) takes the
    // other one from (3, 0) to (6, 5), and the turn by 0.5 then swings that offset of (1, 0) about
    // (5, 5).
    EXPECT_NEAR(system.Body(2).m_InitPos.x, 5 + std::cos(0.5), 1e-12);
    EXPECT_NEAR(system.Body(2).m_InitPos.y, 5 + std::sin(0.5), 1e-12);
    EXPECT_NEAR(link.GetRefPhi(true).z, 0.5, 1e-12);
    EXPECT_EQ(system.Body(0).m_InitPhi.z, 0.0);
    EXPECT_EQ(link.BodyCount(), 3);
    EXPECT_TRUE(link.IsActive());
}
