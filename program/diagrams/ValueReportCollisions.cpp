// The report's sections about the stored collisions.
#include "program/diagrams/ValuesWnd.h"

#include "program/collision/ImpactState.h"
#include "program/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/vehicle/Car.h"

#include <algorithm>
#include <cmath>

using namespace value_report;

// Combines each vehicle's EES values as the root of the sum of their squares, because energies add
// up and speeds do not: 3 and 4 give 5, not 7. Without a first record nothing is appended;
// otherwise each counted vehicle gets a line, with 0.0 when no record names it.
void CValuesWnd::WriteTotalEES()
{
    const CRurovData* r = g_RurovList.GetFirst();
    if (!r) return;
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    double sum[kMaxCars] = {};
    // The records in list order, as many as the last stored number counts.
    for (int walked = 0; r && walked <= g_LastRurovNo; r = r->next, ++walked) {
        // An index outside the clamped vehicle count is skipped, which keeps the writes inside
        // sum.
        if (r->car1 >= 0 && r->car1 < cars) sum[r->car1] += r->ees1 * r->ees1;
        if (r->car2 >= 0 && r->car2 < cars) sum[r->car2] += r->ees2 * r->ees2;
    }
    std::wstring t = L"\r\n\r\n" + LoadAppString(129) + L"\r\n\r\n";
    for (int i = 0; i < cars; ++i) {
        std::wstring line = Format("%-2d ", i + 1) + g_Cars[i].m_strName + L" [km/h]:" +
                            Format("\t%.1lf \r\n", ToUnit(ReportUnit::Speed, std::sqrt(sum[i])));
        ReplaceUnitText(ReportUnit::Speed, line);
        t += line;
    }
    AppendPair(t, false);
}
