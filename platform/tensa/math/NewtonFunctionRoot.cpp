/*
 * Runs Newton steps in the constructor, each clamped to the interval, and leaves the last point in
 * m_root even when m_done stays false.
 */
#include "platform/tensa/math/NewtonFunctionRoot.h"

#include <algorithm>
#include <cmath>

namespace math {

NewtonFunctionRoot::NewtonFunctionRoot(FunctionWithDerivative& f, double guess, double epsX, double epsF, double a,
                                       double b, int nbIterations)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    double x = std::clamp(guess, lo, hi);
    m_root = x;
    while (m_iterations < nbIterations) {
        ++m_iterations;
        double fx = 0;
        double dx = 0;
        if (!f.Values(x, fx, dx)) return;
        m_value = fx;
        m_derivative = dx;
        if (!std::isfinite(fx) || !std::isfinite(dx) || dx == 0) return;
        const double next = std::clamp(x - fx / dx, lo, hi);
        // The step is measured after clamping, so a point stuck at an end moves by 0 and still
        // needs |fx| within epsF to count as a root.
        const bool converged = std::abs(next - x) <= epsX && std::abs(fx) <= epsF;
        x = next;
        m_root = x;
        if (converged) {
            m_done = true;
            return;
        }
    }
}

} // namespace math
