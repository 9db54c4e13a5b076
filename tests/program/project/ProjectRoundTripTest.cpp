#include "tests/program/project/ProjectRandomiser.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The versions the save-as dialog offers, the current one first.
constexpr int32_t kAllWritable[] = {0x13131442, 0x13131412, 0x1313140f, 0x131313f9, 0x131313e9,
                                    0x131313d4, 0x131313c1, 0x131313af, 0x131313ac, 0x131313a7};

// From this version on the lines are stored as objects only.
constexpr int32_t kLinesInObjects = 0x13131421;

class ProjectRoundTrip : public RandomProjectTest {
protected:
    // The reset the dispatcher makes before an open, over every group.
    void ResetEverything()
    {
        ResetProject();
        ResetSections();
        ResetGlobals();
        m_restoreSections();
        m_terrain.RemoveAll();
        Zeichna::CDxfTrafficLight::GetGlobTrafficLights().clear();
        g_RurovList.RemoveAll();
        g_bRurovDetectTrailer = 0;
    }

    // Every group's filler over one project of six vehicles.
    void FillEverything(int32_t version)
    {
        std::mt19937 rng(static_cast<uint32_t>(version));
        BuildProject(6, 12, 2);
        FillSectionsB1(true, false);
        RandomiseSectionsB2(rng, version);
        RandomiseChunks(rng, false);
        RandomiseSectionsA();
        if (version < kProVersionBodyDrawingCounts)
            for (int i = 4; i < g_nCars; ++i) g_Cars[i].m_DxfTime.GetDrawing(0)->ClearAll();
    }

    std::string SaveAt(const char* name, int32_t version)
    {
        EXPECT_EQ(SaveProject(Path(name), kProOpSaveCopy, 0, version), 0);
        return Bytes(name);
    }

    // The first line of the scene drawing.
    static const Zeichna::CDxfLine& FirstLine()
    {
        for (const auto& e : g_DxfDraw.GetEntities())
            if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(e.get())) return *line;
        throw std::runtime_error("no line");
    }

    int Open(const char* name)
    {
        ResetEverything();
        const int result = OpenProject(Path(name));
        EXPECT_TRUE(Shown().empty()) << (Shown().empty() ? "" : fw::ToUtf8(Shown().back()));
        return result;
    }
};

// Saved, reopened and saved again at the same version, a randomised project
// written by every group gives the same bytes.
TEST_F(ProjectRoundTrip, FullProjectReopensToTheSameBytesAtEveryWritableVersion)
{
    for (const int32_t version : kAllWritable) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        ResetEverything();
        FillEverything(version);
        const double timeOffset = g_Cars[5].m_dTimeOffset;
        const double kinValue = g_Cars[1].m_KinParams.preValues[12];
        const double rurov3 = g_Cars[2].m_Rurov3.value[3];
        const uint32_t labelColour = g_Cars[2].m_TargetLabelColor;
        std::string first = SaveAt("first.pro", version);
        if (version < kLinesInObjects) {
            // The flat segment records give an unfilled line without widths
            // its own colour as fill colour when read: taken once here, the
            // files agree from then on.
            const Zeichna::CDxfLine& line = FirstLine();
            ASSERT_NE(line.GetFillColor(), line.GetColor());
            ASSERT_EQ(Open("first.pro"), 0);
            EXPECT_EQ(FirstLine().GetFillColor(), FirstLine().GetColor());
            first = SaveAt("first.pro", version);
        }

        ASSERT_EQ(Open("first.pro"), 0);
        const std::string second = SaveAt("second.pro", version);
        const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
        EXPECT_TRUE(diff.first == first.end() && diff.second == second.end())
            << "first difference at " << (diff.first - first.begin()) << " of " << first.size();

        if (version == kProVersionCurrent) {
            // One value of each group in its place.
            ASSERT_EQ(g_nCars, 6);
            EXPECT_EQ(g_Cars[5].m_dTimeOffset, timeOffset);
            EXPECT_EQ(g_Cars[1].m_KinParams.preValues[12], kinValue);
            EXPECT_EQ(g_Cars[2].m_Rurov3.value[3], rurov3);
            EXPECT_EQ(g_Cars[2].m_TargetLabelColor, labelColour);
        }
    }
}

} // namespace
