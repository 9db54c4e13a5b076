/*
 * Checks the status overlay's text options, its time line and the colour bar's titles and values.
 * The fixture installs a fresh profile of its own for each settings test, so Load, Save and
 * ReadKin3Profile see just the entries that the test wrote. The colour bar functions depend on
 * their arguments alone and are tested without the fixture.
 */
#include "platform/fw/Profile.h"
#include "program/windows/view3d/3DStatusTextOptions.h"
#include "program/windows/view3d/StatusOverlayTexts.h"

#include <gtest/gtest.h>

namespace {

class StatusSettings : public ::testing::Test {
protected:
    // The profile is reached through a global pointer, so it must be reset before m_profile is
    // destroyed; the destructor body runs ahead of the members' destruction.
    StatusSettings() { fw::SetAppProfile(&m_profile); }
    ~StatusSettings() override { fw::SetAppProfile(nullptr); }

    fw::Profile m_profile;
};

TEST_F(StatusSettings, ProfileDefaultsDifferFromTheConstructorsAndColoursTravelAsBytes)
{
    C3DStatusTextOptions o;
    EXPECT_EQ(o.m_nTextPos, 4);
    EXPECT_FALSE(o.IsShown());
    EXPECT_EQ(o.m_BackColor.a, 0.8f);
    o.Load();
    EXPECT_EQ(o.m_nTextPos, 0);
    EXPECT_TRUE(o.IsShown());
    EXPECT_EQ(o.m_nTextSize, 14);
    EXPECT_EQ(o.m_BackColor.r, 192 / 255.0f);
    EXPECT_EQ(o.m_BackColor.a, 0.0f);
    EXPECT_EQ(o.m_BackColor.flags, 15);
    EXPECT_EQ(o.m_TextColor.g, 0.0f);

    o.m_nTextPos = 3;
    o.m_nTextBorder = 5;
    o.m_TextColor = {1.0f, 0.5f, 0.0f, 1.0f};
    o.m_bDispAcc = 1;
    o.Save();
    // 0.5 * 255 = 127.5 is rounded to 128, so the green part comes back as 128 / 255 and not as
    // 0.5.
    EXPECT_EQ(m_profile.GetString(L"3DCOLORS", L"STATUSTEXT", L""), L"255 128 0");
    C3DStatusTextOptions read;
    read.Load();
    EXPECT_EQ(read.m_nTextPos, 3);
    EXPECT_EQ(read.m_nTextBorder, 5);
    EXPECT_EQ(read.m_TextColor.g, 128 / 255.0f);
    EXPECT_EQ(read.m_bDispAcc, 1);

    // A colour that is no number reads as black.
    m_profile.WriteString(L"3DCOLORS", L"STATUSTEXTBGND", L"pale");
    read.Load();
    EXPECT_EQ(read.m_BackColor.r, 0.0f);
}

TEST_F(StatusSettings, TimeFactorDividesTheTimeShown)
{
    const struct {
        int stored; // -1: no entry
        double t;
        const wchar_t* shown;
    } cases[] = {{-1, 2.5, L"t=2.500 s"}, {1000, 2.5, L"t=0.003 s"}, {0, 2.5, L"t=2.500 s"}, {-5, 1.0, L"t=1.000 s"}};
    for (const auto& c : cases) {
        // Without this the factor of the previous case would still be there when -1 asks for a
        // missing entry.
        m_profile.DeleteKey(L"MADYMO", L"TIMEFACT");
        if (c.stored != -1) m_profile.WriteInt(L"MADYMO", L"TIMEFACT", c.stored);
        // 2.5 / 1000 = 0.0025 appears as 0.003 with three decimals; the factors 0 and -5 leave the
        // time undivided.
        EXPECT_EQ(StatusTimeText(c.t, ReadKin3Profile()), c.shown) << c.stored;
    }
    m_profile.WriteInt(L"MADYMO", L"NOVEL", 1);
    EXPECT_EQ(ReadKin3Profile().m_bNoVehicles, 1);
}

TEST(ColorBar, TitlesCarryTheUnitOfTheirKind)
{
    EXPECT_EQ(GetColorBarTitle(L"Stresses (XY)", 7), L"Stresses (XY) - GPa");
    EXPECT_EQ(GetColorBarTitle(L"Displacements (Z)", 3), L"Displacements (Z) - mm");
    EXPECT_EQ(GetColorBarTitle(L"Strains (X)", 11), L"Strains (X)");
    EXPECT_EQ(GetColorBarTitle(L"Parts", 19), L"Parts");
}

TEST(ColorBar, ValuesRunFromTheLargestInTenthsWithTheirFormats)
{
    const auto values = ColorBarValues(-2, 8);
    // Ten steps need eleven values: from 8 down by (8 + 2) / 10 = 1 each, so index 8 is exactly 0
    // and not negative.
    ASSERT_EQ(values.size(), 11u);
    EXPECT_EQ(values[0].text, L"8.000000000");
    EXPECT_EQ(values[1].text, L"7.000000000");
    EXPECT_EQ(values[10].text, L"-2.000000000");
    EXPECT_TRUE(values[10].negative);
    EXPECT_FALSE(values[8].negative);

    // A value within 1e-10 of zero shows "0" and counts as 0 for the next.
    const auto tiny = ColorBarValues(1e-12 - 1, 1e-12);
    EXPECT_EQ(tiny[0].text, L"0");
    EXPECT_FALSE(tiny[0].negative);
    EXPECT_EQ(tiny[1].text, L"-0.100000000");
    EXPECT_EQ(ColorBarValues(0.0, 0.1)[10].text, L"0");
    EXPECT_EQ(ColorBarValues(-0.09, 0.11)[0].text, L"0.110000000");
    const auto wide = ColorBarValues(-2e5, 3e5);
    // 300000 and 0.00005 switch to exponent form, while 8 and 0.11 above keep nine decimals.
    EXPECT_EQ(wide[0].text, L"3.00000E+05");
    EXPECT_EQ(ColorBarValues(0, 5e-5)[0].text, L"5.00000E-05");
}

} // namespace
