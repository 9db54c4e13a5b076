/*
 * Checks binary sections by writing them, comparing the file's bytes with a string built by hand,
 * and reading them back. A section is a header of three 32-bit values, id, version and size,
 * followed by its body, and the size counts the twelve header bytes too. InitChunk begins a
 * section and CloseChunk settles its size once the body is written, so an inner section must be
 * closed before the one around it. On the way back, ReadChunkHeader returns 1 or 0, and
 * GotoNextChunk moves to the end of the section whose header was read.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace test_support;
using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;
using Zeichna::CKZVChunk;

TEST(KZVChunk, NestedSectionsAndSkipping)
{
    TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("c.bin"));
        CKZVChunk empty, outer, inner;
        empty.InitChunk(3, 0, &out);
        empty.CloseChunk(&out);
        outer.InitChunk(5, 1, &out);
        out.lWrite(11);
        inner.InitChunk(17, 1, &out);
        out.lWrite(22);
        out.lWrite(33);
        inner.CloseChunk(&out);
        out.lWrite(44);
        outer.CloseChunk(&out);
        out.lWrite(55);
        out.Close();
    }
    // The outer size is 40: 12 for its own header, 4 for the value 11, 20 for the whole inner
    // section and 4 for the value 44. The final 55 follows the closed section and is counted
    // nowhere.
    const std::string expected = Le32(3) + Le32(0) + Le32(12) + Le32(5) + Le32(1) + Le32(12 + 4 + 20 + 4) + Le32(11) +
                                 Le32(17) + Le32(1) + Le32(20) + Le32(22) + Le32(33) + Le32(44) + Le32(55);
    EXPECT_EQ(expected, ReadFile(dir.Path("c.bin")));

    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("c.bin")));
    CKZVChunk a, b, c;
    ASSERT_EQ(1, a.ReadChunkHeader(&in));
    EXPECT_EQ(3, a.GetChunkID());
    EXPECT_EQ(12, a.GetSize());
    ASSERT_EQ(1, a.GotoNextChunk(&in));
    ASSERT_EQ(1, b.ReadChunkHeader(&in));
    EXPECT_EQ(5, b.GetChunkID());
    EXPECT_EQ(1, b.GetVersion());
    EXPECT_EQ(11, in.lRead());
    ASSERT_EQ(1, c.ReadChunkHeader(&in));
    EXPECT_EQ(17, c.GetChunkID());
    EXPECT_EQ(22, in.lRead());
    c.GotoNextChunk(&in); // skips 33, stays inside the outer body
    EXPECT_EQ(44, in.lRead());
    // Reading 44 left the file at the end of the outer section. Eight bytes back is in front of
    // 33, inside the inner body, so the jump must aim at the end worked out from the outer header,
    // not count from the current position.
    in.Seek(-8, fw::CFile::current);
    b.GotoNextChunk(&in);
    EXPECT_EQ(55, in.lRead());
    EXPECT_EQ(0, a.ReadChunkHeader(&in)); // end of the file
}

// Closing a section rewrites its header in the writer's buffer or, once the
// buffer has gone to disc, in the file: the bytes are the same either way.
TEST(KZVChunk, HeaderInTheBufferOrAlreadyOnDisc)
{
    TempFolder dir;
    // With the outer header's 12 bytes, a body of 65524 ends exactly at 65536, the writer's second
    // argument. A body of 65520 ends four bytes before it, so the inner header crosses that mark.
    for (const uint32_t body : {0u, 65500u, 65520u, 65524u, 65536u, 140000u}) {
        const std::string pattern(body, '\x5A');
        {
            CBinOutputFile out(4096, 65536);
            out.Open(dir.Wide("s.bin"));
            CKZVChunk outer, inner;
            outer.InitChunk(7, 2, &out);
            out.Write(pattern.data(), body);
            inner.InitChunk(9, 1, &out);
            out.DWWrite(body);
            inner.CloseChunk(&out);
            outer.CloseChunk(&out);
            out.lWrite(99);
            out.Close();
        }
        const std::string expected = Le32(7) + Le32(2) + Le32(static_cast<int32_t>(12 + body + 16)) + pattern +
                                     Le32(9) + Le32(1) + Le32(16) + Le32(static_cast<int32_t>(body)) + Le32(99);
        EXPECT_EQ(expected, ReadFile(dir.Path("s.bin"))) << body;
    }
}

TEST(KZVChunk, HeadersThatEndALoop)
{
    TempFolder dir;
    // Size 0 and size -12 give 0 although the header is complete, and so does a header cut off
    // after eight bytes. Size 12, a header without a body, is valid. A size of 0 would lead back
    // to the section's own start, so a loop over sections could not advance.
    struct Case {
        std::string bytes;
        int result;
    } cases[] = {
        {Le32(1) + Le32(0) + Le32(0), 0},
        {Le32(1) + Le32(0) + Le32(-12), 0},
        {Le32(1) + Le32(0), 0},
        {Le32(1) + Le32(0) + Le32(12), 1},
    };
    for (const auto& c : cases) {
        WriteFile(dir.Path("h.bin"), c.bytes);
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("h.bin")));
        CKZVChunk chunk;
        EXPECT_EQ(c.result, chunk.ReadChunkHeader(&in));
    }
}

TEST(KZVChunk, SizeBeyondTheFileFailsTheSeek)
{
    TempFolder dir;
    // The header claims 100 bytes in a file of 12. Reading it still succeeds; the error shows when
    // the jump is made.
    WriteFile(dir.Path("s.bin"), Le32(1) + Le32(0) + Le32(100));
    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("s.bin")));
    CKZVChunk chunk;
    ASSERT_EQ(1, chunk.ReadChunkHeader(&in));
    try {
        chunk.GotoNextChunk(&in);
        FAIL() << "no bad seek";
    } catch (const fw::FileException& e) {
        EXPECT_EQ(fw::FileException::badSeek, e.m_cause);
    }
}

TEST(KZVChunk, MissingFileDoesNothing)
{
    CKZVChunk chunk;
    EXPECT_EQ(0, chunk.InitChunk(1, 0, nullptr));
    EXPECT_EQ(0, chunk.CloseChunk(nullptr));
    EXPECT_EQ(0, chunk.ReadChunkHeader(nullptr));
    EXPECT_EQ(0, chunk.GotoNextChunk(nullptr));
}

TEST(KZVChunk, SectionOfTwoGibibytesIsRefused)
{
    // A memory file moves its position without holding the bytes in between.
    for (uint64_t length : {(uint64_t{1} << 31) - 1, uint64_t{1} << 31}) {
        fw::CMemFile file;
        CKZVChunk chunk;
        chunk.InitChunk(9, 0, &file);
        file.Seek(static_cast<int64_t>(length), fw::CFile::begin);
        if (length < (uint64_t{1} << 31)) {
            EXPECT_EQ(1, chunk.CloseChunk(&file));
            EXPECT_EQ(INT32_MAX, chunk.GetSize());
        } else {
            EXPECT_THROW(chunk.CloseChunk(&file), fw::FileException);
        }
    }
}

} // namespace
