/*
 * Drives the vehicle database browser through its public fields and methods and compares the
 * lists, texts and vehicles that result. A test first writes database files into a temporary
 * folder and points g_strVehicleDBDir at one of them; Start then lists what it finds there. The
 * chosen database supplies the manufacturers, the manufacturer together with query, year and kind
 * supplies the rows, and a selected row can be shown or loaded into g_Cars. The fixture fixes the
 * clock, the vehicle count and the folders, since the year list, the next free number and the
 * previews depend on them.
 */
#include "program/app/VehicleDbBrowser.h"

#include "platform/fw/Clock.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"
#include "program/model/vehicledata/VehicleDbRecords.h"
#include "tests/program/model/vehicledata/DbfTestFiles.h"
#include "tests/program/model/vehicledata/VehicleDbTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vehicledb_test::MakeDatabase;

// One row of the PKW table. The dates are written year first, hertyp is what the type-key query is
// matched against, and photos names the preview picture.
struct CarRow {
    int id;
    std::string make, model;
    int kind;
    std::string from, until;
    std::string hertyp = "";
    std::string photos = "";
};

std::string KzvSql(const std::vector<CarRow>& cars)
{
    std::string sql =
        "CREATE TABLE PKW (Kennummer INTEGER, Hersteller TEXT, VerkBez TEXT, LeistungKW REAL, FahrzeugArt_ID INTEGER,"
        " GefertigtVon TEXT, GefertigtBis TEXT, HERTYP TEXT, Photos TEXT, LGewicht REAL, L_S_VA REAL, Laenge REAL,"
        " Radstand TEXT, GetrGaenge TEXT, GetrUeP TEXT, Nmax REAL, NKWmax REAL, Vmax TEXT);";
    for (const CarRow& c : cars) {
        std::string make = c.make;
        // Doubles each quote for SQL, so L'Auto becomes L''Auto. Going on at + 2 steps over both
        // quotes; at + 1 would find the second one again and insert without end. Only the make is
        // treated, so the other texts must hold no quote.
        for (size_t at = make.find('\''); at != std::string::npos; at = make.find('\'', at + 2)) make.insert(at, "'");
        sql += "INSERT INTO PKW VALUES (" + std::to_string(c.id) + ", '" + make + "', '" + c.model + "', 85, " +
               std::to_string(c.kind) + ", '" + c.from + "', '" + c.until + "', '" + c.hertyp + "', '" + c.photos +
               "', 1300, 1.1, 4.2, '2.6', '5', '3.9', 6500, 5500, '190');";
    }
    return sql;
}

// The kind 2 rows without a model supply the manufacturers; the kind 9 and 10 rows are the
// vehicles that get listed. VWX has no kind 2 row and is not offered, and its Golf shows whether
// VW is matched as a whole name. Golf Truck has id 13 but lists between Golf IV and Golf V, so the
// order is by name.
const std::vector<CarRow> kCars = {
    {1, "Alfa Romeo", "", 2, "1900-01-01", "2100-01-01"},
    {2, "Alfa Romeo", "Giulia", 10, "2003-01-01", "2008-12-31", "0035433"},
    {3, "Alfa Romeo", "Spider", 10, "2003-01-01", "2008-12-31"},
    {4, "L'Auto", "", 2, "1900-01-01", "2100-01-01"},
    {5, "L'Auto", "Quatre", 10, "1990-01-01", "2010-12-31"},
    {6, "VW", "", 2, "1900-01-01", "2100-01-01"},
    {7, "VW", "Golf IV", 10, "1997-08-01", "2003-12-31", "0603123", "golf4"},
    {8, "VW", "Golf V", 10, "2003-10-01", "2008-10-31", "0603456", ""},
    {9, "VW", "Polo", 10, "2001-11-01", "2009-05-31"},
    {10, "VW", "Golf Bus", 5, "2003-01-01", "2008-12-31"},
    {11, "VW", "Golf Van", 3, "2004-01-01", "2006-12-31", "0603789"},
    {13, "VW", "Golf Truck", 9, "1990-01-01", "1991-12-31"},
    {12, "VWX", "Golf", 10, "2005-01-01", "2005-12-31"},
};

class DatabaseDialog : public vehicledb_test::VehicleDbTest {
protected:
    DatabaseDialog()
    {
        m_clock.clock.now.year = 2014;
        m_savedCars = g_nCars;
        m_savedLevel = g_nMessageLevel;
        // Two vehicles in use make number 3 the next free one.
        g_nCars = 2;
        for (int i = 0; i < 4; ++i) InitWertByIndex(L"", i, 0, 1);
        std::filesystem::create_directories(m_folder / "db");
        m_profile.WriteString(L"DIRECTORIES", L"DBPREVIEW_2", m_folder.Wide("pict"));
        m_profile.WriteString(L"DIRECTORIES", L"DBPREVIEW", m_folder.Wide("preview"));
    }
    ~DatabaseDialog() override
    {
        // The database file is closed before the base fixture is torn down.
        DbfClose();
        g_nCars = m_savedCars;
        g_nMessageLevel = m_savedLevel;
    }
    // Has to run before Start, which looks for databases in the folder of the file named in
    // g_strVehicleDBDir.
    void UseKzv(const std::string& file = "kzv 2013.db")
    {
        MakeDatabase(m_folder / "db" / file, KzvSql(kCars));
        g_strVehicleDBDir = m_folder.Wide("db/" + file);
    }
    std::vector<std::wstring> Names(const VehicleDbBrowser& b) const
    {
        std::vector<std::wstring> names;
        for (const auto& r : b.rows) names.push_back(r.name);
        return names;
    }
    // Sets the query and leaves the edit, as the user does.
    void Query(VehicleDbBrowser& b, const std::wstring& text)
    {
        b.query = text;
        b.QueryChanged();
        b.ChooseYear(b.yearIndex);
    }

    fw::ScopedManualClock m_clock;
    int16_t m_savedCars = 0;
    int32_t m_savedLevel = 0;
};

TEST(QueryWords, SplitAndYear)
{
    using W = std::vector<std::wstring>;
    EXPECT_EQ(SplitQueryWords(L"05 VW Golf"), (W{L"05", L"VW", L"Golf"}));
    EXPECT_EQ(SplitQueryWords(L"\"Alfa Romeo\" Giulia"), (W{L"Alfa Romeo", L"Giulia"}));
    // A second blank makes an empty word; a single one at the end does not.
    EXPECT_EQ(SplitQueryWords(L"a  b "), (W{L"a", L"", L"b"}));
    EXPECT_EQ(SplitQueryWords(L""), W{});
    const struct {
        const wchar_t* first;
        // Short numbers are completed to a year: 49 gives 2049, 51 gives 1951. The four-digit
        // years 1949 and 2050 are out of range, and like a word that is no number they give the
        // second argument, here 1999.
        int year;
    } years[] = {{L"05", 2005},   {L"51", 1951},   {L"49", 2049}, {L"1949", 1999},
                 {L"2050", 1999}, {L"1985", 1985}, {L"VW", 1999}, {L"0", 2000}};
    for (const auto& y : years) EXPECT_EQ(QueryYear({y.first, L"x"}, 1999), y.year) << fw::ToUtf8(y.first);
    EXPECT_EQ(GetDBaseTypeKey(5), L"DB_KZV");
    EXPECT_EQ(GetDBaseTypeKey(7), L"DB_DATFILE");
    EXPECT_EQ(GetDBaseTypeKey(9), L"-");
    EXPECT_EQ(GetDBaseType(L"kba 2013", 3), 8);
    EXPECT_EQ(GetDBaseType(L"1995 Specs", 3), 3);
}

TEST_F(DatabaseDialog, FolderWithoutDatabases)
{
    m_folder.Write("db/notes.txt", "x");
    g_strVehicleDBDir = m_folder.Wide("db/kzv 2013.db");
    VehicleDbBrowser b;
    b.Start();
    EXPECT_TRUE(b.databases.empty());
    EXPECT_TRUE(b.manufacturers.empty());
    EXPECT_TRUE(b.rows.empty());
    // One entry stands before the years; 2014 down to 1964 makes 51 more.
    EXPECT_EQ(b.years.size(), 52u);
    EXPECT_EQ(b.years[1], 2014);
    EXPECT_EQ(b.years.back(), 1964);
}

TEST_F(DatabaseDialog, FilesInTheirOrder)
{
    UseKzv();
    for (const char* name : {"ADAC96.DBF", "kfzdaten.dbf", "kalvik.dbf", "KZVJAPAN2015.DB", "KZVJapan2016.db",
                             "SData95.dbf", "SPE1995.DBF", "Spe2015.dbf", "spe2016.dbf"})
        m_folder.Write(std::string("db/") + name, "");
    VehicleDbBrowser b;
    b.Start();
    // Ten files give eight entries: the two with 2016 in their names are left out, while the two
    // that read as 1995 Specs both stay.
    EXPECT_EQ(b.databases, (std::vector<std::wstring>{L"KZV 2013", L"ADAC96", L"Tesker", L"Kalvik", L"KZVJapan2015",
                                                      L"1995 Specs", L"1995 Specs", L"2015 Specs"}));
    EXPECT_EQ(b.databaseIndex, 0);
    EXPECT_EQ(b.label, L"KZV 2013");
}

TEST_F(DatabaseDialog, QueryNarrowsTheList)
{
    UseKzv();
    VehicleDbBrowser b;
    b.Start();
    EXPECT_EQ(b.manufacturers, (std::vector<std::wstring>{L"Alfa Romeo", L"L'Auto", L"VW"}));
    struct Case {
        const wchar_t* query;
        std::wstring manufacturer;
        std::vector<std::wstring> rows;
    };
    // The cases share one browser, so the choice carries over: the last one still has L'Auto from
    // the case before it. For 2005 only Golf V is left, because Golf IV ended in 2003 and Golf
    // Truck in 1991, the van and the bus are of kinds 3 and 5, and Polo lacks the word.
    const Case cases[] = {
        // The year 2005 and the search word; kinds 2 to 7 never show.
        {L"05 VW Golf", L"VW", {L"Golf V"}},
        {L"51 VW Golf", L"VW", {}},
        {L"49 VW", L"VW", {}},
        {L"1949 VW", L"VW", {L"Golf IV", L"Golf Truck", L"Golf V", L"Polo"}}, // outside: all years
        {L"2050 vw golf", L"VW", {L"Golf IV", L"Golf Truck", L"Golf V"}},
        {L"VW", L"Alfa Romeo", {L"Giulia", L"Spider"}}, // one word: the first entry
        {L"\"Alfa Romeo\" Spi", L"Alfa Romeo", {L"Spider"}},
        {L"L'Auto", L"Alfa Romeo", {L"Giulia", L"Spider"}},
        {L"l'auto quatre", L"L'Auto", {L"Quatre"}},
        // No entry begins so: the choice stays, and the words are only searched for.
        {L"x' OR '1'='1 a", L"L'Auto", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.query));
        Query(b, c.query);
        ASSERT_GE(b.manufacturerIndex, 0);
        EXPECT_EQ(b.manufacturers[static_cast<size_t>(b.manufacturerIndex)], c.manufacturer);
        EXPECT_EQ(Names(b), c.rows);
    }
    b.query.clear();
    b.ChooseManufacturer(2);
    ASSERT_EQ(b.rows.size(), 4u);
    EXPECT_EQ(b.rows[0].power, L"85 kW");
    EXPECT_EQ(b.rows[0].dates, L"08.1997-12.2003");
    // This is the Kennummer of Golf IV, not its place in the list.
    EXPECT_EQ(b.rows[0].data, 7);
}

TEST_F(DatabaseDialog, TypeKeyQuery)
{
    // The second script runs on the file made here and turns its kind 2 rows into kind 6.
    UseKzv("kba 2013.db");
    // The type-key database lists its manufacturers by the kinds 3, 4, 6, 7, 13.
    MakeDatabase(m_folder / "db" / "kba 2013.db", "UPDATE PKW SET FahrzeugArt_ID = 6 WHERE FahrzeugArt_ID = 2;");
    VehicleDbBrowser b;
    b.Start();
    ASSERT_TRUE(b.IsKba());
    ASSERT_EQ(b.manufacturers.size(), 3u);
    b.keyParts[1] = L"0603";
    // The parts join to the key start 06034; the signs % and . do not count. Of the keys 0603123,
    // 0603456 and 0603789 only the one of Golf V begins so.
    b.keyParts[2] = L"4%..";
    b.TypeKeyQuery();
    EXPECT_EQ(b.query, L"\"VW\" Golf V");
    EXPECT_EQ(Names(b), std::vector<std::wstring>{L"Golf V"});
    b.kindIndex = 1;
    b.yearIndex = 0;
    b.TypeKeyQuery();
    EXPECT_EQ(Names(b), std::vector<std::wstring>{L"Golf V"});

    b.keyParts[2] = L"999-";
    b.TypeKeyQuery();
    EXPECT_EQ(b.query, L"");
    // The key filter is gone: the manufacturer's cars list again.
    b.ChooseManufacturer(2);
    // With kindIndex still at 1, Golf Truck of kind 9 is not listed.
    EXPECT_EQ(Names(b), (std::vector<std::wstring>{L"Golf IV", L"Golf V", L"Polo"}));
}

TEST_F(DatabaseDialog, LoadingIntoSlots)
{
    UseKzv();
    VehicleDbBrowser b;
    b.Start();
    EXPECT_EQ(b.vehicleNumber, 3);
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kNoSelection);
    b.ChooseManufacturer(2);
    // Row 2 of Golf IV, Golf Truck, Golf V, Polo. It goes to vehicle number 3, which is g_Cars[2],
    // since numbers start at 1. The load raises g_nCars to 3 and moves the number on to 4.
    b.SelectVehicle(2);
    EXPECT_NE(b.RecordText().find(L"Golf V"), std::wstring::npos);
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kLoaded);
    EXPECT_EQ(g_nCars, 3);
    EXPECT_EQ(g_Cars[2].m_strText[1], L"Golf V");
    // The vehicle keeps where it came from: the database kind, 5, and the Kennummer, 8.
    EXPECT_EQ(g_Cars[2].m_nValuesAfterTexts[0], 5);
    EXPECT_EQ(g_Cars[2].m_nValuesAfterTexts[1], 8);
    EXPECT_EQ(b.vehicleNumber, 4);

    // The number is held between 1 and the next free one, 4.
    b.VehicleNumberChanged(9);
    EXPECT_EQ(b.vehicleNumber, 4);
    b.VehicleNumberChanged(0);
    EXPECT_EQ(b.vehicleNumber, 1);

    // Over a vehicle in use: asked only with the level's bit, outside fixed-slot mode.
    m_messages.service.shown.clear();
    g_nMessageLevel = 0x40;
    m_messages.service.answers = {fw::IDNO};
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kDeclined);
    EXPECT_NE(g_Cars[0].m_strText[1], L"Golf V");
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    // In fixed-slot mode the load overwrites without asking, so the count of shown boxes stays at
    // 1.
    b.fixedSlot = 1;
    b.vehicleNumber = 1;
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kLoaded);
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(g_Cars[0].m_strText[1], L"Golf V");

    // Set directly, the number passes by the limits of VehicleNumberChanged, so LoadVehicle has to
    // refuse it itself.
    b.vehicleNumber = 33;
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kBadNumber);
    EXPECT_EQ(m_messages.service.shown.back().text, LoadAppString(kStrBadVehicleNumber));
}

TEST_F(DatabaseDialog, PreviewPicture)
{
    UseKzv();
    m_folder.Write("preview/b.JPG", "b");
    m_folder.Write("preview/a.txt", "a");
    m_folder.Write("preview/c.jpg", "c");
    m_folder.Write("preview/golf4/z.jpg", "z");
    m_folder.Write("pict/GOLF4.jpg", "g");
    VehicleDbBrowser b;
    b.Start();
    b.ChooseManufacturer(2);
    b.SelectVehicle(2); // no Photos value
    // Without a Photos value a picture from the preview folder is taken, b.JPG before c.jpg and
    // whatever the case of the extension. The text file is skipped and the picture in the
    // subfolder is not used.
    EXPECT_EQ(b.PreviewPicture().filename(), "b.JPG");
    m_folder.Write("pict/.jpg", "dot");
    b.SelectVehicle(2);
    // The empty value plus the extension gives the name .jpg, and the DBPREVIEW_2 folder goes
    // before the preview folder.
    EXPECT_EQ(b.PreviewPicture().filename(), ".jpg");
    b.SelectVehicle(0); // "golf4"
    EXPECT_EQ(b.PreviewPicture().filename(), "GOLF4.jpg");
    EXPECT_EQ(m_profile.GetString(L"DIRECTORIES", L"DBPREVIEW_2", L""), m_folder.Wide("pict") + L"/");
}

TEST_F(DatabaseDialog, OlderDatabases)
{
    UseKzv();
    m_folder.Write("db/DRUMSEL.DBF",
                   dbf_test::DbfBytes({{"HERSTELLER"}, {"VERKBEZ"}, {"L_GEW"}, {"L_S_VA"}, {"RADSTAND"}},
                                      {{{"AUDI", "80", "1100", "1.2", "2.5"}},
                                       {{"AUDI", "100", "1300", "1.3", "2.7"}},
                                       {{"BMW", "318", "1200", "1.2", "2.6"}}}));
    m_folder.Write("db/kalvik.dbf", "");
    MakeDatabase(m_folder / "db" / "KZVJAPAN2010.DB",
                 "CREATE TABLE KZVJapan2000 (NO INTEGER, MANUFACTURER TEXT, NAME TEXT, LENGTHMM TEXT);"
                 "INSERT INTO KZVJapan2000 VALUES (3, ' HONDA ', 'CIVIC', '4300');"
                 "INSERT INTO KZVJapan2000 VALUES (4, 'TOYOTA', 'YARIS', '3900');");
    VehicleDbBrowser b;
    b.Start();
    ASSERT_EQ(b.databases, (std::vector<std::wstring>{L"KZV 2013", L"Kalvik", L"Drumsel", L"KZVJapan2010"}));

    b.ChooseDatabase(2);
    EXPECT_EQ(b.detectedKind, kDbKindTesker);
    // The manufacturers keep the padding of the ten-character dBASE field, while the vehicle names
    // are trimmed.
    EXPECT_EQ(b.manufacturers, (std::vector<std::wstring>{L"AUDI      ", L"BMW       "}));
    EXPECT_EQ(Names(b), (std::vector<std::wstring>{L"80", L"100"}));
    b.SelectVehicle(1);
    EXPECT_NE(b.RecordText().find(L"L_GEW \t= 1300"), std::wstring::npos);
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kLoaded);
    EXPECT_EQ(g_Cars[2].m_AxleData.emptyMass, 1300.0);
    EXPECT_EQ(g_Cars[2].m_nValuesAfterTexts[0], kDbKindTesker);
    // There is no Kennummer here; 1 is the place of the second record counted from 0.
    EXPECT_EQ(g_Cars[2].m_nValuesAfterTexts[1], 1);

    b.ChooseDatabase(3);
    EXPECT_EQ(b.manufacturers, (std::vector<std::wstring>{L"HONDA", L"TOYOTA"}));
    b.ChooseManufacturer(1);
    ASSERT_EQ(Names(b), std::vector<std::wstring>{L"YARIS"});
    b.SelectVehicle(0);
    EXPECT_NE(b.RecordText().find(L"NAME \t= YARIS\r\n"), std::wstring::npos);
    EXPECT_TRUE(b.PreviewPicture().empty());

    // "Kalvik" has no kind: nothing to list or load.
    b.ChooseDatabase(1);
    EXPECT_EQ(b.detectedKind, -1);
    EXPECT_TRUE(b.manufacturers.empty());
    EXPECT_TRUE(b.rows.empty());
    EXPECT_EQ(b.LoadVehicle(nullptr), VehicleDbBrowser::kNoSelection);
}

} // namespace
