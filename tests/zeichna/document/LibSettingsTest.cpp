/*
 * Checks the library's settings object: the values it exchanges with a profile, its colours, unit
 * factors and unit texts, number formats, scratch buffer, help calls and language strings. Init
 * and LoadDefaults each read their own group of values, and SaveDefaults stores the group that
 * LoadDefaults reads. The profile is an ini file in a temporary folder, unless the host flag is
 * set and the application's profile serves instead. Some state is shared by the whole process,
 * namely the host flag, the application profile, the help handler and g_LibSettings, so the
 * fixtures reset or restore what their tests touch there.
 */
#include "zeichna/document/LibSettings.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <vector>

using Zeichna::CLibSettings;
using Zeichna::COLORREF;

namespace {

// Red sits in the lowest byte: Rgb(1, 2, 3) is 0x030201. The parts are not masked, so each must
// lie within 0 to 255.
constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b)
{
    return r | g << 8 | b << 16;
}

// Every test gets an empty settings folder, so "zeichna32.ini" starts fresh,
// and runs as a library outside a framework application.
class LibSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { CLibSettings::SetHostApplication(false); }

    // These three settings outlive a test, and two of them can refer to its local variables: the
    // profile "app" and the vector captured by the help handler are gone by the time this runs, so
    // they must not stay registered.
    void TearDown() override
    {
        CLibSettings::SetHostApplication(false);
        fw::SetAppProfile(nullptr);
        Zeichna::SetHelpHandler(nullptr);
    }

    std::filesystem::path IniFile() const { return m_dir / "zeichna32.ini"; }
    // A new Profile is built from the file on each call, so a check sees what was really written
    // and not what a settings object holds.
    fw::Profile OnDisk() const { return fw::Profile(IniFile()); }

    // ASSERT_TRUE returns from the function it stands in, so it needs a void one, and a failure
    // here ends the helper but not the calling test.
    void WriteIni(const std::wstring& section, const std::wstring& key, const std::wstring& value)
    {
        fw::Profile p(IniFile());
        ASSERT_TRUE(p.WriteString(section, key, value));
    }

    // The order of these three members matters: the path is built from the folder and the
    // environment variable from the path. They are destroyed in reverse, so the folder goes last.
    test_support::TempFolder m_folder;
    std::filesystem::path m_dir = m_folder / "config";
    test_support::ScopedEnv m_configDir{"COLVEX_CONFIG_DIR", m_dir.c_str()};
};

TEST_F(LibSettingsTest, ValuesAtLoadBeforeAnyProfileIsRead)
{
    CLibSettings s;
    EXPECT_EQ(s.m_nDefaultSettings, 1u);
    EXPECT_EQ(s.m_nChangeSelMode, 0);
    EXPECT_EQ(s.m_fActTime, 0.0f);
    EXPECT_EQ(s.m_crUnselectedGripColor, 0u);
    EXPECT_EQ(s.m_nLinearPrecision, 0);
    EXPECT_TRUE(s.m_strLinearFormat.empty());
    EXPECT_TRUE(s.m_strAngularFormat.empty());
    EXPECT_NE(s.m_hInstance, nullptr);
    // Constructing the object must not create the ini file; that is left to Init and the calls
    // after it.
    EXPECT_FALSE(std::filesystem::exists(IniFile()));
}

TEST_F(LibSettingsTest, FreshProfileGivesTheDefaultsAndWritesBackOnlyTheirKeys)
{
    CLibSettings s;
    EXPECT_EQ(s.Init(), 1);
    EXPECT_EQ(s.m_bInvertNVectors, 0);
    EXPECT_EQ(s.m_fBoldWidth, 0.25f);
    EXPECT_EQ(s.m_nUnitSystem, 0);
    EXPECT_EQ(s.m_nVelocityUnit, 0);
    EXPECT_EQ(s.m_fNVWeight, 0.5f);

    // Init has left the colours, precisions and smallest distance alone; this call fetches them,
    // and the formats are then built from the precisions and the unit, here 3 and metres.
    s.LoadDefaults();
    EXPECT_EQ(s.m_crBkColor, 16777215u);
    EXPECT_EQ(s.m_crUnselectedGripColor, Rgb(0, 0, 255));
    EXPECT_EQ(s.m_crSelectedGripColor, Rgb(255, 0, 0));
    EXPECT_EQ(s.m_crHighlightColor, Rgb(255, 165, 0));
    EXPECT_EQ(s.m_crSnapMarkerColor, Rgb(0, 255, 0));
    EXPECT_EQ(s.m_nLinearPrecision, 3);
    EXPECT_EQ(s.m_nAngularPrecision, 2);
    EXPECT_EQ(s.m_strLinearFormat, L"%.3f m");
    EXPECT_EQ(s.m_strAngularFormat, L"%.2f \u00B0");
    EXPECT_EQ(s.m_fMinTriangDist, 0.1f);

    // Although the file did not exist before, Init leaves three keys in it. The values checked
    // after them were only read: their defaults went into the object, not into the file.
    const fw::Profile ini = OnDisk();
    EXPECT_EQ(ini.GetString(L"REGISTRY", L"USEREGISTRY", L""), L"1");
    EXPECT_EQ(ini.GetString(L"DXFIMPORT", L"INVERTNVECTORS", L""), L"0");
    EXPECT_EQ(ini.GetString(L"SETTINGS", L"BOLDWIDTH", L""), L"0.250000");
    for (const wchar_t* key : {L"WUNIT", L"VUNIT", L"NVWEIGHT", L"LINEARPRECISION", L"BKCOLOR"})
        EXPECT_FALSE(ini.HasKey(L"PARAMETERS", key)) << key;
    EXPECT_FALSE(ini.HasKey(L"SETTINGS", L"MINTRIANGDIST"));
}

TEST_F(LibSettingsTest, DefaultsWrittenAreReadBackUnchanged)
{
    CLibSettings a;
    a.m_crBkColor = Rgb(1, 2, 3);
    a.m_crUnselectedGripColor = 0xFFFFFFFFu; // beyond 24 bits, stored as a negative "%d"
    a.m_crSelectedGripColor = Rgb(10, 20, 30);
    a.m_crHighlightColor = Rgb(255, 255, 0);
    a.m_crSnapMarkerColor = 0;
    a.m_nLinearPrecision = 5;
    a.m_nAngularPrecision = 0;
    a.m_fMinTriangDist = 0.375f;
    a.SaveDefaults();

    const fw::Profile ini = OnDisk();
    EXPECT_EQ(ini.GetString(L"PARAMETERS", L"ANGULARRECISION", L""), L"0");
    // All 32 bits set read as the signed number -1, and converting -1 back to unsigned gives the
    // same colour again.
    EXPECT_EQ(ini.GetString(L"PARAMETERS", L"HANDLECOLOR", L""), L"-1");
    EXPECT_EQ(ini.GetString(L"SETTINGS", L"MINTRIANGDIST", L""), L"0.375000");

    // A second object shows that the values come from the file. The formats are not copied from
    // the first one either but follow from the precisions read: 5 gives "%.5f m".
    CLibSettings b;
    b.LoadDefaults();
    EXPECT_EQ(b.m_crBkColor, a.m_crBkColor);
    EXPECT_EQ(b.m_crUnselectedGripColor, a.m_crUnselectedGripColor);
    EXPECT_EQ(b.m_crSelectedGripColor, a.m_crSelectedGripColor);
    EXPECT_EQ(b.m_crHighlightColor, a.m_crHighlightColor);
    EXPECT_EQ(b.m_crSnapMarkerColor, a.m_crSnapMarkerColor);
    EXPECT_EQ(b.m_nLinearPrecision, 5);
    EXPECT_EQ(b.m_nAngularPrecision, 0);
    EXPECT_EQ(b.m_fMinTriangDist, 0.375f);
    EXPECT_EQ(b.m_strLinearFormat, L"%.5f m");
    EXPECT_EQ(b.m_strAngularFormat, L"%.0f \u00B0");
}

TEST_F(LibSettingsTest, InitSettingsSurviveTheirOwnWriteBack)
{
    WriteIni(L"SETTINGS", L"BOLDWIDTH", L"0.7");
    WriteIni(L"DXFIMPORT", L"INVERTNVECTORS", L"1");
    WriteIni(L"REGISTRY", L"USEREGISTRY", L"0");
    WriteIni(L"PARAMETERS", L"WUNIT", L"1");
    WriteIni(L"PARAMETERS", L"VUNIT", L"3");
    CLibSettings a;
    a.Init();
    // The first Init has already rewritten its keys, so the second one reads "0.700000" rather
    // than "0.7". Both must give the same float, or the width would drift with each start.
    CLibSettings b;
    b.Init();
    EXPECT_EQ(b.m_fBoldWidth, 0.7f);
    EXPECT_EQ(b.m_fBoldWidth, a.m_fBoldWidth);
    EXPECT_EQ(b.m_bInvertNVectors, 1);
    EXPECT_EQ(b.m_nUnitSystem, 1);
    EXPECT_EQ(b.m_nVelocityUnit, 3);
    const fw::Profile ini = OnDisk();
    // The stored 0 must survive; a fresh file would get 1 here.
    EXPECT_EQ(ini.GetString(L"REGISTRY", L"USEREGISTRY", L""), L"0");
    EXPECT_EQ(ini.GetString(L"SETTINGS", L"BOLDWIDTH", L""), L"0.700000");
}

TEST_F(LibSettingsTest, InsideAnApplicationTheApplicationProfileServes)
{
    fw::Profile app; // held in memory
    app.WriteString(L"PARAMETERS", L"WUNIT", L"1");
    // The profile is registered by address, so "app" has to live as long as the settings may use
    // it.
    fw::SetAppProfile(&app);
    CLibSettings::SetHostApplication(true);

    CLibSettings s;
    s.Init();
    EXPECT_EQ(s.m_nUnitSystem, 1);
    EXPECT_EQ(app.GetString(L"SETTINGS", L"BOLDWIDTH", L""), L"0.250000");
    EXPECT_TRUE(s.WriteProfileString(L"X", L"Y", L"z"));
    EXPECT_EQ(app.GetString(L"X", L"Y", L""), L"z");
    EXPECT_FALSE(std::filesystem::exists(IniFile()));

    // The application's profile is still registered, so the flag alone decides. The lookup now
    // goes to the ini file, which has no such key, and returns the caller's default.
    CLibSettings::SetHostApplication(false);
    EXPECT_EQ(s.GetProfileString(L"X", L"Y", L"none"), L"none");
}

TEST_F(LibSettingsTest, ProfileNumbersAreReadLikeTheRunTime)
{
    CLibSettings s;
    // Reading stops at the first character that is not part of the number, so "12x" gives 12. Text
    // without a number gives 0 and not the default of 77, which is kept for a missing key. A
    // number too large for an int is held at INT32_MAX.
    struct Case {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"12x", 12}, {L"  -4", -4}, {L"abc", 0}, {L"", 0}, {L"99999999999", INT32_MAX},
    };
    for (const auto& c : cases) {
        WriteIni(L"S", L"K", c.text);
        EXPECT_EQ(s.GetProfileInt(L"S", L"K", 77), c.expected) << c.text;
    }
    EXPECT_EQ(s.GetProfileInt(L"S", L"MISSING", 77), 77);

    // The own file is read as into 256 characters.
    WriteIni(L"S", L"LONG", std::wstring(300, L'a'));
    // One of the 256 places is taken by the terminator, so 255 of the 300 characters remain.
    EXPECT_EQ(s.GetProfileString(L"S", L"LONG", L"").size(), 255u);
}

TEST_F(LibSettingsTest, NormalWeightIsKeptWithinItsLimits)
{
    // The weight is held within 0.01 and 2. Text without a number reads as 0 and is raised to
    // 0.01, and "1,5" stops at the comma and gives 1. "1e300" still fits a double and ends at the
    // upper limit, while "1e999" does not and ends at the lower one.
    struct Case {
        const wchar_t* text;
        float expected;
    } cases[] = {
        {L"3", 2.0f},   {L"2", 2.0f},   {L"1.5", 1.5f},    {L"0.01", 0.01f}, {L"0.001", 0.01f},  {L"abc", 0.01f},
        {L"-1", 0.01f}, {L"1,5", 1.0f}, {L"1e999", 0.01f}, {L"1e300", 2.0f}, {L"-1e300", 0.01f},
    };
    for (const auto& c : cases) {
        WriteIni(L"PARAMETERS", L"NVWEIGHT", c.text);
        CLibSettings s;
        s.Init();
        EXPECT_EQ(s.m_fNVWeight, c.expected) << c.text;
    }
}

TEST_F(LibSettingsTest, RealsThatAreNoNumberReadAsZero)
{
    WriteIni(L"SETTINGS", L"BOLDWIDTH", L"thick");
    // "nan" is a text the C number functions accept, so it needs its own handling: a NaN would
    // compare unequal to everything, itself included. It must come out as 0 like a plain word.
    WriteIni(L"SETTINGS", L"MINTRIANGDIST", L"nan");
    CLibSettings s;
    s.Init();
    s.LoadDefaults();
    EXPECT_EQ(s.m_fBoldWidth, 0.0f);
    EXPECT_EQ(s.m_fMinTriangDist, 0.0f);
    // Init writes the width back, so the unreadable word in the file has been replaced by the
    // value in use.
    EXPECT_EQ(OnDisk().GetString(L"SETTINGS", L"BOLDWIDTH", L""), L"0.000000");
}

TEST_F(LibSettingsTest, RealsBeyondAFloatStayFinite)
{
    // 1e300 fits a double but is far beyond the largest float, about 3.4e38. Such values are held
    // at that limit with their sign kept, instead of becoming infinite.
    WriteIni(L"SETTINGS", L"BOLDWIDTH", L"1e300");
    WriteIni(L"SETTINGS", L"MINTRIANGDIST", L"-1e300");
    CLibSettings s;
    s.Init();
    s.LoadDefaults();
    EXPECT_EQ(s.m_fBoldWidth, std::numeric_limits<float>::max());
    EXPECT_EQ(s.m_fMinTriangDist, -std::numeric_limits<float>::max());
}

TEST(LibSettingsColors, PercentTextsBecomeBytes)
{
    // Each part is a percentage of 255, rounded to the nearest whole number: 7 gives 17.85 and so
    // 18, and 50 gives 127.5 and so 128. Several blanks count as one separator, and missing parts
    // are 0.
    struct Case {
        const char* text;
        COLORREF expected;
    } cases[] = {
        {"7      14      9", Rgb(18, 36, 23)},
        {"100 100 100", Rgb(255, 255, 255)},
        {"50 50 50", Rgb(128, 128, 128)},
        {"100 0", Rgb(255, 0, 0)},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Zeichna::ParsePercentColor(c.text), c.expected) << c.text;
}

TEST_F(LibSettingsTest, ColourTableComesFromTheLibrarysOwnStrings)
{
    CLibSettings s;
    // A value is planted first so that the 0 below proves the entry was overwritten, not just
    // never set.
    s.m_aColors[0] = 0x123456;
    s.LoadColorTable();
    EXPECT_EQ(s.m_aColors[0], 0u);
    EXPECT_EQ(s.m_aColors[1], Rgb(255, 0, 0));
    EXPECT_EQ(s.m_aColors[5], Rgb(0, 0, 255));
    EXPECT_EQ(s.m_aColors[7], 0u);
    EXPECT_EQ(s.m_aColors[8], Rgb(128, 128, 128));
    EXPECT_EQ(s.m_aColors[109], Rgb(18, 36, 23)); // the text with several blanks
    EXPECT_EQ(s.m_aColors[255], Rgb(255, 255, 255));
}

TEST_F(LibSettingsTest, RoadColoursAreReadAndWrittenBack)
{
    CLibSettings s;
    // The key is missing, so the default is returned and also written to the file, where the user
    // can then edit it.
    EXPECT_EQ(s.GetColor(1), Rgb(186, 186, 186));
    EXPECT_EQ(OnDisk().GetString(L"COLORS", L"ROADCOLOR", L""), L"186 186 186");
    EXPECT_EQ(s.GetColor(3), Rgb(150, 150, 150));

    // Two parts instead of three make the whole colour 0. The text stays in the file as it was and
    // is not replaced by the default.
    WriteIni(L"COLORS", L"MARKCOLOR", L"10 20");
    EXPECT_EQ(s.GetColor(2), 0u);
    EXPECT_EQ(OnDisk().GetString(L"COLORS", L"MARKCOLOR", L""), L"10 20");

    // Each part keeps only its low byte, so 256 gives 0 and -1 gives 255. Trailing letters are
    // ignored, as in "3x", but commas do not separate parts, so "1,2,3" is not taken as three
    // numbers.
    struct Case {
        const wchar_t* text;
        COLORREF expected;
    } cases[] = {
        {L"1 2 3", Rgb(1, 2, 3)},
        {L"256 -1 3x", Rgb(0, 255, 3)},
        {L"1,2,3", 0},
        {L"a b c", 0},
    };
    for (const auto& c : cases) {
        WriteIni(L"COLORS", L"PAVEMENTCOLOR", c.text);
        EXPECT_EQ(s.GetColor(3), c.expected) << c.text;
    }

    // Indexes 4 and 0 have no colour key. They return 0 and must not touch the file, unlike a
    // known colour whose key is missing.
    const auto before = std::filesystem::last_write_time(IniFile());
    EXPECT_EQ(s.GetColor(4), 0u);
    EXPECT_EQ(s.GetColor(0), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(IniFile()), before);
    EXPECT_FALSE(OnDisk().HasKey(L"COLORS", L"4"));
}

TEST(LibSettingsUnits, FactorsAndNamesFollowTheUnitSettings)
{
    CLibSettings s;
    // The factors turn metric values into the chosen unit. For system 1 they are 1 / 0.3048, 1 /
    // 2.54 and 1 / 9.81, so 3.048 m become 10 ft. System 2 gets the metric factors and names.
    struct Case {
        int system;
        double length, cmToIn, accel;
        const wchar_t *lengthName, *accelName;
    } cases[] = {
        {0, 1.0, 1.0, 1.0, L"m", L"m/s\u00B2"},
        {1, 3.280839895013123, 0.39370078740157477, 0.1019367991845056, L"ft", L"g"},
        {2, 1.0, 1.0, 1.0, L"m", L"m/s\u00B2"},
    };
    for (const auto& c : cases) {
        s.m_nUnitSystem = c.system;
        EXPECT_EQ(s.GetLengthFactor(), c.length) << c.system;
        EXPECT_EQ(s.GetCmToInFactor(), c.cmToIn) << c.system;
        EXPECT_EQ(s.GetAccelFactor(), c.accel) << c.system;
        EXPECT_STREQ(s.GetLengthUnitName(), c.lengthName);
        EXPECT_STREQ(s.GetAccelUnitName(), c.accelName);
    }
    // The velocity unit is independent of the unit system and starts from m/s: 10 m/s times 3.6 is
    // 36 km/h. An unknown unit such as 9 is treated like 0.
    struct Velocity {
        int unit;
        double factor;
        const wchar_t* name;
    } velocities[] = {
        {0, 3.6, L"km/h"}, {1, 2.236997452308457, L"mph"}, {2, 1.0, L"m/s"}, {3, 3.2894736842105265, L"fps"},
        {9, 3.6, L"km/h"},
    };
    for (const auto& v : velocities) {
        s.m_nVelocityUnit = v.unit;
        EXPECT_EQ(s.GetVelocityFactor(), v.factor) << v.unit;
        EXPECT_STREQ(s.GetVelocityUnitName(), v.name);
    }
}

TEST(LibSettingsUnits, UnitTextsAreWrittenOverTheMetricOnes)
{
    CLibSettings s;
    // The new unit is written over the old text without moving what follows. "ft" over the "m" of
    // "[m]" therefore takes the closing bracket too, and "[ft]" over "[m]" takes the blank after
    // it. System 0 leaves the text alone, system 2 is replaced like system 1, and an unknown type
    // such as 7 changes nothing.
    struct Case {
        int system;
        int type;
        bool bracketed;
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {1, 0, false, L"Length [m]", L"Length [ft"},
        {1, 0, true, L"Length [m]", L"Length [ft]"},
        {1, 0, false, L"m", L"ft"},
        {2, 0, false, L"m", L"ft"},
        {0, 0, true, L"Length [m]", L"Length [m]"},
        {1, 0, true, L"[m] and [m]", L"[ft]and [ft]"},
        {1, 1, true, L"Height [cm]", L"Height [in]"},
        {1, 2, false, L"cm", L"ft"},
        {1, 3, false, L"mm", L"in"},
        {1, 4, true, L"[kg]", L"[lb]"},
        {1, 0, false, L"mm", L"ft"},
        {1, 7, true, L"Length [m]", L"Length [m]"},
    };
    for (const auto& c : cases) {
        s.m_nUnitSystem = c.system;
        std::wstring text = c.in;
        if (c.bracketed)
            s.GetUnitTextString2(&text, c.type);
        else
            s.GetUnitTextString(&text, c.type);
        EXPECT_EQ(text, c.out) << c.in << " type " << c.type;

        // The same case runs through the buffer versions, which must agree with the string
        // versions. The 64 places leave ample room, so nothing is cut here.
        wchar_t buffer[64] = {};
        std::wcscpy(buffer, c.in);
        if (c.bracketed)
            s.GetUnitText2(buffer, 64, c.type);
        else
            s.GetUnitText(buffer, 64, c.type);
        EXPECT_STREQ(buffer, c.out);
    }
    // A null string must be tolerated; the test passes if the call returns.
    s.GetUnitTextString(nullptr, 0);
}

TEST(LibSettingsUnits, GrownUnitTextsStayInsideTheirRoom)
{
    CLibSettings s;
    s.m_nUnitSystem = 1;

    // "[m]" and its terminator fill the four places, while "[ft]" would need five. The closing
    // bracket is dropped so that the terminator still fits.
    wchar_t small[4] = {L'[', L'm', L']', L'\0'};
    s.GetUnitText2(small, 4, 0);
    EXPECT_STREQ(small, L"[ft");

    wchar_t guarded[8];
    std::fill(std::begin(guarded), std::end(guarded), L'#');
    guarded[0] = L'm';
    guarded[1] = L'\0';
    // The call is told of 2 places although the array has 8, so a write beyond the stated room
    // would show as a lost "#" at index 2.
    s.GetUnitText(guarded, 2, 0);
    EXPECT_STREQ(guarded, L"f");
    EXPECT_EQ(guarded[2], L'#');

    // The string has 255 characters, and "ft" would make it 256. The string version is cut to 255
    // as well, so only the "f" remains.
    std::wstring text(254, L'x');
    text += L"m";
    s.GetUnitTextString(&text, 0);
    EXPECT_EQ(text, std::wstring(254, L'x') + L"f");

    // Each "ft" covers two of the ten letters and the search goes on behind it, which gives five
    // units and the same length.
    std::wstring ten(10, L'm');
    s.GetUnitTextString(&ten, 0);
    EXPECT_EQ(ten, L"ftftftftft");
}

TEST(LibSettingsFormats, PrecisionsBuildTheirFormats)
{
    CLibSettings s;
    s.m_nUnitSystem = 1;
    s.SetLinearPrecision(4);
    EXPECT_EQ(s.m_strLinearFormat, L"%.4f ft");
    // The marker text shows that setting the same precision again does not rebuild the format.
    s.m_strLinearFormat = L"untouched";
    s.SetLinearPrecision(4);
    EXPECT_EQ(s.m_strLinearFormat, L"untouched");
    s.SetAngularPrecision(3);
    EXPECT_EQ(s.m_strAngularFormat, L"%.3f \u00B0");

    // Precisions beyond what printf can take are held to 0..15 in the formats.
    struct Case {
        int precision;
        const wchar_t* linear;
        const wchar_t* angular;
    } cases[] = {
        {99, L"%.15f ft", L"%.15f \u00B0"},
        {-3, L"%.0f ft", L"%.0f \u00B0"},
        {INT32_MIN, L"%.0f ft", L"%.0f \u00B0"},
        {15, L"%.15f ft", L"%.15f \u00B0"},
    };
    // Each precision differs from the one before it, because a repeated value would leave the old
    // format in place.
    for (const auto& c : cases) {
        s.SetLinearPrecision(c.precision);
        s.SetAngularPrecision(c.precision);
        EXPECT_EQ(s.m_strLinearFormat, c.linear) << c.precision;
        EXPECT_EQ(s.m_strAngularFormat, c.angular) << c.precision;
        // Only the format is clamped; the member keeps the number as given, for example -3 beside
        // "%.0f".
        EXPECT_EQ(s.m_nLinearPrecision, c.precision);
    }
}

TEST_F(LibSettingsTest, ProfilePrecisionsAreClampedInTheFormats)
{
    // Precisions from the profile do not pass through the caller's hands, so the limits of 0 and
    // 15 must hold on this path too.
    WriteIni(L"PARAMETERS", L"LINEARPRECISION", L"2147483647");
    WriteIni(L"PARAMETERS", L"ANGULARRECISION", L"-7");
    CLibSettings s;
    s.LoadDefaults();
    EXPECT_EQ(s.m_strLinearFormat, L"%.15f m");
    EXPECT_EQ(s.m_strAngularFormat, L"%.0f \u00B0");
}

// The exported functions work on the one settings object; each test puts back
// what it changed.
class LibSettingsExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_units = Zeichna::g_LibSettings.m_nUnitSystem;
        m_velocity = Zeichna::g_LibSettings.m_nVelocityUnit;
        m_bits = Zeichna::g_LibSettings.m_nDefaultSettings;
        m_format = Zeichna::g_LibSettings.m_strLinearFormat;
    }
    // Only these four members are put back here. A change to another member outlives the test
    // unless the test restores it itself, as the accessor test does with the bold width.
    void TearDown() override
    {
        Zeichna::g_LibSettings.m_nUnitSystem = m_units;
        Zeichna::g_LibSettings.m_nVelocityUnit = m_velocity;
        Zeichna::g_LibSettings.m_nDefaultSettings = m_bits;
        Zeichna::g_LibSettings.m_strLinearFormat = m_format;
    }
    int m_units = 0, m_velocity = 0;
    uint32_t m_bits = 0;
    std::wstring m_format;
};

TEST_F(LibSettingsExports, SwitchingUnitsKeepsToMetricOrImperial)
{
    auto& g = Zeichna::g_LibSettings;
    g.m_nUnitSystem = 1;
    g.m_nLinearPrecision = 3;
    // A system of 5 is taken as metric. This differs from the 1 set above, so the linear format is
    // rebuilt with "m"; the velocity unit is stored as given.
    DXFSwitchToUnits(5, 3);
    EXPECT_EQ(g.m_nUnitSystem, 0);
    EXPECT_EQ(g.m_nVelocityUnit, 3);
    EXPECT_EQ(g.m_strLinearFormat, L"%.3f m");

    DXFSwitchToUnits(1, 0);
    EXPECT_EQ(g.m_strLinearFormat, L"%.3f ft");
    g.m_strLinearFormat = L"untouched";
    // The unit system stays 1, so the format is not rebuilt, while the velocity unit is still
    // taken over, even a number like 7.
    DXFSwitchToUnits(1, 7);
    EXPECT_EQ(g.m_strLinearFormat, L"untouched");
    EXPECT_EQ(g.m_nVelocityUnit, 7);
}

TEST_F(LibSettingsExports, DefaultBitsTakeTheBitNumberModulo32)
{
    Zeichna::g_LibSettings.m_nDefaultSettings = 1;
    // 33 modulo 32 is bit 1, so the value 1 becomes 1 + 2 = 3.
    SetDXFDefaultSetting(33, 1);
    EXPECT_EQ(Zeichna::g_LibSettings.m_nDefaultSettings, 3u);
    EXPECT_EQ(GetDXFDefaultSetting(1), 1);
    EXPECT_EQ(GetDXFDefaultSetting(2), 0);
    SetDXFDefaultSetting(32, 0);
    EXPECT_EQ(GetDXFDefaultSetting(0), 0);
    // -1 counts as bit 31. The member function below follows the same rule, since 63 modulo 32 is
    // 31 as well.
    SetDXFDefaultSetting(-1, 1);
    EXPECT_EQ(GetDXFDefaultSetting(31), 1);
    EXPECT_EQ(Zeichna::g_LibSettings.GetDefaultFlag(63), 1);
}

TEST_F(LibSettingsExports, AccessorsReachTheMembers)
{
    auto& g = Zeichna::g_LibSettings;
    const float bold = g.m_fBoldWidth;
    SetBoldWidth(0.5f);
    EXPECT_EQ(GetBoldWidth(), 0.5f);
    SetBoldWidth(bold);

    SetChangeSelMode(-2);
    EXPECT_EQ(GetChangeSelMode(), -2);
    SetChangeSelMode(0);

    DxfSetActTime(12.5f);
    EXPECT_EQ(g.m_fActTime, 12.5f);
    DxfSetActTime(0);

    DXFSetProjectFilename(L"/tmp/a.prj");
    EXPECT_EQ(g.m_strProjectFile, L"/tmp/a.prj");
    DXFSetProjectFilename(L"");

    const COLORREF grip = g.m_crUnselectedGripColor;
    Zeichna::SetUnselectedGripColor(Rgb(1, 2, 3));
    EXPECT_EQ(Zeichna::GetUnselectedGripColor(), Rgb(1, 2, 3));
    // The exported getter and the one in the namespace must read the same member.
    EXPECT_EQ(ZeichnaGetUnselectedGripColor(), Rgb(1, 2, 3));
    Zeichna::SetUnselectedGripColor(grip);
    Zeichna::SetSelectedGripColor(Rgb(4, 5, 6));
    EXPECT_EQ(Zeichna::GetSelectedGripColor(), Rgb(4, 5, 6));
    Zeichna::SetHighlightColor(Rgb(7, 8, 9));
    EXPECT_EQ(Zeichna::GetHighlightColor(), Rgb(7, 8, 9));
    Zeichna::SetObjectSnapMarkerColor(Rgb(10, 11, 12));
    EXPECT_EQ(Zeichna::GetObjectSnapMarkerColor(), Rgb(10, 11, 12));
}

TEST(LibSettingsScratch, BufferGrowsByWhatIsInUse)
{
    CLibSettings s;
    // The 99 is there to show that the call sets the count to 0 even when it has no buffer to
    // return.
    size_t count = 99;
    EXPECT_EQ(s.GetScratchUsed8(&count), nullptr);
    EXPECT_EQ(count, 0u);

    // A point takes two floats here, 8 bytes, so ten points are 80 bytes. The second argument
    // decides whether the buffer is reused from its start or the points are added behind those in
    // use.
    float* first = s.GetScratchPoints8(10, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.GetScratchUsed8(&count), first);
    EXPECT_EQ(count, 10u);
    first[19] = 4.5f; // the last float of the 80 bytes

    // 80 bytes in use and 160 asked for: a block of 240, the old bytes moved.
    float* second = s.GetScratchPoints8(20, false);
    // Growing may move the block, so the start is fetched again; pointers handed out earlier must
    // not be used after a call that can grow it.
    float* start = s.GetScratchUsed8(&count);
    EXPECT_EQ(reinterpret_cast<char*>(second) - reinterpret_cast<char*>(start), 80);
    EXPECT_EQ(count, 30u);
    EXPECT_EQ(start[19], 4.5f);
    second[39] = 1.0f;

    // After a reset the 240 bytes are reused: 20 points of 12 bytes fit exactly.
    EXPECT_EQ(s.GetScratchPoints(20, true), start);
    // Asking for no points returns the current end, 240 bytes or 60 floats behind the start,
    // without growing.
    EXPECT_EQ(s.GetScratchPoints(0, false), start + 60);
    s.GetScratchUsed8(&count);
    // The count is in units of 8 bytes even when the points took 12 each: 240 / 8 is 30.
    EXPECT_EQ(count, 30u);

    // One more point than fits grows the block again.
    s.GetScratchPoints(1, true);
    // 12 bytes are in use and 240 more are wanted, which exceeds the 240 available. The new points
    // follow the one already there, at offset 12.
    float* grown = s.GetScratchPoints(20, false);
    EXPECT_EQ(reinterpret_cast<char*>(grown) - reinterpret_cast<char*>(s.GetScratchUsed8(&count)), 12);
    // 252 / 8 is a whole-number division: the result is 31 and the last 4 bytes are not counted.
    EXPECT_EQ(count, 252u / 8);
}

TEST_F(LibSettingsTest, StringsAndHelpComeThroughTheLanguageFile)
{
    CLibSettings s;
    std::wstring text = L"kept";
    EXPECT_EQ(s.LoadStringId(12, nullptr), 0);

    std::vector<std::wstring> opened;
    // Each call is recorded as one text of path, command and data, so ShowHelp with 5 and 8 ends
    // in "|8|5".
    Zeichna::SetHelpHandler([&](void*, const std::wstring& path, unsigned command, uintptr_t data) {
        opened.push_back(path + L"|" + std::to_wstring(command) + L"|" + std::to_wstring(data));
    });
    const std::wstring folder = s.GetLibraryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), L'/');
    EXPECT_EQ(folder.back(), L'/');

    // No language file is set yet, so the help file with the "e" in its name is opened.
    s.ShowHelp(nullptr, 5, 8);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder + L"Help/zeichna32e.hlp|8|5");

    const auto langDir = m_dir / "lang";
    std::filesystem::create_directories(langDir);
    {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // complete and closed before the handler reads it.
        std::ofstream(langDir / "Ger64.lng") << "12\tHallo\n13\t" << std::string(300, 'z') << "\n";
    }
    {
        // The settings object is never given this handler; it reaches the language file through
        // state the two share. The name set below ends in .dll, while the file that serves it is
        // the .lng one.
        KZVLib::KZVResourceHandler handler;
        handler.SetLangDir(langDir.wstring() + L"/");
        ASSERT_EQ(handler.SetLangFile(L"Ger64.dll"), 1);

        // The result is the length of the text, 5 for "Hallo". An unknown id gives 0 and empties
        // the string instead of leaving the old text in it.
        EXPECT_EQ(s.LoadStringId(12, &text), 5);
        EXPECT_EQ(text, L"Hallo");
        EXPECT_EQ(s.GetString(13), std::wstring(255, L'z'));
        EXPECT_EQ(s.LoadStringId(999999, &text), 0);
        EXPECT_EQ(text, L"");

        s.ShowHelp(nullptr, 7, 8);
        // The language file is still set, yet command 1 opens the "e" help file; with command 8
        // the other one was used.
        s.ShowHelp(nullptr, 7, 1);
        ASSERT_EQ(opened.size(), 3u);
        EXPECT_EQ(opened[1], folder + L"Help/zeichna32.hlp|8|7");
        EXPECT_EQ(opened[2], folder + L"Help/zeichna32e.hlp|1|7");
    }
    Zeichna::SetHelpHandler(nullptr);
    // Without a handler the call does nothing, so the number of recorded calls stays at three.
    s.ShowHelp(nullptr, 0, 8);
    EXPECT_EQ(opened.size(), 3u);
}

} // namespace
