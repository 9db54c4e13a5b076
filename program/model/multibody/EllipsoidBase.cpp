/*
 * Keeps a super-ellipsoid's semi-axes, exponent and circumscribed radius in step. The four single
 * setters feed one common routine, which clamps, stores, recomputes the radius and then notifies
 * the derived class.
 */
#include "program/model/multibody/EllipsoidBase.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinSemiAxis = 0.001;
constexpr double kMinExponent = 1.0;
} // namespace

CEllipsoidBase::CEllipsoidBase(const CEllipsoidBase& o) : CEllipsoidBase()
{
    *this = o;
    m_nContact = 0;
}

double CEllipsoidBase::CalcRadius()
{
    // Half the diagonal of the box around the shape, so it bounds every exponent: semi-axes 1, 1,
    // 1 give 1.7321.
    m_dRadius = std::sqrt(m_dA * m_dA + m_dB * m_dB + m_dC * m_dC);
    return m_dRadius;
}

void CEllipsoidBase::SetSemiAxisA(double a)
{
    SetShape(a, m_dB, m_dC, m_dN);
}
void CEllipsoidBase::SetSemiAxisB(double b)
{
    SetShape(m_dA, b, m_dC, m_dN);
}
void CEllipsoidBase::SetSemiAxisC(double c)
{
    SetShape(m_dA, m_dB, c, m_dN);
}
void CEllipsoidBase::SetExponent(double n)
{
    SetShape(m_dA, m_dB, m_dC, n);
}

void CEllipsoidBase::SetShape(double a, double b, double c, double n)
{
    // std::max keeps the floor for NaN too, as it returns the first argument.
    a = std::max(kMinSemiAxis, a);
    b = std::max(kMinSemiAxis, b);
    c = std::max(kMinSemiAxis, c);
    n = std::max(kMinExponent, n);
    if (a == m_dA && b == m_dB && c == m_dC && n == m_dN) return;
    m_dA = a;
    m_dB = b;
    m_dC = c;
    m_dN = n;
    // The radius comes first, so an override of ShapeChanged already sees it updated.
    CalcRadius();
    ShapeChanged();
}
