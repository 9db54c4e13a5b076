#include "program/model/collision/LinearSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LinearSolver, ExchangesRowsForTheLargerPivot)
{
    double A[] = {0, 1, 1, 0};
    double b[] = {2, 3};
    EXPECT_EQ(SolveLinearSystem(2, A, b), 1);
    EXPECT_DOUBLE_EQ(b[0], 3.0);
    EXPECT_DOUBLE_EQ(b[1], 2.0);
    // Every pivot non-zero: A ends as the identity.
    EXPECT_EQ(A[0], 1.0);
    EXPECT_EQ(A[1], 0.0);
    EXPECT_EQ(A[2], 0.0);
    EXPECT_EQ(A[3], 1.0);
}

TEST(LinearSolver, ZeroPivotFailsAndSkipsTheColumn)
{
    // Column 0 pivots on row 1 (|2| > |1|); column 1 is then all zero.
    double A[] = {1, 0, 2, 0};
    double b[] = {4, 6};
    EXPECT_EQ(SolveLinearSystem(2, A, b), 0);
    // Rows exchanged, row 0 scaled by 1/2, row 1 eliminated: b = (3, 4 - 3).
    EXPECT_DOUBLE_EQ(b[0], 3.0);
    EXPECT_DOUBLE_EQ(b[1], 1.0);

    double a1[] = {0};
    double b1[] = {7};
    EXPECT_EQ(SolveLinearSystem(1, a1, b1), 0);
    EXPECT_EQ(b1[0], 7.0);

    double a2[] = {4};
    double b2[] = {2};
    EXPECT_EQ(SolveLinearSystem(1, a2, b2), 1);
    EXPECT_EQ(b2[0], 0.5);

    EXPECT_EQ(SolveLinearSystem(0, nullptr, nullptr), 1);
    EXPECT_EQ(SolveLinearSystem(-3, nullptr, nullptr), 1);
}

TEST(LinearSolver, TiesKeepTheEarlierRow)
{
    // Only column 0 is non-zero and |A[1][0]| = |A[2][0]|: b keeps the partial
    // elimination, which tells which row was the pivot. Row 1: b = (2/2, 1,
    // 3 + 2·1); row 2 would give (3/-2, 2 + 3, 1).
    double A[] = {0, 0, 0, 2, 0, 0, -2, 0, 0};
    double b[] = {1, 2, 3};
    EXPECT_EQ(SolveLinearSystem(3, A, b), 0);
    EXPECT_DOUBLE_EQ(b[0], 1.0);
    EXPECT_DOUBLE_EQ(b[1], 1.0);
    EXPECT_DOUBLE_EQ(b[2], 5.0);
}

TEST(LinearSolver, EightByEightRoundTrip)
{
    // A known x, b = A x computed here; the solver must give x back.
    double A[64];
    double x[8];
    for (int i = 0; i < 8; ++i) {
        x[i] = 1.5 * i - 4.0;
        for (int j = 0; j < 8; ++j) A[i * 8 + j] = (i == j ? 10.0 : 0.0) + std::sin(1.0 + i * 8 + j);
    }
    // A zero on the diagonal forces an exchange.
    A[0] = 0.0;
    double b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = 0.0;
        for (int j = 0; j < 8; ++j) b[i] += A[i * 8 + j] * x[j];
    }
    ASSERT_EQ(SolveLinearSystem(8, A, b), 1);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(b[i], x[i], 1e-12) << i;
}

TEST(LinearSolver, NotANumberPivotCountsAsNonZero)
{
    double A[] = {std::numeric_limits<double>::quiet_NaN()};
    double b[] = {1};
    EXPECT_EQ(SolveLinearSystem(1, A, b), 1);
    EXPECT_TRUE(std::isnan(b[0]));
}

} // namespace
