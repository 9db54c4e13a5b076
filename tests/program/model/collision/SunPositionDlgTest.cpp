#include "program/model/collision/SunPositionDlg.h"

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
        // -0.6667 h: 40 minutes before midnight.
        {"before midnight", 0, -1, 0, 100, 0, 0, 0, L"23:20"},
        // -16.5 h (zone -12 h at 157.5 deg E): 07:30 of the day before.
        {"far before midnight", 0, -1, 0, 157.5, 0, 0, -12, L"07:30"},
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
        {L"22:00", L"02:00", L"00:00"}, {L"06:00", L"08:30", L"07:15"},
        {L"23:00", L"00:00", L"23:30"}, {L"11:59", L"12:00", L"12:00"}, // 11.99167 h rounds up
        {L"23:59", L"00:00", L"00:00"},                                 // 23:59.5 rounds to midnight
        {L"", L"08:30", L""},           {L"06:00", L"", L""},
        {L"6 Uhr", L"08:30", L""},      {L"06:00x", L"08:30", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "between texts " << c.expected);
        EXPECT_EQ(CSunPositionDlg::MidTime(c.t1, c.t2), c.expected);
    }
}

} // namespace

namespace {

TEST(SunPosition, DayOfYearCountsEveryFourthYearAsLeap)
{
    struct Case {
        int y, m, d, expected;
    };
    for (const Case& c :
         {Case{2023, 3, 1, 60}, Case{2024, 3, 1, 61}, Case{1900, 3, 1, 61}, Case{2023, 1, 1, 1},
          Case{2023, 12, 31, 365}, Case{2024, 12, 31, 366}, Case{2023, 13, 1, 335}, Case{2023, 0, 5, 5}}) {
        SCOPED_TRACE(c.y * 10000 + c.m * 100 + c.d);
        EXPECT_EQ(CSunPositionDlg::DayOfYear(c.y, c.m, c.d), c.expected);
    }
}

TEST(SunPosition, EquationOfTimeAndDeclinationOfTheDay)
{
    CSunPositionDlg sun;
    double A = 0, h = 0;
    sun.CalcSunPosition(2023, 1, 1, 12, 0, A, h);
    EXPECT_NEAR(sun.m_EqTime, 229.2 * (0.000075 + 0.001868 - 0.014615), 1e-9);
    EXPECT_NEAR(sun.m_EqTime, -2.9, 0.05);
    sun.CalcSunPosition(2023, 6, 21, 12, 0, A, h); // day 172
    EXPECT_NEAR(sun.m_Declination, 23.45 * std::sin(456 * 360.0 / 365 * std::acos(-1.0) / 180), 1e-9);
    EXPECT_NEAR(sun.m_Declination, 23.45, 0.01);
}

TEST(SunPosition, AtSolarNoonTheSunStandsInTheSouth)
{
    // A longitude that puts solar noon at 12:00 local time on that day.
    CSunPositionDlg sun;
    sun.m_Latitude = 50;
    sun.m_UTCOffset = 1;
    double A = 0, h = 0;
    sun.CalcSunPosition(2023, 6, 21, 12, 0, A, h);
    sun.m_Longitude = 15.0 * sun.m_UTCOffset - sun.m_EqTime / 4.0;
    sun.CalcSunPosition(2023, 6, 21, 12, 0, A, h);
    EXPECT_NEAR(A, 180.0, 1e-4);
    EXPECT_NEAR(h, 90.0 - 50.0 + sun.m_Declination, 1e-6);

    // Two hours earlier and later: same height, mirrored about the south.
    double Am = 0, hm = 0, Ae = 0, he = 0;
    sun.CalcSunPosition(2023, 6, 21, 10, 0, Am, hm);
    sun.CalcSunPosition(2023, 6, 21, 14, 0, Ae, he);
    EXPECT_GT(Am, 90.0);
    EXPECT_LT(Am, 180.0);
    EXPECT_NEAR(Am + Ae, 360.0, 1e-6);
    EXPECT_NEAR(hm, he, 1e-6);
    EXPECT_LT(hm, h);

    // Sunrise and sunset lie symmetric about noon, the twilights outside them.
    const auto t = sun.CalcEventTimes();
    EXPECT_EQ(CSunPositionDlg::MidTime(t[CSunPositionDlg::Sunrise], t[CSunPositionDlg::Sunset]), L"12:00");
    EXPECT_LT(t[CSunPositionDlg::CivilDawn], t[CSunPositionDlg::Sunrise]);
    EXPECT_GT(t[CSunPositionDlg::CivilDusk], t[CSunPositionDlg::Sunset]);
    // At 50 N in midsummer the sun never sinks 18 deg: dawn and dusk meet
    // in the middle of the night left by nautical twilight.
    EXPECT_EQ(t[CSunPositionDlg::AstroDawn], t[CSunPositionDlg::AstroDusk]);
    EXPECT_EQ(t[CSunPositionDlg::AstroDawn],
              CSunPositionDlg::MidTime(t[CSunPositionDlg::NauticalDusk], t[CSunPositionDlg::NauticalDawn]));
}

TEST(SunPosition, PolarDayFillsEveryEventWithMidnight)
{
    CSunPositionDlg sun;
    sun.m_Latitude = 78;
    sun.m_Longitude = 15;
    sun.m_UTCOffset = 1;
    double A = 0, h = 0;
    sun.CalcSunPosition(2023, 6, 21, 0, 0, A, h);
    EXPECT_GT(h, 0.0);
    for (const std::wstring& t : sun.CalcEventTimes()) EXPECT_EQ(t, L"00:00");
}

TEST(SunPosition, CompassPointOfTheAzimuth)
{
    struct Case {
        double A;
        int expected;
    };
    // 15 is north, 0 the first name at 22.5 deg.
    for (const Case& c : {Case{5, 15}, Case{0, 15}, Case{11.2, 15}, Case{12, 0}, Case{22.5, 0}, Case{34, 1},
                          Case{180, 7}, Case{348.75, 15}, Case{359.9, 15}, Case{400, 15}}) {
        SCOPED_TRACE(c.A);
        EXPECT_EQ(CSunPositionDlg::CompassIndex(c.A), c.expected);
    }
}

} // namespace

namespace {

TEST(SunTimeZones, TheListAndItsOffsets)
{
    const auto& zones = CSunPositionDlg::TimeZoneEntries();
    EXPECT_STREQ(zones[24], L"(GMT) Casblanca, Monrovia");
    EXPECT_STREQ(zones[51], L"(GMT +06:00) Sri Javawardenepura");
    EXPECT_STREQ(zones[73], L"(GMT +13:00) Nuku'alofa");
    struct Case {
        const wchar_t* entry;
        double offset;
    };
    for (const Case& c : {Case{L"(GMT -03:30) Newfoundland", -3.5}, Case{L"(GMT) Casblanca, Monrovia", 0},
                          Case{L"(GMT +05:45) Kathmandu", 5.75}, Case{L"(GMT -12:00) Eniwetok, Kwajalein", -12},
                          Case{L"", 0}, Case{L"(GMT", 0}, Case{L"Local", 0}}) {
        SCOPED_TRACE(c.entry);
        EXPECT_DOUBLE_EQ(CSunPositionDlg::ParseUTCOffset(c.entry), c.offset);
    }
    // Every entry is found again by its own offset (the first of equals).
    for (size_t i = 0; i < zones.size(); ++i) {
        const int found = CSunPositionDlg::FindTimeZone(CSunPositionDlg::ParseUTCOffset(zones[i]));
        ASSERT_GE(found, 0) << i;
        EXPECT_EQ(CSunPositionDlg::ParseUTCOffset(zones[static_cast<size_t>(found)]),
                  CSunPositionDlg::ParseUTCOffset(zones[i]));
    }
    EXPECT_EQ(CSunPositionDlg::FindTimeZone(0.05), 24);
    EXPECT_EQ(CSunPositionDlg::FindTimeZone(-3.5), 17);
    EXPECT_EQ(CSunPositionDlg::FindTimeZone(7.25), -1);
}

TEST(SunCharts, DialAndSkyChartGeometry)
{
    EXPECT_DOUBLE_EQ(CSunPositionDlg::DialAngle(L"00:00"), 90.0);
    EXPECT_DOUBLE_EQ(CSunPositionDlg::DialAngle(L"06:00"), 0.0);
    EXPECT_DOUBLE_EQ(CSunPositionDlg::DialAngle(L"12:00"), -90.0);
    EXPECT_DOUBLE_EQ(CSunPositionDlg::DialAngle(L"18:30"), 90.0 - 18.5 * 15.0);
    double x = 0, y = 0;
    // North up, east right, the horizon on the rim, the zenith at the centre.
    CSunPositionDlg::SkyChartOffset(0, 0, 100, x, y);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, -100, 1e-9);
    CSunPositionDlg::SkyChartOffset(90, 45, 100, x, y);
    EXPECT_NEAR(x, 50, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    CSunPositionDlg::SkyChartOffset(180, 90, 100, x, y);
    EXPECT_NEAR(std::hypot(x, y), 0, 1e-9);
}

} // namespace

namespace {

TEST(SunCharts, DialSegmentsOfTheDay)
{
    using D = CSunPositionDlg;
    // Polar day: nothing shaded, the dial stays yellow.
    const std::array<std::wstring, 8> polar = {L"00:00", L"00:00", L"00:00", L"00:00",
                                               L"00:00", L"00:00", L"00:00", L"00:00"};
    EXPECT_TRUE(D::DialSegments(polar).empty());

    // A winter day with every twilight: three shades each side and the night.
    const std::array<std::wstring, 8> winter = {L"07:40", L"16:20", L"07:05", L"16:55",
                                                L"06:25", L"17:35", L"05:45", L"18:15"};
    const auto all = D::DialSegments(winter);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].from, L"07:05");
    EXPECT_EQ(all[0].to, L"07:40");
    EXPECT_EQ(all[0].shade, D::CivilShade);
    EXPECT_EQ(all[6].from, L"18:15");
    EXPECT_EQ(all[6].to, L"05:45");
    EXPECT_EQ(all[6].shade, D::NightShade);

    // Midsummer at 50 N: astronomical dawn and dusk meet at midnight, so
    // the astronomical shade runs up to midnight and there is no night.
    std::array<std::wstring, 8> summer = winter;
    summer[D::AstroDawn] = summer[D::AstroDusk] = L"00:00";
    summer[D::NauticalDawn] = L"02:00";
    summer[D::NauticalDusk] = L"22:00";
    const auto light = D::DialSegments(summer);
    ASSERT_EQ(light.size(), 6u);
    for (const auto& s : light) EXPECT_NE(s.shade, D::NightShade);
}

} // namespace
