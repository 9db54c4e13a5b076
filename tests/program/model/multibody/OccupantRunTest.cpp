#include "program/model/multibody/OccupantRun.h"

#include "platform/fw/EventPump.h"
#include "platform/fw/MessageService.h"
#include "program/model/vehicle/SimHelpers.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <cmath>
#include <functional>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kEscapeKey = 27;

struct CountingDisplay : OccupantRunDisplay {
    void SetProgress(int percent) override { progress.push_back(percent); }
    void ShowTime(double t) override
    {
        times.push_back(t);
        if (onShow) onShow();
    }
    std::vector<int> progress;
    std::vector<double> times;
    std::function<void()> onShow;
};

// One body on four seat springs to vehicle 0, which drives along y with
// stored states from 0 to 1 s.
class OccupantRun : public MBTest {
protected:
    OccupantRun() : m_saved(g_pMBSystem)
    {
        g_pMBSystem = &system;
        SetHasMainWindow(true);
        fw::SetMessageService(&messages);
        CMultiBodyElement& b = Add({1, 2, 3});
        b.m_strName = L"HIP";
        b.SetInitPhi({0, 0, 0.1});
        b.SetInitVelocity({0, 0, 0});
        for (int i = 0; i < 4; ++i) Spring(0, -1, {}, {0.5, 0.5, 0.5});
        system.m_dOccupantStartTime = 0;
        system.m_dOccupantEndTime = 0.01;
        system.SetActive(false);

        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.m_dFrontOverhang = 1.0;
        car.m_dWheelX[0] = 1.5;
        car.m_dCogHeight = 0.5;
        car.InitDataSets();
        car.GetDynParams().SetPos(10, 5, 0.5);
        car.GetDynParams().SetPhi(0, 0, kPi / 2);
        car.GetDynParams().SetVel(0, 20, 0);
        car.WriteDataSetFw(false);
        car.m_dLocalTime = 1.0;
        car.GetDynParams().SetPos(10, 25, 0.5);
        car.WriteDataSetFw(false);
        system.SaveInitialStates(m_before);
    }
    ~OccupantRun() override
    {
        fw::SetMessageService(nullptr);
        SetHasMainWindow(false);
        g_pMBSystem = m_saved;
    }

    // The system's initial states are those it had before the run.
    void ExpectFormerInitialStates()
    {
        std::vector<MBInitialState> after;
        system.SaveInitialStates(after);
        ASSERT_EQ(after.size(), m_before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // The angles come back through the body's rotation: to rounding.
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(after[i].m_Pos[k], m_before[i].m_Pos[k]);
                EXPECT_NEAR(after[i].m_Phi[k], m_before[i].m_Phi[k], 1e-12);
                EXPECT_EQ(after[i].m_Vel[k], m_before[i].m_Vel[k]);
            }
        }
        EXPECT_FALSE(system.IsActive());
        EXPECT_EQ(system.m_nOccupantCar, -1);
    }

    fw::RecordingMessageService messages;
    std::vector<MBInitialState> m_before;

private:
    CMBSystem* m_saved;
};

TEST_F(OccupantRun, StepsAtMostHalfAMillisecondAndStoresEverySecondStep)
{
    struct Case {
        double runStep;
        double step;
        size_t stored; // the start state and every second of the steps up to 0.01 s
    } cases[] = {{0.005, 0.0005, 1 + 11}, {0.0002, 0.0002, 1 + 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runStep);
        messages.shown.clear();
        g_dCurTimeStep = c.runStep;
        EXPECT_DOUBLE_EQ(OccupantStepWidth(c.runStep), c.step);
        CountingDisplay display;
        EXPECT_EQ(RunOccupantCalculation(system, 0, true, display), OccupantRunResult::kFinished);
        const auto& history = system.Body(0).m_History;
        ASSERT_EQ(history.size(), c.stored);
        EXPECT_NEAR(history[1].m_dTime, c.step, 1e-12);
        EXPECT_NEAR(history[2].m_dTime - history[1].m_dTime, 2 * c.step, 1e-12);
        EXPECT_NEAR(history.back().m_dTime, 0.01 + c.step, 1e-9);
        EXPECT_EQ(display.progress.front(), 0);
        EXPECT_EQ(display.progress.back(), 100);
        // The display time follows every tenth step.
        EXPECT_NEAR(display.times.at(1), 10 * c.step, 1e-12);
        ExpectFormerInitialStates();
        ASSERT_EQ(messages.shown.size(), 1u);
    }
}

TEST_F(OccupantRun, SeatsTheModelAtTheSeatPointTurnedWithTheVehicle)
{
    g_dCurTimeStep = 0.005;
    CountingDisplay display;
    ASSERT_EQ(RunOccupantCalculation(system, 0, true, display), OccupantRunResult::kFinished);
    // The reference point (the third spring's anchor, the body's centre)
    // goes to the seat: (front overhang + first wheel x − 2, 0.375, 0.5) in the
    // body frame, whose origin lies the centre of gravity's height below the
    // vehicle's position; turned by 90 degrees, x runs along world y.
    const CMBBodyState& start = system.Body(0).m_History.front();
    EXPECT_NEAR(start.m_Pos.x, 10 - 0.375, 1e-9);
    EXPECT_NEAR(start.m_Pos.y, 5 + 0.5, 1e-9);
    EXPECT_NEAR(start.m_Pos.z, 0.5, 1e-9);
    EXPECT_NEAR(start.m_Phi.z, 0.1 + kPi / 2, 1e-9);
    // Every body starts with the vehicle's velocity.
    EXPECT_NEAR(start.m_Vel.y, 20, 1e-9);
    ExpectFormerInitialStates();
}

TEST_F(OccupantRun, TheBeltSwitchDecidesWhetherTheSpringsAreReattached)
{
    g_dCurTimeStep = 0.005;
    for (const bool adjust : {false, true}) {
        SCOPED_TRACE(adjust);
        for (auto& s : system.m_SpringDampers) s->JointPos2 = {0.5, 0.5, 0.5};
        CountingDisplay display;
        RunOccupantCalculation(system, 0, adjust, display);
        // Reattached, the vehicle end lies at the body's seated centre, which
        // is the seat point (0.5, 0.375, 0.5) of the body frame.
        const Tensa::Vector3d end = system.m_SpringDampers[0]->JointPos2;
        if (adjust) {
            EXPECT_NEAR(end.x, 0.5, 1e-9);
            EXPECT_NEAR(end.y, 0.375, 1e-9);
        } else {
            EXPECT_EQ(end, Tensa::Vector3d(0.5, 0.5, 0.5));
        }
    }
}

TEST_F(OccupantRun, WithoutAUsableVehicleNothingChanges)
{
    g_dCurTimeStep = 0.005;
    CCar empty;
    struct Case {
        const char* name;
        int vehicle;
        OccupantRunResult result;
    } cases[] = {
        {"no vehicle chosen", -1, OccupantRunResult::kNoVehicle},
        {"beyond the vehicles in use", 1, OccupantRunResult::kNoVehicle},
        {"beyond the table", 40000, OccupantRunResult::kNoVehicle},
        {"no stored state", 0, OccupantRunResult::kNoStartState},
    };
    // Vehicle 0 loses its stored states for the last case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.result == OccupantRunResult::kNoStartState) {
            g_Cars[0].~CCar();
            new (&g_Cars[0]) CCar();
        }
        CountingDisplay display;
        EXPECT_EQ(RunOccupantCalculation(system, c.vehicle, true, display), c.result);
        EXPECT_TRUE(display.progress.empty());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(system.Body(0).m_History.empty());
        EXPECT_EQ(system.GetSpringDamperVehicle(), 0);
        ExpectFormerInitialStates();
    }
}

TEST_F(OccupantRun, EscapeEndsTheSteppingAndStillRestores)
{
    g_dCurTimeStep = 0.005;
    system.m_dOccupantEndTime = 1.0;
    fw::ScopedEventPump events;
    CountingDisplay display;
    // Esc arrives while the display shows the tenth step.
    display.onShow = [&] {
        if (display.times.size() == 2) events.pump.queue.push_back({fw::PendingEvent::KeyDown, kEscapeKey});
    };
    EXPECT_EQ(RunOccupantCalculation(system, 0, true, display), OccupantRunResult::kAborted);
    EXPECT_EQ(display.times.size(), 2u);
    // Steps 0 to 10, every second stored, after the start state.
    EXPECT_EQ(system.Body(0).m_History.size(), 1u + 6u);
    EXPECT_EQ(display.progress.back(), 100);
    ExpectFormerInitialStates();
    EXPECT_EQ(messages.shown.size(), 1u);
    g_bUserAbort = 0;
}

} // namespace
