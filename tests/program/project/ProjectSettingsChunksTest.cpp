/*
 * Checks the settings chunks that follow the body of a project file, each with an id, a version, a
 * size and a body. Tests set globals, save a project and open it again, or append chunks built by
 * hand to a saved body and open the result. They compare the values read, the exact bytes written,
 * or both. BodyOnly resets the state when it is done, so a test calls it before setting up values
 * of its own. Damaged chunks must fail the open as a whole, including what earlier sound chunks
 * had already brought.
 */
#include "program/project/ProjectSettingsChunks.h"

#include "platform/fw/CodePage.h"
#include "program/core/ProgramState.h"
#include "program/model/coupling/FEData.h"
#include "program/model/collision/RurovList.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "program/model/vehicledata/SightLines.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/program/project/ProjectRandomiser.h"
#include "program/windows/view3d/View3DRecord.h"
#include "tests/support/Bytes.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

using test_support::Le16;
using test_support::Le32;
using test_support::LeDouble;
using test_support::LeFloat;

// A chunk as the stream stores it: id, version, whole size, body.
std::string Chunk(int32_t id, int32_t version, const std::string& body)
{
    // The size counts the 12 header bytes, so a body of four bytes is stored with size 16 and an
    // empty one with 12. A reader passes over a chunk it does not know by adding this size to the
    // chunk's start.
    return Le32(static_cast<uint32_t>(id)) + Le32(static_cast<uint32_t>(version)) +
           Le32(static_cast<uint32_t>(12 + body.size())) + body;
}

// The length stands in front and no terminator follows: Str("T") takes five bytes and an empty
// text four. Characters are single bytes here.
std::string Str(const std::string& s)
{
    return Le32(static_cast<uint32_t>(s.size())) + s;
}
std::string Byte(int v)
{
    return std::string(1, static_cast<char>(v));
}
std::string Color(uint32_t c)
{
    // The low byte goes first and the top byte is dropped, so 0x102030 is stored as 30 20 10. The
    // shift binds tighter than the mask, so no brackets are needed.
    return std::string{char(c & 0xFF), char(c >> 8 & 0xFF), char(c >> 16 & 0xFF)};
}

// The position of the first chunk, header word 3.
size_t FirstChunk(const std::string& file)
{
    uint32_t word = 0;
    // Copied rather than read through a cast pointer, as the bytes of a string need not be aligned
    // for a 32-bit word.
    std::memcpy(&word, file.data() + 12, 4);
    return word;
}

// The values of a vehicle that the chunks carry, for comparing a vehicle
// before a save with itself after the open.
struct CarChunkValues {
    // These are copies, not references into the vehicle, so they outlast the reset that lies
    // between the save and the open.
    uint32_t labels[2];
    int32_t fixed[2];
    double impact[2];
    int32_t words[2];
    // One entry for each wheel the vehicle has. A wheel count that changed on the way therefore
    // makes the lists differ in length.
    std::vector<bool> tireMarks;
    int32_t rurov3;
    int32_t antiRoll;
    std::vector<double> rollStiffness;
    uint8_t userBox;
    float box[6];
    int32_t driverModel;
    double driver[6];
    double initSteer;
    std::vector<std::vector<double>> steering, braking;
    bool endAtCollision;
    int32_t point;
    bool closed;
    uint8_t splineMode;
    uint8_t rolloverLoaded;
    std::vector<double> ellipsoids; // every stored field of every ellipsoid

    // Takes the single values in the initialiser list and fills the vectors in the body, as their
    // lengths depend on the vehicle: its wheels, its table rows and its ellipsoids.
    explicit CarChunkValues(const CCar& car)
        : labels{car.m_TargetLabelColor, car.m_RestTargetLabelColor}, fixed{car.m_bFixedContSlopeAngle,
                                                                            car.m_bFixedPOIHeight},
          impact{car.m_dContSlopeAngle, car.m_dPOIHeight}, words{car.m_nValuesAfterTexts[0],
                                                                 car.m_nValuesAfterTexts[1]},
          rurov3(car.m_nRurov3Source), antiRoll(car.m_bAntiRoll),
          userBox(car.m_bUserModelBox), box{car.m_ModelBoxMax[0], car.m_ModelBoxMax[1], car.m_ModelBoxMax[2],
                                            car.m_ModelBoxMin[0], car.m_ModelBoxMin[1], car.m_ModelBoxMin[2]},
          driverModel(car.m_nDriverModel), driver{car.m_dLookAhead,      car.m_dMaxSteerAngle,  car.m_dMaxSteerRate,
                                                  car.m_PID[1].coeff[0], car.m_PID[1].coeff[1], car.m_PID[1].coeff[2]},
          initSteer(car.m_dInitSteer), endAtCollision(car.m_TrackParams.endAtCollision), point(car.m_TrackParams.point),
          closed(car.m_Path.IsClosed()), splineMode(car.m_Path.GetSplineMode()),
          rolloverLoaded(car.m_Rollover.m_bLoaded)
    {
        // Only a loaded set is stored; the body gives the others anew.
        for (size_t i = 0; rolloverLoaded && i < car.m_Rollover.GetCount(); ++i) {
            const CROEllipsoid& e = car.m_Rollover.GetAt(i);
            // Each ellipsoid adds sixteen numbers to one flat list, so the 32 checked in the
            // round-trip test stand for two ellipsoids.
            ellipsoids.insert(ellipsoids.end(),
                              {e.m_dA, e.m_dB, e.m_dC, e.m_dN, e.m_InitPos.x, e.m_InitPos.y, e.m_InitPos.z,
                               e.m_dStiffness, e.m_dHysteresis, e.m_dFrictionGround, double(e.m_nWheelIndex),
                               double(e.m_Colour1), double(e.m_Colour2), e.m_InitPhi.x, e.m_InitPhi.y, e.m_InitPhi.z});
        }
        for (int w = 0; w < car.m_nWheels; ++w) tireMarks.push_back(car.GetShowTireMarks(w));
        // One stiffness for each pair of wheels: a vehicle with six wheels gives three.
        rollStiffness.assign(car.m_dRollStiffness, car.m_dRollStiffness + car.m_nWheels / 2);
        for (const CSimSteeringData& r : car.m_SimTables.m_Steering) {
            // A row becomes its input, its time and then its values. The second insert goes
            // through back(), which is the row just added.
            steering.push_back({r.m_dSteeringWheelAngle, r.m_dTime});
            steering.back().insert(steering.back().end(), r.m_Values.begin(), r.m_Values.end());
        }
        for (const CSimBrakingData& r : car.m_SimTables.m_Braking) {
            braking.push_back({r.m_dAcceleration, r.m_dTime});
            braking.back().insert(braking.back().end(), r.m_Values.begin(), r.m_Values.end());
        }
    }
    // Compares member by member, arrays and nested vectors included. It answers just yes or no, so
    // the tests check a few single values besides.
    bool operator==(const CarChunkValues&) const = default;
};

// Extends the random-project fixture by the state that settings chunks touch, and by helpers that
// cut a saved file behind its body, open bytes built by hand and find one chunk in a saved file.
class ProjectSettingsChunksTest : public RandomProjectTest {
protected:
    // The reset runs before and after each test, because these objects are global and outlive the
    // fixture; otherwise a test would see the lines, lights or kept chunks of the one before it.
    ProjectSettingsChunksTest() { ResetAll(); }
    ~ProjectSettingsChunksTest() override { ResetAll(); }

    // What the dispatcher's reset empties besides the fixture's project.
    void ResetAll()
    {
        ResetProject();
        m_terrain.RemoveAll();
        Zeichna::CDxfTrafficLight::GetGlobTrafficLights().clear();
        g_RurovList.RemoveAll();
        g_bRurovDetectTrailer = 0;
        g_SightLines.RemoveAll();
        g_pCustomVehPositions->RemoveAll();
        g_pLoadSecuring.reset();
        // A newly made object supplies the default display options; the other members of m_refresh
        // are left as they are.
        CRefreshParams fresh;
        CopyDisplayOptions(fresh, m_refresh);
    }

    // The seven options that chunk 22 stores at version 1, one byte each. An option added to the
    // chunk has to be added here too, or it would leak from one test into the next.
    static void CopyDisplayOptions(const CRefreshParams& from, CRefreshParams& to)
    {
        to.m_nGridMode = from.m_nGridMode;
        to.m_bDrawSensorPos = from.m_bDrawSensorPos;
        to.m_bDrawTimeLabels = from.m_bDrawTimeLabels;
        to.m_bDrawWheelCross = from.m_bDrawWheelCross;
        to.m_bShowRurovDetectShape = from.m_bShowRurovDetectShape;
        to.m_bShowCustomVehPos = from.m_bShowCustomVehPos;
        to.m_bShowSightLines = from.m_bShowSightLines;
    }

    // A saved two-vehicle project cut behind its body, to which a test
    // appends chunks of its own.
    std::string BodyOnly()
    {
        BuildProject(2, 3, 2);
        // Four wheels for the first vehicle and six for the second, so that the per-wheel parts of
        // a chunk differ in length and a mix-up of the vehicles shows.
        for (int i = 0; i < 2; ++i) g_Cars[i].m_nWheels = static_cast<uint8_t>(4 + 2 * i);
        EXPECT_EQ(SaveProject(Path("body.pro"), kProOpSaveCopy, 0), 0);
        // The bytes are taken into memory before the reset. The header still names the cut as the
        // place of the first chunk, so a chunk appended there is found, and a body without any
        // chunk opens as well.
        const std::string bytes = Bytes("body.pro");
        ResetAll();
        return bytes.substr(0, FirstChunk(bytes));
    }

    int OpenBytes(const std::string& bytes)
    {
        // Gives back what OpenProject answers; the tests here see 0 for an opened file and 2 for a
        // refused one.
        Write("hand.pro", bytes);
        return OpenProject(Path("hand.pro"));
    }

    // The body of the chunk `id` in a copy of the project saved now.
    std::string SavedChunk(int32_t id)
    {
        EXPECT_EQ(SaveProject(Path("saved.pro"), kProOpSaveCopy, 0), 0);
        const std::string bytes = Bytes("saved.pro");
        // Goes from header to header by the stored size. The condition makes sure that a whole
        // header of 12 bytes is left before it is copied.
        for (size_t p = FirstChunk(bytes); p + 12 <= bytes.size();) {
            int32_t head[3];
            std::memcpy(head, bytes.data() + p, 12);
            // A size below the header's own 12 bytes would make the subtraction below wrap or, at
            // zero, leave the loop standing on the same chunk.
            if (head[2] < 12) break;
            if (head[0] == id) return bytes.substr(p + 12, static_cast<size_t>(head[2]) - 12);
            p += static_cast<size_t>(head[2]);
        }
        // A word instead of an empty string, since a chunk that is present may have an empty body.
        return "missing";
    }
};

// Every chunk the program owns takes its values back from the file; chunks
// of owners yet to come are kept as they came, with the file's version.
TEST_F(ProjectSettingsChunksTest, ChunksRoundTripAtCurrentAndOlderVersions)
{
    // The current version and nine older writable ones, from the first
    // whose file dialog finds the chunks through the header down to the oldest.
    const int32_t versions[] = {kProVersionCurrent, 0x13131441, 0x13131440, 0x13131430, 0x13131422,
                                0x13131420,         0x13131412, 0x13131411, 0x131313f7, kProVersionOldestWritable};
    for (const int32_t version : versions) {
        SCOPED_TRACE(version);
        ResetAll();
        // Seeded with the version, so each version has its own values and gets them again on the
        // next run, whatever the order of the list.
        std::mt19937 rng(static_cast<uint32_t>(version));
        RandomiseChunks(rng);

        const std::string before = Fingerprint();
        ASSERT_EQ(SaveProject(Path("chunks.pro"), kProOpSaveCopy, 0, version), 0);
        // What the file holds, kept apart from what the project holds now.
        std::vector<CarChunkValues> expected;
        // Taken after the save and before the reset, from the same vehicles that went into the
        // file.
        for (int i = 0; i < 3; ++i) expected.emplace_back(g_Cars[i]);
        // Vehicle 1 is expected to come back without ellipsoid values, while its remaining values,
        // the loaded flag among them, still have to match.
        expected[1].ellipsoids.clear();
        const CRefreshParams& r = m_refresh;
        // r is a reference to the live options, so their values must be copied into an array
        // before ResetAll overwrites them. The same reference delivers the values read further
        // down.
        const int32_t options[7] = {r.m_nGridMode,       r.m_bDrawSensorPos,        r.m_bDrawTimeLabels,
                                    r.m_bDrawWheelCross, r.m_bShowRurovDetectShape, r.m_bShowCustomVehPos,
                                    r.m_bShowSightLines};
        // Also a copy, as the reset and the open change the global list.
        const auto kept = g_KeptSettingsChunks;

        ResetAll();
        ASSERT_EQ(OpenProject(Path("chunks.pro")), 0);
        EXPECT_TRUE(m_messages.service.shown.empty());
        EXPECT_EQ(g_strPrintTitle, L"Title \u00e9");
        EXPECT_EQ(g_strPrintComment1, L"one");
        EXPECT_EQ(g_strPrintComment2, L"two");
        EXPECT_EQ(g_strPrintComment3, L"three");
        EXPECT_EQ(g_strPrintComment4, L"four");
        EXPECT_EQ(g_strPrintDate, L"12.10.2026");
        EXPECT_EQ(g_strProjectComments, L"Dry road, dusk");
        EXPECT_EQ(m_list.GetCurrentIndex(), 2);
        EXPECT_EQ(g_pMBSystem->m_nAdjustBeltPoints, 0);
        const int32_t after[7] = {r.m_nGridMode,       r.m_bDrawSensorPos,        r.m_bDrawTimeLabels,
                                  r.m_bDrawWheelCross, r.m_bShowRurovDetectShape, r.m_bShowCustomVehPos,
                                  r.m_bShowSightLines};
        EXPECT_TRUE(std::equal(std::begin(after), std::end(after), std::begin(options)));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(CarChunkValues(g_Cars[i]) == expected[static_cast<size_t>(i)]);
            // The list must point at the global slots themselves and in their order, not at
            // vehicles from before the open.
            EXPECT_EQ(m_list.GetCar(i), &g_Cars[i]);
        }
        // The randomised values are not the defaults a failed read would leave.
        EXPECT_EQ(expected[0].userBox, 1);
        EXPECT_EQ(expected[0].steering.size(), 2u);
        EXPECT_EQ(expected[0].point, CarTrackParams::RearAxleCentre);
        EXPECT_EQ(expected[2].ellipsoids.size(), 32u);
        const auto& lights = Zeichna::CDxfTrafficLight::GetGlobTrafficLights();
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].m_strName, L"North");
        ASSERT_EQ(lights[0].m_Phases.Size(), 1u);
        EXPECT_EQ(lights[0].m_Phases[0].m_fEnd, 12.5f);
        // The body brings no slope polygons yet; the line comes back at its place.
        ASSERT_GE(g_SlopePolygons.GetNumEntities(), 1u);
        // Looked up from the end, so the check holds even when polygons stand in front of the
        // line.
        EXPECT_EQ(g_SlopePolygons.GetEntity(g_SlopePolygons.GetNumEntities() - 1)->GetRuntimeClass(),
                  Zeichna::CDxfLine::GetThisClass());
        ASSERT_EQ(g_KeptSettingsChunks.size(), kept.size());
        // The kept chunks must match in id, version and body and stand in the same order, as an
        // unknown chunk is to be written back unchanged.
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(g_KeptSettingsChunks[k].id, kept[k].id);
            EXPECT_EQ(g_KeptSettingsChunks[k].version, kept[k].version);
            EXPECT_EQ(g_KeptSettingsChunks[k].body, kept[k].body);
        }
        // Just the current version is held to the full fingerprint; for the older ones the values
        // compared above are what counts.
        if (version == kProVersionCurrent) {
            EXPECT_EQ(Fingerprint(), before);
        }
    }
}

// A project without vehicles writes its per-vehicle chunks with count 0 and
// chunk 47 as a bare header.
TEST_F(ProjectSettingsChunksTest, AProjectWithoutVehiclesWritesEmptyVehicleChunks)
{
    // The fixture's constructor has already reset the project, so this save has no vehicles at
    // all.
    ASSERT_EQ(SaveProject(Path("empty.pro"), kProOpSaveCopy, 0), 0);
    const std::string bytes = Bytes("empty.pro");
    std::string chunks = bytes.substr(FirstChunk(bytes));
    std::vector<std::pair<int32_t, std::string>> found;
    for (size_t p = 0; p + 12 <= chunks.size();) {
        int32_t head[3];
        std::memcpy(head, chunks.data() + p, 12);
        // The walk would not move on with a size of zero, so a size below the header ends the test
        // at once.
        ASSERT_GE(head[2], 12);
        found.emplace_back(head[0], chunks.substr(p + 12, static_cast<size_t>(head[2]) - 12));
        p += static_cast<size_t>(head[2]);
    }
    // Looks a chunk up by id. An absent one gives "missing", which keeps it apart from a bare
    // header such as chunk 47, whose body is empty.
    auto body = [&found](int32_t id) {
        for (const auto& [i, b] : found)
            if (i == id) return b;
        return std::string("missing");
    };
    EXPECT_EQ(body(21), Le16(0));
    EXPECT_EQ(body(25), Le16(0));
    EXPECT_EQ(body(31), Le16(0));
    EXPECT_EQ(body(47), "");
    EXPECT_EQ(body(18), Str("Feb 10 2015"));
    EXPECT_EQ(body(19), "missing"); // a copy has no preview
}

// Chunks of foreign ids and tails of newer versions are passed over by their
// size; an old chunk sets only what its version holds.
TEST_F(ProjectSettingsChunksTest, OldAndForeignChunksReadWhatTheyHold)
{
    const std::string body = BodyOnly();
    // Opened once without chunks just to learn the wheel counts that the file gives the vehicles,
    // because the groups of chunk 21 depend on them.
    ASSERT_EQ(OpenBytes(body), 0);
    const int wheels[2] = {g_Cars[0].m_nWheels, g_Cars[1].m_nWheels};
    ResetAll();
    // Group 1 and 2 for two vehicles, then groups 3 to 8 as the vehicles'
    // wheel counts give them, and a tail of a version 9.
    std::string car21 = Le16(2);
    // Chunk 21 goes group by group and not vehicle by vehicle: this loop writes the first group
    // for both vehicles before the next group starts. The label colours are 0x102030 and 0x204060,
    // so each vehicle can be recognised.
    for (int i = 0; i < 2; ++i)
        car21 += Color(0x102030u * (i + 1)) + Color(0x0A0B0C) + Byte(1) + Byte(0) + LeDouble(0.25) + LeDouble(0.6);
    for (int i = 0; i < 2; ++i) car21 += Le32(7) + Le32(8);
    // One byte for each wheel, four for the first vehicle and six for the second. Zero stands for
    // a wheel whose tyre marks are not shown.
    for (int i = 0; i < 2; ++i) car21 += std::string(static_cast<size_t>(wheels[i]), '\0');
    for (int i = 0; i < 2; ++i) car21 += Le32(3);
    for (int i = 0; i < 2; ++i) {
        car21 += Byte(1);
        // The stiffnesses are 1000, 2000 and so on, one for each pair of wheels: two for the first
        // vehicle and three for the second.
        for (int a = 0; a < wheels[i] / 2; ++a) car21 += LeDouble(1000.0 * (a + 1));
    }
    // A flag and then 24 zero bytes, the room of the six floats that make up the model box.
    for (int i = 0; i < 2; ++i) car21 += Byte(1) + std::string(24, '\0');
    for (int i = 0; i < 2; ++i)
        car21 += Byte(2) + LeDouble(0.7) + LeDouble(0.3) + LeDouble(0.5) + LeDouble(1) + LeDouble(2) + LeDouble(3);
    for (int i = 0; i < 2; ++i) car21 += LeDouble(0.05);
    // These bytes stand behind what the reader knows of the chunk. It has to pass over them by the
    // chunk's size, or the chunks after it would be read from the wrong place.
    car21 += "newer fields";

    // Version 0 of the ellipsoids: no colours, no own angles.
    std::string rollover = Le16(2) + Byte(1) + Le32(1);
    // Ten doubles from 0.5 to 9.5 in stored order, so m_dC as the third becomes 2.5 and the
    // friction as the tenth 9.5. The wheel index follows, and the last byte says that the second
    // vehicle has no loaded set.
    for (int k = 0; k < 10; ++k) rollover += LeDouble(k + 0.5);
    rollover += Le32(3) + Byte(0);
    // The foreign chunks 45 and 99 stand between known ones, so each known chunk behind them shows
    // that the reader skipped the right number of bytes.
    const std::string file = body + Chunk(45, 0, "not ours") + Chunk(21, 9, car21) + Chunk(99, 3, "nor this") +
                             Chunk(22, 0, Byte(3)) +
                             Chunk(2, 0, Str("T") + Str("1") + Str("3") + Str("4") + Str("2") + Str("D")) +
                             Chunk(3, 0, Le32(1)) + Chunk(46, 0, rollover);
    // Set before the open to values the old chunk does not hold. They must be found unchanged,
    // since version 0 of chunk 22 carries nothing but the grid mode.
    m_refresh.m_bDrawSensorPos = 1;
    m_refresh.m_bDrawTimeLabels = 0;
    m_refresh.m_bShowSightLines = 0;
    // Unlike the display options, a text that its version lacks is not left standing: the check
    // below expects it to be emptied.
    g_strProjectComments = L"stale";
    ASSERT_EQ(OpenBytes(file), 0);
    EXPECT_TRUE(m_messages.service.shown.empty());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_Cars[i].m_TargetLabelColor, 0x102030u * (i + 1));
        EXPECT_EQ(g_Cars[i].m_RestTargetLabelColor, 0x0A0B0Cu);
        EXPECT_EQ(g_Cars[i].m_bFixedContSlopeAngle, 1);
        EXPECT_EQ(g_Cars[i].m_dPOIHeight, 0.6);
        EXPECT_EQ(g_Cars[i].m_nValuesAfterTexts[1], 8);
        EXPECT_FALSE(g_Cars[i].GetShowTireMarks(0));
        EXPECT_EQ(g_Cars[i].m_nRurov3Source, 3);
        EXPECT_EQ(g_Cars[i].m_nWheels, 4 + 2 * i);
        EXPECT_EQ(g_Cars[i].m_dRollStiffness[1], 2000.0);
        EXPECT_EQ(g_Cars[i].m_nDriverModel, 2);
        EXPECT_EQ(g_Cars[i].m_PID[1].coeff[2], 3.0);
        EXPECT_EQ(g_Cars[i].m_dInitSteer, 0.05);
    }
    // Version 0 of the display options: the grid mode alone.
    EXPECT_EQ(m_refresh.m_nGridMode, 3);
    EXPECT_EQ(m_refresh.m_bDrawSensorPos, 1);
    EXPECT_EQ(m_refresh.m_bDrawTimeLabels, 0);
    EXPECT_EQ(m_refresh.m_bShowSightLines, 0);
    // The texts stand in the order 1, 3, 4, 2; version 0 has no comments.
    EXPECT_EQ(g_strPrintComment2, L"2");
    EXPECT_EQ(g_strPrintComment3, L"3");
    EXPECT_EQ(g_strPrintDate, L"D");
    EXPECT_EQ(g_strProjectComments, L"");
    EXPECT_EQ(m_list.GetCurrentIndex(), 1);
    // Neither foreign chunk is kept for the next save, in contrast to the chunks the round-trip
    // test carries along.
    EXPECT_TRUE(g_KeptSettingsChunks.empty());
    ASSERT_EQ(g_Cars[0].m_Rollover.GetCount(), 1u);
    const CROEllipsoid& e = g_Cars[0].m_Rollover.GetAt(0);
    EXPECT_EQ(e.m_dC, 2.5);
    EXPECT_EQ(e.m_dN, 3.5);
    EXPECT_EQ(e.m_InitPos.x, 4.5);
    EXPECT_EQ(e.m_dFrictionGround, 9.5);
    EXPECT_EQ(e.m_nWheelIndex, 3);
    // Version 0 keeps the constructor's colours and no own angles.
    EXPECT_EQ(e.m_Colour1, MBRgb(100, 149, 237));
    EXPECT_EQ(e.m_Colour2, MBRgb(220, 220, 220));
    EXPECT_EQ(e.m_InitPhi.z, 0.0);
    EXPECT_EQ(g_Cars[0].m_Rollover.m_bLoaded, 1);
    EXPECT_EQ(g_Cars[1].m_Rollover.m_bLoaded, 0);
}

// Yaw rates go to the collisions the list holds; a number it lacks makes no record.
TEST_F(ProjectSettingsChunksTest, YawRatesReachOnlyStoredCollisions)
{
    const std::string body = BodyOnly();
    CRurovData record;
    record.car2 = 1;
    // The record is put in after BodyOnly, whose reset would empty the list. It stands at number 0
    // and is the only one.
    g_RurovList.SetRurov(0, &record, 0);
    // A count, one pair of yaw rates for each collision and the trailer flag. The second pair, 9
    // and 9, belongs to number 1, which the list lacks, so it is read past and dropped.
    const std::string rates = Le32(2) + LeDouble(1.5) + LeDouble(-0.5) + LeDouble(9) + LeDouble(9) + Byte(1);
    ASSERT_EQ(OpenBytes(body + Chunk(4, 1, rates)), 0);
    ASSERT_EQ(g_RurovList.GetCount(), 1);
    // Overwrites the local record, so the checks that follow speak of what the list holds. car2
    // must still be 1, as the chunk brings nothing but the rates.
    ASSERT_TRUE(g_RurovList.GetRurov(0, &record));
    EXPECT_EQ(record.yawRate1, 1.5);
    EXPECT_EQ(record.yawRate2, -0.5);
    EXPECT_EQ(record.car2, 1);
    EXPECT_EQ(g_bRurovDetectTrailer, 1);
}

// A damaged chunk fails the open with 1117 and leaves the project as the
// reset made it; nothing outside a chunk is read.
TEST_F(ProjectSettingsChunksTest, DamagedChunksFailTheOpenAndLeaveTheReset)
{
    const std::string body = BodyOnly();
    // BodyOnly has just reset the state, so this is the fingerprint that each refused open has to
    // leave behind.
    const std::string reset = Fingerprint();
    // Three sound chunks that change a text, the display options and the list of kept chunks. They
    // stand next to the damage so that the refusal has something to take back.
    const std::string good = Chunk(2, 1, Str("T") + Str("") + Str("") + Str("") + Str("") + Str("") + Str("C")) +
                             Chunk(22, 1, std::string(7, '\1')) + Chunk(34, 3, "kept");
    // Tag 2 without an index before it.
    const std::string entity49 = Byte(2) + Byte(0);
    // Neither a NaN nor an infinity is accepted where a chunk holds a time or a coordinate; the
    // cases below plant one in floats as well as in doubles.
    const double kNoNumber = std::numeric_limits<double>::quiet_NaN();
    const double kEndless = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string tail;
    };
    // Each tail has a single fault. Counts are tried both negative and too large, and some sizes
    // miss by little: two sight lines need 2 * 56 = 112 bytes and get 111, and two ellipsoids need
    // twice the 114 bytes given. The cases with a sound chunk in front of a damaged one check that
    // sight lines and positions are given up too.
    const Case cases[] = {
        {"header cut short", good + Le32(3) + Le32(0)},
        {"size below the header", good + Le32(3) + Le32(0) + Le32(8) + "abcd"},
        {"size past the end", good + Le32(3) + Le32(0) + Le32(40) + Le32(0)},
        {"foreign id past the end", good + Le32(77) + Le32(0) + Le32(400) + "abcd"},
        {"size zero inside the file", good + Le32(3) + Le32(0) + Le32(0) + Le32(0)},
        {"string past its chunk", Chunk(2, 1, Le32(50) + "abc") + good},
        {"more vehicles than the project", good + Chunk(25, 0, Le16(3) + std::string(48, '\0'))},
        {"negative vehicle count", good + Chunk(31, 1, Le16(0xFFFF))},
        {"row count past the chunk", good + Chunk(25, 0, Le16(1) + Le32(0x7FFFFFFF))},
        {"value count past the chunk", good + Chunk(25, 0, Le16(1) + Le32(1) + LeDouble(0) + LeDouble(0) + Le32(1000))},
        {"time tables without a vehicle count", good + Chunk(25, 0, "")},
        {"negative time table vehicle count", good + Chunk(25, 0, Le16(0xFFFF))},
        {"negative row count", good + Chunk(25, 0, Le16(1) + Le32(0xFFFFFFFF) + Le32(0))},
        {"negative value count",
         good + Chunk(25, 0, Le16(1) + Le32(1) + LeDouble(0) + LeDouble(0) + Le32(0xFFFFFFFD) + Le32(0))},
        {"braking rows missing", good + Chunk(25, 0, Le16(1) + Le32(1) + LeDouble(0) + LeDouble(0) + Le32(0))},
        {"chunk 21 cut inside a group", good + Chunk(21, 8, Le16(2) + Color(1) + Color(2))},
        {"ellipsoids past the chunk", good + Chunk(46, 1, Le16(1) + Byte(1) + Le32(2) + std::string(114, '\0'))},
        {"negative collision count", good + Chunk(4, 1, Le32(0xFFFFFFFF))},
        {"path flags for fewer vehicles", good + Chunk(47, 1, Byte(1) + Byte(1) + Byte(0))},
        {"slope entity without an index", good + Chunk(49, 0, entity49)},
        {"slope entity index past the list", good + Chunk(49, 0, Byte(1) + Le32(5) + Byte(0))},
        {"unknown slope tag", good + Chunk(49, 0, Byte(7))},
        {"traffic lights past the chunk", good + Chunk(44, 0, Le32(3))},
        {"sight lines past the chunk", good + Chunk(28, 1, Le32(2) + std::string(56 + 55, '\0'))},
        {"negative sight line count", good + Chunk(28, 1, Le32(0xFFFFFFFF))},
        {"sight lines after a damaged chunk",
         Chunk(28, 1, Le32(1) + std::string(56, '\0')) + good + Chunk(4, 1, Le32(9))},
        {"positions past the chunk", good + Chunk(24, 0, Le32(2) + LeDouble(1) + Le32(0) + Le32(3))},
        {"negative position count", good + Chunk(24, 0, Le32(0xFFFFFFFF))},
        {"position name past the chunk", good + Chunk(24, 0, Le32(1) + LeDouble(1) + Le32(50) + "ab" + Le32(3))},
        {"photo mirror flag missing", good + Chunk(1, 0, "")},
        {"a phase time that is no number",
         good +
             Chunk(44, 0, Le32(1) + Le32(0) + Le32(1) + LeFloat(static_cast<float>(kNoNumber)) + LeFloat(2) + Le32(1))},
        {"a position time that is no number", good + Chunk(24, 0, Le32(1) + LeDouble(kNoNumber) + Le32(0) + Le32(3))},
        {"a sight line end that is no number",
         good + Chunk(28, 1, Le32(1) + Le32(0) + Le32(1) + LeDouble(1) + LeDouble(kEndless) + std::string(32, '\0'))},
        {"an ellipsoid that is no number",
         good + Chunk(46, 1,
                      Le16(1) + Byte(1) + Le32(1) + LeDouble(0.5) + LeDouble(0.5) + LeDouble(0.5) + LeDouble(2) +
                          LeDouble(kNoNumber) + std::string(40, '\0') + Le32(0) + std::string(30, '\0'))},
        {"joint records past the chunk", good + Chunk(29, 3, Le32(0) + Byte(1) + Le32(2) + std::string(20, '\0'))},
        {"negative joint record count", good + Chunk(29, 3, Le32(0) + Byte(1) + Le32(0xFFFFFFFF))},
        {"load securing shorter than version 3", good + Chunk(30, 3, std::string(282, '\0'))},
        {"load securing shorter than version 1", good + Chunk(30, 1, std::string(270, '\0'))},
        {"positions after a damaged chunk",
         Chunk(24, 0, Le32(1) + LeDouble(1) + Le32(0) + Le32(3)) + good + Chunk(4, 1, Le32(9))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the reset state, so that what a case leaves behind cannot make the
        // next one pass or fail.
        ResetAll();
        ASSERT_EQ(OpenBytes(body + c.tail), 2);
        EXPECT_EQ(Shown(), std::vector<std::wstring>{Text(kStrProReadFailed)});
        // The list of messages grows from open to open; without clearing it, the next case would
        // find two.
        m_messages.service.shown.clear();
        EXPECT_EQ(g_nCars, 0);
        // The single values name what was left behind when a case fails; the fingerprint at the
        // end gives just one answer for the rest.
        EXPECT_EQ(g_strPrintTitle, L"");
        EXPECT_EQ(g_strProjectComments, L"");
        EXPECT_EQ(m_refresh.m_nGridMode, 0);
        EXPECT_TRUE(g_KeptSettingsChunks.empty());
        EXPECT_TRUE(g_SightLines.empty());
        EXPECT_EQ(g_pCustomVehPositions->GetCount(), 0u);
        EXPECT_FALSE(g_pLoadSecuring);
        EXPECT_EQ(Fingerprint(), reset);
    }
    // The same chunks whole open.
    ResetAll();
    // The counterpart to the cases: the sound chunks open by themselves, so the refusals above
    // come from the damage and not from them.
    ASSERT_EQ(OpenBytes(body + good), 0);
    EXPECT_EQ(g_strProjectComments, L"C");
    ASSERT_EQ(g_KeptSettingsChunks.size(), 1u);
    EXPECT_EQ(g_KeptSettingsChunks[0].body, "kept");
}

// The finite-element model travels in chunk 34 while its document is installed.
TEST_F(ProjectSettingsChunksTest, FiniteElementModelTravelsAndADamagedOneFailsTheOpen)
{
    const std::string body = BodyOnly();
    CFEData doc;
    InstallFEDataLinks(doc);
    // Removes the links when the test ends, also when an ASSERT returns early. It is declared
    // after doc and so is destroyed first, while the document the links refer to still exists.
    struct Uninstall {
        CFEData& d;
        ~Uninstall() { RemoveFEDataLinks(d); }
    } uninstall{doc};
    Write("plate.in", elastra_test::kPlate);
    doc.LoadModel(Path("plate.in"));
    ASSERT_NE(doc.Model(), nullptr);
    // Stores one result step, so that the file has to bring back results as well as the model.
    doc.StoreStep();
    std::vector<uint8_t> model;
    doc.WriteToProFile(model, kProOpSave);

    ASSERT_EQ(SaveProject(Path("fe.pro"), kProOpSave, 0), 0);
    // Emptied between save and open, so that the four nodes and the one step found afterwards come
    // from the file.
    doc.Clear();
    ASSERT_EQ(OpenProject(Path("fe.pro")), 0);
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(doc.Model()->GetNodeList().size(), 4u);
    ASSERT_NE(doc.Results(), nullptr);
    EXPECT_EQ(doc.Results()->StepCount(), 1u);

    const std::string whole(model.begin(), model.end());
    // The model's part ends with its chunk: the chunk after it opens.
    ResetAll();
    doc.Clear();
    // The empty chunk 44 behind the model would be misread, and the open refused, if the model's
    // reader ran past the end of its own chunk.
    ASSERT_EQ(OpenBytes(body + Chunk(34, 0, whole) + Chunk(44, 0, Le32(0))), 0);
    EXPECT_NE(doc.Model(), nullptr);

    // Both strings differ from each other in the last of their four words: zero in one, and in the
    // other 10000, while the chunk holds no more than 200 bytes.
    std::string sizeZero = Le32(0) + Le32(36) + Le32(0) + Le32(0);
    std::string beyond = Le32(0) + Le32(36) + Le32(0) + Le32(10000);
    beyond.resize(200, '\0');
    for (const std::string& bad : {sizeZero, beyond}) {
        ResetAll();
        // A model is loaded first, so that finding none afterwards shows that the refused open
        // cleared the document.
        doc.LoadModel(Path("plate.in"));
        m_messages.service.shown.clear();
        ASSERT_EQ(OpenBytes(body + Chunk(34, 0, bad)), 2);
        EXPECT_EQ(Shown(), std::vector<std::wstring>{Text(kStrProReadFailed)});
        EXPECT_EQ(doc.Model(), nullptr);
    }
}

// A model whose folder is missing on this machine opens with its project,
// the user is told which file, and saving again keeps the model as read.
TEST_F(ProjectSettingsChunksTest, FiniteElementModelWithoutItsFolderOpensAndIsKept)
{
    const std::string body = BodyOnly();
    CFEData doc;
    InstallFEDataLinks(doc);
    // Takes the links away on each way out of the test, before doc itself is destroyed.
    struct Uninstall {
        CFEData& d;
        ~Uninstall() { RemoveFEDataLinks(d); }
    } uninstall{doc};
    Write("plate.in", elastra_test::kPlate);
    doc.LoadModel(Path("plate.in"));
    ASSERT_NE(doc.Model(), nullptr);
    const std::string gone = fw::ToUtf8(Path("gone")) + "/plate.in";
    // Changes just the name the model carries; the model stays loaded and is written with a path
    // whose folder does not exist.
    doc.SetModelFileName(gone);
    std::vector<uint8_t> model;
    doc.WriteToProFile(model, kProOpSave);
    const std::string chunk = Chunk(34, 0, std::string(model.begin(), model.end()));

    ResetAll();
    doc.Clear();
    m_messages.service.shown.clear();
    // Missing files are told at this message level, as missing pictures are.
    struct Level {
        // The initialiser of the member runs before the constructor's body, so the old level is
        // noted before the bit is set. The destructor puts it back even when an ASSERT leaves the
        // test.
        int32_t before = g_nMessageLevel;
        Level() { g_nMessageLevel |= 0x4; }
        ~Level() { g_nMessageLevel = before; }
    } level;
    ASSERT_EQ(OpenBytes(body + chunk), 0);
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(doc.Model()->GetNodeList().size(), 4u);
    ASSERT_EQ(Shown().size(), 1u);
    // The message must contain the path as stored, for that is how the user learns which file is
    // meant.
    EXPECT_NE(Shown()[0].find(fw::FromUtf8(gone)), std::wstring::npos) << fw::ToUtf8(Shown()[0]);
    ASSERT_EQ(SaveProject(Path("again.pro"), kProOpSave, 0), 0);
    // Searches for the chunk with its header, so id, version, size and body must all be the same
    // bytes as before the open.
    EXPECT_NE(Bytes("again.pro").find(chunk), std::string::npos);
}

// Chunk 1 holds the mirror flag of the tyre-contact photo; a longer chunk is
// passed over by its size and the flag is written back as one byte.
TEST_F(ProjectSettingsChunksTest, PhotoMirrorFlagTravelsInChunkOne)
{
    const std::string body = BodyOnly();
    // A set flag, the same flag with five more bytes behind it, and a cleared one.
    for (const std::string& stored : {Byte(1), Byte(1) + "later", Byte(0)}) {
        SCOPED_TRACE(stored.size());
        ResetAll();
        // Chunk 22 follows as a probe: its seven ones set the sight-line option only if the reader
        // went on at the right place after the longer chunk.
        ASSERT_EQ(OpenBytes(body + Chunk(1, 0, stored) + Chunk(22, 1, std::string(7, '\1'))), 0);
        EXPECT_EQ((g_TireContactParams.photo.m_bMirror != 0), stored[0] == 1);
        EXPECT_EQ(m_refresh.m_bShowSightLines, 1);
        EXPECT_TRUE(g_KeptSettingsChunks.empty());
        ASSERT_EQ(SaveProject(Path("mirror.pro"), kProOpSaveCopy, 0), 0);
        const std::string saved = Bytes("mirror.pro");
        // 13 bytes are the 12 of the header and the flag. The chunk is expected first in the file,
        // and the extra bytes of the longer one are not written again.
        EXPECT_EQ(saved.substr(FirstChunk(saved), 13), Chunk(1, 0, Byte(stored[0])));
    }
    // A locked picture keeps its side whatever the chunk says.
    ResetAll();
    g_TireContactParams.photo.m_bMirror = 0;
    g_TireContactParams.photo.m_bLocked = 1;
    ASSERT_EQ(OpenBytes(body + Chunk(1, 0, Byte(1))), 0);
    EXPECT_EQ(g_TireContactParams.photo.m_bMirror, 0);
    // Unlocked by hand, as the photo is global and a lock left on would stop later tests from
    // changing its side.
    g_TireContactParams.photo.m_bLocked = 0;
}

// Chunk 25: per vehicle the steering rows, then the braking rows, each row
// its own value, time, value count and values; rows keep their stored order.
TEST_F(ProjectSettingsChunksTest, TimeTablesKeepTheirStoredLayoutAndOrder)
{
    // Builds one row as stored: 20 bytes for input, time and count, then 8 for each value. Two
    // values give 36 bytes and four give 52.
    auto row = [](double input, double time, std::vector<double> values) {
        std::string s = LeDouble(input) + LeDouble(time) + Le32(static_cast<uint32_t>(values.size()));
        for (const double v : values) s += LeDouble(v);
        return s;
    };
    BuildProject(2, 3, 2);
    // Both tables are emptied, so that the first vehicle writes two zero counts and the second
    // just the rows added below.
    for (int i = 0; i < 2; ++i) g_Cars[i].m_SimTables = CSimTableData();
    CSimSteeringData steer;
    steer.m_dTime = 0.5;
    steer.m_Values = {0.1, 0.2};
    steer.m_dSteeringWheelAngle = 2.0;
    g_Cars[1].m_SimTables.m_Steering.push_back(steer);
    CSimBrakingData brake;
    brake.m_dTime = 1.0;
    brake.m_Values = {-0.5, -0.5, -0.3, -0.3};
    brake.m_dAcceleration = -0.06;
    g_Cars[1].m_SimTables.m_Braking.push_back(brake);
    // push_back has copied the row, so the same variable can be changed and added again. Its time
    // now lies before that of the first row, so a reader or writer that sorts would be noticed.
    brake.m_dTime = 0.0; // after the later row, as a user may have put it
    g_Cars[1].m_SimTables.m_Braking.push_back(brake);
    // Two zero counts for the first vehicle, then one steering row and two braking rows for the
    // second: 2 + 8 + 4 + 36 + 4 + 104 = 158 bytes.
    const std::string expected = Le16(2) + Le32(0) + Le32(0) + Le32(1) + row(2.0, 0.5, {0.1, 0.2}) + Le32(2) +
                                 row(-0.06, 1.0, {-0.5, -0.5, -0.3, -0.3}) + row(-0.06, 0.0, {-0.5, -0.5, -0.3, -0.3});
    ASSERT_EQ(SavedChunk(25), expected);

    ResetAll();
    // SavedChunk has left its file as saved.pro; that file is opened here.
    ASSERT_EQ(OpenProject(Path("saved.pro")), 0);
    EXPECT_TRUE(g_Cars[0].m_SimTables.m_Steering.empty());
    EXPECT_TRUE(g_Cars[0].m_SimTables.m_Braking.empty());
    const CSimTableData& t = g_Cars[1].m_SimTables;
    ASSERT_EQ(t.m_Steering.size(), 1u);
    EXPECT_EQ(t.m_Steering[0].m_dSteeringWheelAngle, 2.0);
    EXPECT_EQ(t.m_Steering[0].m_Values, (std::vector<double>{0.1, 0.2}));
    ASSERT_EQ(t.m_Braking.size(), 2u);
    EXPECT_EQ(t.m_Braking[0].m_dTime, 1.0);
    EXPECT_EQ(t.m_Braking[1].m_dTime, 0.0);
    EXPECT_EQ(t.m_Braking[1].m_dAcceleration, -0.06);
    // Saved once more after the open: the same bytes show that the way through memory changed
    // neither the values nor the order.
    EXPECT_EQ(SavedChunk(25), expected);
}

// Chunk 28 holds the count and 56 bytes a line; lines on vehicles the
// project lacks come back as they were stored.
TEST_F(ProjectSettingsChunksTest, SightLinesKeepTheirStoredLayout)
{
    // Saves the current project and returns the body of chunk 28, so each call shows the lines as
    // they are at that moment.
    auto chunk28 = [this] {
        EXPECT_EQ(SaveProject(Path("lines.pro"), kProOpSaveCopy, 0), 0);
        const std::string bytes = Bytes("lines.pro");
        for (size_t p = FirstChunk(bytes); p + 12 <= bytes.size();) {
            int32_t head[3];
            std::memcpy(head, bytes.data() + p, 12);
            if (head[2] < 12) break;
            if (head[0] == 28) return bytes.substr(p + 12, static_cast<size_t>(head[2]) - 12);
            p += static_cast<size_t>(head[2]);
        }
        // Written as a std::string, because the return type of the lambda is deduced and must be
        // the same at both returns.
        return std::string("missing");
    };
    // Without any line the chunk is still written and holds just the count of zero.
    EXPECT_EQ(chunk28(), Le32(0));

    BuildProject(2, 3, 2);
    g_SightLines.Insert({0, 1, {1.5, -0.25, 1.2}, {-1.0, -0.9, 0.0}});
    // Neither -5 nor 1000 names a vehicle of this project. The numbers are stored as they are, and
    // are neither checked nor corrected on the way.
    g_SightLines.Insert({-5, 1000, {2, 3, 4}, {5, 6, 7}});
    const std::string body = chunk28();
    std::string expected = Le32(2) + Le32(0) + Le32(1);
    for (double v : {1.5, -0.25, 1.2, -1.0, -0.9, 0.0}) expected += LeDouble(v);
    expected += Le32(static_cast<uint32_t>(-5)) + Le32(1000);
    for (double v : {2, 3, 4, 5, 6, 7}) expected += LeDouble(v);
    // A line takes two 32-bit numbers and six doubles, 8 + 48 = 56 bytes, so two lines and the
    // count make 4 + 112 = 116.
    ASSERT_EQ(body.size(), 116u);
    EXPECT_EQ(body, expected);

    ASSERT_EQ(SaveProject(Path("two.pro"), kProOpSaveCopy, 0), 0);
    ResetAll();
    ASSERT_EQ(OpenProject(Path("two.pro")), 0);
    ASSERT_EQ(g_SightLines.size(), 2u);
    EXPECT_EQ(g_SightLines[0].point1.y, -0.25);
    EXPECT_EQ(g_SightLines[0].point2.x, -1.0);
    EXPECT_EQ(g_SightLines[1].car1, -5);
    EXPECT_EQ(g_SightLines[1].car2, 1000);
    EXPECT_EQ(g_SightLines[1].point2.z, 7.0);
    EXPECT_EQ(chunk28(), expected);
}

// Chunk 24: the count, then time, name (8-bit) and mask of each position;
// the bytes a project kept before it had an owner read the same.
TEST_F(ProjectSettingsChunksTest, PositionsKeepTheirStoredLayout)
{
    BuildProject(2, 3, 2);
    g_pCustomVehPositions->Add(1.25);
    g_pCustomVehPositions->GetAt(0).name = L"Zwölf";
    // The top bit is set, so the mask has to travel as an unsigned word and may not be cut to 16
    // bits.
    g_pCustomVehPositions->GetAt(0).mask = 0x80000005u;
    // Gets neither name nor mask, so the file must show the defaults: an empty text and 0xFFFF.
    g_pCustomVehPositions->Add(-2.0);
    // The umlaut is one byte in the file, 0xF6, so the name has a length of 5. The escape ends by
    // itself there, since the letter after it is not a hexadecimal digit.
    const std::string expected =
        Le32(2) + LeDouble(1.25) + Str("Zw\xf6lf") + Le32(0x80000005u) + LeDouble(-2.0) + Str("") + Le32(0xFFFF);
    ASSERT_EQ(SaveProject(Path("positions.pro"), kProOpSaveCopy, 0), 0);
    const std::string bytes = Bytes("positions.pro");
    std::string body = "missing";
    for (size_t p = FirstChunk(bytes); p + 12 <= bytes.size();) {
        int32_t head[3];
        std::memcpy(head, bytes.data() + p, 12);
        if (head[2] < 12) break;
        // The loop goes on after a hit, so a second chunk 24 would replace the first in body.
        if (head[0] == 24) body = bytes.substr(p + 12, static_cast<size_t>(head[2]) - 12);
        p += static_cast<size_t>(head[2]);
    }
    EXPECT_EQ(body, expected);

    // The first pass opens the saved project; the second puts the expected bytes behind a bare
    // body. Both must give the same two positions.
    for (int kept = 0; kept < 2; ++kept) {
        SCOPED_TRACE(kept ? "kept bytes" : "saved project");
        ResetAll();
        if (kept) {
            const std::string project = BodyOnly();
            ASSERT_EQ(OpenBytes(project + Chunk(24, 0, expected)), 0);
        } else {
            ASSERT_EQ(OpenProject(Path("positions.pro")), 0);
        }
        ASSERT_EQ(g_pCustomVehPositions->GetCount(), 2u);
        const CCustomVehPos& first = g_pCustomVehPositions->GetAt(0);
        EXPECT_EQ(first.name, L"Zwölf");
        EXPECT_EQ(first.time, 1.25);
        EXPECT_EQ(first.mask, 0x80000005u);
        EXPECT_EQ(g_pCustomVehPositions->GetAt(1).mask, 0xFFFFu);
    }
}

// Chunk 30 is written only for a project with the record, and read back whole.
TEST_F(ProjectSettingsChunksTest, LoadSecuringTravelsWithTheProject)
{
    BuildProject(2, 3, 2);
    // A project without the record is tried first: after opening it the pointer must still be
    // empty, so an open does not create a record by itself.
    ASSERT_EQ(SaveProject(Path("none.pro"), kProOpSaveCopy, 0), 0);
    ResetAll();
    ASSERT_EQ(OpenProject(Path("none.pro")), 0);
    EXPECT_FALSE(g_pLoadSecuring);

    BuildProject(2, 3, 2);
    // The call creates the record when there is none, which the next line relies on when it goes
    // through the pointer.
    TheLoadSecuring().m_dMue = 0.45;
    g_pLoadSecuring->m_nBodyType = 1;
    ASSERT_EQ(SaveProject(Path("load.pro"), kProOpSaveCopy, 0), 0);
    ResetAll();
    ASSERT_EQ(OpenProject(Path("load.pro")), 0);
    // Has to stop the test on failure, as the lines below go through the pointer.
    ASSERT_TRUE(g_pLoadSecuring);
    EXPECT_EQ(g_pLoadSecuring->m_dMue, 0.45);
    EXPECT_EQ(g_pLoadSecuring->m_nBodyType, 1);
}

// Chunk 23: the camera's angle, three colours, the animation limits, the
// scale, the texture angle and the picture's group, by version.
class View3DChunkTest : public ProjectSettingsChunksTest {
protected:
    static std::string Version5Body()
    {
        // 47 bytes in all: 4 for the angle, 9 for the colours, 24 for limits and scale, 4 for the
        // texture angle, two flags and a 32-bit number. Of the two flags m_bGroup388B comes first,
        // and the different values would reveal a swap.
        return LeFloat(-30.0f) + Color(0x102030) + Color(0x405060) + Color(0x708090) + LeDouble(-2.5) + LeDouble(7.5) +
               LeDouble(0.25) + LeFloat(15.0f) + Byte(0) + Byte(1) + Le32(35);
    }
};

TEST_F(View3DChunkTest, SettingsTravelWithTheProjectInTheStoredLayout)
{
    BuildProject(1, 0, 0);
    CView3DRecord& r = The3DViewRecord();
    r.m_Camera.m_fPhiX = -30.0f;
    r.m_Options.m_GroundColor = 0x102030;
    r.m_Options.m_FogColor = 0x405060;
    r.m_Options.m_BackgroundColor = 0x708090;
    r.m_Options.m_dAnimTMin = -2.5;
    r.m_Options.m_dAnimTMax = 7.5;
    r.m_dScale = 0.25;
    r.m_fTextureAngle = 15.0f;
    r.m_Options.m_bGroup388B = 0;
    r.m_Options.m_bGroup388A = 1;
    r.m_Options.m_nTransparency = 35;
    // The camera and lights of the body's tagged block and sections.
    r.m_Camera.SetValues({4.0f, -6.0f, 2.5f, -30.0f, 8.0f, 0.085f});
    r.m_Camera.m_nRelMode = 2;
    r.m_Camera.m_nTargetMode = 1;
    r.m_Camera.m_nFurtherFlag = 1;
    r.m_strPhotoFile = L"ground.jpg";
    r.m_Lights[0].position[1] = 12.5f;
    r.m_Lights[5].intensity = 0.5f;
    ASSERT_EQ(SaveProject(Path("view.pro"), kProOpSaveCopy, 0), 0);
    const std::string bytes = Bytes("view.pro");
    std::string body = "missing";
    // Starts at -1, which no saved chunk has, so that a chunk that is not found is told apart from
    // one of version 0.
    int32_t version = -1;
    for (size_t p = FirstChunk(bytes); p + 12 <= bytes.size();) {
        int32_t head[3];
        std::memcpy(head, bytes.data() + p, 12);
        if (head[2] < 12) break;
        if (head[0] == 23) {
            version = head[1];
            body = bytes.substr(p + 12, static_cast<size_t>(head[2]) - 12);
        }
        p += static_cast<size_t>(head[2]);
    }
    EXPECT_EQ(version, 5);
    EXPECT_EQ(body, Version5Body());

    // Saved by this program, or kept byte for byte by one that had no owner.
    for (int kept = 0; kept < 2; ++kept) {
        SCOPED_TRACE(kept ? "kept bytes" : "saved project");
        ResetAll();
        // Called before the open, so that the m_bChanged expected afterwards is the mark that the
        // newly read angle makes.
        r.m_Camera.UpdateOrientation();
        if (kept)
            ASSERT_EQ(OpenBytes(BodyOnly() + Chunk(23, 5, Version5Body())), 0);
        else
            ASSERT_EQ(OpenProject(Path("view.pro")), 0);
        EXPECT_EQ(r.m_Camera.m_fPhiX, -30.0f);
        EXPECT_TRUE(r.m_Camera.m_bChanged);
        EXPECT_EQ(r.m_Options.m_GroundColor, 0x102030u);
        EXPECT_EQ(r.m_Options.m_FogColor, 0x405060u);
        EXPECT_EQ(r.m_Options.m_BackgroundColor, 0x708090u);
        EXPECT_EQ(r.m_Options.m_dAnimTMin, -2.5);
        EXPECT_EQ(r.m_Options.m_dAnimTMax, 7.5);
        EXPECT_EQ(r.m_dScale, 0.25);
        EXPECT_EQ(r.m_fTextureAngle, 15.0f);
        EXPECT_EQ(r.m_Options.m_bGroup388B, 0);
        EXPECT_EQ(r.m_Options.m_bGroup388A, 1);
        EXPECT_EQ(r.m_Options.m_nTransparency, 35);
        EXPECT_TRUE(g_KeptSettingsChunks.empty());
        // The remaining values travel in the body and not in the chunk. The hand-built file has
        // the body of another project, so they can only be checked for the saved one.
        if (kept) continue;
        C3DCameraValues v;
        r.m_Camera.GetValues(v);
        EXPECT_EQ(v.m_EyeX, 4.0f);
        EXPECT_EQ(v.m_EyeY, -6.0f);
        EXPECT_EQ(v.m_EyeZ, 2.5f);
        EXPECT_EQ(v.m_PhiY, 8.0f);
        EXPECT_EQ(v.m_FocalLength, 0.085f);
        EXPECT_EQ(r.m_Camera.m_nRelMode, 2);
        EXPECT_EQ(r.m_Camera.m_nTargetMode, 1);
        EXPECT_EQ(r.m_Camera.m_nFurtherFlag, 1);
        EXPECT_EQ(r.m_strPhotoFile, L"ground.jpg");
        EXPECT_EQ(r.m_Lights[0].position[1], 12.5f);
        EXPECT_EQ(r.m_Lights[5].intensity, 0.5f);
    }
}

TEST_F(View3DChunkTest, OlderVersionsKeepWhatTheyDoNotHold)
{
    CView3DRecord& r = The3DViewRecord();
    // The known part of version 2 takes 4 + 9 + 16 = 29 bytes; the text behind it belongs to the
    // chunk's size and has to be skipped.
    const std::string v2 = LeFloat(12.0f) + Color(0x010203) + Color(0x040506) + Color(0x070809) + LeDouble(1) +
                           LeDouble(2) + "tail of a newer writer";
    ASSERT_EQ(OpenBytes(BodyOnly() + Chunk(23, 2, v2)), 0);
    EXPECT_EQ(r.m_Camera.m_fPhiX, 12.0f);
    EXPECT_EQ(r.m_Options.m_BackgroundColor, 0x070809u);
    EXPECT_EQ(r.m_Options.m_dAnimTMax, 2.0);
    // Scale, texture angle, picture group and transparency are not in version 2 and are expected
    // at their defaults.
    EXPECT_EQ(r.m_dScale, 1.0);
    EXPECT_EQ(r.m_fTextureAngle, 0.0f);
    EXPECT_EQ(r.m_Options.m_bGroup388B, 1);
    EXPECT_EQ(r.m_Options.m_nTransparency, 0);

    // A chunk cut short fails the open and takes nothing.
    for (const int32_t version : {0, 2, 5}) {
        SCOPED_TRACE(version);
        const std::string body = BodyOnly();
        // Set after BodyOnly, whose reset comes first. The colour and angle differ from those in
        // the chunk, so a partial reading would be seen.
        r.m_Options.m_GroundColor = 0xABCDEF;
        r.m_Camera.m_fPhiX = 3.0f;
        const std::string whole = Version5Body();
        // The cuts fall inside a value: 6 bytes end within the first colour, 20 within the first
        // animation limit and 30 within the scale, one byte after the 29 that version 2 holds.
        ASSERT_EQ(OpenBytes(body + Chunk(23, version, whole.substr(0, version == 0 ? 6 : version == 2 ? 20 : 30))), 2);
        EXPECT_EQ(Shown(), std::vector<std::wstring>{Text(kStrProReadFailed)});
        m_messages.service.shown.clear();
        // The angle and the first colour lie complete before the cut at 20 and 30 bytes, yet they
        // must not arrive: the chunk is taken as a whole or not at all.
        EXPECT_EQ(r.m_Options.m_GroundColor, 0xABCDEFu);
        EXPECT_EQ(r.m_Camera.m_fPhiX, 3.0f);
    }
}

} // namespace
