/*
 * Measures arc length by integrating the speed of a curve numerically, and inverts that integral
 * to find the parameter at a given length. Length splits the range where the speed may be uneven
 * and integrates each piece adaptively. Init must precede Perform, which gives up without a curve
 * and otherwise calls Length for every step of its search. The range passed to Init affects only
 * the stored length; Perform searches towards the curve's own ends, or over whole turns of a
 * periodic curve.
 */
#include "platform/tensa/CPnts/AbscissaPoint.h"

#include "platform/tensa/Geom/BSplineCurve.h"
#include "platform/tensa/Geom/TrimmedCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace CPnts {

namespace {

double Speed(const Geom::Curve& c, double u)
{
    gp::Pnt p;
    gp::Vec d;
    c.D1(u, p, d);
    return d.Magnitude();
}

// Ten-point Gauss–Legendre rule on [a, b].
double Gauss(const Geom::Curve& c, double a, double b)
{
    static constexpr double x[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                                    0.9739065285171717};
    static constexpr double w[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                                    0.0666713443086881};
    const double m = 0.5 * (a + b);
    const double h = 0.5 * (b - a);
    double sum = 0;
    // The nodes lie symmetrically about the middle, so five table entries serve ten evaluations.
    // The five weights add up to 1, so a constant speed v gives 2·v·h = v·(b - a).
    for (int i = 0; i < 5; ++i) sum += w[i] * (Speed(c, m - h * x[i]) + Speed(c, m + h * x[i]));
    return sum * h;
}

// Far from the origin the speed carries rounding noise of the coordinates,
// which no split removes while the tolerance halves with every level: the
// depth bounds the work (2^12 pieces of a span are far finer than the rule needs).
constexpr int kMaxDepth = 12;

// The caller passes in whole, its own estimate for [a, b], so a level only has to evaluate the two
// halves. Their sum is accepted once it agrees with whole; otherwise each half gets half the
// tolerance, which keeps the total allowance at tol.
double Adaptive(const Geom::Curve& c, double a, double b, double whole, double tol, int depth)
{
    const double m = 0.5 * (a + b);
    const double left = Gauss(c, a, m);
    const double right = Gauss(c, m, b);
    if (depth >= kMaxDepth || std::fabs(left + right - whole) <= tol) return left + right;
    return Adaptive(c, a, m, left, 0.5 * tol, depth + 1) + Adaptive(c, m, b, right, 0.5 * tol, depth + 1);
}

// The points where the speed may have a kink or change fast: knots of a
// B-spline, quarter turns of a conic.
std::vector<double> Pieces(const Geom::Curve& c, double a, double b)
{
    const Geom::Curve* basis = &c;
    // The checks below need the underlying curve, so a trimmed curve is replaced by its basis.
    if (auto* t = dynamic_cast<const Geom::TrimmedCurve*>(basis)) basis = t->BasisCurve().get();
    std::vector<double> cuts{a};
    if (auto* bs = dynamic_cast<const Geom::BSplineCurve*>(basis)) {
        for (int i = 1; i <= bs->NbKnots(); ++i)
            if (bs->Knot(i) > a && bs->Knot(i) < b) cuts.push_back(bs->Knot(i));
    } else if (basis->GetType() == GeomAbs_Circle || basis->GetType() == GeomAbs_Ellipse) {
        const double quarter = 0.5 * std::numbers::pi;
        // Starts at the first multiple of a quarter turn strictly above a, so a is not entered
        // twice. From 1 to 4 the cuts are 1, 1.57, 3.14 and 4.
        for (double t = (std::floor(a / quarter) + 1) * quarter; t < b; t += quarter) cuts.push_back(t);
    }
    cuts.push_back(b);
    return cuts;
}

double ForwardLength(const Geom::Curve& c, double a, double b, double tol)
{
    if (c.GetType() == GeomAbs_Line) return b - a; // unit speed
    const std::vector<double> cuts = Pieces(c, a, b);
    // The pieces share the tolerance equally, with a factor of 100 in reserve: 1e-7 over four
    // pieces leaves 2.5e-10 for each. There are at least two cuts, a and b, so the divisor is not
    // zero.
    const double pieceTol = std::max(tol, 1e-15) / double(cuts.size() - 1) * 1e-2;
    double sum = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        sum += Adaptive(c, cuts[i], cuts[i + 1], Gauss(c, cuts[i], cuts[i + 1]), pieceTol, 0);
    return sum;
}

} // namespace

double AbscissaPoint::Length(const Geom::Curve& c, double tol)
{
    return Length(c, c.FirstParameter(), c.LastParameter(), tol);
}

double AbscissaPoint::Length(const Geom::Curve& c, double u1, double u2, double tol)
{
    if (u1 == u2) return 0;
    if (!std::isfinite(u1) || !std::isfinite(u2))
        return u2 > u1 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    // ForwardLength expects a < b, so a reversed range is measured forwards and negated.
    return u1 < u2 ? ForwardLength(c, u1, u2, tol) : -ForwardLength(c, u2, u1, tol);
}

AbscissaPoint::AbscissaPoint(const Geom::Curve& c, double abscissa, double u0, double resolution)
{
    Init(c, resolution);
    Perform(abscissa, u0, resolution);
}

void AbscissaPoint::Init(const Geom::Curve& c, double tol)
{
    Init(c, c.FirstParameter(), c.LastParameter(), tol);
}

void AbscissaPoint::Init(const Geom::Curve& c, double u1, double u2, double tol)
{
    m_curve = &c;
    m_tol = tol > 0 ? tol : 1e-7;
    m_length = Length(c, u1, u2, m_tol);
    m_done = false;
}

// Newton's method on L(u0, u) − abscissa, whose derivative is the speed,
// kept inside a bracket that bisection shrinks where a step would leave it.
void AbscissaPoint::Perform(double abscissa, double u0, double resolution)
{
    m_done = false;
    if (!m_curve || !std::isfinite(abscissa) || !std::isfinite(u0)) return;
    const Geom::Curve& c = *m_curve;
    // The tighter of the two tolerances applies, but not below 1e-13; a resolution that is not
    // positive leaves the one from Init.
    const double tol = std::max(std::min(m_tol, resolution > 0 ? resolution : m_tol), 1e-13);
    if (abscissa == 0) {
        m_param = u0;
        m_done = true;
        return;
    }
    const bool forwards = abscissa > 0;
    double end = forwards ? c.LastParameter() : c.FirstParameter();
    if (c.IsPeriodic()) {
        // A periodic curve may be run round several times.
        const double perTurn = ForwardLength(c, c.FirstParameter(), c.FirstParameter() + c.Period(), tol);
        if (!(perTurn > 0)) return;
        // One turn more than needed, so that rounding cannot put the target outside the bracket:
        // 2.5 turns of length give an end 4 turns away.
        const double turns = std::ceil(std::fabs(abscissa) / perTurn) + 1;
        end = u0 + (forwards ? 1 : -1) * turns * c.Period();
    }
    // The bracket is kept with lo below hi in both directions; going backwards, u0 is therefore
    // the upper end.
    double lo = forwards ? u0 : end;
    double hi = forwards ? end : u0;
    if (std::isfinite(end)) {
        if (forwards ? !(end > u0) : !(end < u0)) return;
        const double total = Length(c, u0, end, tol);
        // The target lies beyond the end of the curve, so the search stops with m_done still
        // false.
        if (std::fabs(abscissa) > std::fabs(total) + tol) return;
    }

    double u = u0;
    double s = 0; // L(u0, u)
    for (int i = 0; i < 100; ++i) {
        // The signed length grows with u in either direction, so the sign of g alone tells which
        // end of the bracket moves to u.
        const double g = s - abscissa;
        if (g < 0)
            lo = u;
        else
            hi = u;
        const double speed = Speed(c, u);
        double next = speed > 0 ? u - g / speed : 0.5 * (lo + hi);
        // Bisection needs two finite ends; on an unbounded side the Newton step is taken as it is.
        if (!(next > lo && next < hi) && std::isfinite(lo) && std::isfinite(hi)) next = 0.5 * (lo + hi);
        if (!std::isfinite(next)) return;
        // Only the stretch from u to next is integrated and added, which saves measuring again
        // from u0. The finer tolerance keeps the accumulated error small.
        s += Length(c, u, next, tol * 1e-3);
        const double step = std::fabs(next - u);
        u = next;
        // A step too small to change u also ends the loop, so success is decided separately by the
        // remaining error in length.
        if (std::fabs(s - abscissa) <= tol * 1e-3 || step <= 1e-15 * (1 + std::fabs(u))) {
            m_param = u;
            m_done = std::fabs(s - abscissa) <= tol;
            return;
        }
    }
}

} // namespace CPnts
