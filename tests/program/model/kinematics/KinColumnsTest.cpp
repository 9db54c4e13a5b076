/*
 * Checks the layer between the kinematics records kept in the vehicles and the two columns of
 * values that the analyses work on. LoadKinColumn fills a column from a vehicle, and the Run
 * functions solve a column and write the results into the record of the vehicle its index names.
 * RunKinCollision uses both columns together. TakeKinCollisionSpeeds has to come after it, because
 * it passes the impact speeds found there on to the analysis of each column. The tests share the
 * global vehicles and the global impact point.
 */
#include "program/model/kinematics/KinColumns.h"

#include "program/model/collision/CarTargetPos.h"
#include "program/core/ProgramState.h"
#include "program/model/kinematics/CarKinParams.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The impact point is a global that outlives the fixture, so it is cleared on the way in and again
// on the way out. A leftover point would give the vehicles of a later test a lever arm.
class KinColumns : public CarTest {
protected:
    KinColumns()
    {
        g_nCars = 2;
        g_ImpactPoint = {};
        // the worked collision: 1500 kg along +x towards (1, 1), 1000 kg
        // along +y towards (1, 2), both at the impact point
        CCar& a = g_Cars[0];
        a.m_dMass = 1500, a.m_dInertia[2] = 2500, a.m_AxleData.startVel = {10, 0, 0};
        a.SetTargetPos({1, 1, 0}, {}, kTargetIntermediate, 0);
        CCar& b = g_Cars[1];
        b.m_dMass = 1000, b.m_dInertia[2] = 1500, b.m_AxleData.startVel = {0, 5, 0};
        b.SetTargetPos({1, 2, 0}, {}, kTargetRest, 0);
        // A column refers to its vehicle by index only. Mass, start velocity and targets come from
        // the global vehicle, while run-out distance and deceleration come from the column.
        for (int i = 0; i < 2; ++i) bar.col[i].vehicle = i;
        bar.col[0].collS = 10, bar.col[0].collA = 7;
        bar.col[1].collS = 8, bar.col[1].collA = 6;
    }
    ~KinColumns() override { g_ImpactPoint = {}; }

    KinBarValues bar;
};

TEST_F(KinColumns, VehicleRecordRoundTrip)
{
    KinColumn col;
    col.vehicle = 0;
    col.type = kKinAccelerationStopping;
    col.collS = 12, col.collA = 6.5, col.collV = 20, col.collVp = 9, col.collEes = 7, col.collEesGiven = true;
    // Only the collision part goes through the store function. The other two groups are written
    // straight into the record below, which pins down the index under which each value is kept.
    StoreKinColumnCollision(col, g_Cars[0], true);
    // The permissible speed belongs to the vehicle itself and not to its kinematics record, yet it
    // is loaded into the column as v0p.
    g_Cars[0].m_dPermissibleSpeed = 13.9;
    CarKinParams& k = g_Cars[0].m_KinParams;
    k.preValues[0] = -7, k.preValues[6] = 1;
    k.preFlags[0] = 1, k.preFlags[6] = 2; // a flag a file spoilt reads as off
    k.accStopValues[11] = 30, k.accStopFlags[0] = 1, k.accStopFlags[2] = -1;

    KinColumn back;
    bool take = false;
    LoadKinColumn(back, g_Cars[0], take);
    EXPECT_TRUE(take);
    EXPECT_EQ(back.type, kKinAccelerationStopping);
    EXPECT_EQ(back.collS, 12);
    EXPECT_EQ(back.collA, 6.5);
    EXPECT_EQ(back.collV, 20);
    EXPECT_EQ(back.collVp, 9);
    EXPECT_EQ(back.collEes, 7);
    EXPECT_TRUE(back.collEesGiven);
    EXPECT_EQ(back.pre.values[PreA], -7);
    EXPECT_EQ(back.pre.values[PreTr], 1);
    EXPECT_TRUE(back.pre.given[PreA]);
    // Flags are compared with 1 and not merely with zero, so the 2 here and the −1 for pure
    // acceleration both read as off.
    EXPECT_FALSE(back.pre.given[PreTr]);
    EXPECT_EQ(back.v0p, 13.9);
    EXPECT_EQ(back.acc.vmax, 30);
    EXPECT_TRUE(back.acc.vmaxGiven);
    EXPECT_FALSE(back.acc.pureAcc);

    // Valid types run from 0 to 3. These values lie just below, just above and far beyond that
    // range, and each must fall back to the pre-impact type.
    for (int bad : {-1, 4, 1000}) {
        k.preImpactMode = bad;
        LoadKinColumn(back, g_Cars[0], take);
        EXPECT_EQ(back.type, kKinPreImpact) << bad;
    }
}

TEST_F(KinColumns, CollisionIsStoredInBothVehicles)
{
    const CollisionAnalysis r = RunKinCollision(bar);
    ASSERT_TRUE(r.solved);
    EXPECT_NEAR(bar.col[0].collV, 11.288, 2e-3);
    EXPECT_NEAR(bar.col[1].collV, 21.314, 2e-3);
    EXPECT_NEAR(g_Cars[0].m_KinParams.collValues[2], 11.288, 2e-3);
    EXPECT_NEAR(g_Cars[1].m_KinParams.collValues[7], 13.027, 2e-3);

    // without the right vehicle nothing runs and nothing is stored
    g_Cars[0].m_KinParams = {};
    bar.col[1].vehicle = -1;
    EXPECT_FALSE(RunKinCollision(bar).solved);
    EXPECT_EQ(g_Cars[0].m_KinParams.collValues[2], 0);
}

// Update run-in: the left column in pre-impact mode with v1 given takes v1
// of the collision and solves again; the right, pure acceleration with v1
// given, takes v2.
TEST_F(KinColumns, ImpactSpeedsBecomeTheFinalSpeeds)
{
    KinColumn& left = bar.col[0];
    left.type = kKinPreImpact;
    left.v0p = 50 / 3.6;
    // The 99 is a placeholder for v1 that the collision speed must replace. The 20 is v0, and half
    // the threshold loss, 7·0.2/2 = 0.7, brings it down to vb = 19.3.
    left.pre.values = {-7, 0, 0, 0, 1, 0.2, 20, 99};
    for (PreImpactValue g : {PreA, PreTb, PreTr, PreTs, PreV1}) left.pre.given[g] = true;
    left.pre.given[PreTb] = false;
    // The set ends with a, tr, ts, v0 and v1 known and tb open, so the braking time is what the
    // analysis has to find. With v1 ≈ 11.288 it comes to about 1.14 s.
    left.pre.given[PreV0] = true;
    KinColumn& right = bar.col[1];
    right.type = kKinPureAcceleration;
    right.acc.pureAcc = true;
    right.acc.givenV0 = right.acc.givenV1 = right.acc.givenT = true;
    // In this mode tr holds the whole time of the acceleration. Going from 10 to about 21.314 m/s
    // in 3 s needs about 3.77 m/s².
    right.acc.v0 = 10, right.acc.tr = 3;

    ASSERT_TRUE(RunKinCollision(bar).solved);
    const double v1 = bar.col[0].collV, v2 = bar.col[1].collV;
    const KinColumnTexts texts = TakeKinCollisionSpeeds(bar, false);
    ASSERT_TRUE(texts.ran[0]);
    ASSERT_TRUE(texts.ran[1]);
    EXPECT_EQ(left.pre.values[PreV1], v1);
    // braking at 7 m/s² from vb = 19.3 m/s down to v1 takes (19.3 − v1)/7
    EXPECT_NEAR(left.pre.values[PreTb], (19.3 - v1) / 7, 1e-9);
    // The record has its own numbering: v1 goes to index 9 here, beyond the eight values of the
    // column.
    EXPECT_NEAR(g_Cars[0].m_KinParams.preValues[9], v1, 1e-12);
    EXPECT_FALSE(texts.text[0].empty());
    EXPECT_EQ(right.acc.v1, v2);
    EXPECT_NEAR(right.acc.aa, (v2 - 10) / 3, 1e-9);
    EXPECT_NEAR(g_Cars[1].m_KinParams.accStopValues[10], v2, 1e-12);

    // a speed beyond 500 m/s is limited
    bar.col[0].collV = 1e6;
    TakeKinCollisionSpeeds(bar, false);
    EXPECT_EQ(left.pre.values[PreV1], 500);
}

TEST_F(KinColumns, NoVehicleNoAnalysis)
{
    KinColumn col;
    col.type = kKinPreImpact;
    // These values can be solved, so a refusal below can only come from the vehicle index. With
    // two vehicles, 2 is the first index out of range.
    col.pre.values = {-7, 0, 0, 1.5, 1, 0.2, 20, 0};
    for (PreImpactValue g : {PreA, PreTb, PreTr, PreTs, PreV0}) col.pre.given[g] = true;
    for (int index : {-1, 2, 99}) {
        col.vehicle = index;
        EXPECT_EQ(RunKinPreImpact(col, false).result, 0) << index;
        EXPECT_FALSE(RunKinAccStop(col, false).reported) << index;
    }
    col.vehicle = 1;
    EXPECT_EQ(RunKinPreImpact(col, false).result, 1);
    // The distance adds up as 20 m of reaction, 19.65·0.2 = 3.93 m of threshold and 19.3·1.5 −
    // 3.5·1.5² = 21.075 m of braking.
    EXPECT_NEAR(g_Cars[1].m_KinParams.preValues[1], 45.005, 1e-9);
}

} // namespace

namespace {

// Records from damaged files and profiles: every analysis runs on them
// without a crash, and what it writes back is finite.
TEST_F(KinColumns, DamagedRecords)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf, 1e308, -1e308, -3.0}) {
        for (int flag : {1, 2, -7}) {
            SCOPED_TRACE(testing::Message() << bad << " flag " << flag);
            for (int i = 0; i < 2; ++i) {
                CarKinParams& k = g_Cars[i].m_KinParams;
                // The records are spoilt anew in each round, because the analyses write into them
                // and would otherwise leave repaired values for the next combination.
                std::fill(std::begin(k.preValues), std::end(k.preValues), bad);
                std::fill(std::begin(k.accStopValues), std::end(k.accStopValues), bad);
                std::fill(std::begin(k.collValues), std::end(k.collValues), bad);
                std::fill(std::begin(k.preFlags), std::end(k.preFlags), flag);
                std::fill(std::begin(k.accStopFlags), std::end(k.accStopFlags), flag);
                std::fill(std::begin(k.collFlags), std::end(k.collFlags), flag);
                // One vehicle gets a type outside the valid range and the other a valid one, so
                // both ways of loading the type meet the damaged values.
                k.preImpactMode = i == 0 ? 9 : kKinPureAcceleration;
                g_Cars[i].m_dMass = bad;
                bool take = false;
                LoadKinColumn(bar.col[i], g_Cars[i], take);
                bar.takeFromPlanView = take;
            }
            // Both analyses run on each column whatever its type, so neither may rely on the type
            // matching the values it finds.
            for (KinColumn& col : bar.col) {
                const PreImpactAnalysis pre = RunKinPreImpact(col, false);
                const AccStopAnalysis acc = RunKinAccStop(col, false);
                if (!std::isfinite(bad)) {
                    EXPECT_EQ(pre.result, 0);
                    EXPECT_FALSE(acc.reported);
                }
            }
            const CollisionAnalysis r = RunKinCollision(bar);
            if (!std::isfinite(bad)) {
                EXPECT_FALSE(r.solved);
            }
            TakeKinCollisionSpeeds(bar, false);
            for (const KinColumn& col : bar.col) {
                EXPECT_TRUE(col.type >= 0 && col.type <= 3);
                // Finite damage such as −3 may still give a solution, and only then are the
                // collision results in the columns held to be finite.
                if (r.solved) {
                    EXPECT_TRUE(std::isfinite(col.collV));
                    EXPECT_TRUE(std::isfinite(col.collEes));
                }
            }
            // The permissible speed is not reset between rounds, so a value spoilt in one of them
            // would also show in those that follow.
            for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::isfinite(g_Cars[i].m_dPermissibleSpeed));
        }
    }
}

} // namespace
