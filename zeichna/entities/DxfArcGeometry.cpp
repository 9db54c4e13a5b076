/*
 * Computes the arc's points, tangents, curves, parameters and bounds, and moves, transforms and
 * trims it. Points come from GetArcPoint in object coordinates and reach the world through
 * ToWorld; world input returns by the transposed matrix, which is the inverse of a rotation.
 * Positions along the arc are measured as start angle plus a share of the total sweep, so an end
 * angle smaller than the start needs no special case. For an ellipse, GetEllipseFrame supplies one
 * frame and angle shift to the plane curve, the space curve and the parameter lookup, which keeps
 * their parameters in step. Changes go out through PropertyChanged or, where nothing is reported,
 * by resetting the band and the bounds directly.
 */
#include "zeichna/entities/DxfArc.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/ElCLib/ElCLib.h"
#include "platform/tensa/Geom/Circle.h"
#include "platform/tensa/Geom/Ellipse.h"
#include "platform/tensa/Geom/TrimmedCurve.h"
#include "platform/tensa/Geom2d/Circle.h"
#include "platform/tensa/Geom2d/Ellipse.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"
#include "zeichna/entities/CurveDrawing.h"
#include "zeichna/entities/PlaneOfNormal.h"

#include <cmath>

namespace Zeichna {

namespace {

using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

// Compares exactly, so the smallest change of the centre counts as one.
bool Differs(const V3f& a, const V3f& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

} // namespace

// For a second radius above the first the frame runs along the second axis:
// its parameter is then the arc's angle less a quarter turn.
struct CDxfArc::EllipseFrame {
    // Stays false for a radius of 1e-5 or less or an axis without length; callers must test it
    // before using the rest.
    bool valid = false;
    gp::Ax22d placement;
    V2d direction; // the x direction of the frame
    double major = 0.0;
    double minor = 0.0;
    double shift = 0.0; // arc angle = frame parameter + shift
};

CDxfArc::EllipseFrame CDxfArc::GetEllipseFrame() const
{
    EllipseFrame f;
    const Tensa::Ellipse2f& e = *m_pEllipse;
    const float a = e.radius[0];
    const float b = e.radius[1];
    // Written as a negated test so that a NaN radius is turned away as well.
    if (!(a > 1e-5f && b > 1e-5f)) return f;
    const V2f& axis = b > a ? e.axis[1] : e.axis[0];
    if (!(std::hypot(axis.x, axis.y) > 0.0f)) return f;
    f.direction = V2d(axis.x, axis.y);
    f.placement = gp::Ax22d(gp::Ax12d(gp::Pnt2d(m_center.x, m_center.y), gp::Dir2d(axis.x, axis.y)), true);
    f.major = b > a ? b : a;
    f.minor = b > a ? a : b;
    // Geom::Ellipse wants the larger radius as its major one. With radii 2 and 5 the frame's x
    // runs along the second axis, and arc angle 0, the tip of the first axis, has frame parameter
    // -π/2; adding the shift gives 0 again.
    f.shift = b > a ? kHalfPi : 0.0;
    f.valid = true;
    return f;
}

Tensa::Matrix3f CDxfArc::GetObjectToWorld() const
{
    return ObjectToWorld(m_normal);
}

V3f CDxfArc::ToWorld(const V3f& p) const
{
    // The matrix only turns and has no offset, so points and tangents can both go through here.
    return HasNormal() ? GetObjectToWorld() * p : p;
}

// On an ellipse t is the parameter, not the direction seen from the centre. Radii 4 and 2 at t =
// π/4 give (2.83, 1.41), which lies at about 27 degrees.
V3f CDxfArc::GetArcPoint(double t) const
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    if (m_pEllipse) {
        const Tensa::Ellipse2f& e = *m_pEllipse;
        const double ca = c * e.radius[0];
        const double sb = s * e.radius[1];
        return V3f(static_cast<float>(m_center.x + ca * e.axis[0].x + sb * e.axis[1].x),
                   static_cast<float>(m_center.y + ca * e.axis[0].y + sb * e.axis[1].y), m_center.z);
    }
    return V3f(static_cast<float>(m_center.x + m_fRadius * c), static_cast<float>(m_center.y + m_fRadius * s),
               m_center.z);
}

// This is the derivative by t, not a unit vector: on a circle its length is the radius.
V3f CDxfArc::GetArcTangent(double t) const
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    if (m_pEllipse) {
        const Tensa::Ellipse2f& e = *m_pEllipse;
        const double sa = -s * e.radius[0];
        const double cb = c * e.radius[1];
        return V3f(static_cast<float>(sa * e.axis[0].x + cb * e.axis[1].x),
                   static_cast<float>(sa * e.axis[0].y + cb * e.axis[1].y), 0.0f);
    }
    return V3f(static_cast<float>(-m_fRadius * s), static_cast<float>(m_fRadius * c), 0.0f);
}

V3f CDxfArc::GetPointAtParam(double p) const
{
    // An arc from 3π/2 to π/2 sweeps π, so p = 0.5 gives 2π, the point at angle 0. Averaging the
    // two angles would land on the opposite side.
    return GetArcPoint(m_dStartAngle + p * GetTotalAngle());
}
V3f CDxfArc::GetTangentAtParam(double p) const
{
    return GetArcTangent(m_dStartAngle + p * GetTotalAngle());
}
V3f CDxfArc::GetStartPoint() const
{
    return GetArcPoint(m_dStartAngle);
}
V3f CDxfArc::GetEndPoint() const
{
    return GetArcPoint(m_dStartAngle + GetTotalAngle());
}
V3f CDxfArc::GetStartTangent() const
{
    return GetArcTangent(m_dStartAngle);
}
V3f CDxfArc::GetEndTangent() const
{
    return GetArcTangent(m_dStartAngle + GetTotalAngle());
}
V3f CDxfArc::GetWorldPointAtParam(double p) const
{
    return ToWorld(GetPointAtParam(p));
}
V3f CDxfArc::GetWorldTangentAtParam(double p) const
{
    return ToWorld(GetTangentAtParam(p));
}
V3f CDxfArc::GetWorldCenter() const
{
    return ToWorld(m_center);
}

V3f CDxfArc::GetWorldAxisPoint() const
{
    if (m_pEllipse) {
        const Tensa::Ellipse2f& e = *m_pEllipse;
        return ToWorld(m_center + V3f(e.axis[0].x * e.radius[0], e.axis[0].y * e.radius[0], 0.0f));
    }
    return ToWorld(m_center + V3f(m_fRadius, 0.0f, 0.0f));
}

void CDxfArc::SetWorldCenter(const V3f& w)
{
    const V3f c = HasNormal() ? GetObjectToWorld().TransposeTimes(w) : w;
    // A centre within 1e-4 of the present one in each coordinate counts as unchanged and sends no
    // notice.
    if (std::fabs(c.x - m_center.x) > 1e-4f || std::fabs(c.y - m_center.y) > 1e-4f ||
        std::fabs(c.z - m_center.z) > 1e-4f) {
        m_center = c;
        PropertyChanged(PropCenter, 0);
    }
}

V3d CDxfArc::GetBasePoint() const
{
    return V3d(GetWorldCenter());
}

bool CDxfArc::GetPlaneAxis(gp::Ax1& axis) const
{
    return PlaneAxisOf(m_normal, m_center, axis);
}

bool CDxfArc::ProjectPoint(V3f& p) const
{
    return DropOntoPlane(m_normal, m_center, p);
}

void CDxfArc::Translate(const V3f& offset)
{
    m_center = m_center + (HasNormal() ? GetObjectToWorld().TransposeTimes(offset) : offset);
    PropertyChanged(PropCenter, 0);
}

// Carries the centre, the points at angles 0 and π/2 and both ends through the transform, then
// rebuilds the arc from their images. The points must be taken to world coordinates with the old
// normal and back with the new one, so the normal changes between the two steps. Mirroring x on an
// arc from 0 to π/2 sends its ends to π and π/2; swapped, it runs from π/2 to π.
void CDxfArc::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    V3f pts[5] = {m_center, GetArcPoint(0.0), GetArcPoint(kHalfPi), GetStartPoint(), GetEndPoint()};
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : pts) p = a * p;
    }
    for (V3f& p : pts) p = V3f(transform.Transform(V3d(p)));
    if (kind & (TransformRotates | TransformScales)) {
        // A singular matrix (a zero scale) has no inverse: the normal stays.
        Tensa::Matrix3d inverse = transform.matrix;
        if (inverse.Invert()) {
            inverse.Transpose();
            // The inverse transpose keeps the normal square to the plane under uneven scaling.
            // Doubling x turns (1, 1, 0) into (0.5, 1, 0), still square to the image (2, -1, 0) of
            // the in-plane direction (1, -1, 0).
            V3d n = inverse * V3d(m_normal);
            if (n.Normalize()) m_normal = V3f(n);
        }
        // The normal is not reported; its plane's band and bounds go all the same.
        m_pSegment.reset();
        BoundsChanged();
    }
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (V3f& p : pts) p = a.TransposeTimes(p);
    }
    const V3f& c = pts[0];
    const V3f& p0 = pts[1];
    const V3f& p90 = pts[2];
    const V3f& s = pts[3];
    const V3f& e = pts[4];
    const float j = (p0 - c).Length();
    if (!(j >= 1e-5f)) return;
    const V2f u((p0.x - c.x) / j, (p0.y - c.y) / j);
    // The cross product with the unit first axis gives the height of the quarter point above that
    // axis, leaving out its part along the axis.
    const float k = std::fabs((p90.y - c.y) * u.x - (p90.x - c.x) * u.y);
    if (!(k >= 1e-5f)) return;

    if (Differs(c, m_center)) {
        m_center = c;
        PropertyChanged(PropCenter, 0);
    }
    if (j != m_fRadius) {
        m_fRadius = j;
        PropertyChanged(PropRadius, 0);
    }
    float first = 0.0f;
    float second = 0.0f;
    // Radii within 0.1 % of each other make a circle. A unit circle doubled in x and y has j = k =
    // 2 and stays circular; doubled in x alone it has j = 2, k = 1 and becomes an ellipse.
    if (std::fabs(j / k - 1.0f) < 0.001f) {
        m_pEllipse.reset();
        first = std::atan2(s.y - c.y, s.x - c.x);
        second = std::atan2(e.y - c.y, e.x - c.x);
    } else {
        const Tensa::Ellipse2f ellipse(V2f(c.x, c.y), u, V2f(-u.y, u.x), j, k);
        if (m_pEllipse)
            *m_pEllipse = ellipse;
        else
            m_pEllipse = std::make_unique<Tensa::Ellipse2f>(ellipse);
        // The ends are stored as ellipse parameters, because GetArcPoint reads the angles that
        // way.
        first = ellipse.Parameter(V2f(s.x, s.y));
        second = ellipse.Parameter(V2f(e.x, e.y));
    }
    // A mirrored arc runs from the image of its old end to that of its start.
    if (transform.matrix.Determinant() < 0.0) std::swap(first, second);
    const double start = Tensa::AdjustAngle(static_cast<double>(first));
    const double end = Tensa::AdjustAngle(static_cast<double>(second));
    if (start != m_dStartAngle) {
        m_dStartAngle = start;
        PropertyChanged(PropStartAngle, 0);
    }
    if (end != m_dEndAngle) {
        m_dEndAngle = end;
        PropertyChanged(PropEndAngle, 0);
    }
}

// With angles 0 to 2 and p = 0.25, trimming from the start moves the start to 0.5, and otherwise
// the end moves to 0.5. The new angle is stored without being brought into one turn, so it can be
// negative.
bool CDxfArc::Trim(int, double p, bool fromStart)
{
    const double w = GetTotalAngle();
    if (fromStart)
        m_dStartAngle = m_dEndAngle - (1.0 - p) * w;
    else
        m_dEndAngle = m_dStartAngle + p * w;
    // The calling tool redraws; the band and the bounds follow the new angles.
    m_pSegment.reset();
    BoundsChanged();
    return true;
}

// Only the angle decides: a point in the plane but off the curve still gets the parameter of its
// direction. On -1 the caller's param is untouched.
int CDxfArc::GetParamAtPoint(const V3f& point, double& param) const
{
    V3f p = point;
    if (!ProjectPoint(p)) return -1;
    const double w = GetTotalAngle();
    if (!(w > 1e-6) || !std::isfinite(m_dStartAngle)) return -1;
    double angle = 0.0;
    if (m_pEllipse) {
        const EllipseFrame f = GetEllipseFrame();
        if (!f.valid) return -1;
        angle = ElCLib::EllipseParameter(f.placement, f.major, f.minor, gp::Pnt2d(p.x, p.y)) + f.shift;
    } else {
        if (!(m_fRadius > 1e-5f)) return -1;
        angle = ElCLib::CircleParameter(gp::Ax22d(gp::Pnt2d(m_center.x, m_center.y), gp::DX2d(), true),
                                        gp::Pnt2d(p.x, p.y));
    }
    // The angle brought into [s, s + 2π) by whole turns; one turn back when it
    // lies beyond the end, which puts it before the start.
    double d = Tensa::AdjustPeriodic(angle - m_dStartAngle, kTwoPi);
    // For a sweep of π/2 from 0, a point at angle 6 gives d = -0.28 and a negative share, which is
    // refused below.
    if (d > w) d -= kTwoPi;
    const double q = d / w;
    if (!(q >= 0.0 && q <= 1.0)) return -1;
    param = q;
    return 0;
}

util::ref_ptr<Geom2d::Curve> CDxfArc::GetSegment(int) const
{
    const double w = GetTotalAngle();
    if (!(w > 1e-6) || !std::isfinite(m_dStartAngle) || !std::isfinite(w)) return {};
    if (m_pEllipse) {
        const EllipseFrame f = GetEllipseFrame();
        if (!f.valid) return {};
        util::ref_ptr<Geom2d::Curve> basis(new Geom2d::Ellipse(f.placement, f.major, f.minor));
        // The bounds are moved into the frame's parameter: with radii 2 and 5, an arc from 0 to
        // π/2 is cut from -π/2 to 0.
        return new Geom2d::TrimmedCurve(basis, m_dStartAngle - f.shift, m_dStartAngle + w - f.shift, true);
    }
    if (!(m_fRadius > 1e-5f)) return {};
    util::ref_ptr<Geom2d::Curve> basis(
        new Geom2d::Circle(gp::Ax22d(gp::Pnt2d(m_center.x, m_center.y), gp::DX2d(), true), m_fRadius));
    return new Geom2d::TrimmedCurve(basis, m_dStartAngle, m_dStartAngle + w, true);
}

util::ref_ptr<Geom::Curve> CDxfArc::GetSegment3D(int) const
{
    const double w = GetTotalAngle();
    if (!std::isfinite(m_dStartAngle) || !std::isfinite(w)) return {};
    Tensa::Matrix3d d;
    if (HasNormal()) d.ArbAxis(V3d(m_normal));
    const V3d p = d * V3d(m_center);
    const V3d z = d.GetColumn(2);
    const gp::Pnt origin(p.x, p.y, p.z);
    const gp::Dir main(z.x, z.y, z.z);
    if (m_pEllipse) {
        const EllipseFrame f = GetEllipseFrame();
        if (!f.valid) return {};
        // The frame's x direction lies in object coordinates and has to be turned by the same
        // matrix as the centre. With the normal as main direction, parameters then grow
        // counter-clockwise about it, as the arc's angles do.
        const V3d x = d * V3d(f.direction.x, f.direction.y, 0.0);
        util::ref_ptr<Geom::Curve> basis(
            new Geom::Ellipse(gp::Ax2(origin, main, gp::Dir(x.x, x.y, x.z)), f.major, f.minor));
        return new Geom::TrimmedCurve(basis, m_dStartAngle - f.shift, m_dStartAngle + w - f.shift, true);
    }
    if (!(m_fRadius > 1e-5f)) return {};
    const V3d x = d.GetColumn(0);
    util::ref_ptr<Geom::Curve> basis(new Geom::Circle(gp::Ax2(origin, main, gp::Dir(x.x, x.y, x.z)), m_fRadius));
    return new Geom::TrimmedCurve(basis, m_dStartAngle, m_dStartAngle + w, true);
}

void CDxfArc::GetExtrudeData(util::Vector<util::PodVector<V3f>>& lists) const
{
    const double w = GetTotalAngle();
    // 72 steps a turn; a sweep of many turns, stored as read, stays bounded.
    const int n = ChordCount(w, kTwoPi / 72.0, 2);
    util::PodVector<V3f> points;
    points.Reserve(static_cast<size_t>(n) + 1);
    // Both ends are included, so n steps give n + 1 points. Each angle is computed from the start,
    // so rounding does not add up along the arc.
    for (int i = 0; i <= n; ++i) {
        const double t = m_dStartAngle + i * w / n;
        points.PushBack(V3f(static_cast<float>(m_center.x + m_fRadius * std::cos(t)),
                            static_cast<float>(m_center.y + m_fRadius * std::sin(t)), m_center.z));
    }
    lists.PushBack(points);
}

void CDxfArc::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    V3f pts[6];
    int count = 0;
    pts[count++] = GetStartPoint();
    pts[count++] = GetEndPoint();
    const double b = Tensa::AdjustPeriodic(m_dStartAngle, kTwoPi);
    // From 5 to 1 the difference is -4, so c becomes 1 and, a turn later, 7.28. The first quarter
    // turn after 5 is 6.28, and the point at angle 0 joins the two ends.
    double c = b + (m_dEndAngle - m_dStartAngle);
    if (c < b) c += kTwoPi;
    const double rest = std::fmod(b, kHalfPi);
    // A circular arc reaches its extremes in its own plane at its ends or at quarter turns. The
    // count keeps a sweep of several turns within the six places of pts.
    for (double t = rest == 0.0 ? b : b - rest + kHalfPi; t < c && count < 6; t += kHalfPi)
        pts[count++] = GetArcPoint(t);
    if (HasNormal()) {
        const Tensa::Matrix3f a = GetObjectToWorld();
        for (int i = 0; i < count; ++i) pts[i] = a * pts[i];
    }
    m_bounds.Set(pts, count);
}

} // namespace Zeichna
