/*
 * Reads the version record built into the running test program and checks its numbers, then checks
 * which pair of language and code page is picked from a list for a wanted language.
 */
#include "kzvlib/FileVersionInfo.h"

#include <gtest/gtest.h>

using KZVLib::CFileVersionInfo;

TEST(FileVersionInfo, TheProgramCarriesTheBuildRecord)
{
    CFileVersionInfo info;
    // On Linux this path names the running binary, so the record comes from the test program
    // itself.
    ASSERT_EQ(info.Create(L"/proc/self/exe"), 1);
    const std::wstring expected =
        L"Ver. " + std::to_wstring(info.GetProductVersion(3)) + L"." + std::to_wstring(info.GetProductVersion(2)) +
        L"." + std::to_wstring(info.GetProductVersion(1)) + L"." + std::to_wstring(info.GetProductVersion(0));
    EXPECT_EQ(KZVLib::KZVGetVersionInfo(), expected);
    EXPECT_EQ(info.GetProductVersion(3), 1) << "the project's major version";
    EXPECT_EQ(info.GetProductVersion(4), 0);
    EXPECT_EQ(info.GetFileVersion(), info.GetProductVersion());

    EXPECT_EQ(info.Create(L"/bin/sh"), 0) << "a file of another build has no record";
    EXPECT_TRUE(info.GetProductName().empty());
    EXPECT_EQ(info.Create(L""), 0);
}

TEST(FileVersionInfo, TranslationChoice)
{
    using T = std::vector<std::pair<uint16_t, uint16_t>>;
    // The low ten bits hold the primary language: 0x0407 and 0x0C07 both give 7.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation(T{{0x0407, 1252}}, 0x0C07).first, 0x0407)
        << "German for an Austrian user by the primary language";
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation(T{{0x040C, 1252}, {0x0C07, 1252}}, 0x0C07).first, 0x0C07);
    // No entry shares the primary language 7, so the neutral 0 beats the first entry.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation(T{{0x040C, 1252}, {0x0000, 1200}}, 0x0407).first, 0);
    // English, here 0x0809, comes next, and after it the first entry.
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation(T{{0x040C, 1252}, {0x0809, 1252}}, 0x0407).first, 0x0809);
    EXPECT_EQ(CFileVersionInfo::ChooseTranslation(T{{0x040C, 1252}, {0x0410, 1252}}, 0x0407).first, 0x040C);
}
