#include "program/model/kinematics/VstAvoidance.h"

#include "program/core/AppHelpers.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/StopKinematics.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tensa::kKmhToMs;

double Num(const std::wstring& text)
{
    double x = NAN;
    ParseVstNumber(text, x);
    return x;
}

// The driver reacts at boundary 2, drives on at constant speed for 1 s and
// then brakes at 8 m/s² over 20 m to rest; the collision is at the rest
// position (boundary 0). v = 64.40 km/h, l = 37.89 m, f = 3.24 s.
VstTable Approach()
{
    VstTable t;
    t.ds[0] = {L"20.00", true};
    t.a[0] = {L"-8.00", true};
    t.vPrime[0] = {L"0.00", true};
    t.a[1] = {L"0.00", true};
    t.dt[1] = {L"1.00", true};
    t.reaction = 2;
    t.timeOrigin = 0;
    t.thresholdTime = {L"0.00", true};
    t.avoidDecel = -8;
    t.permittedSpeed = 50 * kKmhToMs;
    SolveVstTable(t, 1);
    return t;
}

TEST(VstAvoidability, InSpaceFromTheWorkedApproach)
{
    VstTable t = Approach();
    ASSERT_EQ(t.siE[1], L"37.89");
    const VstAvoidance r = EvaluateVstAvoidability(t);
    EXPECT_EQ(r.distance, L"37.89");
    EXPECT_EQ(r.time, L"3.24");
    // the reaction time is the reaction phase's duration; the threshold was typed
    EXPECT_EQ(t.reactionTime.text, L"1.00");
    EXPECT_EQ(t.thresholdTime.text, L"0.00");

    // at 50 km/h: 1 s of reaction plus v²/2a
    const double o = 50 * kKmhToMs, l = 37.89, v0 = 64.40 * kKmhToMs;
    EXPECT_NEAR(Num(r.stopDistance), o + o * o / 16, 0.006);
    EXPECT_EQ(r.collisionSpeed, L"0");
    // the vehicle's own deceleration stops it from its own speed at the collision point
    EXPECT_EQ(r.decelFromV0, FormatVstNumber(-v0 * v0 / (2 * (l - v0))));
    EXPECT_NEAR(Num(r.decelFromV0), -8, 0.01);
    EXPECT_NEAR(Num(r.decelFromPermitted), -o * o / (2 * (l - o)), 0.006);
    // the highest speed that still stops: v + v²/16 = l
    const double v = -8 + std::sqrt(64 + 16 * l);
    EXPECT_NEAR(Num(r.highestStopSpeed), v / kKmhToMs, 0.006);
    EXPECT_NEAR(Num(r.highestStopSpeed), 64.40, 0.02);
}

TEST(VstAvoidability, CollisionSpeedFromAHigherPermittedSpeed)
{
    VstTable t = Approach();
    t.permittedSpeed = 100 * kKmhToMs;
    const VstAvoidance r = EvaluateVstAvoidability(t);
    // 1 s at 100 km/h, then braking over what is left of l
    const double o = 100 * kKmhToMs, left = 37.89 - o;
    EXPECT_NEAR(Num(r.collisionSpeed), std::sqrt(o * o - 16 * left) / kKmhToMs, 0.006);

    // a reaction longer than the time to the collision meets it at full speed
    t.reactionTime = {L"5.00", true};
    EXPECT_EQ(EvaluateVstAvoidability(t).collisionSpeed, L"100.00");
}

TEST(VstAvoidability, NoDistanceOrNoBrakingGivesNoAnswers)
{
    struct Case {
        const char* name;
        int reaction, origin;
        double decel;
    } cases[] = {
        {"reaction at the time origin", 1, 1, -8},
        {"reaction after the time origin", 0, 2, -8},
        {"deceleration too weak", 2, 0, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VstTable t = Approach();
        t.reaction = c.reaction, t.timeOrigin = c.origin, t.avoidDecel = c.decel;
        t.permittedSpeed = 0;
        const VstAvoidance r = EvaluateVstAvoidability(t);
        EXPECT_EQ(r.collisionSpeed, L"0");
        if (c.decel > -0.1 - 1e-12) {
            EXPECT_EQ(r.stopDistance, L"");
            continue;
        }
        EXPECT_EQ(r.distance, L"0.00");
        for (const std::wstring* s : {&r.decelFromPermitted, &r.decelFromV0, &r.highestStopSpeed, &r.timeAvoidSpeed,
                                      &r.timeAvoidCollisionSpeed})
            EXPECT_EQ(*s, L"");
    }
    // a weak deceleration with a permitted speed: no stopping distance, so
    // the collision is reached at no speed
    VstTable t = Approach();
    t.avoidDecel = -0.05;
    const VstAvoidance r = EvaluateVstAvoidability(t);
    EXPECT_EQ(r.stopDistance, L"");
    EXPECT_EQ(r.collisionSpeed, L"0");
}

TEST(VstAvoidability, AvoidedInTimeWhenTheOtherPartyHasLeft)
{
    // 1 s of reaction at 55.77 km/h, then braking at 2 m/s² over 60 m; the
    // avoidance deceleration is a gentle 0.5 m/s²
    VstTable t;
    t.vPrime[0] = {L"0.00", true};
    t.ds[0] = {L"60.00", true};
    t.a[0] = {L"-2.00", true};
    t.a[1] = {L"0.00", true};
    t.dt[1] = {L"1.00", true};
    t.reaction = 2, t.timeOrigin = 0;
    t.thresholdTime = {L"0.00", true};
    t.avoidDecel = -0.5;
    t.escapeTime = 1;
    SolveVstTable(t, 1);
    const VstAvoidance r = EvaluateVstAvoidability(t);
    ASSERT_NE(r.timeAvoidSpeed, L"");
    // reacting for c and braking at m for the rest, the vehicle starting at vz
    // covers l in exactly f + escape time and arrives at vp
    const double vz = Num(r.timeAvoidSpeed) * kKmhToMs, vp = Num(r.timeAvoidCollisionSpeed) * kKmhToMs;
    const double l = Num(r.distance), k = Num(r.time) + 1, c = 1;
    EXPECT_NEAR(vz * c + (vz + vp) / 2 * (k - c), l, 0.05);
    EXPECT_NEAR(vz - 0.5 * (k - c), vp, 0.01);
    EXPECT_LE(vz, Num(t.v[1]) * kKmhToMs);
}

TEST(VstAvoidability, DamagedRecordStaysFinite)
{
    VstTable t = Approach();
    t.reaction = 40, t.timeOrigin = -3;
    t.avoidDecel = NAN;
    t.reactionTime = {L"nan", true};
    t.dt[0].text = L"1e999";
    const VstAvoidance r = EvaluateVstAvoidability(t);
    for (const std::wstring* s : {&r.distance, &r.time, &r.stopDistance, &r.collisionSpeed, &r.decelFromPermitted,
                                  &r.decelFromV0, &r.highestStopSpeed, &r.timeAvoidSpeed, &r.timeAvoidCollisionSpeed})
        if (!s->empty()) {
            EXPECT_TRUE(std::isfinite(Num(*s)));
        }
}

class VstComparison : public CarTest {
protected:
    VstComparison()
    {
        m_vel = g_Mps2Vel, m_len = g_m2Ft;
        g_Mps2Vel = 3.6, g_m2Ft = 1;
    }
    ~VstComparison() override { g_Mps2Vel = m_vel, g_m2Ft = m_len; }

    static void Put(int index, const wchar_t* name, double permitted)
    {
        VstTable t = Approach();
        t.permittedSpeed = permitted;
        SolveVstTable(t, 1);
        StoreVstTable(t, g_Cars[index].m_KinParams);
        g_Cars[index].m_strName = name;
    }

    static std::vector<std::vector<std::wstring>> Cells(const std::wstring& text)
    {
        std::vector<std::vector<std::wstring>> rows;
        size_t start = 0;
        for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
            std::vector<std::wstring> row;
            const std::wstring line = text.substr(start, end - start);
            size_t from = 0;
            for (size_t tab; (tab = line.find(L'\t', from)) != std::wstring::npos; from = tab + 1)
                row.push_back(line.substr(from, tab - from));
            row.push_back(line.substr(from));
            rows.push_back(row);
        }
        return rows;
    }

    double m_vel = 0, m_len = 0;
};

TEST_F(VstComparison, TheVehicleAndItsCopiesSideBySide)
{
    g_nCars = 4;
    Put(0, L"Car", 50 * kKmhToMs);
    Put(1, L"V Car", 30 * kKmhToMs);
    Put(2, L"Truck", 40 * kKmhToMs);
    Put(3, L"V Car", 20 * kKmhToMs); // after the first miss: not compared
    EXPECT_EQ(VstComparisonVehicles(0), (std::vector<int>{0, 1}));

    const auto rows = Cells(VstComparisonText(0));
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(rows[0][1], L"01        Car");
    EXPECT_EQ(rows[0][2], L"02      V Car");
    EXPECT_EQ(rows[1][0], L"v0");
    EXPECT_EQ(rows[1][6], L"km/h");
    EXPECT_EQ(rows[6][1], L"50.00");
    EXPECT_EQ(rows[6][2], L"30.00");
    for (int c = 3; c <= 5; ++c) EXPECT_EQ(rows[6][c], L"-");

    // each column from its own stored table
    const VstApproach in = VstApproachOf(LoadVstTable(g_Cars[1].m_KinParams));
    double av, trv, vv, sv, v1p;
    CalcStopKinematics(in.ts, in.v0, in.tr, in.s, in.a, in.v0p, av, trv, vv, sv, v1p);
    EXPECT_EQ(rows[7][2], FormatVstNumber(-av));
    EXPECT_EQ(rows[9][2], FormatVstNumber(vv * 3.6));
    EXPECT_EQ(rows[10][2], FormatVstNumber(sv));
    EXPECT_EQ(rows[2][1], L"37.89");
}

TEST_F(VstComparison, AVehicleWithoutCopiesFillsOneColumn)
{
    g_nCars = 2;
    Put(0, L"Car", 50 * kKmhToMs);
    Put(1, L"Truck", 40 * kKmhToMs);
    const auto rows = Cells(VstComparisonText(0));
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& row : rows) {
        EXPECT_NE(row[1], L"-");
        for (int c = 2; c <= 5; ++c) EXPECT_EQ(row[c], L"-");
    }
    EXPECT_EQ(VstComparisonText(-1).find(L"01"), std::wstring::npos);
    EXPECT_EQ(VstComparisonText(5).find(L"01"), std::wstring::npos);
}

} // namespace
