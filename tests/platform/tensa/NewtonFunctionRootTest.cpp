/*
 * Runs a bounded Newton search on functions whose answer is known beforehand: x² − 2 with its root
 * √2, and a line paired with a false slope. The function object passes values and derivatives
 * through from lambdas, counts the combined evaluations and can refuse to evaluate beyond a chosen
 * x. The tests can so check the outcome as well as the work spent on it.
 */
#include "platform/tensa/math/NewtonFunctionRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Fn : math::FunctionWithDerivative {
    std::function<double(double)> f;
    std::function<double(double)> d;
    int calls = 0;
    // Largest x at which an evaluation still reports success; v and dv are filled in either way.
    // With 0.5, an evaluation at the start 1.0 fails.
    double failAbove = 1e300;

    Fn(std::function<double(double)> f_, std::function<double(double)> d_) : f(f_), d(d_) {}
    bool Value(double x, double& v) override
    {
        v = f(x);
        return x <= failAbove;
    }
    bool Derivative(double x, double& v) override
    {
        v = d(x);
        return x <= failAbove;
    }
    bool Values(double x, double& v, double& dv) override
    {
        // Only the combined call counts, so comparing calls with NbIterations() demands exactly
        // one such call per iteration.
        ++calls;
        v = f(x);
        dv = d(x);
        return x <= failAbove;
    }
};

} // namespace

TEST(NewtonFunctionRoot, FindsARootWithinTheTolerances)
{
    Fn fn([](double x) { return x * x - 2; }, [](double x) { return 2 * x; });
    math::NewtonFunctionRoot r(fn, 1.0, 1e-7, 1e-8, 0.0, 10.0, 100);
    ASSERT_TRUE(r.IsDone());
    EXPECT_NEAR(r.Root(), std::sqrt(2.0), 1e-12);
    EXPECT_LE(std::abs(r.Value()), 1e-8);
    EXPECT_LE(r.NbIterations(), 10);
    EXPECT_EQ(fn.calls, r.NbIterations());
    // A start outside the interval is moved into it.
    math::NewtonFunctionRoot outside(fn, -5.0, 1e-7, 1e-8, 0.5, 10.0);
    ASSERT_TRUE(outside.IsDone());
    EXPECT_NEAR(outside.Root(), std::sqrt(2.0), 1e-12);
}

TEST(NewtonFunctionRoot, StopsAtTheIterationLimit)
{
    // A derivative far too steep: every step is tiny, so |f| never gets small.
    Fn slow([](double x) { return x; }, [](double) { return 1e6; });
    // A step is x / 1e6, so after 100 steps x is still about 0.9999, far above the 1e-8 asked of
    // |f|.
    math::NewtonFunctionRoot r(slow, 1.0, 1e-7, 1e-8, -10.0, 10.0, 100);
    EXPECT_FALSE(r.IsDone());
    EXPECT_EQ(r.NbIterations(), 100);
    EXPECT_EQ(slow.calls, 100);
}

TEST(NewtonFunctionRoot, FailsWithoutARootInTheInterval)
{
    const struct {
        double guess, a, b;
        double failAbove;
    } cases[] = {
        // The root √2 lies beyond b: the iteration sticks at the end.
        {1.0, 0.0, 1.0, 1e300},
        // Evaluation fails.
        {1.0, 0.0, 10.0, 0.5},
        // Zero derivative at the start.
        {0.0, -1.0, 10.0, 1e300},
    };
    for (const auto& c : cases) {
        Fn fn([](double x) { return x * x - 2; }, [](double x) { return 2 * x; });
        fn.failAbove = c.failAbove;
        math::NewtonFunctionRoot r(fn, c.guess, 1e-7, 1e-8, c.a, c.b, 100);
        EXPECT_FALSE(r.IsDone()) << c.guess << " " << c.a << " " << c.b;
        EXPECT_LE(r.NbIterations(), 100);
    }
}
