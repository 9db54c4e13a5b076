#include "tests/program/project/ProjectRandomiser.h"

#include "platform/fw/CodePage.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovList.h"
#include "program/model/collision/WizardPages.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectSections.h"
#include "program/windows/view3d/View3DRecord.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/support/Bytes.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>

namespace {

using test_support::Le16;
using test_support::Le32;
using test_support::LeDouble;

class ProjectSectionsA : public RandomProjectTest {
protected:
    // The reset before an open: the vehicles and the sections' globals.
    void ResetAll()
    {
        ResetProject();
        m_restoreSections();
    }

    std::string SaveBytes(int32_t version)
    {
        EXPECT_EQ(SaveProject(Path("p.pro"), kProOpSaveCopy, 0, version), 0);
        return Bytes("p.pro");
    }

    // The sections alone, written from the project as it stands.
    std::string SectionBytes(int32_t version)
    {
        {
            Zeichna::CBinOutputFile out;
            EXPECT_TRUE(out.Open(Path("a.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
            WriteProjectSectionsA(out, version);
            out.Close();
        }
        return Bytes("a.bin");
    }

    // Reads the bytes as sections of the version into the project.
    bool ReadSections(const std::string& bytes, int32_t version, uint64_t* left = nullptr)
    {
        Write("a.bin", bytes);
        Zeichna::CBinInputFile in;
        EXPECT_TRUE(in.Open(Path("a.bin"), fw::CFile::modeRead));
        try {
            ReadProjectSectionsA(in, version);
        } catch (const ProjectOpenFailed&) {
            return false;
        }
        if (left) *left = in.GetRemaining();
        return true;
    }
};

TEST_F(ProjectSectionsA, RandomProjectRoundTripsAtEachLayout)
{
    for (const int32_t version : {int32_t(kProVersionCurrent), 0x13131421, 0x131313f6, 0x131313f1, 0x131313e7,
                                  0x131313c5, int32_t(kProVersionOldestWritable)}) {
        SCOPED_TRACE(version);
        ResetAll();
        BuildProject(6, 12, 2);
        const double resetYaw = g_Cars[5].m_Targets[6].Phi.z, resetWeight = g_Optimizer.m_dInterAngleWeight[5][9];
        RandomiseSectionsA();
        // Older files keep no first body drawing of the vehicles beyond the four blocks.
        if (version < kProVersionBodyDrawingCounts)
            for (int i = 4; i < g_nCars; ++i) g_Cars[i].m_DxfTime.GetDrawing(0)->ClearAll();
        SaveBytes(version);
        if (version < 0x13131401) {
            // The flat entity lists of these layouts change the drawings once
            // (their own round trip); the drawings stored here are taken as that made them.
            ResetAll();
            ASSERT_EQ(OpenProject(Path("p.pro")), 0)
                << (Shown().empty() ? std::string("none") : fw::ToUtf8(Shown().back()));
            SaveBytes(version);
        }
        const std::string sections = SectionBytes(version);
        CRurovData before;
        ASSERT_TRUE(g_RurovList.GetRurov(3, &before));
        const CCar& extra = g_Cars[5];
        const double timeOffset = extra.m_dTimeOffset, knee4 = extra.m_dSteerKnee[4],
                     radius12 = extra.m_dTireRadius[12];
        const double fxSlip39 = extra.m_WheelData[39].fxSlip, target7 = extra.m_Targets[6].Phi.z;
        const int32_t valid9 = extra.m_Targets[8].bValid, endValue = extra.m_nEndValues[2];
        const std::wstring text = extra.m_strText[0];
        const double weight = g_Optimizer.m_dInterAngleWeight[5][9];

        ResetAll();
        ASSERT_EQ(OpenProject(Path("p.pro")), 0) << (Shown().empty() ? "" : fw::ToUtf8(Shown().back()));
        EXPECT_TRUE(Shown().empty());
        // Saved again first, as the data-set numbers are handed out by the histories.
        SaveBytes(version);
        EXPECT_EQ(FirstDifference(SectionBytes(version), sections), std::string::npos) << "written again they differ";

        const CCar& back = g_Cars[5];
        EXPECT_EQ(back.m_dTimeOffset, timeOffset);
        EXPECT_EQ(back.m_nEndValues[2], endValue);
        EXPECT_EQ(back.m_strText[0], text);
        EXPECT_EQ(back.m_DxfTime.DrawingCount(), 3);
        EXPECT_EQ(back.m_DxfTime.FindDrawing(2)->GetNumEntities(), 1u);
        EXPECT_TRUE(back.m_DxfTime.FindDrawing(1)->IsEmpty());
        EXPECT_EQ(g_FrictionPolygons.GetPolygonCount(false), 2);
        EXPECT_EQ(g_SlopePolygons.GetPolygon(1, false)->GetOutline().size(), 6u);
        CRurovData after;
        ASSERT_TRUE(g_RurovList.GetRurov(3, &after));
        EXPECT_EQ(after.time, before.time);
        EXPECT_EQ(after.dataSet1, g_Cars[1].GetLastPos());
        const bool fortySlots = version >= 0x131313f6, tenTargets = version >= 0x131313e7;
        // Newer fields stay at the reset's values in older layouts.
        EXPECT_EQ(back.m_dSteerKnee[4], version >= 0x131313f1 ? knee4 : back.m_dSteerKnee[2]);
        // Axles the file does not hold keep the engine section's radius of axle 1.
        EXPECT_EQ(back.m_dTireRadius[12], fortySlots ? radius12 : back.m_dTireRadius[0]);
        EXPECT_EQ(back.m_WheelData[39].fxSlip, fortySlots ? fxSlip39 : 1.0);
        EXPECT_EQ(back.m_Targets[6].Phi.z, tenTargets ? target7 : resetYaw);
        EXPECT_EQ(back.m_Targets[8].bValid, tenTargets ? valid9 : 0);
        EXPECT_EQ(g_Optimizer.m_dInterAngleWeight[5][9], tenTargets ? weight : resetWeight);
        if (HasFailure()) return;
    }
}

TEST_F(ProjectSectionsA, FourVehiclesLeaveTheExtraSectionsEmpty)
{
    BuildProject(4, 3, 0);
    g_dDefMue = 0.65;
    g_AnimWidth = 640;
    g_AnimHeight = 480;
    const std::string bytes = SectionBytes(kProVersionCurrent);
    // The default friction, then at once the video frame settings.
    EXPECT_EQ(bytes.substr(0, 16), LeDouble(0.65) + Le32(640) + Le32(480));
}

TEST_F(ProjectSectionsA, RepeatedLastPointAndPolygonPlane)
{
    BuildProject(1, 3, 0);
    SlopePolygon* p = g_FrictionPolygons.AddPolygon(0.5, 0, 0, Tensa::Vector3d(0, 0, 1), 0);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 0.0}}) p->AddPoint(x, y);
    const std::string saved = SectionBytes(kProVersionCurrent);
    ASSERT_EQ(p->GetNumPoints(), 4);
    ResetAll();
    BuildProject(1, 3, 0);
    ASSERT_TRUE(ReadSections(saved, kProVersionCurrent));
    ASSERT_EQ(g_FrictionPolygons.GetPolygonCount(false), 1);
    const SlopePolygon& back = *g_FrictionPolygons.GetPolygon(0, false);
    ASSERT_EQ(back.GetOutline().size(), 3u);
    EXPECT_EQ(back.GetOutline()[2], Tensa::Vector2d(4, 3));
    EXPECT_EQ(back.m_dMue, 0.5);
}

// One vehicle's sections in the layout of an older file, every value 0 but
// those a case sets.
struct OldSections {
    int32_t version;
    std::string wind;
    std::string radii;
    std::string collisions = Le32(0);

    std::string Build() const
    {
        const auto zeros = [](size_t n) { return std::string(n, '\0'); };
        const auto from = [this](int32_t v) { return version >= v; };
        const int slots = LegacyWheelSlots(version);
        // An empty drawing block: a gap byte, a word, seven sizes, 56 bytes, the
        // counts and the state (16-bit before 0x13131393), then reserved bytes.
        const size_t drawing = version < 0x13131393 ? 1 + 2 + 28 + 56 + 16 + 12 : 1 + 2 + 28 + 56 + 32 + 72 + 24;
        std::string s = LeDouble(0.8);                    // default friction
        s += zeros(16 + 260 * (9 * 4 + 18 * 8 + 50 + 8)); // video, old phase table
        s += Le32(0) + zeros(10 * (8 + 40 + 4));          // body drawings
        s += LeDouble(0.5) + LeDouble(0.7);               // path following
        s += wind + zeros(5 * 8 + 4);
        s += Le32(0);                      // recorder
        s += zeros(2 * 48);                // rest and first target
        s += Le32(0) + Le32(0) + Le32(0);  // phases, results, lines
        s += zeros(2 * 4);                 // target flags
        s += Le32(0) + Le32(0) + zeros(8); // friction polygons, ends, values window
        s += zeros(8 * (5 + (from(0x13131363) ? 16 : 6) + 42 + 10) + (from(0x1313134a) ? 8 : 0));
        s += radii;
        s += Le32(0) + Le32(0) + Le32(0);               // slope polygons, styles
        s += zeros(4 * 4 + (from(0x13131358) ? 8 : 0)); // optimiser
        s += zeros(8 * (2 + (from(0x1313134e) ? 2 : 0) + (from(0x13131358) ? 2 : 0) + 5));
        s += zeros(7 * 4 + 5 * 8 + (from(0x13131357) ? 4 : 0));
        s += Le32(0); // polygon groups
        s += collisions;
        s += zeros(8 + slots * 5 * 8) + zeros(slots * 5 * 8); // wheels
        s += zeros(slots * (from(0x13131350) ? 20 : 12));     // tyre widths
        s += zeros(12) + Le32(0) + Le32(0) + Le32(0);         // speed, texts, wizard
        for (int k = 0; k < 36; ++k) s += zeros(drawing);
        s += Le32(0) + Le32(0); // traces, roads
        s += zeros(15 * 8 + 4); // axle steering
        return s;
    }
};

std::string Doubles(std::initializer_list<double> values)
{
    std::string s;
    for (const double v : values) s += LeDouble(v);
    return s;
}

TEST_F(ProjectSectionsA, OlderFilesGetTheirDefaults)
{
    BuildProject(1, 3, 0);
    const std::string markedWind = Doubles({1, 2, -100000.0, 3, 4, 8, 5, 6, 7, 9, 10, 11});
    const std::string shortWind = Doubles({1, 2, 3, 5, 6, 7, 9, 10, 11});

    // Three radii in mm at 0x13131398: axles 4 and 5 take the third.
    OldSections old{0x13131398, markedWind, Doubles({300, 310, 320})};
    uint64_t left = 1;
    ASSERT_TRUE(ReadSections(old.Build(), old.version, &left));
    EXPECT_EQ(left, 0u);
    const double* r = g_Cars[0].m_dTireRadius;
    EXPECT_EQ(r[0], 0.3);
    EXPECT_EQ(r[2], 0.32);
    EXPECT_EQ(r[3], 0.32);
    EXPECT_EQ(r[4], 0.32);
    // The engine section's radius (0 here) went to every axle first.
    EXPECT_EQ(r[7], 0.0);
    const CarWindParams& w = g_Cars[0].GetWindParams();
    EXPECT_EQ(w.cr, 3);
    EXPECT_EQ(w.cl, 4);
    EXPECT_EQ(w.klx, 8);
    EXPECT_EQ(w.krz, 11);
    // No maximum steering angle stored yet: 50 degrees.
    EXPECT_EQ(g_Cars[0].m_dMaxSteerAngle, 0.8726646259971648);
    EXPECT_EQ(g_Cars[3].m_dLookAhead, 0.5);

    // Without the marker the third value is value 3, and values 4 and 8 are the defaults.
    old.wind = shortWind;
    ASSERT_TRUE(ReadSections(old.Build(), old.version, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(g_Cars[0].GetWindParams().cr, 3);
    EXPECT_EQ(g_Cars[0].GetWindParams().cl, CarWindParams().cl);
    EXPECT_EQ(g_Cars[0].GetWindParams().klx, CarWindParams().klx);
    EXPECT_EQ(g_Cars[0].GetWindParams().kfy, 5);
    EXPECT_EQ(g_Cars[0].GetWindParams().krz, 11);

    // Collisions of 0x13131365 have no separation speed: value 9 is -1.
    std::string record = Le32(7) + Le32(0) + Le32(4) + Le32(2) + Le32(-1) + Le32(-1) + Le32(0);
    for (int k = 1; k <= 28; ++k) record += LeDouble(k);
    record += Doubles({29, 30, 34});
    OldSections v65{0x13131365, shortWind, Doubles({300, 300, 300}), Le32(1) + record};
    ASSERT_TRUE(ReadSections(v65.Build(), v65.version, &left));
    EXPECT_EQ(left, 0u);
    CRurovData c;
    ASSERT_TRUE(g_RurovList.GetRurov(7, &c));
    EXPECT_EQ(c.separationSpeed, -1.0);
    EXPECT_EQ(c.coeffFriction, 8.0);
    EXPECT_EQ(c.impulse[0], 10.0);
    EXPECT_EQ(c.eesInput2, 28.0);
    EXPECT_EQ(c.deformation2, 30.0);
    EXPECT_EQ(c.time, 34.0);
    EXPECT_EQ(c.ees1, 0.0);
    EXPECT_EQ(c.car1, 0);
    // Vehicle 4 is not in use: no vehicle.
    EXPECT_EQ(c.car2, -1);
}

class ProjectSectionsADamage : public ProjectSectionsA {
protected:
    // Opens the bytes: 2 with message 1117 last, the project as the reset left it.
    void ExpectRefused(const std::string& bytes, const std::string& reset)
    {
        ExpectOpenRefused(bytes, reset);
        ResetAll();
    }
};

TEST_F(ProjectSectionsADamage, CutInsideTheSectionsOpensNothing)
{
    BuildProject(6, 10, 2);
    RandomiseSectionsA();
    const std::string bytes = SaveBytes(kProVersionCurrent);
    const std::string sections = SectionBytes(kProVersionCurrent);
    const size_t start = bytes.find(sections);
    ASSERT_NE(start, std::string::npos);
    // Each cut costs a whole open and reset: the sections' first bytes, a
    // sample of the rest, and their last bytes. The old phase table fills
    // most bytes: a few cuts there, the rest spread over the others.
    const size_t table = sections.find(Le32(uint32_t(g_AnimWidth)) + Le32(uint32_t(g_AnimHeight)));
    ASSERT_NE(table, std::string::npos);
    ResetAll();
    const std::string reset = Fingerprint();
    const size_t tableBytes = 16 + 260 * kOldPhaseExtendedBytes;
    std::set<size_t> cuts;
    for (size_t k = 0; k < 8; ++k) cuts.insert(start + k);
    std::mt19937 pick(7);
    for (int k = 0; k < 4; ++k) cuts.insert(start + table + pick() % tableBytes);
    for (int k = 0; k < 36; ++k) {
        size_t at = pick() % (sections.size() - tableBytes);
        cuts.insert(start + (at < table ? at : at + tableBytes));
    }
    for (size_t k = 1; k <= 4; ++k) cuts.insert(start + sections.size() - k);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut - start);
        ExpectRefused(bytes.substr(0, cut), reset);
        if (HasFailure()) return;
    }
}

// A count or length beyond what the section allows, found by a marker value beside it.
TEST_F(ProjectSectionsADamage, CountsBeyondTheirLimitsAreRefused)
{
    BuildProject(5, 10, 0);
    RandomiseSectionsA();
    g_Cars[4].m_strText[1] = L"MARKERTEXT";
    CNewSeq50 marked;
    marked.values[0] = 12345.5;
    g_Cars[2].AddSequence(0, marked);
    const std::string bytes = SaveBytes(kProVersionCurrent);
    ResetAll();
    const std::string reset = Fingerprint();

    const auto patched = [&](const std::string& marker, long offset, const std::string& value) {
        const size_t at = bytes.find(marker);
        EXPECT_NE(at, std::string::npos);
        std::string s = bytes;
        s.replace(size_t(long(at) + offset), value.size(), value);
        return s;
    };
    const std::string phaseValues = LeDouble(12345.5);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text longer than 128", patched("MARKERTEXT", -4, Le32(129))},
        {"negative text length", patched("MARKERTEXT", -4, Le32(0xFFFFFFFF))},
        {"51 phase values", patched(phaseValues, -2, Le16(51))},
        {"phase type count beyond the file", patched(phaseValues, -10, Le32(0x7FFFFFFF))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(c.bytes, reset);
    }
}

} // namespace

namespace {

TEST_F(ProjectSectionsA, ValuesWindowModeComesBackWithoutClearingOthers)
{
    g_ValuesWnd.ResetReportFlags(0x0002);
    const std::string bytes = SectionBytes(kProVersionCurrent);
    g_ValuesWnd.ResetReportFlags(0x0020);
    ASSERT_TRUE(ReadSections(bytes, kProVersionCurrent));
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 1);
    // The file only sets switches; the time rows set before stay.
    EXPECT_EQ(g_ValuesWnd.GetReportFlags(), 0x0022);
}

} // namespace
