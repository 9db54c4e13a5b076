#include "program/model/collision/CollDetector.h"

#include "program/core/ProgramState.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Vehicles as 4 m × 2 m boxes around their centres of gravity.
class CollDetectorTest : public CarTest {
protected:
    CollDetectorTest() { ResetScene(); }
    ~CollDetectorTest() override
    {
        g_bCollisionDetection = 0;
        g_bRurovDetectTrailer = 0;
    }

    void ResetScene()
    {
        Reset();
        g_bCollisionDetection = 1;
        g_bRurovDetectTrailer = 0;
        g_dPenetrationDepth = 0.045;
        g_dCurTimeStep = 0.005;
        m_detector.Reset();
    }

    // The steps (from 1) at which a pair whose overlap grows at every step is
    // reported, with the time summed step by step as the run does.
    static std::vector<int> ExpectedReports(int steps)
    {
        std::vector<int> reports;
        const double dt = g_dCurTimeStep;
        double t = 0.0, start = 0.0;
        bool timing = false;
        for (int k = 1; k <= steps; ++k) {
            t += dt;
            if (!timing) start = t;
            timing = true;
            if (t - start >= g_dPenetrationDepth + dt) {
                reports.push_back(k);
                timing = false;
            }
        }
        return reports;
    }

    static void Place(int i, double x, double y, double yaw = 0.0)
    {
        CCar& car = g_Cars[i];
        car.m_dLength = 4.0;
        car.m_dWidth = 2.0;
        car.m_dFrontOverhang = 2.0;
        car.m_dWheelX[0] = 0.0;
        car.GetDynParams().SetPos(x, y, 0.0);
        car.GetDynParams().SetPhi(0.0, 0.0, yaw);
        if (g_nCars <= i) g_nCars = static_cast<int16_t>(i + 1);
    }

    int Detect(double time, int queryOnly = 0) { return m_detector.Detect(m_car1, m_car2, m_overlap, time, queryOnly); }

    // Steps vehicle 1 towards vehicle 0 by 1 cm per step (the overlap grows by
    // 0.02 m² a step); the step numbers (from 1) at which Detect reported.
    std::vector<int> RunApproach(int steps)
    {
        std::vector<int> reports;
        double t = 0.0;
        for (int k = 1; k <= steps; ++k) {
            t += g_dCurTimeStep;
            Place(1, 4.0 - 0.01 * k, 0.0);
            if (Detect(t)) reports.push_back(k);
            CollisionPair out;
            while (m_detector.PopContact(&out)) {}
        }
        return reports;
    }

    CCollDetector m_detector;
    int m_car1 = -1, m_car2 = -1;
    PointVector2f m_overlap;
};

TEST_F(CollDetectorTest, ConstantOverlapNeverReports)
{
    Place(0, 0.0, 0.0);
    Place(1, 3.0, 0.0);
    double t = 0.0;
    for (int k = 0; k < 200; ++k) {
        t += g_dCurTimeStep;
        EXPECT_EQ(Detect(t), 0) << k;
    }
    EXPECT_EQ(m_detector.PendingCount(), 0);
    // The pair is found all the same: 1 m × 2 m.
    EXPECT_EQ(m_car1, 0);
    EXPECT_EQ(m_car2, 1);
    EXPECT_FLOAT_EQ(m_detector.GetPair(0, 1)->overlapArea, 2.0f);
    EXPECT_GE(m_detector.GetPair(0, 1)->contactTime, CCollDetector::kFreeLimit);
}

TEST_F(CollDetectorTest, GrowingOverlapReportsAfterThePenetrationTimeAndStartsAgain)
{
    Place(0, 0.0, 0.0);
    const double dt = g_dCurTimeStep;
    const int expected = ExpectedReports(20).at(0);
    ASSERT_GE(expected, 10);
    ASSERT_LE(expected, 11);

    double time = 0.0;
    int reported = -1;
    float areaBefore = 0.0f;
    for (int k = 1; k <= expected; ++k) {
        time += dt;
        Place(1, 4.0 - 0.01 * k, 0.0);
        areaBefore = m_detector.GetPair(0, 1)->overlapArea;
        if (Detect(time)) {
            reported = k;
            break;
        }
    }
    EXPECT_EQ(reported, expected);
    CollisionPair out;
    ASSERT_EQ(m_detector.PopContact(&out), 1);
    EXPECT_EQ(out.car1, 0);
    EXPECT_EQ(out.car2, 1);
    EXPECT_EQ(out.contactTime, CCollDetector::kFree);
    // The area measured at the step before the report.
    EXPECT_FLOAT_EQ(out.overlapArea, areaBefore);
    EXPECT_NEAR(out.overlapArea, 0.02 * (expected - 1) * 1.0, 1e-4);
    EXPECT_EQ(m_detector.PopContact(&out), 0);

    // Reported pairs are free again: the next report needs a whole new
    // penetration time.
    m_detector.Reset();
    const std::vector<int> reports = RunApproach(3 * expected);
    EXPECT_EQ(reports, ExpectedReports(3 * expected));
    EXPECT_GE(reports.size(), 2u);
}

TEST_F(CollDetectorTest, ContactsOfOneStepComeOutInScanOrder)
{
    // Vehicle 2 drives into vehicles 0 and 1 at once.
    Place(0, 0.0, 0.0);
    Place(1, 0.0, 2.5);
    Place(2, 4.0, 1.25);
    double t = 0.0;
    int reports = 0;
    for (int k = 1; k <= 20 && !reports; ++k) {
        t += g_dCurTimeStep;
        Place(2, 4.0 - 0.01 * k, 1.25);
        reports = Detect(t);
    }
    ASSERT_EQ(reports, 1);
    CollisionPair out;
    ASSERT_EQ(m_detector.PopContact(&out), 1);
    EXPECT_EQ(out.car1, 0);
    EXPECT_EQ(out.car2, 2);
    ASSERT_EQ(m_detector.PopContact(&out), 1);
    EXPECT_EQ(out.car1, 1);
    EXPECT_EQ(out.car2, 2);
    EXPECT_EQ(m_detector.PopContact(&out), 0);
}

TEST_F(CollDetectorTest, GrowthBelowTheThresholdOrAPauseRestartsTheTimer)
{
    Place(0, 0.0, 0.0);
    double t = 0.0;
    // 1 cm² per step at 5 ms is the threshold: 0.04 mm deeper is 0.8 cm².
    for (int k = 1; k <= 40; ++k) {
        t += g_dCurTimeStep;
        Place(1, 3.9 - 0.00004 * k, 0.0);
        EXPECT_EQ(Detect(t), 0) << k;
    }
    // Growing with one step of standstill in the middle: no report before a
    // full penetration time from the restart.
    double x = 3.0;
    int reportedAt = 0;
    for (int k = 1; k <= 30 && !reportedAt; ++k) {
        t += g_dCurTimeStep;
        if (k != 5) x -= 0.01;
        Place(1, x, 0.0);
        if (Detect(t)) reportedAt = k;
    }
    EXPECT_GT(reportedAt, 15);
}

TEST_F(CollDetectorTest, TrainsSwitchedOffVehiclesAndTrailerPairs)
{
    struct Case {
        const char* name;
        int towedBy; // vehicle 1 towed by this index
        int detectTrailer;
        CCar::SimStatus status1;
        int maba;
        uint16_t type0, type1;
        size_t reports;
    } const cases[] = {
        {"two free vehicles", -1, 0, CCar::Active, 0, 0, 0, 1},
        {"tractor and its trailer", 0, 0, CCar::Active, 0, 0, 5, 0},
        {"trailer detection on", 0, 1, CCar::Active, 0, 0, 5, 1},
        {"stopped vehicle", -1, 0, CCar::Deactivated, 0, 0, 0, 1},
        {"switched off", -1, 0, CCar::SwitchedOff, 0, 0, 0, 0},
        {"multi-element model without trailer impacts, two trailers", -1, 0, CCar::Active, 0x9, 5, 6, 0},
        {"that model and one trailer", -1, 0, CCar::Active, 0x9, 0, 6, 1},
        {"the option without the model", -1, 0, CCar::Active, 0x8, 5, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScene();
        Place(0, 0.0, 0.0);
        Place(1, 4.0, 0.0);
        g_Cars[1].m_nTowingVehicle = c.towedBy;
        g_bRurovDetectTrailer = c.detectTrailer;
        g_Cars[1].SetSimStatus(c.status1);
        g_nMabaMode = c.maba;
        g_Cars[0].m_nType = c.type0;
        g_Cars[1].m_nType = c.type1;
        EXPECT_EQ(RunApproach(15).size(), c.reports);
        // An ineligible pair is left free; a dropped pair of trailers was freed
        // when it would have been reported and times again from then on.
        if (c.reports == 0 && !c.maba) {
            EXPECT_GE(m_detector.GetPair(0, 1)->contactTime, CCollDetector::kFreeLimit);
        }
        EXPECT_EQ(m_detector.PendingCount(), 0);
    }
    g_nMabaMode = 0;
}

TEST_F(CollDetectorTest, RightAfterConstructionTheFirstGrowingStepReports)
{
    CCollDetector fresh;
    Place(0, 0.0, 0.0);
    Place(1, 3.0, 0.0);
    int a = -1, b = -1;
    PointVector2f overlap;
    // Contact time 0 before any reset: 0.06 ≥ 0.045 + 0.005.
    EXPECT_EQ(fresh.Detect(a, b, overlap, 0.06, 0), 1);
    EXPECT_EQ(fresh.PendingCount(), 1);
}

TEST_F(CollDetectorTest, QueryModeAndSwitchedOffDetection)
{
    Place(0, 0.0, 0.0);
    Place(1, 10.0, 0.0);
    Place(2, 13.0, 0.0);
    Place(3, 30.0, 0.0);
    EXPECT_EQ(Detect(0.0, 1), 1);
    EXPECT_EQ(m_car1, 1);
    EXPECT_EQ(m_car2, 2);
    // No timer starts, but the area is noted.
    EXPECT_GE(m_detector.GetPair(1, 2)->contactTime, CCollDetector::kFreeLimit);
    EXPECT_FLOAT_EQ(m_detector.GetPair(1, 2)->overlapArea, 2.0f);
    // The overlap holds that of the last pair examined: (2, 3), none.
    EXPECT_TRUE(m_overlap.Empty());

    Place(2, 20.0, 0.0);
    EXPECT_EQ(Detect(0.0, 1), 0);
    EXPECT_EQ(m_car1, 0);
    EXPECT_EQ(m_car2, 0);

    g_bCollisionDetection = 0;
    Place(2, 13.0, 0.0);
    m_detector.FreePair(1, 2);
    EXPECT_EQ(Detect(1.0, 0), 0);
    EXPECT_FLOAT_EQ(m_detector.GetPair(1, 2)->overlapArea, 0.0f);
}

TEST_F(CollDetectorTest, FewerThanTwoVehiclesAnswerOnlyWhatIsPending)
{
    Place(0, 0.0, 0.0);
    EXPECT_EQ(Detect(1.0), 0);
    ASSERT_EQ(m_detector.AddPair(0, 1), 1);
    EXPECT_EQ(Detect(1.0), 1);
    g_nCars = 0;
    EXPECT_EQ(Detect(1.0), 1);
}

TEST_F(CollDetectorTest, PendingListKeepsOrderAndRemovesOnlyTheGivenOrder)
{
    Place(0, 0.0, 0.0);
    g_nCars = 6;
    EXPECT_EQ(m_detector.AddPair(3, 3), 0);
    EXPECT_EQ(m_detector.AddPair(-1, 3), 0);
    EXPECT_EQ(m_detector.AddPair(2, 32), 0);
    ASSERT_EQ(m_detector.AddPair(2, 5), 1);
    ASSERT_EQ(m_detector.AddPair(5, 2), 1);
    ASSERT_EQ(m_detector.AddPair(1, 4), 1);
    ASSERT_EQ(m_detector.AddPair(2, 5), 1);
    m_detector.RemovePair(2, 5);
    EXPECT_EQ(m_detector.PendingCount(), 2);

    EXPECT_EQ(m_detector.PopContact(nullptr), 0);
    CollisionPair out;
    ASSERT_EQ(m_detector.PopContact(&out), 1);
    EXPECT_EQ(out.car1, 5);
    EXPECT_EQ(out.car2, 2);
    // The tail is kept right after removals: a new node goes behind (1, 4).
    ASSERT_EQ(m_detector.AddPair(0, 3), 1);
    ASSERT_EQ(m_detector.PopContact(&out), 1);
    EXPECT_EQ(out.car1, 1);
    ASSERT_EQ(m_detector.PopContact(&out), 1);
    EXPECT_EQ(out.car2, 3);
    EXPECT_EQ(m_detector.PopContact(&out), 0);

    // Reset drops pending contacts and frees the table.
    m_detector.AddPair(1, 2);
    m_detector.Reset();
    EXPECT_EQ(m_detector.PendingCount(), 0);
    EXPECT_EQ(m_detector.GetPair(31, 31)->contactTime, CCollDetector::kFree);
    EXPECT_EQ(m_detector.GetPair(32, 0), nullptr);
}

TEST_F(CollDetectorTest, SameTrainFollowsTheTowingVehicles)
{
    for (int i = 0; i < 5; ++i) Place(i, 10.0 * i, 0.0);
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[2].m_nTowingVehicle = 1;
    // Vehicle 4 points outside the table in use: the walk ends at it.
    g_Cars[4].m_nTowingVehicle = 17;
    EXPECT_EQ(IsSameVehicleTrain(2, 0), 1);
    EXPECT_EQ(IsSameVehicleTrain(1, 2), 1);
    EXPECT_EQ(IsSameVehicleTrain(2, 3), 0);
    EXPECT_EQ(IsSameVehicleTrain(4, 3), 0);
    // A cycle ends the walk after at most 32 steps.
    g_Cars[3].m_nTowingVehicle = 4;
    g_Cars[4].m_nTowingVehicle = 3;
    EXPECT_EQ(IsSameVehicleTrain(3, 0), 0);
}

TEST_F(CollDetectorTest, FindOverlappingPairKeepsAnOverlappingGivenPair)
{
    Place(0, 0.0, 0.0);
    Place(1, 20.0, 0.0);
    Place(2, 3.0, 0.0);
    Place(3, 22.0, 1.0);
    int a = 3, b = 1;
    EXPECT_EQ(FindOverlappingPair(a, b), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);

    // (0, 2) and (1, 2) overlap, (3, 1) not: the last one found.
    Place(1, 6.0, 0.0);
    Place(3, 40.0, 0.0);
    a = 3;
    b = 1;
    EXPECT_EQ(FindOverlappingPair(a, b), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    Place(1, 60.0, 0.0);
    Place(2, 80.0, 0.0);
    a = 3;
    b = 1;
    EXPECT_EQ(FindOverlappingPair(a, b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

} // namespace
