/*
 * Checks the writer that makes a table from a template file. WriteDbfFromTemplate takes over the
 * template's header and its records, appends the new ones with their values fitted to the field
 * lengths, and raises the count. The result is compared byte by byte and then read back through
 * the reader. When the template, a required field or a record does not fit, the call must report
 * an error and leave an existing target as it was.
 */
#include "program/model/vehicledata/DbfWriter.h"

#include "tests/program/model/vehicledata/DbfTestFiles.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

namespace {

using dbf_test::DbfBytes;
using dbf_test::DbfReaderTest;

// A record takes 1 + 5 + 4 + 3 + 6 = 19 bytes: the deletion flag and 18 bytes of fields.
const std::vector<dbf_test::Field> kTemplateFields = {
    {"MAKE", 'C', 5}, {"MODEL", 'C', 4}, {"NOTE", 'C', 3}, {"CW", 'N', 6}};

} // namespace

TEST_F(DbfReaderTest, TablesAreTheTemplateWithTheRecordsAppended)
{
    const auto templ = Write("SPECS_TEMPLATE.DBF", DbfBytes(kTemplateFields, {{{"Old", "o", "n", "1"}}}));
    const auto target = m_folder / "SPE1995.dbf";
    std::string error;
    // The required names are demanded of the template, not of the records: the second record has
    // no MAKE and the third has no values, yet both are written, with blanks in the gaps.
    ASSERT_TRUE(WriteDbfFromTemplate(
        templ, target, {{{"MAKE", "Chevrolet"}, {"MODEL", "S10"}}, {{"MODEL", "Golf"}}, {}}, {"MAKE", "MODEL"}, &error))
        << error;

    // Built from the layout: the template's header and record, the count now
    // 4, each new record behind a blank flag, values padded and cut.
    const std::string templateBytes = test_support::ReadFile(templ);
    // The template's end mark is dropped, because the new records go in its place and a new mark
    // follows them. Byte 4 is the low byte of the record count: 1 + 3 = 4.
    std::string expected = templateBytes.substr(0, templateBytes.size() - 1);
    expected[4] = 4;
    expected += std::string(" ") + "Chevr" + "S10 " + "   " + "      ";
    expected += std::string(" ") + "     " + "Golf" + "   " + "      ";
    expected += std::string(" ") + std::string(18, ' ');
    expected += '\x1A';
    EXPECT_EQ(test_support::ReadFile(target), expected);

    // The reader takes them back.
    ASSERT_TRUE(DbfOpen(target));
    EXPECT_EQ(g_DbfReader.RecordCount(), 4);
    // Record 1 is the template's own, so the first appended one is record 2.
    ASSERT_TRUE(DbfReadRecord(2));
    EXPECT_EQ(DbfGetValue(DbfFindField("MAKE")), "Chevr");
}

TEST_F(DbfReaderTest, TablesAreNotWrittenFromABadTemplate)
{
    const std::string good = DbfBytes(kTemplateFields, {});
    struct Case {
        const char* name;
        std::string templ; // empty: no template file
        std::vector<DbfRecordValues> records;
        std::vector<std::string> required;
    };
    // In the fourth case the first record is valid and the second is not, so a valid start must
    // not leave a half-written table. In the last case bytes 10 and 11, the record length, become
    // 6: flag and MAKE fill it, and MODEL lies outside.
    const Case cases[] = {
        {"no template", "", {{{"MAKE", "VW"}}}, {"MAKE"}},
        {"template cut in its header", good.substr(0, 40), {{{"MAKE", "VW"}}}, {"MAKE"}},
        {"required field missing", good, {}, {"MAKE", "YEAR"}},
        {"record names a missing field", good, {{{"MAKE", "VW"}}, {{"BODY", "x"}}}, {}},
        {"required field not of characters", good, {{{"MAKE", "VW"}}}, {"CW"}},
        {"field past the template's record",
         DbfBytes(kTemplateFields, {}).replace(10, 2, std::string("\x06\x00", 2)),
         {{{"MODEL", "x"}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is written afresh and the template removed, so that no case passes on what
        // the one before it left behind.
        test_support::WriteFile(m_folder / "SPE2001.dbf", "earlier table");
        std::filesystem::remove(m_folder / "T.DBF");
        if (!c.templ.empty()) Write("T.DBF", c.templ);
        std::string error;
        EXPECT_FALSE(WriteDbfFromTemplate(m_folder / "T.DBF", m_folder / "SPE2001.dbf", c.records, c.required, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(test_support::ReadFile(m_folder / "SPE2001.dbf"), "earlier table");
    }
}
