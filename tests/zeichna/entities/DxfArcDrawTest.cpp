/*
 * Draws, picks, grips and snaps circular and elliptic arcs and compares the outcome with numbers
 * worked out by hand. The drawing tests send an arc through Draw2D into a recording context, then
 * look up the recorded calls by name and check their model or window points. Recorded calls pile
 * up until Clear, so a test that draws twice into one context clears it in between. Picking runs
 * between BeginSelect and EndSelect on a small pixel window, while grips and snaps need no context
 * at all.
 */
#include "platform/fw/KeyState.h"
#include "platform/gdi/DC.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/CurveDrawing.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

using namespace Zeichna;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

// World (0, 0) to (100, 100) on 1000 by 1000 pixels, y up.
void Ortho(RecordingDrawContext& dc)
{
    // Ten pixels make one unit and window y runs downwards, so a model point (x, y) lands on pixel
    // (10x, 1000 - 10y). The pixel numbers in the tests below follow from this.
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
}

// The default centre (50, 50) falls on pixel (500, 500) of the Ortho mapping, which leaves room
// for small radii on each side.
util::ref_ptr<CDxfArc> Arc(float r, double start, double end, V3f centre = V3f(50, 50, 0))
{
    return util::ref_ptr<CDxfArc>(new CDxfArc(centre, r, start, end, V3f(0, 0, 1), 0));
}

size_t Count(const RecordingDrawContext& dc, const std::string& op)
{
    return dc.Find(op).size();
}

// Measures in the xy plane and leaves z out, so it suits arcs whose normal is the z axis.
double DistanceFrom(const V3f& c, const Tensa::Vector3d& p)
{
    return std::hypot(p.x - c.x, p.y - c.y);
}

// The outline drawn with MoveTo and LineTo, as the recorded line pieces.
std::vector<const RecordingDrawContext::Call*> LinePath(const RecordingDrawContext& dc)
{
    return dc.Find("LineTo");
}

// Selects with a window of 2 pixels to each side of (wx, wy), which is 0.2 units under Ortho. A
// hit must both be returned by Pick and leave data in the pick buffer, so the two answers are
// compared on each call. The context made here has no linetype; a patterned arc needs its own.
bool Picks(CDxfArc& arc, RecordingDrawContext& dc, int wx, int wy)
{
    util::PodVector<char> picks;
    TravContext ctx(nullptr, &picks, nullptr, 0);
    dc.BeginSelect(RECT{wx - 2, wy - 2, wx + 2, wy + 2});
    const bool hit = arc.Pick(dc, ctx, TravState());
    dc.EndSelect();
    EXPECT_EQ(hit, !picks.Empty());
    return hit;
}

} // namespace

TEST(DxfArcDraw, ChordCountsAreHeldToTheirRanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double angle, step;
        // The least count is a parameter, the greatest is 720. A full turn at 0.1 gives 62.8 and
        // so 63; 3.0 at 1.0 gives 3 and is lifted to 4. A step of 0 would divide by zero: with an
        // angle of 1 it ends at 720, with an angle of 0 at the least count, as does an angle that
        // is not a number.
        int least, expected;
    } cases[] = {{0.01, 0.1, 2, 2}, {3.0, 1.0, 4, 4}, {1000.0, 1.0, 4, 720}, {2 * kPi, 0.1, 4, 63},
                 {0.0, 0.0, 2, 2},  {nan, 0.1, 2, 2}, {1.0, 0.0, 2, 720}};
    for (const Case& c : cases) EXPECT_EQ(ChordCount(c.angle, c.step, c.least), c.expected) << c.angle << " " << c.step;
}

TEST(DxfArcDraw, PlainAndWideArcs)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    auto arc = Arc(3, 0, kPi / 2);
    arc->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(arc->GetWidthSegment(), nullptr);
    ASSERT_EQ(Count(dc, "DrawPolyline"), 1u); // the plain arc
    EXPECT_NEAR(DistanceFrom(V3f(50, 50, 0), dc.Find("DrawPolyline")[0]->model[1]), 3, 1e-4);

    // The band from r - left to r + right, closed at both ends: inner 0 to
    // outer 0, the outer edge, outer n to inner n, the inner edge back.
    dc.Clear();
    arc->SetLeftWidth(0.5f);
    arc->SetRightWidth(1);
    arc->Draw2D(dc, ctx, TravState());
    const auto path = LinePath(dc);
    ASSERT_GE(path.size(), 6u);
    // The outline has one cap, n outer chords, the second cap and n inner chords, 2n + 2 pieces in
    // sum. So path[0] is the start cap, path[n] the last outer chord and path[n + 1] the end cap.
    const size_t n = path.size() / 2 - 1;
    const V3f c(50, 50, 0);
    EXPECT_NEAR(DistanceFrom(c, path.front()->model[0]), 2.5, 1e-4);
    EXPECT_NEAR(DistanceFrom(c, path.front()->model[1]), 4, 1e-4);
    EXPECT_NEAR(DistanceFrom(c, path[n]->model[1]), 4, 1e-4);
    EXPECT_NEAR(path[n]->model[1].x, 50, 1e-4); // the outer end at π/2
    EXPECT_NEAR(DistanceFrom(c, path[n + 1]->model[1]), 2.5, 1e-4);
    EXPECT_EQ(path.back()->model[1], path.front()->model[0]);
    EXPECT_EQ(Count(dc, "DrawTriangleStrip"), 0u);

    // Chords held to 2 for a tiny sweep (a step of 1 rad below a radius of
    // 0.001) and to 720 at the finest resolution.
    dc.Clear();
    auto tiny = Arc(0.0005f, 0, 0.01);
    tiny->SetLeftWidth(0.0001f);
    tiny->SetFilled(1);
    tiny->Draw2D(dc, ctx, TravState());
    ASSERT_EQ(Count(dc, "DrawTriangleStrip"), 1u);
    // The strip takes an inner and an outer vertex per step, hence twice the held number: 2 * 2 =
    // 4 here and 2 * 720 = 1440 for the huge arc.
    EXPECT_EQ(dc.Find("DrawTriangleStrip")[0]->count, 4u);
    dc.Clear();
    dc.SetViewRes(10000);
    auto huge = Arc(2000, 0, kPi);
    huge->SetRightWidth(1);
    huge->SetFilled(1);
    huge->Draw2D(dc, ctx, TravState());
    ASSERT_EQ(Count(dc, "DrawTriangleStrip"), 1u);
    EXPECT_EQ(dc.Find("DrawTriangleStrip")[0]->count, 2u * 720);
}

TEST(DxfArcDraw, FillModeFollowsTheView)
{
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // Line and fill colour are equal and the same arc is drawn twice, so the mapping alone decides
    // whether an outline joins the filled strip.
    ctx.m_crColor = ctx.m_crFillColor = 0x0000FF;
    auto arc = Arc(3, 0, kPi);
    arc->SetLeftWidth(1);
    arc->SetFilled(1);
    RecordingDrawContext perspective;
    arc->Draw2D(perspective, ctx, TravState());
    EXPECT_EQ(Count(perspective, "DrawTriangleStrip"), 1u);
    EXPECT_TRUE(LinePath(perspective).empty());
    RecordingDrawContext ortho;
    Ortho(ortho);
    arc->Draw2D(ortho, ctx, TravState());
    EXPECT_EQ(Count(ortho, "DrawTriangleStrip"), 1u);
    EXPECT_FALSE(LinePath(ortho).empty());
}

TEST(DxfArcDraw, ArrowsAndAngleDimension)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    auto arc = Arc(2, 0, kPi / 2);
    arc->SetStyle(CDxfObject::StyleStartA | CDxfObject::StyleEndB);
    arc->Draw2D(dc, ctx, TravState());
    const auto arrows = dc.Find("DrawArrowsCV");
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0]->flags, 1u);
    EXPECT_EQ(arrows[1]->flags, 8u);
    // The start arrow runs from (52, 50) towards 5 % of the sweep.
    const double a = 0.05 * kPi / 2;
    EXPECT_NEAR(arrows[0]->window[0].x, 520, 1e-2);
    EXPECT_NEAR(arrows[0]->window[1].x, 10 * (50 + 2 * std::cos(a)), 1e-2);
    EXPECT_NEAR(arrows[0]->window[1].y, 1000 - 10 * (50 + 2 * std::sin(a)), 1e-2);

    // The precision is a library-wide setting that other tests would see too, so the old value is
    // kept here and put back at the end.
    const int precision = GetAngularPrecision();
    g_LibSettings.SetAngularPrecision(1);
    dc.Clear();
    arc->SetStyle(CDxfObject::StyleShowDimension);
    arc->Draw2D(dc, ctx, TravState());
    const auto texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, L"90.0 \u00B0");
    // The text sits on the bisector at half the radius: 1 unit from the centre at 45 degrees, so x
    // is 50 + cos(π/4) = 50.707.
    EXPECT_NEAR(texts[0]->model[0].x, 50 + std::sqrt(2.0) / 2, 1e-4);
    EXPECT_EQ(Count(dc, "DrawLine"), 2u);

    // Drawn in exclusive-or feedback: neither text nor radius lines.
    CDC feedback;
    dc.BeginDraw(&feedback);
    // Clearing drops the text and the two lines recorded by the draw before, which would otherwise
    // be counted again.
    dc.Clear();
    arc->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Count(dc, "DrawTextW"), 0u);
    EXPECT_EQ(Count(dc, "DrawLine"), 0u);
    g_LibSettings.SetAngularPrecision(precision);
}

TEST(DxfArcDraw, EllipticArcsCarryTheirBandOnChords)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    auto arc = Arc(1, 0, kPi);
    // The radii 4 and 2 of the ellipse take the place of the arc's radius 1, which is why the
    // drawn start lies at x = 50 + 4 = 54.
    const Tensa::Ellipse2f e(V2f(50, 50), V2f(1, 0), V2f(0, 1), 4, 2);
    arc->SetEllipse(&e);
    arc->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Count(dc, "DrawPolyline") + Count(dc, "DrawLines"), 1u); // the logic ellipse

    dc.Clear();
    arc->SetLeftWidth(0.5f);
    arc->SetRightWidth(0.5f);
    arc->Draw2D(dc, ctx, TravState());
    const auto edges = dc.Find("DrawLines");
    ASSERT_GE(edges.size(), 2u);
    // The first chord's edges start half a width inside and outside (54, 50).
    const V3f start(54, 50, 0);
    // DrawLines takes points in pairs, so model[0] begins the first edge piece and model[2] the
    // second. They are expected at x = 53.5 and 54.5.
    EXPECT_NEAR(DistanceFrom(start, edges[0]->model[0]), 0.5, 1e-4);
    EXPECT_NEAR(DistanceFrom(start, edges[0]->model[2]), 0.5, 1e-4);
    EXPECT_LT(edges[0]->model[0].x, 54);
    EXPECT_GT(edges[0]->model[2].x, 54);
    // Caps close the band at both ends only.
    EXPECT_EQ(Count(dc, "DrawLine"), 2u);

    // Picked on the band's edge, not on the ellipse between the edges.
    EXPECT_TRUE(Picks(*arc, dc, 535, 500));
    // This pixel is the ellipse's centre (50, 50); the nearest part of the band is its inner edge,
    // about 1.5 units above.
    EXPECT_FALSE(Picks(*arc, dc, 500, 500));
}

TEST(DxfArcDraw, PickingPlainAndWide)
{
    RecordingDrawContext dc;
    Ortho(dc);
    // At π/4 the arc of radius 3 passes (52.12, 52.12), window (521, 479).
    auto arc = Arc(3, 0, kPi / 2);
    EXPECT_TRUE(Picks(*arc, dc, 521, 479));
    EXPECT_FALSE(Picks(*arc, dc, 500, 530)); // (50, 47): on the missing part
    arc->SetLeftWidth(1);
    arc->SetRightWidth(1);
    // The edges now run at radii 2 and 4, a whole unit from the centre line, while the pick window
    // reaches 0.2 units.
    EXPECT_FALSE(Picks(*arc, dc, 521, 479)); // the centre line of a band
    EXPECT_TRUE(Picks(*arc, dc, 528, 472));  // (52.83, 52.83): its outer edge
    EXPECT_TRUE(Picks(*arc, dc, 530, 500));  // (53, 50): the start cap

    // A dashed arc is hit where a dash lies: from its start on.
    Linetype dashed(L"Dashed");
    const double pattern[] = {0.5, -0.25};
    dashed.SetPattern(pattern, 2);
    util::PodVector<char> picks;
    TravContext ctx(nullptr, &picks, nullptr, 0);
    // The context is built by hand because Picks sets no linetype. The first dash is 0.5 long,
    // about 0.167 rad at radius 3, and reaches up to y = 50.5; the window spans y from 50 to 50.4
    // and so lies within it.
    ctx.m_pLinetype = &dashed;
    dc.BeginSelect(RECT{528, 496, 532, 500}); // (53, 50.2)
    EXPECT_TRUE(Arc(3, 0, kPi / 2)->Pick(dc, ctx, TravState()));
    dc.EndSelect();
}

TEST(DxfArcDraw, GripsMoveTheCircleThroughThreePoints)
{
    auto arc = Arc(1, 0, kPi, V3f(0, 0, 0));
    util::PodVector<Grip> grips;
    ASSERT_EQ(arc->GetGrips(grips), 3u);
    EXPECT_NEAR(grips[1].position.y, 1, 1e-6);
    EXPECT_EQ(grips[2].index, 2);

    // The ends (1, 0) and (-1, 0) stay and the middle goes to (0, 2). Equal distances give 1 + c *
    // c = (2 - c) * (2 - c), so c = 0.75 and the radius is 1.25. The z of 5 has no part in this.
    arc->MoveGrip(1, grips[1].position, V3f(0, 2, 5), fRect(), 7);
    EXPECT_NEAR(arc->GetCenter().x, 0, 1e-6);
    EXPECT_NEAR(arc->GetCenter().y, 0.75, 1e-6);
    EXPECT_NEAR(arc->GetRadius(), 1.25, 1e-6);
    // Seen from the new centre the start lies at (1, -0.75), below the x axis. Its angle is given
    // as 2π - 0.64 and not as a negative number, so the start angle is larger than the end angle
    // and the sweep passes through 0.
    EXPECT_NEAR(arc->GetStartAngle(), 2 * kPi - std::atan2(0.75, 1), 1e-6);
    EXPECT_NEAR(arc->GetEndAngle(), kPi + std::atan2(0.75, 1), 1e-6);
    EXPECT_NEAR(arc->GetPointAtParam(0.5).y, 2, 1e-5);

    // The end dragged onto the line through the start and the middle: no
    // circle, nothing changes.
    auto straight = Arc(1, 0, kPi / 2, V3f(0, 0, 0));
    grips.Clear();
    straight->GetGrips(grips);
    const V3f m = grips[1].position;
    // The target is 2m minus the start (1, 0), which makes m the midpoint between start and
    // target, so the three points are in line.
    straight->MoveGrip(2, grips[2].position, V3f(2 * m.x - 1, 2 * m.y, 0), fRect(), 7);
    EXPECT_EQ(straight->GetRadius(), 1.0f);
    EXPECT_EQ(straight->GetEndAngle(), kPi / 2);

    // An elliptic arc offers its grips but does not move.
    const Tensa::Ellipse2f e(V2f(0, 0), V2f(1, 0), V2f(0, 1), 2, 1);
    straight->SetEllipse(&e);
    grips.Clear();
    EXPECT_EQ(straight->GetGrips(grips), 3u);
    straight->MoveGrip(0, grips[0].position, V3f(5, 5, 0), fRect(), 7);
    EXPECT_EQ(straight->GetStartAngle(), 0.0);
    EXPECT_EQ(straight->GetCenter(), V3f(0, 0, 0));
}

TEST(DxfArcDraw, Snaps)
{
    util::PodVector<V3f> snaps;
    // This sweep runs from 315 degrees through 0 to 45 and meets one quadrant point, (1, 0). The
    // quarter arc below starts and ends on quadrant points, and both ends count.
    Arc(1, 7 * kPi / 4, kPi / 4, V3f(0, 0, 0))->GetSnaps(Entity::SnapQuadrant, snaps);
    ASSERT_EQ(snaps.Size(), 1u);
    EXPECT_NEAR(snaps[0].x, 1, 1e-6);
    EXPECT_NEAR(snaps[0].y, 0, 1e-6);
    snaps.Clear();
    Arc(1, 0, kPi / 2, V3f(0, 0, 0))->GetSnaps(Entity::SnapQuadrant, snaps);
    EXPECT_EQ(snaps.Size(), 2u);

    // End points, midpoint and centre in world coordinates.
    util::ref_ptr<CDxfArc> tilted(new CDxfArc(V3f(0, 0, 2), 1, 0, kPi, V3f(0, -1, 0), 0));
    snaps.Clear();
    tilted->GetSnaps(Entity::SnapEndPoint, snaps);
    tilted->GetSnaps(Entity::SnapMidPoint, snaps);
    tilted->GetSnaps(Entity::SnapCenter, snaps);
    // Snaps are appended to the list: two ends, the midpoint, the centre. The node request adds
    // none, so the size stays 4.
    tilted->GetSnaps(Entity::SnapNode, snaps);
    ASSERT_EQ(snaps.Size(), 4u);
    EXPECT_NEAR(snaps[0].x, 1, 1e-6);
    EXPECT_NEAR(snaps[0].y, -2, 1e-6);
    EXPECT_NEAR(snaps[2].z, 1, 1e-6);
    EXPECT_NEAR(snaps[3].y, -2, 1e-6);
}

TEST(DxfArcDraw, PatternedBandLiesWhereThePlainBandLies)
{
    RecordingDrawContext dc;
    Ortho(dc);
    Linetype dashed(L"Dashed");
    const double pattern[] = {1.0, -0.5};
    dashed.SetPattern(pattern, 2);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_pLinetype = &dashed;
    auto arc = Arc(3, 0, kPi);
    arc->SetLeftWidth(0.5f);
    arc->SetRightWidth(1);
    arc->Draw2D(dc, ctx, TravState());
    const auto lines = dc.Find("LineTo");
    ASSERT_FALSE(lines.empty());
    // The starting values give way to the first point measured. The extremes must then be 3 - 0.5
    // = 2.5 and 3 + 1 = 4, as for the band without a pattern.
    double inner = 1e9, outer = 0;
    for (const auto* c : lines)
        for (const auto& p : c->model) {
            inner = std::min(inner, DistanceFrom(V3f(50, 50, 0), p));
            outer = std::max(outer, DistanceFrom(V3f(50, 50, 0), p));
        }
    EXPECT_NEAR(inner, 2.5, 1e-3);
    EXPECT_NEAR(outer, 4, 1e-3);
}
