#include "kzvlib/FileVersionInfo.h"
#include "platform/fw/CodePage.h"
#include "program/app/ColvexDoc.h"
#include "program/model/collision/RurovList.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicledata/RenumberFiles.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

class DocMethods : public AutomationTest {
protected:
    DocMethods() : doc(*app.Documents().OnFileNew()) {}
    // The list is global, so a collision time set in one test would otherwise be found by the
    // next.
    ~DocMethods() override { g_RurovList.RemoveAll(); }

    CColvexDoc& doc;
};

TEST_F(DocMethods, StoredStepIsTheStorageIntervalTimesFifteenMilliseconds)
{
    // The interval is global as well and is put back at the end. With 4 the step is 4 * 0.015 =
    // 0.06.
    const int32_t interval = g_SaveInter;
    g_SaveInter = 4;
    EXPECT_DOUBLE_EQ(doc.GetDT(), 0.06);
    g_SaveInter = 1;
    EXPECT_DOUBLE_EQ(doc.GetDT(), 0.015);
    g_SaveInter = interval;
}

TEST_F(DocMethods, CrcOfTheFileBytes)
{
    test_support::TempFolder folder;
    folder.Write("check.txt", "123456789");
    folder.Write("empty.txt", "");
    folder.Write("zeros.bin", std::string(70000, '\0'));
    // Published check value of "123456789"; an empty file folds in nothing.
    EXPECT_EQ(doc.CalculateCRC(folder.Path("check.txt").string()), 0xCBF43926u);
    // A missing file and a folder give 0 too, so a caller cannot tell an unreadable path from an
    // empty file by the result.
    EXPECT_EQ(doc.CalculateCRC(folder.Path("empty.txt").string()), 0u);
    EXPECT_EQ(doc.CalculateCRC(folder.Path("missing.txt").string()), 0u);
    EXPECT_EQ(doc.CalculateCRC(folder.Path().string()), 0u);
    // Longer than one read: the same as the bytes folded one by one.
    uint32_t crc = 0xFFFFFFFFu;
    // The register starts with all bits set and is inverted at the end, as CRC-32 requires. For an
    // empty file that leaves ~0xFFFFFFFF = 0.
    for (int n = 0; n < 70000; ++n) {
        // Each byte is 0, so nothing is folded in before the shifts.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    EXPECT_EQ(doc.CalculateCRC(folder.Path("zeros.bin").string()), ~crc);
}

TEST_F(DocMethods, CrcOpensTheUtf8Path)
{
    test_support::TempFolder folder;
    // The ü takes two bytes in UTF-8, so the file is found only if the path is decoded as such.
    folder.Write("Prüfsumme.txt", "123456789");
    EXPECT_EQ(doc.CalculateCRC((folder.Path() / "Prüfsumme.txt").string()), 0xCBF43926u);
}

TEST_F(DocMethods, VersionTextOrParameterNotFound)
{
    const std::string version = doc.GetParameterStr(0, 1);
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(Ver\. \d+\.\d+\.\d+\.\d+)"))) << version;
    EXPECT_EQ(version, fw::ToUtf8(KZVLib::KZVGetVersionInfo()));
    // The first argument makes no difference here; the second one selects the version.
    EXPECT_EQ(doc.GetParameterStr(5, 1), version);
    EXPECT_EQ(doc.GetParameterStr(0, 0), "parameter not found");
    EXPECT_EQ(doc.GetParameterStr(0, 2), "parameter not found");
}

TEST_F(DocMethods, UtmOfTheCentralMeridianAndTheOutputsAgree)
{
    // 15° E is the central meridian of zone 33, whose false easting is 500 km.
    EXPECT_NEAR(doc.LongLatToUTM_X(15.0, 48.0), 500000.0, 1e-6);
    // Both start at a value that no result here has, so an output left unwritten would show.
    double x = -1, y = -1;
    doc.LongLatToUTM(16.37, 48.21, x, y);
    // Exact equality is intended: all three methods have to give the same result for the same
    // point, not just a close one.
    EXPECT_EQ(x, doc.LongLatToUTM_X(16.37, 48.21));
    EXPECT_EQ(y, doc.LongLatToUTM_Y(16.37, 48.21));
    // Northing of 48.21° N lies between 5.3 and 5.4 thousand km.
    EXPECT_GT(y, 5.3e6);
    EXPECT_LT(y, 5.4e6);
}

TEST_F(DocMethods, ParameterRecordIsShownOnlyWithACount)
{
    // With a first argument of 0 nothing is shown. That argument is not part of the text, which
    // lists the four values after it.
    doc.SetParameterArray(0, 1, 2, 3, 4.5);
    EXPECT_TRUE(messages.service.shown.empty());
    doc.SetParameterArray(1, 1, 2, 3, 4.5);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"1, 2, 3, 4.500000");
}

TEST_F(DocMethods, DriverSettingsGoToEverySlotAndIndexesOutsideAreRefused)
{
    // Slot 32 gets values of its own, so a loop that ran one slot too far would be noticed.
    g_Cars[32].m_nDriverModel = 7;
    g_Cars[32].m_PID[1].coeff[0] = 9.0;
    doc.SetDriverModel(2);
    doc.SetPIDValues(1.5, 0.25, 0.125);
    EXPECT_EQ(doc.GetDriverModel(), 2);
    for (int car = 0; car < 32; ++car) {
        SCOPED_TRACE(car);
        EXPECT_EQ(g_Cars[car].m_nDriverModel, 2);
        EXPECT_EQ(g_Cars[car].m_PID[1].coeff[2], 0.125);
    }
    // The exchange slot is not a vehicle slot.
    EXPECT_EQ(g_Cars[32].m_nDriverModel, 7);
    EXPECT_EQ(g_Cars[32].m_PID[1].coeff[0], 9.0);

    // Gives car 3 other values than the rest, which shows that the getter without a car number
    // does not read them.
    doc.SetPIDValuesCar(3, 4.0, 5.0, 6.0);
    double p = 0, i = 0, d = 0;
    doc.GetPIDValues(p, i, d);
    EXPECT_EQ((std::vector<double>{p, i, d}), (std::vector<double>{1.5, 0.25, 0.125}));
    // The index counts from 0 in the order of the setter: 1 is the second value, 0.25.
    EXPECT_EQ(doc.GetPIDValues_1(1), 0.25);
    EXPECT_EQ(doc.GetPIDValuesCar(3, 2), 6.0);

    struct Case {
        int16_t car, which;
    };
    // Valid cars are 0 to 31 and valid indexes 0 to 2. Car 32 does exist in the table and holds
    // 9.0 at index 0, so the 0.0 shows that it is refused and not merely empty.
    for (const Case c : {Case{0, 3}, Case{0, -1}, Case{32, 0}, Case{-1, 0}, Case{100, 1}}) {
        SCOPED_TRACE(testing::Message() << c.car << ", " << c.which);
        EXPECT_EQ(doc.GetPIDValuesCar(c.car, c.which), 0.0);
    }
    EXPECT_EQ(doc.GetPIDValues_1(3), 0.0);
    doc.SetPIDValuesCar(32, 7.0, 7.0, 7.0);
    doc.SetPIDValuesCar(-1, 7.0, 7.0, 7.0);
    // The setter refuses the same cars: neither 7.0 has reached the exchange slot.
    EXPECT_EQ(g_Cars[32].m_PID[1].coeff[0], 9.0);
    EXPECT_FALSE(doc.LoadCarRolloverDefinition(32, "x.mbdef"));
    EXPECT_FALSE(doc.LoadCarRolloverDefinition(-1, "x.mbdef"));
}

TEST_F(DocMethods, FrictionPolygonsByIndex)
{
    // With no polygons the count is 0, and -1.0 answers for an index that does not exist.
    EXPECT_EQ(doc.GetNrOfFrictionPolys(), 0);
    EXPECT_EQ(doc.GetPolyFriction(0), -1.0);
    g_FrictionPolygons.AddFlatPolygon(0.7);
    g_FrictionPolygons.AddFlatPolygon(0.3);
    EXPECT_EQ(doc.GetNrOfFrictionPolys(), 2);
    EXPECT_EQ(doc.GetPolyFriction(1), 0.3);
    EXPECT_EQ(doc.GetPolyFriction(-1), -1.0);
    EXPECT_EQ(doc.GetPolyFriction(2), -1.0);
    doc.SetPolyFriction(1, 0.45);
    // With two polygons the index 2 is one too many. Neither this call nor the one with -1 may
    // leave 0.9 anywhere.
    doc.SetPolyFriction(2, 0.9);
    doc.SetPolyFriction(-1, 0.9);
    EXPECT_EQ(doc.GetPolyFriction(0), 0.7);
    EXPECT_EQ(doc.GetPolyFriction(1), 0.45);
    // Changing a friction value does not mark the document as modified.
    EXPECT_FALSE(doc.IsModified());
    doc.DeleteAllFrictionPolygons();
    EXPECT_EQ(doc.GetNrOfFrictionPolys(), 0);
}

TEST_F(DocMethods, FirstCollisionTimeOrMinusOne)
{
    EXPECT_EQ(doc.GetTColl(), -1.0);
    CRurovData later, first;
    later.time = 3.25;
    first.time = 1.5;
    // Only the second entry is filled here, and the answer is still -1. The time is taken from
    // entry 0, not from the earliest one found.
    g_RurovList.SetRurov(1, &later, 0);
    EXPECT_EQ(doc.GetTColl(), -1.0);
    g_RurovList.SetRurov(0, &first, 0);
    EXPECT_EQ(doc.GetTColl(), 1.5);
}

TEST_F(DocMethods, RequestAnswersFromTheNameValueTable)
{
    g_ServerCardata.SetValue("SOLUTION", "0.25");
    doc.strRequestVal = "old";
    // The name was stored in capitals and is asked for in small letters, so the case does not
    // matter.
    EXPECT_TRUE(doc.Request("solution"));
    EXPECT_EQ(doc.strRequestVal, "0.25");
    // An unknown name also returns true but empties the text, so the old answer cannot be mistaken
    // for a new one.
    EXPECT_TRUE(doc.Request("NO_SUCH_NAME"));
    EXPECT_EQ(doc.strRequestVal, "");
}

TEST_F(DocMethods, SetBusyGoesThroughTheTableToTheFlag)
{
    EXPECT_EQ(doc.GetBusy(), 0);
    doc.SetBusy();
    // The call writes "1" under BUSY in the table, and the getter has to see the same state as a
    // number.
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "1");
    EXPECT_EQ(doc.GetBusy(), 1);
}

TEST_F(DocMethods, ExecuteHandsTheCommandToTheInterpreterAndIsAlwaysTrue)
{
    EXPECT_TRUE(doc.Execute("[NEWSIM]"));
    // An unknown command returns true as well and adds nothing to the log, so the result does not
    // tell whether anything was carried out.
    EXPECT_TRUE(doc.Execute("not a command"));
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"view post 32803"});
}

struct CameraHost : DdeHost {
    // While closed it returns false and leaves the camera untouched, which is how a missing 3D
    // window looks to the document.
    bool GetCameraParameters(Camera& camera) override
    {
        if (!open) return false;
        camera = Camera{1, 2, 3, 0.5f, 0.25f, 35, 1};
        return true;
    }
    bool open = false;
};

TEST_F(DocMethods, CameraValuesOnlyFromAnOpenWindow)
{
    CameraHost camera;
    SetDdeHost(&camera);
    // The host never supplies 9 or 7, so these values show whether the outputs were written at
    // all.
    float v[6] = {9, 9, 9, 9, 9, 9};
    int16_t mode = 7;
    doc.GetCameraParameters(v[0], v[1], v[2], v[3], v[4], v[5], mode);
    EXPECT_EQ((std::vector<float>(v, v + 6)), (std::vector<float>{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(mode, 7);
    camera.open = true;
    doc.GetCameraParameters(v[0], v[1], v[2], v[3], v[4], v[5], mode);
    EXPECT_EQ((std::vector<float>(v, v + 6)), (std::vector<float>{1, 2, 3, 0.5f, 0.25f, 35}));
    EXPECT_EQ(mode, 1);
}

struct CountingOptimizer : OptimizerLink {
    void Optimize() override { ++runs; }
    void ResetToStart(int mode) override { resets.push_back(mode); }
    int runs = 0;
    std::vector<int> resets;
};

// Each call counts once whatever is passed: two runs, and two resets with mode 0 although 3 was
// asked for in one of them.
TEST_F(DocMethods, OptimiserCallsIgnoreTheirArguments)
{
    CountingOptimizer counting;
    SetOptimizerLink(&counting);
    doc.RunOptimizer(5, 1);
    doc.RunOptimizer(0, 0);
    doc.GotoColl(3);
    doc.GotoColl(0);
    EXPECT_EQ(counting.runs, 2);
    EXPECT_EQ(counting.resets, (std::vector<int>{0, 0}));
}

TEST_F(DocMethods, ResetUndoStopsNewSnapshots)
{
    // Switched on first, so that the 0 afterwards is the work of the call.
    g_bUndoOn = 1;
    doc.ResetUndo();
    EXPECT_EQ(g_bUndoOn, 0);
}

// Names and contents of the folder's entries; folders show as "<dir>".
std::map<std::string, std::string> Listing(const test_support::TempFolder& folder)
{
    // The map sorts by name, so two listings can be compared whatever order the file system
    // returns.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.Path())) {
        const std::string name = e.path().filename().string();
        entries[name] = e.is_directory() ? "<dir>" : folder.Read(name);
    }
    return entries;
}

// Keeps the contents without their names. A multiset counts equal contents separately, so a lost
// duplicate would still be noticed.
std::multiset<std::string> Contents(const std::map<std::string, std::string>& listing)
{
    std::multiset<std::string> contents;
    for (const auto& [name, bytes] : listing) contents.insert(bytes);
    return contents;
}

TEST_F(DocMethods, FilesAreNumberedInListingOrderFoldersStay)
{
    test_support::TempFolder folder;
    folder.Write("a.jpg", "A");
    folder.Write("b.jpg", "B");
    folder.Write("notes.txt", "N");
    // This folder's name ends in the extension too, but only files may be numbered.
    fs::create_directory(folder / "x.jpg");

    std::string why;
    EXPECT_TRUE(doc.NumRenameAllFiles(folder.Path().string(), ".jpg", &why)) << why;
    const auto after = Listing(folder);
    EXPECT_EQ(after.size(), 4u);
    EXPECT_EQ(after.at("x.jpg"), "<dir>");
    EXPECT_EQ(after.at("notes.txt"), "N");
    // The order in which a folder is listed is not fixed, so either file may become 01.jpg. The
    // set accepts both ways but demands that both contents survive.
    const std::set<std::string> numbered{after.at("01.jpg"), after.at("02.jpg")};
    EXPECT_EQ(numbered, (std::set<std::string>{"A", "B"}));
}

TEST_F(DocMethods, NewNamesThatAreOldNamesLoseNothingInAnyOrder)
{
    // In the second order b.jpg has to become 01.jpg while another file still has that name.
    // Renaming one after the other would overwrite it.
    for (const auto& order :
         {std::vector<std::string>{"01.jpg", "b.jpg"}, std::vector<std::string>{"b.jpg", "01.jpg"}}) {
        SCOPED_TRACE(order[0]);
        test_support::TempFolder folder;
        folder.Write("01.jpg", "first");
        folder.Write("b.jpg", "second");
        std::string why;
        // Called directly with a given order, because the document's method takes whatever order
        // the file system returns.
        ASSERT_TRUE(RenumberListedFiles(folder.Path().string(), order, ".jpg", &why)) << why;
        // Each file takes the number of its place in the listing.
        EXPECT_EQ(Listing(folder),
                  (std::map<std::string, std::string>{{"01.jpg", order[0] == "01.jpg" ? "first" : "second"},
                                                      {"02.jpg", order[0] == "01.jpg" ? "second" : "first"}}));
    }
}

TEST_F(DocMethods, RenumberingThatWouldReplaceOrLeaveTheFolderRenamesNothing)
{
    struct Case {
        const char* name;
        std::string extension;
        bool blockingFolder;
    };
    // An extension with a separator would turn the new name into a path, in the first case one
    // outside the folder. In the last case 02.jpg is taken, a name that only the second of the two
    // files needs.
    const Case cases[] = {
        {"extension with a separator", "/../escaped.jpg", false},
        {"extension with a separator inside", ".j/pg", false},
        {"a new name held by a folder", ".jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder folder;
        folder.Write("a.jpg", "A");
        folder.Write("b.jpg", "B");
        if (c.blockingFolder) fs::create_directory(folder / "02.jpg");
        const auto before = Listing(folder);
        std::string why;
        EXPECT_FALSE(doc.NumRenameAllFiles(folder.Path().string(), c.extension, &why));
        EXPECT_FALSE(why.empty());
        // The whole listing must be as before, so a first file already renamed when the second one
        // fails would count as an error.
        EXPECT_EQ(Listing(folder), before);
        EXPECT_EQ(Contents(Listing(folder)), Contents(before));
    }
    test_support::TempFolder folder;
    std::string why;
    // A folder that does not exist is a failure with a reason, not a success with nothing to do.
    EXPECT_FALSE(doc.NumRenameAllFiles((folder / "missing").string(), ".jpg", &why));
    EXPECT_FALSE(why.empty());
}

} // namespace
