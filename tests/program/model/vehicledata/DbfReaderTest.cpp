/*
 * Checks the reader for dBASE III files, from the header through the field descriptors to single
 * values. The reader is one global object: DbfOpen fills it, DbfReadRecord selects a record
 * counted from 1, and DbfGetValue then returns a field of that record by its index from
 * DbfFindField. Well-formed files come from DbfBytes, while Header and Descriptor here build files
 * whose counts and lengths contradict their contents. Damage must either be refused with one
 * message and no change to the open file, or limit what can be read.
 */
#include "program/model/vehicledata/DbfReader.h"

#include "tests/program/model/vehicledata/DbfTestFiles.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

namespace {

using dbf_test::DbfBytes;
using dbf_test::DbfReaderTest;
using test_support::Le16;
using test_support::Le32;

// The header of a file with the given counts and lengths, and its descriptors.
std::string Header(uint32_t count, uint16_t headerLength, uint16_t recordLength, const std::string& descriptors = {})
{
    // 4 + 4 + 2 + 2 + 20 bytes make the fixed 32. The count and both lengths are written as given,
    // so a caller can state false ones.
    return test_support::Bytes({0x03, 126, 12, 15}) + Le32(count) + Le16(headerLength) + Le16(recordLength) +
           std::string(20, '\0') + descriptors;
}

// 11 + 1 + 4 + 1 + 15 bytes make 32. The name is padded with zeros or cut to 11, and the length
// takes a single byte.
std::string Descriptor(const std::string& name, char type, int length)
{
    std::string d = name;
    d.resize(11, '\0');
    return d + type + std::string(4, '\0') + static_cast<char>(length) + std::string(15, '\0');
}

} // namespace

TEST_F(DbfReaderTest, ReadsFieldsByNameFromEveryRecord)
{
    // A field of 200 bytes moves the next one by 200; the second record is deleted.
    const std::string wide(200, 'w');
    // 200 does not fit a signed byte, where it would read as -56, so this width shows that the
    // length is taken as unsigned.
    const auto file = Write(
        "cars.dbf", DbfBytes({{"HERSTELLER", 'C', 12}, {"NOTES", 'C', 200}, {"VERKBEZ", 'C', 8}, {"MEMO", 'M', 10}},
                             {{{"  Audi", wide, "A4", "0000000001"}}, {{"BMW", "", "320i", "0000000002"}, '*'}}));
    ASSERT_TRUE(DbfOpen(file));
    EXPECT_TRUE(m_messages.service.shown.empty());
    EXPECT_EQ(g_DbfReader.RecordCount(), 2);
    EXPECT_EQ(g_DbfReader.FileName(), "CARS.DBF");
    ASSERT_EQ(g_DbfReader.Fields().size(), 4u);
    // 12 + 200 = 212: offsets count from the first field and leave out the deletion flag.
    EXPECT_EQ(g_DbfReader.Fields()[2].offset, 212u);

    const int make = DbfFindField("HERSTELLER"), notes = DbfFindField("NOTES"), model = DbfFindField("VERKBEZ");
    // The search is exact: neither another case nor the beginning of a name finds the field.
    EXPECT_EQ(DbfFindField("verkbez"), -1);
    EXPECT_EQ(DbfFindField("VERK"), -1);

    ASSERT_TRUE(DbfReadRecord(1));
    // Values keep the blanks that pad them. A memo field reads as empty although its bytes hold
    // digits, and an index outside the field list, such as -1 or 4, reads as empty too.
    EXPECT_EQ(DbfGetValue(make), "  Audi      ");
    EXPECT_EQ(DbfGetValue(notes), wide);
    EXPECT_EQ(DbfGetValue(model), "A4      ");
    EXPECT_EQ(DbfGetValue(DbfFindField("MEMO")), "");
    EXPECT_EQ(DbfGetValue(-1), "");
    EXPECT_EQ(DbfGetValue(4), "");

    // The deletion mark does not hide a record: this one is counted and read like the others.
    ASSERT_TRUE(DbfReadRecord(2));
    EXPECT_EQ(DbfGetValue(model), "320i    ");

    // Outside 1 .. count nothing is read and the record stays.
    EXPECT_FALSE(DbfReadRecord(0));
    EXPECT_FALSE(DbfReadRecord(3));
    EXPECT_EQ(g_DbfReader.CurrentRecord(), 2);
    EXPECT_EQ(DbfGetValue(model), "320i    ");
}

TEST_F(DbfReaderTest, NamesEndAtZeroOrHighBytesAndAreTrimmedWhenSought)
{
    // Header length 32 + 64 + 1 = 97 covers two descriptors and the end mark; record length 1 + 3
    // + 3 = 7 covers the flag and two fields. The second name stops before the byte 0x80, so XY is
    // lost.
    const auto file = Write(
        "names.dbf", Header(1, 32 + 64 + 1, 1 + 3 + 3, Descriptor(" AB ", 'C', 3) + Descriptor("CD\x80XY", 'C', 3)) +
                         "\x0D" + " abcdef" + "\x1A");
    ASSERT_TRUE(DbfOpen(file));
    ASSERT_TRUE(DbfReadRecord(1));
    EXPECT_EQ(g_DbfReader.Fields()[1].name, "CD");
    EXPECT_EQ(DbfGetValue(DbfFindField("AB")), "abc");
    EXPECT_EQ(DbfGetValue(DbfFindField("CD")), "def");
}

TEST_F(DbfReaderTest, HeaderOf36BytesHasNoFields)
{
    // Only four bytes follow the fixed header, too few for a descriptor. The length is passed to
    // std::string because the literal holds zero bytes and would otherwise end after the first
    // one.
    const auto file = Write("short.dbf", Header(1, 36, 2, std::string("\x0D\0\0\0", 4)) + " x");
    ASSERT_TRUE(DbfOpen(file));
    EXPECT_TRUE(g_DbfReader.Fields().empty());
    ASSERT_TRUE(DbfReadRecord(1));
    EXPECT_EQ(DbfGetValue(0), "");
}

TEST_F(DbfReaderTest, TrimRemovesWhiteSpaceAtBothEnds)
{
    struct Case {
        std::string in, out;
        char first;
    };
    for (const Case& c :
         {Case{"  VW \t", "VW", 'V'}, Case{"\t\r\n ", "", '\0'}, Case{"", "", '\0'}, Case{"a b", "a b", 'a'}}) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        // The string is trimmed in place, and the result is its first remaining character, or '\0'
        // when nothing remains.
        EXPECT_EQ(DbfTrim(s), c.first);
        EXPECT_EQ(s, c.out);
    }
}

TEST_F(DbfReaderTest, MissingFileIsSkippedSilently)
{
    // A file that does not exist is no damage: the open fails without a message box, unlike the
    // refused files in the test below.
    EXPECT_FALSE(DbfOpen(m_folder / "none.dbf"));
    EXPECT_FALSE(g_DbfReader.IsOpen());
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(DbfReaderTest, DamagedFilesAreRefusedOrReadAsFarAsTheyHold)
{
    // Header 32 + 64 + 1 = 97 bytes, record 1 + 4 + 4 = 9 bytes, three records and the end mark:
    // 125 bytes in all.
    const std::string good = DbfBytes({{"A", 'C', 4}, {"B", 'C', 4}}, {{{"a1", "b1"}}, {{"a2", "b2"}}, {{"a3", "b3"}}});
    const std::string fields = Descriptor("A", 'C', 4) + Descriptor("B", 'C', 4);
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
        int64_t records = 0;    // when read
        std::string lastB = {}; // field B of the last record
    };
    // Whole records present in the file decide the count, not the header's claim. Cutting 5 of 125
    // bytes leaves 120 - 97 = 23 bytes, which is two records of 9 and a rest. A claim of 1000 over
    // 9 bytes gives one record. A header length of 80 is refused because the second descriptor
    // would run to byte 96.
    const Case cases[] = {
        {"empty file", "", true},
        {"part of the fixed header", good.substr(0, 20), true},
        {"header only, records claimed", good.substr(0, 32 + 64 + 1), false, 0},
        {"cut in the third record", good.substr(0, good.size() - 5), false, 2, "b2  "},
        {"count beyond the file", Header(1000, 97, 9, fields) + "\x0D" + " a1  b1  ", false, 1, "b1  "},
        {"header length beyond the file", Header(1, 4000, 9, fields) + "\x0D" + " a1  b1  ", true},
        {"header length below 32", Header(1, 20, 9) + " a1  b1  ", true},
        {"record length 0", Header(1, 97, 0, fields) + "\x0D" + " a1  b1  ", true},
        {"descriptor passing the header", Header(1, 80, 9, fields) + " a1  b1  ", true},
        // The record holds A alone: B passes its end and reads empty.
        {"field past the record", Header(1, 97, 5, fields) + "\x0D" + " a1  ", false, 1, ""},
    };
    const auto keep = Write("keep.dbf", good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.service.shown.clear();
        // Opening the good file again gives the refused cases a known state to preserve, and takes
        // the reader off damaged.dbf before that file is overwritten.
        ASSERT_TRUE(DbfOpen(keep));
        ASSERT_TRUE(DbfReadRecord(2));
        const auto file = Write("damaged.dbf", c.bytes);
        if (c.refused) {
            EXPECT_FALSE(DbfOpen(file));
            ASSERT_EQ(m_messages.service.shown.size(), 1u);
            EXPECT_NE(m_messages.service.shown[0].text.find(L"The vehicle database file cannot be read."),
                      std::wstring::npos);
            EXPECT_NE(m_messages.service.shown[0].text.find(L"damaged.dbf: "), std::wstring::npos);
            // The open file stays as it was.
            EXPECT_EQ(g_DbfReader.Path(), keep);
            EXPECT_EQ(g_DbfReader.CurrentRecord(), 2);
            EXPECT_EQ(DbfGetValue(DbfFindField("B")), "b2  ");
            // Reading on shows that the earlier file is still usable, not just that its last
            // record is remembered.
            EXPECT_TRUE(DbfReadRecord(3));
            continue;
        }
        ASSERT_TRUE(DbfOpen(file));
        EXPECT_TRUE(m_messages.service.shown.empty());
        EXPECT_EQ(g_DbfReader.RecordCount(), c.records);
        // Opening selects no record, so values are empty until the first successful read.
        EXPECT_EQ(g_DbfReader.CurrentRecord(), 0);
        EXPECT_EQ(DbfGetValue(DbfFindField("A")), "");
        EXPECT_FALSE(DbfReadRecord(c.records + 1));
        if (c.records > 0) {
            ASSERT_TRUE(DbfReadRecord(c.records));
            EXPECT_EQ(DbfGetValue(DbfFindField("B")), c.lastB);
        }
    }
}
