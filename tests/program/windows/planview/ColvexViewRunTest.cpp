#include "platform/fw/EventPump.h"
#include "platform/fw/KeyState.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/RunCouplings.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using namespace model_test;

class ColvexViewRun : public CarTest, public ColvexViewFixture {
protected:
    ColvexViewRun()
    {
        g_SaveInter = 4;
        g_bSaveEveryStep = 0;
        g_bSilentRun = 0;
        g_bMeshContact = 0;
        g_bContactEvenStep = 0;
        Create();
    }
    ~ColvexViewRun() override { SetRunCouplings(nullptr); }
};

TEST_F(ColvexViewRun, BrakingRunStopsByItselfRepaintingAfterEachPass)
{
    const double v0 = 20.0, mu = 0.8;
    CCar& car = RunCar(0, v0, {StartPhase(), LevelPhase(100.0, 100.0)});
    car.Activate();
    EXPECT_EQ(view->m_bStop, 1);
    const int paints = window.m_nRedrawsNow;

    // As the run command does: the stop flag cleared, then the run.
    view->m_bStop = 0;
    view->SimulateForward();

    // The steps to rest by hand: the level builds up over two steps, the
    // wheels stop at 0.5 km/h after 0.5 s; 12 steps of 5 ms make a pass.
    double v = v0, t = 0.0;
    int n = 0;
    while (!(v <= 0.5 / 3.6 && t > 0.5)) {
        const double level = n == 0 ? 0.0 : n == 1 ? 0.5 : mu;
        v -= level * kG * std::min(40.0 * v, 1.0) * kDt;
        t += kDt;
        ++n;
    }
    // A repaint after every pass that ends with the car still moving: all but
    // the one in which it comes to rest, and none after the last, empty pass.
    const int passesWithActiveCar = static_cast<int>(std::ceil(n / 12.0)) - 1;
    EXPECT_EQ(view->m_bStop, 1);
    EXPECT_EQ(window.m_nRedrawsNow - paints, passesWithActiveCar);
    EXPECT_GT(car.GetLocalTime(), 0.5);
}

TEST_F(ColvexViewRun, ResetPutsTheMultibodySystemBackToItsStartOrFirstState)
{
    CMBSystem system;
    CMBSystem* const saved = g_pMBSystem;
    g_pMBSystem = &system;
    system.m_bUseODE = false;
    CMultiBodyElement& body = *system.AddBody();
    body.SetInitPos({0, 0, 10});
    system.InitSimulation(0);
    for (int k = 0; k < 4; ++k) {
        system.Step(0.005, false);
        system.StoreTimeStep();
    }
    ASSERT_EQ(body.m_History.size(), 5u);

    // Results kept: the first stored state.
    g_bKeepForwardResults = 1;
    view->ResetSimulation();
    EXPECT_EQ(body.m_Pos.z, 10.0);
    EXPECT_EQ(body.m_InitPos.z, 10.0) << "the start pose, not the end pose, becomes the start";

    // Otherwise the run starts again from the initial state.
    g_bKeepForwardResults = 0;
    for (int k = 0; k < 4; ++k) {
        system.Step(0.005, false);
        system.StoreTimeStep();
    }
    view->ResetSimulation();
    EXPECT_EQ(body.m_Pos.z, 10.0);
    EXPECT_EQ(body.m_History.size(), 1u);
    g_pMBSystem = saved;
}

TEST_F(ColvexViewRun, EscThroughTheEventPumpEndsTheRunAfterItsPass)
{
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.Activate();
    SetSimTimeStep(0.005);
    fw::ScopedEventPump pump;
    pump.pump.queue.push_back({fw::PendingEvent::KeyDown, fw::VK_ESCAPE});
    view->m_bStop = 0;
    view->SimulateForward();
    EXPECT_EQ(view->m_bStop, 1);
    EXPECT_NEAR(car.GetLocalTime(), 0.06, 1e-9);
}

TEST_F(ColvexViewRun, SilentRunsUseTheCreatedView)
{
    // The forward impact's repeated runs find the view that was created last.
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(100.0, 100.0)});
    car.Activate();
    const int paints = window.m_nRedrawsNow;
    RunForwardSimulation(0, 0);
    EXPECT_EQ(view->m_bStop, 1);
    EXPECT_EQ(window.m_nRedrawsNow, paints); // silent
    EXPECT_GT(car.GetLocalTime(), 0.5);

    // Without a view there is no run.
    view->OnDestroy();
    CCar& other = RunCar(1, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    other.Activate();
    RunForwardSimulation(0, 0);
    EXPECT_EQ(other.GetLocalTime(), 0.0);
}

// A reset after a run keeps the bodies the run left alone; one whose vehicle
// changed in between is made anew, and the contact mesh follows it.
TEST_F(ColvexViewRun, ResetKeepsTheBodiesARunLeftAndMakesAChangedOneAnew)
{
    g_bDefaultBodyStyle = 0;
    g_bMeshContact = 1;
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(100.0, 100.0)});
    car.Activate();
    car.CreateNormalCar();
    const Zeichna::Entity* first = car.m_pDxfCar3D->GetEntity(0);
    view->m_bStop = 0;
    view->SimulateForward();
    ASSERT_GT(car.GetLocalTime(), 0.5);
    view->ResetSimulation();
    EXPECT_EQ(car.m_pDxfCar3D->GetEntity(0), first);
    EXPECT_EQ(car.GetLocalTime(), 0.0);
    // Lengths along x of the body and of its contact mesh.
    auto lengths = [&car] {
        const Tensa::AxisAlignedBox3f& box = car.m_pDxfCar3D->GetBounds();
        double lo = 1e9, hi = -1e9;
        for (const ContactMeshNode& n : car.m_ContactMesh.m_Nodes) {
            lo = std::min(lo, n.rest.x);
            hi = std::max(hi, n.rest.x);
        }
        return std::pair<double, double>(box.maximum.x - box.minimum.x, hi - lo);
    };
    ASSERT_GT(car.m_ContactMesh.m_Nodes.Size(), 0u);
    const auto [body, mesh] = lengths();

    // A metre longer, with the front and the wheels where they were.
    car.m_dLength += 1.0;
    view->ResetSimulation();
    EXPECT_NE(car.m_pDxfCar3D->GetEntity(0), first);
    const auto [longerBody, longerMesh] = lengths();
    EXPECT_NEAR(longerBody - body, 1.0, 1e-5);
    EXPECT_NEAR(longerMesh - mesh, 1.0, 1e-5);
    g_bMeshContact = 0;
    g_bDefaultBodyStyle = 1;
}

} // namespace
