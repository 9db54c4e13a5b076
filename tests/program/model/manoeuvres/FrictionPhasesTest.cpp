#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include "program/model/manoeuvres/FrictionPhases.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/manoeuvres/NewSeq50.h"

#include <cmath>

namespace {

class FrictionPhases : public ManoeuvreTest {};

TEST_F(FrictionPhases, MeanDecelerationWeighsTheWheelFrictionsByTheirLoads)
{
    CCar& car = LoadedCar();
    const double loads[4] = {4000, 4000, 3000, 3000};
    const double mu[4] = {1.0, 1.0, 0.5, 0.5};
    for (int i = 0; i < 4; ++i) {
        car.m_dStaticLoad[i] = loads[i];
        car.m_Sim.mu[i] = mu[i];
    }
    // Wheels the vehicle does not have count for nothing.
    car.m_dStaticLoad[4] = 1e6;
    car.m_Sim.mu[4] = 9.0;
    EXPECT_DOUBLE_EQ(car.CalcReibMeanAcc(), 9.81 * 11000 / 14000);

    // Loads that sum to 0 give 0, not a division by it.
    car.m_dStaticLoad[0] = car.m_dStaticLoad[1] = 3000;
    car.m_dStaticLoad[2] = car.m_dStaticLoad[3] = -3000;
    EXPECT_EQ(car.CalcReibMeanAcc(), 0.0);
}

TEST_F(FrictionPhases, WetFrictionConvertsBothWays)
{
    CNewSeq50 phase;
    phase.type = SeqType::WetFriction;
    // c = 0 and d = 0 show the law of c = 11.9, d = 2.24.
    LoadWetFrictionDecels(phase);
    const double a20 = 2 * 11.9 / (2.24 * std::pow(20 / 3.6, 0.24));
    const double a80 = 2 * 11.9 / (2.24 * std::pow(80 / 3.6, 0.24));
    EXPECT_NEAR(g_WetFrictionDecel20, 7.0404, 5e-5);
    EXPECT_NEAR(g_WetFrictionDecel80, 5.0478, 5e-5);
    EXPECT_DOUBLE_EQ(g_WetFrictionDecel20, a20);
    EXPECT_DOUBLE_EQ(g_WetFrictionDecel80, a80);

    struct Case {
        double a20, a80, c, d, tolerance;
    } cases[] = {
        {a20, a80, 11.9, 2.24, 1e-9},       // the unrounded values give the law back
        {7.04, 5.05, 11.890, 2.2396, 5e-4}, // the fields' two decimals
        {6.0, 6.0, 6.0, 2.0, 1e-12},        // speed-independent
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a20 << " " << k.a80);
        phase.SetLocalWerte(0, 0.0);
        StoreWetFrictionPhase(&phase, k.a20, k.a80);
        EXPECT_EQ(phase.GetLocalWerte(0), -1.0);
        EXPECT_NEAR(phase.GetLocalWerte(1), k.c, k.tolerance);
        EXPECT_NEAR(phase.GetLocalWerte(2), k.d, k.tolerance);
    }
    // A stored law reads back as the decelerations it came from.
    LoadWetFrictionDecels(phase);
    EXPECT_DOUBLE_EQ(g_WetFrictionDecel20, 6.0);
    EXPECT_DOUBLE_EQ(g_WetFrictionDecel80, 6.0);

    StoreWetFrictionPhase(nullptr, 7.0, 5.0); // no phase: nothing to write
}

} // namespace
