#include "tests/program/model/vehicle/HistoryTestSupport.h"

#include <numbers>

namespace {

class Wind : public HistoryTest {
protected:
    // 1000 kg; body 4.5 m long, 1.8 m wide, 1.4 m high; front axle 1.2 m
    // ahead of the centre of gravity, front overhang 0.9 m (front end at 2.1 m);
    // centre of gravity 0.5 m high; inertias 400, 1500, 1600 kg m².
    Wind()
    {
        CCar& car = g_Cars[0];
        car.m_dMass = 1000.0;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.4;
        car.m_dWheelX[0] = car.m_dWheelX[1] = 1.2;
        car.m_dFrontOverhang = 0.9;
        car.m_dCogHeight = 0.5;
        car.m_dInertia[0] = 400.0;
        car.m_dInertia[1] = 1500.0;
        car.m_dInertia[2] = 1600.0;
        g_bAirDrag = 1;
    }
};

TEST_F(Wind, DragOfAVehicleInStillAir)
{
    CCar& car = g_Cars[0];
    car.m_dLocalTime = 100.0; // outside the blowing time: still air
    car.GetDynParams().SetVel(30, 0, 0);
    car.WindResistance();
    // Drag 0.6 · 0.5 · 30² = 270 N backwards at (2.1, 0, 0.5 · 1.4 − 0.5 = 0.2);
    // lift 270 N downwards at (2.1 − 0.5 · 4.5 = −0.15, 0, 1.4 − 0.5 = 0.9);
    // no side force. Pitch moment 0.2 · (−270) + (−(−0.15) · (−270)) = −94.5 N m.
    const Tensa::Vector3d& acc = car.GetDynParams().GetAcc();
    EXPECT_NEAR(acc.x, -0.27, 1e-12);
    EXPECT_NEAR(acc.y, 0.0, 1e-12);
    EXPECT_NEAR(acc.z, -0.27, 1e-12);
    const Tensa::Vector3d& aacc = car.GetDynParams().GetAAcc();
    EXPECT_NEAR(aacc.x, 0.0, 1e-12);
    EXPECT_NEAR(aacc.y, -94.5 / 1500.0, 1e-12);
    EXPECT_NEAR(aacc.z, 0.0, 1e-12);

    // Heading north, the same drag acts along world y.
    CCar& north = g_Cars[0];
    north.GetDynParams().SetAcc({});
    north.GetDynParams().SetPhi(0, 0, std::numbers::pi / 2);
    north.GetDynParams().SetVel(0, 30, 0);
    north.WindResistance();
    EXPECT_NEAR(north.GetDynParams().GetAcc().x, 0.0, 1e-12);
    EXPECT_NEAR(north.GetDynParams().GetAcc().y, -0.27, 1e-12);

    g_bAirDrag = 0;
    north.GetDynParams().SetAcc({});
    north.WindResistance();
    EXPECT_EQ(north.GetDynParams().GetAcc(), Tensa::Vector3d());
}

TEST_F(Wind, IsPartOfTheEquationsOfMotion)
{
    CCar& car = g_Cars[0];
    car.m_dLocalTime = 100.0;
    car.GetDynParams().SetVel(30, 0, 0);
    car.DiffParams();
    EXPECT_NEAR(car.GetDynParams().GetAcc().x, -0.27, 1e-12);
}

TEST_F(Wind, CrossWindBlowsInItsPeriod)
{
    CCar& car = g_Cars[0];
    g_vWindVel = {0, -10, 0};
    struct Case {
        double start, end, t;
        bool blows;
    };
    const Case cases[] = {
        {10, 999, 5.0, true},    {10, 999, 10.0, true},
        {10, 999, 500.0, false}, {10, 999, 1012.0, true}, // 1012 mod 1009 = 3
        {0, 0, 0.0, false},                               // no period: never
    };
    for (const Case& c : cases) {
        g_dWindTStart = c.start;
        g_dWindTEnd = c.end;
        car.m_dLocalTime = c.t;
        car.GetDynParams().SetAcc({});
        car.GetDynParams().SetAAcc({});
        car.WindResistance();
        // Air from the left (u_y = −10): 0.6 · 1.0 · 100 = 60 N to the right at
        // (2.1 − 0.5 · 4.5, +0.9, 0.2); lift 0.6 · 0.5 · 100 = 30 N down at (−0.15, 0, 0.9).
        const double side = c.blows ? -60.0 : 0.0;
        const double lift = c.blows ? -30.0 : 0.0;
        EXPECT_NEAR(car.GetDynParams().GetAcc().y, side / 1000.0, 1e-12) << c.t;
        EXPECT_NEAR(car.GetDynParams().GetAcc().z, lift / 1000.0, 1e-12) << c.t;
        // Roll: y·Fz − z·Fy = −0.2 · side; yaw: x·Fy = −0.15 · side.
        EXPECT_NEAR(car.GetDynParams().GetAAcc().x, -0.2 * side / 400.0, 1e-12) << c.t;
        EXPECT_NEAR(car.GetDynParams().GetAAcc().z, -0.15 * side / 1600.0, 1e-12) << c.t;
    }
}

TEST_F(Wind, ForceTableReplacesTheWindInsideItsTimes)
{
    CCar& car = g_Cars[0];
    car.GetDynParams().SetVel(30, 0, 0);
    car.AddWindForceDef({1.0, 100, 0, 0, 0, 0, 1});
    car.AddWindForceDef({3.0, 300, 0, 0, 0, 0, 3});
    struct Case {
        double t, ax, pitch;
    };
    // At 2 s: 200 N along x at height 2 m, pitch moment 2 · 200 = 400 N m.
    const Case cases[] = {{0.5, 0, 0}, {3.5, 0, 0}, {2.0, 0.2, 400.0 / 1500.0}, {1.0, 0.1, 100.0 / 1500.0}};
    for (const Case& c : cases) {
        car.m_dLocalTime = c.t;
        car.GetDynParams().SetAcc({});
        car.GetDynParams().SetAAcc({});
        car.WindResistance();
        EXPECT_NEAR(car.GetDynParams().GetAcc().x, c.ax, 1e-12) << c.t;
        EXPECT_NEAR(car.GetDynParams().GetAcc().z, 0.0, 1e-12) << c.t;
        EXPECT_NEAR(car.GetDynParams().GetAAcc().y, c.pitch, 1e-12) << c.t;
    }

    const CWindForceEntry mid = InterpolateWindEntry(car.GetWindParams().entries, 2.5);
    EXPECT_DOUBLE_EQ(mid.t, 2.5);
    EXPECT_DOUBLE_EQ(mid.fx, 250.0);
    EXPECT_DOUBLE_EQ(mid.pz, 2.5);
    EXPECT_DOUBLE_EQ(InterpolateWindEntry({}, 1.0).fx, 0.0);

    // A single entry acts only at exactly its time.
    car.ResetWindForceDef();
    car.AddWindForceDef({1.0, 100, 0, 0, 0, 0, 0});
    for (const double t : {0.999, 1.0, 1.001}) {
        car.m_dLocalTime = t;
        car.GetDynParams().SetAcc({});
        car.WindResistance();
        EXPECT_NEAR(car.GetDynParams().GetAcc().x, t == 1.0 ? 0.1 : 0.0, 1e-12) << t;
    }
}

TEST_F(Wind, ResetKeepsTheForceTable)
{
    CCar& car = g_Cars[0];
    CarWindParams p;
    p.cf = 0.9;
    p.ksz = 0.1;
    p.entries.push_back({});
    car.SetWindParams(p);
    car.ResetWindParams();
    EXPECT_EQ(car.GetWindParams().cf, 0.5);
    EXPECT_EQ(car.GetWindParams().cs, 1.0);
    EXPECT_EQ(car.GetWindParams().ksz, 0.5);
    EXPECT_EQ(car.GetWindParams().entries.size(), 1u);
}

} // namespace
