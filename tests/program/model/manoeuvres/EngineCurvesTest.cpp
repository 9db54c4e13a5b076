/*
 * Checks the drawing and mouse editing of the engine curves, whose points lie 500 1/min apart. A
 * recording device captures each line for comparison with pixel positions computed by At, while a
 * raster device compares whole pictures. Drawing joins the points of the engine range and leaves a
 * clip region behind. DragCurvePoint changes the data and repaints the segments next to the point
 * by drawing them twice in an inverting mode, so it relies on the curve already being on the
 * screen.
 */
#include "program/model/manoeuvres/CarEngineData.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using gdi::DeviceCall;

constexpr RECT kRect{0, 0, 400, 300};
constexpr double kXScale = 400.0 / 7000.0; // pixels per 1/min
constexpr double kYScale = -1.0;           // one pixel per N·m, upwards

// Truncates to whole pixels as the drawing does, so the comparisons can be exact. Point 5 lies at
// 2500 · 400 / 7000 = 142.86 and gives x = 142.
POINT At(int i, double value, double yScale = kYScale)
{
    return POINT{static_cast<int32_t>(500.0 * i * kXScale), static_cast<int32_t>(value * yScale + kRect.bottom)};
}

// The DC owns the device; the raw pointer is only a view of it and is valid as long as dc lives.
struct Recorded {
    Recorded() : dc(std::make_unique<gdi::RecordingDevice>()) { device = static_cast<gdi::RecordingDevice*>(dc.m_hDC); }
    std::vector<DeviceCall> Lines() const { return device->Calls("PolyPolyline"); }
    CDC dc;
    gdi::RecordingDevice* device;
};

std::vector<uint32_t> Pixels(const gdi::RasterDevice& dev)
{
    const gdi::Bitmap* b = dev.Target();
    // Pending drawing has to reach the bitmap before its rows are read.
    b->Flush();
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
    return out;
}

} // namespace

TEST(EngineCurves, TorqueCurveJoinsThePointsOfTheEngineRangeOnly)
{
    const CarEngineData data; // 6600 1/min: points 0..13 filled, 14..41 zero
    Recorded r;
    CarEngineData::DrawTorqueCurve(&r.dc, kRect, data, kXScale, kYScale);

    const auto lines = r.Lines();
    ASSERT_EQ(lines.size(), 13u); // 0 to 6500 1/min
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(lines[i - 1].points.size(), 2u);
        EXPECT_EQ(lines[i - 1].points[0], At(i - 1, data.curve[i - 1]));
        EXPECT_EQ(lines[i - 1].points[1], At(i, data.curve[i]));
    }
    // The clip region stays selected after drawing and ends one pixel inside the rectangle.
    RECT clip{};
    r.dc.GetClipBox(&clip);
    EXPECT_EQ(clip, (RECT{0, 0, 399, 299}));
}

TEST(EngineCurves, PowerCurveShowsKilowatts)
{
    const CarEngineData data;
    // The torque at 5500 1/min gives the rated 102 PS there (7025.9 N·m per PS·min).
    EXPECT_NEAR(data.curve[11], 130.2985, 5e-4);
    Recorded r;
    const double yScale = -2.0;
    CarEngineData::DrawPowerCurve(&r.dc, kRect, data, kXScale, yScale);
    const auto lines = r.Lines();
    ASSERT_EQ(lines.size(), 13u);
    // 130.2985 N·m × 2π × 5500 / 60 / 1000 = 75.05 kW
    const double kw = 130.2985 * 2 * M_PI * 5500 / 60 / 1000;
    EXPECT_NEAR(kw, 75.05, 5e-3);
    EXPECT_EQ(lines[10].points[1], At(11, kw, yScale));
    // Point 0 has no power: the curve starts there, at the bottom.
    EXPECT_EQ(lines[0].points[0], (POINT{0, kRect.bottom}));
}

TEST(EngineCurves, DraggingAPointSetsItFromTheMouseInNotXorMode)
{
    struct Case {
        int point;
        size_t segmentsEachPass;
    } cases[] = {{5, 2}, {0, 1}, {38, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        CarEngineData data;
        const CarEngineData before = data;
        Recorded r;
        // The mouse x selects the nearest point: pixel 142 is 2485 1/min, or 4.97 steps, which
        // must give point 5 and not 4.
        DragCurvePoint(POINT{At(c.point, 0).x, 200}, &r.dc, kRect, data, kXScale, kYScale);
        EXPECT_DOUBLE_EQ(data.curve[c.point], 100.0); // (200 − 300) / −1
        for (int i = 0; i < kEngineCurvePoints; ++i)
            EXPECT_EQ(data.curve[i], i == c.point ? 100.0 : before.curve[i]) << i;
        const auto lines = r.Lines();
        ASSERT_EQ(lines.size(), 2 * c.segmentsEachPass);
        for (const DeviceCall& line : lines) {
            // With this mode, drawing the same line a second time restores the pixels beneath it.
            EXPECT_EQ(line.rop2, gdi::R2_NOTXORPEN);
            EXPECT_EQ(line.penColor, gdi::RGB(0, 0, 0));
        }
        // The first pass erases where the point was, the second draws where it is.
        const size_t end = c.point == 0 ? 0 : 1; // the point's end of the first segment
        EXPECT_EQ(lines[0].points[end], At(c.point, before.curve[c.point]));
        EXPECT_EQ(lines[c.segmentsEachPass].points[end], At(c.point, 100.0));
    }
}

TEST(EngineCurves, DragAwayAndBackLeavesThePictureAsItWas)
{
    CarEngineData data;
    CDC dc(std::make_unique<gdi::RasterDevice>(400, 300));
    auto* device = static_cast<gdi::RasterDevice*>(dc.m_hDC);
    CarEngineData::DrawTorqueCurve(&dc, kRect, data, kXScale, kYScale);
    // Lifts the clip left by the curve drawing, so that the drag can reach the whole picture.
    dc.SelectClipRgn(nullptr);
    const std::vector<uint32_t> before = Pixels(*device);

    const POINT home = At(5, data.curve[5]);
    DragCurvePoint(POINT{home.x, 120}, &dc, kRect, data, kXScale, kYScale);
    // Guards the final comparison: a drag that drew nothing would pass it too.
    EXPECT_NE(Pixels(*device), before);
    // The point takes the whole-pixel value of home and not its old fraction, but both truncate to
    // the same pixel.
    DragCurvePoint(home, &dc, kRect, data, kXScale, kYScale);
    EXPECT_EQ(Pixels(*device), before);
}
