/*
 * Checks how stored video export settings become the program's globals and a film rectangle, and
 * how a world rectangle is mapped onto a view. The fixture makes its own profile the application's
 * for the length of one test, so LoadVideoSettings finds only what that test stored and writes
 * back into the same object. Tests that need stored values write them before loading, then read
 * the globals. FitWVTToRect uses no profile and is tested apart from the fixture.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/windows/view3d/VideoSettings.h"

#include <gtest/gtest.h>

namespace {

class VideoSettings : public ::testing::Test {
protected:
    VideoSettings() { fw::SetAppProfile(&profile); }
    ~VideoSettings() override { fw::SetAppProfile(nullptr); }
    fw::Profile profile;
};

TEST_F(VideoSettings, DefaultsFillTheFrameAndTheFilm)
{
    Zeichna::fRect film;
    // Differs from the default, so the check below proves that loading replaces the name.
    g_VideoFileName = L"other.avi";
    LoadVideoSettings(film);
    EXPECT_EQ(g_AnimWidth, 320);
    EXPECT_EQ(g_AnimHeight, 200);
    EXPECT_EQ(g_AnimFps, 5);
    // The film is centred on the origin with y up: a width of 0.036 gives 0.018 on either side.
    EXPECT_EQ(film, Zeichna::fRect(-0.018f, 0.012f, 0.018f, -0.012f));
    EXPECT_EQ(g_FilmRect, film);
    EXPECT_EQ(g_VideoFileName, L"test.avi");
    EXPECT_EQ(profile.GetString(L"3DANIMAT", L"FILM_WIDTH", L""), L"0.036") << "written back as read";

    LoadVideoCompressOptions();
    EXPECT_EQ(g_VideoCompressOptions.fccType, 0x73646976u);
    EXPECT_EQ(g_VideoCompressOptions.fccHandler, 0x4356534Du);
    EXPECT_EQ(g_VideoCompressOptions.dwBytesPerSecond, 614400u);
    EXPECT_EQ(g_VideoCompressOptions.dwFlags, 0u);
}

TEST_F(VideoSettings, SizesAndRatesTheExportDoesNotOfferCountAsMissing)
{
    struct Case {
        const wchar_t* key;
        int32_t stored;
        int32_t* global;
        int32_t expected;
    };
    // The height rows show a limit exactly: 99 falls back to 200, while 100 is kept.
    const Case cases[] = {
        {L"CXANIM", 0, &g_AnimWidth, 320},     {L"CXANIM", 99999, &g_AnimWidth, 320},
        {L"CXANIM", 5000, &g_AnimWidth, 5000}, {L"CYANIM", 99, &g_AnimHeight, 200},
        {L"CYANIM", 100, &g_AnimHeight, 100},  {L"FPSANIM", 0, &g_AnimFps, 5},
        {L"FPSANIM", 1001, &g_AnimFps, 5},     {L"FPSANIM", 25, &g_AnimFps, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fw::ToUtf8(c.key) << " " << c.stored);
        profile.WriteInt(L"3DANIMAT", c.key, c.stored);
        Zeichna::fRect film;
        LoadVideoSettings(film);
        EXPECT_EQ(*c.global, c.expected);
        // Leaves an accepted value behind, so no rejected one carries over into the next row.
        profile.WriteInt(L"3DANIMAT", c.key, c.expected);
    }
}

TEST_F(VideoSettings, TheFilmStringsAreReadInTheCLocaleAndKept)
{
    // The leading blank is skipped and reading stops at the unit; 0.05 halves to the 0.025
    // expected on the right.
    profile.WriteString(L"3DANIMAT", L"FILM_WIDTH", L" 0.05mm");
    profile.WriteString(L"3DANIMAT", L"FILM_HEIGHT", L"abc");
    Zeichna::fRect film;
    LoadVideoSettings(film);
    EXPECT_FLOAT_EQ(film.right, 0.025f);
    EXPECT_EQ(film.top, 0.0f) << "text that is no number gives 0";
    EXPECT_EQ(profile.GetString(L"3DANIMAT", L"FILM_WIDTH", L""), L" 0.05mm");
}

TEST(FitWVTToRect, TheRectangleHeightFillsTheViewCentredWithYUp)
{
    struct Case {
        const char* name;
        Zeichna::fRect world;
        // The height sets the scale: 200 pixels for 2 units is 100 per unit, so a world 8 wide
        // spans 800 pixels around x = 200, from -200 to 600.
        float leftX, rightX; // where the world's left and right edges land [pixels]
    };
    // A 400 x 200 view: aspect 2.
    const Case cases[] = {
        {"same aspect", Zeichna::fRect(-2, 1, 2, -1), 0, 400},
        {"twice as wide is cut left and right", Zeichna::fRect(-4, 1, 4, -1), -200, 600},
        {"twice as tall is padded left and right", Zeichna::fRect(-1, 1, 1, -1), 100, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zeichna::WVT wvt;
        FitWVTToRect(c.world, 400, 200, wvt);
        EXPECT_FLOAT_EQ(wvt.LogToDevY(c.world.top), 0);
        EXPECT_FLOAT_EQ(wvt.LogToDevY(c.world.bottom), 200);
        EXPECT_FLOAT_EQ(wvt.LogToDevX(c.world.left), c.leftX);
        EXPECT_FLOAT_EQ(wvt.LogToDevX(c.world.right), c.rightX);
    }
}

} // namespace
