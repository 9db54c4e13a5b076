/*
 * Builds small SQLite files in a temporary program folder and reads them through the CDao table
 * classes, checking which raw values are changed on the way in and which pass through. Typically
 * MakeDatabase writes the file, the table object gets its sort or filter, Open loads the first row
 * into the member fields and MoveNext replaces them with the next. Tables opened with nullptr look
 * in g_strModulePath under a fixed file name, except that the EES catalogue takes its path from
 * the profile and the Japanese table from g_strVehicleDBDir. The tests of number formatting, table
 * names and field counts need no database.
 */
#include "program/app/VehicleDbTables.h"

#include "tests/program/model/vehicledata/VehicleDbTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vehicledb_test::MakeDatabase;
using vehicledb_test::VehicleDbTest;

using VehicleDbTables = VehicleDbTest;

// Row 1 holds values that must be replaced, row 2 values that must survive. The year limit lies
// between them: 2301 reads as 0, 2300 stays.
TEST_F(VehicleDbTables, CrashTestRowsAreCleanedUp)
{
    // Only six of the class's 22 fields exist as columns here, so Open must also accept a table
    // that lacks the rest.
    MakeDatabase(
        m_folder / "rurov3.db",
        "CREATE TABLE NHTSA_veh (TSTNO INTEGER, MAKED TEXT, YEAR INTEGER, VEHTWT REAL, WHLBAS TEXT, DPD6 REAL);"
        "INSERT INTO NHTSA_veh VALUES (1, 'FORD', 2301, -1, 'abc', 0);"
        "INSERT INTO NHTSA_veh VALUES (2, 'OPEL', 2300, 1250.5, '2.5', 0.3);");
    CDaoRurov3DBase t;
    // Set before Open, because SQL promises no row order by itself and the checks below expect
    // test 1 first.
    t.m_strSort = L"[TSTNO] ASC";
    ASSERT_TRUE(t.Open(nullptr));
    ASSERT_FALSE(t.IsEOF());
    EXPECT_EQ(t.m_MAKED, L"FORD");
    EXPECT_EQ(t.m_YEAR, 0);
    EXPECT_EQ(t.m_VEHTWT, 0.0);
    EXPECT_EQ(t.m_WHLBAS, 0.0); // a text where a number belongs
    EXPECT_EQ(t.m_DPD6, 0.0);
    ASSERT_TRUE(t.MoveNext());
    EXPECT_EQ(t.m_YEAR, 2300);
    EXPECT_EQ(t.m_VEHTWT, 1250.5);
    EXPECT_EQ(t.m_DPD6, 0.3);
}

// Decimal commas turn into points in the wheelbase and track texts, and the tyre size loses its
// leading blanks and the "-1 " before it.
TEST_F(VehicleDbTables, CarRowsTakeDecimalPointsAndPlainTyreSizes)
{
    MakeDatabase(m_folder / "kzv 2013.db",
                 "CREATE TABLE PKW (Hersteller TEXT, Radstand TEXT, Spurweite TEXT, ReifenDim TEXT, Typ TEXT);"
                 "INSERT INTO PKW VALUES ('VW', '2,65', '1,5 1,45', '  -1 185/65R15', 'x,y');");
    CDaoKZVDBase t;
    ASSERT_TRUE(t.Open(nullptr));
    ASSERT_FALSE(t.IsEOF());
    EXPECT_EQ(t.m_Radstand, L"2.65");
    EXPECT_EQ(t.m_Spurweite, L"1.5 1.45");
    EXPECT_EQ(t.m_ReifenDim, L"185/65R15");
    EXPECT_EQ(t.m_Typ, L"x,y"); // not one of the number texts
}

TEST_F(VehicleDbTables, RecordText)
{
    // Only -1 means "no value" among the numbers: row 4 prints a hyphen, while -2.5 in row 5 is
    // printed as it is. A text counts as absent when it is empty (row 1) or "-1" (row 2).
    MakeDatabase(m_folder / "kzv 2013.db",
                 "CREATE TABLE PKW (Kennummer INTEGER, Hersteller TEXT, Typ TEXT, Hubraum REAL, FahrzeugArt_ID INTEGER,"
                 " GefertigtVon TEXT, GefertigtBis TEXT);"
                 "INSERT INTO PKW VALUES (1, 'VW', '', 1598, -1, '2005-03-01', 'bald');"
                 "INSERT INTO PKW VALUES (2, 'VW', '-1', 0.1, 10, '2005-03-01', '');"
                 "INSERT INTO PKW VALUES (3, 'VW', 'A', 1.0/3.0, 10, '', '');"
                 "INSERT INTO PKW VALUES (4, 'VW', 'A', -1, 10, '', '');"
                 "INSERT INTO PKW VALUES (5, 'VW', 'A', -2.5, 10, '', '');");
    struct Case {
        const wchar_t* hubraum;
        const wchar_t* typ;
    };
    // One entry per row in Kennummer order, so the list and the inserted rows must be changed
    // together. 1.0/3.0 shows the limit of six decimals.
    const Case cases[] = {{L"1598", L"-"}, {L"0.1", L"-"}, {L"0.333333", L"A"}, {L"-", L"A"}, {L"-2.5", L"A"}};
    CDaoKZVDBase t;
    t.m_strSort = L"[Kennummer] ASC";
    ASSERT_TRUE(t.Open(nullptr));
    // Searching for label, tab, value and line end in one piece keeps a longer value from
    // matching: "0.1" would not be found in a line that reads "0.125".
    const std::wstring hubraumLabel = LoadAppString(229) + L"\t";
    const std::wstring typLabel = LoadAppString(225) + L"\t";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Kennummer " << t.m_Kennummer);
        ASSERT_FALSE(t.IsEOF());
        std::wstring text;
        t.GetRecordText(text);
        EXPECT_NE(text.find(hubraumLabel + c.hubraum + L"\r\n"), std::wstring::npos);
        EXPECT_NE(text.find(typLabel + c.typ + L"\r\n"), std::wstring::npos);
        if (t.m_Kennummer == 1) {
            // A date is reduced to month and year, so 2005-03-01 gives 03/2005. The word 'bald' is
            // no date and gives -1/-1 instead of an error.
            EXPECT_NE(text.find(LoadAppString(227) + L"\t03/2005\r\n"), std::wstring::npos);
            EXPECT_NE(text.find(LoadAppString(228) + L"\t-1/-1\r\n"), std::wstring::npos);
            EXPECT_NE(text.find(LoadAppString(244) + L"\t-\r\n"), std::wstring::npos);
            // The body line is followed by an empty one; the labelled fields come
            // first, in their fixed order, and the raw row last.
            EXPECT_NE(text.find(LoadAppString(232) + L"\t-\r\n\r\n" + LoadAppString(233)), std::wstring::npos);
            // The leading line break is the blank line between the last labelled field and the
            // rule of 56 hyphens; the raw dump must end the text exactly.
            const std::wstring tail = L"\r\n" + std::wstring(56, L'-') + L"\r\n\r\n" + t.DumpRecord();
            // Without this check a text shorter than the tail would make the unsigned subtraction
            // below wrap round, and substr would throw.
            ASSERT_GE(text.size(), tail.size());
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
            EXPECT_EQ(text.find(LoadAppString(223) + L"\tVW\r\n"), 0u);
            EXPECT_NE(text.find(LoadAppString(40047) + L"\t-\r\n\r\n---"), std::wstring::npos);
        }
        // The result is not checked, since the call after row 5 runs past the end. The case list
        // ends the loop.
        t.MoveNext();
    }
}

// Whole numbers lose their decimals, and exactly -1 becomes a hyphen. 1e300 is written out without
// an exponent, which takes 1 + 300 = 301 digits, so a short fixed buffer would not do.
TEST(VehicleDbNumbers, FewestDecimals)
{
    EXPECT_EQ(FormatKzvNumber(1598), L"1598");
    EXPECT_EQ(FormatKzvNumber(0.125), L"0.125");
    EXPECT_EQ(FormatKzvNumber(-12.5), L"-12.5");
    EXPECT_EQ(FormatKzvNumber(-1.0), L"-");
    EXPECT_EQ(FormatKzvNumber(1e300).size(), 301u);
}

TEST_F(VehicleDbTables, EesCatalogueOfAnOlderProfileOpensItsSqliteFile)
{
    MakeDatabase(m_folder / "x.db",
                 "CREATE TABLE EES (EES REAL, MANUFACTURER TEXT); INSERT INTO EES VALUES (31.5, 'BMW');");
    // The profile still names an .mdb file. Open must swap the extension and read x.db from the
    // same folder.
    m_profile.WriteString(L"EESCAT", L"DBASE", m_folder.Wide("x.mdb"));
    CDaoEESDBase t;
    ASSERT_TRUE(t.Open(nullptr));
    EXPECT_EQ(t.GetPath(), m_folder.Wide("x.db"));
    ASSERT_FALSE(t.IsEOF());
    EXPECT_EQ(t.m_EES, 31.5);
    EXPECT_EQ(t.m_MANUFACTURER, L"BMW");
    // A bare file name is taken relative to the program folder. No y.db exists here, so the path
    // is worked out without looking for the file.
    m_profile.WriteString(L"EESCAT", L"DBASE", L"y.mdb");
    EXPECT_EQ(CDaoEESDBase::GetDefaultPath(), g_strModulePath + L"y.db");
}

TEST_F(VehicleDbTables, JapaneseTableIsReadThroughStatements)
{
    MakeDatabase(m_folder / "japan.db", "CREATE TABLE KZVJapan2000 (NO INTEGER, MANUFACTURER TEXT, NAME TEXT);"
                                        "INSERT INTO KZVJapan2000 VALUES (7, 'TOYOTA', 'COROLLA');");
    // Open takes the path from this global, so it must be set first; the fixture restores the old
    // value afterwards.
    g_strVehicleDBDir = m_folder.Wide("japan.db");
    CDaoGenDBase t;
    // No member fields are bound to columns, so values are fetched by zero-based column index
    // after Execute, which already stands on the first row.
    EXPECT_EQ(t.GetFieldCount(), 0);
    ASSERT_TRUE(t.Open(nullptr));
    EXPECT_TRUE(t.IsOpen());
    ASSERT_TRUE(t.Execute(L"SELECT * FROM [KZVJapan2000] WHERE NO = 7"));
    ASSERT_EQ(t.GetColumnCount(), 3);
    EXPECT_EQ(t.GetFieldName(1), L"MANUFACTURER");
    EXPECT_EQ(t.GetFieldValue(2), L"COROLLA");
}

// The objects answer before any Open, so no fixture is needed. Adding or removing a bound field
// means changing its count here.
TEST(VehicleDbTableNames, AsTheirUsersQueryThem)
{
    EXPECT_EQ(CDaoCountries().GetTableName(), L"Laender");
    EXPECT_EQ(CDaoLocations().GetFieldCount(), 5);
    EXPECT_EQ(CDaoRurov3DBase().GetFieldCount(), 22);
    EXPECT_EQ(CDaoKZVDBase().GetFieldCount(), 42);
    EXPECT_EQ(CDaoEESDBase().GetFieldCount(), 9);
}

TEST_F(VehicleDbTables, PlacesOfOneCountry)
{
    MakeDatabase(m_folder / "longlat.db",
                 "CREATE TABLE Laender (ID INTEGER, LAND TEXT); INSERT INTO Laender VALUES (3, 'Austria');"
                 "CREATE TABLE Koordinaten (ID INTEGER, LATITUDE REAL, LONGITUDE REAL, ORT TEXT, UTCOffset REAL,"
                 " Laender_ID INTEGER);"
                 "INSERT INTO Koordinaten VALUES (1, 48.2, 16.37, 'Wien', 1, 3);"
                 "INSERT INTO Koordinaten VALUES (2, 52.5, 13.4, 'Berlin', 1, 4);");
    CDaoCountries countries;
    // The column is created as LAND; SQLite compares column names without regard to case.
    countries.m_strSort = L"[Land] ASC";
    ASSERT_TRUE(countries.Open(nullptr));
    EXPECT_EQ(countries.m_LAND, L"Austria");
    CDaoLocations places;
    places.m_strSort = L"[ORT] ASC";
    // The filter is the condition alone, without WHERE. It keeps Wien (country 3) and drops Berlin
    // (country 4), hence a record count of 1.
    places.m_strFilter = L"[Laender_ID] = 3";
    ASSERT_TRUE(places.Open(nullptr));
    EXPECT_EQ(places.GetRecordCount(), 1);
    EXPECT_EQ(places.m_ORT, L"Wien");
    EXPECT_EQ(places.m_LONGITUDE, 16.37);
}

// Outside files: whatever the file holds, a table reads what it can and
// nothing half.
TEST_F(VehicleDbTables, DamagedCarDatabases)
{
    const std::string longText(100000, 'A');
    struct Case {
        const char* name;
        std::string sql;   // empty: no SQLite file at all
        std::string bytes; // written instead of a database when given
        bool rows;
    };
    // A row is expected wherever a PKW table can be read, however poor its contents. Missing
    // columns, wrong types and NULL cost only the field concerned, not the row.
    const Case cases[] = {
        {"missing file", "", "", false},
        {"not SQLite", "", "this is no database, only text\n", false},
        {"no PKW table", "CREATE TABLE Other (a TEXT); INSERT INTO Other VALUES ('x');", "", false},
        {"missing columns", "CREATE TABLE PKW (Hersteller TEXT); INSERT INTO PKW VALUES ('VW');", "", true},
        {"texts for numbers",
         "CREATE TABLE PKW (Hersteller TEXT, LGewicht TEXT, Kennummer TEXT); INSERT INTO PKW VALUES ('VW', 'heavy', 'x');",
         "", true},
        {"nulls",
         "CREATE TABLE PKW (Hersteller TEXT, LGewicht REAL, ReifenDim TEXT, GefertigtVon TEXT);"
         " INSERT INTO PKW VALUES ('VW', NULL, NULL, NULL);",
         "", true},
        {"long texts",
         "CREATE TABLE PKW (Hersteller TEXT, ReifenDim TEXT, Radstand TEXT); INSERT INTO PKW VALUES ('VW', '" +
             longText + "', '" + longText + "');",
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = m_folder / "kzv 2013.db";
        // Each case must start without a file; otherwise CREATE TABLE would meet the PKW table
        // left by the case before.
        std::filesystem::remove(file);
        if (!c.bytes.empty())
            m_folder.Write("kzv 2013.db", c.bytes);
        else if (!c.sql.empty())
            MakeDatabase(file, c.sql);
        CDaoKZVDBase t;
        // The result is left unchecked because it differs between the cases; IsEOF tells below
        // whether a row arrived.
        t.Open(nullptr);
        EXPECT_EQ(!t.IsEOF(), c.rows);
        // These defaults hold for every case: 'heavy', NULL, an absent column and an absent row
        // all read as 0.
        EXPECT_EQ(t.m_LGewicht, 0.0);
        EXPECT_EQ(t.m_Kennummer, 0);
        EXPECT_EQ(t.m_Hersteller, c.rows ? L"VW" : L"");
        EXPECT_FALSE(t.m_GefertigtVon.valid);
        std::wstring text;
        t.GetRecordText(text); // never fails, with or without a row
        // The conversion to std::string makes this compare characters; two const char pointers
        // would be compared by address.
        if (std::string(c.name) == "long texts") {
            EXPECT_EQ(t.m_ReifenDim.size(), longText.size());
            EXPECT_NE(text.find(std::wstring(100000, L'A')), std::wstring::npos);
        }
        // The condition can hold only for the missing-file case. It checks that Open did not
        // create the file, which SQLite does by default when it opens a path that does not exist.
        EXPECT_FALSE(std::filesystem::exists(m_folder / "kzv 2013.db") && c.sql.empty() && c.bytes.empty());
    }
}

} // namespace
