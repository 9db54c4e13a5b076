/*
 * Checks the curves that BuildCurves makes for a window's m_nType from the vehicles' data sets or
 * the optimizer's results. A test puts these in place, sets the type, builds, and reads m_YCurves
 * together with the m_XCurves of the same index. Units, the axis setting, the vehicles and the
 * synchronisation values are program-wide: they must be set before the build, and a later change
 * shows only after another one.
 */
#include "program/project/diagrams/DiaWindow.h"
#include "tests/program/project/diagrams/DiaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dia_test {
namespace {

TEST(DiaCurve, SetValueKeepsTheSinglePrecisionRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1e-39 would still fit a float as a denormal, so the expected 0 is a rule of SetValue and not
    // mere rounding. Beyond the largest float the value stops at that float.
    const struct {
        double in, out;
    } cases[] = {
        {1e39, 3.4028234663852886e38},
        {-1e39, -3.4028234663852886e38},
        {1e-39, 0.0},
        {-1e-39, 0.0},
        {2.5, 2.5},
        {3.4028234663852886e38, 3.4028234663852886e38},
    };
    CDiaCurve c;
    c.AddValue(0);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        c.SetValue(0, k.in);
        EXPECT_EQ(c.m_Values[0], k.out);
    }
    // NaN passes through unclamped; it differs from itself, hence isnan and a check outside the
    // table.
    c.SetValue(0, nan);
    EXPECT_TRUE(std::isnan(c.m_Values[0]));
    c.SetValue(5, 1.0); // past the end: nothing
    EXPECT_EQ(c.m_Values.size(), 1u);
}

TEST_F(DiaTest, WheelForcesOfATruckAndACar)
{
    CCar& truck = AddCar(6);
    CCar& car = AddCar(4);
    AddSet(truck, 0).wheelState[5].fz = 5000;
    AddSet(car, 0).wheelState[0].fz = 5000;
    CDiaWindow w;
    w.m_nType = 8;
    w.BuildCurves();
    // One curve per wheel, the truck's first: 6 + 4 = 10. Index 5 is the truck's last wheel, index
    // 6 the car's first.
    ASSERT_EQ(w.m_nCurves, 10);
    ASSERT_EQ(w.m_YCurves.size(), 10u);
    ASSERT_EQ(w.m_XCurves.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w.m_YCurves[i].m_pCar, i < 6 ? &truck : &car) << i;
    EXPECT_EQ(w.m_YCurves[0].m_strName, L"1 S5128");
    EXPECT_EQ(w.m_YCurves[3].m_strName, L"1 S5131");
    // Wheels 4 and 5 take texts 5130 and 5131 with a 2 appended; 51302 is not a text number.
    EXPECT_EQ(w.m_YCurves[4].m_strName, L"1 S51302");
    EXPECT_EQ(w.m_YCurves[5].m_strName, L"1 S51312");
    EXPECT_EQ(w.m_YCurves[6].m_strName, L"2 S5128");
    EXPECT_EQ(w.m_YCurves[5].m_strUnit, L"kN");
    EXPECT_DOUBLE_EQ(w.m_YCurves[5].m_Values.at(0), 5.0);
    EXPECT_DOUBLE_EQ(w.m_YCurves[6].m_Values.at(0), 5.0);
    EXPECT_EQ(w.m_XCurves[0].m_strUnit, L"sec");

    Units(1);
    w.BuildCurves();
    EXPECT_EQ(w.m_YCurves[5].m_strUnit, L"klb");
    EXPECT_DOUBLE_EQ(w.m_YCurves[5].m_Values.at(0), 5000 * g_N2Lbf / 1000);
}

TEST_F(DiaTest, WayAndSpeedOnTheDistanceAxis)
{
    for (int v = 0; v < 2; ++v) {
        CCar& c = AddCar(4);
        CDataSet& a = AddSet(c, 0.0);
        a.way = 0.0;
        a.vel = {10, 0, 0};
        CDataSet& b = AddSet(c, 1.0);
        b.way = 10.0;
        b.vel = {10, 0, 0};
    }
    DiaXAxis() = 1;
    CDiaWindow w;
    w.m_nType = 2;
    w.BuildCurves();
    ASSERT_EQ(w.m_nCurves, 4);
    // Each vehicle has two curves, so 2 and 3 belong to the second one. With the distance already
    // on x, the first of the two holds the time.
    const CDiaCurve& time = w.m_YCurves[2];
    const CDiaCurve& speed = w.m_YCurves[3];
    EXPECT_EQ(time.m_strUnit, L"[sec]");
    EXPECT_EQ(time.m_bSecondAxis, 1);
    EXPECT_EQ(time.m_Values, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(w.m_XCurves[2].m_Values, (std::vector<double>{0.0, 10.0}));
    EXPECT_EQ(speed.m_bSecondAxis, 0);
    EXPECT_DOUBLE_EQ(speed.m_Values.at(1), 36.0);
    EXPECT_EQ(speed.m_strName, L"2 Car1 - [km/h]");
}

TEST_F(DiaTest, TravelledWayWithDisplacements)
{
    CCar& c = AddCar(4);
    CDataSet& a = AddSet(c, 0.0);
    a.pos = {1, 2, 3};
    CDataSet& b = AddSet(c, 1.0);
    b.pos = {4, 6, 3.5};
    b.way = 5;
    CDataSet* initial = c.GetFirstPos();
    // The displacements count from this position: 4 - 1 = 3, 6 - 2 = 4 and 3.5 - 3 = 0.5.
    c.SetInitialPos(initial);
    g_nMabaMode = 1;
    CDiaWindow w;
    w.m_nType = 1;
    w.BuildCurves();
    ASSERT_EQ(w.m_nCurves, 4);
    EXPECT_EQ(w.m_YCurves[1].m_strName, L"1 X Car0");
    EXPECT_EQ(w.m_YCurves[0].m_Values, (std::vector<double>{0, 5}));
    EXPECT_EQ(w.m_YCurves[1].m_Values, (std::vector<double>{0, 3}));
    EXPECT_EQ(w.m_YCurves[2].m_Values, (std::vector<double>{0, 4}));
    EXPECT_EQ(w.m_YCurves[3].m_Values, (std::vector<double>{0, 0.5}));
    // Over distance, the way and its displacements give place to a single time curve.
    DiaXAxis() = 1;
    w.BuildCurves();
    EXPECT_EQ(w.m_nCurves, 1);
    EXPECT_EQ(w.m_YCurves.at(0).m_Values, (std::vector<double>{0, 1}));
    EXPECT_EQ(w.m_YCurves[0].m_strUnit, L"sec");
}

TEST_F(DiaTest, HiddenCurvesSurviveRunsUntilAVehicleIsAdded)
{
    AddSet(AddCar(4), 0);
    AddSet(AddCar(4), 0);
    CDiaWindow w;
    w.m_nType = 0;
    w.BuildCurves();
    // The flag lasts while the number of curves stays 2; the third vehicle changes the number, and
    // the curves are shown again.
    w.m_YCurves[1].m_bVisible = 0;
    w.BuildCurves();
    EXPECT_EQ(w.m_YCurves[1].m_bVisible, 0);
    // One value and not two: a rebuild replaces the values instead of adding to them.
    EXPECT_EQ(w.m_YCurves[1].m_Values.size(), 1u);
    AddSet(AddCar(4), 0);
    w.BuildCurves();
    ASSERT_EQ(w.m_nCurves, 3);
    for (const CDiaCurve& c : w.m_YCurves) EXPECT_EQ(c.m_bVisible, 1);
}

TEST_F(DiaTest, SynchronisationShiftsOnce)
{
    for (const double sync : {0.5, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(sync);
        // AddCar takes the next slot, so each round has to start from no vehicles for these two to
        // be the first and the second.
        Reset();
        CCar& first = AddCar(4);
        CCar& second = AddCar(4);
        AddSet(first, 0);
        AddSet(second, 0);
        first.m_dTimeOffset = 0.2;
        second.m_dTimeOffset = 1.0;
        // The second vehicle moves by the first one's offset less the shift, 1.0 + 0.2 - 0.5 =
        // 0.7; the first stays. The build sets both globals to 0, so the next build leaves 0.7
        // alone. A NaN shift is used up the same way.
        g_dSyncTimeShift = sync;
        g_dSyncOffset = 0.0;
        CDiaWindow w;
        w.m_nType = 0;
        w.BuildCurves();
        if (std::isnan(sync))
            EXPECT_TRUE(std::isnan(second.m_dTimeOffset));
        else
            EXPECT_DOUBLE_EQ(second.m_dTimeOffset, 1.0 + 0.2 - 0.5);
        EXPECT_EQ(g_dSyncTimeShift, 0.0);
        EXPECT_EQ(g_dSyncOffset, 0.0);
        EXPECT_EQ(first.m_dTimeOffset, 0.2);
        const double after = second.m_dTimeOffset;
        w.BuildCurves();
        EXPECT_TRUE(after == second.m_dTimeOffset || (std::isnan(after) && std::isnan(second.m_dTimeOffset)));
    }
}

TEST_F(DiaTest, WhichTypesCarryTheVehicle)
{
    CCar& c = AddCar(4);
    AddSet(c, 0);
    for (const auto& [type, withCar] : {std::pair{3, false}, {16, false}, {0, true}, {11, true}, {36, true}}) {
        SCOPED_TRACE(type);
        CDiaWindow w;
        w.m_nType = type;
        w.BuildCurves();
        ASSERT_FALSE(w.m_YCurves.empty());
        for (size_t i = 0; i < w.m_YCurves.size(); ++i) {
            EXPECT_EQ(w.m_YCurves[i].m_pCar, withCar ? &c : nullptr);
            EXPECT_EQ(w.m_XCurves[i].m_pCar, withCar ? &c : nullptr);
        }
    }
}

TEST_F(DiaTest, EvaluationTypesWithoutResults)
{
    AddSet(AddCar(4), 0);
    AddSet(AddCar(4), 0);
    const struct {
        int type;
        int curves;
        const wchar_t* name0;
    } cases[] = {{30, 2, L"1 - Evaluation - Car0"},
                 {31, 3, L"1 - Evaluation - x"},
                 {32, 2, L"1 - Evaluation - Car0"},
                 {33, 4, L"1 - Evaluation - Car0"},
                 {34, 2, L"1 - Evaluation - Restitution"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        // Set anew in each round, because the build puts the axis back to 0: these types have a
        // parameter on x.
        DiaXAxis() = 1;
        CDiaWindow w;
        w.m_nType = k.type;
        w.BuildCurves();
        EXPECT_EQ(DiaXAxis(), 0);
        EXPECT_EQ(w.m_bParamAxis, 1);
        ASSERT_EQ(w.m_nCurves, k.curves);
        EXPECT_EQ(w.m_YCurves[0].m_strName, k.name0);
        EXPECT_EQ(w.m_YCurves[0].m_strUnit, L"[%]");
        for (const CDiaCurve& c : w.m_YCurves) EXPECT_TRUE(c.m_Values.empty());
    }
}

TEST_F(DiaTest, EvaluationOverPreImpactSpeed)
{
    AddSet(AddCar(4), 0);
    COptResult r1, r2;
    r1.Params.dSpeed[0] = 36;
    r1.dError = 0.25;
    r2.Params.dSpeed[0] = 72;
    r2.dError = 0.5;
    // The results form a list through pNext. The speeds go to x as they stand, 36 and 72, and the
    // errors to y in percent: 0.25 becomes 25.
    r1.pNext = &r2;
    // r1 and r2 live on this stack; ~DiaTest clears the pointer.
    g_Optimizer.g_OptResults = &r1;
    CDiaWindow w;
    w.m_nType = 30;
    w.BuildCurves();
    ASSERT_EQ(w.m_XCurves.at(0).m_Values.size(), 2u);
    EXPECT_DOUBLE_EQ(w.m_XCurves[0].m_Values[0], 36.0);
    EXPECT_DOUBLE_EQ(w.m_XCurves[0].m_Values[1], 72.0);
    EXPECT_EQ(w.m_YCurves[0].m_Values, (std::vector<double>{25, 50}));
}

TEST_F(DiaTest, SensorPointOfAVehicleTurningOnTheSpot)
{
    CCar& c = AddCar(4);
    // The point lies 1 m from the turning axis at 1 rad/s: vy = 1 m/s = 3.6 km/h, ax = -1 m/s²
    // towards the axis, and az shows gravity alone. One radian in 1 s integrates to 57.3 degrees.
    c.m_dAfterRollover[0] = 1.0;
    for (const double t : {0.0, 1.0}) AddSet(c, t).avel = {0, 0, 1};
    m_app.m_nAngVelUnit = 0;
    CDiaWindow w;
    w.m_nType = 36;
    w.BuildCurves();
    ASSERT_EQ(w.m_nCurves, 24);
    auto at = [&](int k, size_t i) { return w.m_YCurves.at(k).m_Values.at(i); };
    EXPECT_NEAR(at(1, 0), 3.6, 1e-12);              // vy [km/h]
    EXPECT_NEAR(at(4, 0), -1.0, 1e-12);             // ax
    EXPECT_NEAR(at(6, 0), 9.81, 1e-12);             // az
    EXPECT_DOUBLE_EQ(at(18, 1), 57.29577951308232); // IntOmegaz after 1 s
    EXPECT_DOUBLE_EQ(at(18, 0), 0.0);
    EXPECT_DOUBLE_EQ(at(23, 1), at(22, 1)); // no slope polygon: z Road = P.z
    EXPECT_EQ(w.m_YCurves[5].m_strName, L"1 ay  [m/s\u00B2]");
    EXPECT_EQ(w.m_YCurves[12].m_strUnit, L" [rad/s\u00B2]");
    EXPECT_EQ(w.m_YCurves[18].m_strName, L"1 IntOmegaz [Degree]");
}

TEST_F(DiaTest, NoVehiclesEmptiesTheWindow)
{
    CDiaWindow w;
    w.m_nType = 0;
    // Curves left in the window must go as well, not only the count.
    w.m_YCurves.resize(3);
    w.m_XCurves.resize(3);
    w.BuildCurves();
    EXPECT_EQ(w.m_nCurves, 0);
    EXPECT_TRUE(w.m_YCurves.empty());
    EXPECT_TRUE(w.m_XCurves.empty());
}

} // namespace
} // namespace dia_test
