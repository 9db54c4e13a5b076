/*
 * Keeps a spline's fit data and its control-point curve in agreement while it is edited. A typical
 * setter leaves early when the value is unchanged, otherwise stores it and reports through
 * PropertyChanged, which decides whether a refit is due, the linetype caches go and the bounds are
 * stale. Edits of fit points and tangents mark a refit, while edits of control points and weights
 * purge the fit data, because the curve itself is then the source. For a planar spline with a
 * normal, points and tangents are stored in the frame of its plane; ToStored and ToWorld convert
 * between that and world coordinates.
 */
#include "zeichna/entities/DxfSpline.h"

#include "platform/fw/FwException.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(DxfSpline, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

constexpr double kPointTolerance = 1e-5;

// Exact comparison, so even the smallest move of a fit point counts as a change; control points go
// through the tolerant Near instead.
bool Same(const V3f& a, const V3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Near(double a, double b)
{
    return std::fabs(a - b) <= kPointTolerance;
}

} // namespace

DxfSpline::DxfSpline() = default;

DxfSpline::DxfSpline(const E2POINT* points, int count, unsigned stride, const double* knots, int degree)
    : m_nSplineFlags(SplinePlanar), m_curve(points, count, stride, knots, degree)
{}

DxfSpline::DxfSpline(const R2POINT* points, int count, unsigned stride, const double* knots, int degree)
    : m_nSplineFlags(SplinePlanar), m_curve(points, count, stride, knots, degree)
{
    CheckWeights();
}

DxfSpline::DxfSpline(const E3POINT* points, int count, unsigned stride, const double* knots, int degree)
    : m_curve(points, count, stride, knots, degree)
{}

DxfSpline::DxfSpline(const R3POINT* points, int count, unsigned stride, const double* knots, int degree)
    : m_curve(points, count, stride, knots, degree)
{
    CheckWeights();
}

DxfSpline::DxfSpline(const V3f* fitPoints, int count, const V3d& startTangent, const V3d& endTangent, bool closed)
    : m_nSplineFlags(closed ? SplineClosed : 0), m_startTangent(startTangent), m_endTangent(endTangent)
{
    if (count > 0) m_fitPoints.Append(fitPoints, static_cast<size_t>(count));
    // Refit acts only on a pending refit, so the bit must be set before the call or the new spline
    // would have no curve.
    m_nFlags |= FlagRefitPending;
    Refit();
}

// Clone relies on this list. A data member added to the class must be added here too, or clones
// get its default value.
DxfSpline::DxfSpline(const DxfSpline& other)
    : CDxfObject(other), m_nSplineFlags(other.m_nSplineFlags), m_fitPoints(other.m_fitPoints),
      m_dFitTolerance(other.m_dFitTolerance), m_startTangent(other.m_startTangent), m_endTangent(other.m_endTangent),
      m_normal(other.m_normal), m_curve(other.m_curve), m_fDimTextHeight(other.m_fDimTextHeight),
      m_fDimArrowLength(other.m_fDimArrowLength)
{}

DxfSpline::~DxfSpline() = default;

bool DxfSpline::HasNormal() const
{
    // A normal within 1e-5 of +Z counts as none, which spares the frame conversion. (0, 0, -1)
    // does count as a normal, since its z differs from 1 by 2.
    return std::fabs(m_normal.x) > 1e-5 || std::fabs(m_normal.y) > 1e-5 || std::fabs(m_normal.z - 1.0) > 1e-5;
}

Tensa::Matrix3d DxfSpline::GetPlaneFrame() const
{
    Tensa::Matrix3d m;
    if (InPlaneFrame()) m.ArbAxis(m_normal);
    return m;
}

V3d DxfSpline::ToWorld(const V3d& v) const
{
    return InPlaneFrame() ? GetPlaneFrame() * v : v;
}

V3d DxfSpline::ToStored(const V3d& v) const
{
    // The frame is a rotation, so its transpose is its inverse and undoes ToWorld.
    return InPlaneFrame() ? GetPlaneFrame().TransposeTimes(v) : v;
}

bool DxfSpline::IsCurveConsistent() const
{
    const int c = m_curve.GetNumControlPoints();
    const int p = m_curve.GetDegree();
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. The test for an empty curve comes
    // first, and callers rely on it before they read control point 0.
    return c > 0 && m_curve.GetNumKnots() == c + p + 1 && IsValidNurbLayout(p, m_curve.GetNumKnots());
}

V3d DxfSpline::GetControlPoint(int i) const
{
    E3POINT p;
    m_curve.GetControlPoint(i, p);
    return V3d(p.x, p.y, p.z);
}

V3d DxfSpline::GetWorldControlPoint(int i) const
{
    return ToWorld(GetControlPoint(i));
}

V3d DxfSpline::GetFitPoint(int i) const
{
    return ToWorld(V3d(m_fitPoints[static_cast<size_t>(i)]));
}

double DxfSpline::GetElevation() const
{
    const H3POINT& h = m_curve.GetControlPoint(0);
    return h.w == 1.0 ? h.z : h.z / h.w;
}

void DxfSpline::ConvertStored(const Tensa::Matrix3d& m, bool transpose)
{
    const auto apply = [&](const V3d& v) { return transpose ? m.TransposeTimes(v) : m * v; };
    for (V3f& p : m_fitPoints) p = V3f(apply(V3d(p)));
    // Control points are homogeneous, with x, y and z already multiplied by w. A rotation is
    // linear, so they can be turned without dividing by w, and w stays as it is.
    for (H3POINT& h : m_curve.ControlPoints()) {
        const V3d q = apply(V3d(h.x, h.y, h.z));
        h.x = q.x;
        h.y = q.y;
        h.z = q.z;
    }
    m_startTangent = apply(m_startTangent);
    m_endTangent = apply(m_endTangent);
}

void DxfSpline::SetSplineFlags(uint16_t flags)
{
    // The exclusive or leaves just the bits that differ, so setting a flag to the value it already
    // has reports nothing and converts nothing.
    const uint16_t changed = static_cast<uint16_t>(flags ^ m_nSplineFlags);
    m_nSplineFlags = flags;
    if (changed & SplineClosed) PropertyChanged(PropClosed, 0);
    if (changed & SplinePlanar) {
        // The flags already hold the new value here, so GetPlaneFrame would no longer supply the
        // frame when planar has just been cleared; it is built directly from the normal. Setting
        // planar takes the points from world into the frame, clearing it takes them back, and the
        // world shape stays put.
        if (HasNormal()) {
            Tensa::Matrix3d m;
            m.ArbAxis(m_normal);
            ConvertStored(m, (flags & SplinePlanar) != 0);
        }
        PropertyChanged(PropPlanar, 0);
    }
}

void DxfSpline::SetClosed(bool closed)
{
    SetSplineFlags(closed ? static_cast<uint16_t>(m_nSplineFlags | SplineClosed)
                          : static_cast<uint16_t>(m_nSplineFlags & ~SplineClosed));
}

void DxfSpline::SetPlanar(bool planar)
{
    SetSplineFlags(planar ? static_cast<uint16_t>(m_nSplineFlags | SplinePlanar)
                          : static_cast<uint16_t>(m_nSplineFlags & ~SplinePlanar));
}

void DxfSpline::SetNormal(const V3d& n)
{
    if (n == m_normal) return;
    // The points go to world coordinates through the old frame and, once the normal is replaced,
    // into the new one. Without both steps the spline would swing round with its normal. Either
    // step drops out when its normal is plain +Z.
    if (InPlaneFrame()) ConvertStored(GetPlaneFrame(), false);
    m_normal = n;
    if (InPlaneFrame()) ConvertStored(GetPlaneFrame(), true);
    PropertyChanged(PropNormal, 0);
}

void DxfSpline::SetFitTolerance(double t)
{
    if (t == m_dFitTolerance) return;
    m_dFitTolerance = t;
    PropertyChanged(PropFitTolerance, 0);
}

void DxfSpline::SetStartTangent(const V3d& v)
{
    const V3d s = ToStored(v);
    if (s == m_startTangent) return;
    m_startTangent = s;
    // A closed curve runs through its start twice: both ends share the tangent.
    if (IsClosed()) m_endTangent = -s;
    PropertyChanged(PropStartTangent, 0);
}

void DxfSpline::SetEndTangent(const V3d& v)
{
    const V3d s = ToStored(v);
    if (s == m_endTangent) return;
    m_endTangent = s;
    PropertyChanged(PropEndTangent, 0);
}

void DxfSpline::SetFitPoint(int i, const V3f& p)
{
    const V3f q(ToStored(V3d(p)));
    V3f& slot = m_fitPoints[static_cast<size_t>(i)];
    if (Same(slot, q)) return;
    slot = q;
    PropertyChanged(PropFitPoints, static_cast<uint64_t>(i));
}

void DxfSpline::InsertFitPoint(int i, const V3f& p)
{
    m_fitPoints.Insert(static_cast<size_t>(i), V3f(ToStored(V3d(p))));
    PropertyChanged(PropFitPoints, static_cast<uint64_t>(i));
}

void DxfSpline::AddFitPoint(const V3f& p)
{
    // With four points the new one goes in at index 3 and the old end moves to index 4. With a
    // single point it goes in front of that point.
    InsertFitPoint(m_fitPoints.Empty() ? 0 : FitCount() - 1, p);
}

void DxfSpline::RemoveFitPoint(int i, int n)
{
    const int count = FitCount();
    if (count <= 2 || i < 0 || i >= count || n <= 0) return;
    // The run is cut at the end of the list: with 5 points, i = 3 and n = 4 erases two.
    m_fitPoints.Erase(static_cast<size_t>(i), static_cast<size_t>(std::min(n, count - i)));
    PropertyChanged(PropFitPoints, kAllElements);
}

void DxfSpline::RemoveLastFitPoint(int n)
{
    if (n > FitCount()) return;
    RemoveFitPoint(FitCount() - n, n);
}

void DxfSpline::SetFitPoints(const util::PodVector<V3f>& points)
{
    // The input is converted first, so that the comparison and the swap both work on stored
    // coordinates.
    util::PodVector<V3f> stored;
    stored.Reserve(points.Size());
    for (const V3f& p : points) stored.PushBack(V3f(ToStored(V3d(p))));
    if (stored.Size() == m_fitPoints.Size()) {
        bool same = true;
        for (size_t i = 0; i < stored.Size() && same; ++i) same = Same(stored[i], m_fitPoints[i]);
        if (same) return;
    }
    m_fitPoints.Swap(stored);
    PropertyChanged(PropFitPoints, kAllElements);
}

void DxfSpline::PurgeFitData()
{
    m_fitPoints.Free();
    m_startTangent = V3d();
    m_endTangent = V3d();
}

void DxfSpline::WeightChanged(double w)
{
    // One weight other than 1 settles that the spline is rational. A weight of 1 settles nothing,
    // because other points may still differ, so the full scan is put off until the flag is needed.
    if (w != 1.0)
        m_nSplineFlags |= SplineRational;
    else
        m_nFlags |= FlagCheckWeights;
}

void DxfSpline::SetControlPoint(int i, const V3d& p, double w)
{
    const V3d old = GetControlPoint(i);
    if (Near(old.x, p.x) && Near(old.y, p.y) && Near(old.z, p.z) && Near(GetWeight(i), w)) return;
    // Stored premultiplied: (1, 2, 3) with weight 2 becomes (2, 4, 6, 2).
    m_curve.ControlPoint(i) = H3POINT{p.x * w, p.y * w, p.z * w, w};
    WeightChanged(w);
    PropertyChanged(PropControlPoints, static_cast<uint64_t>(i));
    PurgeFitData();
}

void DxfSpline::SetControlPoint(int i, const V3d& p)
{
    const V3d old = GetControlPoint(i);
    if (Near(old.x, p.x) && Near(old.y, p.y) && Near(old.z, p.z)) return;
    m_curve.ControlPoint(i) = H3POINT{p.x, p.y, p.z, 1.0};
    PropertyChanged(PropControlPoints, static_cast<uint64_t>(i));
    PurgeFitData();
}

void DxfSpline::SetWorldControlPoint(int i, const V3d& p, double w)
{
    SetControlPoint(i, ToStored(p), w);
}

void DxfSpline::SetWorldControlPoint(int i, const V3d& p)
{
    SetControlPoint(i, ToStored(p));
}

void DxfSpline::SetWeight(int i, double w)
{
    H3POINT& h = m_curve.ControlPoint(i);
    if (w == h.w) return;
    // A point of weight 0 has lost its position; it keeps what it holds.
    const double f = h.w != 0.0 ? w / h.w : 1.0;
    // Scaling all coordinates by the weight ratio keeps the point in place: (4, 6, 0, 2) set to
    // weight 1 becomes (2, 3, 0, 1), which is still (2, 3, 0).
    h = H3POINT{h.x * f, h.y * f, h.z * f, w};
    WeightChanged(w);
    PropertyChanged(PropWeights, static_cast<uint64_t>(i));
    PurgeFitData();
}

void DxfSpline::CheckWeights() const
{
    // The due bit and the rational bit are both cleared first, so the early return below leaves a
    // settled state.
    m_nFlags &= ~static_cast<uint32_t>(FlagCheckWeights);
    m_nSplineFlags &= static_cast<uint16_t>(~SplineRational);
    for (const H3POINT& h : m_curve.GetControlPoints())
        if (!(h.w == 1.0)) {
            m_nSplineFlags |= SplineRational;
            return;
        }
}

void DxfSpline::CheckWeightsIfDue() const
{
    if (m_nFlags & FlagCheckWeights) CheckWeights();
}

void DxfSpline::AddControlPoint(double u)
{
    if (!IsCurveConsistent()) return;
    // Inserting a knot adds a control point and keeps the shape of the curve.
    m_curve.KnotInsert(u, 1);
    PurgeFitData();
}

void DxfSpline::RemoveControlPoint(int i)
{
    if (i <= 0 || i >= GetNumControlPoints() - 2 || !IsCurveConsistent()) return;
    // A control point is removed by way of a knot. For a clamped cubic with six points and knots 0
    // 0 0 0 1 2 3 3 3 3, i = 2 gives r = 4, the knot of value 1, and a run s of 1. The guard above
    // admits i from 1 to 3 there.
    const int j = i + GetDegree();
    const int r = j - 1;
    const double u = m_curve.GetKnot(r);
    int s = 0;
    while (r + s < m_curve.GetNumKnots() && m_curve.GetKnot(r + s) == u) ++s;
    try {
        m_curve.RemoveKnot(r, s, 1);
    } catch (const fw::InvalidArgException&) {
        // The knot bounds the curve's domain (a clamped end): removing it
        // would cut the curve short, so the spline stays as it is.
        return;
    }
    // The shape changed without a report: what was measured on it goes.
    ClearCaches();
    BoundsChanged();
    PurgeFitData();
}

void DxfSpline::ShowControlPoints(bool show)
{
    if (show)
        m_nFlags |= FlagControlPointsShown;
    else
        m_nFlags &= ~static_cast<uint32_t>(FlagControlPointsShown);
}

void DxfSpline::HideFitPoints(bool hide)
{
    if (hide)
        m_nFlags |= FlagFitPointsHidden;
    else
        m_nFlags &= ~static_cast<uint32_t>(FlagFitPointsHidden);
}

void DxfSpline::SetDimTextHeight(float h)
{
    if (h == m_fDimTextHeight) return;
    m_fDimTextHeight = h;
    PropertyChanged(PropDimTextHeight, 0);
}

void DxfSpline::SetDimArrowLength(float l)
{
    if (l == m_fDimArrowLength) return;
    m_fDimArrowLength = l;
    PropertyChanged(PropDimArrowLength, 0);
}

void DxfSpline::ClearCaches() const
{
    m_dashes.Free();
    m_dots.Free();
    m_pCacheLinetype = nullptr;
}

void DxfSpline::PropertyChanged(int id, uint64_t index)
{
    bool geometry = true;
    switch (id) {
    case PropFitPoints:
    case PropFitTolerance:
    case PropStartTangent:
    case PropEndTangent:
    case PropClosed:
    case PropPlanar:
        // These properties feed the fit, so the curve is only marked here and rebuilt later;
        // several edits in a row then cost one refit.
        m_nFlags |= FlagRefitPending;
        ClearCaches();
        break;
    case PropLinetype:
    case PropControlPoints:
    case PropWeights: ClearCaches(); break;
    // A new normal turns the plane but alters no length along the curve, so the dash parameters
    // stay valid and just the bounds are renewed.
    case PropNormal: break;
    default: geometry = false; break;
    }
    if (geometry) BoundsChanged();
    CDxfObject::PropertyChanged(id, index);
}

} // namespace Zeichna
