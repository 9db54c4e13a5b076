/*
 * Checks the buffered binary writer and reader by comparing what they do with files on disc and
 * with plain strings. The writer tests write through small and large buffers, seek back over
 * earlier output and then read the finished file with a separate helper. The stream tests pin the
 * stored byte layout first and then read the same file back in writing order, since the format
 * carries no marks between values. The reader tests work on prepared files and follow the position
 * through seeks, refills and the end of the file. Each test has its own temporary folder, and
 * failures are expected as fw::FileException with a set cause.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include "platform/fw/BitmapInfo.h"
#include "platform/fw/CodePage.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace test_support;
using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;
using Zeichna::CKZVChunk;

// Gives repeatable bytes that change with the seed. i * 31 alone repeats after 256 bytes, so i >>
// 8 is added: with seed 0, byte 0 is 0 but byte 256 is 1. A block that lands 256 bytes off
// therefore does not compare equal.
std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return s;
}

// Large byte strings: report where they part instead of printing them.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                         << ", first difference at " << i;
}

// Writes, seeks back and overwrites; the model is the same edits on a string.
struct Step {
    int64_t seekTo; // -1: no seek
    size_t writeBytes;
};

// Runs the same steps on the writer and on a string and returns the string as the expected file.
// The step index is the seed, so an overwrite brings other bytes than the step before it. The
// returned seek target and the position after each write are checked on the way.
std::string RunOnWriter(CBinOutputFile& out, const Step* steps, size_t count)
{
    std::string model;
    uint64_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        if (steps[i].seekTo >= 0) {
            pos = out.Seek(steps[i].seekTo, fw::CFile::begin);
            EXPECT_EQ(static_cast<uint64_t>(steps[i].seekTo), pos);
        }
        const std::string data = Pattern(steps[i].writeBytes, static_cast<unsigned>(i));
        out.Write(data.data(), static_cast<uint32_t>(data.size()));
        // A seek may land beyond the end. In the steps below the file holds 165576 bytes when a
        // seek goes to 180000; resize fills the gap with zeros, and the file must hold zeros there
        // too. Without the resize, replace would throw for a start beyond the end.
        if (model.size() < pos + data.size()) model.resize(pos + data.size());
        model.replace(pos, data.size(), data);
        pos += data.size();
        EXPECT_EQ(pos, out.GetPosition());
    }
    return model;
}

TEST(BinOutputFile, SeekingBackOntoDiscGivesTheSameFileAsOneBuffer)
{
    TempFolder dir;
    // Reservation 64 KiB: the data pass it several times; seeks land on disc,
    // in the buffer, and across the window start.
    const Step steps[] = {
        {-1, 100},   {-1, 70000}, {-1, 10},    {69995, 10}, {-1, 30000}, {12, 5},   {-1, 2000}, {100000, 40},
        {-1, 65536}, {0, 3},      {180000, 4}, {65530, 20}, {-1, 1},     {-1, 900}, {-1, 3000},
    };
    std::string model;
    {
        CBinOutputFile out(4096, 65536);
        EXPECT_EQ(65536u, out.GetReservation());
        out.Open(dir.Wide("small.bin"));
        model = RunOnWriter(out, steps, std::size(steps));
        // The last step leaves the position at 69451, far before the end at 180004. This writer
        // goes to the end before closing, the second one closes from where it stands, and both
        // files must still have the full length.
        out.Seek(0, fw::CFile::end);
        out.Close();
    }
    {
        // 1048576 bytes of reservation exceed the 180004 bytes written, so this run is the
        // one-buffer case.
        CBinOutputFile out(16384, 1 << 20);
        out.Open(dir.Wide("large.bin"));
        EXPECT_TRUE(SameBytes(model, RunOnWriter(out, steps, std::size(steps))));
        out.Close();
    }
    EXPECT_TRUE(SameBytes(model, ReadFile(dir.Path("small.bin"))));
    EXPECT_TRUE(SameBytes(model, ReadFile(dir.Path("large.bin"))));
}

// A section's length is known only when it closes, so CloseChunk has to go back and fill in the
// header. With the 65536 reservation the 150000 body bytes have pushed that header out to disc by
// then; with 1 << 20 it is still in the buffer. Both ways must give the same file.
TEST(BinOutputFile, SectionClosedAfterItsHeaderWentToDisc)
{
    TempFolder dir;
    const std::string body = Pattern(150000, 3);
    std::string files[2];
    const uint32_t reservations[2] = {65536, 1 << 20};
    for (int k = 0; k < 2; ++k) {
        CBinOutputFile out(4096, reservations[k]);
        out.Open(dir.Wide(k ? "b.bin" : "a.bin"));
        out.lWrite(7);
        CKZVChunk chunk;
        chunk.InitChunk(5, 2, &out);
        out.Write(body.data(), static_cast<uint32_t>(body.size()));
        chunk.CloseChunk(&out);
        out.lWrite(8);
        out.Close();
        files[k] = ReadFile(dir.Path(k ? "b.bin" : "a.bin"));
    }
    // The stored length counts the 12 header bytes as well: 12 + 150000 = 150012. The final 8
    // directly after the body shows that closing the section puts the position back at its end.
    const std::string expected = Le32(7) + Le32(5) + Le32(2) + Le32(12 + 150000) + body + Le32(8);
    EXPECT_TRUE(SameBytes(expected, files[0]));
    EXPECT_TRUE(SameBytes(expected, files[1]));
}

// Open does not create the file. A single byte stays in the buffer until Close writes it, and a
// writer closed without data leaves no file behind.
TEST(BinOutputFile, FileAppearsOnlyWhenThereIsData)
{
    TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("empty.bin"));
        out.Close();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("empty.bin")));
    {
        CBinOutputFile out;
        out.Open(dir.Wide("small.bin"));
        out.BWrite(1);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("small.bin")));
        out.Close();
    }
    EXPECT_EQ(Bytes({1}), ReadFile(dir.Path("small.bin")));
}

// Because creation waits for the first flush, Open succeeds even though the folder is missing. The
// error comes out of Close, so callers must be ready for an exception there.
TEST(BinOutputFile, UncreatableFileRaisesAtTheFirstWriteToDisc)
{
    TempFolder dir;
    CBinOutputFile out;
    EXPECT_TRUE(out.Open(dir.Wide("missing/x.bin")));
    out.lWrite(1);
    try {
        out.Close();
        FAIL() << "no file exception";
    } catch (const fw::FileException& e) {
        EXPECT_EQ(fw::FileException::fileNotFound, e.m_cause);
        EXPECT_EQ(dir.Wide("missing/x.bin"), e.m_strFileName);
    }
}

TEST(BinOutputFile, SeekFailuresAreBadSeek)
{
    CBinOutputFile out(4096, 65536);
    out.Open(L"/nonexistent/never-written");
    out.lWrite(1);
    // The position is 4 throughout. -1 from the start and -5 from the current position both aim at
    // -1, and 65541 lies one byte further than the end at 4 plus the reservation of 65536.
    for (auto seek : {std::pair<int64_t, unsigned>{-1, 0u}, {-5, 1u}, {65537 + 4, 0u}}) {
        try {
            out.Seek(seek.first, seek.second);
            FAIL() << "no bad seek for " << seek.first;
        } catch (const fw::FileException& e) {
            EXPECT_EQ(fw::FileException::badSeek, e.m_cause);
            EXPECT_EQ(-1, e.m_lOsError);
        }
    }
    // An unknown origin is no error: the position is returned unchanged. The 4 also shows that the
    // failed seeks above moved nothing.
    EXPECT_EQ(4u, out.Seek(7, 9));
    EXPECT_EQ(4u, out.GetPosition());
    // Close would have to create the file for the four buffered bytes and would raise, as in the
    // test before, so the writer is given up instead.
    out.Abort();
}

TEST(BinStream, TypedValuesLayoutAndRoundTrip)
{
    TempFolder dir;
    Tensa::Matrix3d m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    {
        CBinOutputFile out;
        out.Open(dir.Wide("t.bin"));
        out.BWrite(0xAB);
        out.sWrite(-2);
        out.WWrite(0xBEEF);
        out.lWrite(-3);
        out.DWWrite(0xDEADBEEF);
        out.fWrite(1.0f);
        out.dWrite(-2.0);
        // Colours take three bytes, red first: 86, 52, 18 are 0x56, 0x34, 0x12 and read back as
        // 0x00123456. The top byte is not stored, so 0xFF030201 below comes back as 0x00030201.
        out.WriteColor(86 | (52 << 8) | (18 << 16));
        out.WriteColor(0xFF030201u);
        out.WriteVector(Tensa::Vector3d(1.0, 2.0, 3.0));
        out.WriteMatrix(m);
        out.Close();
    }
    const std::string bytes = ReadFile(dir.Path("t.bin"));
    // 1 + 2 + 2 + 4 + 4 + 4 + 8 + 3 + 3 + 24 + 72
    ASSERT_EQ(127u, bytes.size());
    // Values are stored low byte first without padding: -2 as a 16-bit value is FE FF, and 1.0f is
    // 00 00 80 3F.
    EXPECT_EQ(Bytes({0xAB, 0xFE, 0xFF, 0xEF, 0xBE, 0xFD, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0x80,
                     0x3F, 0,    0,    0,    0,    0,    0,    0,    0xC0, 86,   52,   18,   1,    2, 3}),
              bytes.substr(0, 31));
    // The vector's x (1.0) comes first; the matrix row by row (its second value is 2.0).
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), bytes.substr(31, 8));
    // The matrix starts at 31 + 24 = 55, so its second double is at 63.
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0x40}), bytes.substr(55 + 8, 8));

    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("t.bin")));
    EXPECT_EQ(0xAB, in.BRead());
    EXPECT_EQ(-2, in.sRead());
    EXPECT_EQ(0xBEEF, in.WRead());
    EXPECT_EQ(-3, in.lRead());
    EXPECT_EQ(0xDEADBEEFu, in.DWRead());
    EXPECT_EQ(1.0f, in.fRead());
    EXPECT_EQ(-2.0, in.dRead());
    EXPECT_EQ(0x00123456u, in.ReadColor());
    EXPECT_EQ(0x00030201u, in.ReadColor());
    const Tensa::Vector3d v = in.ReadVector();
    EXPECT_EQ(3.0, v.z);
    const Tensa::Matrix3d back = in.ReadMatrix();
    EXPECT_EQ(0, std::memcmp(&m.m, &back.m, sizeof m.m));
    EXPECT_EQ(127u, in.GetPosition());
    // At the end a value reads as 0.
    EXPECT_EQ(0, in.lRead());
}

TEST(BinStream, Strings)
{
    TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("s.bin"));
        out.WriteString(std::wstring());
        // A null pointer is written like an empty string, as a zero count with no text after it.
        out.WriteString(static_cast<const wchar_t*>(nullptr));
        out.WriteString(std::wstring(L"\u20AC1"));
        out.WriteString(std::string("ab\0cd", 5));
        out.lWrite(-7);
        out.Close();
    }
    const std::string bytes = ReadFile(dir.Path("s.bin"));
    // The count is in stored bytes and includes no terminator. The euro sign becomes the single
    // byte 0x80, so the wide string counts 2. The eight leading zeros are the counts of the two
    // empty strings.
    EXPECT_EQ(std::string(8, '\0') + Le32(2) + Bytes({0x80, '1'}) + Le32(5) + std::string("ab\0cd", 5) + Le32(-7),
              bytes);

    // The file has 27 bytes, so with a 16-byte buffer the strings cannot all be served from one
    // fill.
    CBinInputFile in(16);
    ASSERT_TRUE(in.Open(dir.Wide("s.bin")));
    std::wstring w = L"old";
    std::string n = "old";
    // The result is the number of bytes consumed, including the four of the count. An empty string
    // also clears what the variable held before.
    EXPECT_EQ(4u, in.ReadString(w));
    EXPECT_EQ(L"", w);
    EXPECT_EQ(4u, in.ReadString(n));
    EXPECT_EQ("", n);
    EXPECT_EQ(6u, in.ReadString(w));
    EXPECT_EQ(L"\u20AC1", w);
    // The text ends at the first zero, but all bytes are consumed.
    EXPECT_EQ(9u, in.ReadString(n));
    EXPECT_EQ("ab", n);
    // A negative count, here -7, gives an empty string and consumes just the count itself.
    EXPECT_EQ(4u, in.ReadString(n));
    EXPECT_EQ("", n);
    EXPECT_EQ(in.GetLength(), in.GetPosition());
}

// The count comes from the file and may be far too large. Reading stops at the end of the file,
// and the result tells what was really consumed: 4 + 3 = 7.
TEST(BinStream, StringCountBeyondTheFileReadsOnlyWhatRemains)
{
    TempFolder dir;
    for (int32_t count : {0x7FFFFFFF, 1000}) {
        WriteFile(dir.Path("c.bin"), Le32(count) + "abc");
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("c.bin")));
        std::string s;
        EXPECT_EQ(7u, in.ReadString(s));
        EXPECT_EQ("abc", s);
    }
}

TEST(BinInputFile, SeeksAndBufferWindow)
{
    TempFolder dir;
    const std::string data = Pattern(5000, 1);
    WriteFile(dir.Path("r.bin"), data);
    CBinInputFile in(64);
    ASSERT_TRUE(in.Open(dir.Wide("r.bin")));
    EXPECT_EQ(5000u, in.GetLength());

    char buf[4000];
    ASSERT_EQ(10u, in.Read(buf, 10));
    EXPECT_EQ(data.substr(0, 10), std::string(buf, 10));
    // Straddles the buffer's end: the buffered part, then the rest, in order.
    ASSERT_EQ(100u, in.Read(buf, 100));
    EXPECT_EQ(data.substr(10, 100), std::string(buf, 100));
    // Larger than the buffer: straight from disc.
    ASSERT_EQ(3000u, in.Read(buf, 3000));
    EXPECT_EQ(data.substr(110, 3000), std::string(buf, 3000));

    EXPECT_EQ(20u, in.Seek(20, fw::CFile::begin));
    EXPECT_EQ(static_cast<unsigned char>(data[20]), in.BRead());
    EXPECT_EQ(5000u, in.Seek(0, fw::CFile::end));
    EXPECT_EQ(0u, in.Read(buf, 1));
    EXPECT_EQ(4990u, in.Seek(-10, fw::CFile::current));
    EXPECT_EQ(10u, in.Read(buf, 100));
    EXPECT_EQ(data.substr(4990), std::string(buf, 10));
    EXPECT_EQ(5000u, in.Seek(1, 7)); // unknown origin: nothing moves
    // The reader refuses targets outside 0 to 5000, while the writer may go past its end. From
    // position 5000, -5001 would give -1.
    for (auto seek : {std::pair<int64_t, unsigned>{5001, 0u}, {1, 2u}, {-1, 0u}, {-5001, 1u}}) {
        try {
            in.Seek(seek.first, seek.second);
            FAIL() << "no bad seek";
        } catch (const fw::FileException& e) {
            EXPECT_EQ(fw::FileException::badSeek, e.m_cause);
            EXPECT_EQ(-1, e.m_lOsError);
        }
    }
    in.Close();
    // Opened again after Close.
    ASSERT_TRUE(in.Open(dir.Wide("r.bin")));
    EXPECT_EQ(static_cast<unsigned char>(data[0]), in.BRead());
}

TEST(BinInputFile, OpenFailureFillsTheException)
{
    TempFolder dir;
    CBinInputFile in;
    fw::FileException error;
    EXPECT_FALSE(in.Open(dir.Wide("nothing.bin"), 0, &error));
    EXPECT_EQ(fw::FileException::fileNotFound, error.m_cause);
    // Without an exception object to fill, the failure shows in the return value alone and nothing
    // is thrown.
    EXPECT_FALSE(in.Open(dir.Wide("nothing.bin")));
    EXPECT_FALSE(in.IsOpen());
}

TEST(BinInputFile, IsOpenFromOpenToClose)
{
    TempFolder dir;
    WriteFile(dir.Path("o.bin"), Le32(7));
    CBinInputFile in;
    EXPECT_FALSE(in.IsOpen());
    ASSERT_TRUE(in.Open(dir.Wide("o.bin")));
    EXPECT_TRUE(in.IsOpen());
    in.Close();
    EXPECT_FALSE(in.IsOpen());
}

// GetBufferPtr lends a range inside the reader's own buffer and moves the position past it. One
// call gives at most a buffer's worth, so a caller has to go by the returned count and ask again.
TEST(BinInputFile, BufferPointerForArchives)
{
    TempFolder dir;
    WriteFile(dir.Path("p.bin"), "0123456789");
    CBinInputFile in(4);
    ASSERT_TRUE(in.Open(dir.Wide("p.bin")));
    EXPECT_EQ(1u, in.GetBufferPtr(fw::CFile::bufferCheck));
    void* start = nullptr;
    void* end = nullptr;
    // Both pointers are needed. With one missing the call returns 0 and takes nothing, which is
    // why the next call still starts at "0".
    EXPECT_EQ(0u, in.GetBufferPtr(fw::CFile::bufferRead, 3, &start, nullptr));
    ASSERT_EQ(3u, in.GetBufferPtr(fw::CFile::bufferRead, 3, &start, &end));
    EXPECT_EQ("012", std::string(static_cast<char*>(start), static_cast<char*>(end)));
    EXPECT_EQ(3u, in.GetPosition());
    // One byte, '3', is left from the first fill. It is kept and three more are read behind it, so
    // a request for 9 gets the 4 the buffer can hold.
    ASSERT_EQ(4u, in.GetBufferPtr(fw::CFile::bufferRead, 9, &start, &end));
    EXPECT_EQ("3456", std::string(static_cast<char*>(start), static_cast<char*>(end)));
    // A refill keeps the bytes not yet taken: the window and the position stay true.
    EXPECT_EQ(4u, in.Seek(4, fw::CFile::begin));
    ASSERT_EQ(4u, in.GetBufferPtr(fw::CFile::bufferRead, 4, &start, &end));
    EXPECT_EQ("4567", std::string(static_cast<char*>(start), static_cast<char*>(end)));
    // The position is 8 here, so -2 leads to 6. A wrong seek result turns the value into 0 and
    // fails the comparison.
    EXPECT_EQ('6', in.Seek(-2, fw::CFile::current) == 6 ? in.BRead() : 0);
    // At the end only what the file holds.
    EXPECT_EQ(3u, in.GetBufferPtr(fw::CFile::bufferRead, 9, &start, &end));
    EXPECT_EQ("789", std::string(static_cast<char*>(start), static_cast<char*>(end)));
    EXPECT_EQ(0u, in.GetBufferPtr(fw::CFile::bufferRead, 1, &start, &end));
    EXPECT_EQ(10u, in.GetPosition());
    EXPECT_EQ(0u, in.Seek(0, fw::CFile::begin));
    EXPECT_EQ('0', in.BRead());
}

} // namespace
