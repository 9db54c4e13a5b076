#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "rastex/BayerFrame.h"
#include "rastex/Filters.h"
#include "tests/rastex/DibBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace rastex_test;

namespace {

constexpr size_t kFrame = 196608;
constexpr size_t kRow = 1536;

// Every test gets an empty settings folder, so "rastex32.ini" starts fresh.
class BayerFrameTest : public ::testing::Test {
protected:
    // A frame file of the bytes; the samples as they lie in the file.
    std::wstring Frame(const std::string& bytes)
    {
        m_folder.Write("frame.bay", bytes);
        return m_folder.Wide("frame.bay");
    }

    fw::Profile Settings() const { return fw::Profile(m_dir / "rastex32.ini"); }

    void SetWhites(int red, int green, int blue)
    {
        fw::Profile p(m_dir / "rastex32.ini");
        p.WriteInt(L"PARAMETERS", L"R_WHITE", red);
        p.WriteInt(L"PARAMETERS", L"G_WHITE", green);
        p.WriteInt(L"PARAMETERS", L"B_WHITE", blue);
    }

    // Blue, green, red of the pixel at column x, row y from the top.
    static std::string Pixel(HDIB dib, int x, int y)
    {
        return BytesOf(dib).substr(40 + kRow * size_t(383 - y) + 3 * size_t(x), 3);
    }

    fw::ScopedRecordingMessages m_messages;
    test_support::TempFolder m_folder;
    std::filesystem::path m_dir = m_folder / "config";
    test_support::ScopedEnv m_configDir{"COLVEX_CONFIG_DIR", m_dir.c_str()};
};

// Green samples g, red r, blue b, block by block.
std::string Pattern(int g, int r, int b)
{
    std::string bytes;
    for (size_t k = 0; k < kFrame / 4; ++k) bytes += Bytes({g, r, b, g});
    return bytes;
}

TEST_F(BayerFrameTest, AUniformFrameTakesTheWhiteValuesAndTheSettingsAreWrittenBack)
{
    Dib dib(ReadBAY(Frame(std::string(kFrame, '\x80')).c_str(), 1.0f, 0, 0));
    ASSERT_NE(dib, nullptr);
    const std::string bytes = BytesOf(dib.get());
    ASSERT_EQ(bytes.size(), 40 + kFrame * 3);
    EXPECT_EQ(bytes.substr(0, 40), InfoHeader(512, 384, 24, 0, 0, 589824));
    std::string pixels;
    for (size_t i = 0; i < kFrame; ++i) pixels += Bytes({255, 196, 137});
    EXPECT_TRUE(bytes.substr(40) == pixels);

    const fw::Profile settings = Settings();
    const std::pair<const wchar_t*, int> keys[] = {
        {L"R_WHITE", 237}, {L"G_WHITE", 166}, {L"B_WHITE", 100}, {L"UPPERLIMIT", 230}, {L"LOWERLIMIT", 15}};
    for (const auto& [key, value] : keys)
        EXPECT_EQ(settings.GetString(L"PARAMETERS", key, L"-"), std::to_wstring(value)) << key;
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(BayerFrameTest, EveryPassFillsTheChannelsItLacks)
{
    SetWhites(255, 255, 255);
    std::string bytes = Pattern(100, 200, 50);
    Dib even(ReadBAY(Frame(bytes).c_str(), 1.0f, 0, 0));
    ASSERT_NE(even, nullptr);
    std::string pixels;
    for (size_t i = 0; i < kFrame; ++i) pixels += Bytes({50, 100, 200});
    EXPECT_TRUE(BytesOf(even.get()).substr(40) == pixels);

    // The red sample at (5, 4), in block (4, 4), is 0: its neighbours share it.
    bytes[4 * (2 * 256 + 2) + 1] = 0;
    Dib dip(ReadBAY(Frame(bytes).c_str(), 1.0f, 0, 0));
    EXPECT_EQ(Pixel(dip.get(), 5, 4), Bytes({50, 100, 0}));
    EXPECT_EQ(Pixel(dip.get(), 4, 4), Bytes({50, 100, 100}));
    EXPECT_EQ(Pixel(dip.get(), 5, 5), Bytes({50, 100, 100}));
    EXPECT_EQ(Pixel(dip.get(), 4, 5), Bytes({50, 100, 150}));
    EXPECT_EQ(Pixel(dip.get(), 6, 5), Bytes({50, 100, 150}));
    EXPECT_EQ(Pixel(dip.get(), 3, 4), Bytes({50, 100, 200}));
}

TEST_F(BayerFrameTest, RawViewMarksSamplesBeyondTheLimits)
{
    std::string bytes(kFrame, '\x80');
    bytes[0] = char(231); // green of the top-left pixel
    bytes[1] = char(14);  // red of (1, 0)
    bytes[2] = char(230); // blue of (0, 1)
    bytes[3] = char(15);  // green of (1, 1)
    Dib dib(ReadBAY(Frame(bytes).c_str(), 1.0f, 0, 1));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(Pixel(dib.get(), 0, 0), Bytes({0, 0, 255}));
    EXPECT_EQ(Pixel(dib.get(), 1, 0), Bytes({255, 0, 0}));
    EXPECT_EQ(Pixel(dib.get(), 0, 1), Bytes({230, 230, 230}));
    EXPECT_EQ(Pixel(dib.get(), 1, 1), Bytes({15, 15, 15}));
    EXPECT_EQ(Pixel(dib.get(), 2, 0), Bytes({128, 128, 128}));
    EXPECT_EQ(Pixel(dib.get(), 511, 383), Bytes({128, 128, 128}));
    // The top-left pixel is the first of the last row in memory.
    EXPECT_EQ(BytesOf(dib.get()).substr(40 + kRow * 383, 3), Bytes({0, 0, 255}));
}

TEST_F(BayerFrameTest, SettingsAndGammaAreKeptInRange)
{
    fw::Profile(m_dir / "rastex32.ini").WriteInt(L"PARAMETERS", L"R_WHITE", 0);
    const std::wstring path = Frame(std::string(kFrame, '\x80'));
    Dib dib(ReadBAY(path.c_str(), 1.0f, 0, 0));
    EXPECT_EQ(Pixel(dib.get(), 7, 9), Bytes({255, 196, 255}));
    EXPECT_EQ(Settings().GetString(L"PARAMETERS", L"R_WHITE", L"-"), L"1");

    // Gamma 0 works as 0.01: mid-grey goes to black, full white stays.
    SetWhites(255, 255, 255);
    Dib dark(ReadBAY(path.c_str(), 0.0f, 0, 0));
    EXPECT_EQ(Pixel(dark.get(), 7, 9), Bytes({0, 0, 0}));
    EXPECT_TRUE(BytesOf(dark.get()) == BytesOf(Dib(ReadBAY(path.c_str(), 0.01f, 0, 0)).get()));
    Dib white(ReadBAY(Frame(std::string(kFrame, '\xFF')).c_str(), 0.0f, 0, 0));
    EXPECT_EQ(Pixel(white.get(), 7, 9), Bytes({255, 255, 255}));
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(BayerFrameTest, SharpeningKeepsFlatAreasAndLightensTheBorder)
{
    SetWhites(255, 255, 255);
    Dib dib(ReadBAY(Frame(std::string(kFrame, '\x80')).c_str(), 1.0f, 1, 0));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(Pixel(dib.get(), 100, 100), Bytes({128, 128, 128}));
    // At a corner only three of the eight negative weights fall inside:
    // 128 x (1.96 - 0.14 - 0.14 - 0.1) = 202.24.
    EXPECT_EQ(Pixel(dib.get(), 0, 383), Bytes({202, 202, 202}));

    // The same as the filter run on the unsharpened frame.
    std::string bytes(kFrame, '\0');
    for (size_t i = 0; i < kFrame; ++i) bytes[i] = char(i * 37 % 251);
    const std::wstring path = Frame(bytes);
    Dib plain(ReadBAY(path.c_str(), 1.0f, 0, 0));
    Dib filtered(ApplyFilter(plain.get(), 1.0f, rastex::kSharpenKernel, 0));
    EXPECT_TRUE(BytesOf(Dib(ReadBAY(path.c_str(), 1.0f, 1, 0)).get()) == BytesOf(filtered.get()));
}

TEST_F(BayerFrameTest, FailuresWarnAndShortFilesLeaveTheRestBlack)
{
    const std::wstring missing = m_folder.Wide("missing.bay");
    EXPECT_EQ(ReadBAY(nullptr, 1.0f, 0, 0), nullptr);
    EXPECT_EQ(ReadBAY(missing.c_str(), 1.0f, 0, 0), nullptr);
    EXPECT_EQ(rastex::ReadBAYInfo(-1), nullptr);
    ASSERT_EQ(m_messages.service.shown.size(), 3u);
    EXPECT_EQ(m_messages.service.shown[0].text, L"ReadBAY: No filename!");
    EXPECT_EQ(m_messages.service.shown[1].text, L"ReadDIB: Error in opening of file!");
    EXPECT_EQ(m_messages.service.shown[2].text, L"ReadBAYInfo: No valid filehandle!");
    EXPECT_EQ(m_messages.service.shown[0].caption, L"Info");
    // The settings are read and written before the path is looked at.
    EXPECT_EQ(Settings().GetString(L"PARAMETERS", L"LOWERLIMIT", L"-"), L"15");

    // 250 blocks of the top two rows: the rest stays 0.
    SetWhites(255, 255, 255);
    const std::wstring path = Frame(std::string(1000, '\x80'));
    for (const int raw : {0, 1}) {
        SCOPED_TRACE(raw);
        Dib dib(ReadBAY(path.c_str(), 1.0f, 0, raw));
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(Pixel(dib.get(), 10, 0), Bytes({128, 128, 128}));
        EXPECT_EQ(Pixel(dib.get(), 10, 5), Bytes({0, 0, 0}));
        EXPECT_EQ(Pixel(dib.get(), 200, 300), Bytes({0, 0, 0}));
    }
    EXPECT_EQ(m_messages.service.shown.size(), 3u);
}

} // namespace
