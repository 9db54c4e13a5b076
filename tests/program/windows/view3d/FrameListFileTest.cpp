/*
 * Checks how a frame list is split into entries of eight lines, on text in memory instead of a
 * file on disk. ReadAll turns the text into a stream and calls ReadFrameListEntry until it reports
 * no more. The first test pins down the fields of well-formed entries. The second feeds short,
 * oversized and binary input and counts what comes back.
 */
#include "program/windows/view3d/FrameListFile.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<FrameListEntry> ReadAll(std::string_view text)
{
    test_support::CFile file = test_support::StreamOf(text);
    std::vector<FrameListEntry> entries;
    // One object is reused for all reads, so a field the reader left alone would carry over from
    // the entry before. The second entry below expects 0 after a 340, which would reveal that.
    FrameListEntry entry;
    while (ReadFrameListEntry(file.get(), entry)) entries.push_back(entry);
    return entries;
}

TEST(FrameListFile, ReadsEntriesOfEightLines)
{
    const auto entries = ReadAll("frames\\run1\\\r\nout/run1.avi\r\nCamera A\r\n1000 fps\r\n12\r\n340\r\nF%05d.bay\r\n"
                                 "2.5\r\n/data/run2/\nrun2.avi\n\n\n-3\nx\nT%04d.jpg\nnone");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].folder, L"frames/run1/") << "Windows separators and line ends";
    EXPECT_EQ(entries[0].videoFile, L"out/run1.avi");
    EXPECT_EQ(entries[0].comment1, L"Camera A");
    EXPECT_EQ(entries[0].comment2, L"1000 fps");
    EXPECT_EQ(entries[0].firstFrame, 12);
    EXPECT_EQ(entries[0].lastFrame, 340);
    EXPECT_EQ(entries[0].pattern, L"F%05d.bay");
    EXPECT_EQ(entries[0].number, 2.5);
    // The last entry ends without a line feed; numbers that do not read are 0.
    EXPECT_EQ(entries[1].folder, L"/data/run2/");
    // An empty line still takes its place among the eight, so the -3 after two empty comments is
    // read as the first frame.
    EXPECT_EQ(entries[1].comment1, L"");
    EXPECT_EQ(entries[1].firstFrame, -3);
    EXPECT_EQ(entries[1].lastFrame, 0);
    EXPECT_EQ(entries[1].pattern, L"T%04d.jpg");
    EXPECT_EQ(entries[1].number, 0.0);
}

TEST(FrameListFile, ShortOrDamagedListsEndWithoutAPatternOrAnEntry)
{
    // A cut-off entry is still returned, with an empty pattern as its sign. The binary case passes
    // its length of 7, since a string built from the bare literal would end at its leading zero
    // byte.
    struct Case {
        const char* label;
        std::string text;
        size_t entries;
        size_t lastWithPattern; // entries read that still have a pattern
    } cases[] = {
        {"empty file", "", 0, 0},
        {"a lone line feed", "\n", 1, 0},
        {"five of eight lines", "f/\nv.avi\na\nb\n1\n", 1, 0},
        {"a whole entry, then three lines", "f/\nv.avi\na\nb\n1\n9\nF%05d.bay\n0\ng/\nw.avi\nc\n", 2, 1},
        {"a frame number beyond 32 bits", "f/\nv.avi\na\nb\n99999999999\n-99999999999\nF%d.bay\n1e999\n", 1, 1},
        {"binary bytes", std::string("\0\xff\x01\n\n\x80\x81", 7), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto entries = ReadAll(c.text);
        EXPECT_EQ(entries.size(), c.entries);
        size_t withPattern = 0;
        for (const FrameListEntry& e : entries) withPattern += e.pattern.empty() ? 0 : 1;
        EXPECT_EQ(withPattern, c.lastWithPattern);
    }
    // Whole numbers out of range stop at the nearest 32-bit limit, while 1e999, too large for a
    // double, becomes 0 and not infinity.
    const auto big = ReadAll("f/\nv.avi\na\nb\n99999999999\n-99999999999\nF%d.bay\n1e999\n");
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].firstFrame, INT32_MAX);
    EXPECT_EQ(big[0].lastFrame, INT32_MIN);
    EXPECT_EQ(big[0].number, 0.0);
}

} // namespace
