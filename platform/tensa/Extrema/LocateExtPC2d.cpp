#include "platform/tensa/Extrema/LocateExtPC2d.h"

#include "platform/tensa/Extrema/PointCurveDistance.h"

#include <algorithm>
#include <cmath>

namespace Extrema {

LocateExtPC2d::LocateExtPC2d(const gp::Pnt2d& p, const Geom2d::Curve& c, double u0, double uMin, double uSup,
                             double tolF)
{
    Initialize(c, uMin, uSup, tolF);
    Perform(p, u0);
}

void LocateExtPC2d::Initialize(const Geom2d::Curve& c, double uMin, double uSup, double tolF)
{
    m_curve = &c;
    m_uMin = std::max(uMin, c.FirstParameter());
    m_uSup = std::min(uSup, c.LastParameter());
    m_tol = tolF;
    m_done = false;
}

// The range is sampled, so a start parameter near a maximum of the distance
// still leads to the minimum; the best sample (the start parameter among
// them) is then refined between its neighbours. Within the range the answer
// is the nearest point, also where that is an end of the range.
void LocateExtPC2d::Perform(const gp::Pnt2d& p, double u0)
{
    m_done = false;
    if (!m_curve || !(m_uMin <= m_uSup) || std::isnan(u0)) return;
    const detail::PointCurveDistance dist{*m_curve, p};

    if (!std::isfinite(m_uMin) || !std::isfinite(m_uSup)) {
        // An unbounded curve (a line): Newton's method from the start.
        double u = std::isfinite(u0) ? u0 : 0.0;
        for (int i = 0; i < 100; ++i) {
            double f, d;
            dist.FD(u, f, d);
            if (!(d > 0)) return;
            const double step = f / d;
            u = std::clamp(u - step, m_uMin, m_uSup);
            if (std::fabs(step) <= 1e-14 * (1 + std::fabs(u))) {
                m_done = std::isfinite(u);
                break;
            }
        }
        if (!m_done) return;
        m_sqDist = dist.SquareDistance(u);
        m_point = POnCurv2d(u, m_curve->Value(u));
        return;
    }

    constexpr int kSamples = 64;
    const double a = m_uMin;
    const double b = m_uSup;
    const double start = std::clamp(u0, a, b);
    double bestU = start;
    double best = dist.SquareDistance(start);
    double lo = a;
    double hi = b;
    for (int i = 0; i <= kSamples; ++i) {
        const double u = i == kSamples ? b : a + (b - a) * i / kSamples;
        const double d = dist.SquareDistance(u);
        if (d < best) {
            best = d;
            bestU = u;
        }
    }
    // Bracket the best parameter by its neighbouring samples.
    const double h = (b - a) / kSamples;
    lo = std::max(a, bestU - h);
    hi = std::min(b, bestU + h);
    double u = bestU;
    if (hi > lo) {
        const double flo = dist.F(lo);
        const double fhi = dist.F(hi);
        if (flo <= 0 && fhi >= 0) {
            u = dist.Root(lo, hi, flo, fhi);
        } else if (flo > 0) {
            u = lo; // the distance grows from lo on
        } else {
            u = hi;
        }
    }
    const double du = dist.SquareDistance(u);
    if (best < du) u = bestU;
    m_sqDist = std::min(best, du);
    m_point = POnCurv2d(u, m_curve->Value(u));
    m_done = true;
}

} // namespace Extrema
