/*
 * Finds a zero by Brent's scheme, entirely inside the constructor; the accessors just report what
 * it left. In the loop b is the best estimate, a an earlier one, and c the point across the sign
 * change, so the root stays between b and c.
 */
#include "platform/tensa/math/BracketedRoot.h"

#include <cmath>
#include <algorithm>

namespace math {

BracketedRoot::BracketedRoot(Function& f, double bound1, double bound2, double tolerance, int nbIterations,
                             double zeroTolerance)
{
    double a = bound1;
    double b = bound2;
    double fa = 0;
    double fb = 0;
    if (!f.Value(a, fa) || !f.Value(b, fb)) return;
    if (std::fabs(fa) <= zeroTolerance) {
        m_done = true;
        m_root = a;
        m_value = fa;
        return;
    }
    if (std::fabs(fb) <= zeroTolerance) {
        m_done = true;
        m_root = b;
        m_value = fb;
        return;
    }
    // Without a sign change nothing is bracketed: m_done stays false and no iteration is counted.
    if ((fa > 0) == (fb > 0)) return;

    double c = a;
    double fc = fa;
    double d = b - a;
    double e = d;
    for (m_iterations = 1; m_iterations <= nbIterations; ++m_iterations) {
        if ((fb > 0) == (fc > 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2 * 2.2e-16 * std::fabs(b) + 0.5 * tolerance;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || std::fabs(fb) <= zeroTolerance) {
            m_done = true;
            m_root = b;
            m_value = fb;
            return;
        }
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            double p;
            double q;
            const double s = fb / fa;
            // With two distinct points this is the secant step: a = c = 0, fa = -2, b = 1, fb = 1
            // give p = 0.5 and q = 1.5, then d = 0.5 / -1.5, and b moves to 2/3.
            if (a == c) {
                p = 2 * m * s;
                q = 1 - s;
            } else {
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
                q = (qa - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            else
                p = -p;
            // An interpolated step must stay inside the bracket and be under half the step before
            // last; otherwise bisection takes over.
            if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = d;
            }
        } else {
            d = m;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
        if (!f.Value(b, fb)) return;
    }
    m_iterations = nbIterations;
}

} // namespace math
