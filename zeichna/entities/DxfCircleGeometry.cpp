/*
 * Gives a circle, or the ellipse an uneven transformation has made of it, its place in space, its
 * curves for the geometry kernel and its bounds. The centre is kept in the plane coordinates of
 * the normal, so methods that meet world points turn them with GetObjectToWorld or its transpose.
 * While m_pEllipse is set, its axes and radii replace the plain radius for curves and parameters.
 * Among these methods, Transform3D makes and drops the ellipse, and GetEllipsePlacement prepares
 * it for the parameter and both curve methods.
 */
#include "zeichna/entities/DxfCircle.h"

#include "platform/tensa/ElCLib/ElCLib.h"
#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Ellipse.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "zeichna/entities/PlaneOfNormal.h"

#include <cmath>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

bool Differs(const V3f& a, const V3f& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

} // namespace

V3d CDxfCircle::GetBasePoint() const
{
    return V3d(GetWorldCenter());
}

bool CDxfCircle::GetPlaneAxis(gp::Ax1& axis) const
{
    return PlaneAxisOf(m_normal, m_center, axis);
}

void CDxfCircle::Translate(const V3f& offset)
{
    // The offset comes in world coordinates while the centre is kept in the plane's, so it is
    // turned by the transpose, which is the inverse of a rotation.
    m_center = m_center + (HasNormal() ? GetObjectToWorld().TransposeTimes(offset) : offset);
    PropertyChanged(PropCenter, 0);
}

// Follows three points, the centre and the ends of two axes, through the transformation in world
// space, then reads radius and ellipse from where they land in the new plane.
void CDxfCircle::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    V3f pts[3] = {m_center, GetPoint(0.0), GetPoint(kHalfPi)};
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : pts) p = a * p;
    }
    for (V3f& p : pts) p = V3f(transform.Transform(V3d(p)));
    // A pure shift cannot tilt the plane. The inverse transpose keeps the normal upright under
    // uneven scales: doubling x turns (1, 0, 1) into (0.5, 0, 1), still perpendicular to the
    // plane's direction (1, 0, -1), which is now (2, 0, -1).
    if (kind & (TransformRotates | TransformScales)) {
        // A singular matrix (a zero scale) has no inverse: the normal stays.
        Tensa::Matrix3d inverse = transform.matrix;
        if (inverse.Invert()) {
            inverse.Transpose();
            V3f n(inverse * V3d(m_normal));
            if (n.Normalize()) m_normal = n;
        }
        // The normal is not reported; the bounds of its plane go all the same.
        BoundsChanged();
    }
    if (HasNormal()) {
        // The matrix is built anew, because the normal may have changed since the points went to
        // world space.
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : pts) p = a.TransposeTimes(p);
    }
    const V3f& c = pts[0];
    const V3f& p = pts[1];
    const V3f& q = pts[2];
    const float u = (p - c).Length();
    if (!(u >= 1e-5f)) return;
    const V2f axis((p.x - c.x) / u, (p.y - c.y) / u);
    // The distance of Q from the first axis: any shear is dropped.
    const float x = std::fabs(axis.x * (q.y - c.y) - axis.y * (q.x - c.x));
    if (!(x >= 1e-5f)) return;
    if (Differs(c, m_center)) {
        m_center = c;
        PropertyChanged(PropCenter, 0);
    }
    if (u != m_fRadius) {
        m_fRadius = u;
        if (m_pEllipse) m_pEllipse->radius[0] = m_pEllipse->radius[1] = u;
        PropertyChanged(PropRadius, 0);
    }
    // Radii 10 and 10.005 have a ratio within 0.001 of one and count as a circle again; 10 and 5
    // make an ellipse.
    if (std::fabs(u / x - 1.0f) < 0.001f) {
        m_pEllipse.reset();
        return;
    }
    const Tensa::Ellipse2f e(V2f(c.x, c.y), axis, V2f(-axis.y, axis.x), u, x);
    if (m_pEllipse)
        *m_pEllipse = e;
    else
        m_pEllipse = std::make_unique<Tensa::Ellipse2f>(e);
    BoundsChanged();
}

bool CDxfCircle::ProjectPoint(V3f& p) const
{
    return DropOntoPlane(m_normal, m_center, p);
}

// Expects m_pEllipse to be set. The larger radius comes out as major whichever axis holds it:
// radii 3 and 5 give the second axis, major 5 and minor 3.
bool CDxfCircle::GetEllipsePlacement(gp::Ax22d& placement, V2d& direction, double& major, double& minor) const
{
    const Tensa::Ellipse2f& e = *m_pEllipse;
    const float r1 = e.radius[0];
    const float r2 = e.radius[1];
    if (!(r1 > 1e-5f && r2 > 1e-5f)) return false;
    const V2f& d = r1 >= r2 ? e.axis[0] : e.axis[1];
    if (!(std::hypot(d.x, d.y) > 0.0f)) return false;
    direction = V2d(d.x, d.y);
    placement = gp::Ax22d(gp::Ax12d(gp::Pnt2d(m_center.x, m_center.y), gp::Dir2d(d.x, d.y)), true);
    major = r1 >= r2 ? r1 : r2;
    minor = r1 >= r2 ? r2 : r1;
    return true;
}

int CDxfCircle::GetParamAtPoint(const V3f& point, double& param) const
{
    V3f p = point;
    if (!ProjectPoint(p)) return -1;
    double t = 0.0;
    if (m_pEllipse) {
        gp::Ax22d placement;
        V2d direction;
        double major = 0.0, minor = 0.0;
        if (!GetEllipsePlacement(placement, direction, major, minor)) return -1;
        t = ElCLib::EllipseParameter(placement, major, minor, gp::Pnt2d(p.x, p.y));
    } else {
        // A circle of no size has no parameter to give.
        if (!(m_fRadius > 1e-5f)) return -1;
        t = ElCLib::CircleParameter(gp::Ax22d(gp::Pnt2d(m_center.x, m_center.y), gp::DX2d(), true),
                                    gp::Pnt2d(p.x, p.y));
    }
    // The angle becomes a fraction of a full turn, so a quarter turn gives 0.25.
    param = t / kTwoPi;
    return 0;
}

util::ref_ptr<Geom2d::Curve> CDxfCircle::GetSegment(int) const
{
    if (m_pEllipse) {
        gp::Ax22d placement;
        V2d direction;
        double major = 0.0, minor = 0.0;
        if (!GetEllipsePlacement(placement, direction, major, minor)) return {};
        return new Geom2d::Ellipse(placement, major, minor);
    }
    if (!(m_fRadius > 1e-5f)) return {};
    return new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(m_center.x, m_center.y), gp::DX2d(), true), m_fRadius);
}

util::ref_ptr<Geom::Curve> CDxfCircle::GetSegment3D(int) const
{
    Tensa::Matrix3d n;
    if (HasNormal()) n.ArbAxis(V3d(m_normal));
    const V3d l = n * V3d(m_center);
    const V3d z = n.GetColumn(2);
    const gp::Pnt origin(l.x, l.y, l.z);
    const gp::Dir main(z.x, z.y, z.z);
    if (m_pEllipse) {
        gp::Ax22d placement;
        V2d d;
        double major = 0.0, minor = 0.0;
        if (!GetEllipsePlacement(placement, d, major, minor)) return {};
        const V3d x = n * V3d(d.x, d.y, 0.0);
        return new Geom::Ellipse(gp::Ax2(origin, main, gp::Dir(x.x, x.y, x.z)), major, minor);
    }
    if (!(m_fRadius > 1e-5f)) return {};
    const V3d x = n.GetColumn(0);
    return new Geom::Circle(gp::Ax2(origin, main, gp::Dir(x.x, x.y, x.z)), m_fRadius);
}

void CDxfCircle::GetExtrema(V3f out[4]) const
{
    const Tensa::Ellipse2f* e = m_pEllipse.get();
    // Axes nearly parallel to x or y have their extremes at the quarter turns. Leaving here also
    // keeps tau away from zero and infinity, where the formulas below would fail.
    if (!e || std::fabs(e->axis[0].x) < 1e-4f || std::fabs(e->axis[0].y) < 1e-4f) {
        for (int i = 0; i < 4; ++i) out[i] = GetPoint(i * kHalfPi);
        return;
    }
    const float phi = std::atan2(e->axis[0].y, e->axis[0].x);
    const double tau = std::tan(phi);
    const double r1 = e->radius[0];
    const double r2 = e->radius[1];
    // Setting the derivative of x, then of y, to zero gives these two angles; the opposite
    // extremes lie half a turn on. Radii 2 and 1 with the first axis at 45 degrees give about
    // -0.46 and 0.46.
    const double t1 = std::atan(-r2 * tau / r1);
    const double t2 = std::atan(r2 / (r1 * tau));
    out[0] = GetPoint(t1);
    out[1] = GetPoint(t2);
    out[2] = GetPoint(t1 + kPi);
    out[3] = GetPoint(t2 + kPi);
}

void CDxfCircle::UpdateBounds() const
{
    // The flag is set even for a circle below the least radius, whose bounds then count as valid
    // but empty.
    m_nFlags |= FlagBoundsValid;
    m_bounds.SetEmpty();
    if (!(m_fRadius >= 1e-5f)) return;
    V3f pts[4];
    GetExtrema(pts);
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : pts) p = a * p;
    }
    m_bounds.Set(pts, 4);
}

void CDxfCircle::GetExtrudeData(util::Vector<util::PodVector<V3f>>& lists) const
{
    constexpr double kStep = 0.08726646259971647; // 5 degrees
    util::PodVector<V3f> ring;
    ring.Reserve(73);
    ring.PushBack(V3f(m_center.x + m_fRadius, m_center.y, m_center.z));
    // 72 steps of 5 degrees make 360, so the last of the 73 points meets the first and closes the
    // ring.
    for (int i = 1; i <= 72; ++i) {
        const float c = static_cast<float>(std::cos(i * kStep));
        const float s = static_cast<float>(std::sin(i * kStep));
        ring.PushBack(V3f(c * m_fRadius + m_center.x, s * m_fRadius + m_center.y, m_center.z));
    }
    lists.PushBack(ring);
}

} // namespace Zeichna
