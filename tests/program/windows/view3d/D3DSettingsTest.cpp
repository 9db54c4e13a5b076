/*
 * Checks that device settings go to and come from the DIRECTX9 section of the application profile,
 * and that format and multisample codes get their names. SETTINGSVALID decides whether Load takes
 * the stored values. The fixture makes its own profile the application's for the length of a test.
 */
#include "platform/fw/Profile.h"
#include "program/windows/view3d/D3DSettings.h"

#include <gtest/gtest.h>

namespace {

class DeviceSettings : public ::testing::Test {
protected:
    DeviceSettings() { fw::SetAppProfile(&m_profile); }
    ~DeviceSettings() override { fw::SetAppProfile(nullptr); }

    fw::Profile m_profile;
};

TEST_F(DeviceSettings, LoadTakesTheProfileOnlyOnceSettingsWereSaved)
{
    // 9 differs from each default checked below, so a value taken without the flag would show.
    for (const wchar_t* key :
         {L"ADAPTER", L"MULTISAMPLETYPE", L"MULTISAMPLEQUALITY", L"DEPTHSTENCILFORMAT", L"BACKBUFFERFORMAT"})
        m_profile.WriteInt(L"DIRECTX9", key, 9);
    D3DSettings s;
    s.Load();
    EXPECT_EQ(s.m_nAdapter, 0);
    EXPECT_EQ(s.m_BackBufferFormat, 0);
    EXPECT_EQ(s.m_DepthStencilFormat, 77);
    EXPECT_EQ(s.m_MultiSampleType, 0);

    // Saved once: every key, a missing one as 0.
    m_profile.WriteInt(L"DIRECTX9", L"SETTINGSVALID", 1);
    // The missing key must replace the earlier 77 with 0, not leave it standing.
    m_profile.DeleteKey(L"DIRECTX9", L"DEPTHSTENCILFORMAT");
    s.Load();
    EXPECT_EQ(s.m_nAdapter, 9);
    EXPECT_EQ(s.m_BackBufferFormat, 9);
    EXPECT_EQ(s.m_DepthStencilFormat, 0);
    EXPECT_EQ(s.m_nMultiSampleQuality, 9);

    D3DSettings saved;
    saved.m_BackBufferFormat = 22;
    saved.m_DepthStencilFormat = 80;
    saved.m_MultiSampleType = 4;
    saved.m_nMultiSampleQuality = 2;
    // An empty profile makes sure that what is read back came from Save.
    fw::Profile fresh;
    fw::SetAppProfile(&fresh);
    saved.Save();
    EXPECT_EQ(fresh.GetInt(L"DIRECTX9", L"SETTINGSVALID", 0), 1);
    D3DSettings read;
    read.Load();
    EXPECT_EQ(read.m_BackBufferFormat, 22);
    EXPECT_EQ(read.m_DepthStencilFormat, 80);
    EXPECT_EQ(read.m_MultiSampleType, 4);
    EXPECT_EQ(read.m_nMultiSampleQuality, 2);
    // The local profile dies at the end of this body, before the fixture clears the pointer, so
    // the fixture's own goes back first.
    fw::SetAppProfile(&m_profile);
}

TEST(DeviceSettingNames, FormatsAndMultisampleTypes)
{
    // The large codes hold four characters, lowest byte first: 0x31545844 is 44 58 54 31, or D, X,
    // T, 1.
    const struct {
        uint32_t code;
        const wchar_t* name;
    } formats[] = {{0, L"UNKNOWN"},  {28, L"A8"},           {42, L"Unknown format"}, {75, L"D24S8"},
                   {117, L"CxV8U8"}, {0x31545844, L"DXT1"}, {0x59565955, L"UYVY"},   {118, L"Unknown format"}};
    for (const auto& f : formats) EXPECT_EQ(FormatName(f.code), f.name) << f.code;
    const struct {
        uint32_t type;
        const wchar_t* name;
    } types[] = {{0, L"NONE"},      {1, L"NONMASKABLE"}, {2, L"2_SAMPLES"},
                 {5, L"5_SAMPLES"}, {16, L"16_SAMPLES"}, {17, L"Unknown Multisample Type"}};
    for (const auto& t : types) EXPECT_EQ(MultiSampleTypeName(t.type), t.name) << t.type;
}

} // namespace
