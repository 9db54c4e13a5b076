/*
 * Evaluates, searches, exports and transforms a spline's curve, keeping stored coordinates, which
 * can lie in the spline's plane frame, apart from world coordinates. Picking goes through
 * ProjectPoint, which brings the given point into stored coordinates before distances are compared
 * in x and y. GetSegment and GetSegment3D build geometry library curves with the help of
 * SplitKnots, and GetParamAtPoint refines its answer on the first of them. Translate and
 * Transform3D move fit and control points together and announce the changes once the data is
 * consistent again.
 */
#include "zeichna/entities/DxfSpline.h"

#include "platform/tensa/Geom/BSplineCurve.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace Zeichna {

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

// The knot vector as distinct values and multiplicities, 1-based.
void SplitKnots(const KnotVector& flat, math::Array1<double>& knots, math::Array1<int>& mults)
{
    std::vector<double> values;
    std::vector<int> counts;
    for (size_t i = 0; i < flat.Size(); ++i) {
        // Exact comparison, so nearly equal knots stay separate; equal ones must be neighbours, as
        // in a sorted vector. 0, 0, 0, 0, 0.5, 1, 1, 1, 1 becomes the values 0, 0.5, 1 with
        // multiplicities 4, 1, 4.
        if (!values.empty() && flat[i] == values.back())
            ++counts.back();
        else {
            values.push_back(flat[i]);
            counts.push_back(1);
        }
    }
    knots.Resize(1, static_cast<int>(values.size()));
    mults.Resize(1, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        knots(static_cast<int>(i) + 1) = values[i];
        mults(static_cast<int>(i) + 1) = counts[i];
    }
}

} // namespace

V3d DxfSpline::GetPointAtParam(double u) const
{
    CheckWeightsIfDue();
    if (IsPlanar()) {
        E2POINT p;
        if (IsRational())
            m_curve.RPoint(u, p);
        else
            m_curve.Point(u, p);
        return V3d(p.x, p.y, GetElevation());
    }
    E3POINT p;
    if (IsRational())
        m_curve.RPoint(u, p);
    else
        m_curve.Point(u, p);
    return V3d(p.x, p.y, p.z);
}

V3d DxfSpline::GetWorldPointAtParam(double u) const
{
    return ToWorld(GetPointAtParam(u));
}

// out must have room for d + 1 vectors: the point itself, then the derivatives in rising order.
void DxfSpline::GetDerivsAtParam(double u, int d, V3d* out) const
{
    CheckWeightsIfDue();
    const size_t n = static_cast<size_t>(d) + 1;
    if (IsPlanar()) {
        std::vector<E2POINT> derivs(n);
        if (IsRational())
            m_curve.RDerivs(u, d, derivs.data());
        else
            m_curve.Derivs(u, d, derivs.data());
        // The elevation is constant along a planar curve, so it belongs to the point alone and the
        // derivatives have z = 0.
        for (size_t i = 0; i < n; ++i) out[i] = V3d(derivs[i].x, derivs[i].y, 0.0);
        out[0].z = GetElevation();
        return;
    }
    std::vector<E3POINT> derivs(n);
    if (IsRational())
        m_curve.RDerivs(u, d, derivs.data());
    else
        m_curve.Derivs(u, d, derivs.data());
    for (size_t i = 0; i < n; ++i) out[i] = V3d(derivs[i].x, derivs[i].y, derivs[i].z);
}

V3d DxfSpline::GetTangentAtParam(double u) const
{
    V3d out[2];
    GetDerivsAtParam(u, 1, out);
    return out[1];
}

V3d DxfSpline::GetWorldTangentAtParam(double u) const
{
    return ToWorld(GetTangentAtParam(u));
}

// Moves p along the world z axis onto the plane of a planar spline and returns it in stored
// coordinates; the incoming z is ignored. A spline that is not planar leaves p as it is.
bool DxfSpline::ProjectPoint(V3d& p) const
{
    if (!IsPlanar()) return true;
    if (GetNumControlPoints() == 0) return false;
    const V3d p0 = GetControlPoint(0);
    if (!HasNormal()) {
        p.z = p0.z;
        return true;
    }
    // The plane stands edge-on to the z axis, so x and y do not determine a single z on it.
    if (std::fabs(m_normal.z) < 1e-5) return false;
    const Tensa::Matrix3d m = GetPlaneFrame();
    const V3d origin = m * p0;
    // Solves normal · (p - origin) = 0 for z. With the normal (0, 0.6, 0.8) through the origin, a
    // point at x = 1, y = 4 gets z = -2.4 / 0.8 = -3.
    const double z = (m_normal.Dot(origin) - m_normal.x * p.x - m_normal.y * p.y) / m_normal.z;
    p = m.TransposeTimes(V3d(p.x, p.y, z));
    return true;
}

int DxfSpline::GetParamAtPoint(const V3f& point, double& param) const
{
    return GetParamAtPoint(point, &param);
}

// Returns the knot span of the nearest place on the curve, or -1 with param untouched. With a null
// param the exact segment is not built, and the span comes from the polyline's estimate.
int DxfSpline::GetParamAtPoint(const V3f& point, double* param) const
{
    V3d p(point);
    if (!ProjectPoint(p) || !IsCurveConsistent()) return -1;
    util::PodVector<NurbEvaluator::CurvePoint> polyline;
    SampleCurve(polyline);
    const util::ref_ptr<Geom2d::Curve> segment = param ? GetSegment(0) : util::ref_ptr<Geom2d::Curve>();
    double u = 0.0;
    if (!ParamNear(polyline, segment.get(), p.x, p.y, u)) return -1;
    if (param) *param = u;
    return m_curve.FindSpan(u);
}

int DxfSpline::GetNearestFitPoint(const V3f& point) const
{
    V3d p(point);
    if (!ProjectPoint(p)) return -1;
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    float best = std::numeric_limits<float>::max();
    int answer = -1;
    for (int i = 0; i < FitCount(); ++i) {
        const V3f& f = m_fitPoints[static_cast<size_t>(i)];
        const float d = (f.x - x) * (f.x - x) + (f.y - y) * (f.y - y);
        // Squared distances are enough to rank the points. On a tie the lower index wins, and
        // without fit points the answer stays -1.
        if (d < best) {
            best = d;
            answer = i;
        }
    }
    return answer;
}

int DxfSpline::GetNearestControlPoint(const V3f& point) const
{
    V3d p(point);
    if (!ProjectPoint(p)) return -1;
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    float best = std::numeric_limits<float>::max();
    int answer = -1;
    for (int i = 0; i < GetNumControlPoints(); ++i) {
        const V3d c = GetControlPoint(i);
        const float dx = static_cast<float>(c.x) - x;
        const float dy = static_cast<float>(c.y) - y;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            answer = i;
        }
    }
    return answer;
}

// The whole spline is one segment, so the index is ignored. The curve lies in stored x and y,
// which is what ParamNear expects, and callers must be ready for a null result.
util::ref_ptr<Geom2d::Curve> DxfSpline::GetSegment(int) const
{
    if (!IsCurveConsistent()) return {};
    math::Array1<double> knots;
    math::Array1<int> mults;
    SplitKnots(GetKnots(), knots, mults);
    math::Array1<gp::Pnt2d> poles(1, GetNumControlPoints());
    for (int i = 0; i < GetNumControlPoints(); ++i) {
        const V3d c = GetControlPoint(i);
        poles(i + 1) = gp::Pnt2d(c.x, c.y);
    }
    try {
        return new Geom2d::BSplineCurve(poles, knots, mults, GetDegree(), false);
    } catch (const std::invalid_argument&) {
        // Knots the geometry library cannot take (an empty domain, degree 0).
        return {};
    }
}

util::ref_ptr<Geom::Curve> DxfSpline::GetSegment3D(int) const
{
    if (!IsCurveConsistent()) return {};
    math::Array1<double> knots;
    math::Array1<int> mults;
    SplitKnots(GetKnots(), knots, mults);
    const Tensa::Matrix3d m = GetPlaneFrame();
    const bool planar = IsPlanar();
    const double elevation = GetElevation();
    math::Array1<gp::Pnt> poles(1, GetNumControlPoints());
    for (int i = 0; i < GetNumControlPoints(); ++i) {
        V3d c = GetControlPoint(i);
        if (planar) c.z = elevation;
        // Unlike GetSegment, the poles are taken out of the plane frame, with the elevation put in
        // first.
        c = m * c;
        poles(i + 1) = gp::Pnt(c.x, c.y, c.z);
    }
    try {
        return new Geom::BSplineCurve(poles, knots, mults, GetDegree(), false);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

bool DxfSpline::GetPlaneAxis(gp::Ax1& axis) const
{
    // Written as a negated comparison so that a NaN normal is refused too.
    if (GetNumControlPoints() < 2 || !(m_normal.SquaredLength() > 0.0)) return false;
    const V3d p0 = GetControlPoint(0);
    V3d location = p0;
    if (!IsPlanar()) {
        Tensa::Matrix3d m;
        m.ArbAxis(m_normal);
        // In the frame built on the normal, z is the height along it. The control points share a
        // plane when their heights agree with the first one's within 1e-4.
        const double d0 = m.TransposeTimes(p0).z;
        for (int i = 1; i < GetNumControlPoints(); ++i)
            if (std::fabs(m.TransposeTimes(GetControlPoint(i)).z - d0) > 1e-4) return false;
    } else {
        location = ToWorld(p0);
    }
    gp::Dir dir;
    dir.Set(m_normal.x, m_normal.y, m_normal.z);
    axis = gp::Ax1(gp::Pnt(location.x, location.y, location.z), dir);
    return true;
}

void DxfSpline::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    m_bounds.SetEmpty();
    // With positive weights the curve stays within the hull of its control points, so this box
    // encloses it but can be larger than the curve.
    for (int i = 0; i < GetNumControlPoints(); ++i) m_bounds.Extend(V3f(GetWorldControlPoint(i)));
}

void DxfSpline::Translate(const V3f& offset)
{
    const V3d v = ToStored(V3d(offset));
    const V3f vf(v);
    for (V3f& p : m_fitPoints) p = p + vf;
    for (H3POINT& h : m_curve.ControlPoints()) {
        // Control points are homogeneous, with x, y and z already multiplied by w, so the offset
        // must be too. A point at 3 with w = 2 is stored as 6; moving it by 1 gives 8, and 8 / 2 =
        // 4.
        h.x += h.w * v.x;
        h.y += h.w * v.y;
        h.z += h.w * v.z;
    }
    PropertyChanged(PropFitPoints, kAllElements);
    PropertyChanged(PropControlPoints, kAllElements);
}

void DxfSpline::Transform3D(const Tensa::AffineTransformation3d& transform, int kind)
{
    // The transformation applies to world coordinates, so the data leaves the old plane frame
    // first. It goes back only after m_normal has been updated, because the frame is taken from
    // the normal.
    if (InPlaneFrame()) ConvertStored(GetPlaneFrame(), false);
    const Tensa::Matrix3d& a = transform.matrix;
    const V3d& t = transform.translation;
    for (V3f& p : m_fitPoints) p = V3f(a * V3d(p) + t);
    for (H3POINT& h : m_curve.ControlPoints()) {
        const V3d q = a * V3d(h.x, h.y, h.z) + t * h.w;
        h.x = q.x;
        h.y = q.y;
        h.z = q.z;
    }
    // Tangents are directions, so they take the matrix but not the translation.
    m_startTangent = a * m_startTangent;
    m_endTangent = a * m_endTangent;
    if (kind & (TransformRotates | TransformScales)) {
        // A normal needs the inverse transpose to stay perpendicular under uneven scaling.
        // Doubling x turns the in-plane direction (1, -1) into (2, -1) and the normal (1, 1) into
        // (0.5, 1), whose dot product is still 0. If the matrix has no inverse, the old normal is
        // kept.
        Tensa::Matrix3d inverse = a;
        if (inverse.Invert()) {
            inverse.Transpose();
            V3d n = inverse * m_normal;
            if (n.Normalize()) m_normal = n;
        }
    }
    if (InPlaneFrame()) ConvertStored(GetPlaneFrame(), true);
    PropertyChanged(PropFitPoints, kAllElements);
    PropertyChanged(PropControlPoints, kAllElements);
    PropertyChanged(PropStartTangent, 0);
    PropertyChanged(PropEndTangent, 0);
    PropertyChanged(PropNormal, 0);
}

void DxfSpline::GetExtrudeData(util::Vector<util::PodVector<V3f>>& lists) const
{
    lists.PushBack(m_fitPoints);
}

V3d DxfSpline::GetBasePoint() const
{
    // Without fit points the base point is the origin, even when the curve has control points.
    return m_fitPoints.Empty() ? V3d() : V3d(m_fitPoints[0]);
}

} // namespace Zeichna
