/*
 * Pins the texts built from a version, a free disk space and a memory size, and the lookup of free
 * space for a folder. The formatting functions take their pattern from a language text, so the
 * cases feed them fitting and unfitting patterns and compare the whole result. The last test asks
 * the running system, so it checks only properties and no fixed sizes.
 */
#include "program/windows/frame/AboutInfo.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutInfo, VersionLineFollowsTheVersionText)
{
    EXPECT_EQ(AboutVersionLine(L"Ver. 1.2.3.4", L"Feb 10 2015"), L"Ver. 1.2.3.4a - Feb 10 2015 - 64 Bit R Intel");
}

TEST(AboutInfo, FreeSpaceAboveFourGigabytesIsShownInFull)
{
    // 5 GB and 16 TB in KB: both pass what 32 bits hold.
    EXPECT_EQ(AboutFreeSpaceText(L"%lu KB Frei auf %s", L"", 5242880, L"/home"), L"5242880 KB Frei auf /home");
    EXPECT_EQ(AboutFreeSpaceText(L"%llu KB free on %s", L"", 17179869184ull, L"/"), L"17179869184 KB free on /");
    // The argument is already a count of KB: 8388608 * 1024 = 8589934592, which is 2^33. The ull
    // suffix keeps the product out of int, where it would overflow.
    EXPECT_EQ(AboutMemoryText(L"%lu KB", 8388608ull * 1024), L"8589934592 KB");
}

TEST(AboutInfo, LanguageTextsWithOtherConversionsAreNotUsed)
{
    const struct {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"%lu KB frei auf %s", L"7 KB frei auf /mnt"},
        {L"%lu KB Free on %c:", L"7 KB free on /mnt"}, // a drive letter has no counterpart
        {L"%s KB on %lu", L"7 KB free on /mnt"},
        {L"%lu KB", L"7 KB free on /mnt"},
        {L"%lu %lu %s", L"7 KB free on /mnt"},
        {L"%n%lu %s", L"7 KB free on /mnt"},
        {L"", L"7 KB free on /mnt"},
        {L"100%% %lu on %s", L"100% 7 on /mnt"},
    };
    // A text is used only with one number conversion followed by one %s; %% counts as plain text.
    // Otherwise the built-in English text appears, which the second row shows by turning "Free"
    // into "free".
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        EXPECT_EQ(AboutFreeSpaceText(c.text, L"", 7, L"/mnt"), c.shown);
    }
    EXPECT_EQ(AboutMemoryText(L"%s KB", 12), L"12 KB");
    EXPECT_EQ(AboutFreeSpaceText(L"%lu KB free on %s", L"Nicht verf\u00FCgbar", std::nullopt, L""),
              L"Nicht verf\u00FCgbar");
    EXPECT_EQ(AboutFreeSpaceText(L"%lu KB free on %s", L"", std::nullopt, L""), L"Unavailable");
}

TEST(AboutInfo, FreeSpaceOfAFolderNamesItsMountPoint)
{
    test_support::TempFolder folder;
    const auto space = FreeSpaceOf(folder.Wide());
    ASSERT_TRUE(space.has_value());
    EXPECT_FALSE(space->mountPoint.empty());
    EXPECT_EQ(space->mountPoint.front(), L'/');
    // A folder that does not exist gives no value, not the space of its parent.
    EXPECT_FALSE(FreeSpaceOf(folder.Wide("missing")).has_value());
    EXPECT_GT(PhysicalMemoryKB(), 0u);
}

} // namespace
