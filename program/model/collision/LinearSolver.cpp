/*
 * Turns the matrix into the identity column by column and carries b along, so that b ends as the
 * solution without back substitution.
 */
#include "program/model/collision/LinearSolver.h"

#include <cmath>
#include <utility>

int SolveLinearSystem(int n, double* A, double* b)
{
    // A zero pivot lowers this for good, but the later columns are still worked.
    int result = 1;
    for (int i = 0; i < n; ++i) {
        // Strictly larger: the first of equal magnitudes stays the pivot.
        int g = i;
        double largest = std::fabs(A[i * n + i]);
        for (int r = i + 1; r < n; ++r) {
            const double m = std::fabs(A[r * n + i]);
            if (m > largest) {
                largest = m;
                g = r;
            }
        }
        double* rowI = A + i * n;
        if (g != i) {
            double* rowG = A + g * n;
            for (int c = 0; c < n; ++c) std::swap(rowI[c], rowG[c]);
            std::swap(b[i], b[g]);
        }
        const double p = rowI[i];
        // A pivot that is not a number counts as non-zero.
        if (p == 0.0) {
            result = 0;
            continue;
        }
        for (int c = i; c < n; ++c) rowI[c] /= p;
        b[i] /= p;
        for (int k = 0; k < n; ++k) {
            if (k == i) continue;
            double* rowK = A + k * n;
            const double v = rowK[i];
            if (v == 0.0) continue;
            // The pivot row is already zero left of column i. For A = {0, 2; 4, 0} and b = {2, 8}
            // the rows swap and b ends as {2, 1}.
            for (int c = i; c < n; ++c)
                if (rowI[c] != 0.0) rowK[c] -= rowI[c] * v;
            b[k] -= v * b[i];
        }
    }
    return result;
}
