#include "program/project/ProjectSettingsChunks.h"

#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

namespace {

using test_support::Le32;

// A chunk as the stream stores it: id, version, whole size, body.
std::string Chunk(int32_t id, int32_t version, const std::string& body)
{
    return Le32(static_cast<uint32_t>(id)) + Le32(static_cast<uint32_t>(version)) +
           Le32(static_cast<uint32_t>(12 + body.size())) + body;
}

TEST(ProjectSettingsChunks, ChunksWithoutAReaderRoundTripAndForeignIdsArePassedOver)
{
    const std::string kept = Chunk(22, 1, "abc") + Chunk(25, 0, "") + Chunk(50, 3, std::string("x\0y", 3));
    // Id 7 is none of ours; a size-0 header ends the walk like the end of the file.
    const std::string body = "BODY";
    fw::CMemFile in(body + Chunk(22, 1, "abc") + Chunk(7, 0, "zz") + Chunk(25, 0, "") + Chunk(50, 3, std::string("x\0y", 3)) +
                    Le32(49) + Le32(0) + Le32(0) + "tail");
    in.Seek(static_cast<int64_t>(body.size()), fw::CFile::begin);

    std::vector<KeptSettingsChunk> chunks;
    std::string error;
    ASSERT_TRUE(ReadSettingsChunkFrame(&in, chunks, error)) << error;
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].id, 22);
    EXPECT_EQ(chunks[0].version, 1);
    EXPECT_EQ(chunks[0].body, "abc");
    EXPECT_EQ(chunks[1].id, 25);
    EXPECT_TRUE(chunks[1].body.empty());
    EXPECT_EQ(chunks[2].version, 3);
    EXPECT_EQ(chunks[2].body, std::string("x\0y", 3));

    fw::CMemFile out;
    EXPECT_EQ(WriteKeptSettingsChunks(&out, chunks), 1);
    EXPECT_EQ(out.GetData(), kept);

    // What was written reads back to the same chunks, ending at the end of the file.
    out.SeekToBegin();
    std::vector<KeptSettingsChunk> again;
    ASSERT_TRUE(ReadSettingsChunkFrame(&out, again, error)) << error;
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].body, chunks[2].body);
}

TEST(ProjectSettingsChunks, AChunkThatDoesNotFitIsRefusedAndNothingIsKept)
{
    const std::string good = Chunk(3, 0, Le32(1));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut body", good + Chunk(2, 1, "abcdef").substr(0, 15)},
        {"size below the header", good + Le32(21) + Le32(8) + Le32(5) + "abcdefgh"},
        {"size past the end by one", good + Le32(24) + Le32(0) + Le32(17) + "abcd"},
        {"foreign id cut as well", good + Le32(7) + Le32(0) + Le32(100) + "abcd"},
    };
    for (const Case& c : cases) {
        fw::CMemFile in(c.bytes);
        std::vector<KeptSettingsChunk> chunks(1);
        chunks[0].id = 99;
        std::string error;
        EXPECT_FALSE(ReadSettingsChunkFrame(&in, chunks, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        ASSERT_EQ(chunks.size(), 1u) << c.what;
        EXPECT_EQ(chunks[0].id, 99) << c.what;
    }
}

} // namespace
