/*
 * Checks how WriteProjectSectionsB2 and ReadProjectSectionsB2 carry vehicle, scene and simulation
 * values through a project file at many format versions. A typical test fills globals such as
 * g_Cars and g_TireContactParams, writes the sections alone or a whole project, overwrites or
 * resets those globals, reads the bytes back and compares. Capture flattens the state into named
 * value lists for that comparison; other tests hold the bytes against strings built by hand. Since
 * the state is global, it has to be cleared between writing and reading, or a reader that does
 * nothing would pass. The damage tests cut or patch saved files and expect the open to be refused.
 */
#include "tests/program/project/ProjectRandomiser.h"

#include "platform/fw/CodePage.h"
#include "program/core/AxleLoads.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/RurovList.h"
#include "program/project/ProjectSections.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "tests/support/Bytes.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <type_traits>

namespace {

using test_support::Le16;
using test_support::Le32;
using test_support::LeDouble;

// The versions the writer offers besides the current one.
constexpr int32_t kWritable[] = {0x131313a7, 0x131313ac, 0x131313af, 0x131313c1, 0x131313d4,
                                 0x131313e9, 0x131313f9, 0x1313140f, 0x13131412, 0x13131442};

// The values of the sections, grouped by the version from which the file holds them.
struct Field {
    // Flags, counts, colours and lengths are all widened to double, which holds any 32-bit integer
    // exactly, so one list and one comparison serve them all.
    std::vector<double> numbers;
    std::vector<std::wstring> texts;
    // The defaulted operator compares both vectors element by element and in order. A NaN is
    // unequal to itself, so a Field holding one differs even from its own copy.
    bool operator==(const Field&) const = default;
};

// Flattens a value into the Field by its type, going down into arrays and containers until it
// meets a number or a text. The bounds of nested containers are lost: {1, 2} followed by {3}
// leaves the same numbers as {1} followed by {2, 3}.
template <class T>
void Put(Field& f, const T& v)
{
    // The branch for std::wstring has to stand before the loop. A wide string is itself a range of
    // arithmetic characters, and the loop would scatter it over the numbers.
    if constexpr (std::is_arithmetic_v<T>)
        f.numbers.push_back(static_cast<double>(v));
    else if constexpr (std::is_same_v<T, std::wstring>)
        f.texts.push_back(v);
    else
        for (const auto& x : v) Put(f, x);
}

// The comma fold runs from left to right, so a number's place in the Field follows the argument
// order. That lets the index printed by ExpectSame be counted back to the argument it came from.
template <class... T>
Field Values(const T&... v)
{
    Field f;
    (Put(f, v), ...);
    return f;
}

// Adds to the random-project fixture a snapshot of the state, a comparison of two snapshots, and a
// write and read of the sections without the rest of the project. WriteSections and ReadSections
// share the file sections.bin, so bytes needed later must be kept in the returned string.
class ProjectSectionsB2 : public RandomProjectTest {
protected:
    // Everything the sections keep, by name.
    std::map<std::string, Field> Capture() const
    {
        // The keys carry the vehicle's index, such as "vehicle 1: stiffness", so the number of
        // entries grows with g_nCars. A vehicle lost on reading therefore shows up as a different
        // map size before any value is compared.
        std::map<std::string, Field> s;
        for (int i = 0; i < g_nCars; ++i) {
            const CCar& c = g_Cars[i];
            const std::string p = "vehicle " + std::to_string(i) + ": ";
            const CRurov3Data& r = c.m_Rurov3;
            const CRurov3Test& t = r.test;
            s[p + "rurov3"] = Values(r.C, r.L, r.count, r.reserved, r.Ed, r.EBS, r.direction, t.A, t.B, t.b0, t.b1, t.C,
                                     t.Cavg, t.Lt, t.G, t.mt, t.vt, t.pointChoice, t.testNo);
            s[p + "follow point"] =
                Values(c.m_TrackParams.x, c.m_TrackParams.y, c.m_TrackParams.tStart, c.m_TrackParams.tEnd);
            s[p + "travel limit"] = Values(c.m_dTravelLimit);
            const CarStiffnessCurve& st = c.m_StiffnessCurve;
            s[p + "stiffness"] = Values(st.force, st.deflection, st.hysteresis, st.testNo, st.make, st.valid);
            s[p + "impact presets"] = Values(c.m_bFixedContactPlane, c.m_dContPlaneAngle, c.m_bFixedRestitution,
                                             c.m_dRestitution, c.m_bFixedFriction, c.m_dContFriction);
            s[p + "contact mesh"] =
                Values(c.m_ContactMesh.m_dFriction, c.m_ContactMesh.m_dAreaStiffness, c.m_ContactMesh.m_dElasticShare);
            Field& occupant = s[p + "occupant"];
            CarMadymoParams::ForEachField(c.m_Occupant, [&](const auto& v) { Put(occupant, v); });
            s[p + "kept values"] = Values(c.m_bESP, c.m_dKeptValues);
            const CKinPathBackwardsParams& kb = c.m_KinBackwards;
            // The seven values of each row go in first. Values then builds a new Field from those
            // numbers plus the single settings, and it is finished before the assignment replaces
            // path, so reading path on the right side is sound.
            Field& path = s[p + "backward path"];
            for (const CKinPathBackwardsParams::Row& row : kb.rows)
                Put(path,
                    std::vector<double>{row.x, row.y, row.yaw, row.course, row.speed, double(row.active), row.time});
            path = Values(path.numbers, kb.mue, kb.brakeFactor, kb.way, kb.decel, kb.omega, kb.takeCarPos);
            const CarKinParams& k = c.m_KinParams;
            // Of the arrays among these texts just one entry each is taken, at index 7 or 8; a
            // difference at another index would pass unnoticed here.
            s[p + "kinematics texts"] =
                Values(k.vstReactionBoundary, k.vstAEntered[7], k.vstA[7], k.vstSiE[7], k.vstTiE[7], k.vstVPrime[8],
                       k.vstDv[8], k.vstV[8], k.vstDvEntered[8], k.vstVPrimeEntered[8], k.vstReactionEntered,
                       k.vstThresholdEntered, k.vstReactionTime, k.vstThresholdTime);
            // Runs over the whole m_WheelData array and not just the vehicle's m_nWheels, so slots
            // of wheels the vehicle does not have must come back as well.
            Field& inertia = s[p + "wheel inertia"];
            for (const CarWheelData& w : c.m_WheelData) Put(inertia, w.inertia);
            s[p + "flag"] = Values(c.m_nValueAfterSaved);
            Field& loads = s[p + "load items"];
            // The comma operator joins the two Put calls into one statement, so both belong to the
            // loop: four numbers and one name for each load item.
            for (const CLoadObject& item : c.m_AxleData.loads)
                Put(loads, std::vector<double>{item.x, item.value2, item.value3, item.mass}), Put(loads, item.name);
            // The marks are held by pointer and an open makes new objects, so their values are
            // compared and not their addresses. A lost or doubled mark changes the length of the
            // list by eight numbers.
            Field& marks = s[p + "tyre-mark targets"];
            for (const util::ref_ptr<Zeichna::COptTireMarkInfo>& m : c.GetOptTireMarks())
                Put(marks, std::vector<double>{m->GetPosition().x, m->GetPosition().y, m->GetPosition().z,
                                               double(m->GetWheelIndex()), m->GetDirection(), m->GetWeighting(),
                                               m->GetThreshold(), m->GetPenalty()});
            s[p + "colours"] = Values(c.m_Colors, c.m_WheelColors);
            s[p + "driver"] = Values(c.m_dSteeringRatio, c.m_nDriverModel, c.m_PID[1].coeff);
        }
        const ImpactParamTable& ip = g_ImpactParams;
        s["impact parameters"] = Values(ip.fromPathBackwards, ip.postSpeed, ip.postCourse, ip.postYaw, ip.postYawRate,
                                        ip.ees, ip.preCourse, ip.mode, ip.coeffRest);
        s["curve colours"] = Values(m_refresh.m_CurveColors, m_refresh.m_RefreshMode);
        s["camera flag"] = Values(The3DViewRecord().m_Camera.m_nFurtherFlag);
        const TireContactParams& t = g_TireContactParams;
        s["tyre contact"] = Values(t.speed1, t.speed2, t.wheelDiameter1, t.rimDiameter1, t.rimDiameter2, t.radialOffset,
                                   t.wheelDiameter2, t.initialDistance, t.values, t.gridWidth, t.traceCount,
                                   t.traceSpacing, t.value, t.phiStart, t.phiEnd, t.traceColor, t.secondColor,
                                   t.bodyTracesOnly, t.colors, t.toolOptions, t.further, t.traceDirection);
        const CTireContactImage& im = g_TireContactParams;
        Field& photo = s["tyre contact photo"];
        photo = Values(im.imageName, im.LoadedPhoto().wstring(), im.photo.m_dScale, im.photo.m_dAngle, im.photo.m_X,
                       im.photo.m_Y);
        // Only lines contribute their points. An entity of another class in this drawing leaves no
        // trace in the snapshot, so a test that needs one has to check it separately.
        for (const auto& e : im.drawing.GetEntities())
            if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(e.get()))
                for (int k = 0; k < line->GetNumPoints(); ++k)
                    Put(photo, std::vector<double>{line->GetPoint(k).x, line->GetPoint(k).y, line->GetPoint(k).z});
        s["simulation stop"] = Values(g_bSimStopCriterion, g_dMaxSimTime, g_bSaveEveryStep);
        s["sky"] = Values(*g_pSkyTexturePath);
        s["contact models"] = Values(g_bRolloverContact, g_bMeshContact, g_bCollisionDetection, g_bRurovDetectTrailer);
        return s;
    }

    // Equal map sizes together with a successful lookup of each earlier name prove that both
    // snapshots have the same keys; at() throws when a name is gone. The ASSERT macros leave only
    // this function, so the calling test runs on after a failure.
    static void ExpectSame(const std::map<std::string, Field>& after, const std::map<std::string, Field>& before)
    {
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, field] : before) {
            const Field& got = after.at(name);
            // The lengths must agree before the loop, which indexes both vectors with the same k.
            ASSERT_EQ(got.numbers.size(), field.numbers.size()) << name;
            // Compared without tolerance, because the file stores doubles bit for bit. This rules
            // out a NaN in a project that is to pass here.
            for (size_t k = 0; k < got.numbers.size(); ++k)
                EXPECT_EQ(got.numbers[k], field.numbers[k]) << name << ", value " << k;
            EXPECT_TRUE(got.texts == field.texts) << name;
        }
    }

    // The sections alone, as the writer makes them for the version.
    std::string WriteSections(int32_t version)
    {
        Zeichna::CBinOutputFile file;
        EXPECT_TRUE(file.Open(Path("sections.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
        WriteProjectSectionsB2(file, version);
        // The file is closed before Bytes reads it from disk, so that what was written is
        // complete.
        file.Close();
        return Bytes("sections.bin");
    }

    // Reads bytes as the sections of the version: the reader's answer, or
    // nullopt when it failed the open; `left` gets the bytes not read.
    std::optional<bool> ReadSections(const std::string& bytes, int32_t version, uint64_t* left = nullptr)
    {
        // Overwrites the file WriteSections leaves, so a test can hand in the writer's bytes, a
        // changed copy of them or a record built by hand.
        Write("sections.bin", bytes);
        Zeichna::CBinInputFile file;
        EXPECT_TRUE(file.Open(Path("sections.bin"), fw::CFile::modeRead));
        // Just ProjectOpenFailed is turned into nullopt; another exception goes through and fails
        // the test. On failure left keeps the caller's value, which is why tests start it at 1
        // where they expect 0.
        try {
            const bool more = ReadProjectSectionsB2(file, version);
            if (left) *left = file.GetRemaining();
            return more;
        } catch (const ProjectOpenFailed&) {
            return std::nullopt;
        }
    }
};

TEST_F(ProjectSectionsB2, RandomProjectsRoundTripAtEveryWritableVersion)
{
    // The seed is fixed, so a failure can be repeated. The generator runs on from version to
    // version, so it is not started afresh for each one, and dropping a version from the list
    // changes the values the later ones get.
    std::mt19937 rng(20261214);
    for (const int32_t version : kWritable) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        ResetProject();
        ResetGlobals();
        m_refresh.m_CurveColors[0] = 0;
        BuildProject(3, 4, 2);
        RandomiseSectionsB2(rng, version);
        // Taken after the randomiser and before the save, so the snapshot also shows up a writer
        // that changes the project while it saves.
        const auto before = Capture();
        ASSERT_EQ(SaveProject(Path("random.pro"), kProOpSaveCopy, 0, version), 0);

        // Project and globals are reset, and the refresh mode and the curve colours are zeroed by
        // hand, so that what Capture finds afterwards has come from the file.
        ResetProject();
        ResetGlobals();
        m_refresh.m_RefreshMode = 0;
        std::fill(std::begin(m_refresh.m_CurveColors), std::end(m_refresh.m_CurveColors), 0u);
        ASSERT_EQ(OpenProject(Path("random.pro")), 0);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(m_dialog.shown, 0);
        ExpectSame(Capture(), before);
    }
}

TEST_F(ProjectSectionsB2, OlderTyreContactAnalysisIsStoredAtAHundredthOfItsSize)
{
    BuildProject(1, 2, 0);
    g_TireContactParams.photo.m_dScale = 3.0;
    AddLine(g_TireContactParams.drawing, 2, 200.0f);
    // One version on each side of 0x13131420, where the stored size changes. The project is not
    // rebuilt in between: the second pass writes what the first one read, so the scale must have
    // come back as exactly 3.0 for its bytes to be found.
    for (const int32_t version : {0x13131412, 0x13131442}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        const std::string bytes = WriteSections(version);
        const bool older = version < 0x13131420;
        // The placement follows the file name, an empty string here: scale first.
        const std::string scale = LeDouble(older ? 0.03 : 3.0);
        // The four zero bytes are the length of the empty file name. With them in front the search
        // finds the scale at its own place rather than the same eight bytes elsewhere; the older
        // file holds 3.0 / 100 = 0.03.
        EXPECT_NE(bytes.find(Le32(0) + scale), std::string::npos);

        // The reader scales the older file back up: the same analysis as saved.
        g_TireContactParams.drawing.ClearAll();
        // Drawing and scale are changed before the read, so the 3.0 and the one line expected
        // below can only come from the bytes.
        g_TireContactParams.photo.m_dScale = 1.0;
        uint64_t left = 1;
        ASSERT_EQ(ReadSections(bytes, version, &left), std::optional<bool>(true));
        EXPECT_EQ(left, 0u);
        // The older path divides and multiplies by a hundred, so the value is compared with the
        // few units of rounding that EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(g_TireContactParams.photo.m_dScale, 3.0);
        ASSERT_EQ(g_TireContactParams.drawing.GetNumEntities(), 1u);
        const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(g_TireContactParams.drawing.GetEntities()[0].get());
        ASSERT_NE(line, nullptr);
        EXPECT_FLOAT_EQ(line->GetPoint(1).x, 1.0f);
        EXPECT_FLOAT_EQ(line->GetPoint(1).y, 200.0f);
    }
}

TEST_F(ProjectSectionsB2, MissingPhotoIsAskedForOnce)
{
    BuildProject(1, 2, 0);
    test_support::WriteFile(m_dir / "found.bmp", test_support::Bmp24(8, 4));
    // One course of the conversation: answer goes to the message box and picked to the file
    // dialog, where an empty path stands for a cancelled one. The fields dialogs and loaded are
    // the expected number of file dialogs and the picture held in the end.
    struct Case {
        const char* name;
        int answer;
        std::wstring picked;
        int dialogs;
        std::wstring loaded;
    };
    const Case cases[] = {
        {"declined", fw::IDNO, L"", 0, L""},
        {"looked for and picked", fw::IDYES, Path("found.bmp"), 1, Path("found.bmp")},
        {"looked for, dialog cancelled", fw::IDYES, L"", 1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing file's name holds the case's name, so the message of one case cannot be
        // satisfied by the name another case left behind.
        g_TireContactParams.imageName = L"C:\\photos\\gone-" + fw::FromUtf8(c.name) + L".bmp";
        const std::string bytes = WriteSections(kProVersionCurrent);
        // Clears the picture and the counters after writing, so that LoadedPhoto and the number of
        // questions speak for this read alone.
        g_TireContactParams.photo.Clear();
        m_messages.service.shown.clear();
        m_messages.service.answers = {c.answer};
        m_dialog.shown = 0;
        m_dialog.answer = c.picked;
        // A photo that is not found does not fail the read: the answer is true in the declined and
        // cancelled cases too, where the picture merely stays empty.
        ASSERT_EQ(ReadSections(bytes, kProVersionCurrent), std::optional<bool>(true));
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_NE(Shown()[0].find(g_TireContactParams.imageName), std::wstring::npos) << fw::ToUtf8(Shown()[0]);
        // The low four bits of a message box type hold the set of buttons. The mask drops the icon
        // and default-button bits, which may vary.
        EXPECT_EQ(m_messages.service.shown[0].type & 0xF, uint32_t(fw::MB_YESNO));
        EXPECT_EQ(m_dialog.shown, c.dialogs);
        EXPECT_EQ(g_TireContactParams.LoadedPhoto().wstring(), c.loaded);
    }

    // A stored path with Windows separators to a file that is there: no question.
    std::wstring stored = Path("found.bmp");
    // Turns the separators of a path that exists into backslashes. The reader has to turn them
    // back where the platform uses slashes, as the last check expects the path in its native form.
    std::replace(stored.begin(), stored.end(), L'/', L'\\');
    g_TireContactParams.imageName = stored;
    const std::string bytes = WriteSections(kProVersionCurrent);
    // The last case above left one dialog counted and one message shown, so both are cleared
    // before checking that neither appears.
    g_TireContactParams.photo.Clear();
    m_messages.service.shown.clear();
    m_dialog.shown = 0;
    ASSERT_EQ(ReadSections(bytes, kProVersionCurrent), std::optional<bool>(true));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(m_dialog.shown, 0);
    EXPECT_EQ(g_TireContactParams.LoadedPhoto().wstring(), Path("found.bmp"));
}

TEST_F(ProjectSectionsB2, FilesOfD5AndD6HoldTheFlagsBehindTheArchiveAndD6EndsThere)
{
    BuildProject(2, 2, 3);
    // Two different flags show that each vehicle gets its own byte, in the order of the vehicles.
    g_Cars[0].m_nValueAfterSaved = 7;
    g_Cars[1].m_nValueAfterSaved = 9;
    g_bSimStopCriterion = 1;
    g_dMaxSimTime = 12.5;
    g_bSaveEveryStep = 1;
    const std::string d5 = WriteSections(0x131313d5);
    const std::string d6 = WriteSections(0x131313d6);
    // B52 as the format gives it, right behind the two vehicles' flags.
    const std::string simStop = std::string("\x01", 1) + LeDouble(12.5) + std::string("\x01", 1);
    // Guards the subtraction below: size() is unsigned, so a string shorter than 12 bytes would
    // wrap to a huge position. The 12 bytes are two flags and ten for the simulation stop, 1 + 8 +
    // 1.
    ASSERT_GT(d6.size(), 12u);
    EXPECT_EQ(d6.substr(d6.size() - 12), std::string("\x07\x09", 2) + simStop);
    // d5 holds the same up to the flags, then goes on with the kinematics texts.
    EXPECT_EQ(d5.substr(0, d6.size() - 10), d6.substr(0, d6.size() - 10));
    // The common part ends ten bytes before the end of d6 and so includes the two flags; from
    // there d6 has the simulation stop and d5 the texts.
    EXPECT_GT(d5.size(), d6.size());

    ResetGlobals();
    g_Cars[0].m_nValueAfterSaved = g_Cars[1].m_nValueAfterSaved = 0;
    // A d6 file ends the body there: the settings chunks follow at once.
    uint64_t left = 1;
    // Six foreign bytes are appended. The answer false says that the body ends here, and six bytes
    // left show that the reader stopped exactly at its end.
    EXPECT_EQ(ReadSections(d6 + "chunks", 0x131313d6, &left), std::optional<bool>(false));
    EXPECT_EQ(left, 6u);
    EXPECT_EQ(g_Cars[0].m_nValueAfterSaved, 7);
    EXPECT_EQ(g_Cars[1].m_nValueAfterSaved, 9);
    EXPECT_EQ(g_dMaxSimTime, 12.5);
    EXPECT_EQ(g_bSaveEveryStep, 1);
    EXPECT_EQ(ReadSections(d5, 0x131313d5, &left), std::optional<bool>(true));
    EXPECT_EQ(left, 0u);
}

TEST_F(ProjectSectionsB2, SceneObjectsOfArchiveVersionsComeBackOnce)
{
    BuildProject(1, 2, 2);
    const Tensa::Vector3f up(0, 0, 1);
    g_DxfDraw.AddEntityImpl(new Zeichna::CDxfCircle(Tensa::Vector3f(3, 4, 0), 2.5f, up, 0), false);
    const Tensa::Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    g_DxfDraw.AddEntityImpl(new Zeichna::CDxfTrace(corners, up, 0), false);
    // Counts the scene's entities by class name. Comparing counts instead of mere presence reveals
    // an object that comes back twice: one circle read from two places would give 2.
    const auto count = [] {
        std::map<std::string, int> n;
        for (const auto& e : g_DxfDraw.GetEntities()) ++n[e->GetRuntimeClass()->m_lpszClassName];
        return n;
    };
    const std::map<std::string, int> before = count();
    // The first version keeps a scene archive among these sections and the second lies above that
    // range. In both, each object has to arrive by one way only.
    for (const int32_t version : {0x131313d4, 0x13131442}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        ASSERT_EQ(SaveProject(Path("scene.pro"), kProOpSaveCopy, 0, version), 0);
        ResetProject();
        ASSERT_EQ(OpenProject(Path("scene.pro")), 0);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(count(), before);
    }
}

TEST_F(ProjectSectionsB2, ContactModelsStayExclusive)
{
    // The two bytes put into the globals before writing, then the three values expected after
    // reading. wantDetection serves both collision-detection flags.
    struct Case {
        uint8_t rollover, mesh;
        int32_t wantRollover, wantMesh, wantDetection;
    };
    // With both models set, rollover wins and mesh is dropped. Either model switches detection
    // off; with neither, the detection flags keep the 1 they had before the read.
    for (const Case c : {Case{1, 1, 1, 0, 0}, Case{0, 1, 0, 1, 0}, Case{1, 0, 1, 0, 0}, Case{0, 0, 0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << int(c.rollover) << int(c.mesh));
        g_bRolloverContact = c.rollover;
        g_bMeshContact = c.mesh;
        const std::string bytes = WriteSections(kProVersionCurrent);
        // Each flag starts opposite to what a stored model demands: the models at 0 and the
        // detection flags at 1. The reader therefore has to set the one and clear the others
        // itself.
        g_bRolloverContact = g_bMeshContact = 0;
        g_bCollisionDetection = g_bRurovDetectTrailer = 1;
        ASSERT_EQ(ReadSections(bytes, kProVersionCurrent), std::optional<bool>(true));
        EXPECT_EQ(g_bRolloverContact, c.wantRollover);
        EXPECT_EQ(g_bMeshContact, c.wantMesh);
        EXPECT_EQ(g_bCollisionDetection, c.wantDetection);
        EXPECT_EQ(g_bRurovDetectTrailer, c.wantDetection);
    }
}

TEST_F(ProjectSectionsB2, OldestFilesGetTheirDefaults)
{
    BuildProject(1, 2, 0);
    CCar& car = g_Cars[0];
    // Wheel index 2 gets a position of its own, so that the default follow point expected at the
    // end can be told from zero.
    car.m_dWheelX[2] = -1.25;
    car.m_dWheelY[2] = 0.75;
    car.m_TrackParams.point = 8;
    // 0x13131398: the RUROV3 record of six points, a width and a count, and nothing after it.
    std::string r = Le32(3);
    for (int k = 0; k < 6; ++k) r += LeDouble(0.1 * (k + 1));
    r += LeDouble(99.0) + LeDouble(1.4) + Le32(6);
    // The values are 1 to 15 in stored order, so a field's expected value is its place: A is the
    // 1st, C[5] the 10th, Lt the 12th and vt the 15th.
    for (int k = 0; k < 15; ++k) r += LeDouble(k + 1.0); // doubles 3..13, 2, 14, 15, 1
    r += Le32(11) + LeDouble(-1) + LeDouble(-2);
    r += LeDouble(0.5) + LeDouble(0.25) + LeDouble(0.125);
    uint64_t left = 1;
    ASSERT_EQ(ReadSections(r, 0x13131398, &left), std::optional<bool>(true));
    EXPECT_EQ(left, 0u);
    const CRurov3Data& d = car.m_Rurov3;
    EXPECT_EQ(d.reserved, 3);
    EXPECT_EQ(d.count, 6);
    // The six values are crush depths; point k lies at (k + 1) w / (2n + 2) with w = 1.4 and n = 6.
    EXPECT_EQ(d.C[5], 0.1 * 6);
    // Traced for the numbers above: 2n + 2 = 14, so the points lie 0.1 apart, from 0.1 for k = 0
    // to 0.6 for k = 5. The seventh entry lies beyond the six stored points and stays zero.
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(d.L[k], (k + 1) * 1.4 / 14.0) << k;
    EXPECT_EQ(d.L[6], 0.0);
    EXPECT_EQ(d.test.A, 1.0);
    EXPECT_EQ(d.test.C[5], 10.0);
    EXPECT_EQ(d.test.Lt, 12.0);
    EXPECT_EQ(d.test.vt, 15.0);
    EXPECT_EQ(d.test.pointChoice, 11);
    EXPECT_EQ(d.direction, 0.125);
    // No follow point in the file: the wheel that reference-point bit 8 names.
    EXPECT_EQ(car.m_TrackParams.x, -1.25);
    EXPECT_EQ(car.m_TrackParams.y, 0.75);
}

TEST_F(ProjectSectionsB2, Rurov3BlockReadsIntoItsNamedFields)
{
    BuildProject(1, 2, 0);
    constexpr int32_t kVersion = 0x131313c6;
    // Built by hand in the stored order: reserved, twelve (C, L) pairs and the
    // count, the fifteen test values, the point choice, Ed, EBS, direction and
    // the test number.
    std::string r = Le32(5);
    const double pairs[3][2] = {{0.1, 0.0}, {0.2, 0.5}, {0.3, 1.0}};
    // Twelve pairs are stored whatever the count says, which keeps the block at a fixed size; the
    // nine unused ones are zeros.
    for (int k = 0; k < 12; ++k) r += k < 3 ? LeDouble(pairs[k][0]) + LeDouble(pairs[k][1]) : LeDouble(0) + LeDouble(0);
    r += Le32(3);
    for (int k = 0; k < 15; ++k) r += LeDouble(100.0 + k); // A, B, b0, b1, C1..C6, Cavg, Lt, G, mt, vt
    r += Le32(1) + LeDouble(181481.5) + LeDouble(15.5) + LeDouble(-20.0) + Le32(4711);
    // The sections after the block, as the writer makes them.
    const std::string rest = WriteSections(kVersion).substr(r.size());
    uint64_t left = 0;
    ASSERT_TRUE(ReadSections(r + rest, kVersion, &left).has_value());
    const CRurov3Data& d = g_Cars[0].m_Rurov3;
    EXPECT_EQ(d.reserved, 5);
    EXPECT_EQ(d.count, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.C[k], pairs[k][0]) << k;
        EXPECT_EQ(d.L[k], pairs[k][1]) << k;
    }
    const CRurov3Test& t = d.test;
    const double got[] = {t.A, t.B, t.b0, t.b1, t.C[0], t.C[5], t.Cavg, t.Lt, t.G, t.mt, t.vt};
    // C[1] to C[4] are not looked at, hence the step from 104 for C[0] to 109 for C[5].
    const double want[] = {100, 101, 102, 103, 104, 109, 110, 111, 112, 113, 114};
    for (size_t k = 0; k < std::size(want); ++k) EXPECT_EQ(got[k], want[k]) << k;
    EXPECT_EQ(t.pointChoice, 1);
    EXPECT_EQ(d.Ed, 181481.5);
    EXPECT_EQ(d.EBS, 15.5);
    EXPECT_EQ(d.direction, -20.0);
    EXPECT_EQ(t.testNo, 4711);
}

TEST_F(ProjectSectionsB2, OccupantSettingsKeepTheirStoredLayout)
{
    BuildProject(1, 2, 0);
    constexpr int32_t kVersion = 0x131313c1;
    // Every field distinct; whole numbers take 16 bits, values a double, in
    // the order "sdsdddddddsdddsdddddddssddsssssss".
    CarMadymoParams& o = g_Cars[0].m_Occupant;
    std::string expected;
    int k = 0;
    // Field k gets k - 2 when whole and k + 0.25 otherwise. The first is therefore -1, stored as
    // 0xFFFF, which shows whether the reader extends the sign from 16 to 32 bits; the last, number
    // 33, is 31.
    for (const char kind : std::string_view("sdsdddddddsdddsdddddddssddsssssss")) {
        ++k;
        expected += kind == 's' ? Le16(static_cast<uint16_t>(k - 2)) : LeDouble(k + 0.25);
    }
    // The counter starts again, so that ForEachField numbers the fields as the string above did.
    // The types must match the letters: an int32_t member stands for each s.
    k = 0;
    CarMadymoParams::ForEachField(o, [&](auto& v) {
        ++k;
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int32_t>)
            v = k - 2;
        else
            v = k + 0.25;
    });
    // A copy and not a reference, since o refers to the vehicle's own settings, which are replaced
    // before the read.
    const CarMadymoParams written = o;
    const std::string bytes = WriteSections(kVersion);
    const size_t at = bytes.find(expected);
    ASSERT_NE(at, std::string::npos);

    g_Cars[0].m_Occupant = CarMadymoParams();
    ASSERT_TRUE(ReadSections(bytes, kVersion).has_value());
    EXPECT_EQ(g_Cars[0].m_Occupant.collisionIndex, -1);
    EXPECT_EQ(g_Cars[0].m_Occupant.tStart, 2.25);
    EXPECT_EQ(g_Cars[0].m_Occupant.seatSide, written.seatSide);
    EXPECT_EQ(g_Cars[0].m_Occupant.hysteresis, 22.25);
    EXPECT_EQ(g_Cars[0].m_Occupant.sideContact, 31);
}

TEST_F(ProjectSectionsB2, OldRurov3BlockSpreadsItsCrushOverTheWidth)
{
    BuildProject(1, 2, 0);
    constexpr int32_t kVersion = 0x13131395;
    std::string r = Le32(0);
    for (int k = 0; k < 6; ++k) r += LeDouble(0.1 * (k + 1));
    // Width 1.2 and count 2 give a spacing of 1.2 / (2 * 2 + 2) = 0.2. The checks below expect six
    // filled positions, although the count is only 2.
    r += LeDouble(7.0) + LeDouble(1.2) + Le32(2);
    for (int k = 0; k < 15; ++k) r += LeDouble(0);
    r += Le32(0) + LeDouble(0) + LeDouble(0) + LeDouble(0) + LeDouble(0) + LeDouble(0);
    // The writer's block for this version must be as long as r for the remainder to fit; substr
    // throws if the output is shorter than r.
    const std::string rest = WriteSections(kVersion).substr(r.size());
    ASSERT_TRUE(ReadSections(r + rest, kVersion).has_value());
    const CRurov3Data& d = g_Cars[0].m_Rurov3;
    EXPECT_EQ(d.count, 2);
    for (int k = 0; k < 6; ++k) {
        EXPECT_DOUBLE_EQ(d.C[k], 0.1 * (k + 1)) << k;
        EXPECT_DOUBLE_EQ(d.L[k], (k + 1) * 0.2) << k;
    }
    EXPECT_EQ(d.L[6], 0.0);
}

TEST_F(ProjectSectionsB2, NotANumberLeavesTheMaximumSimulationTime)
{
    BuildProject(1, 2, 0);
    g_dMaxSimTime = std::numeric_limits<double>::quiet_NaN();
    g_bSimStopCriterion = 1;
    ASSERT_EQ(SaveProject(Path("nan.pro"), kProOpSaveCopy, 0), 0);
    ResetProject();
    // Set after the reset, so that 7.0 can only survive if the open passes over the stored NaN.
    // The flag stored beside it must still be taken: it goes from 0 to 1.
    g_dMaxSimTime = 7.0;
    g_bSimStopCriterion = 0;
    ASSERT_EQ(OpenProject(Path("nan.pro")), 0);
    EXPECT_EQ(g_dMaxSimTime, 7.0);
    EXPECT_EQ(g_bSimStopCriterion, 1);
}

TEST_F(ProjectSectionsB2, SoilValuesOfTheSlopePolygons)
{
    BuildProject(1, 2, 0);
    const Tensa::Vector3d square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    for (int k = 0; k < 2; ++k) g_SlopePolygons.AddPolygonFromPoints(0.8, square, 4, 1);
    // The reference stays in use after the read, because the reader puts the soil values into the
    // polygons already in the list, by position, and makes no new ones.
    SlopePolygon& second = *g_SlopePolygons.GetPolygon(1, false);
    second.m_bSoftSoil = 1;
    second.m_dK = 2500.0;
    second.m_dFrictionLength = 3.5;
    const std::string bytes = WriteSections(kProVersionCurrent);
    second.m_bSoftSoil = 0;
    second.m_dK = second.m_dFrictionLength = 0;
    ASSERT_EQ(ReadSections(bytes, kProVersionCurrent), std::optional<bool>(true));
    EXPECT_EQ(second.m_bSoftSoil, 1);
    EXPECT_EQ(second.m_dK, 2500.0);
    EXPECT_EQ(second.m_dFrictionLength, 3.5);

    // More records than there are polygons: the file is not this project's.
    g_SlopePolygons.RemoveAll();
    g_SlopePolygons.AddPolygonFromPoints(0.8, square, 4, 1);
    m_messages.service.shown.clear();
    EXPECT_EQ(ReadSections(bytes, kProVersionCurrent), std::nullopt);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{Text(kStrProReadFailed)});
}

// Adds the check shared by the tests with damaged files. Each call starts from and ends with a
// reset project, so that a case cannot hide behind the state left by the one before.
class ProjectSectionsB2Damage : public ProjectSectionsB2 {
protected:
    void ExpectRefused(const std::string& bytes, const std::string& reset)
    {
        ExpectOpenRefused(bytes, reset);
        ResetProject();
        ResetGlobals();
    }
};

TEST_F(ProjectSectionsB2Damage, CutInsideTheSectionsLeavesTheResetProject)
{
    std::mt19937 rng(7);
    BuildProject(2, 3, 2);
    RandomiseSectionsB2(rng, kProVersionCurrent);
    const std::string sections = WriteSections(kProVersionCurrent);
    ASSERT_EQ(SaveProject(Path("full.pro"), kProOpSaveCopy, 0), 0);
    const std::string bytes = Bytes("full.pro");
    // Bytes 12 to 15 of the file hold the position of the first settings chunk, which is where the
    // body ends. The sections are the last part of the body, so their start is that position less
    // their length.
    int32_t chunks = 0;
    std::memcpy(&chunks, bytes.data() + 12, 4);
    const size_t start = size_t(chunks) - sections.size();
    ASSERT_EQ(bytes.substr(start, sections.size()), sections);
    ResetProject();
    ResetGlobals();
    const std::string reset = Fingerprint();

    std::set<size_t> cuts = {start, start + 1, size_t(chunks) - 1};
    // About fifty cuts are spread over the sections: 5000 bytes give a stride of 100. The lower
    // bound of 1 keeps the loop below from standing still when there are fewer than fifty bytes.
    const size_t stride = std::max<size_t>(1, sections.size() / 50);
    for (size_t k = start; k < size_t(chunks); k += stride) cuts.insert(k);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut - start);
        ExpectRefused(bytes.substr(0, cut), reset);
        // A fatal failure inside the helper leaves just the helper, so the loop has to end itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(ProjectSectionsB2Damage, DamagedCountsAndArchiveAreRefused)
{
    BuildProject(1, 2, 3);
    g_Cars[0].m_AxleData.loads.assign(2, CLoadObject());
    // The coordinate 123.25 serves as a marker, by which the count in front of it can be found in
    // the bytes.
    g_Cars[0].GetOptTireMarks().PushBack(
        util::ref_ptr<Zeichna::COptTireMarkInfo>(new Zeichna::COptTireMarkInfo(Tensa::Vector3f(123.25f, 0.0f, 0.0f))));
    // The archive of the scene drawing (0x131313d1 to 0x13131400) that cannot be read.
    ASSERT_EQ(SaveProject(Path("d4.pro"), kProOpSaveCopy, 0, 0x131313d4), 0);
    std::string d4 = Bytes("d4.pro");
    const std::string d4Sections = WriteSections(0x131313d4);
    int32_t chunks = 0;
    std::memcpy(&chunks, d4.data() + 12, 4);
    const size_t start = size_t(chunks) - d4Sections.size();

    // Where the archive and the load counts lie in the sections.
    Zeichna::CBinOutputFile probe;
    ASSERT_TRUE(probe.Open(Path("probe.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
    // Writes the archive on its own, so that its bytes can be searched for in the sections without
    // knowing the lengths of what precedes it.
    g_DxfDraw.SaveObjects(probe, 0x131313d4);
    probe.Close();
    const std::string archive = Bytes("probe.bin");
    const size_t at = d4Sections.find(archive);
    ASSERT_NE(at, std::string::npos);

    ASSERT_EQ(SaveProject(Path("current.pro"), kProOpSaveCopy, 0), 0);
    std::string current = Bytes("current.pro");
    const std::string sections = WriteSections(kProVersionCurrent);
    std::memcpy(&chunks, current.data() + 12, 4);
    const size_t currentStart = size_t(chunks) - sections.size();
    // Searched from the end, since a 2 followed by zeros may also occur in earlier sections. The
    // pattern is the count and the first twelve bytes of a default load.
    const size_t loads = sections.rfind(Le32(2) + LeDouble(0) + Le32(0));
    ASSERT_NE(loads, std::string::npos);
    const size_t marks = sections.find(Le32(1) + LeDouble(123.25));
    ASSERT_NE(marks, std::string::npos);

    ResetProject();
    ResetGlobals();
    const std::string empty = Fingerprint();
    // One patch: the file to damage, the place counted from the start of that file, and the bytes
    // to put there. The file is held by pointer and copied for each case, so the damage does not
    // add up.
    struct Case {
        const char* name;
        std::string* bytes;
        size_t offset;
        std::string with;
    };
    // The offset of the RUROV3 count is 4 bytes for the reserved word plus twelve pairs of two
    // doubles, 4 + 12 * 16 = 196; a count of 13 exceeds those pairs.
    const Case cases[] = {
        {"archive version word", &d4, start + at, Le32(0x7777)},
        {"negative load count", &current, currentStart + loads, Le32(0xFFFFFFFF)},
        {"load count beyond the file", &current, currentStart + loads, Le32(100000)},
        {"tyre-mark count beyond the file", &current, currentStart + marks, Le32(0x7FFFFFFF)},
        {"negative tyre-mark count", &current, currentStart + marks, Le32(0x80000000)},
        {"RUROV3 point count above twelve", &current, currentStart + 4 + 12 * 16, Le32(13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = *c.bytes;
        // Replaces as many bytes as it puts in, so the length and the chunk position in the header
        // stay right and the patched value is the sole damage.
        damaged.replace(c.offset, c.with.size(), c.with);
        ExpectRefused(damaged, empty);
    }
}

} // namespace
