/*
 * Checks a path calculation that starts from a vehicle's rest position and works back to its
 * start, finding speeds from friction and braking and storing the result as a history that runs
 * forwards in time. In the parameter record row 0 is the rest and row 6 the start, and the end of
 * interval k belongs to row k + 1. The fixture tests run the whole calculation on the shared
 * vehicles and watch its commands, flags and statuses. The KinPathPoints tests call single steps
 * on a record alone, without vehicles.
 */
#include "program/model/collision/KinPathBackwards.h"

#include "program/model/vehicle/Car.h"

#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/program/model/collision/OptimizerHosts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

using Params = CKinPathBackwardsParams;
constexpr double kPi = std::numbers::pi;

class KinPathBackwards : public collision_test::ImpactTest {
protected:
    // Vehicle 0 starts at (-50, 0) with yaw 0, vehicle 1 stands aside
    // switched off; the stored start states come from a new simulation.
    KinPathBackwards()
    {
        PlaceCar(0, -50.0, 0.0, 0.0, 0.0);
        PlaceCar(1, 10.0, 10.0, 0.0, 0.0);
        host.SendCommand(kCmdPlanViewNewSim);
        g_Cars[1].SetSimStatus(CCar::SwitchedOff);
        // The new simulation has sent commands of its own; dropping them lets the tests compare
        // the list with just what the calculation sends.
        host.commands.clear();
    }

    // The same friction and brake factor in every interval gives one constant deceleration, so
    // that v^2 = 2 a s holds over the whole path: 0.8 and 1.0 give 0.8 * 9.81 = 7.848 m/s^2.
    static Params Braking(double mue, double brake)
    {
        Params p;
        for (int k = 0; k < Params::kIntervals; ++k) {
            p.mue[k] = mue;
            p.brakeFactor[k] = brake;
        }
        return p;
    }

    // The sets stay in the vehicle's linked list; the pointers hold only until that list is
    // changed.
    static std::vector<const CDataSet*> History(const CCar& car)
    {
        std::vector<const CDataSet*> sets;
        for (const CDataSet* s = car.GetFirstPos(); s; s = s->next) sets.push_back(s);
        return sets;
    }

    optimizer_test::RunLoopHost host;
};

TEST_F(KinPathBackwards, StraightRunOutBrakingFromStartToRest)
{
    CCar& car = g_Cars[0];
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    Params p = Braking(0.8, 1.0);
    ASSERT_TRUE(CalculatePathBackwards(p, 0));

    // No active intermediate row: the rest point and one piece of 100.
    EXPECT_EQ(BuildPathPoints(p).size(), 101u);
    // The last point lies at 99 % of the 50 m.
    const double v6 = std::sqrt(2 * 0.8 * 9.81 * 0.99 * 50);
    const double T = v6 / (0.8 * 9.81);
    EXPECT_NEAR(p.rows[6].speed, v6, 1e-9);
    EXPECT_NEAR(v6, 27.8739, 5e-5);
    EXPECT_NEAR(p.way[5], 49.5, 1e-9);
    // Rows count back from the rest but times run forwards, so the start row 6 has time 0 and the
    // rest row 0 the full duration.
    EXPECT_NEAR(p.rows[0].time, T, 1e-9);
    EXPECT_NEAR(T, 3.5517, 5e-5);
    EXPECT_EQ(p.rows[6].time, 0.0);
    EXPECT_NEAR(p.decel[5], v6 / T, 1e-6);
    EXPECT_EQ(p.rows[6].active, 1);
    EXPECT_EQ(p.rows[0].active, 1);
    EXPECT_EQ(p.rows[0].course, 0.0);
    // The record went into the vehicle.
    EXPECT_EQ(car.m_KinBackwards.rows[6].speed, p.rows[6].speed);
    EXPECT_EQ(car.m_KinBackwards.rows[0].time, p.rows[0].time);

    // From the initial state at 0 s to the rest at T - 1 µs; the point at
    // -1 µs is dropped, and the rest point replaces its twin.
    const std::vector<const CDataSet*> sets = History(car);
    ASSERT_EQ(sets.size(), 100u);
    EXPECT_EQ(sets.front()->time, 0.0);
    EXPECT_EQ(sets.front()->pos.x, -50.0);
    EXPECT_NEAR(sets.back()->time, T - 0.000001, 1e-9);
    EXPECT_NEAR(sets.back()->pos.x, 0.0, 1e-12);
    EXPECT_NEAR(sets.back()->vel.x, 0.0, 1e-4);
    EXPECT_NEAR(sets.back()->way, 49.5, 1e-9);
    // Forwards the vehicle moves along +x, braking.
    EXPECT_GT(sets[1]->vel.x, sets[50]->vel.x);
    EXPECT_NEAR(sets[1]->acc.x, 0.8 * 9.81, 1e-12);
    for (size_t i = 1; i < sets.size(); ++i) ASSERT_GT(sets[i]->time, sets[i - 1]->time) << i;

    EXPECT_EQ(car.GetSimStatus(), CCar::Active);
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::SwitchedOff);
    EXPECT_EQ(g_bKeepBackwardResults, 0);
    EXPECT_EQ(g_bKeepForwardResults, 0);
    // The order counts: the simulation is reset before the view goes to the start position.
    EXPECT_EQ(host.commands, (std::vector<int>{kCmdResetSimulation, kCmdPlanViewStartPos}));
    // Vehicle 1 keeps just its start state; the calculation writes no history for it.
    EXPECT_EQ(g_Cars[1].GetDataSetCount(), 1u);
}

TEST_F(KinPathBackwards, IntermediateRowTakesThePointTwoStepsBeforeItsOwn)
{
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    g_Cars[0].SetTargetPos({-20.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, kTargetIntermediate, 0);
    Params p = Braking(0.8, 1.0);
    ASSERT_TRUE(CalculatePathBackwards(p, 0));

    // The rest point and two pieces of 100, one on each side of the intermediate row.
    EXPECT_EQ(BuildPathPoints(p).size(), 201u);
    EXPECT_EQ(p.rows[5].active, 1);
    EXPECT_EQ(p.rows[5].x, -20.0);
    const double a = 0.8 * 9.81;
    // The 20 m piece has steps of 0.2 m, so two steps short of the row is 19.6 m and v5 is about
    // 17.54 m/s.
    const double v5 = std::sqrt(2 * a * 19.6);
    // Row 5 ends interval 4, seen from the rest.
    EXPECT_NEAR(p.way[4], 19.6, 1e-9);
    EXPECT_NEAR(p.rows[5].speed, v5, 1e-9);
    // The start point: 99 % of the 30 m piece after the full 20 m.
    const double v6 = std::sqrt(2 * a * (20 + 0.99 * 30));
    EXPECT_NEAR(p.rows[6].speed, v6, 1e-9);
    // Counted from the start: (27.93 - 17.54) / 7.848 is about 1.32 s.
    EXPECT_NEAR(p.rows[5].time, (v6 - v5) / a, 1e-9);
    EXPECT_NEAR(p.decel[4], (v5 - 0) / (v5 / a), 1e-6);
    // Rows not in use hold nothing.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(p.rows[k].speed, 0.0) << k;
        EXPECT_EQ(p.rows[k].time, 0.0) << k;
    }
}

TEST_F(KinPathBackwards, RollingStraightWithoutBrakingKeepsTheRestSpeed)
{
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    Params p = Braking(0.8, 0.0);
    // The speed in row 0 is an input, the speed at the end of the path. With brake factor 0
    // nothing is added on the way back, so the start row gets the same 5 m/s.
    p.rows[0].speed = 5.0;
    ASSERT_TRUE(CalculatePathBackwards(p, 0));
    EXPECT_EQ(p.rows[6].speed, 5.0);
    for (const Params::Row& r : p.rows) EXPECT_EQ(r.time, 0.0);
    EXPECT_EQ(p.rows[0].speed, 5.0);
}

TEST_F(KinPathBackwards, RefusedCalculationChangesNothing)
{
    CCar& car = g_Cars[0];
    // A marker value: it would be lost if a refused calculation still copied its record into the
    // vehicle.
    car.m_KinBackwards.rows[3].x = 7.0;
    const uint32_t sets = car.GetDataSetCount();

    // The rest target not valid.
    Params p = Braking(0.8, 1.0);
    EXPECT_FALSE(CalculatePathBackwards(p, 0));
    // No such vehicle.
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    EXPECT_FALSE(CalculatePathBackwards(p, 5));
    EXPECT_FALSE(CalculatePathBackwards(p, -1));
    // No stored initial state.
    optimizer_test::SetRestTarget(1, 0.0, 0.0, 0.0);
    g_Cars[1].RemoveAllDataSets();
    g_Cars[1].InitDataSets();
    g_Cars[1].SetInitialPos(nullptr);
    // Vehicle 1 was given a valid rest target above, so a missing target cannot be what makes this
    // call fail.
    EXPECT_FALSE(CalculatePathBackwards(p, 1));

    EXPECT_EQ(car.m_KinBackwards.rows[3].x, 7.0);
    EXPECT_EQ(car.GetDataSetCount(), sets);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(g_bKeepBackwardResults, 0);
}

TEST_F(KinPathBackwards, ThrowingCommandRestoresStatusesAndFlags)
{
    struct Throwing : OptimizerHost {
        Throwing() { SetOptimizerHost(this); }
        ~Throwing() override { SetOptimizerHost(&outer); }
        void SendCommand(int id) override
        {
            // The reset is the first command of a calculation, so the exception comes while the
            // statuses and flags may be changed.
            if (id == kCmdResetSimulation) throw std::runtime_error("reset failed");
        }
        // Initialised before the constructor body runs, so it still finds the fixture's host,
        // which the destructor puts back.
        OptimizerHost& outer = GetOptimizerHost();
    } throwing;
    optimizer_test::SetRestTarget(0, 0.0, 0.0, 0.0);
    // Not the Active status that a completed calculation leaves, so a missing restore would show.
    g_Cars[0].SetSimStatus(CCar::Deactivated);
    Params p = Braking(0.8, 1.0);
    EXPECT_THROW(CalculatePathBackwards(p, 0), std::runtime_error);
    EXPECT_EQ(g_Cars[0].GetSimStatus(), CCar::Deactivated);
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::SwitchedOff);
    EXPECT_EQ(g_bKeepBackwardResults, 0);
    EXPECT_EQ(g_bKeepForwardResults, 0);
}

TEST(KinPathPoints, CoursesAcross180DegreesTurnTheShortWay)
{
    Params p;
    p.takeCarPos = 0;
    p.rows[6].course = 179.0 * kPi / 180.0;
    p.rows[5].course = -179.0 * kPi / 180.0;
    p.rows[5].active = 1;
    MakeCoursesContinuous(p);
    // Row 5 is moved by a full turn to 181 degrees, next to the 179 of row 6; left at -179 the
    // path would turn through 358 degrees instead of 2.
    EXPECT_NEAR(p.rows[5].course, 181.0 * kPi / 180.0, 1e-12);
    const std::vector<CPathBackwardsSimData> points = BuildPathPoints(p);
    ASSERT_EQ(points.size(), 201u);
    // Halfway between row 5 and the start.
    EXPECT_NEAR(points[151].ny, kPi, 1e-12);
}

TEST(KinPathPoints, CourseOfEveryRowPointsTowardsTheRest)
{
    Params p;
    p.rows[0] = {0, 0};
    p.rows[3] = {-10, 0};
    // Set after the braces, which replace the whole row and not just its coordinates.
    p.rows[3].active = 1;
    p.rows[6] = {-10, -10};
    p.rows[2].x = 99; // not in use: no part in the path
    CalcCourseAngles(p);
    EXPECT_NEAR(p.rows[0].course, 0.0, 1e-12);
    EXPECT_NEAR(p.rows[3].course, 0.0, 1e-12);
    // From (-10, -10) the next row in use is row 3 at (-10, 0), straight along +y.
    EXPECT_NEAR(p.rows[6].course, kPi / 2, 1e-12);
    EXPECT_EQ(p.rows[2].course, 0.0);
    // Coinciding points give course 0.
    p.rows[6] = {-10, 0};
    CalcCourseAngles(p);
    EXPECT_EQ(p.rows[6].course, 0.0);
}

TEST(KinPathPoints, ResetGivesTheDefaults)
{
    Params p;
    // Values unlike the defaults, so that Reset has something to undo.
    p.rows[2].speed = 3;
    p.omega[5] = 2;
    p.takeCarPos = 0;
    p.Reset();
    EXPECT_EQ(p.rows[2].speed, 0.0);
    EXPECT_EQ(p.omega[5], 0.0);
    EXPECT_EQ(p.takeCarPos, 1);
    // Compared with the global default friction, not a fixed number, as that default can be
    // changed.
    EXPECT_EQ(p.mue[3], g_dDefMue);
    EXPECT_EQ(p.brakeFactor[0], 1.0);
}

TEST(CarCharacteristic, SlopeOfTheSideForce)
{
    CCar car;
    car.m_WheelData[0].maxSlipAngle = 0.0;
    car.m_WheelData[1].maxSlipAngle = 8.0;
    // A slip angle of 0 counts as 0.01 degrees, which keeps the division finite: about 5730 per
    // radian, against about 7.16 for 8 degrees.
    EXPECT_DOUBLE_EQ(car.GetCharacteristic(0), 1 / (0.01 * 0.017453292519943295));
    EXPECT_DOUBLE_EQ(car.GetCharacteristic(1), 1 / (8.0 * 0.017453292519943295));
}

} // namespace
