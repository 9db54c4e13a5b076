#pragma once
// A readable tick spacing for a diagram axis: 1, 2, 5 or 10 times a power of
// ten, near range / n (n = 0 means 10; the sign of range does not count).
double GetScaleStep(double range, int n);
