#pragma once
// A small dense system A·x = b solved in place, for the backward impact
// calculation and the kinematics' collision report.

// Gauss–Jordan elimination with partial pivoting. A holds n × n doubles row by
// row and is overwritten; b receives the solution. 1 when every pivot was
// non-zero, 0 when at least one was exactly zero (that column is skipped and b
// holds the partial elimination). n of 0 or less succeeds at once.
int SolveLinearSystem(int n, double* A, double* b);
