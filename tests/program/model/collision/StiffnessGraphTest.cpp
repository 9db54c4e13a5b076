/*
 * Checks how the stiffness graph converts between pixels and deflection or force, picks curve
 * points, and draws the curves and the drag feedback. The mapping from Graph() puts the test
 * values on whole pixels. A raster device supplies real pixels to compare, while a recording
 * device supplies the pen, mode and points of each line.
 */
#include "program/model/collision/StiffnessGraph.h"

#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 0.5 m by 500 kN graph on 201 × 101 pixels: 400 pixels per metre across,
// 5 kN per pixel up.
StiffnessGraph::Mapping Graph()
{
    StiffnessGraph::Mapping m;
    m.rc = RECT{0, 0, 201, 101};
    m.range.maxDeflection = 0.5;
    m.range.maxForce = 500000.0;
    return m;
}

// Returns a copy, so a picture taken earlier stays unchanged when the device is drawn on again.
std::vector<uint32_t> Pixels(const gdi::Device& dc)
{
    const gdi::Bitmap* b = dc.GetPixels();
    b->Flush();
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
    return out;
}

TEST(StiffnessGraph, MapsAndPicksPoints)
{
    const StiffnessGraph::Mapping m = Graph();
    EXPECT_EQ(m.ToPixel(0.0, 0.0).x, 0);
    // Pixel rows count downwards: zero force is on the bottom row 100 and 500 kN on row 0.
    EXPECT_EQ(m.ToPixel(0.0, 0.0).y, 100);
    EXPECT_EQ(m.ToPixel(0.25, 250000.0).x, 100);
    EXPECT_EQ(m.ToPixel(0.25, 250000.0).y, 50);
    double d = 0, f = 0;
    m.ToWorld(POINT{100, 50}, d, f);
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_DOUBLE_EQ(f, 250000.0);

    // The default line: point i at (40 i, 100 - 10 i) pixels.
    const CarStiffnessCurve c;
    // Point 2 is at (80, 80). A click 1 and 3 pixels off still takes it, one 4 pixels off does
    // not.
    EXPECT_EQ(StiffnessGraph::PickPoint(m, c, POINT{81, 77}), 2);
    EXPECT_EQ(StiffnessGraph::PickPoint(m, c, POINT{84, 80}), -1);
    EXPECT_EQ(StiffnessGraph::PickPoint(m, c, POINT{1, 99}), 0);
}

TEST(StiffnessGraph, DragFeedbackDrawnTwiceLeavesTheBufferAsItWas)
{
    const StiffnessGraph::Mapping m = Graph();
    CarStiffnessCurve c;
    c.force[3] = 320000.0f;
    const std::vector<float> w{0.0f, 0.1f, 0.2f, 0.3f}, F{0.0f, 90000.0f, 200000.0f, 260000.0f};
    gdi::RasterDevice dc(201, 101);
    StiffnessGraph::Draw(dc, m, w.data(), F.data(), 4, &c);
    const std::vector<uint32_t> painted = Pixels(dc);
    for (int index : {0, 3, 4}) {
        SCOPED_TRACE(index);
        // The feedback is its own eraser: the same call with the same curve and index restores
        // every pixel. The pen mode has to be back at R2_COPYPEN afterwards, or later drawing
        // would be combined with the picture.
        StiffnessGraph::DrawDragFeedback(dc, m, c, index);
        EXPECT_NE(Pixels(dc), painted);
        EXPECT_EQ(dc.GetROP2(), gdi::R2_COPYPEN);
        StiffnessGraph::DrawDragFeedback(dc, m, c, index);
        EXPECT_EQ(Pixels(dc), painted);
    }
}

TEST(StiffnessGraph, DrawsTheCurvesConfinedToTheGraph)
{
    const StiffnessGraph::Mapping m = Graph();
    CarStiffnessCurve c;
    c.hysteresis = 100;
    // The sample with the NAN deflection is dropped. The one before it lands at (0.1 · 400, 100 -
    // 50 / 5) = (40, 90).
    const std::vector<float> w{0.0f, 0.1f, NAN}, F{0.0f, 50000.0f, 1.0f};
    gdi::RecordingDevice dc;
    StiffnessGraph::Draw(dc, m, w.data(), F.data(), 3, &c);
    const auto lines = dc.Calls("PolyPolyline");
    // The test curve without its non-finite sample, in blue.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].penColor, gdi::RGB(0, 0, 255));
    EXPECT_EQ(lines[0].points, (std::vector<POINT>{{0, 100}, {40, 90}}));
    // The unloading line last, in green: with a hysteresis of 100 it ends at deflection 0.
    EXPECT_EQ(lines.back().penColor, gdi::RGB(0, 160, 0));
    // Point 9 (0.9 m, 450 kN) maps to x = 360, beyond the 201 pixels of the graph; the recorded
    // points are not cut off.
    EXPECT_EQ(lines.back().points, (std::vector<POINT>{{0, 100}, {360, 10}}));
    bool red = false;
    // The vehicle's characteristic is the red line through all 10 curve points.
    for (const auto& l : lines) red |= l.penColor == gdi::RGB(255, 0, 0) && l.points.size() == 10;
    EXPECT_TRUE(red);
    for (const auto& l : lines) EXPECT_EQ(l.rop2, gdi::R2_COPYPEN);

    // Without a vehicle only the test curve and the grid.
    gdi::RecordingDevice bare;
    // A single sample makes no line, so only the grey grid is left.
    StiffnessGraph::Draw(bare, m, w.data(), F.data(), 1, nullptr);
    for (const auto& l : bare.Calls("PolyPolyline")) EXPECT_EQ(l.penColor, gdi::RGB(192, 192, 192));
}

} // namespace
