/*
 * Checks the text form of the steering and braking tables in both directions. FormatTableText and
 * WriteTableText turn the stored radians and fractions into degrees and per cent, and
 * ParseTableText and ReadTableText turn them back. Columns are found by their header, so the kind
 * of table decides which files give rows at all. The rest covers short, swapped, overlong and
 * damaged input, where the rows must still hold finite numbers.
 */
#include "program/project/diagrams/TableTextFile.h"

#include "program/model/vehicle/SimTableData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// One row of each kind, with values that give round numbers in the file, so the expected text can
// be written out exactly.
CSimTableData Tables()
{
    CSimTableData table;
    CSimSteeringData s;
    s.m_dTime = 0.5;
    s.m_dSteeringWheelAngle = 0.5235987755982988; // 30 degrees
    table.m_Steering.push_back(s);
    CSimBrakingData b;
    b.m_dTime = 1.25;
    b.m_dAcceleration = 0.5; // 50 per cent
    table.m_Braking.push_back(b);
    return table;
}

std::vector<std::wstring> Lines(std::initializer_list<const wchar_t*> lines)
{
    return std::vector<std::wstring>(lines.begin(), lines.end());
}

TEST(TableTextFile, WritesHeaderAndRowsInDegreesAndPerCent)
{
    const CSimTableData table = Tables();
    EXPECT_EQ(FormatTableText(table, kSteeringTable), "t [s]\tsteering [deg]\r\n0.500000\t30.000000\r\n");
    // The braking header names an acceleration; the column holds the level in per cent.
    EXPECT_EQ(FormatTableText(table, kBrakingTable), "t [s]\ta [m/ss]\r\n1.250000\t50.000000\r\n");
    // A kind that is neither table gives empty text, without even a header.
    EXPECT_EQ(FormatTableText(table, 2), "");
}

TEST(TableTextFile, ReadsBackWhatItWrote)
{
    test_support::TempFolder folder;
    const CSimTableData table = Tables();
    ASSERT_TRUE(WriteTableText(folder.Wide("b.txt"), table, kBrakingTable));
    std::vector<TableTextRow> rows;
    ASSERT_TRUE(ReadTableText(folder.Wide("b.txt"), kBrakingTable, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].time, 1.25);
    EXPECT_DOUBLE_EQ(rows[0].value, 0.5);
    ASSERT_TRUE(WriteTableText(folder.Wide("s.txt"), table, kSteeringTable));
    // The vector still holds the braking row from above. A size of 1 afterwards shows that reading
    // replaces the rows and does not add to them.
    ASSERT_TRUE(ReadTableText(folder.Wide("s.txt"), kSteeringTable, rows));
    ASSERT_EQ(rows.size(), 1u);
    // The angle goes through degrees with six decimals and back to radians, so it is compared with
    // a tolerance.
    EXPECT_NEAR(rows[0].value, 0.5235987755982988, 1e-9);
}

TEST(TableTextFile, ParsesColumnsByHeader)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> lines;
        int kind;
        std::vector<TableTextRow> rows;
    };
    // Expected values are in stored units: 90 degrees are 1.5707963267948966 and 50 per cent are
    // 0.5. A field that is missing, not a number or too large for a double, such as 1e400, gives 0
    // and keeps its row, while a blank line gives no row. A file without the column for the asked
    // kind gives no rows at all.
    const Case cases[] = {
        {"points", Lines({L"t [s]\tsteering [deg]", L"1.5\t90"}), kSteeringTable, {{1.5, 1.5707963267948966}}},
        {"decimal commas read as points",
         Lines({L"t [s]\tsteering [deg]", L"1,5\t90,0"}),
         kSteeringTable,
         {{1.5, 1.5707963267948966}}},
        {"header without case, columns swapped", Lines({L"A [M/SS]\tT [S]", L"50\t2"}), kBrakingTable, {{2, 0.5}}},
        {"a repeated header takes the last column",
         Lines({L"t [s]\ta [m/ss]\ta [m/ss]", L"1\t10\t20"}),
         kBrakingTable,
         {{1, 0.2}}},
        {"braking file in the steering table", Lines({L"t [s]\ta [m/ss]", L"1\t10"}), kSteeringTable, {}},
        {"header only", Lines({L"t [s]\ta [m/ss]"}), kBrakingTable, {}},
        {"no lines", {}, kBrakingTable, {}},
        {"non-numeric and endless fields read as 0",
         Lines({L"t [s]\ta [m/ss]", L"x\t1e400", L"nan\t-1e400"}),
         kBrakingTable,
         {{0, 0}, {0, 0}}},
        {"missing field and extra columns",
         Lines({L"t [s]\ta [m/ss]", L"3", L"4\t20\t99\t100"}),
         kBrakingTable,
         {{3, 0}, {4, 0.2}}},
        {"blank lines are no rows", Lines({L"t [s]\ta [m/ss]", L"", L"1\t30", L""}), kBrakingTable, {{1, 0.3}}},
        {"CR before the line feed", Lines({L"t [s]\ta [m/ss]\r", L"1\t30\r"}), kBrakingTable, {{1, 0.3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TableTextRow> rows = ParseTableText(c.lines, c.kind);
        // Stops here on a different count, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i].time, c.rows[i].time, 1e-12);
            EXPECT_NEAR(rows[i].value, c.rows[i].value, 1e-12);
        }
    }
}

TEST(TableTextFile, ReadsDamagedFilesWithoutHarm)
{
    test_support::TempFolder folder;
    std::string random(1 << 20, '\0');
    std::mt19937 generator(7);
    for (char& c : random) c = static_cast<char>(generator());
    // A number of 10,000 digits is far beyond the range of a double, which ends near 1.8e308, so
    // the overflow comes from plain digits here and not from an exponent.
    const std::string longLine =
        "t [s]\ta [m/ss]\r\n" + std::string(10000, '7') + "\t" + std::string(10000, '1') + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"random bytes", random},
        {"header only", "t [s]\ta [m/ss]\r\n"},
        {"lines of 10,000 characters", longLine},
        {"more columns than the report", "t [s]\ta [m/ss]\tx\ty\r\n1\t2\t3\t4\t5\t6\r\n"},
        {"endless and undefined numbers", "t [s]\ta [m/ss]\r\n1e400\tnan\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("d.txt", c.bytes);
        std::vector<TableTextRow> rows;
        // True means only that the file could be read. An empty file or random bytes also count as
        // read, whether or not they give rows.
        EXPECT_TRUE(ReadTableText(folder.Wide("d.txt"), kBrakingTable, rows));
        for (const TableTextRow& row : rows) {
            EXPECT_TRUE(std::isfinite(row.time));
            EXPECT_TRUE(std::isfinite(row.value));
        }
    }
    // The row put in beforehand shows that a failed read empties the list, so a caller never goes
    // on with the rows of an earlier file.
    std::vector<TableTextRow> rows{{1, 1}};
    EXPECT_FALSE(ReadTableText(folder.Wide("missing.txt"), kBrakingTable, rows));
    EXPECT_TRUE(rows.empty());
}

} // namespace
