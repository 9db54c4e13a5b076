/*
 * Finds the extrema of the distance from a point to a plane curve as roots of f, the dot product
 * of the vector from point to curve with the tangent. Initialize stores the curve and search
 * settings; Perform samples f over the range, refines its sign changes into roots and stores them
 * in m_points. The accessors read that list through Index, so they work only after a successful
 * Perform.
 */
#include "platform/tensa/Extrema/ExtPC2d.h"

#include "platform/tensa/Extrema/PointCurveDistance.h"
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Geom2d/TrimmedCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Extrema {

void ExtPC2d::Initialize(const Geom2d::Curve& c, int nbSamples, double tol)
{
    Initialize(c, c.FirstParameter(), c.LastParameter(), nbSamples, tol);
}

void ExtPC2d::Initialize(const Geom2d::Curve& c, double uMin, double uSup, int nbSamples, double tol)
{
    m_curve = &c;
    // The range is clipped to the curve's own; if the two do not meet, m_uMin ends up above m_uSup
    // and Perform refuses to run.
    m_uMin = std::max(uMin, c.FirstParameter());
    m_uSup = std::min(uSup, c.LastParameter());
    m_samples = std::max(nbSamples, 2);
    m_tol = tol > 0 ? tol : 1e-9;
    m_done = false;
    m_points.clear();
}

namespace {

// The pieces over which the samples are laid: the knot spans of a B-spline,
// quarter turns of a conic, the whole range otherwise.
std::vector<double> Pieces(const Geom2d::Curve& c, double a, double b)
{
    const Geom2d::Curve* basis = &c;
    if (auto* t = dynamic_cast<const Geom2d::TrimmedCurve*>(basis)) basis = t->BasisCurve().get();
    std::vector<double> cuts{a};
    if (auto* bs = dynamic_cast<const Geom2d::BSplineCurve*>(basis)) {
        for (int i = 1; i <= bs->NbKnots(); ++i)
            if (bs->Knot(i) > a && bs->Knot(i) < b) cuts.push_back(bs->Knot(i));
    } else if (basis->GetType() == GeomAbs_Circle || basis->GetType() == GeomAbs_Ellipse) {
        // Equal pieces of at most about a quarter turn, counted from a. The small subtraction
        // keeps rounding from adding a piece: a full turn gives 4, not 5.
        const int n = std::max(1, static_cast<int>(std::ceil((b - a) / (0.5 * std::numbers::pi) - 1e-9)));
        for (int i = 1; i < n; ++i) cuts.push_back(a + (b - a) * i / n);
    }
    cuts.push_back(b);
    return cuts;
}

} // namespace

void ExtPC2d::Perform(const gp::Pnt2d& p)
{
    m_done = false;
    m_points.clear();
    if (!m_curve || !(m_uMin <= m_uSup)) return;
    const detail::PointCurveDistance dist{*m_curve, p};
    auto add = [&](double u, bool isMin) {
        // A root within m_tol of a stored one is dropped, so the first entry and its isMin flag
        // stay.
        for (const Ext& e : m_points)
            if (std::fabs(e.point.Parameter() - u) <= m_tol) return;
        m_points.push_back({POnCurv2d(u, m_curve->Value(u)), dist.SquareDistance(u), isMin});
    };

    if (!std::isfinite(m_uMin) || !std::isfinite(m_uSup)) {
        if (m_curve->GetType() != GeomAbs_Line) return;
        // The foot of the perpendicular: f is linear along a line.
        double f, d;
        dist.FD(0, f, d);
        if (!(d > 0)) return;
        const double u = -f / d;
        // A foot outside the range is a valid answer with no extrema, so the search counts as
        // done.
        if (u < m_uMin || u > m_uSup) {
            m_done = true;
            return;
        }
        add(u, true);
        m_done = true;
        return;
    }

    std::vector<double> us;
    const std::vector<double> cuts = Pieces(*m_curve, m_uMin, m_uSup);
    // Each piece leaves out its end, which the next piece supplies as its start; the last end is
    // added once afterwards. Four pieces of 10 samples give 41 parameters.
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
        for (int i = 0; i < m_samples; ++i) us.push_back(cuts[k] + (cuts[k + 1] - cuts[k]) * i / m_samples);
    us.push_back(m_uSup);

    std::vector<double> fs(us.size());
    double scale = 0;
    for (size_t i = 0; i < us.size(); ++i) {
        gp::Pnt2d c;
        gp::Vec2d d1;
        m_curve->D1(us[i], c, d1);
        const gp::Vec2d r(p, c);
        // This is half the derivative of the squared distance, so it is negative while the curve
        // approaches p and positive while it recedes.
        fs[i] = r.Dot(d1);
        // The largest product of the two lengths makes the zero test below relative, independent
        // of the size of the coordinates.
        scale = std::max(scale, r.Magnitude() * d1.Magnitude());
    }
    // The centre of a circle: every point is as near as every other.
    if (std::all_of(fs.begin(), fs.end(), [&](double f) { return std::fabs(f) <= 1e-12 * scale; })) return;

    // On a whole turn the last sample repeats the first, so the neighbour before the start is the
    // last sample but one.
    const bool periodicWhole = m_curve->IsPeriodic() && m_uSup - m_uMin >= m_curve->Period() - 1e-12;
    for (size_t i = 0; i + 1 < us.size(); ++i) {
        const double fa = fs[i];
        const double fb = fs[i + 1];
        if (fa == 0) {
            // A root on a sample: a minimum where f rises through it.
            const double before = i > 0 ? fs[i - 1] : (periodicWhole ? fs[fs.size() - 2] : fb);
            if (i > 0 || periodicWhole) add(us[i], before < 0 || fb > 0);
            continue;
        }
        // A change from -2 to 1 marks a minimum, from 2 to -1 a maximum. Two roots inside one
        // interval leave the signs at its ends alike, so the samples must be dense enough to part
        // them.
        if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) add(dist.Root(us[i], us[i + 1], fa, fb), fa < 0);
    }
    if (periodicWhole && !m_points.empty()) {
        // The range's start and end are one point of the curve.
        const double last = m_points.back().point.Parameter();
        // The duplicate test in add compares plain parameters and does not see that both ends
        // coincide, so the entry at the end is removed here.
        if (m_uSup - last <= m_tol && m_points.front().point.Parameter() - m_uMin <= m_tol) m_points.pop_back();
    }
    std::sort(m_points.begin(), m_points.end(),
              [](const Ext& x, const Ext& y) { return x.point.Parameter() < y.point.Parameter(); });
    m_done = true;
}

size_t ExtPC2d::Index(int n) const
{
    // Numbers run from 1 to NbExt; anything else throws, as does a search that is not done.
    if (!m_done || n < 1 || n > NbExt()) throw std::out_of_range("Extrema::ExtPC2d extremum index");
    return size_t(n - 1);
}

double ExtPC2d::SquareDistance(int n) const
{
    return m_points[Index(n)].sqDist;
}
bool ExtPC2d::IsMin(int n) const
{
    return m_points[Index(n)].isMin;
}
const POnCurv2d& ExtPC2d::Point(int n) const
{
    return m_points[Index(n)].point;
}

} // namespace Extrema
