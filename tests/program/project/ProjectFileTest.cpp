#include "tests/program/project/ProjectFileSupport.h"

#include "program/model/vehicle/ForwardRun.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectSections.h"
#include "program/project/ProjectTaggedBlocks.h"
#include "zeichna/document/BinInputFile.h"
#include "tests/support/Bytes.h"
#include "tests/zeichna/entities/FakeModelDevice.h"
#include "zeichna/entities/DXMeshObject.h"
#include "zeichna/document/BinOutputFile.h"

#include "platform/fw/TempFolder.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

using test_support::Le16;
using test_support::Le32;
using test_support::LeFloat;

int32_t Word(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

float Float(const std::string& bytes, size_t offset)
{
    float v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Block sizes of the first tagged list as the format gives them, tag byte included.
constexpr size_t kTag2 = 1 + 32 * 4;
constexpr size_t kTag3 = 1 + 3 * 2 + 6 * 4 + 630 * 8 + 32 * 4 + 4 * 2;
constexpr size_t kTag4 = 1 + 22 * 4;
constexpr size_t kTag5 = 1 + 2 + 2 + 4 * 45 + 2 + 20 * 4;
constexpr size_t kTag6 = 1 + 2 + 2 + 10 * 2;
constexpr size_t kTag7 = 1 + 2 + 2 + 4 * (2 + 2 + 6 * 8) + 4 * 2 + 8;
constexpr size_t kTag8 = 1 + 3 * 2 + 2 + 3 * 8 + 4 * 2 + 4 * 22 * 2 + 128;
constexpr size_t kTag9 = 1 + 5 * 2 + 104 * 8 + 16 * 2 + 20 * 4;
constexpr size_t kTag10 = 1 + 2 + 2 + 4 * 4 + 12 * 4 + 75 * 4;
// Current version: the scene file as an empty string, display bits 21 to 24.
constexpr size_t kTag11 = 1 + 2 + 2 * 2 + 3 * 4 + 3 * 4 + 4 + 9 * 4 + 3 * 4 + 3 * 4 + 4 * 4 + 4 + 2 +
                          40 * (80 * 8 + 7 * 8 + 2 + 4 * 8) + 2 + 4 * 2 + 4 * 4 * 8 + 1936;
constexpr size_t kTag12 = 1 + 2 + 2 + 61 * (4 * 4 + 5 * 2 + 18 * 8 + 50 + 2 * 4) + 4 * 2;
constexpr size_t kFirstList = kTag2 + kTag3 + kTag4 + kTag5 + kTag6 + kTag7 + kTag8 + kTag9 + kTag10 + kTag11 + kTag12;
constexpr size_t kSecondList = (1 + 2 + 2 + 50 + 4 * 4 + 2 + 2 + 2 + 2 + 2 + 8 + 8) +
                               (1 + 8 * 8 + 7 * 22 * 4 * 8 + 22 * 5 * 2 + 3 * 44 * 4) + (1 + 2 + 2 + 3 * 4) +
                               (1 + 4 * 4 * 3 + 14 * 4 + 4 * 13 + 4 * 2 + 2 + 2) + (1 + 5 * 80) +
                               (1 + 4 * 40 * 16 + 4 * 2 + 5 * 4 * 2);

// The gap byte, the marker and the first tag of a written file.
size_t MarkerOffset(const std::string& bytes)
{
    return bytes.find(std::string("\0\x40\xD3\x02", 4), kProHeaderBytes);
}

TEST_F(ProjectFileTest, EmptyProjectEnvelopeAndRoundTrip)
{
    ASSERT_EQ(SaveProject(Path("empty.pro"), kProOpSaveCopy, 0, kProVersionCurrent), 0);
    const std::string bytes = Bytes("empty.pro");
    ASSERT_GT(bytes.size(), size_t(kProHeaderBytes + 12));
    EXPECT_EQ(Word(bytes, 0), kProHeaderBytes + 12);
    EXPECT_EQ(Word(bytes, 4), 0x13131442);
    EXPECT_EQ(Word(bytes, 8), 1);
    // The settings chunks follow the body; word 3 says where they start.
    const size_t chunks = static_cast<size_t>(Word(bytes, 12));
    ASSERT_LT(chunks, bytes.size());
    // The photo's mirror flag comes first, a byte; the print texts next.
    EXPECT_EQ(Word(bytes, chunks), 1);
    EXPECT_EQ(Word(bytes, chunks + 8), 13);
    EXPECT_EQ(Word(bytes, chunks + 13), 2);
    EXPECT_EQ(bytes.substr(16, 32), std::string(32, '\0'));
    EXPECT_EQ(bytes.substr(48, 12), Le32(0) + Le32(1) + Le32(0));
    // The scene drawing's block starts with its gap byte.
    EXPECT_EQ(bytes[60], '\0');

    const size_t marker = MarkerOffset(bytes);
    ASSERT_NE(marker, std::string::npos);
    // The four vehicle slots hold no body drawings.
    EXPECT_EQ(bytes.substr(marker - 16, 16), std::string(16, '\0'));
    const size_t second = marker + 3 + kFirstList;
    EXPECT_EQ(bytes.substr(second, 3), Le16(0x2370) + "\x01");
    // Then the sections behind the legacy records, here without vehicles.
    {
        Zeichna::CBinOutputFile f(0x4000, 0x40000);
        ASSERT_TRUE(f.Open(Path("sections.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
        WriteProjectSectionsA(f, kProVersionCurrent);
        WriteProjectSectionsB1(f, kProVersionCurrent);
        WriteProjectSectionsB2(f, kProVersionCurrent);
        f.Close();
    }
    const size_t body = second + 2 + kSecondList;
    ASSERT_EQ(chunks, body + Bytes("sections.bin").size());
    EXPECT_EQ(bytes.substr(body, chunks - body), Bytes("sections.bin"));
    // They begin with the default friction.
    EXPECT_EQ(bytes.substr(body, 8), test_support::LeDouble(g_dDefMue));

    ASSERT_EQ(OpenProject(Path("empty.pro")), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g_nCars, 0);
    ASSERT_EQ(SaveProject(Path("again.pro"), kProOpSaveCopy, 0, kProVersionCurrent), 0);
    EXPECT_EQ(Bytes("again.pro"), bytes);
}

TEST_F(ProjectFileTest, RefusesVersionsAndShortHeaders)
{
    const auto header = [](int32_t version) {
        return Le32(48) + Le32(static_cast<uint32_t>(version)) + Le32(1) + Le32(0) + std::string(32, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring message;
    };
    const Case cases[] = {
        {"too old", header(0x13131312), Text(kStrProVersionUnsupported)},
        {"too new", header(0x13131443), Text(kStrProVersionUnsupported)},
        {"V50r", header(0x13131339) + std::string(64, '\0'), L"Invalid Project file V50r or V50s"},
        {"V50s", header(0x1313133a) + std::string(64, '\0'), L"Invalid Project file V50r or V50s"},
        {"20 bytes", header(0x13131442).substr(0, 20), Text(kStrProReadFailed)},
        {"no preamble", header(0x13131442), Text(kStrProReadFailed)},
        {"too many vehicles", header(0x13131442) + Le32(0) + Le32(0) + Le32(33) + std::string(64, '\0'),
         Text(kStrProReadFailed)},
        {"negative vehicle count", header(0x13131442) + Le32(0) + Le32(0) + Le32(0xFFFFFFFF), Text(kStrProReadFailed)},
        {"old block beyond the file", Le32(4000) + header(0x13131336).substr(4), Text(kStrProReadFailed)},
    };
    const std::string reset = Fingerprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.service.shown.clear();
        Write("bad.pro", c.bytes);
        EXPECT_EQ(OpenProject(Path("bad.pro")), 2);
        EXPECT_EQ(Shown(), std::vector<std::wstring>{c.message});
        EXPECT_EQ(Fingerprint(), reset);
    }
}

TEST_F(ProjectFileTest, ContactPlaneDirectionOrderFollowsTheVersion)
{
    for (const int32_t version : {0x131313af, 0x131313b0, int(kProVersionCurrent)}) {
        SCOPED_TRACE(version);
        ResetProject();
        g_ContactPlaneDir = Tensa::Vector2d(0.6, 0.8);
        g_CoeffRest = 0.25;
        ASSERT_EQ(SaveProject(Path("plane.pro"), kProOpSaveCopy, 0, version), 0);
        const std::string bytes = Bytes("plane.pro");
        const size_t tag3 = MarkerOffset(bytes) + 3 + kTag2;
        ASSERT_EQ(bytes[tag3], 3);
        const size_t plane = tag3 + 1 + 3 * 2 + 4 * 4;
        EXPECT_EQ(Float(bytes, tag3 + 7), 0.25f);
        const bool sineFirst = version < 0x131313b0;
        EXPECT_EQ(Float(bytes, plane), sineFirst ? 0.8f : 0.6f);
        EXPECT_EQ(Float(bytes, plane + 4), sineFirst ? 0.6f : 0.8f);

        ResetProject();
        ASSERT_EQ(OpenProject(Path("plane.pro")), 0);
        EXPECT_EQ(g_ContactPlaneDir.x, double(0.6f));
        EXPECT_EQ(g_ContactPlaneDir.y, double(0.8f));
        EXPECT_EQ(g_CoeffRest, 0.25);
    }
}

// A file of the old layout: the header is the whole old block, no drawing
// area, the marker, an empty first list and the given second list.
std::string OldLayoutFile(int32_t version, const std::string& firstList, const std::string& secondList)
{
    return Le32(48) + Le32(static_cast<uint32_t>(version)) + Le32(0) + Le32(0) + std::string(32, '\0') +
           std::string(1, '\0') + Le16(0xD340) + firstList + Le16(0x2370) + secondList + std::string(1, '\0');
}

// The sections behind the legacy records of a file up to 0x13131336 with at
// most four vehicles, every value 0: what a file of that version must still hold.
std::string EmptySectionsUpTo0x36(int32_t version, int cars)
{
    const auto at = [version](int32_t from) { return version >= from; };
    const size_t n = size_t(cars);
    size_t bytes = 0;
    bytes += at(0x1313131c) ? 8 : 0;                                    // default friction
    bytes += at(0x13131320) ? 16 + 260 * (9 * 4 + 18 * 8 + 50 + 8) : 0; // video, old phase table
    bytes += at(0x13131322) ? n * (4 + 10 * (8 + 40 + 4)) : 0;          // body drawings
    bytes += at(0x13131323) ? 16 : 0;                                   // path following
    bytes += at(0x13131324) ? n * 9 * 8 + 5 * 8 + 4 : 0;                // wind without the marker
    bytes += at(0x13131327) ? n * 4 : 0;                                // recorder
    bytes += at(0x13131328) ? n * 48 : 0;                               // rest targets
    bytes += at(0x13131329) ? n * 4 : 0;                                // phases
    bytes += at(0x1313132a) ? n * 4 : 0;
    bytes += at(0x1313132b) ? n * 4 : 0;
    bytes += at(0x1313132c) ? n * 4 : 0; // target flags
    bytes += at(0x1313132d) ? 4 : 0;     // friction polygons
    bytes += at(0x1313132e) ? n * 4 : 0;
    bytes += at(0x1313132f) ? 8 : 0;                              // values window
    bytes += at(0x13131330) ? n * 8 * (5 + 6 + 42 + 10) : 0;      // engine
    bytes += at(0x13131331) ? n * 3 * 8 : 0;                      // tyre radii
    bytes += at(0x13131332) ? 4 : 0;                              // slope polygons
    bytes += at(0x13131333) ? 8 : 0;                              // polygon styles
    bytes += at(0x13131334) ? 16 + n * 7 * 8 + 7 * 4 + 5 * 8 : 0; // optimiser, collision options
    bytes += at(0x13131335) ? 8 : 0;                              // polygon groups, old road objects
    bytes += at(0x13131336) ? 4 : 0;                              // collisions
    return std::string(bytes, '\0');
}

TEST_F(ProjectFileTest, StoredIntervalBecomesStorageSteps)
{
    struct Case {
        float interval;
        int32_t steps;
    };
    for (const Case c : {Case{0.05f, 4}, Case{0.01f, 1}, Case{0.0f, 20}, Case{0.1f, 20}}) {
        SCOPED_TRACE(c.interval);
        ResetProject();
        g_nRefreshSteps = 7;
        // The list ends after tag 5: the blocks behind it change nothing.
        g_strPrintTitle = L"kept";
        const std::string simControl = "\x05" + Le16(0) + Le16(0) + LeFloat(c.interval) + LeFloat(0) + LeFloat(0);
        Write("old.pro", OldLayoutFile(0x13131336, "", simControl) + EmptySectionsUpTo0x36(0x13131336, 0));
        ASSERT_EQ(OpenProject(Path("old.pro")), 0);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(g_SaveInter, c.steps);
        EXPECT_EQ(g_nRefreshSteps, 3);
        EXPECT_EQ(g_dCurTimeStep, g_dTimeStep);
        EXPECT_EQ(g_strPrintTitle, L"kept");
    }
}

TEST_F(ProjectFileTest, SecondListWithTagTwoOrFourIsIncompatible)
{
    const std::string reset = Fingerprint();
    for (const char tag : {'\x02', '\x04'}) {
        m_messages.service.shown.clear();
        Write("bad.pro", OldLayoutFile(0x13131336, "", std::string(1, tag) + std::string(64, '\0')));
        EXPECT_EQ(OpenProject(Path("bad.pro")), 2);
        EXPECT_EQ(Shown(), std::vector<std::wstring>{L"Incompatible project file format"});
        EXPECT_EQ(Fingerprint(), reset);
    }
}

TEST_F(ProjectFileTest, ShortPhaseTableOfTheOldestFiles)
{
    // Entry 3 in the short form: 16-bit words, nine values, 100 name bytes.
    std::string block = "\x01" + Le16(0) + Le16(10);
    for (int k = 0; k < kOldPhaseShortEntries; ++k) {
        std::string entry;
        const int16_t words[9] = {0,
                                  0,
                                  0,
                                  0,
                                  static_cast<int16_t>(k == 3 ? 1002 : 0),
                                  0,
                                  static_cast<int16_t>(k == 3 ? 10 : (k == 4 ? 26 : 0)),
                                  1,
                                  0};
        for (const int16_t w : words) entry += Le16(static_cast<uint16_t>(w));
        for (int v = 0; v < 9; ++v) entry += test_support::LeDouble(k == 3 || k == 4 ? v + 0.5 : 0.0);
        entry += std::string(100, 'x') + Le32(7) + Le32(k);
        block += entry;
    }
    block += Le16(0) + Le16(0) + Le16(0) + Le16(1);
    // The blocks alone: an open goes on to turn the table into phases and empty it.
    Write("old.pro", block + Le16(0x2370) + std::string(1, '\0'));
    g_OldPhaseTable[40].type = 12; // beyond the short form: untouched
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(Path("old.pro"), fw::CFile::modeRead));
    ASSERT_EQ(ReadTaggedBlocks(in, 0x13131320), TaggedBlocksResult::Read);
    EXPECT_EQ(g_OldPhaseTable[3].e, 1002);
    EXPECT_EQ(g_OldPhaseTable[3].type, 10);
    EXPECT_EQ(g_OldPhaseTable[3].values[8], 8.5);
    EXPECT_EQ(g_OldPhaseTable[3].values[9], 0.0);
    EXPECT_EQ(g_OldPhaseTable[3].i, 7);
    EXPECT_EQ(g_OldPhaseTable[30].j, 30);
    // Type 26 entries are cleared with their first two values.
    EXPECT_EQ(g_OldPhaseTable[4].type, 0);
    EXPECT_EQ(g_OldPhaseTable[4].values[0], 0.0);
    EXPECT_EQ(g_OldPhaseTable[4].values[2], 2.5);
    EXPECT_EQ(g_OldPhaseTable[40].type, 12);
}

} // namespace

namespace {

// Written, read into a reset project and written again at the same version:
// the same bytes, for the current version and the oldest writable one.
TEST_F(ProjectFileTest, WholeProjectRoundTrips)
{
    for (const int32_t version : {int(kProVersionCurrent), 0x131313f9, int(kProVersionOldestWritable)}) {
        SCOPED_TRACE(version);
        ResetProject();
        BuildProject(2, 30, 6);
        ASSERT_EQ(SaveProject(Path("full.pro"), kProOpSave, 0, version), 0);
        const std::string first = Bytes("full.pro");
        if (version == kProVersionCurrent) {
            // Slots 2 and 3 of the coupling block come from the unused records.
            const size_t tag7 = MarkerOffset(first) + 3 + kTag2 + kTag3 + kTag4 + kTag5 + kTag6;
            ASSERT_EQ(first[tag7], 7);
            const size_t towed = tag7 + 1 + 4 + 4 * 52;
            EXPECT_EQ(first.substr(towed, 8), Le16(0xFFFF) + Le16(0xFFFF) + Le16(0xFFFF) + Le16(0xFFFF));
            EXPECT_EQ(first.substr(tag7 + 1 + 4 + 2 * 52, 4), Le16(0) + Le16(0xFFFF));
            EXPECT_EQ(first.substr(tag7 + 1 + 4 + 2 * 52 + 4, 8), test_support::LeDouble(0.0));
        }

        ResetProject();
        ASSERT_EQ(OpenProject(Path("full.pro")), 0);
        EXPECT_TRUE(Shown().empty());
        ASSERT_EQ(g_nCars, 2);
        EXPECT_EQ(m_list.GetCount(), 2);
        EXPECT_EQ(g_Cars[1].m_strName, L"Vehicle 2");
        EXPECT_EQ(g_Cars[1].m_strFileName, L"Car2");
        EXPECT_EQ(g_Cars[1].m_dTimeOffset, 0.5);
        EXPECT_EQ(g_Cars[1].m_dDrawbarLength, 2.5);
        EXPECT_EQ(g_Cars[1].GetDataSetCount(), 30u);
        EXPECT_EQ(g_Cars[1].GetLastPos()->pos.x, 0.3 * 29);
        EXPECT_EQ(g_Cars[0].m_DxfTime.DrawingCount(), 1);
        EXPECT_EQ(g_DxfDraw.GetEntities().Size(), 6u);
        EXPECT_EQ(g_RurovCar2, 1);
        EXPECT_EQ(g_ImpactPoint.z, 0.5);
        EXPECT_EQ(g_strPrintTitle, L"Crossing");
        EXPECT_EQ(g_ViewParams.centre.x, 12.34f);
        EXPECT_EQ(g_OldPhaseTable[5].values[3], 0.75);

        ASSERT_EQ(SaveProject(Path("again.pro"), kProOpSave, 0, version), 0);
        const std::string again = Bytes("again.pro");
        if (version == kProVersionCurrent) {
            EXPECT_TRUE(again == first);
        } else {
            // The older flat entity lists are the drawing records' own
            // business; everything around them must come back the same.
            const size_t drawing = static_cast<size_t>(Word(first, 0));
            const size_t marker = MarkerOffset(first);
            ASSERT_NE(marker, std::string::npos);
            EXPECT_TRUE(again.substr(0, drawing) == first.substr(0, drawing));
            EXPECT_TRUE(again.substr(again.size() - (first.size() - marker)) == first.substr(marker));
        }
    }
}

// Until the program registers a 3D device, the scene's models come back from
// an open and are saved again unchanged, placement and part colours included.
TEST_F(ProjectFileTest, SceneModelsSurviveOpenAndSaveWithoutADevice)
{
    BuildProject(1, 5, 2);
    Write("car.x", "model");
    Write("van.x", "model");
    {
        model_test::FakeModelDevice device;
        g_DxfDraw.AddDXMesh(Path("car.x"), false);
        g_DxfDraw.AddDXMesh(Path("van.x"), false);
        auto* van = static_cast<Zeichna::CDXMeshObject*>(g_DxfDraw.GetEntity(3));
        van->SetSRT(Tensa::Vector3f(2, 2, 2), Tensa::Vector3d(0, 0, 0.5), Tensa::Vector3f(3, 4, 5));
        Zeichna::CDXMesh::ColorItem colors;
        van->GetMeshColor(colors);
        colors.children[0].colors[0] = 0x010203;
        van->SetMeshColor(colors);
        ASSERT_EQ(SaveProject(Path("models.pro"), kProOpSaveCopy, 0), 0);
        ResetProject();
        ASSERT_EQ(device.liveMeshes, 0);
    }
    ASSERT_EQ(Zeichna::CDXRenderDevice::Get(), nullptr);

    ASSERT_EQ(OpenProject(Path("models.pro")), 0);
    EXPECT_TRUE(Shown().empty());
    size_t models = 0;
    for (const auto& e : g_DxfDraw.GetEntities())
        models += e->GetRuntimeClass() == Zeichna::CDXMeshObject::GetThisClass() ? 1 : 0;
    EXPECT_EQ(models, 2u);
    ASSERT_EQ(SaveProject(Path("again.pro"), kProOpSaveCopy, 0), 0);
    EXPECT_TRUE(Bytes("again.pro") == Bytes("models.pro"));
}

TEST_F(ProjectFileTest, SnapshotWithoutDataSetsLeavesTheHistoriesOut)
{
    BuildProject(1, 40, 0);
    ASSERT_EQ(SaveProject(Path("snap.pro"), kProOpSnapshotWithoutData, 27), 0);
    const std::string bytes = Bytes("snap.pro");
    EXPECT_EQ(bytes.substr(48, 12), Le32(27) + Le32(0) + Le32(1));
    EXPECT_EQ(Word(bytes, 0), 60);
    ResetProject();
    ASSERT_EQ(OpenProject(Path("snap.pro")), 0);
    ASSERT_EQ(g_nCars, 1);
    // Without stored data sets the vehicle keeps its start state alone.
    EXPECT_LE(g_Cars[0].GetDataSetCount(), 1u);
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFile)
{
    Write("keep.pro", "old contents");
    BuildProject(1, 5, 1);
    // A version outside the writable range writes nothing.
    EXPECT_EQ(SaveProject(Path("keep.pro"), kProOpSave, 0, 0x131313a6), 2);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{Text(kStrProVersionUnsupported)});
    EXPECT_EQ(Bytes("keep.pro"), "old contents");
    // A folder that does not exist: the file's own report.
    m_messages.service.shown.clear();
    EXPECT_EQ(SaveProject(Path("missing/x.pro"), kProOpSave, 0), 2);
    EXPECT_EQ(m_messages.service.shown.size(), 1u);
    // A successful save replaces it and leaves nothing else in the folder.
    ASSERT_EQ(SaveProject(Path("keep.pro"), kProOpSave, 0), 0);
    EXPECT_NE(Bytes("keep.pro"), "old contents");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

} // namespace

namespace {

// Files of the old layout bring their vehicles with tag 1 of the second list,
// each followed by its legacy record; more than 32 are refused.
TEST_F(ProjectFileTest, OldLayoutAddsVehiclesFromTheSecondList)
{
    constexpr int32_t version = 0x13131336;
    const int slots = LegacyWheelSlots(version);
    std::string record;
    {
        m_list.AddCar(true);
        g_Cars[0].m_strName = L"Old";
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(Path("record.bin")));
        ASSERT_EQ(WriteLegacyVehicleRecord(&out, 0, version), 0);
        out.Close();
        record = Bytes("record.bin");
        ASSERT_EQ(record.size(), LegacyVehicleRecordBytes(version, slots));
        ResetProject();
    }
    const auto projectAndView = [](uint16_t count) {
        return "\x01" + Le16(count) + Le16(400) + std::string(50, '\0') + std::string(18, '\0') + Le16(1) + Le16(250) +
               Le16(0xFF9C) + Le16(0) + test_support::LeDouble(0.0005) + test_support::LeDouble(5.0);
    };
    Write("old.pro", OldLayoutFile(version, "", projectAndView(2) + std::string(1, '\0')).substr(0, 48 + 3 + 2) +
                         projectAndView(2) + record + record + EmptySectionsUpTo0x36(version, 2));
    ASSERT_EQ(OpenProject(Path("old.pro")), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g_nCars, 2);
    EXPECT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(m_list.GetCurrentIndex(), 0);
    EXPECT_EQ(g_ViewParams.centre.x, 2.5f);
    EXPECT_EQ(g_ViewParams.centre.y, -1.0f);
    EXPECT_EQ(g_ViewParams.zoom, 0.001);
    EXPECT_EQ(m_refresh.m_dGridSize, 5.0);
    // The records were read: every vehicle marked deactivated before its record.
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Deactivated);

    ResetProject();
    const std::string reset = Fingerprint();
    for (const std::string& bytes :
         {OldLayoutFile(version, "", "").substr(0, 48 + 3 + 2) + projectAndView(33) + std::string(1, '\0'),
          OldLayoutFile(version, "", "").substr(0, 48 + 3 + 2) + projectAndView(2) + record}) {
        m_messages.service.shown.clear();
        Write("bad.pro", bytes);
        EXPECT_EQ(OpenProject(Path("bad.pro")), 2);
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown().back(), Text(kStrProReadFailed));
        EXPECT_EQ(Fingerprint(), reset);
    }
}

// A save killed half-way through its new file leaves the project it was to
// replace whole; the next start removes the copy, never another file.
TEST_F(ProjectFileTest, CopyOfAKilledSaveIsRemovedAtTheNextStart)
{
    namespace fs = std::filesystem;
    const test_support::ScopedTempDir tmp;

    BuildProject(2, 30, 6);
    ASSERT_EQ(SaveProject(Path("crash.pro"), kProOpSave, 0), 0);
    const std::string saved = Bytes("crash.pro");
    Write("crash.pro.new-1-2", "not a copy of ours");

    // A bigger project, whose save the kernel stops at 16 KiB by killing the process.
    BuildProject(4, 400, 20);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit size{16384, 16384}, core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        ::setrlimit(RLIMIT_FSIZE, &size);
        SaveProject(Path("crash.pro"), kProOpSave, 0);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    std::vector<fs::path> copies;
    const std::string mark = "crash.pro.new-" + std::to_string(child) + "-";
    for (const auto& e : fs::directory_iterator(m_dir.Path()))
        if (e.path().filename().string().rfind(mark, 0) == 0) copies.push_back(e.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Bytes("crash.pro"), saved);

    fw::RemoveLeftoverReplacements();
    EXPECT_FALSE(fs::exists(copies[0]));
    EXPECT_EQ(Bytes("crash.pro.new-1-2"), "not a copy of ours");
    ResetProject();
    ASSERT_EQ(OpenProject(Path("crash.pro")), 0);
    EXPECT_EQ(g_nCars, 2);
}

} // namespace
