/*
 * Checks the rules behind the road pages without opening a window: how lengths are read from text
 * and kept in the profile under the current units, and which controls and arm directions are
 * allowed. Several rules are called as plain functions with fixed values. The length tests also go
 * through the global settings, so their fixture installs a profile and puts the units back. The
 * last test runs the arm rule through chained exchange objects and watches both the exception and
 * the recorded message.
 */
#include "zeichna/survey/RoadPageRules.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/DataExchange.h"
#include "zeichna/survey/DDXCrossDir.h"
#include "zeichna/document/LibSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zeichna;

namespace {

// Needs a suite name other than RoadPageRules, as googletest refuses TEST and TEST_F mixed in one
// suite.
class RoadPageRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::SetAppProfile(&m_profile);
        CLibSettings::SetHostApplication(true);
    }
    void TearDown() override
    {
        // The units sit in global settings and would outlast the test; the profile pointer is
        // dropped below because m_profile dies with the fixture.
        DXFSwitchToUnits(0, 0);
        CLibSettings::SetHostApplication(false);
        fw::SetAppProfile(nullptr);
    }

    fw::Profile m_profile;
};

TEST(RoadPageRules, ProfileLengthsAreHeldToTheirLimits)
{
    // A leading number counts and the rest is ignored, so "9,5" gives 9. Text without a number
    // gives the lower limit, and 1e999 overflows to the upper one. NaN needs its own row because
    // it compares false with both limits.
    struct Case {
        const wchar_t* text;
        float expected;
    } cases[] = {
        {L"9.0", 9.0f},       {L" 25.5m", 25.5f},   {L"abc", 0.01f},  {L"", 0.01f},
        {L"-5", 0.01f},       {L"0.01", 0.01f},     {L"0.02", 0.02f}, {L"1e999", 10000.0f},
        {L"10000", 10000.0f}, {L"9999.5", 9999.5f}, {L"nan", 0.01f},  {L"9,5", 9.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseRoadLength(c.text), c.expected) << c.text;
}

TEST_F(RoadPageRulesTest, ImperialDefaultsComeFromTheUsKeysInFeet)
{
    EXPECT_FLOAT_EQ(ReadRoadLength(g_LibSettings, L"RGSPACE", L"9.0", L"25.0"), 9.0f);
    m_profile.WriteString(L"RPARAS", L"RGSPACE", L"12.5");
    EXPECT_FLOAT_EQ(ReadRoadLength(g_LibSettings, L"RGSPACE", L"9.0", L"25.0"), 12.5f);

    DXFSwitchToUnits(1, 0);
    const double factor = g_LibSettings.GetLengthFactor();
    ASSERT_NE(factor, 1.0);
    // The 12.5 stored under RGSPACE plays no part now: the US key has no entry, so the default of
    // 25 feet counts, about 7.62 metres.
    EXPECT_FLOAT_EQ(ReadRoadLength(g_LibSettings, L"RGSPACE", L"9.0", L"25.0"), static_cast<float>(25.0 / factor));
    m_profile.WriteString(L"RPARAS", L"RGSPACEUS", L"abc");
    // The lower limit is applied to the text value in feet, before the division, so the result of
    // about 0.003 may lie below 0.01.
    EXPECT_FLOAT_EQ(ReadRoadLength(g_LibSettings, L"RGSPACE", L"9.0", L"25.0"), static_cast<float>(0.01 / factor));
}

TEST_F(RoadPageRulesTest, WrittenLengthsAndColoursUseTheCLocaleForms)
{
    WriteRoadLength(g_LibSettings, L"RGSPACE", 9.0f);
    EXPECT_EQ(m_profile.GetString(L"RPARAS", L"RGSPACE", L""), L"9.000000");

    DXFSwitchToUnits(1, 0);
    WriteRoadLength(g_LibSettings, L"RGSPACE", 9.0f);
    EXPECT_EQ(m_profile.GetString(L"RPARAS", L"RGSPACEUS", L""), L"29.527559");
    // The metric value stays as it was.
    EXPECT_EQ(m_profile.GetString(L"RPARAS", L"RGSPACE", L""), L"9.000000");

    // Red is the low byte of a COLORREF: 01 is 1, 80 is 128, FF is 255.
    EXPECT_EQ(FormatRoadColor(0x00FF8001), L"1 128 255");
}

TEST(RoadPageRules, ArcLengthIsAtMostOneTurn)
{
    // One turn at radius 100 is 2 pi times 100, about 628.32; with the flag true the 700 passes
    // uncut.
    EXPECT_FLOAT_EQ(ClampArcLength(false, 700.0f, 100.0f), 628.31855f);
    EXPECT_FLOAT_EQ(ClampArcLength(false, 50.0f, 100.0f), 50.0f);
    EXPECT_FLOAT_EQ(ClampArcLength(true, 700.0f, 100.0f), 700.0f);
}

TEST(RoadPageRules, LaneAndArmControlsFollowTheCounts)
{
    // One lane: no inner line or second width; six: all of them.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(LaneControlsEnabled(0, i));
        EXPECT_TRUE(LaneControlsEnabled(5, i));
    }
    // The first argument is the zero-based choice, so 2 means three lanes.
    EXPECT_TRUE(LaneControlsEnabled(2, 2));
    EXPECT_FALSE(LaneControlsEnabled(2, 3));

    // Here the first argument is the number of arms itself, and arms count from 1.
    EXPECT_TRUE(CrossArmShown(2, 1));
    EXPECT_TRUE(CrossArmShown(2, 2));
    EXPECT_FALSE(CrossArmShown(2, 3));
    EXPECT_TRUE(CrossArmShown(4, 4));
    EXPECT_FALSE(CrossArmShown(4, 5));
    EXPECT_TRUE(CrossArmShown(6, 6));
}

TEST(RoadPageRules, ArmDirectionsWrapAndMustRiseByThreeDegrees)
{
    EXPECT_FLOAT_EQ(WrapCrossDir(370.0f), 10.0f);
    EXPECT_FLOAT_EQ(WrapCrossDir(-90.0f), 270.0f);
    EXPECT_FLOAT_EQ(WrapCrossDir(std::numeric_limits<float>::quiet_NaN()), 0.0f);

    EXPECT_TRUE(CrossDirFollows(0.0f, 90.0f));
    // A rise of exactly 3 degrees is enough; 2 is not.
    EXPECT_TRUE(CrossDirFollows(90.0f, 93.0f));
    EXPECT_FALSE(CrossDirFollows(90.0f, 92.0f));
    EXPECT_FALSE(CrossDirFollows(90.0f, 10.0f));
}

} // namespace

namespace {

// The arm directions of a crossing page, validated as its exchange does.
TEST(RoadPageRules, CrossDirRefusesAnArmTooCloseToThePreviousOne)
{
    fw::ScopedRecordingMessages messages;
    DDXCrossDir first(1013, Tavlin::DDXControl::OnKillFocus);
    DDXCrossDir second(1014, Tavlin::DDXControl::OnKillFocus, &first);
    // Each arm holds a pointer to the one before it and compares with that arm's value at the time
    // of the check.
    DDXCrossDir third(1015, Tavlin::DDXControl::OnKillFocus, &second);
    ui::DataExchange dx(nullptr, true);

    first.m_value = 0.0f;
    second.m_value = 90.0f;
    third.m_value = 92.0f;
    EXPECT_NO_THROW(first.Validate(&dx));
    EXPECT_NO_THROW(second.Validate(&dx));
    EXPECT_THROW(third.Validate(&dx), ui::UserException);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, g_LibSettings.GetString(DDXCrossDir::kTextTooClose));
    EXPECT_NE(messages.service.shown[0].type & fw::MB_ICONWARNING, 0u);
    EXPECT_EQ(messages.service.shown[0].caption, g_LibSettings.GetString(DDXCrossDir::kCaption));

    // Out of range wraps into 0..360 before the order is checked.
    third.m_value = 453.0f;
    EXPECT_NO_THROW(third.Validate(&dx));
    EXPECT_FLOAT_EQ(third.m_value, 93.0f);
    EXPECT_EQ(messages.service.shown.size(), 1u);

    // A change of an earlier arm makes the later one wrong in its turn.
    second.m_value = 100.0f;
    EXPECT_NO_THROW(second.Validate(&dx));
    // The third arm still holds 93, which is now 7 degrees behind the second.
    EXPECT_THROW(third.Validate(&dx), ui::UserException);
}

} // namespace
