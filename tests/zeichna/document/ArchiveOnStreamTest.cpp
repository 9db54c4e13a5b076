/*
 * Checks that an object archive works on top of the program's own binary streams. One test stores
 * a large record inside a chunk between two marker numbers and reads it all back, which fails if
 * the archive leaves either stream at the wrong place. The other cuts the file short and expects
 * the archive's own exception.
 */
#include "platform/fw/Archive.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace stream_test {

class StreamRecord : public fw::CObject {
    FW_DECLARE_SERIAL(StreamRecord)
public:
    // Both directions must handle the members in the same order, since the data carries no member
    // names.
    void Serialize(fw::CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << text << number;
        else
            ar >> text >> number;
    }
    std::wstring text;
    int32_t number = 0;
};
FW_IMPLEMENT_SERIAL(StreamRecord, fw::CObject, 0)

} // namespace stream_test

namespace {

using namespace stream_test;
using namespace test_support;

TEST(ArchiveOnStream, ArchiveInsideASectionLeavesTheReaderBehindIt)
{
    TempFolder dir;
    StreamRecord record;
    record.text = std::wstring(100000, L'q'); // larger than the writer's reservation
    record.number = 42;
    {
        Zeichna::CBinOutputFile out(4096, 65536);
        out.Open(dir.Wide("a.bin"));
        out.lWrite(1);
        Zeichna::CKZVChunk chunk;
        chunk.InitChunk(30, 0, &out);
        fw::CArchive ar(&out, fw::CArchive::store | fw::CArchive::bNoFlushOnDelete);
        ar << static_cast<const fw::CObject*>(&record);
        // The archive has to pass on its buffered bytes before the chunk is closed, or the chunk's
        // size would miss them.
        ar.Close();
        chunk.CloseChunk(&out);
        out.lWrite(2);
        out.Close();
    }
    // A buffer far smaller than the record forces many refills while the archive is loading.
    Zeichna::CBinInputFile in(1024);
    ASSERT_TRUE(in.Open(dir.Wide("a.bin")));
    EXPECT_EQ(1, in.lRead());
    Zeichna::CKZVChunk chunk;
    ASSERT_EQ(1, chunk.ReadChunkHeader(&in));
    // Class record (6 + 12), wide string (3 + 1 + 2 + 4 length bytes, 200000 text bytes), number.
    EXPECT_EQ(12 + 18 + 10 + 200000 + 4, chunk.GetSize());
    // The archive creates the object and the caller owns it.
    std::unique_ptr<StreamRecord> back;
    {
        fw::CArchive ar(&in, fw::CArchive::load | fw::CArchive::bNoFlushOnDelete);
        back.reset(ar.ReadObjectOf<StreamRecord>());
        ar.Close();
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(record.text, back->text);
    EXPECT_EQ(42, back->number);
    // Whatever the archive has buffered, the stream must stand exactly at the end of the section,
    // or the marker 2 would be misread.
    EXPECT_EQ(chunk.GetStart() + static_cast<uint64_t>(chunk.GetSize()), in.GetPosition());
    EXPECT_EQ(2, in.lRead());
}

TEST(ArchiveOnStream, TruncatedArchiveReportsEndOfFile)
{
    TempFolder dir;
    StreamRecord record;
    record.text = L"abc";
    {
        Zeichna::CBinOutputFile out;
        out.Open(dir.Wide("t.bin"));
        fw::CArchive ar(&out, fw::CArchive::store);
        ar << static_cast<const fw::CObject*>(&record);
        ar.Close();
        out.Close();
    }
    // The number is the last thing stored and takes four bytes, so the text is still complete and
    // loading fails inside the number.
    std::filesystem::resize_file(dir.Path("t.bin"), std::filesystem::file_size(dir.Path("t.bin")) - 2);
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("t.bin")));
    fw::CArchive ar(&in, fw::CArchive::load);
    try {
        ar.ReadObject(StreamRecord::GetThisClass());
        FAIL() << "no archive exception";
    } catch (const fw::ArchiveException& e) {
        EXPECT_EQ(fw::ArchiveException::endOfFile, e.m_cause);
        // The exception names the file although the archive was given only the stream.
        EXPECT_EQ(dir.Wide("t.bin"), e.m_strFileName);
    }
}

} // namespace
