/*
 * Checks circles and ellipses, both held by one class, against numbers worked out by hand. The
 * cases change a shape through setters, two corners or transforms and then look at its radius, its
 * optional ellipse, its bounds, its curves and the ids sent to listeners. The radius field exists
 * beside the two ellipse radii, and several cases follow how they are kept in step or differ.
 */
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "zeichna/entities/DxfCircle.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zeichna;
using symbol_test::RecordingListener;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

util::ref_ptr<CDxfCircle> Circle(float r, V3f centre = V3f(0, 0, 0), V3f normal = V3f(0, 0, 1))
{
    return util::ref_ptr<CDxfCircle>(new CDxfCircle(centre, r, normal, 0));
}

// Derives the second axis by turning the first by +90°, so (0, 1) gives (-1, 0). The axis is
// passed as a unit vector, since the radii carry the lengths.
util::ref_ptr<CDxfCircle> Ellipse(V2f axis, float r1, float r2, V2f centre = V2f(0, 0))
{
    return util::ref_ptr<CDxfCircle>(new CDxfCircle(Tensa::Ellipse2f(centre, axis, V2f(-axis.y, axis.x), r1, r2), 0));
}

void ExpectNear(const V3f& p, double x, double y, double z = 0, double eps = 1e-5)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

} // namespace

TEST(DxfCircle, SettersAndTwoCorners)
{
    auto c = Circle(1);
    RecordingListener l;
    for (int id : {2010, 2011, 2400, 2401, 2402, 2403}) c->Connect(id, &l, 0);
    c->SetRadius(1);
    c->SetCenter(V3f(0, 0, 0));
    EXPECT_TRUE(l.heard.empty());
    c->GetBounds();
    c->SetRadius(2);
    EXPECT_FALSE(c->AreBoundsValid());
    c->SetThickness(1);
    c->SetLeftWidth(0.5f);
    c->SetRightWidth(0.5f);
    c->SetCenter(V3f(0, 0, 1));
    c->Translate(V3f(0, 0, 0));
    // The last two entries are both 2402: SetCenter reports a real move, and Translate reports
    // even a move by zero. The setters given unchanged values left nothing in front.
    EXPECT_EQ(l.Ids(), (std::vector<int>{2403, 2401, 2010, 2011, 2402, 2402}));

    // Two corners: unequal half-extents make an axis-parallel ellipse.
    util::ref_ptr<CDxfCircle> e(new CDxfCircle);
    e->Set2P(V3f(0, 0, 0), V3f(4, 2, 0));
    EXPECT_EQ(e->GetCenter(), V3f(2, 1, 0));
    EXPECT_EQ(e->GetRadius(), 2.0f);
    ASSERT_TRUE(e->IsEllipse());
    EXPECT_EQ(e->GetEllipse()->axis[0], V2f(1, 0));
    EXPECT_EQ(e->GetEllipse()->radius[0], 2.0f);
    EXPECT_EQ(e->GetEllipse()->radius[1], 1.0f);
    // Half-extents of 2 and about 2.000005 count as equal, so the ellipse left by the previous
    // Set2P has to be dropped.
    e->Set2P(V3f(0, 0, 0), V3f(4, 4.00001f, 0));
    EXPECT_FALSE(e->IsEllipse());
    EXPECT_EQ(e->GetRadius(), 2.0f);
    // Both radii of an ellipse follow SetRadius.
    e->SetEllipseRadius(3, 1);
    e->SetRadius(5);
    EXPECT_EQ(e->GetEllipse()->radius[1], 5.0f);

    // The corners of a rotated ellipse are those of the unrotated box.
    auto turned = Ellipse(V2f(0, 1), 3, 1, V2f(10, 0));
    // The radii are applied along x and y whatever the axis: (10 - 3, 0 + 1) and (10 + 3, 0 - 1).
    // The shape itself reaches from 9 to 11 in x and from -3 to 3 in y.
    ExpectNear(turned->GetP1(), 7, 1);
    ExpectNear(turned->GetP2(), 13, -1);
}

TEST(DxfCircle, Transforms)
{
    auto wide = Circle(1, V3f(1, 1, 0));
    wide->Scale3D_(2, 1, 1, V3f(1, 1, 0));
    ASSERT_TRUE(wide->IsEllipse());
    EXPECT_FLOAT_EQ(wide->GetEllipse()->radius[0], 2);
    EXPECT_FLOAT_EQ(wide->GetEllipse()->radius[1], 1);
    EXPECT_EQ(wide->GetEllipse()->axis[0], V2f(1, 0));
    EXPECT_EQ(wide->GetEllipse()->axis[1].y, 1.0f);
    EXPECT_EQ(wide->GetCenter(), V3f(1, 1, 0));

    auto almost = Circle(1);
    almost->Scale3D_(1.0005f, 1, 1, V3f(0, 0, 0));
    EXPECT_FALSE(almost->IsEllipse());
    EXPECT_FLOAT_EQ(almost->GetRadius(), 1.0005f);

    auto round = Ellipse(V2f(1, 0), 2, 2.001f);
    // Even an identity transform compares the radii again; 2 and 2.001 differ by 0.05 % and merge
    // into a circle that keeps the first.
    round->Transform3D(Tensa::AffineTransformation3d(), 0);
    EXPECT_FALSE(round->IsEllipse());
    EXPECT_EQ(round->GetRadius(), 2.0f);

    // A quarter turn about x: the normal becomes the turned z axis, the
    // centre lies in the new object coordinates.
    auto turned = Circle(1, V3f(0, 1, 0));
    turned->Rotate3D_(kPi / 2, 0, 0, V3f(0, 0, 0));
    ExpectNear(turned->GetNormal(), 0, -1, 0);
    ExpectNear(turned->GetWorldCenter(), 0, 0, 1);
    EXPECT_FLOAT_EQ(turned->GetRadius(), 1);

    // A zero scale: no inverse, so the normal stays.
    auto tilted = Circle(1, V3f(0, 0, 0), V3f(0.6f, 0, 0.8f));
    const V3f normal = tilted->GetNormal();
    Tensa::AffineTransformation3d flat;
    flat.SetScaling(1, 1, 0, V3d(0, 0, 0));
    tilted->Transform3D(flat, Entity::TransformScales | Entity::TransformScalesUnequally);
    EXPECT_EQ(tilted->GetNormal(), normal);
}

TEST(DxfCircle, ParametersAndCurves)
{
    auto c = Circle(2, V3f(1, 1, 5));
    double p = -1;
    // The direction from the centre to the point is (0, 2), a quarter turn, hence 0.25. The
    // differing z values, 5 and 0, play no part.
    ASSERT_EQ(c->GetParamAtPoint(V3f(1, 3, 0), p), 0);
    EXPECT_NEAR(p, 0.25, 1e-9);
    p = -7;
    EXPECT_EQ(Circle(2, V3f(0, 0, 0), V3f(1, 0, 0))->GetParamAtPoint(V3f(0, 1, 0), p), -1);
    EXPECT_EQ(Circle(1e-6f)->GetParamAtPoint(V3f(1, 0, 0), p), -1);
    EXPECT_EQ(p, -7);

    // The larger radius is the major one, along its own axis.
    auto e = Ellipse(V2f(1, 0), 1, 3);
    auto curve = e->GetSegment(0);
    auto* ellipse = dynamic_cast<Geom2d::Ellipse*>(curve.get());
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->MajorRadius(), 3.0);
    EXPECT_NEAR(ellipse->Elips2d().Position().XDirection().Y(), 1, 1e-12);
    EXPECT_FALSE(Circle(1e-6f)->GetSegment(0));
    EXPECT_FALSE(Circle(1e-6f)->GetSegment3D(0));

    // The 3D curve lies where the world points are.
    auto tilted = Circle(2, V3f(1, 2, 3), V3f(0, -1, 0));
    auto space = tilted->GetSegment3D(0);
    ASSERT_TRUE(space);
    // The same plain angles go to both sides, so this also fixes where the curve starts and which
    // way it runs, not just its shape.
    for (double t : {0.0, 1.0, 2.5}) {
        const gp::Pnt q = space->Value(t);
        const V3f w = tilted->GetWorldPoint(t);
        EXPECT_NEAR(q.X(), w.x, 1e-5);
        EXPECT_NEAR(q.Y(), w.y, 1e-5);
        EXPECT_NEAR(q.Z(), w.z, 1e-5);
    }
    gp::Ax1 axis;
    ASSERT_TRUE(tilted->GetPlaneAxis(axis));
    EXPECT_NEAR(axis.Location().Y(), -3, 1e-9);
}

TEST(DxfCircle, BoundsAndExtrusion)
{
    const double c30 = std::cos(kPi / 6), s30 = 0.5;
    auto e = Ellipse(V2f(static_cast<float>(c30), static_cast<float>(s30)), 2, 1);
    // The extremes of x and y at t1 = atan(-tan 30° / 2), t2 = atan(1 / (2 tan 30°)).
    const auto at = [&](double t) {
        return V3d(2 * std::cos(t) * c30 - std::sin(t) * s30, 2 * std::cos(t) * s30 + std::sin(t) * c30, 0);
    };
    // dx/dt vanishes at t1 and dy/dt at t2; atan may return the angle of the minimum, hence the
    // fabs below. For x the extreme is sqrt(4 * 0.75 + 0.25) = 1.803.
    const double t1 = std::atan(-std::tan(kPi / 6) / 2), t2 = std::atan(1 / (2 * std::tan(kPi / 6)));
    const auto& box = e->GetBounds();
    EXPECT_NEAR(box.maximum.x, std::fabs(at(t1).x), 1e-5);
    EXPECT_NEAR(box.maximum.y, std::fabs(at(t2).y), 1e-5);
    EXPECT_NEAR(box.minimum.x, -std::fabs(at(t1).x), 1e-5);
    EXPECT_NEAR(box.maximum.x, std::sqrt(4 * c30 * c30 + s30 * s30), 1e-5);

    EXPECT_TRUE(Circle(1e-6f)->GetBounds().IsEmpty());

    util::Vector<util::PodVector<V3f>> lists;
    auto ring = Ellipse(V2f(1, 0), 3, 1);
    ring->GetExtrudeData(lists);
    ASSERT_EQ(lists.Size(), 1u);
    // 72 steps of 5° plus the first point repeated, so index 18 is 90°. The y there is 3, not the
    // second ellipse radius 1.
    ASSERT_EQ(lists[0].Size(), 73u);
    ExpectNear(lists[0][18], 0, 3); // the circle of the radius field
    ExpectNear(lists[0][72], 3, 0);
}
