/*
 * Exercises CDxfLine as a data structure and as geometry. One group of tests edits points, bulges
 * and widths and checks that the closing copy and the per-vertex lists keep step; a second changes
 * normals and planes and checks that world positions stay put. The rest asks for points, tangents,
 * curves, cuts and transformed lines, and for the spline curve, which exists only after
 * UpdateSegments has run. Bulges recur throughout: a bulge is the tangent of a quarter of the
 * arc's angle, positive when the arc runs counterclockwise.
 */
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/NurbCurve.h"

#include "platform/tensa/Geom2d/Curve.h"
#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zeichna;
using symbol_test::RecordingListener;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points are given in the plane of the line, and z is the elevation they all share.
util::ref_ptr<CDxfLine> Planar(std::vector<V2f> pts, bool closed = false, float z = 0)
{
    return util::ref_ptr<CDxfLine>(new CDxfLine(pts.data(), pts.size(), z, closed, V3f(0, 0, 1), 0));
}

std::vector<V3f> Points(const CDxfLine& line)
{
    return std::vector<V3f>(line.GetPoints().begin(), line.GetPoints().end());
}

void ExpectNear(const V3f& p, float x, float y, float z = 0, float eps = 1e-5f)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

} // namespace

TEST(DxfLine, ClosingCopyFollowsTheFirstVertex)
{
    auto line = Planar({{0, 0}, {1, 0}, {1, 1}});
    // Closing appends a copy of vertex 0. The raw list then has four entries, while the vertex
    // count stays 3 and the copy supplies the end of the third segment.
    line->SetClosed(true);
    ASSERT_EQ(line->GetPoints().Size(), 4u);
    EXPECT_EQ(line->GetPoint(3), V3f(0, 0, 0));
    EXPECT_EQ(line->GetNumPoints(), 3);
    EXPECT_EQ(line->GetNumSegments(), 3);
    line->SetPoint(0, V3f(-1, 0, 0));
    EXPECT_EQ(line->GetPoint(3), V3f(-1, 0, 0));
    line->SetClosed(false);
    EXPECT_EQ(line->GetPoints().Size(), 3u);
    // With the copy removed, moving vertex 0 must not touch the last entry, which is a real vertex
    // again.
    line->SetPoint(0, V3f(-2, 0, 0));
    EXPECT_EQ(line->GetPoint(2), V3f(1, 1, 0));

    util::ref_ptr<CDxfLine> almost(new CDxfLine);
    util::PodVector<V3f> pts;
    // The last point is 0.0005 from the first, near enough to count as the closing copy. The first
    // vertex then takes over the last point's position, so both ends agree exactly.
    for (V3f p : {V3f(0, 0, 0), V3f(5, 0, 0), V3f(5, 5, 0), V3f(0.0005f, 0, 0)}) pts.PushBack(p);
    almost->SetPoints(pts);
    EXPECT_TRUE(almost->IsClosed());
    EXPECT_EQ(almost->GetPoint(0), V3f(0.0005f, 0, 0));
    EXPECT_EQ(almost->GetNumPoints(), 3);

    // Two points this close are left open, because closing them would leave a single vertex and
    // its copy.
    auto two = Planar({{0, 0}, {0.0005f, 0}});
    two->CheckClosed();
    EXPECT_FALSE(two->IsClosed());
}

TEST(DxfLine, BulgeListAndConversions)
{
    auto line = Planar({{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {9, 0}, {10, 0}});
    // The list reaches only as far as the last arc: setting index 3 fills 0 to 2 with zeros. A
    // bulge of 1e-7 counts as straight and does not lengthen it.
    line->SetBulge(3, 0.5f);
    EXPECT_EQ(std::vector<float>(line->GetBulges().begin(), line->GetBulges().end()),
              (std::vector<float>{0, 0, 0, 0.5f}));
    line->SetBulge(5, 1e-7f);
    EXPECT_EQ(line->GetBulges().Size(), 4u);

    // Segment 0 has chord 2: half chord h = 1.
    EXPECT_FLOAT_EQ(line->ToRadius(0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(line->ToRadius(0, -1.0f), -1.0f);
    EXPECT_EQ(line->ToRadius(6, 1.0f), 0.0f); // no following vertex
    EXPECT_EQ(line->ToRadius(0, 1e-7f), 0.0f);
    EXPECT_FLOAT_EQ(line->ToBulge(0, 1.0f, true), 1.0f);
    // A circle of radius 0.5 cannot span a chord of 2, so there is no arc and the answer is 0.
    EXPECT_EQ(line->ToBulge(0, 0.5f, true), 0.0f);
    const double alpha = std::asin(0.5);
    EXPECT_NEAR(line->ToBulge(0, -2.0f, true), -std::tan(alpha / 2), 1e-6);
    EXPECT_NEAR(line->ToBulge(0, 2.0f, true), std::tan(alpha / 2), 1e-6);
    // Two arcs of one radius fit a chord, and the last argument picks the short one or the long
    // one. For radius 2 and half chord 1, α is 30°: the short arc has tan 15° = 0.268, the long
    // one 1 / 0.268 = 3.73 with the sign reversed, since it goes round the other way.
    EXPECT_NEAR(line->ToBulge(0, 2.0f, false), -1.0 / std::tan(alpha / 2), 1e-5); // about -3.73
    EXPECT_NEAR(line->ToBulge(0, 2.0f, false), -3.7320508, 1e-5);

    // Three points on the upper half of the circle about (1, 0) through both
    // vertices: a clockwise half circle.
    EXPECT_TRUE(line->SetArc3P(0, Tensa::Vector2d(1, 1)));
    EXPECT_NEAR(line->GetBulge(0), -1.0f, 1e-6);
    // (3, 0) lies on the straight line between (2, 0) and (4, 0), and no circle passes through
    // three such points.
    EXPECT_FALSE(line->SetArc3P(1, Tensa::Vector2d(3, 0)));
}

TEST(DxfLine, InsertionsTakeTheElevationOfPlanarLines)
{
    auto planar = Planar({{0, 0}, {1, 0}}, false, 3);
    // A planar line has a single elevation, so the z of 7 gives way to 3. The 3D polyline below
    // keeps it.
    planar->InsertPoint(0, V3f(2, 2, 7), 0);
    EXPECT_EQ(planar->GetPoint(0), V3f(2, 2, 3));
    V3f pts3[2] = {V3f(0, 0, 0), V3f(1, 0, 0)};
    util::ref_ptr<CDxfLine> poly3(new CDxfLine(pts3, 2, false));
    poly3->InsertPoint(0, V3f(2, 2, 7), 0);
    EXPECT_EQ(poly3->GetPoint(0), V3f(2, 2, 7));

    // A bulge inserted past the list grows it with zeros first.
    planar->InsertPoint(2, V3f(5, 0, 0), 0.25f);
    EXPECT_EQ(std::vector<float>(planar->GetBulges().begin(), planar->GetBulges().end()),
              (std::vector<float>{0, 0, 0.25f, 0}));

    // Closed: inserting at 0 moves the closing copy along.
    auto closed = Planar({{0, 0}, {1, 0}, {1, 1}}, true);
    closed->InsertPoint(0, V3f(-1, -1, 0), 0);
    EXPECT_EQ(closed->GetPoints().Back(), V3f(-1, -1, 0));
    closed->RemovePoint(0);
    EXPECT_EQ(closed->GetPoints().Back(), V3f(0, 0, 0));
    EXPECT_EQ(closed->GetNumPoints(), 3);
}

TEST(DxfLine, WidthRecordsStayWithTheirVertices)
{
    auto line = Planar({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    line->SetLeftStartWidth(0, 0.1f);
    line->SetLeftStartWidth(1, 0.2f);
    line->SetLeftStartWidth(2, 0.3f);
    const auto lefts = [&] {
        std::vector<float> v;
        for (const auto& w : line->GetVertexWidths()) v.push_back(w.leftStart);
        return v;
    };
    // The record list goes from 0.1, 0.2, 0.3 to 0.1, 0.2, 0.2, 0.3: the new vertex copies the
    // record of the piece it splits, so both halves keep their width.
    line->InsertPoint(2, V3f(1.5f, 0, 0), 0); // splits the piece that starts at vertex 1
    EXPECT_EQ(lefts(), (std::vector<float>{0.1f, 0.2f, 0.2f, 0.3f}));
    // Nothing comes before index 0, so the new first vertex copies the record of the old first
    // one.
    line->InsertPoint(0, V3f(-1, 0, 0), 0);
    EXPECT_EQ(lefts(), (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f}));
    line->RemovePoint(3);
    EXPECT_EQ(lefts(), (std::vector<float>{0.1f, 0.1f, 0.2f, 0.3f}));
    line->RemovePoint(4); // beyond the records: they stay
    EXPECT_EQ(lefts().size(), 4u);
    // Clearing the points leaves the width records alone, so points added later meet the old
    // widths.
    line->RemoveAllPoints();
    EXPECT_EQ(lefts().size(), 4u);

    // Opening a closed square turns the records as it turns the bulges.
    auto square = Planar({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    const float widths[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (size_t i = 0; i < 4; ++i) square->SetRightEndWidth(i, widths[i]);
    square->SetBulge(2, 0.3f);
    // The cut adds its point at both ends, which makes five pieces of four sides. Both lists are
    // turned to start at the cut, and the cut side's record appears twice.
    square->MakeOpenAtParam(1, 0.5);
    std::vector<float> rights, bulges;
    for (const auto& w : square->GetVertexWidths()) rights.push_back(w.rightEnd);
    for (size_t i = 0; i < 5; ++i) bulges.push_back(square->GetBulge(i));
    // Pieces from the cut: the rest of side 1, side 2, side 3, side 0, the
    // first half of side 1.
    EXPECT_EQ(rights, (std::vector<float>{0.2f, 0.3f, 0.4f, 0.1f, 0.2f}));
    EXPECT_EQ(bulges, (std::vector<float>{0, 0.3f, 0, 0, 0}));
}

TEST(DxfLine, WidthsAndBulgesMakeA3DPolylinePlanar)
{
    const V3f normal(1, 0, 0);
    const V3f a(1, 2, 3), b(4, 5, 6);
    // Built from two world points, the line starts as a 3D polyline and stores them unchanged,
    // whatever the normal is.
    util::ref_ptr<CDxfLine> line(new CDxfLine(a, b, normal, 0));
    EXPECT_TRUE(line->IsPolyline3D());
    RecordingListener l;
    line->Connect(CDxfLine::PropPolyline3D, &l, 0);
    // Widths need a plane, so setting one converts the line: the points are recomputed into the
    // axes of the normal and listeners hear of it once. World positions must not move.
    line->SetLeftWidth(0.5f);
    EXPECT_FALSE(line->IsPolyline3D());
    EXPECT_EQ(l.Ids(), (std::vector<int>{CDxfLine::PropPolyline3D}));
    ExpectNear(line->GetWorldPoint(0), 1, 2, 3);
    Tensa::Matrix3f arb;
    arb.ArbAxis(normal);
    // For the normal (1, 0, 0) the plane's axes are y, z and then x, so b = (4, 5, 6) is stored as
    // (5, 6, 4).
    const V3f obj = arb.TransposeTimes(b);
    ExpectNear(line->GetPoint(1), obj.x, obj.y, obj.z);

    util::ref_ptr<CDxfLine> bulged(new CDxfLine(a, b, V3f(0, 0, 1), 0));
    bulged->SetBulge(0, 0.5f);
    EXPECT_FALSE(bulged->IsPolyline3D());
    // With the z axis as normal the stored and world axes agree, and b stays as it is.
    EXPECT_EQ(bulged->GetPoint(1), b);
}

TEST(DxfLine, NormalChangesKeepWorldPositions)
{
    auto line = Planar({{1, 2}, {3, 5}}, false, 1);
    RecordingListener l;
    line->Connect(CDxfLine::PropNormal, &l, 0);
    // The normal is already the z axis, so nothing changes and no listener may be called.
    line->SetNormal(V3f(0, 0, 1));
    EXPECT_TRUE(l.heard.empty());
    const V3f w0 = line->GetWorldPoint(0), w1 = line->GetWorldPoint(1);
    V3f n(0.3f, -0.4f, 0.866f);
    n.Normalize();
    line->SetNormal(n);
    EXPECT_EQ(l.heard.size(), 1u);
    EXPECT_TRUE(line->HasNormal());
    ExpectNear(line->GetWorldPoint(0), w0.x, w0.y, w0.z);
    ExpectNear(line->GetWorldPoint(1), w1.x, w1.y, w1.z);
}

TEST(DxfLine, WidthQueries)
{
    auto zeros = Planar({{0, 0}, {1, 0}});
    // A width set back to 0 is still a width that was set. The record stays and the line counts as
    // having widths.
    zeros->SetLeftStartWidth(0, 1);
    zeros->SetLeftStartWidth(0, 0);
    EXPECT_TRUE(zeros->HasWidths()); // a record of four zeros
    auto defaults = Planar({{0, 0}, {1, 0}});
    defaults->SetDefStartWidth(2);
    defaults->SetDefEndWidth(4);
    EXPECT_FALSE(defaults->HasWidths());
    // Default widths span both sides, so each side gets half: 2 / 2 = 1 at the start and 4 / 2 = 2
    // at the end. They apply where nothing more specific is set and do not count as widths of
    // their own.
    EXPECT_EQ(defaults->GetLeftStartWidth(0), 1.0f);
    EXPECT_EQ(defaults->GetRightEndWidth(0), 2.0f);
    // A width for the whole right side beats the default there; the left side still falls back to
    // it.
    defaults->SetRightWidth(0.5f);
    EXPECT_TRUE(defaults->HasWidths());
    EXPECT_EQ(defaults->GetRightEndWidth(0), 0.5f);
    EXPECT_EQ(defaults->GetLeftEndWidth(0), 2.0f);

    auto unset = Planar({{0, 0}, {1, 0}});
    // -1 means not set. Once all four values of the record are unset it is dropped, unlike the
    // record of zeros above.
    unset->SetLeftStartWidth(0, -1);
    unset->SetRightStartWidth(0, -1);
    unset->SetLeftEndWidth(0, -1);
    unset->SetRightEndWidth(0, -1);
    EXPECT_FALSE(unset->HasWidths());
    EXPECT_TRUE(unset->GetVertexWidths().Empty());
}

TEST(DxfLineGeometry, ArcPointsTangentsAndCurves)
{
    auto line = Planar({{0, 0}, {2, 0}});
    line->SetBulge(0, 1);
    ExpectNear(line->GetPointAtParam(0, 0.5), 1, -1);
    // Bulge 1 is a counterclockwise half circle, which goes from (0, 0) to (2, 0) by way of (1,
    // -1) and so starts straight down. A negative bulge mirrors all this.
    ExpectNear(line->GetTangentAtParam(0, 0), 0, -1);
    ExpectNear(line->GetStartTangent(0), 0, -1);
    auto curve = line->GetSegment(0);
    ASSERT_TRUE(curve);
    // The curve's parameter is the angle about the centre (1, 0): the start lies at π, the end at
    // 2π and the lowest point at 1.5π.
    EXPECT_NEAR(curve->FirstParameter(), kPi, 1e-9);
    EXPECT_NEAR(curve->LastParameter(), 2 * kPi, 1e-9);
    gp::Pnt2d p;
    curve->D0(1.5 * kPi, p);
    EXPECT_NEAR(p.X(), 1, 1e-9);
    EXPECT_NEAR(p.Y(), -1, 1e-9);
    EXPECT_EQ(line->GetSegmentCount(), 1);

    line->SetBulge(0, -1);
    ExpectNear(line->GetPointAtParam(0, 0.5), 1, 1);
    ExpectNear(line->GetTangentAtParam(0, 0), 0, 1);

    auto straight = Planar({{0, 0}, {0, 0}, {3, 4}});
    // The first two vertices coincide, so the segment has no direction and the result is empty.
    // Callers must test it before use.
    EXPECT_FALSE(straight->GetSegment(0));
    auto seg = straight->GetSegment(1);
    ASSERT_TRUE(seg);
    // A straight segment runs by length, and 3-4-5 gives 5.
    EXPECT_NEAR(seg->LastParameter(), 5, 1e-9);
    auto seg3 = straight->GetSegment3D(1);
    ASSERT_TRUE(seg3);
    gp::Pnt q;
    seg3->D0(5, q);
    EXPECT_NEAR(q.X(), 3, 1e-6);
    EXPECT_NEAR(q.Y(), 4, 1e-6);
}

TEST(DxfLineGeometry, ParameterOfAPoint)
{
    auto line = Planar({{0, 0}, {2, 0}});
    double t = -1;
    EXPECT_EQ(line->GetParamAtPoint(V3f(1, 3, 0), t), 0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // The foot of (5, 0) lies beyond the end of the segment, which is reported as -1 and not moved
    // back to the end.
    EXPECT_EQ(line->GetParamAtPoint(V3f(5, 0, 0), t), -1);
    EXPECT_EQ(line->GetNearestVertex(V3f(1.5f, 7, 0)), 1);

    auto arc = Planar({{0, 0}, {2, 0}});
    arc->SetBulge(0, 1);
    // On an arc the direction from the centre counts, not the distance: (1, -3) lies straight
    // below the centre (1, 0), halfway along.
    EXPECT_EQ(arc->GetParamAtPoint(V3f(1, -3, 0), t), 0);
    EXPECT_NEAR(t, 0.5, 1e-9);

    // A plane standing upright cannot take a point from above.
    auto upright = Planar({{0, 0}, {2, 0}});
    upright->SetNormal(V3f(1, 0, 0));
    EXPECT_EQ(upright->GetParamAtPoint(V3f(0, 1, 0), t), -1);
    EXPECT_EQ(upright->GetNearestVertex(V3f(0, 1, 0)), -1);
}

TEST(DxfLineGeometry, TrimAndOpen)
{
    auto cut = Planar({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // The last argument chooses the part to keep: false the one before the cut, true the one after
    // it.
    EXPECT_TRUE(cut->Trim(1, 0.5, false));
    EXPECT_EQ(Points(*cut), (std::vector<V3f>{V3f(0, 0, 0), V3f(1, 0, 0), V3f(1.5f, 0, 0)}));
    auto keep = Planar({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    EXPECT_TRUE(keep->Trim(1, 0.5, true));
    EXPECT_EQ(Points(*keep), (std::vector<V3f>{V3f(1.5f, 0, 0), V3f(2, 0, 0), V3f(3, 0, 0)}));

    auto square = Planar({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    square->MakeOpenAtParam(1, 0.5);
    EXPECT_FALSE(square->IsClosed());
    EXPECT_EQ(Points(*square), (std::vector<V3f>{V3f(1, 0.5f, 0), V3f(1, 1, 0), V3f(0, 1, 0), V3f(0, 0, 0),
                                                 V3f(1, 0, 0), V3f(1, 0.5f, 0)}));

    auto closed = Planar({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    // A false result does not mean that nothing happened: the closed line has been opened.
    EXPECT_FALSE(closed->Trim(1, 0.5, false));
    EXPECT_FALSE(closed->IsClosed());

    // Splitting an arc keeps both halves on its circle.
    auto arc = Planar({{0, 0}, {2, 0}});
    arc->SetBulge(0, 1);
    arc->AddPointAtParam(0, 0.5);
    ExpectNear(arc->GetPoint(1), 1, -1);
    // A half circle has bulge tan(π/4) = 1. Each half covers 90°, a quarter of which is π/8.
    EXPECT_NEAR(arc->GetBulge(0), std::tan(kPi / 8), 1e-6);
    EXPECT_NEAR(arc->GetBulge(1), std::tan(kPi / 8), 1e-6);
}

TEST(DxfLineGeometry, Transforms)
{
    auto line = Planar({{0, 0}, {2, 0}, {2, 2}});
    line->SetBulge(0, 0.5f);
    line->SetBulge(1, -0.2f);
    line->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(1, 0, 0)));
    // Mirroring reverses the sense of rotation, so the bulges change sign along with the
    // coordinates.
    EXPECT_FLOAT_EQ(line->GetBulge(0), -0.5f);
    EXPECT_FLOAT_EQ(line->GetBulge(1), 0.2f);
    ExpectNear(line->GetPoint(2), 2, -2);

    auto tilted = Planar({{0, 0}, {1, 0}});
    tilted->SetNormal(V3f(0, 1, 0));
    const V3f before = tilted->GetWorldPoint(1);
    // Moves and rotations are given in world coordinates. The line has to bring them into its own
    // plane, and a rotation also turns its normal, here from y to -x.
    tilted->Translate(V3f(0, 0, 5));
    ExpectNear(tilted->GetWorldPoint(1), before.x, before.y, before.z + 5);
    tilted->Rotate_(kPi / 2, V2f(0, 0));
    ExpectNear(tilted->GetNormal(), -1, 0, 0);
    const V3f w = tilted->GetWorldPoint(1);
    ExpectNear(w, -before.y, before.x, before.z + 5);

    // Plane axes of 3D polylines.
    V3f bent[3] = {V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 1, 0.001f)};
    util::ref_ptr<CDxfLine> poly(new CDxfLine(bent, 3, false));
    gp::Ax1 axis;
    // Three points lie in some plane in any case, so the refusal is about height: 0.001 is too far
    // from the others, 0.00005 is within tolerance.
    EXPECT_FALSE(poly->GetPlaneAxis(axis));
    poly->SetPoint(2, V3f(0, 1, 0.00005f));
    EXPECT_TRUE(poly->GetPlaneAxis(axis));
}

TEST(DxfLineSpline, FastQuadratic)
{
    auto line = Planar({{0, 0}, {2, 0}, {2, 2}});
    line->SetSplineMode(1);
    // Switching the mode on computes nothing. Until UpdateSegments runs, the count is that of the
    // straight sides.
    EXPECT_EQ(line->GetSegmentCount(), 2); // nothing computed yet
    line->UpdateSegments(nullptr);
    const auto& c = line->GetCurvePoints();
    // The curve runs from the first vertex straight to the middle of side 0, then along the
    // parabola in 105 steps, and straight on to the last vertex: 1 + 106 + 1 points.
    ASSERT_EQ(c.Size(), 108u);
    EXPECT_EQ(c[0], V3f(0, 0, 0));
    EXPECT_EQ(c[1], V3f(1, 0, 0));
    EXPECT_EQ(c[107], V3f(2, 2, 0));
    EXPECT_EQ(line->GetSegmentCount(), 107);
    // With s = 105 steps the parabola's middle (a = 1/2) at (1.75, 0.25)
    // lies between samples 53 and 54 (a = 52/105 and 53/105), on their chord
    // within the curve's flatness there.
    const V3f mid = (c[53] + c[54]) * 0.5f;
    ExpectNear(mid, 1.75f, 0.25f, 0, 1e-4f);
    EXPECT_TRUE(line->GetStyle() & CDxfLine::StyleSplineFit);

    auto square = Planar({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    square->SetSplineMode(1);
    square->UpdateSegments(nullptr);
    const auto& q = square->GetCurvePoints();
    // A closed line has no end vertices to reach, so the curve begins and ends at the middle of
    // the first side.
    EXPECT_EQ(q[0], V3f(1, 0, 0));
    EXPECT_EQ(q.Back(), q[0]);
    EXPECT_EQ(q.Size(), 4u * 43 - 3); // four windows of 43, joints shared
}

TEST(DxfLineSpline, UniformCurves)
{
    auto square = Planar({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    square->SetSplineMode(3);
    NurbCurve curve;
    ASSERT_TRUE(square->MakeSplineCurve(curve));
    // A closed cubic repeats the first three of its four vertices so that the ends join smoothly,
    // which makes 7 control points and 7 + 3 + 1 = 11 knots, from -3 to 7.
    EXPECT_EQ(curve.GetNumControlPoints(), 7);
    ASSERT_EQ(curve.GetNumKnots(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_DOUBLE_EQ(curve.GetKnot(i), i - 3);
    EXPECT_EQ(curve.GetControlPoint(6).x, 1.0); // vertex 2 repeated
    EXPECT_EQ(curve.GetControlPoint(6).y, 1.0);

    auto three = Planar({{0, 0}, {1, 1}, {2, 0}}, false, 5);
    // A cubic needs four control points. With three, the curve points are simply the vertices.
    three->SetSplineMode(3);
    three->UpdateSegments(nullptr);
    EXPECT_EQ(std::vector<V3f>(three->GetCurvePoints().begin(), three->GetCurvePoints().end()), Points(*three));

    three->SetSplineMode(2);
    three->UpdateSegments(nullptr);
    const auto& c = three->GetCurvePoints();
    ASSERT_GT(c.Size(), 10u);
    EXPECT_EQ(c[0], V3f(0, 0, 5));
    ExpectNear(c.Back(), 2, 0, 5);
    for (const V3f& p : c) EXPECT_EQ(p.z, 5.0f);
    // The clamped quadratic over three points peaks at half the middle one.
    float top = 0;
    for (const V3f& p : c) top = std::max(top, p.y);
    // At the middle the quadratic weights are 1/4, 1/2 and 1/4, and only the middle vertex has a
    // height, so the top is 1/2.
    EXPECT_NEAR(top, 0.5f, 1e-4f);

    three->SetSplineMode(1);
    three->UpdateSegments(nullptr);
    for (const V3f& p : three->GetCurvePoints()) EXPECT_EQ(p.z, 5.0f);

    // The curve hides the bulges only while it is on.
    auto bulged = Planar({{0, 0}, {2, 0}, {2, 2}});
    bulged->SetBulge(0, 1);
    bulged->SetSplineMode(1);
    bulged->UpdateSegments(nullptr);
    // The bulge is still stored and comes back with mode 0; HasBulges reports what the line
    // currently shows.
    EXPECT_FALSE(bulged->HasBulges());
    bulged->SetSplineMode(0);
    EXPECT_TRUE(bulged->HasBulges());
    ExpectNear(bulged->GetPointAtParam(0, 0.5), 1, -1);

    auto two = Planar({{0, 0}, {1, 1}});
    // A quadratic needs three points, so a line of two stays a single straight segment.
    two->SetSplineMode(2);
    two->UpdateSegments(nullptr);
    EXPECT_EQ(two->GetSegmentCount(), 1);
}
