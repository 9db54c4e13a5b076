// Whole project files: an open gives a whole project or, with a message, the
// reset project back.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "platform/fw/MessageService.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/project/ProjectFile.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/StreetProps.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

void ResetProject(CarList& list)
{
    list.RemoveAll();
    for (int i = 0; i < kMaxCars; ++i) {
        g_Cars[i].FreeAll();
        g_Cars[i].InitRurov(i);
    }
    g_nCars = 0;
    g_DxfDraw.ClearAll();
}

} // namespace

TEST(Fuzz, ProjectFile)
{
    test_support::TempFolder dir;
    CarList list;
    CRefreshParams refresh;
    std::vector<std::string> valid;
    for (const int32_t version : {int32_t(kProVersionCurrent), int32_t(kProVersionOldestWritable)}) {
        fw::ScopedRecordingMessages messages;
        ResetProject(list);
        for (int i = 0; i < 2; ++i) {
            CCar& car = *list.AddCar(i == 0);
            car.m_nWheels = 4;
            car.FreeAllDataSets();
            for (int r = 0; r < 6; ++r) {
                CDataSet* set = car.CreateDataSet();
                set->time = 0.1 * r;
                set->pos = {1.0 * r, 3.0 * i, 0.0};
                car.AddDataSetAtEnd(set);
            }
            car.SetInitialPos(car.GetFirstPos());
            const Tensa::Vector3f body[3] = {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}};
            car.m_DxfTime.AddDrawing()->AddEntityImpl(new Zeichna::CDxfLine(body, 3, true), false);
        }
        const Tensa::Vector3f road[2] = {{0, 0, 0}, {50, 0, 0}};
        g_DxfDraw.AddEntityImpl(new Zeichna::CDxfLine(road, 2, false), false);
        // One generated street and one crossing with their parameter records.
        const util::ref_ptr<Zeichna::StreetProps> street(new Zeichna::StreetProps);
        street->m_bStraight = 0;
        Zeichna::BuildRoad(g_DxfDraw, *street);
        const util::ref_ptr<Zeichna::CrossProps> cross(new Zeichna::CrossProps);
        Zeichna::BuildRoad(g_DxfDraw, *cross);
        ASSERT_EQ(SaveProject(dir.Wide("valid.pro"), kProOpSave, 0, version), 0);
        valid.push_back(test_support::ReadFile(dir.Path("valid.pro")));
    }
    ResetProject(list);
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.pro"), bytes);
        fw::ScopedRecordingMessages messages;
        const int result = OpenProject(dir.Wide("case.pro"));
        std::string problem;
        if (result == 2) {
            // The drawing library may report a damaged drawing before the project's own message.
            if (messages.service.shown.empty())
                problem = "failed without a message";
            else if (g_nCars != 0 || list.GetCount() != 0)
                problem = "vehicles left after a failed open";
            else if (g_DxfDraw.GetEntities().Size() != 0)
                problem = "drawing left after a failed open";
        } else if (result != 0) {
            problem = "result " + std::to_string(result);
        } else if (g_nCars < 0 || g_nCars > kMaxCars || list.GetCount() != g_nCars) {
            problem = "vehicle count " + std::to_string(g_nCars);
        } else {
            problem = fuzz::DrawAndPick(g_DxfDraw);
            // What was opened saves, opens again and saves the same.
            if (problem.empty() && SaveProject(dir.Wide("again.pro"), kProOpSave, 0) != 0) problem = "not saved";
            const std::string saved = test_support::ReadFile(dir.Path("again.pro"));
            if (problem.empty()) {
                ResetProject(list);
                if (OpenProject(dir.Wide("again.pro")) != 0)
                    problem = "its own save refused";
                else if (SaveProject(dir.Wide("again.pro"), kProOpSave, 0) != 0)
                    problem = "not saved again";
                else if (test_support::ReadFile(dir.Path("again.pro")) != saved)
                    problem = "opened again, the project saves differently";
            }
        }
        ResetProject(list);
        return problem;
    };
    // An accepted case opens, saves, opens and saves again, each save synced to disc.
    fuzz::Settings settings = fuzz::SettingsFor(150);
    settings.caseCap *= 4;
    fuzz::Run("project file", valid, check, settings);
}
