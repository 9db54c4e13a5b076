/*
 * Checks how profile entries become the kinematics parameters of a car and the shared pedestrian
 * data. The fixture installs its own profile as the application profile and resets the global
 * records; a test then writes keys, calls LoadKinematicsSettings with a car index and reads g_Cars
 * and g_KinPedData back. Because those records are globals, a test relies on the reset and not on
 * what an earlier one left. The final test needs no profile and looks only at assignment of the
 * record.
 */
#include "program/model/kinematics/KinematicsSettings.h"

#include "platform/fw/Profile.h"
#include "program/model/vehicle/Car.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Cars 0 and 2 are the ones the tests load, so they are the ones put back to a fresh record; a
// test that loads another index has to add it to the constructor's list.
class KinematicsSettings : public ::testing::Test {
protected:
    KinematicsSettings()
    {
        fw::SetAppProfile(&profile);
        for (int i : {0, 2}) g_Cars[i].m_KinParams = CarKinParams();
        g_KinPedData = KinPedData();
    }
    // The destructor body runs before the member profile is destroyed, so the global pointer is
    // cleared while its target still exists.
    ~KinematicsSettings() override { fw::SetAppProfile(nullptr); }

    fw::Profile profile;
};

// Turns a fixed array into a vector so that EXPECT_EQ compares and prints the whole block at once.
// N is deduced from the field, so a changed array length fails the comparison as well.
template <size_t N>
std::vector<double> Values(const double (&a)[N])
{
    return std::vector<double>(std::begin(a), std::end(a));
}
template <size_t N>
std::vector<int32_t> Values(const int32_t (&a)[N])
{
    return std::vector<int32_t>(std::begin(a), std::end(a));
}

TEST_F(KinematicsSettings, EmptyProfileGivesTheDefaults)
{
    // The returned 2 is the pre-impact mode checked again further down, not the car index, which
    // happens to be 2 too. The next test loads car 0 and gets 1.
    EXPECT_EQ(LoadKinematicsSettings(2), 2);
    const CarKinParams& k = g_Cars[2].m_KinParams;
    EXPECT_EQ(Values(k.preValues), std::vector<double>(15, 0.0));
    EXPECT_EQ(Values(k.preFlags), std::vector<int32_t>(10, 0));
    EXPECT_EQ(Values(k.postValues), std::vector<double>(5, 0.0));
    EXPECT_EQ(Values(k.postFlags), (std::vector<int32_t>{1, 0, 1, 1, 0}));
    std::vector<double> acc(19, 0.0);
    // Slot 11 belongs to VMAX, the only one of the 19 stop values with a default other than 0.
    acc[11] = 300;
    EXPECT_EQ(Values(k.accStopValues), acc);
    EXPECT_EQ(Values(k.accStopFlags), std::vector<int32_t>(7, 0));
    EXPECT_EQ(Values(k.collValues), std::vector<double>(9, 0.0));
    EXPECT_EQ(Values(k.collFlags), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(k.preImpactMode, 2);

    const KinPedData& p = g_KinPedData;
    // Same order as loaded below. The last two speeds are kept in m/s while the profile counts in
    // km/h, hence the division by 3.6.
    const double expected[] = {0.7, 7.5, 7.5, 30, 5, 1, 10, 0.8, 0.2, 0, 5 / 3.6, 50 / 3.6};
    const double loaded[] = {p.aFactor, p.am, p.avoidDecel, p.sBE, p.sF1, p.sF2,
                             p.sKE,     p.tr, p.ts,         p.vE,  p.vF,  p.permittedSpeed};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_DOUBLE_EQ(loaded[i], expected[i]) << i;
    EXPECT_EQ(p.carIndex, 0);
    EXPECT_EQ(p.pedIndex, 1);
}

// Every key gets its own number, so a key read into the wrong place shows.
TEST_F(KinematicsSettings, EachKeyLandsInItsOwnField)
{
    // A key's position in its list is the index of the array element it must reach, so the lists
    // may not be sorted or regrouped.
    struct Section {
        const wchar_t* name;
        std::vector<const wchar_t*> keys;
    };
    const Section doubles[] = {
        {L"KINPREIMPACT",
         {L"DA", L"DS", L"DSB", L"DSR", L"DSS", L"DTB", L"DTR", L"DTS", L"DV0", L"DV1", L"DAV", L"DTRV", L"DVV", L"DSV",
          L"DV2ZUL"}},
        {L"KINPOSTIMPACT", {L"DA", L"DSB", L"DV0", L"DV1", L"DTGES"}},
        {L"KINACCSTOP",
         {L"AA", L"AB", L"S", L"SA", L"SB", L"TA", L"TB", L"TR", L"TS", L"V0", L"V1", L"VMAX", L"VR", L"VS", L"VB",
          L"TK", L"SR", L"SS", L"SK"}},
        {L"KINCOLL", {L"DS", L"DA", L"DV", L"DVP", L"DDELTAV", L"DPHI", L"DPHIP", L"DEES", L"DK"}},
    };
    // The two null entries hold the places of preFlags[3] and preFlags[4], which have no key of
    // their own.
    const Section ints[] = {
        {L"KINPREIMPACT", {L"BA", L"BS", L"BSB", nullptr, nullptr, L"BTB", L"BTR", L"BTS", L"BV0", L"BV1"}},
        {L"KINPOSTIMPACT", {L"BA", L"SB", L"V0", L"V1", L"TGES"}},
        {L"KINACCSTOP", {L"BVMAX", L"BAA", L"BACCONLY", L"BS", L"BV0", L"BV1", L"BT"}},
        {L"KINCOLL", {L"BEES", L"BAUTOGETS"}},
    };
    // Doubles as n + 0.25 in the C locale's form, ints as 100 + n.
    int n = 1;
    // DA of the first section gets 1.25 and DK of the last 48.25, numbered straight through all
    // four blocks.
    for (const Section& s : doubles)
        for (const wchar_t* key : s.keys) profile.WriteString(s.name, key, std::to_wstring(n++) + L".25");
    n = 1;
    for (const Section& s : ints)
        for (const wchar_t* key : s.keys) {
            if (key) profile.WriteInt(s.name, key, 100 + n);
            // Counts the null entries too, which keeps number and index in step: BTB sits at index
            // 5 and gets 106.
            ++n;
        }
    // The leading blank must not stop the mode from being read as 1.
    profile.WriteString(L"KINPREIMPACT", L"TYPE", L" 1");

    CarKinParams& k = g_Cars[0].m_KinParams;
    // Set to something other than 0 beforehand, so that the zeros expected below show that the
    // load itself writes these two slots.
    k.preFlags[3] = k.preFlags[4] = 9;
    EXPECT_EQ(LoadKinematicsSettings(0), 1);

    // The blocks are joined in the order of the section lists, so one running index covers them:
    // postValues[2] is element 17 and must hold 18.25, the number written for DV0.
    std::vector<double> gotDoubles;
    for (const auto& block : {Values(k.preValues), Values(k.postValues), Values(k.accStopValues), Values(k.collValues)})
        gotDoubles.insert(gotDoubles.end(), block.begin(), block.end());
    std::vector<int32_t> gotInts;
    for (const auto& block : {Values(k.preFlags), Values(k.postFlags), Values(k.accStopFlags), Values(k.collFlags)})
        gotInts.insert(gotInts.end(), block.begin(), block.end());
    // 15 + 5 + 19 + 9 values; the flags below add up to 10 + 5 + 7 + 2 = 24.
    ASSERT_EQ(gotDoubles.size(), 48u);
    for (size_t i = 0; i < gotDoubles.size(); ++i) EXPECT_EQ(gotDoubles[i], double(i + 1) + 0.25) << i;
    ASSERT_EQ(gotInts.size(), 24u);
    for (size_t i = 0; i < gotInts.size(); ++i) EXPECT_EQ(gotInts[i], (i == 3 || i == 4) ? 0 : int32_t(101 + i)) << i;
    EXPECT_EQ(k.preImpactMode, 1);
}

// A load replaces only part of the record. Each member set here, strings included, has to come
// through unchanged, so resetting the whole CarKinParams inside the load would break this.
TEST_F(KinematicsSettings, VstAndThrowPartsAreLeftAlone)
{
    CarKinParams& k = g_Cars[0].m_KinParams;
    k.vstDs[3] = L"12.50";
    k.vstAEntered[2] = 1;
    k.vstAvoidDecel = -7.5;
    k.vstReactionTime = L"0.80";
    k.throwBrakedMode = 2;
    k.throwValues[13] = 4.5;
    k.throwSpeedTolerances[1] = 0.3;
    LoadKinematicsSettings(0);
    EXPECT_EQ(k.vstDs[3], L"12.50");
    EXPECT_EQ(k.vstAEntered[2], 1);
    EXPECT_EQ(k.vstAvoidDecel, -7.5);
    EXPECT_EQ(k.vstReactionTime, L"0.80");
    EXPECT_EQ(k.throwBrakedMode, 2);
    EXPECT_EQ(k.throwValues[13], 4.5);
    EXPECT_EQ(k.throwSpeedTolerances[1], 0.3);
}

TEST_F(KinematicsSettings, PedestrianValuesFromTheProfile)
{
    // Speeds are written in km/h and expected in m/s: VE 18 / 3.6 = 5, VF 7.2 / 3.6 = 2. The
    // factor AFKT and the two indices are taken as they stand.
    profile.WriteString(L"KINPED", L"AFKT", L"0.55");
    profile.WriteString(L"KINPED", L"VE", L"18");
    profile.WriteString(L"KINPED", L"VF", L"7.2");
    profile.WriteString(L"KINPED", L"VZUL", L"30");
    profile.WriteString(L"KINPED", L"ICAR", L"3");
    profile.WriteString(L"KINPED", L"IPED", L"4");
    // Filled with ones, because results that were already 0 could not show that the load clears
    // them.
    std::fill(std::begin(g_KinPedData.results), std::end(g_KinPedData.results), 1.0);
    LoadKinematicsSettings(2);
    EXPECT_DOUBLE_EQ(g_KinPedData.aFactor, 0.55);
    EXPECT_DOUBLE_EQ(g_KinPedData.vE, 5.0);
    EXPECT_DOUBLE_EQ(g_KinPedData.vF, 2.0);
    EXPECT_DOUBLE_EQ(g_KinPedData.permittedSpeed, 30 / 3.6);
    EXPECT_EQ(g_KinPedData.carIndex, 3);
    EXPECT_EQ(g_KinPedData.pedIndex, 4);
    EXPECT_EQ(Values(g_KinPedData.results), std::vector<double>(20, 0.0));

    // Another vehicle's load clears the results again.
    g_KinPedData.results[19] = 8;
    LoadKinematicsSettings(0);
    EXPECT_EQ(g_KinPedData.results[19], 0.0);
}

// Bad text is handled differently from key to key. AM becomes 0 instead of falling back to its
// default 7.5, and "1,5" is read up to the comma, giving 1. The flag BA, in contrast, keeps its
// default 1.
TEST_F(KinematicsSettings, UnreadableValues)
{
    profile.WriteString(L"KINPED", L"ICAR", L"car");
    profile.WriteString(L"KINPED", L"IPED", L"");
    profile.WriteString(L"KINPED", L"AM", L"fast");
    profile.WriteString(L"KINACCSTOP", L"VMAX", L"1,5");
    // Not a number: the integer reader keeps the default.
    profile.WriteString(L"KINPOSTIMPACT", L"BA", L"yes");
    LoadKinematicsSettings(0);
    EXPECT_EQ(g_KinPedData.carIndex, 0);
    EXPECT_EQ(g_KinPedData.pedIndex, 0);
    EXPECT_EQ(g_KinPedData.am, 0.0);
    EXPECT_EQ(g_Cars[0].m_KinParams.accStopValues[11], 1.0);
    EXPECT_EQ(g_Cars[0].m_KinParams.postFlags[0], 1);
}

// Samples one member of several kinds, namely arrays of doubles and flags, a string and a plain
// integer, so a member-wise copy that forgets one of these groups is noticed.
TEST(CarKinParamsRecord, AssignmentCopiesTheWholeRecord)
{
    CarKinParams a;
    a.preValues[14] = 3.5;
    a.collFlags[1] = 0;
    a.accStopValues[11] = 120;
    a.vstComment = L"wet road";
    a.throwValues[0] = 9;
    a.preImpactMode = 1;
    CarKinParams b;
    // Set to the opposite of a's 0, so the copied flag can be told from one that was never
    // assigned.
    b.collFlags[1] = 1;
    b = a;
    EXPECT_EQ(b.preValues[14], 3.5);
    EXPECT_EQ(b.collFlags[1], 0);
    EXPECT_EQ(b.accStopValues[11], 120.0);
    EXPECT_EQ(b.vstComment, L"wet road");
    EXPECT_EQ(b.throwValues[0], 9.0);
    EXPECT_EQ(b.preImpactMode, 1);
}

} // namespace
