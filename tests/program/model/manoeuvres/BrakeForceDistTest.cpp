/*
 * Checks the rear brake share as a function of the deceleration z: two straight pieces, with slope
 * k1 up to the knee z0 and slope k2 above it. Init derives both slopes from a, h and l together
 * with the profile values in force at that moment, GetValRear evaluates the pieces, and IsValid
 * tells whether any slope or knee has been set. The last test goes through a vehicle, which has to
 * feed Init with its own geometry.
 */
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <cmath>

namespace {

using BrakeForceDistribution = ManoeuvreTest;

TEST_F(BrakeForceDistribution, TwoPiecesBelowTheIdealShare)
{
    BrakeForceDist d;
    d.Init(1.2, 0.5, 2.6);
    // Rear share at the knee 0.5 and at z = 1, 5 % and 10 % below the ideal z (a - z h) / l.
    const double r0 = 0.5 * (1.2 - 0.5 * 0.5) / 2.6 * 0.95;
    const double r1 = (1.2 - 0.5) / 2.6 * 0.9;
    EXPECT_NEAR(d.k1, 0.347115, 1e-6);
    EXPECT_NEAR(d.k1, r0 / 0.5, 1e-12);
    EXPECT_NEAR(d.k2, 0.1375, 1e-12);
    EXPECT_NEAR(d.k2, (r1 - r0) / 0.5, 1e-12);
    EXPECT_EQ(d.z0, 0.5);
    EXPECT_NEAR(d.GetValRear(0.8), 0.214808, 1e-6);
    EXPECT_NEAR(d.GetValRear(1.0), r1, 1e-12);
    // Continuous at the knee.
    EXPECT_DOUBLE_EQ(d.GetValRear(0.5), 0.5 * d.k1);
    EXPECT_NEAR(d.GetValRear(0.5 - 1e-12), d.GetValRear(0.5), 1e-11);
    EXPECT_DOUBLE_EQ(d.GetValRear(0.2), 0.2 * d.k1);

    // No wheelbase counts as 1 cm.
    d.Init(1.2, 0.5, 0.0);
    // The substitute keeps the division finite: 0.95 / 0.01 · 0.95 = 90.25.
    EXPECT_NEAR(d.k1, (1.2 - 0.25) / 0.01 * 0.95, 1e-9);
}

TEST_F(BrakeForceDistribution, ProfileValuesAndAKneeOutsideTheRange)
{
    // Deductions of 0 % put both support points exactly on the ideal curve. The values must be
    // written before Init, which reads them.
    profile.WriteString(L"PARAMETERS", L"PRO1", L"0");
    profile.WriteString(L"PARAMETERS", L"PRO2", L"0");
    profile.WriteString(L"PARAMETERS", L"Z0", L"0.25");
    BrakeForceDist d;
    d.Init(1.3, 0.5, 2.6);
    EXPECT_DOUBLE_EQ(d.z0, 0.25);
    EXPECT_DOUBLE_EQ(d.GetValRear(0.25), 0.25 * (1.3 - 0.125) / 2.6);
    EXPECT_DOUBLE_EQ(d.GetValRear(1.0), 0.8 / 2.6);

    // Only a knee strictly between 0 and 1 is taken, because k1 divides by z0 and k2 by 1 − z0.
    // Anything else falls back to 0.5.
    for (const wchar_t* knee : {L"0", L"1", L"1.5", L"-0.2", L"x"}) {
        SCOPED_TRACE(testing::Message() << "Z0 " << knee);
        profile.WriteString(L"PARAMETERS", L"Z0", knee);
        d.Init(1.3, 0.5, 2.6);
        EXPECT_EQ(d.z0, 0.5);
        EXPECT_TRUE(std::isfinite(d.k1) && std::isfinite(d.k2));
    }
}

TEST_F(BrakeForceDistribution, ValidFromATinyValueOn)
{
    BrakeForceDist d;
    EXPECT_FALSE(d.IsValid());
    d.k1 = d.k2 = d.z0 = 0.9e-5;
    EXPECT_FALSE(d.IsValid());
    // One of the three fields reaching 1e-5 is enough.
    d.z0 = 1e-5;
    EXPECT_TRUE(d.IsValid());
    d.SetZero();
    EXPECT_FALSE(d.IsValid());
}

TEST_F(BrakeForceDistribution, VehicleInitialisesItsOwn)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    car.m_AxleData.axles = 3;
    car.m_AxleData.axleDist[1] = 1.4;
    car.InitBrakeForceDist();
    BrakeForceDist expected;
    // The rear axle pair acts at its middle, so half of the 1.4 m is added: l = 3.4 m.
    const double l = 2.7 + 0.7;
    expected.Init(0.45 * l, 0.55, l);
    EXPECT_DOUBLE_EQ(car.m_BrakeDist.k1, expected.k1);
    EXPECT_DOUBLE_EQ(car.m_BrakeDist.k2, expected.k2);
    // A height of 0 also clears the distribution computed just before.
    car.m_AxleData.cogHeight = 0.0;
    car.InitBrakeForceDist();
    EXPECT_FALSE(car.m_BrakeDist.IsValid());
}

} // namespace
