// Project files with every section and settings chunk of the later releases
// filled: an open gives a project that saves, opens and saves the same, or,
// with a message, the reset project back.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "program/diagrams/DiaWindowList.h"
#include "tests/program/project/ProjectRandomiser.h"

#include <gtest/gtest.h>

namespace {

class FuzzProjectSections : public RandomProjectTest {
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
    std::string Filled(int32_t version)
    {
        ResetEverything();
        std::mt19937 rng(static_cast<uint32_t>(version));
        BuildProject(6, 12, 2);
        FillSectionsB1(true, false);
        RandomiseSectionsB2(rng, version);
        RandomiseChunks(rng, false);
        RandomiseSectionsA();
        if (version < kProVersionBodyDrawingCounts)
            for (int i = 4; i < g_nCars; ++i) g_Cars[i].m_DxfTime.GetDrawing(0)->ClearAll();
        g_DiaWindows.UpdateAll();
        EXPECT_EQ(SaveProject(Path("valid.pro"), kProOpSaveCopy, 0, version), 0);
        return Bytes("valid.pro");
    }
};

TEST_F(FuzzProjectSections, EveryGroupFilled)
{
    const std::vector<std::string> valid = {Filled(kProVersionCurrent), Filled(0x13131412)};
    ResetEverything();
    const std::string reset = Fingerprint();
    const auto check = [&](const std::string& bytes) -> std::string {
        Write("case.pro", bytes);
        ResetEverything();
        m_messages.service.shown.clear();
        const int result = OpenProject(Path("case.pro"));
        std::string problem;
        if (result == 2) {
            if (m_messages.service.shown.empty()) problem = "failed without a message";
            else if (Fingerprint() != reset) problem = "the failed open left state behind";
        } else if (result != 0) {
            problem = "result " + std::to_string(result);
        } else {
            problem = fuzz::DrawAndPick(g_DxfDraw);
            // What was opened saves, opens again and saves the same.
            const std::string saved = problem.empty() ? Fingerprint() : "";
            if (problem.empty()) {
                ResetEverything();
                if (OpenProject(Path("fingerprint.pro")) != 0) problem = "its own save refused";
                else if (Fingerprint() != saved) problem = "opened again, the project saves differently";
            }
        }
        ResetEverything();
        return problem;
    };
    // Each accepted case saves twice and opens twice.
    fuzz::Settings settings = fuzz::SettingsFor(40);
    settings.caseCap *= 4;
    fuzz::Run("project sections", valid, check, settings);
}

} // namespace
