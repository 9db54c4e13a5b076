#include "program/collision/SunPositionDlg.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SunIlluminance, FollowsTheRangeOfTheElevation)
{
    // h = 30: x = 1/3 in the first range.
    EXPECT_NEAR(CSunPositionDlg::CalcIlluminance(30.0), std::pow(10.0, 3.74 + 3.97 / 3 - 4.07 / 9 + 1.47 / 27), 1e-9);
    EXPECT_NEAR(CSunPositionDlg::CalcIlluminance(30.0), 46297.3, 0.05);
    // h = 10 lies in the second range only: x = 1/9.
    const double x = 10.0 / 90.0;
    EXPECT_NEAR(CSunPositionDlg::CalcIlluminance(10.0),
                std::pow(10.0, 3.05 + 13.28 * x - 45.98 * x * x + 64.33 * x * x * x), 1e-9);
    // The limits belong to no range, nor does anything outside -18..90.
    for (double h : {20.0, 5.0, -0.8, -5.0, -12.0, -18.0, -30.0, 90.0, 120.0}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(CSunPositionDlg::CalcIlluminance(h), 0.0);
    }
}

TEST(SunTime, HourAngleAndClock)
{
    struct Case {
        const char* name;
        double h;
        int b;
        double phi, lambda, delta, E, Z;
        const wchar_t* expected;
    };
    const Case cases[] = {
        // Equator at equinox: the horizon is 90 deg of hour angle from noon.
        {"sunrise", 0, -1, 0, 0, 0, 0, 0, L"06:00"},
        {"sunset", 0, +1, 0, 0, 0, 0, 0, L"18:00"},
        // H = 90.8 deg: 12 - 6.05333 h = 5.94667 h, minutes truncated.
        {"below horizon", -0.8, -1, 0, 0, 0, 0, 0, L"05:56"},
        // Zone +1 h, 15 deg E and 6 min of equation of time.
        {"zone and equation", 0, -1, 0, 15, 0, 6, 1, L"05:54"},
        // 24.6667 h is reduced by 24.
        {"past midnight", 0, +1, 0, -100, 0, 0, 0, L"00:40"},
        // -0.6667 h stays negative.
        {"not wrapped", 0, -1, 0, 100, 0, 0, 0, L"00:-40"},
        // Polar day: the arccos has no value.
        {"polar day", -0.8, -1, 80, 0, 23, 0, 0, L""},
        // At the pole the hour angle is 0: noon.
        {"pole", 0, -1, 90, 0, 10, 0, 0, L"12:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSunPositionDlg::CalcSunTime(c.h, c.b, c.phi, c.lambda, c.delta, c.E, c.Z), c.expected);
    }
}

TEST(SunTime, MidpointOfTwoClockTimes)
{
    struct Case {
        const wchar_t *t1, *t2, *expected;
    };
    const Case cases[] = {
        {L"22:00", L"02:00", L"00:00"},
        {L"06:00", L"08:30", L"07:15"},
        {L"23:00", L"00:00", L"23:30"},
        {L"11:59", L"12:00", L"12:00"}, // 11.99167 h rounds up
        {L"23:59", L"00:00", L"00:00"}, // 23:59.5 rounds to midnight
        {L"", L"08:30", L""},
        {L"06:00", L"", L""},
        {L"6 Uhr", L"08:30", L""},
        {L"06:00x", L"08:30", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "between texts " << c.expected);
        EXPECT_EQ(CSunPositionDlg::MidTime(c.t1, c.t2), c.expected);
    }
}

} // namespace
