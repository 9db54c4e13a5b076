#include "program/model/manoeuvres/ScaleStep.h"

#include <cmath>

double GetScaleStep(double range, int n)
{
    if (!(std::fabs(range) >= 0.0001)) return 1.0;
    double b = std::fabs(range / (n == 0 ? 10 : n));
    double c = 1.0;
    // Bounded so that a range near the largest double still ends.
    for (int k = 0; b < 1.0 && k < 400; ++k) {
        b *= 10.0;
        c *= 10.0;
    }
    for (int k = 0; b > 10.0 && k < 400; ++k) {
        b /= 10.0;
        c /= 10.0;
    }
    const double d = b < 1.5 ? 1.0 : b < 3.5 ? 2.0 : b < 7.5 ? 5.0 : 10.0;
    return std::fabs(c) > 1e-6 ? d / c : 1.0;
}
