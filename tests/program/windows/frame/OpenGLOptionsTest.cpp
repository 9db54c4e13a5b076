/*
 * Checks how COpenGLOptions loads and saves its values through the application's profile, and the
 * small conversions the options dialog uses. Each test installs a profile of its own, in memory or
 * on disk, before it calls Load or Save, and takes it out again at the end of the scope. Only one
 * such scope may be alive at a time, since the end of either kind sets the application's profile
 * to null.
 */
#include "program/windows/frame/OpenGLOptions.h"

#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ProfileScope {
    fw::Profile profile;
    ProfileScope() { fw::SetAppProfile(&profile); }
    // Runs before the member is destroyed, so the application is not left with a pointer to a dead
    // profile.
    ~ProfileScope() { fw::SetAppProfile(nullptr); }
};

// Feeds the same text to the shininess and the fog distance. The shininess is held to 0 to 128:
// 300 and inf give 128, while -5, abc and nan give 0. The fog distance only has to be finite.
TEST(OpenGLOptions, ShininessAndDamagedValues)
{
    struct Case {
        const wchar_t* text;
        float shininess;
    };
    for (const Case c :
         {Case{L"300", 128}, {L"-5", 0}, {L"1e9", 128}, {L"abc", 0}, {L"nan", 0}, {L"inf", 128}, {L"64.5", 64.5f}}) {
        SCOPED_TRACE(std::wstring(c.text));
        ProfileScope scope;
        scope.profile.WriteString(L"OPENGL", L"OGLSHININESS", c.text);
        scope.profile.WriteString(L"OPENGL", L"OGLFDIST", c.text);
        COpenGLOptions o;
        // Odd values set beforehand, so that the checks below show Load overwriting them.
        o.m_GroundColor = 1;
        o.m_nTransparency = 50;
        o.Load();
        EXPECT_EQ(o.m_fShininess, c.shininess);
        EXPECT_TRUE(std::isfinite(o.m_fFogDist));
        // The colours and the transparency are constants at every load.
        EXPECT_EQ(o.m_GroundColor, 3254833u);
        EXPECT_EQ(o.m_nTransparency, 0);
    }
    ProfileScope empty;
    COpenGLOptions o;
    o.Load();
    // A missing key gives the default of 20, unlike unreadable text, which gives 0 above.
    EXPECT_EQ(o.m_fShininess, 20);
    EXPECT_EQ(o.m_fFogDist, 100);
    EXPECT_EQ(o.m_dAnimTMin, -1000);
}

TEST(OpenGLOptions, SaveWritesItsKeysAndLeavesTheShininess)
{
    ProfileScope scope;
    scope.profile.WriteString(L"OPENGL", L"OGLSHININESS", L"kept");
    COpenGLOptions o;
    // Differs from the stored text, so a Save that wrote the shininess would be noticed.
    o.m_fShininess = 5;
    o.m_bWireFrame = 1;
    o.m_fFogDist = 100;
    o.Save();
    const std::vector<const wchar_t*> written = {
        L"OGLSKY",       L"OGLGROUND",  L"OGLBMP",         L"OGLBMPSLOPES",       L"OGLFOG",
        L"OGLFDIST",     L"OGLSHADOWS", L"GOURAUD",        L"OGLANTIALIAS",       L"OGLDETWHEEL3D",
        L"OGLSKIDMARKS", L"OGLTEXTS",   L"VEHICLENUMBERS", L"WIREFRAME",          L"OGLLIGHTSOURCES",
        L"DRAWANIMDIM",  L"USEENVMAP",  L"DRAWVELVECTOR",  L"USE3DWNDDIMENSIONS", L"DRAWCARS",
        L"ANIMTMIN",     L"ANIMTMAX"};
    for (const wchar_t* key : written) EXPECT_TRUE(scope.profile.HasKey(L"OPENGL", key)) << key;
    EXPECT_EQ(scope.profile.GetString(L"OPENGL", L"OGLSHININESS", L""), L"kept");
    EXPECT_EQ(scope.profile.GetInt(L"OPENGL", L"WIREFRAME", 0), 1);
}

// Installs a profile that lives on disk.
struct InstalledProfile {
    fw::Profile profile;
    explicit InstalledProfile(const std::filesystem::path& file) : profile(file) { fw::SetAppProfile(&profile); }
    ~InstalledProfile() { fw::SetAppProfile(nullptr); }
};

TEST(OpenGLOptions, EditedSwitchesAndAnimationRangeSurviveARestart)
{
    test_support::TempFolder folder;
    const auto file = folder / "KZV.ini";
    {
        // This scope has to end before the next one begins, or its destructor would remove the
        // profile installed after it.
        InstalledProfile scope(file);
        COpenGLOptions o;
        o.Load();
        o.m_bDrawCars = 0;
        o.m_dAnimTMin = 1.25;
        o.m_dAnimTMax = 7.5;
        o.m_fFogDist = 250;
        o.Save();
    }
    {
        // A new start reads the file afresh.
        InstalledProfile scope(file);
        COpenGLOptions back;
        back.Load();
        EXPECT_EQ(back.m_bDrawCars, 0);
        EXPECT_EQ(back.m_dAnimTMin, 1.25);
        EXPECT_EQ(back.m_dAnimTMax, 7.5);
        EXPECT_EQ(back.m_fFogDist, 250);

        // A range that is no number is kept as the default, not as text that reads back as garbage.
        back.m_dAnimTMin = std::nan("");
        back.m_dAnimTMax = INFINITY;
        back.Save();
    }
    InstalledProfile scope(file);
    COpenGLOptions back;
    back.Load();
    // The file held 1.25 and 7.5 before, so the defaults here show that Save replaced them and did
    // not merely skip the bad numbers.
    EXPECT_EQ(back.m_dAnimTMin, -1000);
    EXPECT_EQ(back.m_dAnimTMax, 1000);
}

// Ratio and speed factor are reciprocals: 20 gives 0.05 and 0.25 gives 4. Inputs that cannot be
// inverted get fixed results: ratio 0 gives speed 1, and a speed of 0 or NaN gives ratio 1000.
TEST(OpenGLOptions, DialogArithmetic)
{
    using namespace OGLOptions;
    EXPECT_EQ(SpeedFactorFromRatio(1), 1);
    EXPECT_EQ(SpeedFactorFromRatio(20), 0.05);
    EXPECT_EQ(SpeedFactorFromRatio(0), 1);
    EXPECT_EQ(RatioFromSpeedFactor(0.25), 4);
    EXPECT_EQ(RatioFromSpeedFactor(0), 1000);
    EXPECT_EQ(RatioFromSpeedFactor(std::nan("")), 1000);
    // The vehicles plus two further entries: 3 + 2 = 5.
    EXPECT_EQ(CameraEntryCount(3), 5);

    // -1 means that no entry fits; converted back it gives 0.012, not the 0.013 it came from.
    EXPECT_EQ(FilmEntryFromHalfHeight(0.013), -1);
    EXPECT_EQ(FilmEntryFromHalfHeight(0.0135), 1);
    EXPECT_EQ(HalfHeightFromFilmEntry(-1), 0.012);
    EXPECT_EQ(HalfHeightFromFilmEntry(2), 0.0122);

    // ApplyAnimFrameSize also stores the size, so a profile is installed first.
    ProfileScope scope;
    ApplyAnimFrameSize(1);
    EXPECT_EQ(g_AnimWidth, 720);
    EXPECT_EQ(g_AnimHeight, 540);
    EXPECT_EQ(scope.profile.GetInt(L"3DANIMAT", L"CYANIM", 0), 540);
    // Without a chosen entry the size falls back to 450 by 300, replacing the 720 by 540 just set.
    ApplyAnimFrameSize(-1);
    EXPECT_EQ(g_AnimWidth, 450);
    EXPECT_EQ(g_AnimHeight, 300);
}

} // namespace
