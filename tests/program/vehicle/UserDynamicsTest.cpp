/*
 * Tests the optional user library that can hook into the simulation, using a small test library
 * that records its calls. One test checks the calls made in each step, one the calls and data
 * exchanged around a run, and one that a failed load changes nothing. They all work through the
 * global g_DynLib, which the fixture frees afterwards so that no later test runs with a library
 * loaded.
 */
#include "program/vehicle/UserDynamics.h"
#include "tests/program/vehicle/ModelTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace model_test;

// The test library records its calls; these read them back.
struct CallLog {
    explicit CallLog(const UserDynamicsLibrary& lib)
        : count(lib.Library().Find<int (*)()>("TestDynCallCount")),
          car(lib.Library().Find<const void* (*)(int)>("TestDynCallCar")),
          number(lib.Library().Find<int (*)(int)>("TestDynCallNumber")),
          reset(lib.Library().Find<void (*)()>("TestDynReset"))
    {
    }
    int (*count)();
    const void* (*car)(int);
    int (*number)(int);
    void (*reset)();
};

class UserDynamics : public CarTest {
protected:
    ~UserDynamics() override { g_DynLib.Free(); }
};

TEST_F(UserDynamics, StepFunctionsRunInOrderForTheHeadOfTheTrainOnly)
{
    ASSERT_TRUE(g_DynLib.Load(COLVEX_TEST_DYNLIB)) << g_DynLib.Library().Error();
    const CallLog log(g_DynLib);
    ASSERT_TRUE(log.count && log.car && log.number && log.reset);
    log.reset();

    CCar& truck = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    CCar& trailer = RunCar(1, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    trailer.m_nType = 5;
    trailer.m_dDrawbarLength = 2.0;
    // The coupling is entered on both sides before UpdateCoupledTrain evaluates it.
    truck.m_nTowedTrailer = 1;
    trailer.m_nTowingVehicle = 0;
    UpdateCoupledTrain(0);
    ASSERT_EQ(truck.model(kDt, 2), 0);

    // Ten calls are two rounds of functions 1 to 5; i = 7, for example, must be number 3. A call
    // made for the trailer would raise the count or show another address.
    ASSERT_EQ(log.count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(log.car(i), &truck) << i;
        EXPECT_EQ(log.number(i), i % 5 + 1) << i;
    }
}

TEST_F(UserDynamics, RunLoopCallsFillTheRecordAndReadTheSlots)
{
    ASSERT_TRUE(g_DynLib.Load(COLVEX_TEST_DYNLIB));
    g_nCars = 3;
    EXPECT_EQ(g_DynLib.CallEnvironment(false, 0), 3);
    // No end-of-run function in this library.
    EXPECT_EQ(g_DynLib.CallEnvironment(true, 1), 0);

    DynEnvironmentData data;
    UserDynamicsLibrary::FillEnvironment(data);
    EXPECT_EQ(data.cars[2], &g_Cars[2]);
    EXPECT_EQ(data.cars[3], nullptr);

    std::vector<std::wstring> commands;
    const std::wstring longPath = L"/projects/" + std::wstring(300, L'\u00e9') + L".pro";
    g_DynLib.CallCommands(longPath, nullptr, [&](const std::wstring& c) { commands.push_back(c); });
    ASSERT_EQ(commands.size(), 3u);
    // The path was cut to fit its slot, terminator included; the library echoes 200 bytes of it.
    EXPECT_EQ(commands[0], L"[Echo(" + longPath.substr(0, 200) + L")]");
    // A slot without its terminator is read to its end and no further.
    EXPECT_EQ(commands[1], std::wstring(256, L'x'));
    EXPECT_EQ(commands[2], L"[Last()]");
}

TEST_F(UserDynamics, ALibraryThatDoesNotLoadLeavesTheRunAsWithoutOne)
{
    CCar& plain = RunCar(0, 20.0, {StartPhase(), LevelPhase(100.0, 100.0)});
    // Both runs use car 0, so the results are copied before Reset. The comparison further down is
    // exact, even for the double, because the same arithmetic has to run.
    const int steps = RunToRest(plain);
    const double way = plain.GetLocalWay();

    Reset();
    EXPECT_FALSE(g_DynLib.Load("/nonexistent/Dynamics.so"));
    EXPECT_FALSE(g_DynLib.Load("Dynamics.so"));
    EXPECT_FALSE(g_DynLib.IsLoaded());
    EXPECT_EQ(g_DynLib.CallEnvironment(false, 0), 0);
    CCar& car = RunCar(0, 20.0, {StartPhase(), LevelPhase(100.0, 100.0)});
    EXPECT_EQ(RunToRest(car), steps);
    EXPECT_EQ(car.GetLocalWay(), way);
}

} // namespace
