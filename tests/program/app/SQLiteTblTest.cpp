/*
 * Runs a table reader that copies the columns of the current row into bound members against a
 * small real database. The fixture writes three vehicles with plain SQLite calls and closes its
 * connection before the reader opens the same file. A typical test sets filter, sort and
 * parameters, calls Requery, which runs the query and loads the first row, then steps on with
 * MoveNext and looks at the members. Failing input matters as much: refused statements, missing
 * files and unmatched columns must leave a defined state.
 */
#include "program/app/SQLiteTbl.h"

#include "platform/fw/CodePage.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

// Ordinals 0 to 4 fill the five slots announced in m_nFields. The sixth column, extra, stays
// unbound on purpose, so a test can reach it by position only.
class Vehicles : public SQLiteTbl {
public:
    Vehicles()
    {
        m_nFields = 5;
        BindString(0, L"name", &name);
        BindInt(1, L"MASS", &mass); // the table spells it "Mass"
        BindDouble(2, L"length", &length);
        BindDate(3, L"built", &built);
        BindField(4, L"picture", kFieldBlob, &picture);
    }
    std::wstring GetTableName() const override { return L"Vehicles"; }

    // No row holds these starting values, so a member that still shows them proves that nothing
    // was read into it.
    std::wstring name = L"unset";
    int32_t mass = -1;
    double length = -1;
    DateTimeValue built;
    SQLiteBlob picture;
};

class SQLiteTable : public ::testing::Test {
protected:
    // The members below are initialised in declaration order before this body runs: file needs
    // folder, and the body needs file. EXPECT is used because the fatal ASSERT macros return from
    // the function, which a constructor does not allow.
    SQLiteTable()
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Insertion order (Golf, Actros, Polo) differs from the order by mass (Polo 1000, Golf
        // 1200, Actros 18000), which makes a sort visible. The dates cover hyphens, slashes and
        // NULL.
        const char* sql =
            "CREATE TABLE Vehicles (name TEXT, Mass INTEGER, length REAL, built TEXT, picture BLOB, extra TEXT);"
            "INSERT INTO Vehicles VALUES ('Golf', 1200, 4.2, '2001-02-03', x'0102', 'a');"
            "INSERT INTO Vehicles VALUES ('Actros', 18000, 12.0, '2001/02/03', NULL, 'b');"
            "INSERT INTO Vehicles VALUES ('Polo', 1000, 3.9, NULL, NULL, 'c');";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        path = fw::FromUtf8(file.string());
    }
    test_support::TempFolder folder;
    std::filesystem::path file = folder / "vehicles.db";
    std::wstring path;
};

// Needs no open database, as only text is built. Going from (false, true, true) to (true, false,
// true) swaps * for ROWID and drops the WHERE part, while the sort stays. The count carries the
// filter but no sort.
TEST_F(SQLiteTable, StatementTexts)
{
    Vehicles t;
    EXPECT_EQ(t.BuildSelect(false, true, true), L"SELECT * FROM [Vehicles]");
    t.m_strFilter = L"[Mass] > ?";
    t.m_strSort = L"[name] DESC";
    EXPECT_EQ(t.BuildSelect(false, true, true), L"SELECT * FROM [Vehicles] WHERE [Mass] > ? ORDER BY [name] DESC");
    EXPECT_EQ(t.BuildSelect(true, false, true), L"SELECT ROWID FROM [Vehicles] ORDER BY [name] DESC");
    EXPECT_EQ(t.BuildCount(), L"SELECT COUNT (*) FROM [Vehicles] WHERE [Mass] > ?");
}

TEST_F(SQLiteTable, ReadsRowsInOrderThroughBoundMembers)
{
    Vehicles t;
    ASSERT_TRUE(t.Open(path.c_str()));
    EXPECT_EQ(t.name, L"unset"); // opening runs no query
    t.m_strSort = L"[Mass]";
    ASSERT_TRUE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 3);
    // Requery already stands on the first row, so BOF here means "on the first row", and it turns
    // false with the first MoveNext.
    EXPECT_TRUE(t.IsBOF());
    EXPECT_FALSE(t.IsEOF());

    EXPECT_EQ(t.name, L"Polo");
    EXPECT_EQ(t.mass, 1000);
    EXPECT_TRUE(t.built.IsEmpty()); // a null date
    EXPECT_EQ(t.picture.Length(), 0);

    ASSERT_TRUE(t.MoveNext());
    EXPECT_EQ(t.name, L"Golf");
    EXPECT_DOUBLE_EQ(t.length, 4.2);
    EXPECT_EQ(t.built, (DateTimeValue{2001, 2, 3, 0, 0, 0, true}));
    EXPECT_EQ(t.picture.data, (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(t.IsBOF());
    EXPECT_EQ(t.GetFieldName(5), L"extra");
    EXPECT_EQ(t.GetFieldValue(5), L"a");
    // Twelve characters: name, tab and Golf make nine, the line end two, and the M begins the next
    // column's line.
    EXPECT_EQ(t.DumpRecord().substr(0, 12), L"name\tGolf\r\nM");

    ASSERT_TRUE(t.MoveNext());
    EXPECT_EQ(t.name, L"Actros");
    // The row does hold a text, 2001/02/03, but only the hyphen form seen in Golf's row is read as
    // a date.
    EXPECT_TRUE(t.built.IsEmpty()); // other separators
    EXPECT_EQ(t.picture.Length(), 0);
    EXPECT_FALSE(t.IsEOF());

    ASSERT_TRUE(t.MoveNext()); // past the last row: end reported, members kept
    EXPECT_TRUE(t.IsEOF());
    EXPECT_EQ(t.name, L"Actros");
    // The step that reaches the end returns true and only the next one false, so a loop has to
    // test IsEOF and not the return value.
    EXPECT_FALSE(t.MoveNext());
}

// Spliced between quotes, the first value would read [name] = 'Golf' OR '1'='1' and match all
// three rows. Bound, it is one odd name that no row has, so the count is 0.
TEST_F(SQLiteTable, FilterValuesAreBoundNotSpliced)
{
    Vehicles t;
    ASSERT_TRUE(t.Open(path.c_str()));
    t.m_strFilter = L"[name] = ?";
    t.m_FilterParams = {std::wstring(L"Golf' OR '1'='1")};
    ASSERT_TRUE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_TRUE(t.IsEOF());
    // An empty result is the one case here where BOF and EOF hold together.
    EXPECT_TRUE(t.IsBOF());
    EXPECT_EQ(t.name, L"unset"); // no row: members keep their values

    t.m_FilterParams = {std::wstring(L"Polo")};
    ASSERT_TRUE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 1);
    EXPECT_EQ(t.mass, 1000);

    t.m_strFilter = L"[Mass] > ? AND [length] < ?";
    // Values go to the placeholders in order and keep their type: mass above 1100 leaves Golf and
    // Actros, length below 5.0 then leaves Golf.
    t.m_FilterParams = {int64_t{1100}, 5.0};
    ASSERT_TRUE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 1);
    EXPECT_EQ(t.name, L"Golf");

    const std::wstring longHeavy = L"SELECT * FROM [Vehicles] WHERE [Mass] > ? AND [length] > ?";
    EXPECT_TRUE(t.Execute(longHeavy)); // (1100, 5.0)
    EXPECT_EQ(t.name, L"Actros");
    // No vehicle is longer than 20.0. Execute still returns true, since it reports that the
    // statement ran, not that a row was found.
    t.m_FilterParams = {int64_t{1100}, 20.0};
    EXPECT_TRUE(t.Execute(longHeavy));
    EXPECT_EQ(t.name, L"Actros");    // no row: nothing read
    t.m_FilterParams = {int64_t{1}}; // one value for two placeholders
    EXPECT_FALSE(t.Execute(longHeavy));
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_FALSE(t.Execute(L"SELECT FROM nowhere"));
}

TEST_F(SQLiteTable, ASelectThatCannotRunReportsTheEnd)
{
    Vehicles t;
    ASSERT_TRUE(t.Open(path.c_str()));
    // Unsorted, this loads Golf; the failing query below must leave that name in place.
    ASSERT_TRUE(t.Requery());
    // The count query leaves the sort out and still finds three rows.
    t.m_strSort = L"[no_such_column]";
    EXPECT_FALSE(t.Requery());
    EXPECT_TRUE(t.IsEOF());
    EXPECT_FALSE(t.MoveNext());
    EXPECT_EQ(t.name, L"Golf");

    // A statement whose placeholders lack values is not kept half made.
    t.m_strSort.clear();
    t.m_FilterParams.clear();
    EXPECT_FALSE(t.Execute(L"SELECT * FROM [Vehicles] WHERE [Mass] > ?"));
    // No columns means that the refused statement is gone, and Step then answers 1 instead of
    // touching it.
    EXPECT_EQ(t.GetColumnCount(), 0);
    EXPECT_EQ(t.Step(), 1);
}

TEST_F(SQLiteTable, OpenIsReadOnlyAndNeverCreates)
{
    Vehicles t;
    const std::filesystem::path missing = file.string() + ".missing";
    EXPECT_FALSE(t.Open(fw::FromUtf8(missing.string()).c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(t.IsOpen());

    ASSERT_TRUE(t.Open(path.c_str()));
    EXPECT_FALSE(t.Open(path.c_str())); // a second open fails and keeps the first
    EXPECT_EQ(t.GetPath(), path);
    EXPECT_FALSE(t.Execute(L"DELETE FROM [Vehicles]"));
    // The count of three after the refused DELETE proves that the rows are still there.
    ASSERT_TRUE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 3);

    EXPECT_TRUE(t.Close());
    EXPECT_EQ(t.GetPath(), L"");
    EXPECT_FALSE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 0);
}

// Open with a null path falls back to m_strDefaultPath. Unlike an open with a given path it also
// runs the query, so count and first row are there without Requery.
TEST_F(SQLiteTable, DefaultDatabaseOpensAndQueries)
{
    struct WithDefault : Vehicles {
        explicit WithDefault(const std::wstring& p) { m_strDefaultPath = p; }
    } t(path);
    EXPECT_TRUE(t.Open(nullptr));
    EXPECT_EQ(t.GetRecordCount(), 3);
    EXPECT_EQ(t.name, L"Golf");
}

TEST_F(SQLiteTable, BindingsOutsideTheTableAreIgnored)
{
    Vehicles t;
    std::wstring stray = L"keep";
    // The indexes -1 and 5 lie just outside the valid 0 to 4. The loop then checks that the
    // address of stray was stored in no slot.
    t.BindString(-1, L"name", &stray);
    t.BindString(5, L"name", &stray);
    ASSERT_EQ(t.GetFields().size(), 5u);
    for (const auto& f : t.GetFields()) EXPECT_NE(f.address, static_cast<void*>(&stray));

    struct Missing : SQLiteTbl {
        Missing()
        {
            m_nFields = 2;
            BindString(0, L"name", &name);
            BindInt(1, L"no_such_column", &value);
        }
        std::wstring GetTableName() const override { return L"Vehicles"; }
        std::wstring name;
        // Starts at 42 so that the later 0 shows the member being cleared, not merely left alone.
        int32_t value = 42;
    } m;
    ASSERT_TRUE(m.Open(path.c_str()));
    ASSERT_TRUE(m.Requery());
    EXPECT_EQ(m.GetFields()[1].ordinal, -1);
    EXPECT_EQ(m.value, 0); // an unmatched column reads as empty
    EXPECT_EQ(m.name, L"Golf");
}

} // namespace

namespace {

TEST(SQLiteTableBadFile, AFileThatIsNoDatabaseReadsNothing)
{
    const test_support::TempFolder folder;
    const std::filesystem::path file = folder / "bad.db";
    test_support::WriteFile(file, "this is no database, just some text that fills more than one header of bytes......");
    Vehicles t;
    // The result is left unchecked because SQLite reads a file only when it is first used; the
    // failure has to show at Requery.
    t.Open(fw::FromUtf8(file.string()).c_str());
    EXPECT_FALSE(t.Requery());
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_TRUE(t.IsEOF());
    EXPECT_EQ(t.name, L"unset");
    EXPECT_FALSE(t.Execute(L"SELECT * FROM [Vehicles]"));
}

} // namespace
