#include "program/project/ProjectSupport.h"

#include "program/project/ProjectLinks.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarList.h"
#include "program/vehicle/DataSet.h"

#include <algorithm>

namespace {

ProjectLinks g_noLinks;
ProjectLinks* g_links = &g_noLinks;

} // namespace

void SetProjectLinks(ProjectLinks* links) { g_links = links ? links : &g_noLinks; }

ProjectLinks& ProjectLink() { return *g_links; }

void GetResultTimeRange(double& earliest, double& latest)
{
    earliest = 3.4e38;
    latest = -3.4e38;
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        if (!car) continue;
        if (const CDataSet* first = car->GetFirstPos()) earliest = std::min(earliest, first->time + car->m_dTimeOffset);
        if (const CDataSet* last = car->GetLastPos()) latest = std::max(latest, last->time + car->m_dTimeOffset);
    }
    double first = 0.0, last = 0.0;
    ProjectLink().GetReplayTimeRange(first, last);
    earliest = std::min(earliest, first);
    latest = std::max(latest, last);
    if (ProjectLink().GetFEResultTimeRange(first, last)) {
        earliest = std::min(earliest, first / 1000.0);
        latest = std::max(latest, last / 1000.0);
    }
}

void WriteDataSetAllCars()
{
    for (int i = 0; i < ListedCarCount(); ++i)
        if (CCar* car = ListedCar(i)) car->WriteDataSet(0, true);
}
