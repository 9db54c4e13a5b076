/*
 * Checks the step from a database file to the lists of manufacturers and models. The file name
 * gives the kind, and the kind sets the global field map that says which field holds what.
 * FillDbfManufacturerList then walks the records and notes where each entry begins in
 * g_ManufacturerFirstRecord. FillDbfModelList and BuildDbfRecordText start from those notes, so
 * the manufacturer list has to be filled before either is called.
 */
#include "program/model/vehicledata/DbfVehicleFiles.h"

#include "tests/program/model/vehicledata/DbfTestFiles.h"

#include <gtest/gtest.h>

namespace {

using dbf_test::DbfBytes;
using dbf_test::MakesFile;
using Strings = std::vector<std::wstring>;

class DbfVehicleFiles : public dbf_test::DbfReaderTest {
protected:
    // The field map is global, so a test starts with the first kind's names here, and the
    // destructor clears the map and the record index for the next one.
    DbfVehicleFiles() { SetFieldMapTesker(g_DbfFieldMap); }
    ~DbfVehicleFiles() override
    {
        ClearFieldMap(g_DbfFieldMap);
        g_ManufacturerFirstRecord.clear();
    }
};

} // namespace

TEST_F(DbfVehicleFiles, KindsFollowTheFirstRuleThatFits)
{
    // Order matters where two rules fit: ADAC_SPE.DBF gives 3, although ADAC97.DBF gives 4.
    // DRUMSEL has to begin the name, so MY_DRUMSEL.DBF has no kind.
    const std::pair<const char*, int> cases[] = {
        {"SPE2005.DBF", 3}, {"ADAC97.DBF", 4},      {"KZVJAPAN2011.DB", 6}, {"KALVIK.DBF", -1},
        {"DRUMSEL.DBF", 1}, {"KFZDATEN.DBF", 1},    {"DATUSE.DBF", 2},      {"SDATA99.DBF", 3},
        {"KZV2013.DB", 5},  {"MY_DRUMSEL.DBF", -1}, {"ADAC_SPE.DBF", 3},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DetectDatabaseKind(name), kind);
    }
}

TEST_F(DbfVehicleFiles, OpeningSetsTheKindsMapAndOpensOnlyDbaseKinds)
{
    // A missing file returns nullopt, which differs from kDbKindNone, and leaves the map as it
    // was.
    EXPECT_EQ(OpenVehicleDatabaseFile(m_folder / "adac97.dbf"), std::nullopt);
    EXPECT_EQ(g_DbfFieldMap.slots[kSlotManufacturer], "HERSTELLER");

    Write("adac97.dbf", MakesFile({{"Opel", "Astra"}}, "AMARKE", "AMODELL"));
    EXPECT_EQ(OpenVehicleDatabaseFile(m_folder / "adac97.dbf"), kDbKindAdac);
    EXPECT_TRUE(g_DbfReader.IsOpen());
    EXPECT_EQ(g_DbfFieldMap.slots[kSlotManufacturer], "AMARKE");
    EXPECT_EQ(g_DbfFieldMap.slots[kSlotTireSize], "TREIFEN");
    // The entry keeps the padding of its 20-character field: 4 letters and 16 blanks.
    EXPECT_EQ(FillDbfManufacturerList(), (Strings{L"Opel" + std::wstring(16, L' ')}));

    // The US map leaves the type addition empty; kinds without a map of their
    // own take the first kind's.
    Write("SData99.dbf", MakesFile({{"Ford", "F150"}}, "MAKE", "MODEL"));
    DbfClose();
    EXPECT_EQ(OpenVehicleDatabaseFile(m_folder / "SData99.dbf"), kDbKindUSSpecs);
    EXPECT_EQ(g_DbfFieldMap.slots[kSlotFrontTrack], "TWF");
    EXPECT_EQ(g_DbfFieldMap.slots[kSlotTypeAddition], "");

    Write("kalvik.dbf", MakesFile({{"Kia", "Rio"}}));
    // With the previous file closed, IsOpen below can only be true if the call itself opened
    // kalvik.dbf. The file exists, so the result is a kind and not nullopt.
    DbfClose();
    EXPECT_EQ(OpenVehicleDatabaseFile(m_folder / "kalvik.dbf"), kDbKindNone);
    EXPECT_FALSE(g_DbfReader.IsOpen());
    EXPECT_EQ(g_DbfFieldMap.slots[kSlotModel], "VERKBEZ");
}

TEST_F(DbfVehicleFiles, ManufacturerRunsBecomeEntriesWithTheirFirstRecords)
{
    ASSERT_TRUE(DbfOpen(
        Write("drumsel.dbf",
              MakesFile({{"A", "a1"}, {"A", "a2"}, {"B", "b1"}, {"A", "a3"}, {"XXXXXXXXXX", ""}, {"C", "c1"}}))));
    // Neighbouring records with the same name form one entry, so A appears twice, at records 1 and
    // 4. The row of X ends the list, and C behind it is not reached.
    const Strings makes = FillDbfManufacturerList();
    ASSERT_EQ(makes.size(), 3u);
    EXPECT_EQ(makes[0].substr(0, 2), L"A ");
    EXPECT_EQ(makes[1].substr(0, 2), L"B ");
    EXPECT_EQ(makes[2].substr(0, 2), L"A ");
    EXPECT_EQ(g_ManufacturerFirstRecord, (std::vector<int64_t>{1, 3, 4}));

    // The index selects the first record and the name limits the run: from record 1, A yields two
    // models and stops at B. The name is compared trimmed and without regard to case. B with index
    // 0 finds A at record 1 and yields nothing, as does an index outside the list.
    EXPECT_EQ(FillDbfModelList(L" a ", 0), (Strings{L"a1", L"a2"}));
    EXPECT_EQ(FillDbfModelList(L"A", 2), (Strings{L"a3"}));
    EXPECT_EQ(FillDbfModelList(L"B", 0), Strings{});
    EXPECT_EQ(FillDbfModelList(L"A", 3), Strings{});
    EXPECT_EQ(FillDbfModelList(L"A", -1), Strings{});
}

TEST_F(DbfVehicleFiles, ModelsOfAnAdacFileCarryTheirTypeAddition)
{
    SetFieldMapAdac(g_DbfFieldMap);
    ASSERT_TRUE(
        DbfOpen(Write("ADAC97.DBF", DbfBytes({{"AMARKE", 'C', 10}, {"AMODELL", 'C', 10}, {"ATYP", 'C', 40}},
                                             {{{"Opel", " Astra", std::string(35, 't')}}, {{"Opel", "Corsa", ""}}}))));
    ASSERT_EQ(FillDbfManufacturerList().size(), 1u);
    // Model and addition are joined by one blank, and the addition is cut from 35 to 29
    // characters. An empty addition still leaves the blank, hence "Corsa ".
    EXPECT_EQ(FillDbfModelList(L"OPEL", 0), (Strings{L"Astra " + std::wstring(29, L't'), L"Corsa "}));
}

TEST_F(DbfVehicleFiles, LongNamesAreCutTo59CharactersBeforeTheyAreCompared)
{
    // The two names differ only in their 60th character, so they fall together if the cut comes
    // before the comparison. Comparing the full names would give two entries.
    const std::string longMake = std::string(59, 'M');
    ASSERT_TRUE(DbfOpen(
        Write("drumsel.dbf", DbfBytes({{"HERSTELLER", 'C', 70}, {"VERKBEZ", 'C', 70}},
                                      {{{longMake + "1", std::string(65, 'v')}}, {{longMake + "2", "second"}}}))));
    // Both cut to the same 59 characters: one entry, two rows.
    EXPECT_EQ(FillDbfManufacturerList(), (Strings{std::wstring(59, L'M')}));
    EXPECT_EQ(FillDbfModelList(std::wstring(59, L'M'), 0), (Strings{std::wstring(59, L'v'), L"second"}));
}

TEST_F(DbfVehicleFiles, RecordTextListsEveryFieldTrimmedAndWidened)
{
    ASSERT_TRUE(DbfOpen(Write("drumsel.dbf", MakesFile({{"A", "a1"}, {"B", " Caf\xE9 "}, {"B", "b2"}}))));
    ASSERT_EQ(FillDbfManufacturerList().size(), 2u);
    std::wstring text = L"head";
    // Entry 1 is B, which begins at record 2, and model 0 of it is that same record. The text is
    // appended to what the string already holds, and the byte 0xE9 becomes U+00E9.
    EXPECT_TRUE(BuildDbfRecordText(text, 1, 0));
    EXPECT_EQ(text, L"head\r\nHERSTELLER \t= B \r\nVERKBEZ \t= Caf\u00E9 ");
    // There are only two entries, so index 2 fails; model 5 of B would be record 2 + 5 = 7 of 3.
    // Both failures leave the text and the current record alone.
    EXPECT_FALSE(BuildDbfRecordText(text, 2, 0));
    EXPECT_FALSE(BuildDbfRecordText(text, 1, 5));
    EXPECT_EQ(g_DbfReader.CurrentRecord(), 2);
    EXPECT_EQ(text, L"head\r\nHERSTELLER \t= B \r\nVERKBEZ \t= Caf\u00E9 ");
}
