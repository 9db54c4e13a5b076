#pragma once
// Newton's method for a root of a function with derivative, kept inside an
// interval and bounded in its number of iterations.
#include "platform/tensa/math/Function.h"

namespace math {

class NewtonFunctionRoot {
public:
    // Starts at guess (moved into [a, b]); a root is found when one Newton
    // step moves by at most epsX while |f| is at most epsF. Steps that leave
    // the interval stop at its end.
    NewtonFunctionRoot(FunctionWithDerivative& f, double guess, double epsX, double epsF, double a, double b,
                       int nbIterations = 100);

    bool IsDone() const { return m_done; }
    // The root, and the function value and derivative of the last evaluation.
    double Root() const { return m_root; }
    double Value() const { return m_value; }
    double Derivative() const { return m_derivative; }
    int NbIterations() const { return m_iterations; }

private:
    bool m_done = false;
    double m_root = 0;
    double m_value = 0;
    double m_derivative = 0;
    int m_iterations = 0;
};

} // namespace math
