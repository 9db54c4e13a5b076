/*
 * Runs the model and the forward run with test libraries loaded into g_DynLib and checks which
 * functions are called, in which order and with what data. The main test library logs its calls,
 * which CallLog reads back by number and object; RunHost takes the place of the program around a
 * forward run and collects the commands that come back. The other tests compare runs with a
 * library that lacks functions, or that fails to load, with runs without one. The loaded library
 * is global and stays in place through Reset, so the fixture unloads it after each test.
 */
#include "program/model/vehicle/UserDynamics.h"

#include "program/core/SceneDrawing.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/RunCouplings.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/DxfDraw.h"

#include <string>
#include <vector>

namespace {

using namespace model_test;

// The test library records its calls; these read them back.
struct CallLog {
    // The functions are looked up by name in the loaded library, so a log can be made only after
    // Load and its pointers are good only until the library is freed. Load comes first in the
    // tests for that reason.
    explicit CallLog(const UserDynamicsLibrary& lib)
        : count(lib.Library().Find<int (*)()>("TestDynCallCount")),
          car(lib.Library().Find<const void* (*)(int)>("TestDynCallCar")),
          number(lib.Library().Find<int (*)(int)>("TestDynCallNumber")),
          reset(lib.Library().Find<void (*)()>("TestDynReset"))
    {}
    int (*count)();
    const void* (*car)(int);
    int (*number)(int);
    void (*reset)();
};

class UserDynamics : public CarTest {
protected:
    ~UserDynamics() override
    {
        // Done in the destructor because an ASSERT leaves the test body early; the library and the
        // couplings would otherwise carry over into the next test.
        g_DynLib.Free();
        SetRunCouplings(nullptr);
    }
};

// A run host that stops after the first pass unless told to go on, and keeps
// the commands the library returns.
struct RunHost : ForwardRunHost {
    // StopFlag hands out a reference to this value, so the run reads it directly. A test sets it
    // to 1 to end after one pass; at 0 the run goes on to its own end.
    int32_t stop = 0;
    void* document = nullptr;
    std::vector<std::wstring> commands;
    int32_t& StopFlag() override { return stop; }
    bool CheckUserAbort() override { return false; }
    void RunCommand(const std::wstring& command) override { commands.push_back(command); }
    void* Document() override { return document; }
};

TEST_F(UserDynamics, StepFunctionsRunInOrderForTheHeadOfTheTrainOnly)
{
    ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsLibrary())) << g_DynLib.Library().Error();
    const CallLog log(g_DynLib);
    ASSERT_TRUE(log.count && log.car && log.number && log.reset);
    log.reset();

    CCar& truck = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    CCar& trailer = RunCar(1, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    trailer.m_nType = 5;
    trailer.m_dDrawbarLength = 2.0;
    truck.m_nTowedTrailer = 1;
    trailer.m_nTowingVehicle = 0;
    UpdateCoupledTrain(0);
    // Two steps of five functions each give ten calls, numbered 1 to 5 twice over. The trailer is
    // part of the step but must not appear in the log.
    ASSERT_EQ(truck.model(kDt, 2), 0);

    ASSERT_EQ(log.count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(log.car(i), &truck) << i;
        EXPECT_EQ(log.number(i), i % 5 + 1) << i;
    }
}

TEST_F(UserDynamics, RunLoopCallsFillTheRecordAndReadTheSlots)
{
    ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsLibrary()));
    g_nCars = 3;
    // This library answers with the number of vehicles, which shows that the record was filled
    // before the call.
    EXPECT_EQ(g_DynLib.CallEnvironment(false, 0), 3);
    // No end-of-run function in this library.
    EXPECT_EQ(g_DynLib.CallEnvironment(true, 1), 0);

    DynEnvironmentData data;
    UserDynamicsLibrary::FillEnvironment(data);
    EXPECT_EQ(data.cars[2], &g_Cars[2]);
    // Entries past g_nCars are null, so a library can tell where the vehicles end.
    EXPECT_EQ(data.cars[3], nullptr);
    EXPECT_EQ(data.drawing, &g_DxfDraw);
    EXPECT_EQ(data.slopePolygons, &g_SlopePolygons);

    std::vector<std::wstring> commands;
    // The path has 10 + 300 + 4 = 314 characters, too many for its slot. The é tests the
    // conversion as well: 200 echoed bytes match 200 characters only if each of them takes one
    // byte.
    const std::wstring longPath = L"/projects/" + std::wstring(300, L'\u00e9') + L".pro";
    g_DynLib.CallCommands(longPath, nullptr, [&](const std::wstring& c) { commands.push_back(c); });
    ASSERT_EQ(commands.size(), 3u);
    // The path was cut to fit its slot, terminator included; the library echoes 200 bytes of it.
    EXPECT_EQ(commands[0], L"[Echo(" + longPath.substr(0, 200) + L")]");
    // A slot without its terminator is read to its end and no further.
    EXPECT_EQ(commands[1], std::wstring(256, L'x'));
    EXPECT_EQ(commands[2], L"[Last()]");
}

TEST_F(UserDynamics, TheAnswerRecoloursTheFirstTimeDependentDrawings)
{
    ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsLibrary()));
    g_nCars = 2;
    Zeichna::CDxfDraw* first = g_Cars[0].m_DxfTime.AddDrawing();
    Zeichna::CDxfDraw* second = g_Cars[0].m_DxfTime.AddDrawing();
    AddRectangleToDrawing(*first, 0, 0, 1, 1, 1, 1);
    AddRectangleToDrawing(*second, 0, 0, 1, 1, 1, 1);
    // Only the first drawing of a vehicle may take this colour. The second keeps colour 0, and the
    // vehicle without a drawing must not be given one along the way.
    g_Cars[0].m_Colors[0] = 0x123456;

    DynEnvironmentData data;
    UserDynamicsLibrary::FillEnvironment(data);
    EXPECT_EQ(data.carDrawings[0], first);
    // Filling the record makes no drawing for a vehicle without one.
    EXPECT_EQ(data.carDrawings[1], nullptr);
    EXPECT_EQ(g_Cars[1].m_DxfTime.DrawingCount(), 0);

    // The library answers the vehicle count, so the drawings are recoloured.
    EXPECT_EQ(g_DynLib.CallEnvironment(false, 0), 2);
    EXPECT_EQ(first->GetEntities()[0]->GetColor(), 0x123456u);
    EXPECT_EQ(second->GetEntities()[0]->GetColor(), 0u);
    EXPECT_EQ(g_Cars[1].m_DxfTime.DrawingCount(), 0);
}

TEST_F(UserDynamics, TheRunHandsTheDocumentAndRunsTheCommands)
{
    ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsLibrary()));
    const CallLog log(g_DynLib);
    log.reset();
    g_SaveInter = 4;
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.Activate();
    int document = 0;
    RunHost host;
    host.stop = 1;
    host.document = &document;
    ForwardRun(host).SimulateForward();

    // One pass and the end of the run: commands after each environment call.
    std::vector<int> order;
    for (int i = 0; i < log.count(); ++i) {
        // Numbers below 6 are the step functions of the model and are tested above. Number 6 is
        // the commands call, which carries the host's document.
        if (log.number(i) < 6) continue;
        order.push_back(log.number(i));
        if (log.number(i) == 6) {
            EXPECT_EQ(log.car(i), &document);
        }
    }
    // The environment function, number 7, is logged once because the library has none for the end
    // of the run. Commands are asked for both times and bring three each, which makes six.
    EXPECT_EQ(order, (std::vector<int>{7, 6, 6}));
    ASSERT_EQ(host.commands.size(), 6u);
    EXPECT_EQ(host.commands[2], L"[Last()]");
    EXPECT_EQ(host.commands[5], L"[Last()]");
}

TEST_F(UserDynamics, ALibraryWithOnlyTheEnvironmentFunctionRunsEveryPass)
{
    g_SaveInter = 4;
    g_bSaveEveryStep = 0;
    // Both runs go through the same code, so they differ only in the loaded library. The distance
    // is returned by value, since the next Reset clears the car it was read from.
    const auto run = [this](int& passes) {
        Reset();
        CCar& car = RunCar(0, 20.0, {StartPhase(), LevelPhase(100.0, 100.0)});
        car.Activate();
        RunHost host;
        ForwardRun forward(host);
        forward.SimulateForward();
        passes = forward.Passes();
        return car.GetLocalWay();
    };
    int plainPasses = 0;
    const double plainWay = run(plainPasses);

    ASSERT_TRUE(g_DynLib.Load(test_support::UserDynamicsEnvLibrary()));
    const auto calls = g_DynLib.Library().Find<int (*)()>("TestDynEnvironmentCalls");
    const auto reset = g_DynLib.Library().Find<void (*)()>("TestDynEnvironmentReset");
    ASSERT_TRUE(calls && reset);
    reset();
    int passes = 0;
    const double way = run(passes);
    EXPECT_GT(passes, 1);
    EXPECT_EQ(calls(), passes);
    // The model's functions are missing: the run is the same as without a library.
    EXPECT_EQ(passes, plainPasses);
    // The distances are compared exactly, so even a rounding difference caused by the library
    // would fail.
    EXPECT_EQ(way, plainWay);
}

TEST_F(UserDynamics, ALibraryThatDoesNotLoadLeavesTheRunAsWithoutOne)
{
    CCar& plain = RunCar(0, 20.0, {StartPhase(), LevelPhase(100.0, 100.0)});
    const int steps = RunToRest(plain);
    // plain refers to a global vehicle slot that Reset clears, so the step count and the distance
    // are copied out first.
    const double way = plain.GetLocalWay();

    Reset();
    EXPECT_FALSE(g_DynLib.Load("/nonexistent/Dynamics.so"));
    EXPECT_FALSE(g_DynLib.Load("Dynamics.so"));
    EXPECT_FALSE(g_DynLib.IsLoaded());
    // With no library loaded the call does nothing and answers 0, so callers need not ask
    // beforehand.
    EXPECT_EQ(g_DynLib.CallEnvironment(false, 0), 0);
    CCar& car = RunCar(0, 20.0, {StartPhase(), LevelPhase(100.0, 100.0)});
    EXPECT_EQ(RunToRest(car), steps);
    EXPECT_EQ(car.GetLocalWay(), way);
}

} // namespace
