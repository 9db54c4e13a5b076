#pragma once
// Real functions of one variable for the numerical solvers. Evaluations may
// fail (false), for instance where a curve has no tangent.

namespace math {

class Function {
public:
    virtual bool Value(double x, double& f) = 0;
    virtual int GetStateNumber() { return 0; }
    virtual ~Function() = default;
};

class FunctionWithDerivative : public Function {
public:
    virtual bool Derivative(double x, double& d) = 0;
    virtual bool Values(double x, double& f, double& d) = 0;
};

} // namespace math
