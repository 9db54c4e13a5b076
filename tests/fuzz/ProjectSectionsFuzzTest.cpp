// Project files with every section and settings chunk of the later releases
// filled, the multibody system with its occupant settings, the finite-element
// model, the phase plans, the user's positions, the sight lines, the load
// securing and the roads and traffic lights of the scene among them: an open
// gives a whole project that saves, opens and saves the same, or, with a
// message, the project as it was.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "program/model/coupling/FEData.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "program/model/vehicledata/SightLines.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/program/project/ProjectRandomiser.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/StreetProps.h"

#include <gtest/gtest.h>

namespace {

class FuzzProjectSections : public RandomProjectTest {
protected:
    FuzzProjectSections()
    {
        InstallFEDataLinks(m_model);
        Write("plate.in", elastra_test::kPlate);
    }
    ~FuzzProjectSections() override
    {
        ResetEverything();
        RemoveFEDataLinks(m_model);
    }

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
        g_SightLines.RemoveAll();
        g_pCustomVehPositions->RemoveAll();
        g_pLoadSecuring.reset();
        m_model.Clear();
    }

    struct Seed {
        std::string file;
        // The bytes of the sections from the multibody block on, the settings
        // chunks included, at the end of the file.
        size_t later;
    };

    // Every group's filler over one project of six vehicles, and what the
    // settings chunks hold beyond them.
    Seed Filled(int32_t version)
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
        // A generated street and crossing with their parameter records.
        const util::ref_ptr<Zeichna::StreetProps> street(new Zeichna::StreetProps);
        street->m_bStraight = 0;
        Zeichna::BuildRoad(g_DxfDraw, *street);
        const util::ref_ptr<Zeichna::CrossProps> cross(new Zeichna::CrossProps);
        Zeichna::BuildRoad(g_DxfDraw, *cross);
        g_SightLines.Insert({0, 1, {1.5, -0.25, 1.2}, {-1.0, -0.9, 0.0}});
        g_pCustomVehPositions->Add(1.25);
        g_pLoadSecuring = std::make_unique<CLoadSecuring>();
        g_pLoadSecuring->m_dLoadMass = 750.0;
        m_model.LoadModel(Path("plate.in"));
        EXPECT_NE(m_model.Model(), nullptr);
        EXPECT_EQ(SaveProject(Path("valid.pro"), kProOpSaveCopy, 0, version), 0);
        const Seed seed{Bytes("valid.pro"), LaterSectionsLength(version)};
        EXPECT_LT(seed.later, seed.file.size());
        return seed;
    }

    // What the sections from the multibody block on write of the project as it stands.
    size_t LaterSectionsLength(int32_t version)
    {
        Zeichna::CBinOutputFile out;
        out.Open(Path("later.bin"));
        WriteProjectSectionsB1(out, version);
        WriteProjectSectionsB2(out, version);
        WriteSettingsChunks(&out, kProOpSaveCopy);
        out.Close();
        return Bytes("later.bin").size();
    }

    // Opens the bytes: a failed open says why and leaves the project as it
    // found it; an accepted file is whole and, saved, opens and saves the same.
    std::string Check(const std::string& bytes)
    {
        Write("case.pro", bytes);
        ResetEverything();
        const std::string before = Fingerprint();
        m_messages.service.shown.clear();
        const int result = OpenProject(Path("case.pro"));
        std::string problem;
        if (result == 2) {
            if (m_messages.service.shown.empty())
                problem = "failed without a message";
            else if (Fingerprint() != before)
                problem = "a failed open changed the project";
        } else if (result != 0) {
            problem = "result " + std::to_string(result);
        } else {
            problem = fuzz::ProjectSectionsWhole();
            if (problem.empty()) problem = fuzz::DrawAndPick(g_DxfDraw);
            const std::string saved = problem.empty() ? Fingerprint() : "";
            if (problem.empty()) {
                ResetEverything();
                if (OpenProject(Path("fingerprint.pro")) != 0)
                    problem = "its own save refused";
                else if (Fingerprint() != saved)
                    problem = "opened again, the project saves differently";
            }
        }
        ResetEverything();
        return problem;
    }

    CFEData m_model;
};

TEST_F(FuzzProjectSections, EveryGroupFilled)
{
    const int32_t versions[] = {kProVersionCurrent, 0x13131412};
    std::vector<Seed> seeds;
    for (const int32_t version : versions) seeds.push_back(Filled(version));
    // The seeds themselves open whole.
    for (const Seed& seed : seeds) {
        Write("case.pro", seed.file);
        ResetEverything();
        ASSERT_EQ(OpenProject(Path("case.pro")), 0);
        ASSERT_NE(m_model.Model(), nullptr);
        ASSERT_EQ(fuzz::ProjectSectionsWhole(), "");
    }
    // Each accepted case saves twice and opens twice.
    fuzz::Settings settings = fuzz::SettingsFor(20);
    settings.caseCap *= 4;
    fuzz::Run(
        "project sections", {seeds[0].file, seeds[1].file}, [&](const std::string& bytes) { return Check(bytes); },
        settings);
    settings.iterations = fuzz::SettingsFor(30).iterations;
    // The later sections are a small part of the file: cases of their own
    // damage only them, behind the whole rest of the file.
    for (size_t k = 0; k < seeds.size(); ++k) {
        const std::string head = seeds[k].file.substr(0, seeds[k].file.size() - seeds[k].later);
        const std::string later = seeds[k].file.substr(head.size());
        fuzz::Run(
            "project later sections " + std::to_string(versions[k]), {later},
            [&](const std::string& bytes) { return Check(head + bytes); }, settings);
    }
}

} // namespace
