/*
 * Runs the same file interface over a disc file and a memory file, and checks which failures are
 * returned and which are thrown. Open returns false and fills in the error passed to it, while a
 * bad Seek or a null path throws.
 */
#include "platform/fw/File.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(File, DiscFileWritesReadsAndSeeks)
{
    const test_support::TempFolder dir;
    const std::wstring path = dir.Wide("f.bin");
    {
        fw::CFile f;
        ASSERT_TRUE(f.Open(path, fw::CFile::modeCreate | fw::CFile::modeWrite));
        f.Write("hello world", 11);
        EXPECT_EQ(11u, f.GetLength());
        f.Close();
    }
    fw::CFile f;
    ASSERT_TRUE(f.Open(path, fw::CFile::modeRead));
    // Zeroed, so the 5 bytes read are followed by a terminator and compare as a string.
    char buf[16] = {};
    EXPECT_EQ(6u, f.Seek(6, fw::CFile::begin));
    // 11 bytes less the offset 6 leaves 5; asking for more is no error.
    EXPECT_EQ(5u, f.Read(buf, 16));
    EXPECT_EQ(std::string("world"), buf);
    EXPECT_EQ(0u, f.Read(buf, 16));
    try {
        f.Seek(-1, fw::CFile::begin);
        FAIL() << "no bad seek";
    } catch (const fw::FileException& e) {
        EXPECT_EQ(fw::FileException::badSeek, e.m_cause);
    }
}

TEST(File, OpenFailuresTellTheCause)
{
    const test_support::TempFolder dir;
    fw::CFile f;
    fw::FileException error;
    EXPECT_FALSE(f.Open(dir.Wide("missing.bin"), fw::CFile::modeRead, &error));
    EXPECT_EQ(fw::FileException::fileNotFound, error.m_cause);
    EXPECT_EQ(dir.Wide("missing.bin"), error.m_strFileName);
    EXPECT_FALSE(f.Open(dir.Wide(), fw::CFile::modeRead, &error));
    EXPECT_EQ(fw::FileException::accessDenied, error.m_cause);
    EXPECT_THROW(f.SetFilePath(nullptr), fw::InvalidArgException);
}

TEST(File, MemoryFile)
{
    fw::CMemFile f;
    f.Write("abc", 3);
    f.Seek(5, fw::CFile::begin);
    f.Write("z", 1);
    // The gap at offsets 3 and 4 is filled with zeros, hence the explicit length 6.
    EXPECT_EQ(std::string("abc\0\0z", 6), f.GetData());
    // 6 - 7 is before the start.
    EXPECT_THROW(f.Seek(-7, fw::CFile::end), fw::FileException);
    f.SeekToBegin();
    char buf[8];
    EXPECT_EQ(6u, f.Read(buf, 8));
}

} // namespace
