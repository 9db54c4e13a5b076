/*
 * Checks the numbered collision list and the functions that move data between it, the g_ globals
 * of the current impact and the vehicles. A caller stores a record under a number it chooses.
 * StoreRurov builds such a record from the globals, and RestoreRurov writes it back and, on
 * request, also moves the vehicles to the moment of the collision. CalcTotalEESPerCar reads the
 * same list to sum up each vehicle's EES. List, globals and vehicles are shared state, so the
 * order of store, reset and restore within a test matters.
 */
#include "tests/program/model/collision/ImpactTestSupport.h"

#include <cmath>
#include <string>

namespace {

CRurovData Record(int car1, int car2, double ees1, double ees2)
{
    CRurovData r;
    r.car1 = car1;
    r.car2 = car2;
    r.ees1 = ees1;
    r.ees2 = ees2;
    return r;
}

} // namespace

TEST_F(ImpactTest, ListReplacesByNumberAndKeepsTheRest)
{
    CRurovData out;
    // The 9 is a marker: a failed lookup has to return 0 and leave the caller's record as it was.
    out.car1 = 9;
    EXPECT_EQ(0, g_RurovList.GetRurov(0, &out));
    EXPECT_EQ(9, out.car1);
    EXPECT_EQ(0, g_RurovList.SetRurov(0, nullptr, 1));

    CRurovData r = Record(0, 1, 3, 4);
    // Number and link get useless values because the list has to supply its own: the record read
    // back has number 0, not 77.
    r.no = 77;
    r.next = &r;
    ASSERT_EQ(1, g_RurovList.SetRurov(0, &r, 1));
    ASSERT_EQ(1, g_RurovList.SetRurov(1, &r, 0));
    r.car2 = 2;
    // Number 0 is stored a second time with car2 changed from 1 to 2. The count stays at 2 because
    // the record is replaced, not added.
    ASSERT_EQ(1, g_RurovList.SetRurov(0, &r, 0));
    EXPECT_EQ(2, g_RurovList.GetCount());
    ASSERT_EQ(1, g_RurovList.GetRurov(0, &out));
    EXPECT_EQ(0, out.no);
    EXPECT_EQ(2, out.car2);
    EXPECT_EQ(0, out.origin);
    // The replaced node still leads to number 1, not to the caller's record.
    EXPECT_NE(&r, out.next);
    ASSERT_NE(nullptr, out.next);
    EXPECT_EQ(1, out.next->no);
    // Number 1 still has car2 = 1 although r.car2 became 2 after it was stored, so the list holds
    // a copy.
    EXPECT_EQ(1, g_RurovList.GetRurov(1, &out));
    EXPECT_EQ(1, out.car2);
    EXPECT_EQ(0, g_RurovList.GetRurov(1, nullptr));

    g_RurovList.RemoveAll();
    EXPECT_EQ(0, g_RurovList.GetCount());
    EXPECT_EQ(0, g_RurovList.GetRurov(0, &out));
}

TEST_F(ImpactTest, TotalEESIsTheRootOfTheSumOfSquares)
{
    // The 99 must vanish from every vehicle, also from vehicle 3, which is in no collision and
    // ends at 0.
    for (int i = 0; i < 4; ++i) PlaceCar(i, 10.0 * i, 0, 0).m_dEES = 99;
    // Vehicle 0 is car1 here with EES 3 and car2 of record 1 with EES 4, which gives sqrt(9 + 16)
    // = 5.
    CRurovData r = Record(0, 1, 3, 1);
    g_RurovList.SetRurov(0, &r, 1);
    r = Record(2, 0, 2, 4);
    g_RurovList.SetRurov(1, &r, 1);
    // The argument of CalcTotalEESPerCar is the last number that counts. With 1, records 0 and 1
    // are summed and the 100s of record 2 stay out; with -1 nothing is summed.
    r = Record(0, 1, 100, 100);
    g_RurovList.SetRurov(2, &r, 1);

    CalcTotalEESPerCar(1);
    EXPECT_DOUBLE_EQ(5.0, g_Cars[0].m_dEES);
    EXPECT_DOUBLE_EQ(1.0, g_Cars[1].m_dEES);
    EXPECT_DOUBLE_EQ(2.0, g_Cars[2].m_dEES);
    EXPECT_DOUBLE_EQ(0.0, g_Cars[3].m_dEES);
    CalcTotalEESPerCar(-1);
    EXPECT_DOUBLE_EQ(0.0, g_Cars[0].m_dEES);
}

namespace {

// The current impact of a head-on pair with every output filled in.
void FillCurrentImpact()
{
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    g_ContactPlaneDir = Tensa::Vector2d(0.6, 0.8);
    g_ContactPlanePsi = 0.1;
    g_ImpactPoint.Set(1, 2, 0.5);
    g_CoeffRest = 0.3;
    g_CoeffFriction = 0.4;
    // The lengths come out whole: 5 and 10 before the impact, 1 and 1 after it. The speed checks
    // rely on this.
    const double pre1[3] = {3, 4, 0}, pre2[3] = {-6, 8, 0}, post1[3] = {0, 1, 0}, post2[3] = {1, 0, 0};
    std::copy(pre1, pre1 + 3, g_PreImpactVel1);
    std::copy(pre2, pre2 + 3, g_PreImpactVel2);
    std::copy(post1, post1 + 3, g_PostImpactVel1);
    std::copy(post2, post2 + 3, g_PostImpactVel2);
    g_ImpactImpulse[0] = -500;
    g_PostImpactAVel1[2] = 0.25;
    g_PostImpactAVel2[2] = -0.5;
    g_DeltaV1 = 1.5;
    g_DeltaV2 = 2.5;
    // The input differs in sign from g_EES1, so the restore check can tell the two apart.
    g_EESInput1 = -3;
    g_EESInput2 = 4;
    g_EES1 = 3;
    g_EES2 = 4;
    g_Deformation1 = 0.2;
    g_Deformation2 = 0.3;
    g_DeformationEnergy = 1234;
}

} // namespace

TEST_F(ImpactTest, StoredCollisionComesBackIntoTheCurrentImpact)
{
    CCar& a = PlaceCar(0, -2, 0, 0);
    PlaceCar(1, 2, 0, 0);
    a.m_ImpactVel = Tensa::Vector3d(1, 0, 0);
    g_Cars[1].m_ImpactVel = Tensa::Vector3d(-1, 0, 0);
    FillCurrentImpact();
    StoreRurov(2);
    CRurovData r;
    ASSERT_EQ(1, g_RurovList.GetRurov(2, &r));
    // The impact velocities (1, 0, 0) and (-1, 0, 0) differ by 2.
    EXPECT_DOUBLE_EQ(2.0, r.separationSpeed);
    EXPECT_DOUBLE_EQ(0.25, r.yawRate1);
    EXPECT_DOUBLE_EQ(0.5, r.impactPoint[2]);
    EXPECT_EQ(1, r.origin);
    // Storing also brings the vehicle's total EES up to date.
    EXPECT_DOUBLE_EQ(3.0, a.m_dEES);

    // The globals are cleared so that the values checked below can only come from the record.
    ResetImpactState();
    g_PreImpactVel1[0] = g_PostImpactAVel1[2] = g_DeformationEnergy = 0;
    // Speeds shown in mph.
    g_Mps2Vel = 2.2369363;
    // No collision has number 3, so the reset state must survive the call.
    RestoreRurov(nullptr, 3, true);
    EXPECT_EQ(-1, g_RurovCar1);
    RestoreRurov(nullptr, 2, false);
    EXPECT_EQ(0, g_RurovCar1);
    EXPECT_EQ(1, g_RurovCar2);
    EXPECT_DOUBLE_EQ(0.8, g_ContactPlaneDir.y);
    EXPECT_DOUBLE_EQ(0.1, g_ContactPlanePsi);
    EXPECT_DOUBLE_EQ(0.5, g_ImpactPoint.z);
    EXPECT_DOUBLE_EQ(0.3, g_CoeffRest);
    EXPECT_DOUBLE_EQ(0.4, g_CoeffFriction);
    EXPECT_DOUBLE_EQ(-500, g_ImpactImpulse[0]);
    EXPECT_DOUBLE_EQ(-3, g_EESInput1);
    EXPECT_DOUBLE_EQ(1234, g_DeformationEnergy);
    EXPECT_DOUBLE_EQ(0.25, g_PostImpactAVel1[2]);
    // Velocities are stored as vectors; the speeds are their lengths times the display factor,
    // here 5 for (3, 4, 0).
    EXPECT_DOUBLE_EQ(5 * 2.2369363, g_PreImpactSpeed1);
    EXPECT_DOUBLE_EQ(10 * 2.2369363, g_PreImpactSpeed2);
    EXPECT_DOUBLE_EQ(1 * 2.2369363, g_PostImpactSpeed2);
    // Without moveOthers the vehicles stay where they are.
    EXPECT_DOUBLE_EQ(-2, a.GetCOGPos().x);
}

TEST_F(ImpactTest, RestoreNeverReadsADataSetTheHistoryDiscarded)
{
    CCar& a = PlaceCar(0, 0, 0, 0);
    CCar& b = PlaceCar(1, 50, 0, 0);
    CCar& other = PlaceCar(2, 0, 0, 0);
    Append(a, 0.0, 0.0);
    CDataSet* stored1 = Append(a, 1.0, 10.0);
    Append(b, 0.0, 50.0);
    CDataSet* stored2 = Append(b, 1.0, 40.0);
    Append(other, 0.0, 100.0);
    // At the collision's time of 1 s this vehicle is halfway between 100 and 120, hence 110 below.
    Append(other, 2.0, 120.0);
    a.SetCurrentPos(stored1);
    b.SetCurrentPos(stored2);
    a.m_dLocalTime = 1.0;
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    StoreRurov(0);

    // The stored data sets are read as they were stored; the others go to
    // the collision's time.
    RestoreRurov(nullptr, 0, true);
    EXPECT_DOUBLE_EQ(10.0, a.GetCOGPos().x);
    EXPECT_DOUBLE_EQ(40.0, b.GetCOGPos().x);
    EXPECT_DOUBLE_EQ(110.0, other.GetCOGPos().x);

    // A new run replaces vehicle 1's history; the pool hands the stored
    // record out again for another moment.
    a.RemoveAllDataSets();
    bool reused = false;
    // No new data set lies at 1 s, so the place is interpolated: 205 + 15 · 0.5 / 1.5 = 210.
    const double times[] = {0.0, 0.5, 2.0}, xs[] = {200.0, 205.0, 220.0};
    for (int i = 0; i < 3; ++i) reused |= Append(a, times[i], xs[i]) == stored1;
    // Unless a new data set lands at the address of stored1, the test would prove nothing about
    // outdated pointers.
    ASSERT_TRUE(reused);
    RestoreRurov(nullptr, 0, true);
    // At 1 s between 205 m (0.5 s) and 220 m (2 s), not a reused record's place.
    EXPECT_NEAR(210.0, a.GetCOGPos().x, 1e-9);
    EXPECT_DOUBLE_EQ(40.0, b.GetCOGPos().x);
}

TEST_F(ImpactTest, ParameterTableResets)
{
    // Each field gets a value other than its default, so one that Reset leaves out would show.
    g_ImpactParams.fromPathBackwards = 0;
    g_ImpactParams.postSpeed[31] = 5;
    g_ImpactParams.preCourse[0] = 1;
    g_ImpactParams.mode = 2;
    g_ImpactParams.coeffRest = 0.7;
    g_ImpactParams.Reset();
    EXPECT_EQ(1, g_ImpactParams.fromPathBackwards);
    EXPECT_EQ(0.0, g_ImpactParams.postSpeed[31]);
    EXPECT_EQ(0.0, g_ImpactParams.preCourse[0]);
    EXPECT_EQ(0, g_ImpactParams.mode);
    EXPECT_EQ(0.1, g_ImpactParams.coeffRest);
}
