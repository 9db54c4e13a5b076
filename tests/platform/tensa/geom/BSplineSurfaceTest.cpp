#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/tensa/Geom/BSplineSurface.h"
#include "platform/tensa/IntCurveSurface/Intersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

math::Array1<double> Knots(double a, double b)
{
    math::Array1<double> k(1, 2);
    k(1) = a;
    k(2) = b;
    return k;
}

// The bilinear patch over the unit square at height z = x·y: poles at the
// corners, degree 1 both ways, knots (a, b) twice each, so u = a + (b − a)·x.
util::ref_ptr<Geom::BSplineSurface> Saddle(double a = 0, double b = 1)
{
    math::Array2<gp::Pnt> poles(1, 2, 1, 2);
    poles(1, 1) = {0, 0, 0};
    poles(1, 2) = {0, 1, 0};
    poles(2, 1) = {1, 0, 0};
    poles(2, 2) = {1, 1, 1};
    return new Geom::BSplineSurface(poles, Knots(a, b), Knots(0, 1), math::Array1<int>(1, 2, 2),
                                    math::Array1<int>(1, 2, 2), 1, 1);
}

// A quadratic valley along x: x = u, z = (2u − 1)² (poles z 1, −1, 1 at x 0,
// ½, 1), straight along y.
util::ref_ptr<Geom::BSplineSurface> Valley()
{
    math::Array2<gp::Pnt> poles(1, 3, 1, 2);
    const double z[3] = {1, -1, 1};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) poles(i, j) = gp::Pnt(0.5 * (i - 1), j - 1, z[i - 1]);
    return new Geom::BSplineSurface(poles, Knots(0, 1), Knots(0, 1), math::Array1<int>(1, 2, 3),
                                    math::Array1<int>(1, 2, 2), 2, 1);
}

std::string Store(const Geom::BSplineSurface* s)
{
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        ar.WriteObject(s);
        ar.Close();
    }
    return file.GetData();
}

util::ref_ptr<Geom::BSplineSurface> Load(const std::string& bytes)
{
    fw::CMemFile file(bytes);
    fw::CArchive ar(&file, fw::CArchive::load);
    util::ref_ptr<Geom::BSplineSurface> s = ar.ReadObjectOf<Geom::BSplineSurface>();
    ar.Close();
    return s;
}

} // namespace

TEST(GeomBSplineSurface, EvaluatesAndReadsBack)
{
    const util::ref_ptr<Geom::BSplineSurface> s = Saddle();
    const gp::Pnt p = s->Value(0.3, 0.6);
    EXPECT_NEAR(p.X(), 0.3, 1e-15);
    EXPECT_NEAR(p.Y(), 0.6, 1e-15);
    EXPECT_NEAR(p.Z(), 0.18, 1e-15);
    gp::Pnt q;
    gp::Vec su, sv;
    s->D1(0.3, 0.6, q, su, sv);
    // Su = (1, 0, v), Sv = (0, 1, u).
    EXPECT_NEAR(su.X(), 1, 1e-15);
    EXPECT_NEAR(su.Z(), 0.6, 1e-15);
    EXPECT_NEAR(sv.Y(), 1, 1e-15);
    EXPECT_NEAR(sv.Z(), 0.3, 1e-15);

    EXPECT_EQ(s->NbUPoles(), 2);
    EXPECT_EQ(s->NbVPoles(), 2);
    EXPECT_EQ(s->Pole(2, 2).Z(), 1);
    const math::Array1<double> seq = s->UKnotSequence();
    ASSERT_EQ(seq.Length(), 4);
    EXPECT_EQ(seq(1), 0);
    EXPECT_EQ(seq(2), 0);
    EXPECT_EQ(seq(3), 1);
    EXPECT_EQ(seq(4), 1);
    EXPECT_THROW(s->Pole(3, 1), std::out_of_range);

    // A wider u domain only stretches the parameter.
    EXPECT_NEAR(Saddle(0, 4)->Value(1.2, 0.6).Z(), 0.18, 1e-15);

    // The valley's middle row: z = (2u − 1)², dz/du = 4(2u − 1).
    const util::ref_ptr<Geom::BSplineSurface> v = Valley();
    v->D1(0.25, 0.5, q, su, sv);
    EXPECT_NEAR(q.Z(), 0.25, 1e-15);
    EXPECT_NEAR(su.Z(), -2, 1e-14);

    Tensa::AffineTransformation3d t;
    t.SetTranslation(Tensa::Vector3d(10, 0, -1));
    s->Transform(t);
    EXPECT_NEAR(s->Value(0.3, 0.6).X(), 10.3, 1e-14);
    EXPECT_NEAR(s->Value(0.3, 0.6).Z(), -0.82, 1e-14);

    math::Array2<gp::Pnt> poles(1, 2, 1, 2);
    EXPECT_THROW(Geom::BSplineSurface(poles, Knots(0, 1), Knots(0, 1), math::Array1<int>(1, 2, 2),
                                      math::Array1<int>(1, 2, 3), 1, 1),
                 std::invalid_argument);
}

TEST(IntCurveSurfaceIntersection, LineMeetsSurface)
{
    IntCurveSurface::Intersection inter;
    inter.Initialize(Saddle());
    // The vertical line through (0.3, 0.6) meets z = x·y at 0.18, at u = x, v = y.
    gp::Lin up(gp::OZ());
    up.SetLocation(gp::Pnt(0.3, 0.6, 0));
    inter.Perform(up);
    ASSERT_TRUE(inter.IsDone());
    ASSERT_EQ(inter.NbPoints(), 1);
    const IntCurveSurface::IntersectionPoint& hit = inter.Point(0);
    EXPECT_NEAR(hit.Pnt().Z(), 0.18, 1e-12);
    EXPECT_NEAR(hit.U(), 0.3, 1e-12);
    EXPECT_NEAR(hit.V(), 0.6, 1e-12);
    EXPECT_NEAR(hit.W(), 0.18, 1e-12);

    // From above, pointing down: w counts along the line's own direction.
    inter.Perform(gp::Lin(gp::Pnt(0.3, 0.6, 5), gp::Dir(0, 0, -1)));
    ASSERT_EQ(inter.NbPoints(), 1);
    EXPECT_NEAR(inter.Point(0).W(), 5 - 0.18, 1e-12);

    // On a stretched u domain the parameter follows the knots.
    inter.Initialize(Saddle(0, 4));
    inter.Perform(up);
    ASSERT_EQ(inter.NbPoints(), 1);
    EXPECT_NEAR(inter.Point(0).U(), 1.2, 1e-12);

    // Beside the patch, and above it and parallel to it: no point.
    inter.Perform(gp::Lin(gp::Pnt(1.5, 0.5, 0), gp::DZ()));
    EXPECT_TRUE(inter.IsDone());
    EXPECT_EQ(inter.NbPoints(), 0);
    inter.Perform(gp::Lin(gp::Pnt(0, 0.5, 2), gp::DX()));
    EXPECT_EQ(inter.NbPoints(), 0);
    EXPECT_THROW(inter.Point(0), std::out_of_range);

    // Along the valley's axis at height ¼ the line enters and leaves it: x = ¼ and ¾, first the nearer.
    inter.Initialize(Valley());
    inter.Perform(gp::Lin(gp::Pnt(0, 0.5, 0.25), gp::DX()));
    ASSERT_EQ(inter.NbPoints(), 2);
    EXPECT_NEAR(inter.Point(0).W(), 0.25, 1e-12);
    EXPECT_NEAR(inter.Point(1).W(), 0.75, 1e-12);
    EXPECT_NEAR(inter.Point(1).U(), 0.75, 1e-12);

    inter.Reset();
    inter.Perform(up);
    EXPECT_FALSE(inter.IsDone());
}

TEST(IntCurveSurfaceIntersection, VerticalLinesOnAWavyRoadSurface)
{
    // A clamped bicubic surface like a road: 12 × 5 poles on a grid (x along
    // u, y along v) with wavy heights, several knot spans each way. Every
    // vertical line over it meets it once, at a point whose x and y are the
    // line's and which the surface gives back at the reported u and v.
    const int n = 12, m = 5;
    math::Array2<gp::Pnt> poles(1, n, 1, m);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            poles(i, j) = gp::Pnt(2.0 * i, 1.5 * j, std::sin(0.9 * i) + 0.3 * std::cos(1.7 * j));
    math::Array1<double> uk(1, n - 2), vk(1, m - 2);
    math::Array1<int> um(1, n - 2, 1), vm(1, m - 2, 1);
    for (int i = 1; i <= n - 2; ++i) uk(i) = (i - 1) * (i + 3.0);
    for (int j = 1; j <= m - 2; ++j) vk(j) = j - 1;
    um(1) = um(n - 2) = vm(1) = vm(m - 2) = 4;
    const util::ref_ptr<Geom::BSplineSurface> s = new Geom::BSplineSurface(poles, uk, vk, um, vm, 3, 3);
    IntCurveSurface::Intersection inter;
    inter.Initialize(s);
    for (int k = 0; k < 60; ++k) {
        const double x = 2.1 + 21.8 * ((k * 37) % 60) / 59.0;
        const double y = 1.6 + 5.8 * ((k * 11) % 60) / 59.0;
        inter.Perform(gp::Lin(gp::Pnt(x, y, -10), gp::DZ()));
        ASSERT_TRUE(inter.IsDone());
        ASSERT_EQ(inter.NbPoints(), 1) << x << " " << y;
        const IntCurveSurface::IntersectionPoint& hit = inter.Point(0);
        EXPECT_NEAR(hit.Pnt().X(), x, 1e-9);
        EXPECT_NEAR(hit.Pnt().Y(), y, 1e-9);
        EXPECT_NEAR(hit.W(), hit.Pnt().Z() + 10, 1e-9);
        EXPECT_LT(s->Value(hit.U(), hit.V()).Distance(hit.Pnt()), 1e-12);
    }
}

TEST(GeomBSplineSurface, RoundTripsThroughTheArchive)
{
    const util::ref_ptr<Geom::BSplineSurface> s = Valley();
    const std::string bytes = Store(s.get());
    const util::ref_ptr<Geom::BSplineSurface> back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRefCount(), 1);
    EXPECT_EQ(back->UDegree(), 2);
    EXPECT_EQ(back->NbUPoles(), 3);
    EXPECT_EQ(back->NbVPoles(), 2);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(back->Pole(i, j).XYZ().Z(), s->Pole(i, j).XYZ().Z());
    EXPECT_EQ(back->Value(0.3, 0.7).Z(), s->Value(0.3, 0.7).Z());
    EXPECT_EQ(Store(back.get()), bytes);
}

TEST(GeomBSplineSurface, ArchiveRefusesInconsistentCounts)
{
    const std::string good = Store(Valley().get());
    // The record follows the class header (tag, schema, name length, name):
    // u degree, v degree, u poles, v poles, then the u knot count.
    const size_t record = good.size() - (4 * 4 + (4 + 2 * 12) * 2 + 6 * 24);
    auto patched = [&](size_t offset, int32_t value) {
        std::string b = good;
        std::memcpy(&b[record + offset], &value, 4);
        return b;
    };
    // The offsets are right: rewriting a field with its own value loads.
    EXPECT_EQ(Load(patched(0, 2))->UDegree(), 2);
    EXPECT_EQ(Load(patched(8, 3))->NbUPoles(), 3);
    const std::string cases[] = {
        patched(0, 3),           // u degree 3 with 3 poles and 2 + 2·… knots: count mismatch
        patched(8, 4),           // one more u pole than the knots allow
        patched(8, 1),           // a single u pole
        patched(12, 1000000),    // v poles far beyond the bytes
        patched(16, 0x7FFFFFFF), // u knot count far beyond the bytes
        patched(16, 3),          // u knot count off by one
        good.substr(0, good.size() - 8),
    };
    for (const std::string& bad : cases) EXPECT_THROW(Load(bad), fw::ArchiveException);
}
