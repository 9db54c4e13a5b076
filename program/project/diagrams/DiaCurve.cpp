/*
 * Stores curve values limited to the float range; an index past the end is ignored.
 */
#include "program/project/diagrams/DiaCurve.h"

#include <cmath>

double LimitToFloatRange(double value)
{
    constexpr double kMax = 3.4028234663852886e38;
    constexpr double kMin = 1.1754943508222875e-38;
    if (std::isnan(value)) return value;
    if (value > kMax) return kMax;
    if (value < -kMax) return -kMax;
    // 1e-39 becomes 0, while -1e40 has already become -kMax.
    if (std::fabs(value) < kMin) return 0.0;
    return value;
}

void CDiaCurve::SetValue(size_t index, double value)
{
    if (index < m_Values.size()) m_Values[index] = LimitToFloatRange(value);
}
