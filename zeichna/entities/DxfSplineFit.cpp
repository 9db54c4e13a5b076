/*
 * Computes a spline's control points and knots from its fit points, and finds the parameters at
 * which the finished curve passes near given points. Refit runs when the pending flag is set: it
 * builds chord-length parameters on 0 to 1, settles degree and end conditions in a FitInput, and
 * hands that to Interpolate or ConstrainedFit. Both place knots with AverageKnots and solve
 * through BandSystem, and Refit then writes the result into m_curve. The parameter search goes the
 * other way: SampleCurve turns m_curve into a polyline, and ParamNear picks the closest stretch
 * and can refine the answer.
 */
#include "zeichna/entities/DxfSpline.h"

#include "platform/tensa/Extrema/LocateExtPC2d.h"
#include "zeichna/entities/NurbRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zeichna {

namespace {

using V3d = Tensa::Vector3d;

// Fit points closer than this to the previous kept one are dropped.
constexpr double kCoincident = 1e-5;
// Parameters closer than this make the closing derivative estimate unsound.
constexpr double kParamGap = 1e-5;
// The shortest derivative condition; the single-precision value as stored.
constexpr double kShortestDerivative = static_cast<double>(0.0001f);

// An upper-triangular band matrix and its three right-hand sides, built up
// row by row with Givens rotations: a least-squares solver whose work grows
// linearly with the number of rows.
class BandSystem {
public:
    // m_a keeps width entries per row with the diagonal in column 0, so matrix element (i, i + l)
    // sits at A(i, l). The zero fill matters: a diagonal still at 0 marks a column that has not
    // met a row yet.
    BandSystem(int columns, int width)
        : m_n(columns), m_w(width), m_a(static_cast<size_t>(columns) * width, 0.0),
          m_z(static_cast<size_t>(columns) * 3, 0.0)
    {}

    // A row of count values from column first, with its right-hand side.
    void AddRow(int first, const double* values, int count, const V3d& rhs)
    {
        // The copy is padded with zeros to the full width because the rotations can fill in
        // entries to the right of count.
        std::vector<double> h(static_cast<size_t>(m_w), 0.0);
        std::copy(values, values + std::min(count, m_w), h.begin());
        double y[3] = {rhs.x, rhs.y, rhs.z};
        for (int i = 0; i < m_w; ++i) {
            const int row = first + i;
            if (row >= m_n) break;
            const double piv = h[static_cast<size_t>(i)];
            // Skipping a zero entry also keeps Givens from dividing by a zero pivot.
            if (piv == 0.0) continue;
            double& d = A(row, 0);
            double c = 0.0;
            double s = 0.0;
            // Each rotation clears h[i] against the stored row and carries the rest of the row and
            // y along. What is left in y after the last one is this row's share of the
            // least-squares residual, and it is dropped.
            Givens(piv, d, c, s);
            for (int k = 0; k < 3; ++k) Rotate(c, s, y[k], Z(row, k));
            for (int j = i + 1; j < m_w; ++j) Rotate(c, s, h[static_cast<size_t>(j)], A(row, j - i));
        }
    }

    // Back substitution; a column the rows never reached gets 0.
    std::vector<V3d> Solve() const
    {
        std::vector<V3d> c(static_cast<size_t>(m_n));
        // Runs from the last row up, because row i needs the coefficients i + 1 to i + m_w - 1.
        for (int i = m_n - 1; i >= 0; --i) {
            double v[3] = {Z(i, 0), Z(i, 1), Z(i, 2)};
            for (int l = 1; l < m_w && i + l < m_n; ++l) {
                const V3d& known = c[static_cast<size_t>(i + l)];
                v[0] -= known.x * A(i, l);
                v[1] -= known.y * A(i, l);
                v[2] -= known.z * A(i, l);
            }
            const double d = A(i, 0);
            c[static_cast<size_t>(i)] = d != 0.0 ? V3d(v[0] / d, v[1] / d, v[2] / d) : V3d();
        }
        return c;
    }

private:
    static void Givens(double piv, double& diag, double& c, double& s)
    {
        // The larger magnitude is factored out so that the squared ratio stays at most 1. diag
        // starts at 0 and is replaced by the positive r, so it needs no fabs. With diag 3 and piv
        // 4, r is 5, c is 0.6 and s is 0.8.
        const double a = std::fabs(piv);
        const double r = a >= diag ? a * std::sqrt(1.0 + (diag / piv) * (diag / piv))
                                   : diag * std::sqrt(1.0 + (piv / diag) * (piv / diag));
        c = diag / r;
        s = piv / r;
        diag = r;
    }
    // z is the matrix or right-hand-side element, h the row's.
    static void Rotate(double c, double s, double& h, double& z)
    {
        // Both old values are saved because each new value depends on the pair.
        const double z0 = z;
        const double h0 = h;
        z = c * z0 + s * h0;
        h = c * h0 - s * z0;
    }
    double& A(int row, int col) { return m_a[static_cast<size_t>(row) * m_w + col]; }
    double A(int row, int col) const { return m_a[static_cast<size_t>(row) * m_w + col]; }
    double& Z(int row, int k) { return m_z[static_cast<size_t>(row) * 3 + k]; }
    double Z(int row, int k) const { return m_z[static_cast<size_t>(row) * 3 + k]; }

    int m_n;
    int m_w;
    std::vector<double> m_a;
    std::vector<double> m_z;
};

// Knots of degree p over the parameters v by averaging: clamped at 0 and 1,
// v.size() control points.
KnotVector AverageKnots(const std::vector<double>& v, int p)
{
    // Needs at least p + 1 parameters, or the two clamped ends would overlap. For p = 3 and v = 0,
    // 0.25, 0.5, 0.75, 1 there is one interior knot, the mean of the middle three, which gives 0,
    // 0, 0, 0, 0.5, 1, 1, 1, 1.
    const int M = static_cast<int>(v.size());
    KnotVector t(M + p + 1);
    for (int i = 0; i <= p; ++i) t[static_cast<size_t>(i)] = 0.0;
    for (int j = 1; j <= M - p - 1; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i) sum += v[static_cast<size_t>(i)];
        t[static_cast<size_t>(j + p)] = sum / p;
    }
    for (int i = M; i <= M + p; ++i) t[static_cast<size_t>(i)] = 1.0;
    return t;
}

// The first derivative at x[0] of the polynomial through (x[i], y[i]), from
// Newton's divided differences; false when two nodes nearly coincide.
bool NewtonDerivativeAtFirst(const std::vector<double>& x, std::vector<V3d> y, V3d& derivative)
{
    // Only neighbours are compared, which is enough for nodes in ascending or descending order.
    const size_t n = x.size();
    for (size_t i = 1; i < n; ++i)
        if (std::fabs(x[i] - x[i - 1]) < kParamGap) return false;
    // Works in place from the high end down, so y[i - 1] still holds the previous order when y[i]
    // is computed. Afterwards y[j] is the divided difference over x[0] to x[j].
    for (size_t j = 1; j < n; ++j)
        for (size_t i = n - 1; i >= j; --i) y[i] = (y[i] - y[i - 1]) / (x[i] - x[i - j]);
    derivative = V3d();
    double product = 1.0;
    // At x[0] the derivative of each Newton term keeps only the product without the factor for
    // x[0]. For y = x * x at nodes 1, 0.5, 0 the differences are 1.5 and 1, and the sum is 1.5 + 1
    // * (1 - 0.5) = 2.
    for (size_t j = 1; j < n; ++j) {
        derivative += y[j] * product;
        product *= x[0] - x[j];
    }
    return true;
}

// What Refit settles before solving. q and u run in parallel, with u increasing from exactly 0 to
// exactly 1. ns and ne count the conditions at each end: 1 fixes the position, 2 the first
// derivative as well, and ds and de are read only in that case.
struct FitInput {
    std::vector<V3d> q;
    std::vector<double> u;
    int k = 0;
    int ns = 1;
    int ne = 1;
    V3d start, end, ds, de;
    double smoothing = 0.0;
};

// Control points on the averaged knots over the parameters, through every point.
std::vector<V3d> Interpolate(const FitInput& in, KnotVector& knots)
{
    const int m = static_cast<int>(in.q.size());
    knots = AverageKnots(in.u, in.k);
    // As many unknowns as points, so the system is square and the least-squares answer passes
    // through the points. A point touches the k + 1 basis functions that are nonzero on its span,
    // hence the width.
    BandSystem system(m, in.k + 1);
    double N[kMaxNurbDegree + 1];
    for (int i = 0; i < m; ++i) {
        const int span = knots.BasisFuns(in.k, in.u[static_cast<size_t>(i)], N);
        system.AddRow(span - in.k, N, in.k + 1, in.q[static_cast<size_t>(i)]);
    }
    return system.Solve();
}

// The rows of the jumps of the k-th derivative at the interior knots.
void AddJumpRows(BandSystem& system, const KnotVector& t, int k, int M, int fixedStart, int unknowns, double weight)
{
    // The inverse of the mean knot interval. It scales k of the k + 1 factors below, and the one
    // left unscaled cancels the length in the numerator, so the entries do not depend on the
    // parameter scale.
    const double fac = (M - k) / (t[static_cast<size_t>(M)] - t[static_cast<size_t>(k)]);
    std::vector<double> row(static_cast<size_t>(k) + 2);
    for (int l = k + 1; l <= M - 1; ++l) {
        const double tl = t[static_cast<size_t>(l)];
        // The k + 2 basis functions whose support has knot l among its knots. For k = 1 and knots
        // 0, 0, 0.5, 1, 1 the row at 0.5 is weight times 1, -2, 1, a second difference. Interior
        // knots must be distinct, since a repeated one would make a factor zero.
        for (int j = l - k - 1, n = 0; j <= l; ++j, ++n) {
            double product = 1.0;
            bool first = true;
            for (int i = j; i <= j + k + 1; ++i) {
                if (i == l) continue;
                product *= (tl - t[static_cast<size_t>(i)]) * (first ? 1.0 : fac);
                first = false;
            }
            row[static_cast<size_t>(n)] =
                weight * (t[static_cast<size_t>(j + k + 1)] - t[static_cast<size_t>(j)]) / product;
        }
        // Coefficients held at zero by the end conditions add nothing to the jump, so their
        // columns are cut off and the rest shifted to start at 0.
        const int firstColumn = std::max(l - k - 1, fixedStart);
        const int lastColumn = std::min(l, fixedStart + unknowns - 1);
        if (lastColumn < firstColumn) continue;
        system.AddRow(firstColumn - fixedStart, row.data() + (firstColumn - (l - k - 1)), lastColumn - firstColumn + 1,
                      V3d());
    }
}

// A polynomial that meets the end conditions plus a spline through (or near)
// the interior points' residuals, whose value and, with a derivative
// condition, first derivative vanish at the ends.
std::vector<V3d> ConstrainedFit(const FitInput& in, KnotVector& knots)
{
    const int m = static_cast<int>(in.q.size());
    const int k = in.k;
    const double u0 = in.u.front();
    const double u1 = in.u.back();
    const double delta = u1 - u0;

    std::vector<double> bezierKnots(static_cast<size_t>(2 * k + 2));
    for (int i = 0; i <= k; ++i) {
        bezierKnots[static_cast<size_t>(i)] = u0;
        bezierKnots[static_cast<size_t>(k + 1 + i)] = u1;
    }
    // A single Bezier piece of degree k over the whole domain. Its inner control points stay at
    // the origin where no condition sets them; the residual spline makes up for that at the
    // points.
    NurbCurve poly(k + 1, k);
    for (int i = 0; i < 2 * k + 2; ++i) poly.Knot(i) = bezierKnots[static_cast<size_t>(i)];
    std::vector<V3d> b(static_cast<size_t>(k) + 1);
    b[0] = in.start;
    // The derivative at the end of a Bezier piece is k / delta times the first control leg, so the
    // leg is the derivative times delta / k. With both derivatives given, b[1] and b[k - 1] are
    // separate points only from degree 3 on.
    if (in.ns == 2) b[1] = b[0] + in.ds * (delta / k);
    b[static_cast<size_t>(k)] = in.end;
    if (in.ne == 2) b[static_cast<size_t>(k - 1)] = b[static_cast<size_t>(k)] - in.de * (delta / k);
    for (int i = 0; i <= k; ++i) {
        const V3d& p = b[static_cast<size_t>(i)];
        poly.ControlPoint(i) = H3POINT{p.x, p.y, p.z, 1.0};
    }

    // The parameters with one more beside each end that has a derivative.
    const std::vector<double>& u = in.u;
    std::vector<double> v{u.front()};
    // ns is 2 here, so the extra parameter is halfway to the next one. Three points at 0, 0.5, 1
    // with both derivatives become 0, 0.25, 0.5, 0.75, 1.
    if (in.ns == 2) v.push_back(u[0] + (u[1] - u[0]) / in.ns);
    v.insert(v.end(), u.begin() + 1, u.end() - 1);
    if (in.ne == 2) v.push_back(u[u.size() - 2] + (u.back() - u[u.size() - 2]) / in.ne);
    v.push_back(u.back());
    const int M = static_cast<int>(v.size());
    knots = AverageKnots(v, k);

    // The first ns and last ne coefficients stay zero, which makes value and derivative of this
    // spline vanish there. M is m plus one for each derivative, so m - 2 unknowns remain, one per
    // interior point: without smoothing the curve passes through them.
    const int unknowns = M - in.ns - in.ne;
    std::vector<V3d> coefficients(static_cast<size_t>(M));
    if (unknowns > 0) {
        // One column wider than the rows of the points: the jump rows span k + 2.
        BandSystem system(unknowns, k + 2);
        double N[kMaxNurbDegree + 1];
        for (int i = 1; i <= m - 2; ++i) {
            const double ui = in.u[static_cast<size_t>(i)];
            E3POINT p;
            poly.Point(std::clamp(ui, u0, u1), p);
            // The spline only has to supply what the polynomial misses at this point.
            const V3d residual = in.q[static_cast<size_t>(i)] - V3d(p.x, p.y, p.z);
            const int span = knots.BasisFuns(k, ui, N);
            const int firstColumn = std::max(span - k, in.ns);
            const int lastColumn = std::min(span, M - in.ne - 1);
            if (lastColumn < firstColumn) continue;
            system.AddRow(firstColumn - in.ns, N + (firstColumn - (span - k)), lastColumn - firstColumn + 1, residual);
        }
        if (in.smoothing != 0.0 && M > k + 1) AddJumpRows(system, knots, k, M, in.ns, unknowns, in.smoothing);
        const std::vector<V3d> solved = system.Solve();
        std::copy(solved.begin(), solved.end(), coefficients.begin() + in.ns);
    }

    // The polynomial on the residual spline's knots, then the two added.
    for (int l = k + 1; l <= M - 1; ++l) poly.KnotInsert(knots[static_cast<size_t>(l)], 1);
    if (poly.GetNumControlPoints() != M) return {};
    for (int i = 0; i < M; ++i) {
        const H3POINT& h = poly.GetControlPoint(i);
        coefficients[static_cast<size_t>(i)] += V3d(h.x, h.y, h.z);
    }
    return coefficients;
}

} // namespace

// Rebuilds m_curve from the fit points. The pending flag is cleared before anything can fail, so a
// failed fit is not retried until the flag is set again, and m_curve is left as it was because it
// is written only at the end.
void DxfSpline::Refit()
{
    if (m_fitPoints.Empty() || !(m_nFlags & FlagRefitPending)) return;
    m_nFlags &= ~static_cast<uint32_t>(FlagRefitPending);
    ClearCaches();

    const bool closed = IsClosed();
    // A closed spline counts its first point again as the last, so three fit points give g = 4 and
    // a cubic.
    const int g = FitCount() + (closed ? 1 : 0);
    const int h = g >= 4 ? 3 : g - 1;
    const bool startGiven = m_startTangent.SquaredLength() >= 1e-10;
    const bool endGiven = m_endTangent.SquaredLength() >= 1e-10;
    FitInput in;
    if (h > 1) {
        in.ns = closed || startGiven ? 2 : 1;
        in.ne = closed || endGiven ? 2 : 1;
    }
    // The degree must leave room for the end conditions: three open points with both tangents have
    // h = 2 but need 1 + 1 + 1 = 3.
    in.k = std::max(h, 1 + (in.ns - 1) + (in.ne - 1));

    // Chord-length parameters over the points that are not coincident.
    std::vector<double> distance;
    double L = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(g); ++i) {
        const V3d p(m_fitPoints[i < m_fitPoints.Size() ? i : 0]);
        if (!in.q.empty()) {
            const double d = (p - in.q.back()).Length();
            if (d < kCoincident) continue;
            L += d;
        }
        in.q.push_back(p);
        distance.push_back(L);
    }
    const int m = static_cast<int>(in.q.size());
    if (m < 2) return;
    // L is at least kCoincident here, because a second point was kept, so the division is sound.
    // The ends are then set exactly to match the clamped knots.
    for (double d : distance) in.u.push_back(d / L);
    in.u.front() = 0.0;
    in.u.back() = 1.0;

    // An open curve with both end derivatives has m + 2 coefficients, enough
    // for a cubic even through three points: lowering its degree would cost
    // the start tangent.
    const bool bothEnds = !closed && in.ns == 2 && in.ne == 2;
    if (m < in.k + 1 && !bothEnds) in.k = m - 1;
    if (in.k < (closed ? 2 : 1)) return;

    in.start = in.q.front();
    in.end = in.q.back();
    if (closed) {
        if (startGiven) {
            // The derivative follows increasing parameters, and the stored start tangent points
            // the other way, so it is negated; the end tangent is used as it stands.
            in.ds = -m_startTangent;
        } else {
            std::vector<double> x;
            std::vector<V3d> y;
            // Takes the last k + 1 points backwards, so the derivative is estimated at the closing
            // point. The index stays at 0 or above because the degree was lowered to at most m - 1
            // for closed splines.
            for (int i = m - 1; i >= m - 1 - in.k; --i) {
                x.push_back(in.u[static_cast<size_t>(i)]);
                y.push_back(in.q[static_cast<size_t>(i)]);
            }
            if (!NewtonDerivativeAtFirst(x, y, in.ds)) return;
            in.start = y[0];
        }
        // The same point and derivative at both ends let the closed curve pass smoothly through
        // its seam.
        in.de = in.ds;
        in.end = in.start;
    } else {
        if (in.ns == 2) in.ds = -m_startTangent;
        if (in.ne == 2) in.de = m_endTangent;
    }
    // Only directions count from here on. Parameters run over a chord length of L in one unit, so
    // a derivative of length L matches the spacing of the points: with L = 10 and degree 3, the
    // first control leg is 10 / 3 long.
    for (V3d* d : {in.ns == 2 ? &in.ds : nullptr, in.ne == 2 ? &in.de : nullptr}) {
        if (!d) continue;
        const double length = d->Length();
        if (length < kShortestDerivative) return;
        *d = *d * (L / length);
    }

    KnotVector knots;
    std::vector<V3d> points;
    if (m_dFitTolerance > 0.0 || in.ns == 2 || in.ne == 2) {
        // The weight of the jump rows, so a larger tolerance gives a smoother curve that may miss
        // the points by more; at 0 no jump rows are added. A tolerance of 0.1 over 5 points gives
        // 0.05.
        in.smoothing = m_dFitTolerance * m_dFitTolerance * m;
        points = ConstrainedFit(in, knots);
    } else {
        points = Interpolate(in, knots);
    }
    if (points.empty()) return;

    m_nSplineFlags &= static_cast<uint16_t>(~SplineRational);
    const int count = knots.GetCount() - in.k - 1;
    m_curve.Resize(count, in.k);
    m_curve.Knots() = knots;
    for (int i = 0; i < count; ++i) {
        const V3d& p = points[static_cast<size_t>(i)];
        m_curve.ControlPoint(i) = H3POINT{p.x, p.y, p.z, 1.0};
    }
    // Bounds taken between the edit and the refit came from the old curve.
    BoundsChanged();
}

void DxfSpline::SampleCurve(util::PodVector<NurbEvaluator::CurvePoint>& out) const
{
    CheckWeightsIfDue();
    NurbRenderer renderer;
    renderer.SetSamplingMethod(NurbRenderer::StepsPerUnit);
    renderer.SetUStep(2.0);
    renderer.EvalCurve(out, nullptr, m_curve.GetControlPoints().Data(), GetNumControlPoints(),
                       m_curve.GetKnots().Data(), GetDegree(), IsPlanar() ? 2 : 3, IsRational());
}

// Works in x and y only and returns false, with u untouched, when the point has no perpendicular
// foot on a long enough stretch, for instance beyond an open end. segment may be null, and then
// the polyline's estimate is the answer.
bool DxfSpline::ParamNear(const util::PodVector<NurbEvaluator::CurvePoint>& polyline, const Geom2d::Curve* segment,
                          double x, double y, double& u) const
{
    double best = 1e20;
    bool found = false;
    double lo = 0.0;
    double hi = 0.0;
    for (size_t i = 0; i + 1 < polyline.Size(); ++i) {
        const NurbEvaluator::CurvePoint& a = polyline[i];
        const NurbEvaluator::CurvePoint& b = polyline[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        if (length < 1e-4) continue;
        // The foot's position along the stretch, 0 at a and 1 at b. For a = (0, 0) with u = 0, b =
        // (4, 0) with u = 0.5 and the point (1, 2), t is 0.25, the distance 2 and u 0.125.
        const double t = ((x - a.x) * dx + (y - a.y) * dy) / (length * length);
        if (t < -1e-6 || t > 1.000001) continue;
        const double distance = std::fabs((x - a.x) * dy - (y - a.y) * dx) / length;
        if (distance < best) {
            best = distance;
            u = a.u + t * (b.u - a.u);
            lo = a.u;
            hi = b.u;
            found = true;
        }
    }
    if (!found) return false;
    if (segment) {
        // The search starts at the estimate and stays between the parameters of the chosen
        // stretch. If it fails or ends at something other than a minimum, the estimate stands.
        const Extrema::LocateExtPC2d search(gp::Pnt2d(x, y), *segment, u, lo, hi, 1e-4);
        if (search.IsDone() && search.IsMin()) u = search.Point().Parameter();
    }
    return true;
}

void DxfSpline::GetParamsAtFitPoints(util::PodVector<double>& params) const
{
    params.Clear();
    if (!IsCurveConsistent()) return;
    util::PodVector<NurbEvaluator::CurvePoint> polyline;
    SampleCurve(polyline);
    const util::ref_ptr<Geom2d::Curve> segment = GetSegment(0);
    for (const Tensa::Vector3f& f : m_fitPoints) {
        double u = 0.0;
        // A fit point without an answer is skipped, so params can be shorter than the fit points
        // and its indices need not match theirs.
        if (ParamNear(polyline, segment.get(), f.x, f.y, u)) params.PushBack(u);
    }
}

void DxfSpline::RefineKnotVector()
{
    if (!IsCurveConsistent()) return;
    const int k = GetDegree();
    const int n = m_curve.GetNumKnots();
    util::PodVector<double> inserted;
    // Takes the midpoint of each knot interval inside the domain, leaving out the clamped ends.
    // Knots 0, 0, 0, 0, 0.5, 1, 1, 1, 1 of degree 3 give 0.25 and 0.75.
    for (int i = k + 1; i <= n - k - 1; ++i) inserted.PushBack((m_curve.GetKnot(i - 1) + m_curve.GetKnot(i)) / 2.0);
    if (!inserted.Empty()) m_curve.RefineKnotVector(inserted);
}

} // namespace Zeichna
