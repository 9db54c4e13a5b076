/*
 * Checks the catalogue from its SQLite file to the drawn thumbnail. Most query tests build a small
 * database in a temporary folder with Make and read it back with Rows, which opens, filters and
 * formats it as the texts the list shows. The photo tests write JPEG files, load them and draw
 * them into a recording device whose calls are then counted and measured. The fixture fixes the
 * speed unit to km/h, because the program keeps that factor in a global.
 */
#include "program/windows/collision/EESCatalogueQuery.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/collision/EESCatalogueData.h"
#include "program/windows/collision/EESPhotoDrawing.h"
#include "tests/program/app/AppTestSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/PictureDib.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

// The INSERT statements that use this table name no columns, so their values must follow exactly
// this order.
const char* const kTable =
    "CREATE TABLE EES (DEF REAL, EES REAL, WEIGHT REAL, MANUFACTURER TEXT, MODEL TEXT, OFFSET REAL, PDOF INTEGER,"
    " PICT TEXT, SOURCE TEXT);";

// Gives a test its own folder and a factor of 3.6 from m/s to km/h, and puts the global back
// afterwards so that other tests see the old value.
class EESCatalogueQueryTest : public AppTest {
protected:
    EESCatalogueQueryTest() { g_Mps2Vel = 3.6; }
    ~EESCatalogueQueryTest() override { g_Mps2Vel = m_saved; }
    // Member initialisers run before the constructor's body, so this still reads the old factor
    // and not 3.6.
    const double m_saved = g_Mps2Vel;

    std::wstring Make(const std::string& sql, const char* name = "ees.db")
    {
        // CREATE TABLE fails if the table is already there, so a name can be used again only once
        // its file is gone.
        std::filesystem::remove(folder / name);
        sqlite3* db = nullptr;
        sqlite3_open((folder / name).c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        return folder.Wide(name);
    }
    // The result of a catalogue that cannot be queried is an empty list, the same as for one
    // without matching rows. The make is the value for the "?" in the filter and stays empty when
    // there is none.
    std::vector<EESRow> Rows(const std::wstring& path, const std::wstring& filter, const std::wstring& make = {})
    {
        CDaoEESDBase table;
        OpenEESCatalogue(table, path);
        if (!QueryEESCatalogue(table, filter, make)) return {};
        return ReadEESRows(table, EESUnits{});
    }

    test_support::TempFolder folder;
};

TEST_F(EESCatalogueQueryTest, RowsShowTheirValuesInTheUsersUnits)
{
    const std::wstring path =
        Make(std::string(kTable) + "INSERT INTO EES VALUES (250, 36, 1200, 'Opel', 'Astra', 10, 1, 'opel/ast1', 'AZT');"
                                   "INSERT INTO EES VALUES (-1, -1, -1, 'Audi', 'A4', 0, 7, 'audi/a41', 'Varnok 2002');"
                                   "INSERT INTO EES VALUES (100, 100, 900, 'L''Auto', 'Un', 0, 3, 'x', 'AZT');"
                                   "INSERT INTO EES VALUES (100, 20, 900, 'L''Auto', 'Un', 0, 2, 'y', 'AZT');");
    const auto rows = Rows(path, L"");
    ASSERT_EQ(rows.size(), 4u);
    // Sorted by manufacturer, model, EES; a negative value means none.
    EXPECT_EQ(rows[0].texts[0], L"Audi");
    for (int c : {2, 3, 4}) EXPECT_EQ(rows[0].texts[size_t(c)], L"-") << c;
    EXPECT_EQ(rows[0].texts[5], L"-");
    // The order is by number: as texts, "100.0" would come before "20.0".
    EXPECT_EQ(rows[1].texts[2], L"20.0");
    EXPECT_EQ(rows[2].texts[2], L"100.0");
    // The order is that of the list and not of the table: the offset comes last, and the
    // deformation of 250 shows as 25.
    const std::array<std::wstring, kEESColumns> opel = {L"Opel",    L"Astra",     L"36.0", L"1200", L"25",
                                                        Str(40612), L"opel/ast1", L"AZT",  L"10"};
    EXPECT_EQ(rows[3].texts, opel);
    EXPECT_EQ(rows[3].position, 3);

    // mph and inches: 36 km/h = 22.4 mph, 25 cm = 9.8 in, shown whole.
    CDaoEESDBase table;
    OpenEESCatalogue(table, path);
    ASSERT_TRUE(QueryEESCatalogue(table, L"", L""));
    const auto imperial = ReadEESRows(table, EESUnits{2.23693629, true});
    EXPECT_EQ(imperial[3].texts[2], L"22.4");
    EXPECT_EQ(imperial[3].texts[4], L"10");

    // The manufacturer is a bound value: an apostrophe finds its rows.
    EXPECT_EQ(Rows(path, L"([MANUFACTURER] = ?)", L"L'Auto").size(), 2u);
    // Pasted into the SQL, this text would make the condition true for all four rows; bound, it is
    // just a name that no row has.
    EXPECT_TRUE(Rows(path, L"([MANUFACTURER] = ?)", L"x' OR '1'='1").empty());
    // The filter of the choices, with the default sources: the Varnok entry goes.
    const std::wstring filter = BuildEESFilter(false, L"10 - 20", 0, EESSourceSettings{}, 1 / 3.6);
    // Of the EES values 36, -1, 100 and 20 only the last is in the range, so its upper end counts
    // as inside.
    const auto ranged = Rows(path, filter);
    ASSERT_EQ(ranged.size(), 1u);
    EXPECT_EQ(ranged[0].texts[6], L"y");

    ASSERT_TRUE(QueryEESCatalogue(table, L"", L""));
    EXPECT_EQ(ReadEESManufacturers(table), (std::vector<std::wstring>{L"Audi", L"L'Auto", L"Opel"}));
}

TEST_F(EESCatalogueQueryTest, RangeChoiceForASpeed)
{
    // FindEESRange returns an index into this list. The upper end belongs to a range, so 100 is
    // still in "80 - 100", while 100.5 and -1 fit none and fall back to "*".
    const auto& ranges = EESRangeChoices();
    const struct {
        double v;
        const wchar_t* range;
    } cases[] = {{17, L"10 - 20"}, {0, L" 0 - 15"}, {100, L"80 - 100"}, {100.5, L"*"}, {-1, L"*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ranges[size_t(FindEESRange(c.v))], c.range);
    }
}

TEST_F(EESCatalogueQueryTest, DamagedCataloguesListWhatCanBeRead)
{
    // One transaction around the inserts: without it SQLite would commit each of the 100,000 rows
    // by itself, which takes far longer.
    std::string many = std::string(kTable) + "BEGIN;";
    for (int i = 0; i < 100000; ++i)
        many += "INSERT INTO EES VALUES (100, " + std::to_string(i % 120) + ", 1000, 'M" + std::to_string(i % 50) +
                "', 'X', 0, 1, 'p" + std::to_string(i) + "', 'AZT');";
    many += "COMMIT;";
    const struct {
        const char* name;
        std::string sql;   // empty: none
        const char* bytes; // the file's bytes instead
        size_t rows;
    } cases[] = {
        {"missing file", "", nullptr, 0},
        {"not SQLite", "", "no database here\n", 0},
        {"no table", "CREATE TABLE Other (a INTEGER);", nullptr, 0},
        {"columns missing",
         "CREATE TABLE EES (MANUFACTURER TEXT, MODEL TEXT, EES REAL); INSERT INTO EES VALUES ('Opel', 'Astra', 30);",
         nullptr, 1},
        {"texts for numbers",
         std::string(kTable) + "INSERT INTO EES VALUES ('deep', 'fast', 'heavy', 'Opel', 'A',"
                               " 'x', 'side', 'p', 'AZT');",
         nullptr, 1},
        {"NULLs",
         std::string(kTable) + "INSERT INTO EES VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);",
         nullptr, 1},
        {"100,000 rows", many, nullptr, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file name. The missing file needs this removal wherever it stands in
        // the table, as nothing is written for it.
        std::filesystem::remove(folder / "ees.db");
        if (c.bytes) {
            std::FILE* f = std::fopen((folder / "ees.db").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.bytes, f);
            std::fclose(f);
        } else if (!c.sql.empty()) {
            Make(c.sql);
        }
        const auto rows = Rows(folder.Wide("ees.db"), L"");
        ASSERT_EQ(rows.size(), c.rows);
        // SQLite keeps a text such as 'heavy' in a REAL column as it is, so the reader really
        // meets texts where it wants numbers.
        if (c.rows == 1) {
            // What is missing or unreadable shows as nothing, never half a row.
            EXPECT_EQ(rows[0].texts[5], L"-");
            EXPECT_TRUE(rows[0].texts[3] == L"0" || rows[0].texts[3] == L"-") << fw::ToUtf8(rows[0].texts[3]);
        }
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(EESCatalogueQueryTest, DamagedPhotosShowNothing)
{
    const auto pixel = [](uint32_t, uint32_t) { return 0xFF808080u; };
    const std::string jpeg = test_support::Jpeg(8, 6, pixel);
    // A baseline frame header declaring 30,000 × 30,000 pixels, then nothing.
    std::string huge = "\xFF\xD8\xFF\xC0";
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one.
    huge += std::string("\x00\x11\x08\x75\x30\x75\x30\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 17);
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"good", jpeg, true},
        {"truncated", jpeg.substr(0, jpeg.size() / 2), false},
        {"empty", "", false},
        {"text named .jpg", "just some words\n", false},
        {"30,000 x 30,000 declared", huge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("pics/P1ak.jpg", c.bytes);
        HDIB dib = LoadCataloguePicture(folder / "pics/P1ak.jpg");
        EXPECT_EQ(dib != nullptr, c.loads);
        if (dib) {
            EXPECT_EQ(Zeichna::GetDibWidth(dib), 8);
            fw::GlobalFree(dib);
        }
        // The thumbnail item draws its frame with or without the picture.
        gdi::RecordingDevice dc;
        // The entry "P1a" gets its thumbnail from P1ak.jpg. Being selected adds a second polygon
        // to that of the frame, hence two below even when no picture is drawn.
        DrawEESPhotoItem(dc, RECT{0, 0, 300, 200}, EESPhotoEntry{folder.Path("pics"), L"P1a"}, L"AZT", true);
        EXPECT_EQ(dc.Calls("Blit").size(), c.loads ? 1u : 0u);
        EXPECT_EQ(dc.Calls("PolyPolygon").size(), 2u);
    }
    // A PICT that leads out of the picture folder names no photo.
    const std::wstring dirs = folder.Wide("pics") + L"/";
    // The first path leads back into pics, where P1ak.jpg still lies from the loop above, so an
    // empty set means that the path itself was refused.
    for (const wchar_t* pict : {L"../pics/P1", L"/etc/P1", L"C:\\pics\\P1"}) {
        SCOPED_TRACE(fw::ToUtf8(pict));
        EXPECT_TRUE(EESPhotoSet(dirs, pict, L"AZT").empty());
    }
}

TEST_F(EESCatalogueQueryTest, ThumbnailsFitTheirItems)
{
    // Two thirds of the width, rounded down: 100 gives 66.
    EXPECT_EQ(EESPhotoItemHeight(300), 200);
    EXPECT_EQ(EESPhotoItemHeight(100), 66);
    folder.Write("pics/T1ak.jpg", test_support::Jpeg(400, 300, [](uint32_t, uint32_t) { return 0xFF204060u; }));
    gdi::RecordingDevice dc;
    DrawEESPhotoItem(dc, RECT{0, 0, 300, 200}, EESPhotoEntry{folder.Path("pics"), L"T1a"}, L"AZT", false);
    // The item less a pixel is 298 × 198; 198 · 400 / 300 = 264 wide around x = 150.
    const auto blits = dc.Calls("Blit");
    ASSERT_EQ(blits.size(), 1u);
    // The height decides the scale: at the full width of 298 the picture would be 223 high, more
    // than the 198 there are. Half of 264 on either side of 150 gives 18 and 282.
    EXPECT_EQ(blits[0].rect.left, 18);
    EXPECT_EQ(blits[0].rect.top, 1);
    EXPECT_EQ(blits[0].rect.right, 282);
    EXPECT_EQ(blits[0].rect.bottom, 199);
    // Not selected: the white frame alone.
    EXPECT_EQ(dc.Calls("PolyPolygon").size(), 1u);
}

TEST(EESSettings, AddingAFolderNeverLeavesAnEmptyEntryInFront)
{
    const struct {
        const wchar_t* dirs;
        const wchar_t* expected;
    } cases[] = {
        {L"", L"/new/"},
        {L"/a/", L"/a/;/new/"},
        {L"/a/;", L"/a/;/new/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.dirs));
        const std::wstring dirs = AddPictureDir(c.dirs, FixPictureDir(L"/new"));
        EXPECT_EQ(dirs, c.expected);
        // Joining with ";" regardless would turn an empty list into ";/new/", whose first entry is
        // empty.
        EXPECT_EQ(EESPictureDirEntry(dirs, 0).empty(), false);
    }
}

} // namespace
