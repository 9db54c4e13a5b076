/*
 * Builds small SQLite files on the spot and checks what the stiffness readers, the curve fit and
 * the graph range make of them. SQL text is put together from schemas and inserts, Make turns it
 * into a new file in the temporary folder, and the wide path it returns goes to the readers. The
 * first test covers a sound database. The second sends a table of damaged ones through the whole
 * chain, so the sample vectors of one step are the input of the next.
 */
#include "program/windows/collision/StiffnessDatabase.h"

#include "platform/fw/CodePage.h"
#include "program/model/collision/StiffnessFit.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// The two schemas are kept apart so that a case can leave one table out.
const char* const kVehicle =
    "CREATE TABLE Vehicle (TSTNO INTEGER, MAKED TEXT, MODELD TEXT, YEAR TEXT, BODYD TEXT, VEHTWT REAL,"
    " VEHLEN REAL, VEHWID REAL, VEHSPD REAL, PDOF REAL);";
const char* const kKraftWeg = "CREATE TABLE KraftWeg (TestNo INTEGER, Zeit REAL, Weg REAL, Kraft REAL);";

class StiffnessDatabase : public ::testing::Test {
protected:
    // The running number gives each call a file of its own, so CREATE TABLE never meets a table
    // from an earlier call.
    std::wstring Make(const std::string& sql)
    {
        const std::filesystem::path file = folder / ("db" + std::to_string(++count) + ".db");
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        // Closed before the path goes out, so the reader opens a finished file.
        sqlite3_close(db);
        return fw::FromUtf8(file.string());
    }
    test_support::TempFolder folder;
    // Shared by Make and the raw files of the damaged cases.
    int count = 0;
};

// A test's ramp of n samples, 1 mm and 100 N apart from 0, inserted last first.
std::string Ramp(int testNo, int n)
{
    std::string sql;
    // Counting down makes the insertion order the reverse of Zeit: a reader that relied on the
    // stored order would return the ramp backwards. Sample 29 has Zeit 29, Weg 0.029 and Kraft
    // 2900.
    for (int i = n - 1; i >= 0; --i)
        sql += "INSERT INTO KraftWeg VALUES (" + std::to_string(testNo) + ", " + std::to_string(i) + ", " +
               std::to_string(0.001 * i) + ", " + std::to_string(100 * i) + ");";
    return sql;
}

TEST_F(StiffnessDatabase, ListsMakesTestsAndSamples)
{
    // A doubled apostrophe in SQL stores a single one. Test 8 has three samples of its own, so
    // reading test 7 must give 30 and not 33.
    const std::wstring path =
        Make(std::string(kVehicle) + kKraftWeg +
             "INSERT INTO Vehicle VALUES (7, 'L''Auto', 'Un', '1999', 'Berline', 1000, 4000,"
             " 1700, 56, 12.5);"
             "INSERT INTO Vehicle VALUES (8, 'L''Auto', 'Deux', '2001', 'Break', 1200, 4200,"
             " 1750, 64, 0);"
             "INSERT INTO Vehicle VALUES (9, 'Other', 'X', '2005', 'Van', 2000, 5000, 1900, 48, 0);" +
             Ramp(7, 30) + Ramp(8, 3));
    // Two vehicles share the first make, which must be listed once.
    EXPECT_EQ(ReadStiffnessMakes(path), (std::vector<std::wstring>{L"L'Auto", L"Other"}));

    CDaoStiffnessVehicle vehicles;
    ASSERT_TRUE(vehicles.Open(path.c_str()));
    const std::vector<StiffnessTestRow> tests = ReadStiffnessTests(vehicles, L"L'Auto");
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0].testNo, 7);
    EXPECT_EQ(tests[0].model, L"Un");
    EXPECT_EQ(tests[0].pdof, 12.5);
    EXPECT_EQ(tests[1].testNo, 8);
    // A crafted make is a value, not a statement.
    EXPECT_TRUE(ReadStiffnessTests(vehicles, L"x' OR '1'='1").empty());

    CDaoStiffness samples;
    ASSERT_TRUE(samples.Open(path.c_str()));
    std::vector<float> w, F;
    ReadStiffnessSamples(samples, 7, w, F);
    // Inserted last first, read in time order.
    ASSERT_EQ(w.size(), 30u);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[29], 0.029f);
    EXPECT_FLOAT_EQ(F[29], 2900.0f);
}

TEST_F(StiffnessDatabase, RefusesDamagedDatabases)
{
    // Both tables and one vehicle with test number 1, but no samples; the cases append theirs.
    const std::string tables =
        std::string(kVehicle) + kKraftWeg + "INSERT INTO Vehicle VALUES (1, 'A', 'M', '2000', 'B', 1, 1, 1, 1, 1);";
    const std::string longMake(10000, 'M');
    // The last three members are the expected results for test 1. Samples depend on KraftWeg
    // alone, so they are read and fitted even without a Vehicle table. In the case that is not
    // finite, 1e999 becomes infinity and 1e300 is beyond the range of float; both rows still
    // count, giving 30 + 2 = 32 samples, but the fit must refuse them.
    const struct Case {
        const char* name;
        std::string sql;   // empty: the file is made otherwise
        const char* bytes; // when not null: the file's contents instead
        size_t makes;
        size_t samples;
        bool fitted;
    } cases[] = {
        {"missing file", "", nullptr, 0, 0, false},
        {"not SQLite", "", "this is no database at all, only text", 0, 0, false},
        {"no Vehicle table", kKraftWeg + Ramp(1, 30), nullptr, 0, 30, true},
        {"no KraftWeg table", std::string(kVehicle) + "INSERT INTO Vehicle VALUES (1,'A','M','2000','B',1,1,1,1,1);",
         nullptr, 1, 0, false},
        {"missing columns",
         "CREATE TABLE Vehicle (TSTNO INTEGER); CREATE TABLE KraftWeg (TestNo INTEGER);"
         "INSERT INTO Vehicle VALUES (1); INSERT INTO KraftWeg VALUES (1);",
         nullptr, 0, 0, false},
        {"no samples", tables, nullptr, 1, 0, false},
        {"one sample", tables + Ramp(1, 1), nullptr, 1, 1, false},
        {"five samples", tables + Ramp(1, 5), nullptr, 1, 5, false},
        {"back and forth",
         tables + "INSERT INTO KraftWeg VALUES (1,1,0,0),(1,2,0.3,10),(1,3,0.1,20),(1,4,0.5,30),"
                  "(1,5,0.2,40),(1,6,0.6,50),(1,7,0.0,60);",
         nullptr, 1, 7, false},
        {"not finite", tables + Ramp(1, 30) + "INSERT INTO KraftWeg VALUES (1,100,1e999,-1e999),(1,101,1e300,1e300);",
         nullptr, 1, 32, false},
        {"long make",
         std::string(kVehicle) + kKraftWeg + "INSERT INTO Vehicle VALUES (1, '" + longMake +
             "', 'M', '2000', 'B', 1, 1, 1, 1, 1);" + Ramp(1, 30),
         nullptr, 1, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path;
        if (!c.sql.empty()) {
            path = Make(c.sql);
        } else {
            const std::filesystem::path file = folder / ("raw" + std::to_string(++count) + ".db");
            // With neither SQL nor bytes nothing is written, and the path names a file that does
            // not exist.
            if (c.bytes) test_support::WriteFile(file, std::string(c.bytes));
            path = fw::FromUtf8(file.string());
        }
        const std::vector<std::wstring> makes = ReadStiffnessMakes(path);
        EXPECT_EQ(makes.size(), c.makes);
        // The long name must come back uncut and still find its test when used as the search
        // value.
        if (std::string(c.name) == "long make") {
            ASSERT_EQ(makes.size(), 1u);
            EXPECT_EQ(makes[0].size(), 10000u);
            CDaoStiffnessVehicle vehicles;
            ASSERT_TRUE(vehicles.Open(path.c_str()));
            EXPECT_EQ(ReadStiffnessTests(vehicles, makes[0]).size(), 1u);
        }

        CDaoStiffness table;
        // The result is not checked because some cases cannot be opened; reading must then give no
        // samples.
        table.Open(path.c_str());
        std::vector<float> w, F;
        ReadStiffnessSamples(table, 1, w, F);
        EXPECT_EQ(w.size(), c.samples);
        CarStiffnessCurve curve;
        // A refused fit must leave the forces of the curve as they were.
        const CarStiffnessCurve before = curve;
        EXPECT_EQ(FitCurve(w.data(), F.data(), static_cast<int>(w.size()), curve), c.fitted);
        if (!c.fitted) {
            for (int i = 0; i < 10; ++i) EXPECT_EQ(curve.force[i], before.force[i]);
        }
        // Also called with no samples, where data() may be null, and with infinite ones. The range
        // must still be finite and above zero.
        const StiffnessGraphRange r = CalcGraphRange(w.data(), F.data(), static_cast<int>(w.size()), &curve, 1, 1);
        EXPECT_TRUE(std::isfinite(r.maxForce) && r.maxForce > 0);
        EXPECT_TRUE(std::isfinite(r.maxDeflection) && r.maxDeflection > 0);
    }
}

} // namespace
