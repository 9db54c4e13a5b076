/*
 * Filters samples one at a time through two identical second-order sections. Init sets the
 * coefficients and clears the history; GetOutput then relies on samples arriving in time order.
 */
#include "kzvlib/CFC.h"

#include <cmath>

namespace KZVLib {

void CCFC::Init(double cfcClass, double T, double startValue)
{
    m_class = cfcClass;
    m_T = T;
    m_x0 = m_x1 = m_x2 = startValue;
    m_y0 = m_y1 = m_y2 = 0;
    m_z0 = m_z1 = m_z2 = 0;
    CalcFilterCoefficients(T);
}

void CCFC::CalcFilterCoefficients(double T)
{
    // The constants are the ones the filter has always used (2 pi and sqrt 2
    // rounded), so filtered curves stay identical.
    m_T = T;
    m_wd = 6.283184 * m_class * 2.0775;
    m_wa = std::sin(m_wd * T / 2) / std::cos(m_wd * T / 2);
    const double wa2 = m_wa * m_wa;
    const double D = 1 + 1.41421 * m_wa + wa2;
    // The coefficients a0, a1, a2, b1 and b2 add up to 1, so a constant input settles at its own
    // value.
    m_a0 = wa2 / D;
    m_a1 = 2 * m_a0;
    m_a2 = m_a0;
    m_b1 = -2 * (wa2 - 1) / D;
    m_b2 = (-1 + 1.41421 * m_wa - wa2) / D;
}

double CCFC::GetOutput(double x)
{
    m_x0 = x;
    m_y0 = m_a0 * m_x0 + m_a1 * m_x1 + m_a2 * m_x2 + m_b1 * m_y1 + m_b2 * m_y2;
    m_z0 = m_a0 * m_y0 + m_a1 * m_y1 + m_a2 * m_y2 + m_b1 * m_z1 + m_b2 * m_z2;
    // The older value is overwritten first, and only after both sections have read the history.
    m_x2 = m_x1;
    m_x1 = m_x0;
    m_y2 = m_y1;
    m_y1 = m_y0;
    m_z2 = m_z1;
    m_z1 = m_z0;
    return m_z0;
}

double CCFC::GetOutput(double x, double T)
{
    // The history is kept, so the curve runs on.
    if (std::fabs(T - m_T) > 1e-6) CalcFilterCoefficients(T);
    return GetOutput(x);
}

} // namespace KZVLib
