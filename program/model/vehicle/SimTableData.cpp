/*
 * Keeps the steering and braking rows sorted by time and interpolates between them, with one set
 * of templates serving both row types. The lookup's bisection relies on the ascending order that
 * insertion keeps, so code that writes the row vectors directly must keep it too.
 */
#include "program/model/vehicle/SimTableData.h"

#include <algorithm>

namespace {

template <class Row>
void InsertByTime(std::vector<Row>& rows, const Row& row)
{
    if (rows.empty() || row.m_dTime >= rows.back().m_dTime) {
        rows.push_back(row);
        return;
    }
    // Stopping at the first strictly later row puts the new one behind rows of equal time.
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.m_dTime > row.m_dTime; });
    rows.insert(at, row);
}

template <class Row>
Row RowAt(const std::vector<Row>& rows, double t)
{
    if (rows.empty()) return Row();
    size_t lo = 0;
    size_t hi = rows.size() - 1;
    // Narrows to two neighbouring rows; a time outside the table ends at the first or last pair. A
    // single row leaves lo equal to hi, so the difference is zero and the row itself results.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (t < rows[mid].m_dTime)
            hi = mid;
        else
            lo = mid;
    }
    const CSimBaseData& a = rows[lo];
    const CSimBaseData& b = rows[hi];
    // The lower limit keeps rows of equal time from dividing by zero. Outside the table f leaves 0
    // to 1: rows at 1 s and 2 s with t = 3 give f = 2.
    const double f = (t - a.m_dTime) / std::max(b.m_dTime - a.m_dTime, 1e-4);
    return Row(a.Sum(b.Difference(a).Scale(f)));
}

template <class Row>
bool Covers(const std::vector<Row>& rows, double t)
{
    return !rows.empty() && rows.front().m_dTime <= t && t <= rows.back().m_dTime;
}

} // namespace

void CSimTableData::InsertSteeringRow(const CSimSteeringData& row)
{
    InsertByTime(m_Steering, row);
}

void CSimTableData::InsertBrakingRow(const CSimBrakingData& row)
{
    InsertByTime(m_Braking, row);
}

CSimSteeringData CSimTableData::GetSteeringAt(double t) const
{
    return RowAt(m_Steering, t);
}

CSimBrakingData CSimTableData::GetBrakingAt(double t) const
{
    return RowAt(m_Braking, t);
}

bool CSimTableData::RowsCover(const std::vector<CSimSteeringData>& rows, double t)
{
    return Covers(rows, t);
}

bool CSimTableData::RowsCover(const std::vector<CSimBrakingData>& rows, double t)
{
    return Covers(rows, t);
}
