/*
 * Checks arc geometry against values worked out by hand. The cases build small arcs, change them
 * by setters, transforms or trimming, and compare points, bounds, curve parameters and listener
 * ids with the expected numbers. Points come in two forms, object coordinates in the arc's own
 * plane and world coordinates, and the cases with a tilted normal keep the two apart. Parameters
 * run from 0 at the start angle to 1 at the end angle, counter-clockwise and across angle 0 where
 * needed.
 */
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/Geom2d/Curve.h"
#include "zeichna/entities/DxfArc.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zeichna;
using symbol_test::RecordingListener;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes the radius and the angles, in radians, ahead of centre and normal, while the constructor
// wants the centre first. The ref_ptr owns the arc, so a temporary such as Arc(1, 1, 1)-> lives to
// the end of its expression.
util::ref_ptr<CDxfArc> Arc(float r, double start, double end, V3f centre = V3f(0, 0, 0), V3f normal = V3f(0, 0, 1))
{
    return util::ref_ptr<CDxfArc>(new CDxfArc(centre, r, start, end, normal, 0));
}

void ExpectNear(const V3f& p, double x, double y, double z = 0, double eps = 1e-5)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

// An id missing from this list is not heard, so the sequences compared later say nothing about
// other ids.
void Listen(CDxfArc& arc, RecordingListener& l)
{
    for (int id : {2004, 2008, 2010, 2011, 2300, 2301, 2302, 2303, 2304, 2305}) arc.Connect(id, &l, 0);
}

Tensa::AffineTransformation3d Scaling(double sx, double sy, double sz)
{
    Tensa::AffineTransformation3d t;
    t.SetScaling(sx, sy, sz, V3d(0, 0, 0));
    return t;
}

} // namespace

TEST(DxfArc, DefaultsAndSetters)
{
    util::ref_ptr<CDxfArc> arc(new CDxfArc);
    EXPECT_EQ(arc->GetTotalAngle(), 0.0);
    EXPECT_EQ(arc->GetArcLength(), 0.0);
    ExpectNear(arc->GetStartPoint(), 1, 0);
    ExpectNear(arc->GetEndPoint(), 1, 0);
    EXPECT_EQ(arc->GetDimTextHeight(), 0.6f);
    EXPECT_EQ(arc->GetDimArrowLength(), 0.01f);

    RecordingListener l;
    Listen(*arc, l);
    arc->SetRadius(1);
    arc->SetCenter(V3f(0, 0, 0));
    arc->SetStartAngle(2 * kPi); // the same angle after adjustment
    EXPECT_TRUE(l.heard.empty());

    arc->SetLeftWidth(0.5f);
    ASSERT_NE(arc->GetWidthSegment(), nullptr);
    // Computes the bounds first, so that the AreBoundsValid check below shows SetRadius discarding
    // them and not merely bounds that were still to be computed.
    arc->GetBounds();
    arc->SetRadius(2);
    EXPECT_EQ(arc->GetWidthSegment()->radius, 2.0);
    EXPECT_FALSE(arc->AreBoundsValid());
    arc->SetStartAngle(-kPi / 2);
    EXPECT_NEAR(arc->GetStartAngle(), 1.5 * kPi, 1e-12);
    arc->SetEndAngle(kPi);
    arc->SetThickness(3);
    arc->SetDimTextHeight(1);
    arc->SetDimArrowLength(0.02f);
    // One id per effective setter call, in call order: 2010 for the left width, 2303 radius, 2304
    // start angle, 2305 end angle, 2301 thickness, then 2004 and 2008 for the two dimension
    // values.
    EXPECT_EQ(l.Ids(), (std::vector<int>{2010, 2303, 2304, 2305, 2301, 2004, 2008}));
    EXPECT_NEAR(arc->GetTotalAngle(), 1.5 * kPi, 1e-12);

    // An axis-parallel ellipse that the centre takes along; the radius stays.
    auto three = Arc(3, 0, 1);
    three->SetEllipseRadius(2, 1);
    ASSERT_TRUE(three->IsEllipse());
    EXPECT_EQ(three->GetRadius(), 3.0f);
    EXPECT_EQ(three->GetEllipse()->axis[0], Tensa::Vector2f(1, 0));
    EXPECT_EQ(three->GetEllipse()->radius[1], 1.0f);
    three->SetCenter(V3f(5, 6, 7));
    EXPECT_EQ(three->GetEllipse()->center, Tensa::Vector2f(5, 6));
    // x is 5 + 2 = 7, from the first ellipse radius; the radius field of 3 would give 8. z comes
    // from the arc's centre.
    ExpectNear(three->GetPointAtParam(0), 7, 6, 7);

    // Copies own their ellipse.
    util::ref_ptr<CDxfArc> copy(new CDxfArc(*three));
    three->SetEllipse(nullptr);
    ASSERT_TRUE(copy->IsEllipse());
    *copy = *three;
    EXPECT_FALSE(copy->IsEllipse());
}

TEST(DxfArc, PointsBoundsAndParameters)
{
    auto quarter = Arc(2, 0, kPi / 2);
    ExpectNear(quarter->GetWorldAxisPoint(), 2, 0);
    ExpectNear(quarter->GetPointAtParam(0.5), std::sqrt(2.0), std::sqrt(2.0));
    ExpectNear(quarter->GetStartTangent(), 0, 2);
    const auto& box = quarter->GetBounds();
    ExpectNear(box.minimum, 0, 0);
    ExpectNear(box.maximum, 2, 2);

    // Across angle 0: the point at 2π widens the box, and (r, 0) is halfway.
    auto across = Arc(1, 7 * kPi / 4, kPi / 4, V3f(0, 0, 3));
    // The sweep runs from 315° through 360° to 45°, and both end points have x = 0.707, so a box
    // built from the end points alone would stop short of 1.
    EXPECT_NEAR(across->GetBounds().maximum.x, 1.0, 1e-6);
    double p = -1;
    ASSERT_EQ(across->GetParamAtPoint(V3f(1, 0, 3), p), 0);
    EXPECT_NEAR(p, 0.5, 1e-9);

    // No distance is tested, only the angle.
    auto unit = Arc(1, 0, kPi / 2);
    // The marker -7 shows that a refused point leaves the output as it was; (-1, 0) lies at 180°,
    // outside the sweep of 0° to 90°.
    p = -7;
    EXPECT_EQ(unit->GetParamAtPoint(V3f(-1, 0, 0), p), -1);
    EXPECT_EQ(p, -7);
    ASSERT_EQ(unit->GetParamAtPoint(V3f(10, 10, 0), p), 0);
    EXPECT_NEAR(p, 0.5, 1e-9);
    // Angles stored unread as many turns out still find their place.
    auto far = Arc(1, 20 * kPi, 20 * kPi + kPi / 2);
    ASSERT_EQ(far->GetParamAtPoint(V3f(1, 1, 0), p), 0);
    EXPECT_NEAR(p, 0.5, 1e-6);
    EXPECT_EQ(Arc(1, 1, 1)->GetParamAtPoint(V3f(1, 0, 0), p), -1);
    // On a vertical plane no point can be dropped onto the arc.
    EXPECT_EQ(Arc(1, 0, kPi, V3f(0, 0, 0), V3f(1, 0, 0))->GetParamAtPoint(V3f(0, 0, 0), p), -1);

    // An arc on the plane y = 0 seen from -y: object x is world x.
    auto tilted = Arc(1, 0, kPi / 2, V3f(0, 0, 2), V3f(0, -1, 0));
    EXPECT_TRUE(tilted->HasNormal());
    // With the normal (0, -1, 0) object y is world z and object z is world -y. The centre (0, 0,
    // 2) thus lands at y = -2, and the end point, object (0, 1, 2), at (0, -2, 1).
    ExpectNear(tilted->GetWorldCenter(), 0, -2, 0);
    ExpectNear(tilted->GetWorldStartPoint(), 1, -2, 0);
    ExpectNear(tilted->GetWorldEndPoint(), 0, -2, 1);
    gp::Ax1 axis;
    ASSERT_TRUE(tilted->GetPlaneAxis(axis));
    EXPECT_NEAR(axis.Location().Y(), -2, 1e-9);
    EXPECT_NEAR(axis.Direction().Y(), -1, 1e-9);
}

TEST(DxfArc, TransformsKeepOrChangeTheKind)
{
    auto twice = Arc(1, 0.5, 2);
    twice->Scale3D_(2, 2, 2, V3f(0, 0, 0));
    EXPECT_FALSE(twice->IsEllipse());
    EXPECT_FLOAT_EQ(twice->GetRadius(), 2);
    EXPECT_NEAR(twice->GetStartAngle(), 0.5, 1e-6);
    EXPECT_NEAR(twice->GetEndAngle(), 2, 1e-6);

    auto wide = Arc(1, 0.5, 2);
    wide->Scale3D_(2, 1, 1, V3f(0, 0, 0));
    ASSERT_TRUE(wide->IsEllipse());
    const Tensa::Ellipse2f& e = *wide->GetEllipse();
    EXPECT_EQ(e.axis[0], Tensa::Vector2f(1, 0));
    EXPECT_EQ(e.axis[1], Tensa::Vector2f(-0.0f, 1));
    EXPECT_FLOAT_EQ(e.radius[0], 2);
    EXPECT_FLOAT_EQ(e.radius[1], 1);
    EXPECT_FLOAT_EQ(wide->GetRadius(), 2);
    // The ellipse parameters of the scaled end points are the old angles.
    EXPECT_NEAR(wide->GetStartAngle(), 0.5, 1e-6);
    // The angles of an ellipse are parameters, not directions: seen from the centre this point
    // lies at atan(tan 0.5 / 2), about 0.267 rad, yet its stored angle is still 0.5.
    ExpectNear(wide->GetStartPoint(), 2 * std::cos(0.5), std::sin(0.5));

    // The two factors bracket the tolerance for staying a circle: radii 0.05 % apart still count
    // as equal, 0.2 % apart do not. Either way the radius field takes the larger one.
    for (auto [factor, ellipse] : {std::pair{1.0005, false}, {1.002, true}}) {
        auto a = Arc(1, 0, 1);
        a->Scale3D_(static_cast<float>(factor), 1, 1, V3f(0, 0, 0));
        EXPECT_EQ(a->IsEllipse(), ellipse) << factor;
        EXPECT_FLOAT_EQ(a->GetRadius(), static_cast<float>(factor));
    }

    // A mirror x -> -x runs the image from the old end's image to the old start's.
    auto mirrored = Arc(1, 0, kPi / 2);
    mirrored->Mirror_(Tensa::Line3d(V3d(0, 0, 0), V3d(0, 1, 0)));
    EXPECT_NEAR(mirrored->GetStartAngle(), kPi / 2, 1e-6);
    EXPECT_NEAR(mirrored->GetEndAngle(), kPi, 1e-6);

    // Onto a line: nothing but the normal may change; a zero scale keeps even that.
    auto flat = Arc(1, 0, 1, V3f(1, 2, 3));
    flat->Transform3D(Scaling(1, 0, 1), Entity::TransformScales | Entity::TransformScalesUnequally);
    EXPECT_EQ(flat->GetCenter(), V3f(1, 2, 3));
    EXPECT_EQ(flat->GetRadius(), 1.0f);
    EXPECT_EQ(flat->GetNormal(), V3f(0, 0, 1));
    auto squashed = Arc(1, 0, 1, V3f(0, 0, 0), V3f(0.6f, 0, 0.8f));
    const V3f before = squashed->GetNormal();
    squashed->Transform3D(Scaling(1, 1, 0), Entity::TransformScales | Entity::TransformScalesUnequally);
    EXPECT_EQ(squashed->GetNormal(), before);

    // A quarter turn about x carries the plane and the points alike.
    auto turned = Arc(1, 0, kPi / 2, V3f(0, 1, 0));
    // Taken before the turn, because the expected point is this one under (x, y, z) -> (x, -z, y):
    // (0, 2, 0) goes to (0, 0, 2).
    const V3f end = turned->GetWorldEndPoint();
    turned->Rotate3D_(kPi / 2, 0, 0, V3f(0, 0, 0));
    ExpectNear(turned->GetNormal(), 0, -1, 0);
    ExpectNear(turned->GetWorldEndPoint(), end.x, -end.z, end.y);
    EXPECT_FLOAT_EQ(turned->GetRadius(), 1);

    RecordingListener l;
    Listen(*turned, l);
    turned->Translate(V3f(0, 0, 0));
    EXPECT_EQ(l.Ids(), (std::vector<int>{2302}));
}

TEST(DxfArc, SegmentsDescribeTheArcsOwnPoints)
{
    EXPECT_FALSE(Arc(1, 1, 1)->GetSegment(0));
    auto closed = Arc(1, 1, 1)->GetSegment3D(0);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(Arc(1e-6f, 0, 1)->GetSegment(0));

    // Circular, elliptic with the first radius larger, and with the second larger.
    std::vector<util::ref_ptr<CDxfArc>> arcs = {Arc(2, 0.3, 2.0, V3f(1, 1, 0)), Arc(1, 5.5, 1.0, V3f(1, 1, 0)),
                                                Arc(1, 0.3, 2.0, V3f(1, 1, 0), V3f(0.6f, 0, 0.8f))};
    const float c30 = static_cast<float>(std::cos(kPi / 6)), s30 = 0.5f;
    const Tensa::Ellipse2f longFirst(Tensa::Vector2f(1, 1), Tensa::Vector2f(c30, s30), Tensa::Vector2f(-s30, c30), 3,
                                     1);
    const Tensa::Ellipse2f longSecond(Tensa::Vector2f(1, 1), Tensa::Vector2f(c30, s30), Tensa::Vector2f(-s30, c30), 1,
                                      2.5f);
    arcs[1]->SetEllipse(&longFirst);
    arcs[2]->SetEllipse(&longSecond);
    for (size_t k = 0; k < arcs.size(); ++k) {
        SCOPED_TRACE(k);
        const CDxfArc& arc = *arcs[k];
        auto plane = arc.GetSegment(0);
        auto space = arc.GetSegment3D(0);
        ASSERT_TRUE(plane && space);
        for (double p : {0.0, 0.25, 0.5, 1.0}) {
            const V3f o = arc.GetPointAtParam(p);
            const V3f w = arc.GetWorldPointAtParam(p);
            // Maps the fraction p onto the curve's own range, because a curve may count its
            // parameter from the other ellipse axis and so differ from the arc's angles.
            const double u2 = plane->FirstParameter() + p * (plane->LastParameter() - plane->FirstParameter());
            const gp::Pnt2d a = plane->Value(u2);
            EXPECT_NEAR(a.X(), o.x, 1e-5);
            EXPECT_NEAR(a.Y(), o.y, 1e-5);
            const double u3 = space->FirstParameter() + p * (space->LastParameter() - space->FirstParameter());
            const gp::Pnt b = space->Value(u3);
            EXPECT_NEAR(b.X(), w.x, 1e-5);
            EXPECT_NEAR(b.Y(), w.y, 1e-5);
            EXPECT_NEAR(b.Z(), w.z, 1e-5);
        }
        // Inside the sweep the parameter of a point comes back (at its very
        // ends rounding may put it just outside).
        for (double p : {0.25, 0.5, 0.75}) {
            double q = -1;
            ASSERT_EQ(arc.GetParamAtPoint(arc.GetWorldPointAtParam(p), q), 0);
            EXPECT_NEAR(q, p, 1e-5);
        }
    }
}

TEST(DxfArc, ExtrusionOutlineAndTrim)
{
    util::Vector<util::PodVector<V3f>> lists;
    Arc(1, 0, kPi)->GetExtrudeData(lists);
    Arc(1, 0, 0.01)->GetExtrudeData(lists);
    Arc(1, 0, 1000)->GetExtrudeData(lists);
    ASSERT_EQ(lists.Size(), 3u);
    // Steps of 5°: 180° gives 36 steps and 37 points, so index 18 is the point at 90°. The three
    // calls append to the same container.
    EXPECT_EQ(lists[0].Size(), 37u);
    ExpectNear(lists[0][18], 0, 1);
    EXPECT_EQ(lists[1].Size(), 3u);
    // At 5° a step 1000 rad would need about 11460 points; the count stops at 720 steps plus the
    // end point.
    EXPECT_EQ(lists[2].Size(), 721u); // many stored turns stay bounded

    auto a = Arc(1, 1, 3);
    a->SetLeftWidth(0.1f);
    ASSERT_NE(a->GetWidthSegment(), nullptr);
    // With false the end moves: 1 + 0.25 * (3 - 1) = 1.5. The later call with true moves the start
    // and measures along the arc already shortened, 1 + 0.5 * (1.5 - 1) = 1.25, so the numbers
    // depend on the order of the two calls.
    EXPECT_TRUE(a->Trim(0, 0.25, false));
    EXPECT_NEAR(a->GetEndAngle(), 1.5, 1e-12);
    EXPECT_NEAR(a->GetWidthSegment()->endAngle, 1.5, 1e-12);
    EXPECT_TRUE(a->Trim(0, 0.5, true));
    EXPECT_NEAR(a->GetStartAngle(), 1.25, 1e-12);
}
