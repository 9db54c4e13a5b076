/*
 * Gives project file tests a known starting state, a way to fill it and a way to compare it. The
 * project lives in globals that outlast a test, so ResetProject empties them at construction and
 * whenever a test wants to start again. BuildProject adds vehicles to whatever the list holds, so
 * it should follow a reset. Fingerprint then turns the state into bytes by saving it, and two
 * states can be compared as strings.
 */
#pragma once
// A project reset as the dispatcher resets it before an open, a vehicle list,
// the refresh settings and recorded messages; files in a folder of the test.
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectSettingsChunks.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/windows/view3d/View3DRecord.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"

#include <string>

class ProjectFileTest : public CarTest {
protected:
    // The members are constructed before this body runs, which ResetProject needs, as it uses the
    // vehicle list and the recorded messages.
    ProjectFileTest() { ResetProject(); }
    ~ProjectFileTest() override
    {
        m_list.RemoveAll();
        g_DxfDraw.ClearAll();
        ClearOldPhaseTable();
    }

    // Some globals are not covered, among them g_bModified, g_bSimStarted, g_strDocPath and the
    // raster pictures; a test that depends on those must set them itself.
    void ResetProject()
    {
        Listed().RemoveAll();
        // Goes through every slot, not just the first g_nCars, because values of unused slots are
        // written to the file as well.
        for (int i = 0; i < kMaxCars; ++i) {
            g_Cars[i].FreeAll();
            g_Cars[i].InitRurov(i);
        }
        g_nCars = 0;
        g_DxfDraw.ClearAll();
        ClearOldPhaseTable();
        ResetImpactState();
        g_ViewParams = CViewParams();
        The3DViewRecord() = CView3DRecord();
        g_strPrintTitle = g_strPrintComment1 = g_strPrintComment2 = g_strPrintComment3 = g_strPrintComment4 = L"";
        g_strPrintDate.clear();
        g_strProjectComments.clear();
        ClearKeptSettingsChunks();
        g_strProjectFileName.clear();
        g_SaveInter = 4;
        g_nRefreshSteps = 3;
        g_bDataModified = 0;
        g_bDefaultBodyStyle = 1;
        for (int32_t& c : g_bCarChanged) c = 0;
        // Comes last and drops all earlier messages; a caller that still needs them has to copy
        // them first, as the host's reset in ProjectFileOpTest does.
        m_messages.service.shown.clear();
    }

    // A polyline of n points along y = offset.
    static void AddLine(Zeichna::CDxfDraw& draw, int n, float offset)
    {
        // With n = 3 and offset 2 the points are (0, 2, 0), (1, 2, 0) and (2, 2, 0).
        std::vector<Tensa::Vector3f> points;
        for (int k = 0; k < n; ++k) points.emplace_back(static_cast<float>(k), offset, 0.0f);
        draw.AddEntityImpl(new Zeichna::CDxfLine(points.data(), points.size(), false), false);
    }

    // Vehicles with histories and body drawings, scene lines and values in
    // the tagged blocks.
    void BuildProject(int cars, int records, int sceneLines)
    {
        for (int i = 0; i < cars; ++i) {
            CCar& car = *Listed().AddCar(i == 0);
            MakeCar(car);
            car.m_strName = L"Vehicle " + std::to_wstring(i + 1);
            car.m_strFileName = L"Car" + std::to_wstring(i + 1);
            car.m_dTimeOffset = 0.5 * i;
            car.m_dDrawbarLength = 1.5 + i;
            // Clears the history first, so that it ends up with exactly the requested number of
            // records.
            car.FreeAllDataSets();
            for (int r = 0; r < records; ++r) {
                CDataSet* set = car.CreateDataSet();
                set->time = 0.02 * r;
                // With four records the last one of the second vehicle has time 0.06 and position
                // (0.9, 4, 0).
                set->pos = {0.3 * r, 4.0 * i, 0.0};
                car.AddDataSetAtEnd(set);
            }
            // The positions come from the first record, so this has to follow the loop above.
            car.SetInitialPos(car.GetFirstPos());
            car.SetCurrentPos(car.GetFirstPos());
            AddLine(*car.m_DxfTime.AddDrawing(), 5, 0.0f);
        }
        // The lines have 2, 3, 4 and 5 points in turn, so neighbouring entities differ in length
        // as well as in height.
        for (int k = 0; k < sceneLines; ++k) AddLine(g_DxfDraw, 2 + k % 4, static_cast<float>(k));
        g_RurovCar1 = 0;
        // With a single vehicle there is no second partner, which -1 stands for.
        g_RurovCar2 = cars > 1 ? 1 : -1;
        g_CoeffRest = 0.3;
        g_ImpactPoint = Tensa::Vector3d(1.5, -2.0, 0.5);
        g_strPrintTitle = L"Crossing";
        g_ViewParams.centre = Tensa::Vector2f(12.34f, -5.67f);
        g_ViewParams.zoom = 2.5;
        g_OldPhaseTable[5].type = 10;
        g_OldPhaseTable[5].values[3] = 0.75;
    }

    std::wstring Path(const char* name) const { return (m_dir / name).wstring(); }
    std::string Bytes(const char* name) const { return test_support::ReadFile(m_dir / name); }
    void Write(const char* name, const std::string& bytes) const { test_support::WriteFile(m_dir / name, bytes); }

    // The whole project state as the current version writes it.
    std::string Fingerprint()
    {
        // Compares the count before and after the save instead of expecting none, so it also works
        // when messages have already been recorded.
        const auto shown = m_messages.service.shown.size();
        EXPECT_EQ(SaveProject(Path("fingerprint.pro"), kProOpSaveCopy, 0), 0);
        EXPECT_EQ(m_messages.service.shown.size(), shown);
        return Bytes("fingerprint.pro");
    }

    // The texts of the messages shown, and a message's text by number.
    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> texts;
        for (const fw::MessageRecord& m : m_messages.service.shown) texts.push_back(m.text);
        return texts;
    }
    static std::wstring Text(uint32_t n) { return LoadAppString(n); }

    // The list in use: the test's own, or the application's while one lives.
    static CarList& Listed() { return *g_pCarList; }

    // As a member of the base class it exists before the members of a derived fixture, which lets
    // ProjectFileOpTest build its environment paths from it.
    test_support::TempFolder m_dir;
    fw::ScopedRecordingMessages m_messages;
    CarList m_list;
    CRefreshParams m_refresh;
};
