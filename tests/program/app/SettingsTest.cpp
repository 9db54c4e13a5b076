/*
 * Checks how settings objects travel to and from the profile. Objects derived from CRegistryIO
 * enter the current registry list when they are constructed and leave it when destroyed, and
 * LoadAll calls their Load in that order. The program settings are loaded and saved directly, with
 * defaults for absent keys. The refresh parameters also drive the drawing: a change of one mode
 * bit rebuilds the vehicle bodies.
 */
#include "program/core/ProgramSettings.h"
#include "program/core/RefreshParams.h"
#include "program/core/RegistryIO.h"

#include "AppTestSupport.h"
#include "program/core/ProgramState.h"
#include "zeichna/document/DxfDraw.h"

#include <string>
#include <vector>

namespace {

using Settings = AppTest;

std::vector<std::string> g_loadOrder;

// Only records its name on Load. It never registers itself by a visible call; the base class does
// that on construction.
class Named : public CRegistryIO {
public:
    explicit Named(std::string name) : m_name(std::move(name)) {}
    void Load() override { g_loadOrder.push_back(m_name); }

private:
    std::string m_name;
};

TEST_F(Settings, RegistryLoadsInRegistrationOrderAndForgetsTheDestroyed)
{
    CRegistryIOList registry;
    EXPECT_EQ(g_pRegistryIOList, &registry);
    g_loadOrder.clear();
    // Held by pointer so that it can be destroyed in mid-test, while the registry and b live on.
    auto a = std::make_unique<Named>("A");
    Named b("B");
    registry.LoadAll();
    EXPECT_EQ(g_loadOrder, (std::vector<std::string>{"A", "B"}));

    a.reset();
    ASSERT_EQ(registry.Count(), 1u);
    EXPECT_EQ(registry.At(0), &b);
    // Construction registers it, the first Remove takes it off, and the second must find nothing
    // and leave b alone.
    Named stranger("C");
    registry.Remove(&stranger);
    registry.Remove(&stranger); // not registered any more: nothing happens
    EXPECT_EQ(registry.Count(), 1u);

    g_loadOrder.clear();
    registry.LoadAll();
    EXPECT_EQ(g_loadOrder, (std::vector<std::string>{"B"}));
}

TEST_F(Settings, RegistryWithdrawsWhenDestroyed)
{
    {
        CRegistryIOList registry;
    }
    EXPECT_EQ(g_pRegistryIOList, nullptr);
    Named loose("loose"); // made without a registry: stays unregistered, no crash
}

TEST_F(Settings, ProgramSettingsLoadDefaultsAndSaveOnlyTheirKeys)
{
    CProgramSettings settings;
    // The lowest byte is 255 and the next two are 80 each, which gives 0x5050FF.
    EXPECT_EQ(settings.m_Color, 255u | 80u << 8 | 80u << 16);
    EXPECT_EQ(settings.m_bAutoUpdateProjPath, 0);

    settings.Load();
    for (int32_t v : {settings.m_bAutoUpdateProjPath, settings.m_bAutoUpdateAnimPath, settings.m_bAutoUpdateBmpPath,
                      settings.m_bAutoUpdateDxfPath, settings.m_bBackwardSimKinematic, settings.m_bAutGenVehOutline})
        EXPECT_EQ(v, 1);
    EXPECT_EQ(settings.m_bExplodeBlocks, 0);
    EXPECT_EQ(settings.m_bABS, 0);
    EXPECT_FALSE(settings.m_bSaveBmpInPro);
    EXPECT_FALSE(profile.HasKey(L"DIRECTORIES", L"AUTOUPDATE_PROJPATH")); // not written back

    // Values other than 0 and 1 show what is converted: 5 is loaded into a bool and saved as 1.
    profile.WriteInt(L"PARAMETERS", L"SAVEBMPINPRO", 5);
    profile.WriteInt(L"PARAMETERS", L"BACKWARDSSIMKINEMATIC", 7);
    profile.WriteInt(L"PARAMETERS", L"ABS", 1);
    settings.Load();
    EXPECT_TRUE(settings.m_bSaveBmpInPro);
    EXPECT_EQ(settings.m_bABS, 1);

    settings.m_bBackwardSimKinematic = 0;
    settings.m_bABS = 0;
    settings.m_bExplodeBlocks = 1;
    g_strVehicleDBDir = L"/DATA/VEH";
    settings.Save();
    // Save writes the bool, but the 7 and the ABS value of 1 survive although both members were
    // set to 0: those two keys are read and not written.
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"SAVEBMPINPRO", 0), 1);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"BACKWARDSSIMKINEMATIC", 0), 7);
    EXPECT_EQ(profile.GetInt(L"PARAMETERS", L"ABS", 0), 1);
    EXPECT_EQ(profile.GetInt(L"DXFIMPORT", L"EXPLODEBLOCKS", 0), 1);
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"TESKER", L""), L"/DATA/VEH");
    EXPECT_EQ(profile.GetInt(L"DIRECTORIES", L"AUTOUPDATE_DXFPATH", 0), 1);
    // The directory is a global, so it is emptied to keep it from reaching later tests.
    g_strVehicleDBDir.clear();
}

// Bits 0 and 31 give 0x80000001. The indexes 32 and -1 must be refused before any shift, because
// shifting a 32-bit value by such an amount is undefined in C++.
TEST_F(Settings, RememberedAnswersUseBitsZeroToThirtyOne)
{
    CProgramSettings settings;
    settings.SetFlag(0, true);
    settings.SetFlag(31, true);
    settings.SetFlag(32, true);
    settings.SetFlag(-1, true);
    EXPECT_EQ(settings.m_RememberedAnswers, 0x80000001u);
    EXPECT_EQ(settings.GetFlag(31), 1);
    EXPECT_EQ(settings.GetFlag(32), 0);
    EXPECT_EQ(settings.GetFlag(-1), 0);
    settings.SetFlag(31, false);
    EXPECT_EQ(settings.m_RememberedAnswers, 1u);
}

TEST_F(Settings, GetProgramSettingsGivesOneObject)
{
    EXPECT_EQ(GetProgramSettings(), GetProgramSettings());
}

TEST_F(Settings, RefreshModeRebuildsBodiesOnlyWhenBitThirtyChanges)
{
    CRegistryIOList registry;
    CRefreshParams refresh;
    EXPECT_EQ(g_pRefreshParams, &refresh);
    EXPECT_EQ(refresh.m_GridColor, 215u | 225u << 8 | 238u << 16);

    // A car whose plan-view body shows which style it was last built in:
    // the flat outline has two entities, the faceted body many more.
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.m_dLength = 4.5;
    car.m_dWidth = 1.8;
    car.m_dHeight = 1.5;
    car.InitVehicleShape_(false);
    // Fetches the drawing through the car on each call, so the count stays right even if a rebuild
    // replaces the object.
    auto planEntities = [&] { return car.m_pDxfCar->GetNumEntities(); };

    refresh.SetRefreshMode(0x20);
    refresh.SetRefreshMode(0x20);
    EXPECT_EQ(refresh.m_RefreshMode, 0x20u);
    EXPECT_EQ(planEntities(), 0u);

    // 0x40000020 is bit 30 plus the 0x20 set before, so only bit 30 changes and the faceted body
    // is built.
    refresh.SetRefreshMode(0x40000020);
    EXPECT_EQ(g_bDefaultBodyStyle, 0);
    EXPECT_EQ(planEntities(), 63u);
    // Emptying the drawing by hand turns it into a detector: setting the same mode again leaves it
    // at 0, so no rebuild took place.
    car.m_pDxfCar->ClearAll();
    refresh.SetRefreshMode(0x40000020);
    EXPECT_EQ(planEntities(), 0u);
    refresh.SetRefreshMode(0x20);
    EXPECT_EQ(g_bDefaultBodyStyle, 1);
    EXPECT_EQ(planEntities(), 2u);
}

TEST_F(Settings, RefreshParamsDiagramKeys)
{
    CRegistryIOList registry;
    CRefreshParams refresh;
    registry.LoadAll();
    EXPECT_EQ(refresh.m_DiaXAxis, 1);
    EXPECT_EQ(refresh.m_bDrawSeqLines, 1);
    EXPECT_EQ(refresh.m_nDiaFontSize, 14);
    EXPECT_EQ(refresh.m_bRightHandDrivenCars, 0);

    refresh.m_nDiaFontSize = 9;
    refresh.m_bRightHandDrivenCars = 1;
    refresh.Save();
    EXPECT_EQ(profile.GetInt(L"DIAGRAMS", L"FONTSIZE", 0), 9);
    // Resetting the member shows that the 1 returned next comes from the saved profile.
    refresh.m_bRightHandDrivenCars = 0;
    EXPECT_EQ(refresh.LoadRightHandDrive(), 1);
}

} // namespace
