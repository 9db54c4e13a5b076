#pragma once
// A root of a function between two bounds where its sign changes, by
// inverse quadratic interpolation with bisection as the safeguard.
#include "platform/tensa/math/Function.h"

namespace math {

class BracketedRoot {
public:
    // Done when f changes sign on [bound1, bound2] (or vanishes at a bound)
    // and the root is bracketed within tolerance, or |f| falls to
    // zeroTolerance, within nbIterations.
    BracketedRoot(Function& f, double bound1, double bound2, double tolerance, int nbIterations = 100,
                  double zeroTolerance = 1e-12);

    bool IsDone() const { return m_done; }
    double Root() const { return m_root; }
    double Value() const { return m_value; }
    int NbIterations() const { return m_iterations; }

private:
    bool m_done = false;
    double m_root = 0;
    double m_value = 0;
    int m_iterations = 0;
};

} // namespace math
