#include "platform/tensa/ElCLib/ElCLib.h"
#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Ellipse.h"
#include "platform/tensa/Geom/Line.h"
#include "platform/tensa/Geom/TrimmedCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/Geom2d/Line.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

void ExpectNear(const gp::Pnt2d& a, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(a.X(), x, tol);
    EXPECT_NEAR(a.Y(), y, tol);
}

void ExpectNear(const gp::Pnt& a, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(a.X(), x, tol);
    EXPECT_NEAR(a.Y(), y, tol);
    EXPECT_NEAR(a.Z(), z, tol);
}
} // namespace

TEST(GeomCurves, ConicsFollowTheirFrames)
{
    // Counter-clockwise frame at (1, 2) along (0, 1): X = (0, 1), Y = (−1, 0).
    const Geom2d::Circle c(gp::Ax22d(gp::Pnt2d(1, 2), gp::Dir2d(0, 1), true), 2);
    ExpectNear(c.Value(0), 1, 4);
    ExpectNear(c.Value(kPi / 2), -1, 2);
    // Clockwise frame: Y = (1, 0).
    const Geom2d::Circle cw(gp::Circ2d(gp::Ax12d(gp::Pnt2d(1, 2), gp::Dir2d(0, 1)), 2, false));
    ExpectNear(cw.Value(kPi / 2), 3, 2);

    const Geom2d::Ellipse e(gp::Elips2d(gp::Ax22d(gp::Pnt2d(0, 0), gp::DX2d(), true), 5, 3));
    ExpectNear(e.Value(kPi / 2), 0, 3);
    ExpectNear(e.Focus1(), 4, 0);
    ExpectNear(e.Focus2(), -4, 0);
    EXPECT_THROW(gp::Elips2d(gp::Ax22d(), 1, 3), std::invalid_argument);

    // Space circle in the plane x = 0: main direction +x, x direction +y.
    const Geom::Circle sc(gp::Ax2(gp::Pnt(0, 0, 1), gp::Dir(1, 0, 0), gp::Dir(0, 1, 0)), 1);
    ExpectNear(sc.Value(kPi / 2), 0, 0, 2); // y = main × x = z
}

TEST(GeomCurves, ParametersInvertValueOverAFullTurn)
{
    const gp::Ax22d frames[] = {
        gp::Ax22d(gp::Pnt2d(3, -1), gp::Dir2d(1, 1), true),
        gp::Ax22d(gp::Pnt2d(-2, 5), gp::Dir2d(-0.3, 1), false),
    };
    for (const gp::Ax22d& f : frames) {
        const Geom2d::Circle c(f, 1.5);
        const Geom2d::Ellipse e(f, 4, 0.5);
        for (int k = 0; k < 64; ++k) {
            const double t = 2 * kPi * k / 64;
            EXPECT_NEAR(ElCLib::CircleParameter(f, c.Value(t)), t, 1e-12);
            EXPECT_NEAR(ElCLib::EllipseParameter(f, 4, 0.5, e.Value(t)), t, 1e-12);
        }
        // Off the curve: the direction from the centre.
        const gp::XY out = f.Location().XY() + f.YDirection().XY() * 7;
        EXPECT_NEAR(ElCLib::CircleParameter(f, gp::Pnt2d(out)), kPi / 2, 1e-12);
        EXPECT_NEAR(ElCLib::EllipseParameter(f, 4, 0.5, gp::Pnt2d(out)), kPi / 2, 1e-12);
    }
}

TEST(GeomCurves, TrimmingSettlesTheRange)
{
    util::ref_ptr<Geom2d::Curve> circle = new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(0, 0), gp::DX2d()), 1);
    // An arc over angle 0: its range starts within [0, 2π) and runs forwards.
    const Geom2d::TrimmedCurve arc(circle, -kPi / 4, kPi / 4);
    EXPECT_NEAR(arc.FirstParameter(), 7 * kPi / 4, 1e-12);
    EXPECT_NEAR(arc.LastParameter(), 9 * kPi / 4, 1e-12);
    ExpectNear(arc.StartPoint(), std::sqrt(0.5), -std::sqrt(0.5));
    ExpectNear(arc.Value(2 * kPi), 1, 0);
    EXPECT_EQ(arc.GetType(), GeomAbs_Circle);
    // Equal ends make a whole turn; against the sense the arc runs backwards.
    EXPECT_NEAR(Geom2d::TrimmedCurve(circle, 1, 1).LastParameter() - 1, 2 * kPi, 1e-12);
    const Geom2d::TrimmedCurve back(circle, 0, kPi / 2, false);
    ExpectNear(back.StartPoint(), 1, 0);
    ExpectNear(back.EndPoint(), 0, 1);
    // Backwards from angle 0 to π/2 is three quarters of a turn through −3π/4.
    ExpectNear(back.Value(0.5 * (back.FirstParameter() + back.LastParameter())), -std::sqrt(0.5), -std::sqrt(0.5));

    util::ref_ptr<Geom2d::Curve> line = new Geom2d::Line(gp::Pnt2d(1, 1), gp::Dir2d(1, 0));
    const Geom2d::TrimmedCurve seg(line, 0, 2);
    ExpectNear(seg.EndPoint(), 3, 1);
    EXPECT_FALSE(seg.IsClosed());
    // Given the other way round, it still runs from u1 to u2.
    const Geom2d::TrimmedCurve rev(line, 2, 0);
    ExpectNear(rev.StartPoint(), 3, 1);
    ExpectNear(rev.EndPoint(), 1, 1);
    EXPECT_THROW(Geom2d::TrimmedCurve(line, 1, 1), std::invalid_argument);
    util::ref_ptr<Geom2d::Curve> piece = new Geom2d::TrimmedCurve(line, 0, 2);
    // A piece of a piece is trimmed on the first basis.
    EXPECT_EQ(Geom2d::TrimmedCurve(piece, 0, 5).BasisCurve(), line);
    EXPECT_EQ(circle->GetRefCount(), 2); // here and in arc
}

TEST(GeomCurves, TransformedAndProjectedCurvesKeepTheirPoints)
{
    Tensa::AffineTransformation3d t;
    t.SetScaling(2, 1, 1, Tensa::Vector3d(0, 0, 0));
    t.Translate(Tensa::Vector3d(1, 2, 3));
    util::ref_ptr<Geom::Curve> circle = new Geom::Circle(gp::Ax2(gp::Pnt(0, 0, 0), gp::DZ(), gp::Dir(1, 1, 0)), 1);
    util::ref_ptr<Geom::Curve> arc = new Geom::TrimmedCurve(circle, 0.3, 2.0);

    // A circle stretched along x becomes an ellipse with radii 2 and 1 about (1, 2, 3).
    const util::ref_ptr<Geom::Curve> image = circle->Transformed(t);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetType(), GeomAbs_Ellipse);
    const auto* ellipse = dynamic_cast<const Geom::Ellipse*>(image.get());
    EXPECT_NEAR(ellipse->MajorRadius(), 2, 1e-12);
    EXPECT_NEAR(ellipse->MinorRadius(), 1, 1e-12);
    ExpectNear(ellipse->Location(), 1, 2, 3);

    const util::ref_ptr<Geom::Curve> arcImage = arc->Transformed(t);
    ASSERT_TRUE(arcImage);
    for (double u : {0.3, 1.0, 2.0}) {
        const gp::Pnt p = circle->Value(u);
        const gp::Pnt q = arcImage->Value(u - arc->FirstParameter() + arcImage->FirstParameter());
        ExpectNear(q, 2 * p.X() + 1, p.Y() + 2, p.Z() + 3);
    }

    // A circle on a plane tilted by 60° about x is seen from above as an
    // ellipse with radii r and r·cos 60°.
    const double c60 = 0.5, s60 = std::sqrt(0.75);
    util::ref_ptr<Geom::Curve> tilted =
        new Geom::Circle(gp::Ax2(gp::Pnt(5, 0, 0), gp::Dir(0, -s60, c60), gp::Dir(1, 0, 0)), 2);
    util::ref_ptr<Geom::Curve> tiltedArc = new Geom::TrimmedCurve(tilted, 1, 2.5);
    const util::ref_ptr<Geom2d::Curve> plan = tilted->Project();
    ASSERT_TRUE(plan);
    const auto* planEllipse = dynamic_cast<const Geom2d::Ellipse*>(plan.get());
    ASSERT_TRUE(planEllipse);
    EXPECT_NEAR(planEllipse->MajorRadius(), 2, 1e-12);
    EXPECT_NEAR(planEllipse->MinorRadius(), 1, 1e-12);
    const util::ref_ptr<Geom2d::Curve> planArc = tiltedArc->Project();
    ASSERT_TRUE(planArc);
    ExpectNear(dynamic_cast<const Geom2d::BoundedCurve&>(*planArc).StartPoint(), tilted->Value(1).X(),
               tilted->Value(1).Y());
    ExpectNear(dynamic_cast<const Geom2d::BoundedCurve&>(*planArc).EndPoint(), tilted->Value(2.5).X(),
               tilted->Value(2.5).Y());

    // A vertical line has no plan curve; a slanted one is scaled along its parameter.
    EXPECT_FALSE(Geom::Line(gp::Pnt(1, 1, 0), gp::DZ()).Project());
    util::ref_ptr<Geom::Curve> slanted = new Geom::Line(gp::Pnt(0, 0, 0), gp::Dir(3, 0, 4));
    const util::ref_ptr<Geom2d::Curve> seg = Geom::TrimmedCurve(slanted, 0, 10).Project();
    ASSERT_TRUE(seg);
    EXPECT_NEAR(seg->LastParameter(), 6, 1e-12);
    ExpectNear(seg->Value(seg->LastParameter()), 6, 0);
}
