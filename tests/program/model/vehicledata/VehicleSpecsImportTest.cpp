/*
 * These tests run the import of yearly vehicle texts into DBF tables, the slicing of a single text
 * line, and the renumbering of files in a folder. The fixture builds a temporary folder with the
 * table template in one subfolder and the texts in another, which also receives the tables. A test
 * writes template and texts, calls Import, then looks at the folder, the messages shown and the
 * records read back through the global DBF reader. The import returns 1 after a failure as well as
 * after success, so failures are recognised by messages and missing tables.
 */
#include "program/model/vehicledata/VehicleSpecsImport.h"

#include "program/core/AppHelpers.h"
#include "program/model/vehicledata/RenumberFiles.h"
#include "tests/program/model/vehicledata/DbfTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using dbf_test::DbfBytes;
using dbf_test::Field;

// The template: the 18 columns, make and model wider than their slices, and
// a further field that stays blank.
std::string TemplateBytes(const std::string& leaveOut = "")
{
    std::vector<Field> fields;
    for (const char* name : kSpecsColumns) {
        if (name == leaveOut) continue;
        const std::string n = name;
        // MAKE and MODEL exceed the 20 and 45 characters cut from a line, so a cut seen in the
        // table comes from the slicing and not from the column. Four characters suffice for the
        // rest, the longest being the 2100 of CW; WDIST needs five for 56/44.
        fields.push_back({n, 'C', n == "MAKE" ? 30 : n == "MODEL" ? 50 : n == "WDIST" ? 5 : 4});
    }
    fields.push_back({"NOTE", 'C', 6});
    return DbfBytes(fields, {});
}

// A line of the texts: seven characters, the make, its end tag and the
// model's start tag, the model, then the data behind their tag.
std::string SpecsLine(const std::string& make, const std::string& model, const std::string& myr = "05")
{
    // Behind the data tag position alone decides: 21 characters in threes for A1 to G1, 18 in
    // threes for OL to TWR, then four for CW, five for WDIST and two for MYR. That makes 7 + 6 + 3
    // = 16 columns, 18 with make and model.
    return "<V><MA>" + make + "</MA><MO>" + model + "</MO><DA>" + "A01B01C01D01E01F01G01" + "411200210270170168" +
           "2100" + "56/44" + myr;
}

// Texts and tables share one folder, so a test can check that a run left nothing else behind by
// counting the entries.
class SpecsImport : public dbf_test::DbfReaderTest {
protected:
    SpecsImport()
    {
        // The folders have to exist before a test writes a template or text into them.
        fs::create_directories(m_folder / "program");
        fs::create_directories(m_folder / "texts");
    }
    void WriteTemplate(const std::string& bytes) { m_folder.Write("program/SPECS_TEMPLATE.DBF", bytes); }
    int Import(const SpecsImportProgress& progress = {})
    {
        return ImportVehicleSpecsText(m_folder.Wide("texts"), m_folder.Wide("texts"), progress,
                                      m_folder.Wide("program") + L"/");
    }
    std::set<std::string> Tables() const
    {
        // A directory is listed in no fixed order; the set makes the names comparable.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder / "texts"))
            if (e.path().extension() == ".dbf") names.insert(e.path().filename().string());
        return names;
    }
    // Each record of the table as field name -> trimmed value.
    std::vector<std::map<std::string, std::string>> ReadBack(const std::string& table)
    {
        std::vector<std::map<std::string, std::string>> rows;
        // ASSERT cannot be used in a function that returns a value, so a table that fails to open
        // is reported and reading goes on.
        EXPECT_TRUE(DbfOpen(m_folder / "texts" / table));
        // Records count from 1, and the first number that cannot be read ends the table.
        for (int64_t n = 1; DbfReadRecord(n); ++n) {
            std::map<std::string, std::string> row;
            for (size_t f = 0; f < g_DbfReader.Fields().size(); ++f) {
                std::string v = DbfGetValue(static_cast<int>(f));
                DbfTrim(v);
                row[g_DbfReader.Fields()[f].name] = v;
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// The year comes from the file name, whose case does not matter. 1969 and 2020 lie outside the
// range: they get neither a table nor a progress call.
TEST_F(SpecsImport, OneTablePerYearInRange)
{
    WriteTemplate(TemplateBytes());
    // Windows and Unix line ends are mixed on purpose, with an empty line and one of blanks and a
    // tab between the two records.
    m_folder.Write("texts/SP1995.txt",
                   SpecsLine("CHEVROLET", "S10 PICKUP") + "\r\n\r\n   \t\n" + SpecsLine("FORD", "F150", "95") + "\n");
    m_folder.Write("texts/sp2001.TXT", SpecsLine("VW", "GOLF") + "\n");
    m_folder.Write("texts/SP1969.txt", SpecsLine("OLD", "CAR") + "\n");
    m_folder.Write("texts/SP2020.txt", SpecsLine("NEW", "CAR") + "\n");
    std::vector<int> years;
    EXPECT_EQ(Import([&](int year) {
                  years.push_back(year);
                  return true;
              }),
              1);
    EXPECT_EQ(years, (std::vector<int>{1995, 2001}));
    EXPECT_EQ(Tables(), (std::set<std::string>{"SPE1995.dbf", "SPE2001.dbf"}));
    EXPECT_TRUE(m_messages.service.shown.empty());

    const auto rows = ReadBack("SPE1995.dbf");
    ASSERT_EQ(rows.size(), 2u); // the empty lines add nothing
    const std::map<std::string, std::string> first = rows[0];
    EXPECT_EQ(first.at("MAKE"), "CHEVROLET");
    EXPECT_EQ(first.at("MODEL"), "S10 PICKUP");
    EXPECT_EQ(first.at("A1"), "A01");
    EXPECT_EQ(first.at("G1"), "G01");
    EXPECT_EQ(first.at("OL"), "411");
    EXPECT_EQ(first.at("TWR"), "168");
    EXPECT_EQ(first.at("CW"), "2100");
    EXPECT_EQ(first.at("WDIST"), "56/44");
    EXPECT_EQ(first.at("MYR"), "05");
    EXPECT_EQ(first.at("NOTE"), "");
    EXPECT_EQ(rows[1].at("MYR"), "95");
    EXPECT_EQ(ReadBack("SPE2001.dbf").at(0).at("MAKE"), "VW");
}

// Slices are taken by position, so a short line or a missing tag must yield shortened or empty
// values and not a read outside the text. In the line without a data tag the search gives -1, and
// adding the tag's four characters starts A1 at index 3, which is "<MA"; B1 follows at 6. WDIST
// would start at 46, beyond the 39 characters, and is empty.
TEST_F(SpecsImport, SlicesOfLongAndDamagedLines)
{
    struct Case {
        const char* name;
        std::string line;
        std::map<std::string, std::string> want;
    };
    const std::string make25(25, 'M');
    const std::string model50(50, 'O');
    const Case cases[] = {
        {"long make and model",
         SpecsLine(make25, model50),
         {{"MAKE", std::string(20, 'M')}, {"MODEL", std::string(45, 'O')}}},
        // Without its data tag the slices start at -1: shifted, never outside.
        {"no data tag",
         "<V><MA>AUDI</MA><MO>A4</MO>xxxxxxxxxxxx",
         {{"MAKE", "AUDI"}, {"MODEL", "A4"}, {"A1", "<MA"}, {"B1", ">AU"}, {"MYR", ""}, {"WDIST", ""}}},
        {"no tags", "short", {{"MAKE", ""}, {"MODEL", ""}, {"A1", "rt"}, {"CW", ""}}},
        {"end tags only", "</MO></MA>", {{"MAKE", ""}, {"MODEL", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> values;
        for (auto& [name, value] : SpecsLineValues(c.line)) values[name] = value;
        // The map merges equal names, so 18 entries also mean that every column name came back
        // once, even for damaged lines.
        EXPECT_EQ(values.size(), 18u);
        for (const auto& [name, want] : c.want) EXPECT_EQ(values.at(name), want) << name;
    }
}

// Cancelling differs from a fault: even the years already let through leave no table, an older
// table keeps its content and no message appears.
TEST_F(SpecsImport, CancelChangesNothing)
{
    WriteTemplate(TemplateBytes());
    for (const char* name : {"texts/SP1990.txt", "texts/SP1991.txt", "texts/SP1992.txt", "texts/SP1993.txt"})
        m_folder.Write(name, SpecsLine("FORD", "ESCORT") + "\n");
    m_folder.Write("texts/SPE1990.dbf", "older table");
    int calls = 0;
    // The first two calls return true and the third false, which ends the import; the fourth year
    // is not asked about.
    Import([&](int) { return ++calls <= 2; });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Tables(), (std::set<std::string>{"SPE1990.dbf"}));
    EXPECT_EQ(m_folder.Read("texts/SPE1990.dbf"), "older table");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder / "texts"), {}), 5); // the texts and the old table
    EXPECT_TRUE(m_messages.service.shown.empty());
}

// A fault part-way: the tables made before it stay, the one it hit leaves nothing.
TEST_F(SpecsImport, AFaultKeepsTheTablesMadeBeforeIt)
{
    WriteTemplate(TemplateBytes());
    for (const char* name : {"texts/SP1990.txt", "texts/SP1991.txt", "texts/SP1992.txt"})
        m_folder.Write(name, SpecsLine("FORD", "ESCORT") + "\n");
    Import([&](int year) {
        // The progress call for a year comes before its table is made, so removing the template
        // here lets 1990 succeed and makes 1991 fail.
        if (year == 1991) fs::remove(m_folder / "program/SPECS_TEMPLATE.DBF");
        return true;
    });
    EXPECT_EQ(Tables(), (std::set<std::string>{"SPE1990.dbf"}));
    EXPECT_EQ(ReadBack("SPE1990.dbf").at(0).at("MODEL"), "ESCORT");
    // Three texts and the one finished table: no partial file for 1991 remains, and 1992 was not
    // started.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder / "texts"), {}), 4);
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
}

TEST_F(SpecsImport, UnfitTemplateEndsWithAnError)
{
    m_folder.Write("texts/SP1995.txt", SpecsLine("FORD", "ESCORT") + "\n");
    m_folder.Write("texts/SPE1995.dbf", "older table");
    struct Case {
        const char* name;
        std::string bytes; // empty: no template
    };
    const Case cases[] = {{"missing", ""}, {"no WDIST", TemplateBytes("WDIST")}, {"not a table", "nonsense"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the previous case's template; removing a file that is not there
        // is no error.
        fs::remove(m_folder / "program/SPECS_TEMPLATE.DBF");
        if (!c.bytes.empty()) WriteTemplate(c.bytes);
        m_messages.service.shown.clear();
        EXPECT_EQ(Import(), 1);
        ASSERT_EQ(m_messages.service.shown.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the failure text; details may follow it.
        EXPECT_EQ(m_messages.service.shown[0].text.rfind(LoadAppString(kStrSpecsImportFailed), 0), 0u);
        EXPECT_EQ(m_folder.Read("texts/SPE1995.dbf"), "older table");
    }
}

TEST(RenumberFolder, FilesInNameOrderWithoutRegardToCase)
{
    test_support::TempFolder folder;
    folder.Write("b.jpg", "B");
    folder.Write("a.jpg", "A");
    folder.Write("C.JPG", "C");
    folder.Write("notes.txt", "N");
    // A directory whose name matches must not be renamed or use up a number.
    fs::create_directory(folder / "x.jpg");
    std::string why;
    ASSERT_TRUE(RenumberFiles(folder.Path().string(), ".jpg", &why)) << why;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(folder.Path()))
        after[e.path().filename().string()] = e.is_directory() ? "<dir>" : folder.Read(e.path().filename().string());
    // Name order is byte order: "C.JPG" before "a.jpg".
    EXPECT_EQ(after, (std::map<std::string, std::string>{
                         {"01.jpg", "C"}, {"02.jpg", "A"}, {"03.jpg", "B"}, {"notes.txt", "N"}, {"x.jpg", "<dir>"}}));
}

} // namespace
