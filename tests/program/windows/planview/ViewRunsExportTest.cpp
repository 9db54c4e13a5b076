/*
 * Exports the plan view to a DXF file, reads the file back into a second drawing and counts its
 * lines. The counts show that the drawing's own line and the vehicle's body were written, while
 * the grid was left out although it was switched on.
 */
#include "platform/fw/Profile.h"
#include "platform/gdi/TextTestSupport.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/project/ProjectLinks.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/interchange/DxfReader.h"

#include <gtest/gtest.h>

namespace {

class ViewRunsExport : public PlanViewTest {
protected:
    ViewRunsExport() { fw::SetAppProfile(&m_profile); }
    ~ViewRunsExport() override
    {
        // The drawing is global, so the line added by the test would otherwise show up in later
        // ones.
        g_DxfDraw.RemoveAllEntities();
        fw::SetAppProfile(nullptr);
    }
    fw::Profile m_profile;
    TerrainLists m_terrain;
};

TEST_F(ViewRunsExport, DrawingFileOfThePlanViewReadsBackWithBodyAndLineWithoutGrid)
{
    test_support::TempFolder folder;
    const std::wstring path = folder.Wide("plan.dxf");
    CColvexView view;
    RecordingPlanViewWindow window(1000, 500);
    ASSERT_EQ(view.OnCreate(&window), 0);
    view.OnSize(0, 1000, 500);

    CCar& car = WorkedExample(0);
    car.UserToModel();
    car.ReplaceDataSets();
    car.CreateNormalCar();
    g_DxfDraw.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(10, 5, 0), Tensa::Vector3f(20, 5, 0), Tensa::Vector3f(0, 0, 1), 0),
        false);
    CRefreshParams& r = Refresh();
    const int32_t showGrid = r.m_bShowGrid;
    const double gridSize = r.m_dGridSize;
    r.m_RefreshMode = 0x10 | 0x1; // the drawing and the vehicles
    // Switched on with a fine mesh, so that a missing grid in the file is the export's doing and
    // not due to the settings.
    r.m_bShowGrid = 1;
    r.m_dGridSize = 1.0;

    const bool written = ProjectLinks().ExportPlanViewDxf(path);
    // The settings are shared, and a failed assertion leaves the test at once, so they are put
    // back before the result is checked.
    r.m_bShowGrid = showGrid;
    r.m_dGridSize = gridSize;
    ASSERT_TRUE(written);

    Zeichna::CDxfDraw back;
    Zeichna::DxfReader().Read(path.c_str(), &back, 0);
    size_t lines = 0, longLines = 0;
    for (size_t i = 0; i < static_cast<size_t>(back.GetNumEntities()); ++i) {
        const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(back.GetEntity(i));
        if (!line) continue;
        ++lines;
        // The limit lies just under 10 m to allow for rounding in the file. The body's lines are
        // all shorter, so the drawing's line is the only one counted.
        if ((line->GetPoint(1) - line->GetPoint(0)).Length() > 9.99f) ++longLines;
    }
    // The drawing's 10 m line and the vehicle's body; a 60 × 30 m grid of
    // 1 m cells would add some ninety lines of the window's width or height.
    EXPECT_EQ(longLines, 1u);
    EXPECT_GT(back.GetNumEntities(), 1u) << "the vehicle's body";
    // Leaves ample room for the body's lines but stays below the ninety or so that a grid would
    // add.
    EXPECT_LT(lines, 60u);
}

} // namespace
