/*
 * Checks the arithmetic behind the controls of the tyre contact view: speed ratio, zoom,
 * scrolling, mirroring and photo scaling. The functions work on a TireContactParams record whose
 * first values hold the left, top, right and bottom edge of the view in metres. Zoom and scroll
 * change only these edges, and the slider position is derived from the width they span.
 */
#include "program/model/vehicledata/TireContactControl.h"

#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"
#include "platform/tensa/Units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tensa::kKmhToMs;

TEST(TireContactControl, SpeedRatioBothWays)
{
    TireContactParams t;
    EXPECT_EQ(TireContact::SpeedRatio(t), 0.0) << "grazed vehicle at rest";
    const struct {
        double z, speed2Kmh;
    } cases[] = {{2, 15}, {-2, -15}, {0, 0}, {0.0001, 30000}};
    // The ratio is grazing over grazed speed, so 30 km/h at ratio 2 gives 15. Ratios below 0.001
    // count as 0.001, which gives 30000 km/h for 0.0001, and a ratio of 0 means the grazed vehicle
    // stands.
    for (const auto& c : cases) {
        const double speed2 = TireContact::Speed2FromRatio(30 * kKmhToMs, c.z);
        EXPECT_NEAR(speed2 / kKmhToMs, c.speed2Kmh, 1e-6) << c.z;
        t.speed2 = speed2;
        if (c.z != 0) {
            EXPECT_NEAR(TireContact::SpeedRatio(t), std::max(std::fabs(c.z), 0.001) * (c.z < 0 ? -1 : 1), 1e-12);
        }
    }
}

TEST(TireContactControl, ZoomAndScroll)
{
    TireContactParams t; // view -3 .. 3, 2 .. -0.5
    // One slider unit is 3 / 40 m of width, so 6 m are 80 units; the position is negated so that
    // moving right zooms in.
    EXPECT_EQ(TireContact::ZoomSliderPosition(t), -80);
    TireContact::ScaleView(t, 0.75);
    EXPECT_FLOAT_EQ(t.values[0], -2.25f);
    // Scaling keeps the centre: the middle height is 0.75 and the half height shrinks from 1.25 to
    // 0.9375.
    EXPECT_FLOAT_EQ(t.values[1], 0.75f + 0.9375f);

    // Wheel forward narrows by 3 % a notch and stops at 0.075 m.
    TireContactParams w;
    TireContact::WheelZoom(w, 120);
    EXPECT_NEAR(TireContact::ViewWidth(w), 6 * 0.97, 1e-5);
    // About 144 notches already reach the limit, so 400 surely test that it holds.
    for (int i = 0; i < 400; ++i) TireContact::WheelZoom(w, 120);
    EXPECT_NEAR(TireContact::ViewWidth(w), 0.075, 1e-6);
    EXPECT_EQ(TireContact::ZoomSliderPosition(w), -1);

    using R = TireContact::SliderRequest;
    // The value runs from 1 to 1000 in steps of 5. Left raises it and widens the view, and a thumb
    // position comes in negated.
    const struct {
        int present;
        R request;
        int thumb, expected;
    } slider[] = {{80, R::LineLeft, 0, 85}, {80, R::PageRight, 0, 75},  {1, R::LineRight, 0, 1},
                  {3, R::LineRight, 0, 1},  {80, R::Thumb, -40, 40},    {80, R::LeftEnd, 0, 1000},
                  {80, R::RightEnd, 0, 1},  {998, R::LineLeft, 0, 1000}};
    for (const auto& s : slider)
        EXPECT_EQ(TireContact::ZoomSliderValue(s.present, s.request, s.thumb), s.expected) << s.present;
    TireContactParams c;
    TireContact::SetViewWidth(c, 40 * 3 / 40.0);
    EXPECT_NEAR(TireContact::ViewWidth(c), 3, 1e-6);

    TireContactParams s;
    EXPECT_EQ(TireContact::ScrollView(s, true, 0, 1), 1);
    EXPECT_FLOAT_EQ(s.values[0], -3 + 0.06f);
    EXPECT_EQ(TireContact::ScrollView(s, false, 0, 10), 10);
    // One step is 1 % of the view's width in both directions, so ten steps down move the top by
    // 0.6 m although the view is only 2.5 m high.
    EXPECT_FLOAT_EQ(s.values[1], 2 - 0.6f);
    // The return value is the position actually taken, here held at 100.
    EXPECT_EQ(TireContact::ScrollView(s, true, 100, 110), 100);
}

TEST(TireContactControl, MirrorTurnsTheDrawingAboutTheVerticalAxis)
{
    Zeichna::CDxfDraw drawing;
    const Tensa::Vector3f points[2] = {{1, 0.5f, 0}, {2, 0.5f, 0}};
    drawing.AddEntityImpl(new Zeichna::CDxfLine(points, 2, false), false);
    TireContact::MirrorDrawing(drawing);
    const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(drawing.GetEntities()[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->GetPoint(0).x, -1, 1e-6);
    EXPECT_NEAR(line->GetPoint(0).y, 0.5, 1e-6);
}

TEST(TireContactControl, PhotoSpansTheViewAndMeasuredScale)
{
    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path() / "p.bmp", test_support::Bmp24(300, 100));
    CTireContactImage t;
    ASSERT_TRUE(t.LoadPhoto(dir.Path() / "p.bmp"));
    TireContact::FitPhotoToView(t);
    // 300 pixels are 3 m at scale 1: the view's 6 m give scale 2.
    EXPECT_NEAR(t.photo.m_dScale, 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(t.photo.m_X, -3.0);
    EXPECT_DOUBLE_EQ(t.photo.m_Y, 2.0);
    // The scale grows by true over measured length: 2 · 5 / 2.5 = 4. A measured length of zero
    // gives 10000 instead of a division by zero.
    EXPECT_DOUBLE_EQ(TireContact::MeasuredScale(2, 2.5, 5), 4);
    EXPECT_DOUBLE_EQ(TireContact::MeasuredScale(2, 0, 5), 10000);
    t.photo.Clear();
}

} // namespace
