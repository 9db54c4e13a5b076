/*
 * Does the row arithmetic from which a table lookup forms a + (b - a)·f, treating the time like
 * any other value.
 */
#include "program/model/vehicle/SimBaseData.h"

#include <algorithm>

CSimBaseData CSimBaseData::Difference(const CSimBaseData& other) const
{
    const size_t n = std::min(m_Values.size(), other.m_Values.size());
    CSimBaseData r(m_dTime - other.m_dTime, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i) r.m_Values[i] = m_Values[i] - other.m_Values[i];
    return r;
}

CSimBaseData CSimBaseData::Sum(const CSimBaseData& other) const
{
    const size_t n = std::min(m_Values.size(), other.m_Values.size());
    CSimBaseData r(m_dTime + other.m_dTime, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i) r.m_Values[i] = m_Values[i] + other.m_Values[i];
    return r;
}

CSimBaseData CSimBaseData::Scale(double factor) const
{
    // The time is scaled too: with a at 2 s, b at 4 s and f = 0.25, the sum lands on a row at 2.5
    // s.
    CSimBaseData r(m_dTime * factor, m_Values);
    for (double& v : r.m_Values) v *= factor;
    return r;
}

CSimBaseData& CSimBaseData::Assign(const CSimBaseData& other)
{
    m_dTime = other.m_dTime;
    m_Values = other.m_Values;
    return *this;
}
