/*
 * Evaluates splines as geometry and checks positions, derivatives, snaps, single segments, bounds,
 * nearest-point queries and transforms. Two coordinate systems run through the cases: a planar
 * spline keeps its points in the frame of its normal, with the elevation as z, while the World
 * methods answer in drawing coordinates. InPlaneXIs2 builds a curve for which the two differ. The
 * last case puts such questions to a curve without control points, which must refuse them or
 * answer with nothing.
 */
#include "tests/zeichna/entities/SplineTestSupport.h"

#include "platform/tensa/Geom/Curve.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zeichna;
using namespace spline_test;
using symbol_test::RecordingListener;

namespace {

// Lets points from the Geom curves be compared with the V3d values of the spline.
V3d ToV3d(const gp::Pnt& p)
{
    return V3d(p.X(), p.Y(), p.Z());
}

// A cubic through (2, y, z) points: a curve in the plane x = 2.
util::ref_ptr<DxfSpline> InPlaneXIs2(bool planar)
{
    const E3POINT points[5] = {{2, 0, 0}, {2, 1, 2}, {2, 3, 2}, {2, 4, 0}, {2, 6, 1}};
    // Five control points at degree 3 need 5 + 3 + 1 = 9 knots, which leaves one inside, at 0.5.
    const double knots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    util::ref_ptr<DxfSpline> s(new DxfSpline(points, 5, sizeof(E3POINT), knots, 3));
    // The normal goes first, because SetPlanar converts the points to the frame of the normal it
    // finds. By the DXF arbitrary axis rule, (1, 0, 0) makes the plane's x the world y and its y
    // the world z, so world (2, 1, 2) is stored as (1, 2, 2).
    s->SetNormal(V3d(1, 0, 0));
    s->SetPlanar(planar);
    return s;
}

} // namespace

TEST(DxfSplineGeometry, PlanarSplinesStandAtTheirElevation)
{
    const E3POINT points[3] = {{0, 0, 5}, {1, 2, 5}, {3, 0, 5}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    util::ref_ptr<DxfSpline> s(new DxfSpline(points, 3, sizeof(E3POINT), knots, 2));
    s->SetPlanar(true);
    EXPECT_EQ(s->GetElevation(), 5.0);
    // Compared exactly: blending three values of 5 with rounded basis values could miss 5.0 by the
    // last bit, and a planar curve must not leave its elevation.
    EXPECT_EQ(s->GetPointAtParam(0.3).z, 5.0);
    V3d d[3];
    s->GetDerivsAtParam(0.5, 2, d);
    EXPECT_EQ(d[0].z, 5.0);
    // The elevation is constant, so it belongs to the position alone and has to vanish from the
    // derivatives.
    EXPECT_EQ(d[1].z, 0.0);
    EXPECT_EQ(d[2].z, 0.0);
    // (1 - u)² P0 + 2u(1 - u) P1 + u² P2 at 0.5, and its derivatives.
    EXPECT_NEAR(d[0].x, 0.25 * 0 + 0.5 * 1 + 0.25 * 3, 1e-12);
    EXPECT_NEAR(d[0].y, 1.0, 1e-12);
    EXPECT_EQ(s->GetPointAtParam(0.5), V3d(1.25, 1.0, 5.0));
    // The second derivative of a quadratic is 2 (P0 - 2 P1 + P2), here 2 in x.
    EXPECT_NEAR(d[2].x, 2 * (0 - 2 * 1 + 3), 1e-12);
    const util::ref_ptr<Geom::Curve> segment = s->GetSegment3D(0);
    ASSERT_TRUE(segment);
    // The segment carries the elevation as well, but only to within rounding.
    EXPECT_NEAR(segment->Value(0.3).Z(), 5.0, 1e-12);
}

TEST(DxfSplineGeometry, PlaneFrameOfANormalAlongX)
{
    auto s = InPlaneXIs2(true);
    // m takes plane coordinates to the world. It is a rotation without an offset, since the
    // distance from the origin is already in the plane's z; that is why points and tangents share
    // it.
    Tensa::Matrix3d m;
    m.ArbAxis(V3d(1, 0, 0));
    for (double u : {0.0, 0.2, 0.7, 1.0}) {
        EXPECT_LT(Distance(s->GetWorldPointAtParam(u), m * s->GetPointAtParam(u)), 1e-12);
        EXPECT_LT(Distance(s->GetWorldTangentAtParam(u), m * s->GetTangentAtParam(u)), 1e-12);
        EXPECT_NEAR(s->GetWorldPointAtParam(u).x, 2.0, 1e-12);
    }
    util::PodVector<V3f> snaps;
    s->GetSnaps(Entity::SnapEndPoint, snaps);
    ASSERT_EQ(snaps.Size(), 2u);
    // Snaps are floats, hence the wider bound than for the double results above.
    EXPECT_LT(Distance(V3d(snaps[0]), s->GetWorldPointAtParam(0)), 1e-6);
    EXPECT_LT(Distance(V3d(snaps[1]), s->GetWorldPointAtParam(1)), 1e-6);
    EXPECT_LT(Distance(V3d(snaps[1]), V3d(2, 6, 1)), 1e-6);
    // A vertical plane has no height to give a point picked in plan.
    double u = -1;
    EXPECT_EQ(s->GetParamAtPoint(V3f(2, 3, 0), &u), -1);
    EXPECT_EQ(s->GetNearestFitPoint(V3f(2, 3, 0)), -1);
    gp::Ax1 axis;
    ASSERT_TRUE(s->GetPlaneAxis(axis));
    // The axis stands on the plane, so its location has x = 2, and it points along the normal.
    EXPECT_NEAR(axis.Location().X(), 2.0, 1e-12);
    EXPECT_NEAR(axis.Direction().X(), 1.0, 1e-12);
}

TEST(DxfSplineGeometry, ParameterAndNearestPointQueries)
{
    auto s = Fit({V3f(0, 0, 0), V3f(2, 3, 0), V3f(5, 3, 0), V3f(7, 0, 0), V3f(9, 1, 0)});
    for (double expected : {0.05, 0.37, 0.81}) {
        SCOPED_TRACE(expected);
        // Narrowing to float moves the point slightly off the curve, so the parameter found can
        // only be near the expected one.
        const V3f p(s->GetPointAtParam(expected));
        double u = -1;
        const int span = s->GetParamAtPoint(p, &u);
        EXPECT_NEAR(u, expected, 1e-3);
        // Counts up to the span that holds u: the last index whose knot is not above u, from the
        // degree to the last control point. The upper limit keeps u = 1 in the last span. It
        // searches with the u found, not the expected one, so both indices speak of the same
        // parameter.
        int bySearch = s->GetDegree();
        while (bySearch + 1 < s->GetNumControlPoints() && s->GetKnots()[size_t(bySearch) + 1] <= u) ++bySearch;
        EXPECT_EQ(span, bySearch);
        // The parameter is optional; a null pointer still gets the span.
        EXPECT_EQ(s->GetParamAtPoint(p, nullptr), span);
    }
    // Point 2 is (5, 3, 0). The height of 7 adds the same to the distance from each fit point, as
    // they all have z = 0, so it cannot change the choice.
    EXPECT_EQ(s->GetNearestFitPoint(V3f(4.9f, 3.2f, 7)), 2);

    const E2POINT pair[2] = {{0, 0}, {2, 0}};
    const double knots[4] = {0, 0, 1, 1};
    util::ref_ptr<DxfSpline> line(new DxfSpline(pair, 2, sizeof(E2POINT), knots, 1));
    // Midway between the two points the distances tie, and the lower index wins.
    EXPECT_EQ(line->GetNearestControlPoint(V3f(1, 0, 0)), 0);
    // The squared distances are 1.5² + 1 = 3.25 and 0.5² + 1 = 1.25.
    EXPECT_EQ(line->GetNearestControlPoint(V3f(1.5f, 1, 0)), 1);
}

TEST(DxfSplineGeometry, SegmentsLeaveTheWeightsOut)
{
    const double h = std::sqrt(0.5);
    // With the middle weight √0.5 this quadratic is an exact quarter of the unit circle, so its
    // midpoint has length 1. Without the weights the midpoint is (0.75, 0.75), about 1.06 from the
    // origin.
    const R3POINT quarter[3] = {{1, 0, 0, 1}, {1, 1, 0, h}, {0, 1, 0, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    util::ref_ptr<DxfSpline> s(new DxfSpline(quarter, 3, sizeof(R3POINT), knots, 2));
    EXPECT_NEAR(s->GetPointAtParam(0.5).Length(), 1.0, 1e-12);
    const util::ref_ptr<Geom::Curve> segment = s->GetSegment3D(0);
    ASSERT_TRUE(segment);
    // The plain quadratic on the same points: (P0 + 2 P1 + P2) / 4.
    EXPECT_LT(Distance(ToV3d(segment->Value(0.5)), V3d(0.75, 0.75, 0)), 1e-12);
    const util::ref_ptr<Geom2d::Curve> plan = s->GetSegment(0);
    ASSERT_TRUE(plan);
    EXPECT_NEAR(plan->Value(0.5).X(), 0.75, 1e-12);
}

TEST(DxfSplineGeometry, BoundsEncloseTheControlPolygon)
{
    const E3POINT points[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    util::ref_ptr<DxfSpline> s(new DxfSpline(points, 4, sizeof(E3POINT), knots, 3));
    const Tensa::AxisAlignedBox3f& box = s->GetBounds();
    // The box is that of the control points, not of the curve: the curve itself rises only to y =
    // 1.5.
    EXPECT_EQ(box.maximum, V3f(4, 2, 1));
    EXPECT_EQ(box.minimum, V3f(0, 0, 0));
    s->SetControlPoint(1, V3d(1, 5, 0));
    // Moving a control point has to make the box already computed stale, or the old maximum of 2
    // would come back.
    EXPECT_EQ(s->GetBounds().maximum.y, 5.0f);
}

TEST(DxfSplineGeometry, TranslateMovesFitAndControlPoints)
{
    auto s = Fit({V3f(0, 0, 0), V3f(2, 3, 0), V3f(5, 3, 0), V3f(7, 0, 0)});
    const V3d before = s->GetControlPoint(1);
    RecordingListener heard;
    ListenToSplineProperties(*s, heard);
    s->Translate(V3f(1, 2, 3));
    // Both point lists are announced, once each and in this order.
    EXPECT_EQ(heard.Ids(), (std::vector<int>{DxfSpline::PropFitPoints, DxfSpline::PropControlPoints}));
    EXPECT_EQ(s->GetFitPoint(1), V3d(3, 5, 3));
    // The base point follows the first fit point, which was at the origin.
    EXPECT_EQ(s->GetBasePoint(), V3d(1, 2, 3));
    EXPECT_LT(Distance(s->GetControlPoint(1), before + V3d(1, 2, 3)), 1e-12);
}

TEST(DxfSplineGeometry, TransformsTurnTheNormalOnlyWhenTheyRotateOrScale)
{
    Tensa::AffineTransformation3d shift;
    shift.translation = V3d(0, 0, 4);
    auto moved = InPlaneXIs2(true);
    RecordingListener heard;
    ListenToSplineProperties(*moved, heard);
    moved->Transform3D(shift, Entity::TransformTranslates);
    // Compared exactly: a pure translation must not pass the normal through any arithmetic.
    EXPECT_EQ(moved->GetNormal(), V3d(1, 0, 0));
    // Listeners hear of all five properties, although this spline has no fit points and its normal
    // stays the same.
    EXPECT_EQ(heard.Ids(),
              (std::vector<int>{DxfSpline::PropFitPoints, DxfSpline::PropControlPoints, DxfSpline::PropStartTangent,
                                DxfSpline::PropEndTangent, DxfSpline::PropNormal}));
    // World (2, 1, 2) plus the shift of 4 in z.
    EXPECT_LT(Distance(moved->GetWorldControlPoint(1), V3d(2, 1, 6)), 1e-12);

    // A mirror in the plane x = 1 takes the plane x = 2 to x = 0 and turns its normal.
    Tensa::AffineTransformation3d mirror;
    // Together with the translation this maps x to 2 - x, so 2 goes to 0.
    mirror.matrix = Tensa::Matrix3d(-1, 0, 0, 0, 1, 0, 0, 0, 1);
    mirror.translation = V3d(2, 0, 0);
    auto s = InPlaneXIs2(true);
    s->Transform3D(mirror, Entity::TransformRotates | Entity::TransformReflects);
    EXPECT_LT(Distance(s->GetNormal(), V3d(-1, 0, 0)), 1e-12);
    EXPECT_LT(Distance(s->GetWorldControlPoint(2), V3d(0, 3, 2)), 1e-12);
    EXPECT_NEAR(s->GetWorldPointAtParam(0.4).x, 0.0, 1e-12);
}

TEST(DxfSplineGeometry, ACurveWithoutControlPointsIsNeverEvaluated)
{
    util::ref_ptr<DxfSpline> s(new DxfSpline);
    // Planar, so that the paths through the plane's elevation are taken without a point to read it
    // from.
    s->SetPlanar(true);
    EXPECT_FALSE(s->GetSegment(0));
    EXPECT_FALSE(s->GetSegment3D(0));
    util::PodVector<V3f> snaps;
    s->GetSnaps(Entity::SnapEndPoint, snaps);
    s->GetSnaps(Entity::SnapMidPoint, snaps);
    EXPECT_TRUE(snaps.Empty());
    double u = 0;
    EXPECT_EQ(s->GetParamAtPoint(V3f(0, 0, 0), &u), -1);
    gp::Ax1 axis;
    EXPECT_FALSE(s->GetPlaneAxis(axis));
    EXPECT_TRUE(s->GetBounds().IsEmpty());
    RecordingDrawContext dc;
    // The mapping is complete, 10 by 10 units on 100 by 100 pixels, so the missing curve is what
    // keeps the list of calls empty.
    dc.SetMapping(fRect(0, 10, 10, 0), RECT{0, 0, 100, 100}, 0);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    s->Draw2D(dc, ctx, TravState());
    EXPECT_TRUE(dc.calls.empty());
    EXPECT_FALSE(s->Pick(dc, ctx, TravState()));
}
