/*
 * Checks the load securing calculation against hand-worked forces, then the binary chunk it is
 * stored in. Inputs are set on a CLoadSecuring, SetStandardFactors turns the chosen standard into
 * transfer coefficients, and Compute fills the result table by row and by direction, forward
 * first. The chunk tests write a record to a temporary file and feed its bytes, whole or cut, back
 * to Read under different version numbers.
 */
#include "program/model/vehicledata/LoadSecuring.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinOutputFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using R = CLoadSecuring;

// VDI 2700:2011 with the defaults: W = 5000 · 9.81 = 49050 N.
TEST(LoadSecuring, DefaultsFollowTheTieDownMethod)
{
    CLoadSecuring s;
    const double expected[R::kResultRows][3] = {
        {39240, 24525, 24525}, // inertia: W · 0.8, W · 0.5, W · 0.5
        {9810, 9810, 9810},    // friction: W · 0.2
        {29430, 14715, 14715}, // to be secured
        {5638, 5638, 5638},    // sin 70° · 4 · 1.5 · 0.2 · 5000
        {0, 0, 0},
        {0, 0, 0},
        {23792, 9077, 9077},
    };
    for (int row = 0; row < R::kResultRows; ++row)
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(s.m_dResults[row][d], expected[row][d], 0.5) << row << " " << d;
    // Forward governs: 29430 N to be secured over 5638 / 4 = 1409.5 N per lashing gives 20.9,
    // rounded up to 21. The four lashings set leave 29430 - 5638 = 23792 N over.
    EXPECT_EQ(s.RequiredLashings(), 21);
    EXPECT_EQ(s.m_nLashings, 4);
    EXPECT_NEAR(s.m_dResults[R::kRemaining][0], 23792, 0.5);
    // Blocking 0 holds against every wall.
    for (int d = 0; d < 3; ++d) EXPECT_TRUE(s.WallHolds(d));
}

TEST(LoadSecuring, StandardsSetTheTransferCoefficients)
{
    // The coefficient replaces the 1.5 in the tie-down product: sin 70° · 4 · 1.6 · 0.2 · 5000 =
    // 6014 N forward. The count follows from the forward force: 29430 / (6014 / 4) = 19.6, so 20
    // lashings.
    const struct {
        int standard;
        double kForward, kBackSide;
        double tieDown[3];
        int lashings;
    } cases[] = {
        {3, 1.6, 1.818, {6014, 6833, 6833}, 20},
        {0, 2.0, 2.0, {7518, 7518, 7518}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard);
        CLoadSecuring s;
        s.m_nStandard = c.standard;
        // Must come before Compute, which takes the coefficients as they stand in the record.
        s.SetStandardFactors();
        s.Compute();
        EXPECT_EQ(s.m_dKForward, c.kForward);
        EXPECT_EQ(s.m_dKBackSide, c.kBackSide);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(s.m_dResults[R::kTieDown][d], c.tieDown[d], 0.5);
        EXPECT_EQ(s.RequiredLashings(), c.lashings);
    }
}

TEST(LoadSecuring, BlockingAndWalls)
{
    CLoadSecuring s;
    s.m_bBlocked[0] = true;
    s.Compute();
    // The front wall of L: min(0.4 · 98100, 50000) = 39240 N.
    EXPECT_NEAR(s.m_dResults[R::kBlocking][0], 23792, 0.5);
    EXPECT_EQ(s.m_dResults[R::kRemaining][0], 0.0);
    EXPECT_TRUE(s.WallHolds(0));
    // No Compute follows this change, so WallHolds has to read payload and body type at the time
    // of the call and compare them with the blocking force already stored.
    s.m_dPayload = 6000.0; // 0.4 · 58860 = 23544 N, below the blocking force
    EXPECT_FALSE(s.WallHolds(0));
    s.m_nBodyType = 1; // XL: 0.5 · 58860
    EXPECT_TRUE(s.WallHolds(0));

    CLoadSecuring held;
    // Friction of 0.9 exceeds the inertia factor of 0.8, so nothing is left to secure; the count
    // still does not fall below 1.
    held.m_dMue = 0.9;
    held.Compute();
    EXPECT_EQ(held.RequiredLashings(), 1);
    CLoadSecuring never;
    // With so little force per lashing no sensible number suffices, and the count ends at 100. It
    // is asked for without Compute, so it must not rest on stored results.
    never.m_dStf = 0.1;
    EXPECT_EQ(never.RequiredLashings(), 100);
}

TEST(LoadSecuring, PresetTextsGiveTheMeanOfTheirRange)
{
    EXPECT_DOUBLE_EQ(PresetFriction(L"x (0.2-0.5)"), 0.35);
    EXPECT_DOUBLE_EQ(PresetFriction(L"Holz auf Holz (0.3-0.4)"), 0.35);
    EXPECT_DOUBLE_EQ(PresetFriction(L"no range"), 0.0);
    // The missing upper bound counts as zero: (0.6 + 0) / 2 = 0.3.
    EXPECT_DOUBLE_EQ(PresetFriction(L"(0.6-)"), 0.3);
}

class LoadSecuringChunk : public ::testing::Test {
protected:
    std::string Written(const CLoadSecuring& s)
    {
        Zeichna::CBinOutputFile out;
        // EXPECT rather than ASSERT, since a gtest ASSERT can only be used in a function returning
        // void.
        EXPECT_TRUE(out.Open(folder.Wide("c.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
        s.Write(out);
        out.Close();
        return test_support::ReadFile(folder / "c.bin");
    }
    test_support::TempFolder folder;
};

TEST_F(LoadSecuringChunk, VersionsAndTheirSizes)
{
    CLoadSecuring s;
    s.m_nStandard = 3;
    s.SetStandardFactors();
    s.m_bBlocked[1] = true;
    s.m_nBodyType = 1;
    s.Compute();
    const std::string bytes = Written(s);
    ASSERT_EQ(bytes.size(), R::kSizeV3);
    EXPECT_EQ(bytes.substr(80, 4), test_support::Le32(4));
    EXPECT_EQ(bytes[157], '\1'); // the rear wall's flag leads the backward block
    EXPECT_EQ(bytes.substr(279, 4), test_support::Le32(1));

    const auto back = CLoadSecuring::Read(bytes, 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_dKBackSide, 1.818);
    EXPECT_TRUE(back->m_bBlocked[1]);
    EXPECT_EQ(back->m_nBodyType, 1);
    EXPECT_EQ(back->m_dResults[R::kBlocking][1], s.m_dResults[R::kBlocking][1]);

    // Version 1 stops before k backward/side, version 2 before the body type.
    const auto v1 = CLoadSecuring::Read(bytes.substr(0, R::kSizeV1), 1);
    ASSERT_TRUE(v1);
    // Standard 3 was set before writing, yet a version 1 chunk yields the default 1.5 and not that
    // standard's 1.818.
    EXPECT_EQ(v1->m_dKBackSide, 1.5);
    EXPECT_EQ(v1->m_nBodyType, 0);
    const auto v2 = CLoadSecuring::Read(bytes.substr(0, R::kSizeV2), 2);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->m_dKBackSide, 1.818);
    EXPECT_EQ(v2->m_nBodyType, 0);
    // A later version's tail is passed over.
    EXPECT_TRUE(CLoadSecuring::Read(bytes + "more", 4));
}

TEST_F(LoadSecuringChunk, DamagedChunks)
{
    CLoadSecuring odd;
    odd.m_nLashings = 51;
    odd.m_nFrictionPreset = -1;
    odd.m_nStandard = 4;
    odd.m_nBodyType = 2;
    // A valid value among the damaged ones, to show that Read replaces single fields and does not
    // reject or reset the record.
    odd.m_dMue = 0.7;
    const std::string bytes = Written(odd);
    const struct {
        const char* name;
        std::string bytes;
        int32_t version;
    } shortCases[] = {
        {"version 3 one byte short", bytes.substr(0, R::kSizeV3 - 1), 3},
        {"version 2 one byte short", bytes.substr(0, R::kSizeV2 - 1), 2},
        {"version 1 one byte short", bytes.substr(0, R::kSizeV1 - 1), 1},
        {"empty", "", 0},
    };
    for (const auto& c : shortCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CLoadSecuring::Read(c.bytes, c.version));
    }
    // Indices out of range open with their defaults; the rest is kept.
    const auto back = CLoadSecuring::Read(bytes, 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nLashings, 4);
    EXPECT_EQ(back->m_nFrictionPreset, 0);
    EXPECT_EQ(back->m_nStandard, 1);
    EXPECT_EQ(back->m_nBodyType, 0);
    EXPECT_EQ(back->m_dMue, 0.7);
}

} // namespace
