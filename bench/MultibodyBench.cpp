// The multibody system's own solver against the dynamics library's world
// step on the same swinging chain, the own solver on a hanging chain, the same chain
// lying on the ground on the dynamics engine, the history
// lookup the drawings make for every body on every redraw, the diagram
// curves of a long run, the definition file and the vehicles' contact
// ellipsoids.
#include "program/core/ProgramState.h"
#include "program/project/diagrams/DiaCurve.h"
#include "program/model/multibody/MBEngine.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"

#include "tests/program/model/multibody/MBDenseJointSolve.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long> g_allocations{0};

// A 16-body chain of 15 ball joints hanging from its first body, which four
// spring-dampers hold to its neighbours; no contacts.
void BuildChain(CMBSystem& s, int mode)
{
    s.Clear();
    s.m_bUseODE = false;
    s.m_nSolverMode = mode;
    for (int k = 0; k < 16; ++k) {
        CMultiBodyElement& b = *s.AddBody();
        b.m_nContactEnabled = 0;
        b.m_dA = b.m_dB = b.m_dC = 0.1;
        b.CalcInertia();
        b.SetInitPos({0.2 * k, 0, 2});
    }
    for (int k = 0; k < 15; ++k) {
        CMBJoint& j = *s.AddJoint();
        j.m_nBody1 = k;
        j.m_nBody2 = k + 1;
        j.m_pBody1 = &s.Body(size_t(k));
        j.m_pBody2 = &s.Body(size_t(k + 1));
        j.JointPos1 = {0.1, 0, 0};
        j.JointPos2 = {-0.1, 0, 0};
    }
    for (int k = 0; k < 4; ++k) {
        CMBSpringDamper& d = *s.AddSpringDamper();
        d.m_nBody1 = k;
        d.m_nBody2 = k + 2;
        d.m_pBody1 = &s.Body(size_t(k));
        d.m_pBody2 = &s.Body(size_t(k + 2));
    }
    s.InitSimulation(0);
}

// One simulated second: 1000 internal steps of 1 ms, five per 5 ms call.
void OneSecond(benchmark::State& state)
{
    CMBSystem s;
    BuildChain(s, static_cast<int>(state.range(0)));
    s.Step(0.005, false); // the solver's arrays are sized once
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.InitSimulation(0);
        s.Step(0.005, false);
        const long before = g_allocations.load();
        state.ResumeTiming();
        for (int k = 0; k < 200; ++k) s.Step(0.005, false);
        state.PauseTiming();
        allocations = g_allocations.load() - before;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.Body(15).m_Pos);
    }
    state.counters["allocations per internal step"] = double(allocations) / 1000.0;
}
BENCHMARK(OneSecond)
    ->Arg(CMBSystem::kGaussJordan)
    ->Arg(CMBSystem::kIterative)
    ->Arg(CMBSystem::kOpenCV)
    ->Unit(benchmark::kMillisecond);

// The dynamics library for the calling thread, and the engine over it.
struct EngineScope {
    EngineScope()
    {
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateFlagBasicData);
        SetMBEngine(&TheODEEngine());
    }
    ~EngineScope()
    {
        SetMBEngine(nullptr);
        TheODEEngine().DestroyWorld();
        dCloseODE();
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

// The speed goal: on a chain of n bodies (spheres of 1 kg and 0.1 m radius,
// 0.2 m apart, joined by n - 1 ball joints) falling and swinging freely from
// a start in which every body moves sideways and spins, one internal step of 1 ms of the
// own solver is to take at most twice the dynamics library's dWorldStep on the
// same chain, at 16 and at 64 bodies. Every benchmark runs 20 steps from the
// start per iteration; the counter "per step" is the figure to compare.
constexpr int kChainSteps = 20;

Tensa::Vector3d SwingStartVelocity(int k)
{
    return {0, 0.5 * std::sin(0.7 * k), 0.2 * std::cos(0.5 * k)};
}
// [rad/s]; body and world axes agree at the start.
Tensa::Vector3d SwingStartSpin(int k)
{
    return {0.3 * std::cos(double(k)), 0.5 * std::sin(0.6 * k), 0.4};
}

void BuildSwingingChain(CMBSystem& s, int bodies, int mode)
{
    s.Clear();
    s.m_bUseODE = false;
    s.m_nSolverMode = mode;
    s.m_dTimeStep = 0.001;
    for (int k = 0; k < bodies; ++k) {
        CMultiBodyElement& b = *s.AddBody();
        b.m_nContactEnabled = 0;
        b.m_dMass = 1;
        b.m_dA = b.m_dB = b.m_dC = 0.1;
        b.CalcInertia();
        b.SetInitPos({0.2 * k, 0, 2});
        b.SetInitVelocity(SwingStartVelocity(k));
        b.m_InitOmega = SwingStartSpin(k);
    }
    for (int k = 0; k + 1 < bodies; ++k) {
        CMBJoint& j = *s.AddJoint();
        j.m_nBody1 = k;
        j.m_nBody2 = k + 1;
        j.m_pBody1 = &s.Body(size_t(k));
        j.m_pBody2 = &s.Body(size_t(k + 1));
        j.JointPos1 = {0.1, 0, 0};
        j.JointPos2 = {-0.1, 0, 0};
    }
    s.InitSimulation(0);
}

void PerStep(benchmark::State& state)
{
    state.counters["per step"] = benchmark::Counter(double(state.iterations()) * kChainSteps,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: bodies, solver mode.
void SwingingChainOwnSolver(benchmark::State& state)
{
    CMBSystem s;
    BuildSwingingChain(s, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        s.InitSimulation(0);
        state.ResumeTiming();
        for (int k = 0; k < kChainSteps; ++k) s.Step(0.001, false);
        benchmark::DoNotOptimize(s.Body(0).m_Pos);
    }
    PerStep(state);
}
BENCHMARK(SwingingChainOwnSolver)
    ->ArgsProduct({{16, 64}, {CMBSystem::kGaussJordan, CMBSystem::kIterative}})
    ->Unit(benchmark::kMicrosecond);

// The same steps with the whole dense system of six variables a joint
// solved at every step, as the own solver did before its block solve.
void SwingingChainDenseSolve(benchmark::State& state)
{
    CMBSystem s;
    BuildSwingingChain(s, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        s.InitSimulation(0);
        state.ResumeTiming();
        for (int k = 0; k < kChainSteps; ++k) mbtest::StepDense(s, 0.001);
        benchmark::DoNotOptimize(s.Body(0).m_Pos);
    }
    PerStep(state);
}
BENCHMARK(SwingingChainDenseSolve)
    ->ArgsProduct({{16, 64}, {CMBSystem::kGaussJordan, CMBSystem::kIterative}})
    ->Unit(benchmark::kMicrosecond);

// The same chain in the library's own world: bodies of the same mass and
// inertia, the same start, dWorldStep of 1 ms.
void SwingingChainWorldStep(benchmark::State& state)
{
    const EngineScope engine;
    CMBSystem s;
    const int n = int(state.range(0));
    BuildSwingingChain(s, n, CMBSystem::kGaussJordan);
    dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, 0, -9.81);
    dWorldSetAutoDisableFlag(world, 0);
    std::vector<dBodyID> bodies(static_cast<size_t>(n));
    for (dBodyID& b : bodies) b = dBodyCreate(world);
    const auto start = [&] {
        for (int k = 0; k < n; ++k) {
            const CMultiBodyElement& e = s.Body(size_t(k));
            dMass m;
            dMassSetZero(&m);
            const Tensa::Matrix3d& in = e.m_Inertia;
            dMassSetParameters(&m, e.m_dMass, 0, 0, 0, in(0, 0), in(1, 1), in(2, 2), in(0, 1), in(0, 2), in(1, 2));
            dBodySetMass(bodies[size_t(k)], &m);
            dBodySetPosition(bodies[size_t(k)], 0.2 * k, 0, 2);
            const dQuaternion unturned = {1, 0, 0, 0};
            dBodySetQuaternion(bodies[size_t(k)], unturned);
            const Tensa::Vector3d v = SwingStartVelocity(k);
            dBodySetLinearVel(bodies[size_t(k)], v.x, v.y, v.z);
            const Tensa::Vector3d w = SwingStartSpin(k);
            dBodySetAngularVel(bodies[size_t(k)], w.x, w.y, w.z);
        }
    };
    start();
    for (int k = 0; k + 1 < n; ++k) {
        dJointID j = dJointCreateBall(world, nullptr);
        dJointAttach(j, bodies[size_t(k)], bodies[size_t(k + 1)]);
        dJointSetBallAnchor(j, 0.2 * k + 0.1, 0, 2);
    }
    for (auto _ : state) {
        state.PauseTiming();
        start();
        state.ResumeTiming();
        for (int k = 0; k < kChainSteps; ++k) dWorldStep(world, 0.001);
        benchmark::DoNotOptimize(dBodyGetPosition(bodies[0])[2]);
    }
    PerStep(state);
    dWorldDestroy(world);
}
BENCHMARK(SwingingChainWorldStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

constexpr double kGroundStiffness = 100000; // [N/m]

// The chain lying on flat ground, each body 1 cm deep; the joined
// neighbours, which touch at their joints, are left out of the pair tests.
void LayChainOnGround(CMBSystem& s)
{
    for (size_t k = 0; k < 16; ++k) {
        CMultiBodyElement& b = s.Body(k);
        b.m_nContactEnabled = 1;
        b.m_dStiffness = kGroundStiffness;
        b.SetInitPos({0.2 * double(k), 0, 0.09});
        if (k < 15) s.m_ContactMatrix.push_back({0});
    }
    s.m_bUseODE = true;
    s.InitSimulation(0);
}

// One simulated second on the engine: 1000 internal steps of 1 ms, five
// per 5 ms call, each with the contact pass and the spring-dampers.
void OneSecondOnTheEngine(benchmark::State& state)
{
    const EngineScope engine;
    CMBSystem s;
    CMBSystem* const saved = g_pMBSystem;
    g_pMBSystem = &s;
    BuildChain(s, CMBSystem::kGaussJordan);
    LayChainOnGround(s);
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.InitSimulation(0);
        const long before = g_allocations.load();
        state.ResumeTiming();
        for (int k = 0; k < 200; ++k)
            if (!s.Step(0.005, false)) {
                state.SkipWithError("the engine did not step");
                break;
            }
        state.PauseTiming();
        allocations = g_allocations.load() - before;
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.Body(15).m_Pos);
    }
    state.counters["allocations per internal step"] = double(allocations) / 1000.0;
    state.counters["height of the last body [mm]"] = 1000 * s.Body(15).m_Pos.z;
    g_pMBSystem = saved;
}
BENCHMARK(OneSecondOnTheEngine)->Unit(benchmark::kMillisecond);

// The same chain made with the library's calls alone: 16 spheres, 15 ball
// joints, a plain loop for damped ground springs and 1000 world steps.
constexpr double kGroundDamping = 200; // [N s/m], about a third of the critical damping of 1 kg
void OneSecondOnTheLibraryAlone(benchmark::State& state)
{
    const EngineScope engine;
    dWorldID world = dWorldCreate();
    dWorldSetGravity(world, 0, 0, -9.81);
    dWorldSetCFM(world, 1e-6);
    dWorldSetERP(world, 0.1);
    dWorldSetAutoDisableFlag(world, 0);
    dBodyID bodies[16];
    for (dBodyID& b : bodies) b = dBodyCreate(world);
    // The joints keep their anchors in body axes: the bodies lie in place first.
    const auto lay = [&bodies] {
        for (int k = 0; k < 16; ++k) {
            dMass m;
            dMassSetSphereTotal(&m, 1.0, 0.1);
            dBodySetMass(bodies[k], &m);
            dBodySetPosition(bodies[k], 0.2 * k, 0, 0.09);
            const dQuaternion unturned = {1, 0, 0, 0};
            dBodySetQuaternion(bodies[k], unturned);
            dBodySetLinearVel(bodies[k], 0, 0, 0);
            dBodySetAngularVel(bodies[k], 0, 0, 0);
        }
    };
    lay();
    for (int k = 0; k < 15; ++k) {
        dJointID j = dJointCreateBall(world, nullptr);
        dJointAttach(j, bodies[k], bodies[k + 1]);
        dJointSetBallAnchor(j, 0.2 * k + 0.1, 0, 0.09);
    }
    for (auto _ : state) {
        state.PauseTiming();
        lay();
        state.ResumeTiming();
        for (int step = 0; step < 1000; ++step) {
            for (dBodyID b : bodies) {
                const double depth = dBodyGetPosition(b)[2] - 0.1;
                const double push = -kGroundStiffness * depth - kGroundDamping * dBodyGetLinearVel(b)[2];
                dBodySetForce(b, 0, 0, depth < 0 && push > 0 ? push : 0);
            }
            dWorldStep(world, 0.001);
        }
        benchmark::DoNotOptimize(dBodyGetPosition(bodies[15])[2]);
    }
    state.counters["height of the last body [mm]"] = 1000 * dBodyGetPosition(bodies[15])[2];
    dWorldDestroy(world);
}
BENCHMARK(OneSecondOnTheLibraryAlone)->Unit(benchmark::kMillisecond);

// The chain lying on flat ground, each body 1 cm deep, beside 20 slope
// polygons it does not reach: one contact pass per internal step. With
// argument 0 the contact matrix leaves out the joined neighbours, which
// touch at their joints; with 1 every pair is tested.
void ChainContactPass(benchmark::State& state)
{
    TerrainLists terrain;
    for (int k = 0; k < 20; ++k) {
        SlopePolygon* p = g_SlopePolygons.AddFlatPolygon(0.8);
        const double x = 10.0 + 3 * k;
        p->AddPoint(x, 10);
        p->AddPoint(x + 2, 10);
        p->AddPoint(x + 2, 12);
        p->AddPoint(x, 12);
    }
    CMBSystem s;
    BuildChain(s, CMBSystem::kGaussJordan);
    for (size_t k = 0; k < 16; ++k) {
        CMultiBodyElement& b = s.Body(k);
        b.m_nContactEnabled = 1;
        b.m_dStiffness = 100000;
        b.CalcRadius();
        b.m_Pos = {0.2 * double(k), 0, 0.09};
        if (state.range(0) == 0 && k < 15) s.m_ContactMatrix.push_back({0});
    }
    for (auto _ : state) {
        s.DetectContacts();
        benchmark::DoNotOptimize(s.Body(15).m_ForceAcc);
    }
}
BENCHMARK(ChainContactPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same ground forces from a plain loop over sphere heights.
void ChainContactPassPlainLoop(benchmark::State& state)
{
    double z[16], force[16];
    for (double& h : z) h = 0.09;
    for (auto _ : state) {
        for (int k = 0; k < 16; ++k) {
            benchmark::DoNotOptimize(z[k]);
            const double depth = z[k] - 0.1;
            force[k] = depth < 0 ? -100000 * depth : 0;
        }
        benchmark::DoNotOptimize(force);
    }
}
BENCHMARK(ChainContactPassPlainLoop)->Unit(benchmark::kMicrosecond);

// Ten cars in a row 8 m beside the chain, each with four wheels and the set
// the detector makes for a car's body: two lower boxes, two cabin boxes and a
// disc at each wheel.
void PlaceCarsBesideTheChain()
{
    g_nCars = 10;
    for (int v = 0; v < 10; ++v) {
        CCar& car = g_Cars[v];
        car.m_nType = 0;
        car.m_nWheels = 4;
        car.m_dCogHeight = 0.55;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        for (int j = 0; j < 4; ++j) {
            car.m_dWheelX[j] = j < 2 ? 1.35 : -1.35;
            car.m_dWheelY[j] = j % 2 ? -0.75 : 0.75;
            car.m_WheelData[j].tireWidth = 0.2;
        }
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
        car.m_DynParams.SetPos(6.0 * v, 8, 0.55);
        car.m_dMass = 1500;
        car.InitVehicleShape_(false);
        car.m_Rollover.m_bLoaded = 0;
        car.m_Rollover.CreateEllipsoids();
    }
}

void AddSlopePolygonsAwayFromTheChain()
{
    for (int k = 0; k < 20; ++k) {
        SlopePolygon* p = g_SlopePolygons.AddFlatPolygon(0.8);
        const double x = 10.0 + 3 * k;
        p->AddPoint(x, 10);
        p->AddPoint(x + 2, 10);
        p->AddPoint(x + 2, 12);
        p->AddPoint(x, 12);
    }
}

// The contact pass of the chain on the ground among the cars and slope
// polygons: every body meets every car's contact set and wheels.
void ChainAmongVehiclesContactPass(benchmark::State& state)
{
    TerrainLists terrain;
    AddSlopePolygonsAwayFromTheChain();
    PlaceCarsBesideTheChain();
    CMBSystem s;
    BuildChain(s, CMBSystem::kGaussJordan);
    s.m_nFlags = CMBSystem::kFlagEllipsoidContact;
    for (size_t k = 0; k < 16; ++k) {
        CMultiBodyElement& b = s.Body(k);
        b.m_nContactEnabled = 1;
        b.m_dStiffness = 100000;
        b.CalcRadius();
        b.m_Pos = {0.2 * double(k), 0, 0.09};
        if (k < 15) s.m_ContactMatrix.push_back({0});
    }
    s.DetectContacts(); // the scratch lists are sized once
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        s.DetectContacts();
        allocations = g_allocations.load() - before;
        benchmark::DoNotOptimize(s.Body(15).m_ForceAcc);
    }
    size_t records = 0;
    for (int v = 0; v < 10; ++v) records += g_Cars[v].m_MBContactForces.Size();
    state.counters["vehicle records"] = double(records);
    state.counters["allocations per pass"] = double(allocations);
    g_nCars = 0;
    for (int v = 0; v < 10; ++v) g_Cars[v].m_Rollover.DeleteEllipsoids();
}
BENCHMARK(ChainAmongVehiclesContactPass)->Unit(benchmark::kMicrosecond);

// The same work at its floor: the bounding-sphere test of every body against
// every placed ellipsoid and wheel, and the ground force, as plain loops.
void ChainAmongVehiclesPlainLoop(benchmark::State& state)
{
    struct Sphere {
        double x, y, z, r;
    };
    std::vector<Sphere> others;
    for (int v = 0; v < 10; ++v) {
        for (int e = 0; e < 8; ++e) others.push_back({6.0 * v + 0.1 * e, 8, 0.55, 1.4});
        for (int j = 0; j < 4; ++j)
            others.push_back({6.0 * v + (j < 2 ? 1.35 : -1.35), 8 + (j % 2 ? -0.75 : 0.75), 0.3, 0.3});
    }
    double x[16], z[16], force[16];
    for (int k = 0; k < 16; ++k) {
        x[k] = 0.2 * k;
        z[k] = 0.09;
    }
    for (auto _ : state) {
        int near = 0;
        for (int k = 0; k < 16; ++k) {
            benchmark::DoNotOptimize(z[k]);
            for (const Sphere& o : others) {
                const double dx = o.x - x[k], dy = o.y, dz = o.z - z[k];
                near += std::sqrt(dx * dx + dy * dy + dz * dz) < o.r + 0.17;
            }
            const double depth = z[k] - 0.1;
            force[k] = depth < 0 ? -100000 * depth : 0;
        }
        benchmark::DoNotOptimize(near);
        benchmark::DoNotOptimize(force);
    }
}
BENCHMARK(ChainAmongVehiclesPlainLoop)->Unit(benchmark::kMicrosecond);

// 32 cars on their wheels, 20 m apart, 8 ellipsoids each, with the
// ellipsoid contact model on: the rollover share of one step of every
// vehicle (place the own set, test the ground, place every set, test the
// vehicles after it, apply). The counter gives the time per vehicle.
void SetUpRolloverCars()
{
    g_nCars = 32;
    for (int i = 0; i < 32; ++i) {
        CCar& car = g_Cars[i];
        car.m_nType = 0;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        car.m_dMass = 1500;
        car.m_dCogHeight = 0.55;
        for (double& inertia : car.m_dInertia) inertia = 2000;
        car.m_nWheels = 4;
        for (int w = 0; w < 4; ++w) {
            car.m_dWheelX[w] = w < 2 ? 1.35 : -1.35;
            car.m_dWheelY[w] = w % 2 == 0 ? 0.75 : -0.75;
        }
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
        car.InitVehicleShape_(false);
        car.m_Rollover.m_bLoaded = 0;
        car.m_Rollover.CreateEllipsoids();
        car.GetDynParams().SetPos(20.0 * (i % 8), 20.0 * (i / 8), 0.55);
        car.GetDynParams().SetPhi(0, 0, 0.1 * i);
    }
}

void RolloverContacts32(benchmark::State& state)
{
    TerrainLists terrain;
    g_bShowEllipsoids = 1;
    g_bRolloverContact = 1;
    g_bMeshContact = 0;
    SetUpRolloverCars();
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) {
            CCar& car = g_Cars[i];
            CRolloverDetector& r = car.m_Rollover;
            r.ClearContactForces();
            r.UpdateEllipsoids(&car);
            r.DetectGroundContact();
            car.RolloverContacts();
            Tensa::Vector3d acc, angAcc;
            r.ApplyContactForces(&acc.x, &acc.y, &acc.z, &angAcc.x, &angAcc.y, &angAcc.z);
            benchmark::DoNotOptimize(acc);
        }
    }
    state.counters["per_vehicle"] =
        benchmark::Counter(double(state.iterations()) * 32, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    g_bRolloverContact = 0;
    g_nCars = 0;
}
BENCHMARK(RolloverContacts32)->Unit(benchmark::kMicrosecond);

// The same bounding tests from a plain loop over ready world centres: every
// ellipsoid against the ground and every pair of vehicles' ellipsoids.
void RolloverContacts32PlainLoop(benchmark::State& state)
{
    TerrainLists terrain;
    SetUpRolloverCars();
    std::vector<Tensa::Vector3d> centre;
    std::vector<double> radius;
    for (int i = 0; i < 32; ++i) {
        CRolloverDetector& r = g_Cars[i].m_Rollover;
        r.UpdateEllipsoids(&g_Cars[i]);
        for (size_t k = 0; k < r.GetCount(); ++k) {
            centre.push_back(r.GetAt(k).m_Pos);
            radius.push_back(r.GetAt(k).m_dRadius);
        }
    }
    const size_t per = centre.size() / 32;
    for (auto _ : state) {
        int hits = 0;
        for (size_t a = 0; a < centre.size(); ++a) {
            hits += std::fabs(centre[a].z) < radius[a];
            for (size_t b = (a / per + 1) * per; b < centre.size(); ++b)
                hits += (centre[b] - centre[a]).Length() < radius[a] + radius[b];
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["per_vehicle"] =
        benchmark::Counter(double(state.iterations()) * 32, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    g_nCars = 0;
}
BENCHMARK(RolloverContacts32PlainLoop)->Unit(benchmark::kMicrosecond);

CMultiBodyElement LongHistory()
{
    CMultiBodyElement b;
    for (int k = 0; k < 10000; ++k) {
        b.m_dTime = 0.005 * k;
        b.m_Pos = {double(k), 0, 0};
        b.AppendState();
    }
    return b;
}

void StateAtTime(benchmark::State& state)
{
    const CMultiBodyElement b = LongHistory();
    CMBBodyState s;
    double t = 0;
    for (auto _ : state) {
        t += 0.0137;
        if (t > 50) t -= 50;
        benchmark::DoNotOptimize(b.GetStateAtTime(t, s));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(StateAtTime);

// The same lookup as a plain scan over the stored times.
void StateAtTimeLinearScan(benchmark::State& state)
{
    const CMultiBodyElement b = LongHistory();
    double t = 0;
    for (auto _ : state) {
        t += 0.0137;
        if (t > 50) t -= 50;
        size_t i = 0;
        while (i < b.m_History.size() && b.m_History[i].m_dTime < t) ++i;
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(StateAtTimeLinearScan);

// The chain after a run of 10,000 stored steps: every body, joint and
// spring-damper with its history.
void BuildRun(CMBSystem& s)
{
    BuildChain(s, CMBSystem::kGaussJordan);
    for (int k = 0; k < 10000; ++k) {
        for (auto& b : s.m_Bodies) {
            CMBBodyState st;
            st.m_dTime = 0.005 * k;
            st.m_Pos = {0.01 * k, 0.002 * k, 1.0};
            st.m_Vel = {2.0, 0.4, 0.0};
            st.m_Phi = {0.0, 0.0, 0.001 * k};
            st.m_dEnergy = 100.0 + k;
            b->m_History.push_back(st);
        }
        for (auto& j : s.m_Joints) j->m_History.push_back({0.005 * k, 1, 2, 3, 4, 5, 6, 0});
        for (auto& d : s.m_SpringDampers) d->m_History.push_back({0.005 * k, 1, 2, 3, 4, 5, 6, 0.01});
    }
}

void DiagramCurves(benchmark::State& state)
{
    CMBSystem s;
    BuildRun(s);
    std::vector<CDiaCurve> x, y;
    std::wstring title;
    for (auto _ : state) benchmark::DoNotOptimize(s.GetDiagramCurves(int(state.range(0)), 0, x, y, title));
}
BENCHMARK(DiagramCurves)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

// A window's first build: nothing to reuse.
void DiagramCurvesIntoEmptyArrays(benchmark::State& state)
{
    CMBSystem s;
    BuildRun(s);
    std::wstring title;
    for (auto _ : state) {
        std::vector<CDiaCurve> x, y;
        benchmark::DoNotOptimize(s.GetDiagramCurves(int(state.range(0)), 0, x, y, title));
        state.PauseTiming();
        x.clear();
        y.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(DiagramCurvesIntoEmptyArrays)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);

// The same positions copied into plain value arrays, four per body.
void DiagramCurvesPlainCopy(benchmark::State& state)
{
    CMBSystem s;
    BuildRun(s);
    for (auto _ : state) {
        std::vector<std::vector<double>> x(64), y(64);
        for (size_t b = 0; b < s.BodyCount(); ++b)
            for (const CMBBodyState& st : s.Body(b).m_History)
                for (size_t i = 0; i < 4; ++i) {
                    x[4 * b + i].push_back(st.m_dTime);
                    y[4 * b + i].push_back(i < 3 ? st.m_Pos[int(i)] : st.m_Pos.Length());
                }
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(DiagramCurvesPlainCopy)->Unit(benchmark::kMillisecond);
// A definition file of 1000 bodies in a chain of 999 joints.
struct DefinitionFile {
    CMBSystem system;
    std::filesystem::path folder;
    std::wstring path;
    uint64_t bytes = 0;

    DefinitionFile()
    {
        folder = *fw::PrivateTempDir() / "mbdefbench";
        std::filesystem::create_directories(folder);
        path = fw::FromUtf8((folder / "chain.mbdef").string());
        system.m_bUseODE = false;
        for (int k = 0; k < 1000; ++k) {
            CMultiBodyElement& b = *system.AddBody();
            b.m_strName = L"Body " + std::to_wstring(k);
            b.m_dA = b.m_dB = b.m_dC = 0.1;
            b.CalcInertia();
            b.SetInitPos({0.2 * k, 0.001 * k, 2});
        }
        for (int k = 0; k < 999; ++k) {
            CMBJoint& j = *system.AddJoint();
            j.m_strName = L"Joint " + std::to_wstring(k);
            j.m_nBody1 = k;
            j.m_nBody2 = k + 1;
            j.m_pBody1 = &system.Body(size_t(k));
            j.m_pBody2 = &system.Body(size_t(k + 1));
            j.JointPos1 = {0.1, 0, 0};
            j.JointPos2 = {-0.1, 0, 0};
        }
        system.WriteDefinitionFile(path);
        bytes = std::filesystem::file_size(folder / "chain.mbdef");
    }
    ~DefinitionFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

DefinitionFile& TheDefinitionFile()
{
    static DefinitionFile file;
    return file;
}

void WriteDefinition(benchmark::State& state)
{
    DefinitionFile& f = TheDefinitionFile();
    for (auto _ : state)
        if (f.system.WriteDefinitionFile(f.path) != 1) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}
BENCHMARK(WriteDefinition)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadDefinition(benchmark::State& state)
{
    DefinitionFile& f = TheDefinitionFile();
    CMBSystem s;
    s.m_bUseODE = false;
    for (auto _ : state)
        if (s.ReadDefinitionFile(f.path, 0, nullptr) != 1) state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}
BENCHMARK(ReadDefinition)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes written and read back by plain stdio calls.
void PlainFileCopy(benchmark::State& state)
{
    DefinitionFile& f = TheDefinitionFile();
    const std::string copy = (f.folder / "plain.txt").string();
    std::string text(f.bytes, '\0');
    for (auto _ : state) {
        FILE* in = std::fopen(fw::ToUtf8(f.path).c_str(), "rb");
        const size_t got = std::fread(text.data(), 1, text.size(), in);
        std::fclose(in);
        FILE* out = std::fopen(copy.c_str(), "wb");
        std::fwrite(text.data(), 1, got, out);
        std::fclose(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}
BENCHMARK(PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lines read one by one with getc, as the reader takes them, and nothing more.
void PlainLineScan(benchmark::State& state)
{
    DefinitionFile& f = TheDefinitionFile();
    for (auto _ : state) {
        FILE* in = std::fopen(fw::ToUtf8(f.path).c_str(), "rb");
        long lines = 0;
        for (int c; (c = std::getc(in)) != EOF;) lines += c == '\n';
        std::fclose(in);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}
BENCHMARK(PlainLineScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// GCC pairs the free below with the new it inlines elsewhere and takes the
// replaced operators for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
