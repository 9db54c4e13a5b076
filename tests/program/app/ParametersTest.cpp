/*
 * Checks how LoadParameters turns the texts of the profile into program globals, vehicle colours
 * and refresh settings, and what SaveParameters writes back. The tests put keys into the profile,
 * load, and compare the globals; a missing or unusable text has to end in a default or a limit.
 * Saving depends on g_nCars: slot colours and program settings are written only when there are no
 * vehicles. Saving takes its values from the same globals, so the tests load first. The last test
 * follows the vehicle database folder from its stored text to a real folder on disk.
 */
#include "program/app/Parameters.h"

#include "AppTestSupport.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/RegistryIO.h"
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <array>
#include <filesystem>

namespace {

// LoadParameters takes no arguments, yet its refresh settings arrive in the member refresh, so
// that object has to exist before the call. registry is declared first and therefore outlives it.
class Parameters : public AppTest {
protected:
    void Set(const wchar_t* key, const wchar_t* text) { profile.WriteString(L"PARAMETERS", key, text); }

    CRegistryIOList registry;
    CRefreshParams refresh;
};

// Red sits in the lowest byte, so pure blue is 0xFF0000 and not 0x0000FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

TEST_F(Parameters, DefaultsWithoutAnyKey)
{
    LoadParameters();
    EXPECT_EQ(g_Cars[0].m_Colors[0], Rgb(255, 0, 0));
    EXPECT_EQ(g_Cars[0].m_Colors[4], Rgb(255, 0, 0));
    // The expected colour at index 1 is half the one at index 0, rounded up: 255 gives 128 here,
    // and for vehicle 31 the 128 gives 64.
    EXPECT_EQ(g_Cars[0].m_Colors[1], Rgb(128, 0, 0));
    EXPECT_EQ(g_Cars[0].m_Colors[2], 0u);
    EXPECT_EQ(g_Cars[0].m_BodyColors[0], 0xC0C0C0u);
    EXPECT_EQ(g_Cars[0].m_BodyColors[1], 0xC0C0C0u);
    EXPECT_EQ(g_Cars[12].m_Colors[0], 0xFF0000u); // row 1: "  0   0 255"
    EXPECT_EQ(g_Cars[22].m_Colors[0], Rgb(255, 255, 128));
    EXPECT_EQ(g_Cars[23].m_Colors[0], Rgb(0, 0, 255));
    EXPECT_EQ(g_Cars[31].m_Colors[0], Rgb(128, 255, 0));
    EXPECT_EQ(g_Cars[31].m_Colors[1], Rgb(64, 128, 0));

    EXPECT_EQ(g_strVehicleDBDir, L"C:\\");
    EXPECT_EQ(g_dDefMue, 0.8);
    EXPECT_EQ(g_dBmpZoom, 1.0);
    EXPECT_EQ(g_nAutoSaveInter, 1);
    EXPECT_EQ(refresh.m_RefreshMode, 4216u);
    EXPECT_EQ(refresh.m_nWhen2Save, 8);
    EXPECT_EQ(refresh.m_bRefreshOnMouseMove, 1);
    EXPECT_EQ(g_dDefReakt, 1.0);
    EXPECT_EQ(g_dDefSchwellen, 0.2);
    EXPECT_EQ(g_bClipCol, 1);
    EXPECT_EQ(g_dPenetrationDepth, 0.045);
    EXPECT_EQ(g_dIntegrStep, 0.005);
    EXPECT_EQ(g_TMax, 5.0);
    EXPECT_EQ(g_SaveInter, 4);
    EXPECT_EQ(refresh.m_dTIncr, 0.5);
    EXPECT_EQ(refresh.m_dSIncr, 2.0);
}

// Each case stores a single text, loads, and compares one value exactly. The target points at a
// global or at a member of refresh, so it is read after the load.
TEST_F(Parameters, BoundsOfTheReadValues)
{
    struct Case {
        const wchar_t* key;
        const wchar_t* text;
        const double* target;
        double expected;
    };
    // Two policies meet here. DEFMUE, BMPZOOM, DEFREAKT and DEFSCHWELLEN fall back to their
    // default when out of range (2.5 gives 0.8), whereas EINDRINGEN, INTEGRSTEP and TMAX are moved
    // to the nearest limit (25 gives 20). EINDRINGEN is also rounded to thousandths, 0.0126
    // becoming 0.013. A text without a number reads as 0, which DEFMUE accepts; infinity ends at
    // the upper limit, but not-a-number has no nearest limit.
    const Case cases[] = {
        {L"DEFMUE", L"2.5", &g_dDefMue, 0.8},
        {L"DEFMUE", L"2.0", &g_dDefMue, 2.0},
        {L"DEFMUE", L"abc", &g_dDefMue, 0.0},
        {L"BMPZOOM", L"0", &g_dBmpZoom, 1.0},
        {L"BMPZOOM", L"20", &g_dBmpZoom, 20.0},
        {L"DEFREAKT", L"5.5", &g_dDefReakt, 1.0},
        {L"DEFSCHWELLEN", L"-0.1", &g_dDefSchwellen, 0.2},
        {L"EINDRINGEN", L"0.0444", &g_dPenetrationDepth, 0.044},
        {L"EINDRINGEN", L"0.0126", &g_dPenetrationDepth, 0.013},
        {L"EINDRINGEN", L"0.1", &g_dPenetrationDepth, 0.075},
        {L"EINDRINGEN", L"-0.01", &g_dPenetrationDepth, 0.0},
        {L"INTEGRSTEP", L"0.02", &g_dIntegrStep, 0.015},
        {L"INTEGRSTEP", L"0.001", &g_dIntegrStep, 0.005},
        {L"INTEGRSTEP", L"0.01", &g_dIntegrStep, 0.01},
        {L"TMAX", L"-5", &g_TMax, -1.0},
        {L"TMAX", L"25", &g_TMax, 20.0},
        {L"TMAX", L"7.5", &g_TMax, 7.5},
        // A text read as not-a-number takes the key's default.
        {L"DEFMUE", L"nan", &g_dDefMue, 0.8},
        {L"EINDRINGEN", L"NaN", &g_dPenetrationDepth, 0.045},
        {L"INTEGRSTEP", L"nan", &g_dIntegrStep, 0.005},
        {L"TMAX", L"-nan", &g_TMax, 5.0},
        {L"TINCR", L"nan", &refresh.m_dTIncr, 0.5},
        {L"INTEGRSTEP", L"inf", &g_dIntegrStep, 0.015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(std::wstring(c.key) + L"=" + c.text));
        Set(c.key, c.text);
        LoadParameters();
        EXPECT_EQ(*c.target, c.expected);
        // Removes the key again, so that the next case meets defaults everywhere but in its own
        // key.
        profile.DeleteKey(L"PARAMETERS", c.key);
    }

    // The interval is held within 0 to 6: -3 becomes 0 and 9 becomes 6, with both limits
    // themselves allowed.
    for (auto [stored, expected] : {std::pair{-3, 0}, {0, 0}, {9, 6}, {6, 6}, {3, 3}}) {
        profile.WriteInt(L"PARAMETERS", L"AUTOSAVEINTER", stored);
        LoadParameters();
        EXPECT_EQ(g_nAutoSaveInter, expected) << stored;
    }
}

TEST_F(Parameters, StoredColoursAndMissingParts)
{
    // The keys count vehicles from 1 and g_Cars from 0, so KFZ13 belongs to g_Cars[12].
    profile.WriteString(L"KFZ", L"KFZ13VORD", L"0 0 255");
    profile.WriteString(L"KFZ", L"KFZ1VORD", L"10 20");      // blue keeps the default 0
    profile.WriteString(L"KFZ", L"KFZ2VORD", L"300 0x10 x"); // low byte, base as "%i" reads it
    profile.WriteString(L"KFZ", L"KFZ3STOSS", L"1 2 3");
    LoadParameters();
    EXPECT_EQ(g_Cars[12].m_Colors[0], 0xFF0000u);
    EXPECT_EQ(g_Cars[0].m_Colors[0], Rgb(10, 20, 0));
    // 300 is 256 + 44, so its low byte is 44; 0x10 is 16; "x" is no number, so blue keeps this
    // vehicle's default of 255.
    EXPECT_EQ(g_Cars[1].m_Colors[0], Rgb(44, 16, 255));
    EXPECT_EQ(g_Cars[2].m_Colors[2], Rgb(1, 2, 3));

    uint8_t r = 0, g = 0, b = 0;
    // The front colour stored above, 10 20, plays no part: a missing rear colour takes the front
    // default and not the front setting.
    ASSERT_TRUE(ReadVehicleColorSetting(0, kRearColor, &r, &g, &b)); // rear missing: front default
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 0, 0}));
    ASSERT_TRUE(ReadVehicleColorSetting(0, kFrontColor, &r, &g, &b));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 0}));
    // 7 occurs in neither the stored colour nor the default, so it shows that a call with a null
    // output fails before it writes to the others.
    r = 7;
    EXPECT_FALSE(ReadVehicleColorSetting(0, kFrontColor, &r, nullptr, &b));
    EXPECT_EQ(r, 7);

    WriteVehicleColorSetting(4, kImpactColor, 1, 2, 250);
    EXPECT_EQ(profile.GetString(L"KFZ", L"KFZ5STOSS", L""), L"1 2 250");
}

// With vehicles present, saving leaves out the colours, the database folder and some of the
// parameters, but still writes others such as EINDRINGEN and REFRESHMODE.
TEST_F(Parameters, SaveWithVehiclesWritesNoSlotColoursNorProgramSettings)
{
    LoadParameters();
    g_nCars = 2;
    SaveParameters();
    EXPECT_FALSE(profile.HasKey(L"KFZ", L"KFZ1VORD"));
    EXPECT_FALSE(profile.HasKey(L"DIRECTORIES", L"TESKER"));
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"SAVEBMPINPRO"));
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"EINDRINGEN", L""), L"0.045000");
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"REFRESHMODE", 0), 4216);
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"ENDSIM", -1), 0);
    EXPECT_TRUE(profile.HasKey(L"PARAMETERS", L"LINBRAKELAG"));
    EXPECT_FALSE(profile.HasKey(L"PARAMETERS", L"DEFMUE"));
}

// The counterpart with g_nCars at 0: now the colours of all slots, from KFZ1 to KFZ32, and the
// program settings are written too.
TEST_F(Parameters, SaveWithoutVehiclesRoundTrips)
{
    // A colour other than the default has to come through the load and the save unchanged.
    profile.WriteString(L"KFZ", L"KFZ7HINT", L"1 2 3");
    LoadParameters();
    g_nCars = 0;
    SaveParameters();
    EXPECT_EQ(profile.GetString(L"KFZ", L"KFZ1VORD", L""), L"255 0 0");
    EXPECT_EQ(profile.GetString(L"KFZ", L"KFZ32STOSS", L""), L"0 0 0");
    EXPECT_EQ(profile.GetString(L"KFZ", L"KFZ7HINT", L""), L"1 2 3");
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"TESKER", L""), L"C:\\");
    EXPECT_TRUE(profile.HasKey(L"PARAMETERS", L"SAVEBMPINPRO"));
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"TMAX", L""), L"5.000000");
}

TEST_F(Parameters, VehicleDatabaseFolderIsFoundWithoutRegardToCase)
{
    const test_support::TempFolder folder;
    const std::filesystem::path& base = folder.Path();
    std::filesystem::create_directories(base / "Vehicle Data" / "db");
    profile.WriteString(L"DIRECTORIES", L"TESKER", fw::FromUtf8((base / "Vehicle Data" / "db").string()));
    LoadParameters();
    // Loading turns the folder into upper case, which no longer matches the name on a file system
    // that respects case. ResolveVehicleDBDir therefore has to find the real spelling.
    EXPECT_NE(g_strVehicleDBDir.find(L"VEHICLE DATA/DB"), std::wstring::npos);
    const auto found = ResolveVehicleDBDir();
    ASSERT_TRUE(found);
    // Compares the folders themselves and not their names, so the spelling of the returned path
    // does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(*found, base / "Vehicle Data" / "db"));

    // A drive path of Windows and a folder that does not exist both give an empty result instead
    // of a path that cannot be opened.
    g_strVehicleDBDir = L"C:\\VEHICLES";
    EXPECT_FALSE(ResolveVehicleDBDir());
    g_strVehicleDBDir = L"/NO/SUCH/FOLDER/ANYWHERE";
    EXPECT_FALSE(ResolveVehicleDBDir());
}

} // namespace
