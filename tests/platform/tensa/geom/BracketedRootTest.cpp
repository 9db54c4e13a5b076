/*
 * Checks the bracketed root finder against the zero of cosine at π/2, and checks that one- and
 * two-dimensional arrays count from a chosen lower bound and throw on an index outside it.
 */
#include "platform/tensa/math/Array1.h"
#include "platform/tensa/math/Array2.h"
#include "platform/tensa/math/BracketedRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
struct Cosine : math::Function {
    int calls = 0;
    bool Value(double x, double& f) override
    {
        ++calls;
        f = std::cos(x);
        return true;
    }
};
} // namespace

TEST(MathBracketedRoot, FindsTheSignChange)
{
    Cosine f;
    const math::BracketedRoot root(f, 1, 2, 1e-10);
    ASSERT_TRUE(root.IsDone());
    EXPECT_NEAR(root.Root(), std::numbers::pi / 2, 1e-10);
    EXPECT_LT(f.calls, 20);
    // Cosine is negative at both 2 and 3, so there is no sign change to close in on and the search
    // has to report failure.
    EXPECT_FALSE(math::BracketedRoot(f, 2, 3, 1e-10).IsDone());
}

TEST(MathArrays, IndexFromTheirLowerBounds)
{
    math::Array1<int> a(1, 3, 7);
    EXPECT_EQ(a.Length(), 3);
    EXPECT_EQ(a(3), 7);
    EXPECT_THROW(a(0), std::out_of_range);
    EXPECT_THROW(a(4), std::out_of_range);
    math::Array2<double> m(1, 2, 1, 3);
    m(2, 3) = 5;
    EXPECT_EQ(m.Value(2, 3), 5);
    EXPECT_EQ(m.NbRows(), 2);
    EXPECT_EQ(m.NbColumns(), 3);
    EXPECT_THROW(m(3, 1), std::out_of_range);
    EXPECT_THROW(m(1, 0), std::out_of_range);
}
