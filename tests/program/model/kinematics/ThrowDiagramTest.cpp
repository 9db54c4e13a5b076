/*
 * Draws the throw diagram on a recording device and checks the calls it receives, then checks the
 * axis labels as text. The fixture sets up a drawing context over the device, Draw returns the
 * recorded line calls, and Bar picks out those of the range bar. Expected pixels follow from an
 * area 50 m wide and 100 km/h high mapped to 500 x 300 pixels.
 */
#include "program/model/kinematics/ThrowDiagram.h"

#include "platform/gdi/RecordingDevice.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kBlue = gdi::RGB(0, 0, 255), kGreen = gdi::RGB(0, 192, 0), kRed = gdi::RGB(255, 0, 0),
                   kGrey = gdi::RGB(192, 192, 192);

// A 502 x 302 frame: the diagram's inner area is 500 x 300 pixels from (1, 1).
class ThrowDiagram : public ::testing::Test {
protected:
    // The recorder is cleared after BeginDraw, so that calls made while setting up are not counted
    // as part of the diagram.
    ThrowDiagram()
        : metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96}), cdc(std::make_unique<gdi::RecordingDevice>())
    {
        rec = static_cast<gdi::RecordingDevice*>(cdc.m_hDC);
        dc = std::make_unique<Zeichna::DrawContextGDI>();
        dc->SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 502, 302}, Zeichna::WVT::ScaleMode(0));
        dc->BeginDraw(&cdc);
        rec->Clear();
    }
    // The context was begun on cdc, so it is released while cdc and its device are still alive.
    ~ThrowDiagram() override { dc.reset(); }

    std::vector<gdi::DeviceCall> Draw(const ThrowPage& page)
    {
        DrawThrowDiagram(*dc, RECT{0, 0, 502, 302}, ThrowWorld(1, 3.6), page);
        return rec->Calls("PolyPolyline");
    }

    // The first four line calls are the grid and the three curves; whatever follows is the bar.
    // Drawing another line before it would shift this index.
    static std::vector<POINT> Bar(const std::vector<gdi::DeviceCall>& lines)
    {
        std::vector<POINT> bar;
        for (size_t i = 4; i < lines.size(); ++i)
            for (const POINT& p : lines[i].points) bar.push_back(p);
        return bar;
    }

    fw::ScopedDeviceMetrics metrics;
    CDC cdc;
    // Not owned: it points to the device held by cdc.
    gdi::RecordingDevice* rec;
    std::unique_ptr<Zeichna::DrawContextGDI> dc;
};

TEST_F(ThrowDiagram, GridCurvesInOrderAndTheRangeBar)
{
    ThrowPage page;
    page.braked = 1;
    page.values[ThrowDistanceX] = 25;        // half the width
    page.values[ThrowVkMin] = 100 / 3.6 / 5; // a fifth of the height
    page.values[ThrowVkMax] = 100 / 3.6 / 2;
    const auto lines = Draw(page);
    // Fatal on purpose, since the checks below index the calls directly.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].penColor, kGrey);
    EXPECT_EQ(lines[0].counts.size(), 18u);
    // with no tolerances the three curves lie on each other, red last
    const uint32_t colours[] = {kBlue, kGreen, kRed};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(lines[1 + c].penColor, colours[c]);
        EXPECT_EQ(lines[1 + c].counts.size(), 79u);
        EXPECT_EQ(lines[1 + c].points.size(), lines[1].points.size());
    }
    // the range bar: two ticks and the line between them, at x = 1 + 250
    const auto bar = Bar(lines);
    ASSERT_EQ(bar.size(), 6u);
    // The ticks reach from 248 to 255 around the bar's x of 251.
    EXPECT_EQ(bar[0].x, 251 - 3);
    EXPECT_EQ(bar[1].x, 251 + 4);
    // Pixel y grows downwards from the axis at 301. A fifth of the height is 60 pixels and gives
    // 241, half is 150 and gives 151.
    EXPECT_EQ(bar[0].y, 1 + 300 - 60);
    EXPECT_EQ(bar[2].y, 1 + 300 - 150);
    EXPECT_EQ(bar[4].x, 251);
    EXPECT_EQ(bar[5].x, 251);
    EXPECT_EQ(rec->Calls("PolyPolygon").size(), 2u); // the white area and the marker
}

TEST_F(ThrowDiagram, NoBrakingDistanceCollapsesTheBarOnTheAxis)
{
    ThrowPage page;
    page.values[ThrowDistanceX] = 10;
    CalcThrowDistance(page);
    // With no braking distance entered, both ends of the range fall on the axis at y = 301. The
    // bar is still drawn with its six points, at 10 of 50 m, that is 100 pixels from the left
    // edge.
    const auto bar = Bar(Draw(page));
    ASSERT_EQ(bar.size(), 6u);
    EXPECT_EQ(bar[4].x, bar[5].x);
    EXPECT_EQ(bar[4].y, bar[5].y);
    EXPECT_EQ(bar[4].y, 301);
    EXPECT_EQ(bar[4].x, 1 + 100);
}

TEST(ThrowAxes, LabelsInTheUsersUnits)
{
    const ThrowDiagramWorld metric = ThrowWorld(1, 3.6);
    EXPECT_EQ(ThrowAxisLabelsX(metric, 1),
              (std::vector<std::wstring>{L"0.0", L"10.0", L"20.0", L"30.0", L"40.0", L"50.0"}));
    EXPECT_EQ(ThrowAxisLabelsY(metric, 3.6, L"km/h"),
              (std::vector<std::wstring>{L"20 km/h", L"40 km/h", L"60 km/h", L"80 km/h", L"100 km/h"}));
    const double ft = 3.28083989501312, mph = 2.2369362920544;
    // In feet and mph the axes end at round numbers of their own, 150 ft and 60 mph, instead of
    // the converted 50 m and 100 km/h. The lowest speed label is again a fifth of the top: 60 / 5
    // = 12.
    const ThrowDiagramWorld imperial = ThrowWorld(ft, mph);
    EXPECT_EQ(ThrowAxisLabelsX(imperial, ft).back(), L"150.0");
    EXPECT_EQ(ThrowAxisLabelsY(imperial, mph, L"mph").back(), L"60 mph");
    EXPECT_EQ(ThrowAxisLabelsY(imperial, mph, L"mph").front(), L"12 mph");
}

} // namespace
