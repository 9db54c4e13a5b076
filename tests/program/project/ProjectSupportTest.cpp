#include "program/model/vehicle/ModelFile.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectLinks.h"
#include "program/project/ProjectSupport.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/CarList.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "tests/program/project/RecordingProjectHost.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using test_support::TempFolder;

namespace {

// Counts the entries of /proc/self/fd, so it needs Linux. The directory iterator holds a
// descriptor of its own while it runs, which is counted too; only a comparison of two results
// means anything, not the number itself.
size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(ModelFile, KeepsOnlyTheVehicleTextSlotsAndOpensByKind)
{
    TempFolder dir;
    dir.Write("old.txt", "keep me");
    const size_t before = OpenDescriptors();

    // Kinds outside 1 to 4 and types without a slot give 2 and leave nothing open;
    // a create kind for such a type empties nothing.
    EXPECT_EQ(ModelOpenFile(dir.Wide("old.txt"), 1, 5), 2);
    // The file exists, so a create kind that opened first and checked the type later would empty
    // it; the content check below would catch that.
    EXPECT_EQ(ModelOpenFile(dir.Wide("old.txt"), 1, kModelOpenCreate), 2);
    EXPECT_EQ(ModelOpenFile(dir.Wide("old.txt"), kModelFileVehicleText, 0), 2);
    EXPECT_EQ(ModelOpenFile(dir.Wide("missing.txt"), kModelFileVehicleText, kModelOpenRead), 2);
    EXPECT_EQ(ModelOpenFile(dir.Wide("missing.txt"), kModelFileVehicleText, kModelOpenReadWrite), 2);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(dir.Read("old.txt"), "keep me");
    EXPECT_EQ(g_hVehTextFile, -1);
    EXPECT_FALSE(fs::exists(dir / "missing.txt"));

    // Type 4 with kind 2 creates the file and keeps it until closed with type 4.
    ASSERT_EQ(ModelOpenFile(dir.Wide("new.txt"), kModelFileVehicleText, kModelOpenCreate), 0);
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    ASSERT_GE(g_hVehTextFile, 0);
    ASSERT_EQ(::write(g_hVehTextFile, "abc", 3), 3);
    // Closing another type succeeds but must not touch this slot, which is why the descriptor is
    // checked again before the real close.
    EXPECT_EQ(ModelCloseFile(1), 0);
    EXPECT_GE(g_hVehTextFile, 0);
    EXPECT_EQ(ModelCloseFile(kModelFileVehicleText), 0);
    EXPECT_EQ(g_hVehTextFile, -1);
    EXPECT_EQ(ModelCloseFile(kModelFileVehicleText), 0); // already closed
    EXPECT_EQ(dir.Read("new.txt"), "abc");

    // Kind 1 reads an existing file; the second slot is its own.
    ASSERT_EQ(ModelOpenFile(dir.Wide("old.txt"), kModelFileSecond, kModelOpenRead), 0);
    char buf[8] = {};
    // Seven bytes are exactly "keep me"; the eighth byte of the zeroed buffer stays 0 and ends the
    // string for the comparison.
    EXPECT_EQ(::read(ModelFileHandle(kModelFileSecond), buf, 7), 7);
    EXPECT_STREQ(buf, "keep me");
    EXPECT_EQ(g_hVehTextFile, -1);
    // Kind 4 empties the file it opens, and replaces the slot's earlier descriptor.
    ASSERT_EQ(ModelOpenFile(dir.Wide("old.txt"), kModelFileSecond, kModelOpenReadWriteCreate), 0);
    EXPECT_EQ(dir.Read("old.txt"), "");
    ModelCloseFile(kModelFileSecond);
    EXPECT_EQ(ModelFileHandle(kModelFileSecond), -1);
    // The second slot was opened twice but closed once, so the count matches only if the second
    // open also closed the descriptor it replaced.
    EXPECT_EQ(OpenDescriptors(), before);
}

// Answers the queries from plain fields that a test fills in beforehand. The finite element times
// are written even when hasFE is false, so a caller has to go by the return value and not by the
// two numbers.
class RecordedLinks : public ProjectLinks {
public:
    std::vector<std::wstring> LoadedVehicleModels() override { return models; }
    void GetReplayTimeRange(double& first, double& last) override
    {
        first = replay[0];
        last = replay[1];
    }
    bool GetFEResultTimeRange(double& firstMs, double& lastMs) override
    {
        firstMs = fe[0];
        lastMs = fe[1];
        return hasFE;
    }

    std::vector<std::wstring> models;
    double replay[2] = {0, 0};
    // In milliseconds, unlike the replay times in seconds: 5500 here is 5.5 in the joined range.
    double fe[2] = {0, 0};
    bool hasFE = false;
};

// Installs the links for its own lifetime without owning them. The destructor sets null and does
// not bring back an earlier pointer, so two of these must not be nested.
class ScopedLinks {
public:
    explicit ScopedLinks(ProjectLinks* links) { SetProjectLinks(links); }
    ~ScopedLinks() { SetProjectLinks(nullptr); }
};

class ReferencedFiles : public ::testing::Test {
protected:
    ReferencedFiles() : m_scope(&links) {}
    // The picture list is global and outlives the fixture, so it is emptied here to keep one
    // test's pictures out of the next.
    ~ReferencedFiles() override { g_pRasterImages->RemoveAll(); }
    // Replaces the whole list with images that carry nothing but a file name. No picture data is
    // loaded, so the names need not belong to real pictures or even to existing files.
    static void SetPictures(std::initializer_list<std::wstring> files)
    {
        g_pRasterImages->RemoveAll();
        for (const std::wstring& f : files) {
            auto image = std::make_unique<RasterImage>();
            image->m_strFileName = f;
            g_pRasterImages->Append(std::move(image));
        }
    }
    std::wstring W(const fs::path& p) const { return fw::FromUtf8(p.string()); }

    TempFolder dir;
    RecordedLinks links;
    // Declared after links on purpose: members are destroyed in reverse order, so the global
    // pointer is cleared while the links still exist.
    ScopedLinks m_scope;
};

TEST_F(ReferencedFiles, ModelFoldersAndPicturesArriveBesideTheProject)
{
    dir.Write("Data/3DDxf/Cars/Sedan/sedan.x", "mesh");
    dir.Write("Data/3DDxf/Cars/Sedan/tex/paint.png", "png");
    dir.Write("Models/Bus/bus.x", "bus");
    dir.Write("pics/site.jpg", "jpg");
    dir.Write("P/accident/3DDxf/Cars/Sedan/sedan.x", "stale");
    // The first path has a 3DDxf part, so its folder lands under the target from that part on:
    // Data/3DDxf/Cars/Sedan becomes P/accident/3DDxf/Cars/Sedan. The folder is copied as a whole,
    // which brings tex/paint.png along although no model names it.
    links.models = {W(dir / "Data/3DDxf/Cars/Sedan/sedan.x"), W(dir / "Models/Bus/bus.x")};
    // The file gone.jpg is never written; a missing picture must not stop the others from being
    // copied.
    SetPictures({W(dir / "pics/site.jpg"), W(dir / "pics/gone.jpg")});

    CopyReferencedFiles(W(dir / "P/accident.pro"));

    // The target folder is the project path without its extension.
    const fs::path target = dir / "P/accident";
    EXPECT_EQ(test_support::ReadFile(target / "3DDxf/Cars/Sedan/sedan.x"), "mesh"); // replaced
    EXPECT_EQ(test_support::ReadFile(target / "3DDxf/Cars/Sedan/tex/paint.png"), "png");
    // Without a 3DDxf part the whole folder without its root.
    const fs::path bus = target / fs::relative(dir / "Models/Bus", "/") / "bus.x";
    EXPECT_EQ(test_support::ReadFile(bus), "bus");
    EXPECT_EQ(test_support::ReadFile(target / "site.jpg"), "jpg");
    EXPECT_FALSE(fs::exists(target / "gone.jpg"));
}

// Save and Save As copy the referenced files when the setting asks for it;
// the recovery copy and a save with the setting off do not.
TEST_F(ReferencedFiles, SaveAndSaveAsCopyThemWhenTheSettingIsOn)
{
    dir.Write("pics/site.jpg", "jpg");
    SetPictures({W(dir / "pics/site.jpg")});
    CProgramSettings* settings = GetProgramSettings();
    const bool was = settings->m_bSaveDXObjects;
    struct Case {
        int op;
        bool setting;
        bool copied;
    } cases[] = {{kProOpSave, true, true},
                 {kProOpSaveAs, true, true},
                 {kProOpSaveCopy, true, false},
                 {kProOpSaveAs, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        settings->m_bSaveDXObjects = c.setting;
        // Each case saves into its own folder, P0 to P3, so a picture copied by an earlier case
        // cannot make a later one look right.
        const std::string name = "P" + std::to_string(n++);
        fs::create_directories(dir / name);
        ASSERT_EQ(SaveProject(W(dir / (name + "/accident.pro")), c.op, 0), 0) << c.op;
        EXPECT_TRUE(fs::exists(dir / (name + "/accident.pro")));
        EXPECT_EQ(fs::exists(dir / (name + "/accident/site.jpg")), c.copied) << c.op << ' ' << c.setting;
    }
    settings->m_bSaveDXObjects = was;
}

TEST_F(ReferencedFiles, StoredFoldersThatClimbOutOrHoldTheTargetAreSkipped)
{
    dir.Write("Data/3DDxf/x.x", "x");
    dir.Write("Data/outside.txt", "o");
    dir.Write("P/model.x", "p");
    // The part from "3DDxf" on would put Data's files into P/Data, outside
    // the target; the project's own folder holds the target and would copy
    // into itself.
    links.models = {W(dir.Path()) + L"/Data/3DDxf/../../Data/outside.txt", W(dir / "P/model.x")};

    CopyReferencedFiles(W(dir / "P/accident.pro"));

    const fs::path target = dir / "P/accident";
    // The target folder is made even though both models are skipped; being empty shows that
    // neither left a partial copy.
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_FALSE(fs::exists(dir / "P/Data"));
}

TEST(ShellCopy, CopiesFoldersAndFilesAndReportsFailuresByTheirTextLength)
{
    TempFolder dir;
    dir.Write("src/a.txt", "a");
    dir.Write("src/sub/b.txt", "b");
    const auto W = [&](const char* name) { return dir.Wide(name); };

    // The destination comes first and the source second. The *.* pattern stands for the contents
    // of src with its subfolders, and they go straight into dst, which is created, not into
    // dst/src.
    EXPECT_EQ(ShellCopy(W("dst"), W("src/*.*")), 0);
    EXPECT_EQ(dir.Read("dst/a.txt"), "a");
    EXPECT_EQ(dir.Read("dst/sub/b.txt"), "b");
    // A single file into an existing folder, and under a new name.
    EXPECT_EQ(ShellCopy(W("dst/sub"), W("src/a.txt")), 0);
    EXPECT_EQ(dir.Read("dst/sub/a.txt"), "a");
    EXPECT_EQ(ShellCopy(W("c.txt"), W("src/a.txt")), 0);
    EXPECT_EQ(dir.Read("c.txt"), "a");
    // Windows separators in stored paths.
    EXPECT_EQ(ShellCopy(W("dst2"), W("src") + L"\\*.*"), 0);
    EXPECT_EQ(dir.Read("dst2/sub/b.txt"), "b");

    const int missing = ShellCopy(W("dst"), W("nothing/*.*"));
    EXPECT_GT(missing, 0);
    // A failure returns the length of the system's error text. That wording belongs to the C++
    // library, so the expected length is computed here and not written as a number.
    EXPECT_EQ(missing, static_cast<int>(std::make_error_code(std::errc::no_such_file_or_directory).message().size()));
    EXPECT_GT(ShellCopy(W("dst"), W("nothing.txt")), 0);
    // Copying a folder into its own subfolder would feed the copy with its own output; it has to
    // fail and leave no inner folder behind.
    EXPECT_GT(ShellCopy(W("src/sub/inner"), W("src/*.*")), 0);
    EXPECT_FALSE(fs::exists(dir / "src/sub/inner"));
}

class ResultTimeRange : public CarTest {
protected:
    ResultTimeRange() : m_scope(&links) {}
    RecordedLinks links;
    ScopedLinks m_scope;
};

TEST_F(ResultTimeRange, SpansEveryVehicleWithItsOffsetTheReplayAndTheFiniteElements)
{
    // Both start at 1, so the zeros below prove that the call wrote them even without any vehicle.
    double t0 = 1, t1 = 1;
    GetResultTimeRange(t0, t1);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 0.0);

    // One vehicle with data sets from 0.5 to 3.0 s and a local offset of 1.0 s.
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.WriteDataSet(0, true);
    car.m_dLocalTime = 3.0;
    car.WriteDataSet(1, true);
    car.GetFirstPos()->time = 0.5;
    car.m_dTimeOffset = 1.0;
    ASSERT_EQ(car.GetLastPos()->time, 3.0);
    // With the offset the vehicle covers 0.5 + 1.0 = 1.5 to 3.0 + 1.0 = 4.0. Joined with the
    // replay's 0 to 0 this gives 0.0 to 4.0.
    GetResultTimeRange(t0, t1);
    EXPECT_EQ(t0, 0.0); // the replay's empty range holds 0
    EXPECT_EQ(t1, 4.0);

    links.replay[0] = -0.25;
    links.replay[1] = 1.0;
    // Only the lower end moves: -0.25 is below 0, while the replay's end of 1.0 lies inside the
    // vehicle's 4.0.
    GetResultTimeRange(t0, t1);
    EXPECT_EQ(t0, -0.25);
    EXPECT_EQ(t1, 4.0);

    links.hasFE = true;
    links.fe[0] = -2000.0;
    links.fe[1] = 5500.0;
    // The milliseconds are divided by 1000 before they are joined, so -2000 and 5500 widen the
    // range at both ends to -2.0 and 5.5.
    GetResultTimeRange(t0, t1);
    EXPECT_EQ(t0, -2.0);
    EXPECT_EQ(t1, 5.5);
}

TEST_F(ResultTimeRange, EveryListedVehicleStoresItsStateAsADataSet)
{
    g_nCars = 2;
    g_Cars[0].m_dLocalTime = 2.0;
    g_Cars[0].WriteDataSet(0, true);
    g_Cars[0].m_dLocalTime = 2.0;
    g_Cars[0].WriteDataSet(1, true);
    ASSERT_EQ(g_Cars[0].m_nSets, 2);
    WriteDataSetAllCars();
    EXPECT_EQ(g_Cars[0].m_nSets, 1); // the history is replaced by the one state
    EXPECT_EQ(g_Cars[1].m_nSets, 1);
    // Entry 2 lies beyond g_nCars, so it must stay untouched.
    EXPECT_EQ(g_Cars[2].m_nSets, 0);
}

} // namespace

namespace {

// The global run settings as they stood when one command reached the host.
struct RunValues {
    int32_t command;
    double step;
    int32_t refresh, storage, model, collision;
};

// Puts the diagram calls into the same list as the sent commands, so that their order relative to
// each other can be checked.
class RecalcHost : public RecordingProjectHost {
public:
    void HideDiagrams() override { calls.push_back(L"hide diagrams"); }
    void ShowDiagrams() override { calls.push_back(L"show diagrams"); }
};

class Recalc : public CarTest {
protected:
    // Gives the settings starting values that differ from those the recalculation uses, so a value
    // that was not switched or not put back shows up. Both vehicles get an initial data set, and
    // the second is deactivated to show that its status survives.
    Recalc()
    {
        host.onCommand = [this](int32_t id) {
            runs.push_back({id, g_dCurTimeStep, g_nRefreshSteps, g_SaveInter, g_nSimModel, g_bCollisionDetection});
        };
        g_dCurTimeStep = 0.01;
        g_nRefreshSteps = 5;
        g_SaveInter = 7;
        g_nSimModel = 0;
        g_bCollisionDetection = 1;
        g_nCars = 2;
        for (int i = 0; i < 2; ++i) g_Cars[i].WriteDataSet(0, true);
        g_Cars[1].Deactivate();
    }
    ~Recalc() override { g_bCollisionDetection = 0; }

    // Adds a data set at 1.0 s, so the current set is no longer the initial one; that is what
    // gives a vehicle results. It has to return void because ASSERT_NE leaves the function with a
    // plain return.
    void StoreResults(CCar& car)
    {
        car.m_dLocalTime = 1.0;
        car.WriteDataSet(1, true);
        ASSERT_NE(car.m_pCurrentSet, car.m_pInitialSet);
    }

    RecalcHost host;
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingCursors cursors;
    std::vector<RunValues> runs;
};

TEST_F(Recalc, RunsTheWholeSimulationKinematicallyAndPutsTheSettingsBack)
{
    StoreResults(g_Cars[0]);
    messages.service.answers = {fw::IDYES};
    g_Cars[0].SetSimStatus(CCar::SwitchedOff);
    g_Cars[0].Activate();
    ASSERT_TRUE(RecalcSequences());

    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"Info");
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_YESNO | fw::MB_ICONQUESTION);
    // The full order matters: 32802, the return to the start, stands at positions 0, 3, 5 and 7,
    // around the other commands.
    const std::vector<int32_t> expected = {32802, 32788, 32790, 32802, 32792, 32802, 32805, 32802};
    EXPECT_EQ(host.sent, expected);
    ASSERT_EQ(runs.size(), expected.size());
    // Covers entries 1 to 6 of the eight, which must all see the temporary settings. The last
    // entry is checked separately below.
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].command);
        EXPECT_EQ(runs[i].step, 0.005);
        EXPECT_EQ(runs[i].refresh, 3);
        EXPECT_EQ(runs[i].storage, 20);
        EXPECT_EQ(runs[i].model, 1);
        EXPECT_EQ(runs[i].collision, 0);
    }
    EXPECT_EQ(runs.back().model, 0); // the last return to the start runs with the user's settings
    EXPECT_EQ(runs.back().step, 0.01);
    EXPECT_EQ(g_dCurTimeStep, 0.01);
    EXPECT_EQ(g_nRefreshSteps, 5);
    EXPECT_EQ(g_SaveInter, 7);
    EXPECT_EQ(g_nSimModel, 0);
    // Collision detection is not put back like the other four: it began at 1 and stays at 0 after
    // the run.
    EXPECT_EQ(g_bCollisionDetection, 0);
    EXPECT_TRUE(g_Cars[0].IsActive());
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Deactivated);
    const auto hide = std::find(host.calls.begin(), host.calls.end(), L"hide diagrams");
    const auto show = std::find(host.calls.begin(), host.calls.end(), L"show diagrams");
    ASSERT_TRUE(hide != host.calls.end() && show != host.calls.end());
    // The search range runs from the hide call to the show call, so the command must be sent
    // exactly once while the diagrams are hidden.
    EXPECT_EQ(std::count(hide, show, L"send 32792"), 1);
    EXPECT_EQ(cursors.service.shown, (std::vector<fw::CursorShape>{fw::CursorShape::Wait, fw::CursorShape::Arrow}));
}

TEST_F(Recalc, AsksOnlyWhenAnActiveVehicleHasResultsAndStopsOnNo)
{
    // Results of an inactive vehicle do not count.
    StoreResults(g_Cars[1]);
    EXPECT_TRUE(RecalcSequences());
    EXPECT_TRUE(messages.service.shown.empty());
    // With no question asked there is no return to the start first, so the list begins with 32788
    // and not with 32802.
    EXPECT_EQ(host.sent.front(), 32788);

    // Cleared so that the empty list below speaks for the second call alone.
    host.sent.clear();
    StoreResults(g_Cars[0]);
    g_Cars[0].SetSimStatus(CCar::Active);
    messages.service.answers = {fw::IDNO};
    EXPECT_FALSE(RecalcSequences());
    EXPECT_EQ(messages.service.shown.size(), 1u);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(g_nSimModel, 0);
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Deactivated);
}

} // namespace
