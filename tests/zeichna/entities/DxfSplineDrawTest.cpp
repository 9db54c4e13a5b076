/*
 * Checks what a DxfSpline shows and how it reacts to the user: grips, dashes, length label,
 * markers, arrows, picking and snap points. The drawing tests send the curve to a
 * RecordingDrawContext and then look up the recorded calls by name. A TravContext carries the
 * linetype and the pick data into the spline and the best distance back out, so it has to be
 * filled in before the call. Ortho gives the tests one common scale, from which the pick boxes in
 * pixels follow.
 */
#include "tests/zeichna/entities/SplineTestSupport.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using namespace Zeichna;
using namespace spline_test;

namespace {

using V2f = Tensa::Vector2f;

// World (0..100, 0..100) on a 1000 x 1000 window.
void Ortho(RecordingDrawContext& dc)
{
    // Ten pixels per unit with y turned over: world (x, y) lands on pixel (10x, 1000 - 10y). So
    // (0.5, 50) is pixel (5, 500), the middle of the first pick box used below.
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
}

// Positive elements are dashes, negative ones gaps and zero a dot. An empty list gives a linetype
// without a pattern, which is drawn solid.
util::ref_ptr<Linetype> Pattern(std::vector<double> elements)
{
    util::ref_ptr<Linetype> lt(new Linetype(L"PATTERN"));
    util::PodVector<double> p;
    for (double e : elements) p.PushBack(e);
    lt->SetPattern(p);
    return lt;
}

const std::vector<V3f> kFour = {V3f(0, 0, 0), V3f(1, 2, 0), V3f(3, 3, 0), V3f(5, 1, 0)};

// Adds up the DrawLine calls alone; a solid curve, drawn with DrawPolyline, contributes nothing.
double DrawnLength(const RecordingDrawContext& dc)
{
    double sum = 0;
    for (const auto* c : dc.Find("DrawLine")) sum += (c->model[1] - c->model[0]).Length();
    return sum;
}

} // namespace

TEST(DxfSplineDraw, GripsComeFitPointsFirst)
{
    auto s = Fit(kFour);
    util::PodVector<Grip> grips;
    EXPECT_EQ(s->GetGrips(grips), 4u);
    EXPECT_EQ(grips[2].position, V3f(3, 3, 0));
    EXPECT_EQ(grips[2].index, 2);
    EXPECT_EQ(grips[0].entity, s.get());

    const int n = s->GetNumControlPoints();
    s->ShowControlPoints(true);
    grips.Clear();
    ASSERT_EQ(s->GetGrips(grips), size_t(4 + n));
    // The numbers run on from the fit points to the control points: after four fit points, grip 5
    // is control point 1. With the fit points hidden, the control points start at 0 again.
    EXPECT_EQ(grips[5].index, 5);
    EXPECT_EQ(grips[5].position, V3f(s->GetControlPoint(1)));

    s->HideFitPoints(true);
    grips.Clear();
    ASSERT_EQ(s->GetGrips(grips), size_t(n));
    EXPECT_EQ(grips[0].position, V3f(s->GetControlPoint(0)));

    const E2POINT plan[3] = {{0, 0}, {1, 1}, {2, 0}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    // A spline made without fit points offers its control points without being told to show them.
    // Three points of degree 2 need 3 + 2 + 1 = 6 knots.
    util::ref_ptr<DxfSpline> bare(new DxfSpline(plan, 3, sizeof(E2POINT), knots, 2));
    grips.Clear();
    EXPECT_EQ(bare->GetGrips(grips), 3u);
}

TEST(DxfSplineDraw, MovingGrips)
{
    auto s = Fit(kFour);
    s->ShowControlPoints(true);
    s->SetWeight(2, 3.0); // drops the fit data: the grips are the control points
    ASSERT_EQ(s->GetNumFitPoints(), 0u);
    s->MoveGrip(2, V3f(), V3f(7, 8, 9), fRect(), 7);
    // Moving a control point by its grip also sets its weight back to 1, here from 3.
    EXPECT_EQ(s->GetWeight(2), 1.0);
    EXPECT_EQ(s->GetControlPoint(2), V3d(7, 8, 9));

    // A control-point grip keeps the fit data; a fit-point grip refits.
    auto f = Fit(kFour);
    f->ShowControlPoints(true);
    f->MoveGrip(4 + 1, V3f(), V3f(1, 1, 1), fRect(), 7);
    EXPECT_EQ(f->GetControlPoint(1), V3d(1, 1, 1));
    EXPECT_EQ(f->GetNumFitPoints(), 4u);
    f->MoveGrip(2, V3f(), V3f(3, 5, 0), fRect(), 7);
    EXPECT_EQ(f->GetFitPoint(2), V3d(3, 5, 0));
    f->Refit();
    std::vector<V3f> moved = kFour;
    moved[2] = V3f(3, 5, 0);
    // The parameters have to come from the moved points, since the chords change with them: the
    // second grows from sqrt 5 to sqrt 13. At its own parameter the refitted curve must pass
    // through the moved point.
    const std::vector<double> u = ChordParams(moved);
    EXPECT_LT(Distance(f->GetPointAtParam(u[2]), V3d(3, 5, 0)), 1e-9);

    f->HideFitPoints(true);
    // With the fit points hidden, grip 0 means control point 0, and fit point 0 stays where it
    // was.
    f->MoveGrip(0, V3f(), V3f(-1, 0, 0), fRect(), 7);
    EXPECT_EQ(f->GetControlPoint(0), V3d(-1, 0, 0));
    EXPECT_EQ(f->GetFitPoint(0), V3d(0, 0, 0));
}

TEST(DxfSplineDraw, LinetypeCachesHoldCurveParameters)
{
    // The last dash is cut at the end of the curve, whose length in single
    // precision lies just beyond it.
    const V3f a(0, 50, 0), b(7, 57.3f, 0);
    auto s = Fit({a, b});
    const double length = (V3d(b) - V3d(a)).Length();
    RecordingDrawContext dc;
    Ortho(dc);
    // One period is 1 + 0.5 + 0 + 0.5 = 2 units. The curve is sqrt(49 + 53.29), about 10.11, long,
    // so it ends inside the sixth dash, which would run from 10 to 11.
    const auto dashed = Pattern({1.0, -0.5, 0.0, -0.5});
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_pLinetype = dashed.get();
    s->Draw2D(dc, ctx, TravState());
    // A straight spline runs at parameter = arc length / its length.
    TravContext::CalcLinePattern(dashed.get(), 1.0, length, false);
    // Copied, because CalcLinePattern leaves its result in static lists that a later call can
    // overwrite.
    const util::PodVector<float> dashes = TravContext::s_patternDashes;
    const util::PodVector<float> dots = TravContext::s_patternDots;
    ASSERT_GT(double(dashes[dashes.Size() - 1]), length);
    ASSERT_EQ(s->GetDashCache().Size(), dashes.Size());
    ASSERT_EQ(s->GetDotCache().Size(), dots.Size());
    ASSERT_FALSE(dots.Empty());
    double dashLength = 0;
    for (size_t i = 0; i < dashes.Size(); ++i) {
        EXPECT_NEAR(s->GetDashCache()[i], dashes[i] / length, 1e-6);
        // Dashes are stored as pairs of start and end, so each odd entry closes one and adds its
        // length.
        if (i % 2) dashLength += dashes[i] - dashes[i - 1];
    }
    for (size_t i = 0; i < dots.Size(); ++i) EXPECT_NEAR(s->GetDotCache()[i], dots[i] / length, 1e-6);
    EXPECT_TRUE(dc.Find("DrawPolyline").empty());
    EXPECT_NEAR(DrawnLength(dc), dashLength, 1e-4);
    EXPECT_EQ(dc.Find("DrawPoints").size(), dots.Size());

    // The scale of the linetype keeps them; the linetype and the control points do not.
    s->SetLinetypeScale(2.0);
    EXPECT_FALSE(s->GetDashCache().Empty());
    s->PropertyChanged(Entity::PropLinetype, 0);
    EXPECT_TRUE(s->GetDashCache().Empty());
    // Draws again to fill the cache; otherwise the last check would pass on a list that was empty
    // already.
    s->Draw2D(dc, ctx, TravState());
    s->SetControlPoint(1, V3d(10, 51, 0));
    EXPECT_TRUE(s->GetDashCache().Empty());
}

TEST(DxfSplineDraw, SolidWhenThePatternIsEmptyOrTheDeviceInverts)
{
    auto s = Fit(kFour);
    s->SetShowDimension(1);
    const auto empty = Pattern({});
    const auto dashed = Pattern({1.0, -1.0});
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    {
        RecordingDrawContext dc;
        Ortho(dc);
        ctx.m_pLinetype = empty.get();
        s->Draw2D(dc, ctx, TravState());
        EXPECT_FALSE(dc.Find("DrawPolyline").empty());
        EXPECT_TRUE(dc.Find("DrawLine").empty());
        EXPECT_EQ(dc.Find("DrawTextW").size(), 1u);
    }
    {
        RecordingDrawContext dc;
        Ortho(dc);
        CDC cdc(std::make_unique<gdi::RecordingDevice>());
        // While the device inverts, the curve is drawn solid despite its dashed linetype, and the
        // length label, switched on above, is left out.
        cdc.SetROP2(gdi::R2_XORPEN);
        dc.BeginDraw(&cdc);
        ctx.m_pLinetype = dashed.get();
        s->Draw2D(dc, ctx, TravState());
        EXPECT_FALSE(dc.Find("DrawPolyline").empty());
        EXPECT_TRUE(dc.Find("DrawLine").empty());
        EXPECT_TRUE(dc.Find("DrawTextW").empty());
        dc.EndDraw();
    }
}

TEST(DxfSplineDraw, LengthLabelStandsUprightOnTheMiddleOfTheCurve)
{
    wchar_t expected[128];
    std::swprintf(expected, 128, L"%.*f %ls", GetLinearPrecision(), 10 * g_LibSettings.GetLengthFactor(),
                  g_LibSettings.GetLengthUnitName());
    // The second curve runs at 180 degrees, where a label following its direction would stand on
    // its head. Both directions must give the same text at the same place.
    for (bool leftwards : {false, true}) {
        SCOPED_TRACE(leftwards);
        auto s = leftwards ? Fit({V3f(10, 50, 0), V3f(0, 50, 0)}) : Fit({V3f(0, 50, 0), V3f(10, 50, 0)});
        s->SetShowDimension(1);
        RecordingDrawContext dc;
        Ortho(dc);
        TravContext ctx(nullptr, 0, nullptr, nullptr);
        s->Draw2D(dc, ctx, TravState());
        const auto texts = dc.Find("DrawTextW");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, expected);
        // Folded to angle 0 either way: the text starts left of the middle.
        const V2f size = dc.GetStrSize(std::wstring(expected));
        // The label is 0.6 * size.x / size.y wide and starts half of that left of the middle at x
        // = 5. A text measuring 50 by 10 would start at 5 - 1.5 = 3.5.
        EXPECT_NEAR(texts[0]->model[0].x, 5.0 - 0.6 * size.x / (2 * size.y), 1e-4);
        EXPECT_NEAR(texts[0]->model[0].y, 50.0, 1e-4);
    }
}

TEST(DxfSplineDraw, ControlPointMarkersAndArrows)
{
    auto s = Fit(kFour);
    s->ShowControlPoints(true);
    s->SetStyle(CDxfObject::StyleStartA | CDxfObject::StyleStartB | CDxfObject::StyleEndA);
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    s->Draw2D(dc, ctx, TravState());
    const auto markers = dc.Find("DrawMarkers");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->count, size_t(s->GetNumControlPoints()));
    EXPECT_EQ(markers[0]->size, 10);
    EXPECT_EQ(markers[0]->style, 16);
    const auto arrows = dc.Find("DrawArrowsCV");
    ASSERT_EQ(arrows.size(), 2u);
    // One call for each end: the two start styles give two bits, 0x05, and the single end style
    // gives one, 0x02.
    EXPECT_EQ(arrows[0]->flags, 0x05u);
    EXPECT_EQ(arrows[1]->flags, 0x02u);
}

TEST(DxfSplineDraw, PickingAlongTheCurveAndItsDashes)
{
    auto s = Fit({V3f(0, 50, 0), V3f(10, 50, 0)});
    RecordingDrawContext dc;
    Ortho(dc);
    util::PodVector<char> picks;
    const V2f at(0.5f, 50);
    TravContext ctx(nullptr, &picks, &at, 0);
    dc.BeginSelect(RECT{3, 498, 7, 502}); // around (0.5, 50): on the first dash
    EXPECT_TRUE(s->Pick(dc, ctx, TravState()));
    EXPECT_FALSE(picks.Empty());
    dc.EndSelect();
    // The first pick ran without a linetype, so the curve answered as a solid line. With a period
    // of 2, the dashes now cover 0 to 1 and 2 to 3, and the next box, 1.3 to 1.7, falls between
    // them.
    const auto dashed = Pattern({1.0, -1.0});
    ctx.m_pLinetype = dashed.get();
    dc.BeginSelect(RECT{13, 498, 17, 502}); // (1.5, 50): in the first gap
    EXPECT_FALSE(s->Pick(dc, ctx, TravState()));
    dc.EndSelect();
    dc.BeginSelect(RECT{23, 498, 27, 502}); // (2.5, 50): on the second dash
    EXPECT_TRUE(s->Pick(dc, ctx, TravState()));
    dc.EndSelect();
}

TEST(DxfSplineDraw, ClosestObjectByGripAndWithoutAPickPoint)
{
    CDxfDraw draw;
    auto* s = new DxfSpline(kFour.data(), 4, V3d(), V3d(), false);
    draw.AddEntityImpl(s, true);
    ASSERT_TRUE(s->IsSelected());
    RecordingDrawContext dc;
    Ortho(dc);
    util::PodVector<char> picks;
    dc.BeginSelect(RECT{25, 965, 35, 975}); // around the grip at (3, 3)
    const V2f at(3.1f, 3);
    TravContext ctx(nullptr, &picks, &at, 0);
    EXPECT_EQ(s->GetClosestObj(dc, ctx, TravState()), s);
    // The pick point (3.1, 3) is 0.1 from the grip, and that distance is handed back in the
    // context.
    EXPECT_NEAR(ctx.m_fBestDist, 0.1f, 1e-5);
    // No pick point: no grip distance, the curve's own pick answers.
    TravContext blind(nullptr, &picks, nullptr, 0);
    EXPECT_EQ(s->GetClosestObj(dc, blind, TravState()), s);
    EXPECT_EQ(blind.m_fBestDist, 0.0f);
    dc.EndSelect();
}

TEST(DxfSplineDraw, SnapsAtTheEndsAndHalfWayAlong)
{
    auto s = Fit({V3f(0, 0, 0), V3f(3, 0, 4)});
    util::PodVector<V3f> snaps;
    s->GetSnaps(Entity::SnapEndPoint, snaps);
    s->GetSnaps(Entity::SnapMidPoint, snaps);
    s->GetSnaps(Entity::SnapCenter, snaps);
    // The calls append to one list. The ends come first, then the point 2.5 along the chord of
    // length 5, at (1.5, 0, 2); a total of 3 leaves no room for a further point.
    ASSERT_EQ(snaps.Size(), 3u);
    EXPECT_EQ(snaps[0], V3f(0, 0, 0));
    EXPECT_EQ(snaps[1], V3f(3, 0, 4));
    EXPECT_LT(Distance(V3d(snaps[2]), V3d(1.5, 0, 2)), 1e-6);
}
