/*
 * Checks how the ground grid picks its cell size and how it is then drawn. The first test calls
 * the cell choice directly with areas and pixel counts. The second renders through a camera and
 * viewport on a recording device and compares the recorded draws with the cells the grid reports.
 */
#include "DeviceFixture.h"

#include "program/scene/Camera.h"
#include "program/scene/Grid.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A line cell needs 10 pixels and a dot cell 5. With 1000 pixels, 100 line cells fit but 101 do
// not, so the spacing goes from 1 to 5 and 101 / 5 gives 20 cells. Dots allow 200, so 101 stay.
// With 9 pixels for lines or 4 for dots not even one cell fits, and nothing is drawn.
TEST(GridCells, CoarsenByFivesUntilCellsAreLargeEnough)
{
    struct Case {
        const char* name;
        float xmax;
        int64_t pixels;
        bool dots;
        bool drawn;
        float spacing;
        int64_t nx;
    } cases[] = {
        {"100 line cells fill 1000 pixels", 100, 1000, false, true, 1, 100},
        {"101 line cells switch to 5 m", 101, 1000, false, true, 5, 20},
        {"101 dot cells keep 1 m", 101, 1000, true, true, 1, 101},
        {"a narrow area still gets one cell", 0.2f, 1000, false, true, 1, 1},
        {"a minimised window shows no lines", 100, 9, false, false, 0, 0},
        {"nor dots", 100, 4, true, false, 0, 0},
        {"50 dot rows need 250 pixels", 0.5f, 250, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::Grid::Cells cells;
        ASSERT_EQ(dx::Grid::ChooseCells(0, c.xmax, 0, 50, c.pixels, c.dots, 1, 1, cells), c.drawn);
        if (!c.drawn) continue;
        EXPECT_EQ(cells.sx, c.spacing);
        EXPECT_EQ(cells.nx, c.nx);
        EXPECT_EQ(cells.x0, 0);
    }
    dx::Grid::Cells cells;
    EXPECT_TRUE(dx::Grid::ChooseCells(-7.5f, 3, -0.5f, 3, 1000, false, 2, 2, cells));
    // -7.5 / 2 is -3.75, rounded down to -4, which gives -8. Truncating towards zero would give -6
    // and leave the edge uncovered.
    EXPECT_EQ(cells.x0, -8) << "the largest multiple not above the minimum";
    EXPECT_EQ(cells.y0, -2);
    EXPECT_FALSE(dx::Grid::ChooseCells(0, INFINITY, 0, 1, 1000, false, 1, 1, cells))
        << "spacing overflows, no endless loop";
}

// Supplies only a size; the device object hooks are empty because the test needs no surface.
struct SizedTarget : dx::RenderTarget {
    SizedTarget(int32_t w, int32_t h) : dx::RenderTarget(1, w, h) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

using GridOnDevice = test_scene::DeviceFixture;

TEST_F(GridOnDevice, LinesCoverTheCellsInOneDrawPerHundredLines)
{
    dx::Camera camera;
    camera.SetPosition(50, 25, 60); // looking straight down at the ground
    SizedTarget target(1000, 600);
    auto* viewport = new dx::Viewport(&camera);
    target.AddViewport(viewport);
    viewport->UpdateDimensions();
    dx::Grid grid;
    grid.Render(*viewport);
    EXPECT_EQ(Device()->CountOf("DrawPrimitive"), 0u) << "mode 0 draws nothing";

    grid.SetMode(dx::Grid::MODE_LINES);
    grid.m_nColour = 0xFF00FF00;
    grid.Render(*viewport);
    const dx::Grid::Cells& cells = grid.GetCells();
    ASSERT_GT(cells.nx, 0);
    // The larger cell count times 10 pixels must fit the 1000 pixel width.
    EXPECT_LE(std::max(cells.nx, cells.ny) * 10, 1000);
    uint32_t lines = 0;
    for (const auto& d : Device()->Draws()) {
        // Long grids are split over several draws, so the lines are summed before they are
        // compared.
        EXPECT_LE(d.primitiveCount, 100u);
        lines += d.primitiveCount;
    }
    // A row of n cells has n + 1 border lines, counted once for each direction.
    EXPECT_EQ(lines, uint32_t(cells.nx + 1 + cells.ny + 1));

    dx::Grid::Renderer* lineRenderer = grid.GetRenderer();
    grid.SetMode(dx::Grid::MODE_DOTS);
    EXPECT_NE(grid.GetRenderer(), nullptr);
    EXPECT_EQ(grid.GetRenderer()->GetOperation().m_nPrimitiveType, D3DPT_POINTLIST);
    (void)lineRenderer;
}

} // namespace
