/*
 * Tests the reading of crash-test rows from an SQLite database, each time against a small database
 * built for the purpose in a temporary folder. The fixture points g_strModulePath at that folder,
 * Make writes the file from SQL text, and the readers are then called on a CDaoRurov3DBase object.
 * The tests follow the data from the list of makes to the rows of a make, then to the values of
 * one test and to the partner sharing its test number. The last test feeds in files that are
 * absent, foreign or incomplete and expects short or empty lists instead of failures.
 */
#include "program/windows/collision/Rurov3TestTable.h"

#include "platform/fw/CodePage.h"
#include "program/app/ColvexApp.h"
#include "program/app/VehicleDbTables.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

// The column order matters, because Row inserts its 22 values by position. A column added or moved
// here needs the same change there.
const char* const kTable =
    "CREATE TABLE NHTSA_veh (No INTEGER, TSTNO INTEGER, MAKED TEXT, MODELD TEXT, BODYD TEXT, VEHCOM TEXT,"
    " YEAR INTEGER, VEHTWT REAL, WHLBAS REAL, VEHWID REAL, VEHLEN REAL, VEHCG REAL, VEHSPD REAL, PDOF REAL,"
    " DPD1 REAL, DPD2 REAL, DPD3 REAL, DPD4 REAL, DPD5 REAL, DPD6 REAL, LENCNT REAL, DAMDST REAL);";

// One row: key, test, make, model, year, mass [kg], speed [km/h], crush [mm] and width [mm].
std::string Row(int no, int test, const std::string& make, const std::string& model, const std::string& year,
                const std::string& mass, double speed, double crush, double width)
{
    // One depth serves for the six values DPD1 to DPD6, which gives a uniform crush profile; the
    // coefficients expected further down rest on that.
    const std::string c = std::to_string(crush);
    // The texts go into the statement as they are. An apostrophe in a make must therefore arrive
    // doubled, as in L''Auto, and year and mass are strings so that a caller can pass a quoted
    // text such as 'old' in place of a number.
    return "INSERT INTO NHTSA_veh VALUES (" + std::to_string(no) + ", " + std::to_string(test) + ", '" + make + "', '" +
           model + "', 'Sedan', 'none', " + year + ", " + mass + ", 2700, 1800, 4500, 1100, " + std::to_string(speed) +
           ", 0, " + c + ", " + c + ", " + c + ", " + c + ", " + c + ", " + c + ", " + std::to_string(width) + ", 0);";
}

class Rurov3TestTableTest : public ::testing::Test {
protected:
    // The initialiser list saves the old path before the body overwrites it. The path ends in a
    // slash because it serves as a prefix for file names.
    Rurov3TestTableTest() : saved(g_strModulePath) { g_strModulePath = folder.Wide() + L"/"; }
    ~Rurov3TestTableTest() override { g_strModulePath = saved; }

    // Creates the database file and runs the statements in it. A failed ASSERT leaves this helper
    // but not the calling test, which goes on with whatever file there is.
    void Make(const std::string& sql, const char* name = "rurov3.db")
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / name).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }
    // Returns the row keys in the order in which the reader delivers them, so the comparisons in
    // the tests check the sorting as well as the selection.
    std::vector<int32_t> Keys(CDaoRurov3DBase& table, const std::wstring& make)
    {
        std::vector<int32_t> keys;
        for (const auto& row : ReadRurov3Tests(table, make, Rurov3UnitFactors{})) keys.push_back(row.no);
        return keys;
    }

    test_support::TempFolder folder;
    std::wstring saved;
};

TEST_F(Rurov3TestTableTest, ListsMakesAndTheTestsOfAMake)
{
    Make(std::string(kTable) + Row(42, 100, "FORD", "Escort", "1990", "1200", 56, 500, 1500) +
         Row(43, 100, "NHTSA", "Barrier", "2301", "-1", 0, 0, 0) +
         Row(44, 101, "FORD", "Focus", "2001", "1.5", 56, 300, 1500) + // 1.5 kg: not a test of the make
         Row(49, 106, "Ford", "Fiesta", "2001", "1000", 56, 300, 1500) +
         Row(45, 102, "FORD", "Ka", "1999", "900", 48, 0, 1500) + // no crush measured
         Row(46, 103, "Opel", "Kadett", "1950", "2000", 30, 200, 1200) +
         Row(47, 104, "L''Auto", "Un", "1999", "1000", 50, 400, 1400) +
         Row(48, 105, "NHTSA", "Pole", "2000", "0", 0, 0, 0));
    CDaoRurov3DBase table;
    // Letter case aside, FORD and Ford are one make, shown as met first.
    EXPECT_EQ(ReadRurov3Makes(table), (std::vector<std::wstring>{L"FORD", L"L'Auto", L"NHTSA", L"Opel"}));
    // The table object outlives the call, but the reader has closed it again by the time it
    // returns; the calls below use the same object once more.
    EXPECT_FALSE(table.IsOpen());

    // Four rows carry this make in some spelling and one remains: 44 is too light, 45 has no
    // crush, and 49 is spelled Ford. The list of makes ignores letter case, the selection of the
    // tests does not.
    EXPECT_EQ(Keys(table, L"FORD"), (std::vector<int32_t>{42}));
    // Barrier rows have neither a usable mass (-1 and 0) nor any crush, yet they are listed. The
    // conditions that removed 44 and 45 do not apply to this make.
    EXPECT_EQ(Keys(table, L"NHTSA"), (std::vector<int32_t>{43, 48}));
    // The make is a value: an apostrophe lists its tests, a crafted one lists nothing.
    EXPECT_EQ(Keys(table, L"L'Auto"), (std::vector<int32_t>{47}));
    EXPECT_TRUE(Keys(table, L"x') OR ('1'='1").empty());

    const auto barrier = ReadRurov3Tests(table, L"NHTSA", Rurov3UnitFactors{});
    ASSERT_EQ(barrier.size(), 2u);
    // Key and test number are padded with zeros to four digits: 43 becomes 0043.
    EXPECT_EQ(barrier[0].texts[0], L"0043");
    EXPECT_EQ(barrier[0].texts[1], L"0100");
    EXPECT_EQ(barrier[0].texts[4], L"0");   // year 2301 is no year
    EXPECT_EQ(barrier[0].texts[6], L"0.0"); // nor is a negative mass

    // The database holds mm, kg and km/h. The factors start from m, kg and m/s, so lengths are
    // first divided by 1000 and speeds by 3.6.
    Rurov3UnitFactors imperial;
    imperial.m2In = 39.37007874;
    imperial.kg2Lb = 2.20462262;
    imperial.mps2Vel = 2.23693629;
    const auto ford = ReadRurov3Tests(table, L"FORD", imperial);
    ASSERT_EQ(ford.size(), 1u);
    // Examples: 1200 · 2.20462 = 2645.5 lb, 2700 mm = 2.7 m · 39.3701 = 106.299 in, and 56 / 3.6 ·
    // 2.23694 = 34.8 mph. Masses and speeds show one decimal, lengths three.
    const std::array<std::wstring, kRurov3Columns> expected = {
        L"0042",    L"0100",    L"FORD",   L"Escort", L"1990",   L"Sedan",  L"2645.5", // 1200 kg in lb
        L"106.299", L"177.165", L"70.866", L"43.307",                                  // lengths in inches
        L"34.8",    L"0.0",                                                            // 56 km/h in mph
        L"19.685",  L"19.685",  L"19.685", L"19.685", L"19.685", L"19.685", L"59.055", L"0.000", L"none"};
    for (int c = 0; c < kRurov3Columns; ++c) EXPECT_EQ(ford[0].texts[size_t(c)], expected[size_t(c)]) << c;
}

TEST_F(Rurov3TestTableTest, TakesATestAndFindsItsPartner)
{
    // Rows 1 and 2 share test number 7 and are partners, while row 3 is alone in test 8.
    Make(std::string(kTable) + Row(1, 7, "FORD", "Escort", "1990", "1500", 56, 500, 1500) +
         Row(2, 7, "NHTSA", "Barrier", "0", "0", 0, 0, 0) + Row(3, 8, "FORD", "Ka", "1999", "900", 48, 100, 1200));
    CDaoRurov3DBase table;
    CRurov3Test test;
    test.Reset();
    // Set to a value other than the expected 2, so that the check below proves that taking the
    // test changes it.
    test.pointChoice = 0;
    ASSERT_TRUE(TakeRurov3Test(table, 1, test));
    // The speed stays in km/h, whereas width and crush change from mm to m: 1500 becomes 1.5 and
    // 500 becomes 0.5.
    EXPECT_EQ(test.vt, 56.0);
    EXPECT_EQ(test.Lt, 1.5);
    EXPECT_EQ(test.mt, 1500.0);
    EXPECT_EQ(test.testNo, 7);
    EXPECT_EQ(test.pointChoice, 2);
    EXPECT_EQ(test.b0, 12.0);
    for (double c : test.C) EXPECT_EQ(c, 0.5);
    // The test's own identity: uniform crush, b1 = (56 - 12) / 3.6 / 0.5.
    EXPECT_NEAR(test.b1, 24.444444444, 1e-8);
    // The numbers fit A = m · b0 · b1 / L with b0 in m/s: 1500 · (12 / 3.6) · 24.444 / 1.5 =
    // 81481.48.
    EXPECT_NEAR(test.A, 81481.481481, 1e-5);

    // A key that is gone leaves the test part as it was.
    const CRurov3Test before = test;
    EXPECT_FALSE(TakeRurov3Test(table, 99, test));
    EXPECT_EQ(test.vt, before.vt);
    EXPECT_EQ(test.testNo, before.testNo);

    std::wstring make;
    // The partner is the other row with the same test number: test 7 without key 1 leaves row 2.
    // Test 8 without key 3 leaves nothing, hence the failure below.
    ASSERT_TRUE(FindRurov3Partner(table, 7, 1, make));
    EXPECT_EQ(make, L"NHTSA");
    EXPECT_FALSE(FindRurov3Partner(table, 8, 3, make));
}

TEST_F(Rurov3TestTableTest, FindsAMakeByPrefixAfterTheStartEntry)
{
    // FORD is also the beginning of FORDSON, so the start entry decides which of the two is found.
    // Typing the same prefix again can thus step from one to the other.
    const std::vector<std::wstring> makes = {L"FORD", L"FORDSON", L"NHTSA"};
    const struct {
        const wchar_t* prefix;
        int start, found;
    } cases[] = {
        {L"ford", 0, 1}, // the search starts after entry 0: the next one that begins with it
        {L"FORD", 1, 0}, // and wraps round
        {L"nht", 0, 2},  {L"FORDSON", 0, 1}, {L"Volvo", 0, -1},
    };
    // From entry 1, FORD does not match entry 2 and the search goes on at entry 0. Letter case is
    // ignored, and a prefix that fits no entry gives -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << fw::ToUtf8(c.prefix) << " from " << c.start);
        EXPECT_EQ(FindPrefixEntry(makes, c.prefix, c.start), c.found);
    }
    // With an empty list the start entry 0 does not exist either; the result must still be -1.
    EXPECT_EQ(FindPrefixEntry({}, L"F", 0), -1);
}

TEST_F(Rurov3TestTableTest, DamagedDatabasesListWhatCanBeRead)
{
    const std::string full = std::string(kTable) + Row(1, 7, "FORD", "Escort", "1990", "1500", 56, 500, 1500);
    // One transaction around the inserts keeps this case quick, since SQLite would otherwise
    // commit each of the 100,000 statements separately.
    std::string many = std::string(kTable) + "BEGIN;";
    for (int i = 0; i < 100000; ++i) many += Row(i + 1, i, "NHTSA", "M", "2000", "1000", 50, 0, 0);
    many += "COMMIT;";
    const struct {
        const char* name;
        std::string sql;   // empty: no database file
        const char* bytes; // written as the file instead
        // Expected lengths of the list of makes and of the list of tests for the last make found.
        size_t makes, rows;
    } cases[] = {
        {"missing file", "", nullptr, 0, 0},
        {"not SQLite", "", "This is a text file, not a database.\n", 0, 0},
        {"no table", "CREATE TABLE Other (a INTEGER);", nullptr, 0, 0},
        // The columns the sort names are there; the others read as empty or 0.
        {"columns missing",
         "CREATE TABLE NHTSA_veh (No INTEGER, MAKED TEXT, MODELD TEXT, YEAR INTEGER, VEHTWT REAL, DPD1 REAL);"
         " INSERT INTO NHTSA_veh VALUES (5, 'NHTSA', 'Wall', 1999, 1000, 100);",
         nullptr, 1, 1},
        // A text where a number belongs counts as 0: no mass, so not a test of the make.
        {"texts for numbers", std::string(kTable) + Row(1, 7, "FORD", "E", "'old'", "'heavy'", 56, 500, 1500), nullptr,
         1, 0},
        // A row without a make adds none.
        {"NULLs",
         std::string(kTable) + "INSERT INTO NHTSA_veh (No, MAKED) VALUES (NULL, NULL);" +
             "INSERT INTO NHTSA_veh (No, MAKED) VALUES (3, 'NHTSA');",
         nullptr, 1, 1},
        {"100,000 rows", many, nullptr, 1, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the previous case has to go: CREATE TABLE would fail on an existing table,
        // and the case without a file would read old rows. Removing a file that is not there is no
        // error.
        std::filesystem::remove(folder / "rurov3.db");
        if (c.bytes) {
            std::FILE* f = std::fopen((folder / "rurov3.db").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.bytes, f);
            std::fclose(f);
        } else if (!c.sql.empty()) {
            Make(c.sql);
        }
        CDaoRurov3DBase table;
        const auto makes = ReadRurov3Makes(table);
        EXPECT_EQ(makes.size(), c.makes);
        // Without any make the tests of FORD are asked for, so that the second reader meets the
        // unusable file too.
        const std::wstring make = makes.empty() ? L"FORD" : makes.back();
        EXPECT_EQ(ReadRurov3Tests(table, make, Rurov3UnitFactors{}).size(), c.rows);
        // Taking a test must fail here as well and leave the speed at the 0 that Reset gave it.
        if (c.makes == 0) {
            CRurov3Test test;
            test.Reset();
            EXPECT_FALSE(TakeRurov3Test(table, 1, test));
            EXPECT_EQ(test.vt, 0.0);
        }
    }
}

} // namespace
