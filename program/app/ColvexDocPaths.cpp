#include "program/app/ColvexDoc.h"

#include "program/core/AutomationLinks.h"
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <vector>

namespace {

// The plan view's display of follow paths.
constexpr uint32_t kShowFollowPaths = 0x2000000u;

void ShowFollowPaths()
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | kShowFollowPaths);
    Dde().InvalidateMainFrame();
}

// Added one by one, so that the path drops near points as an edit would.
void ReplacePath(CCar& car, const std::vector<Tensa::Vector2d>& points)
{
    car.RemoveAllTrackPoints();
    for (const Tensa::Vector2d& p : points) car.AddTrackPoint(p);
}

} // namespace

int16_t CColvexDoc::GetNrOfPathPoints(int16_t car)
{
    if (!IsCarIndex(car)) return 0;
    return static_cast<int16_t>(g_Cars[car].GetNumTrackPoints());
}

bool CColvexDoc::GetPathPoint(int16_t car, int16_t index, float* x, float* y)
{
    if (!IsCarIndex(car) || !x || !y) return false;
    const CCar& c = g_Cars[car];
    // Spline mode 0 hands out nothing, like a vehicle without a path.
    if (!c.HasTrackPoints(1)) return true;
    const int last = static_cast<int>(c.GetNumTrackPoints()) - 1;
    const Tensa::Vector2d& p = c.GetTrackPoint(static_cast<size_t>(std::clamp<int>(index, 0, last)));
    *x = static_cast<float>(p.x);
    *y = static_cast<float>(p.y);
    return true;
}

void CColvexDoc::SetPathPoints(int16_t car, int16_t count, const DocArray& points)
{
    if (!IsCarIndex(car)) return;
    if (!points.Holds(2 * int64_t{count})) return;
    std::vector<Tensa::Vector2d> path;
    path.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        path.emplace_back(points.values[2 * i], points.values[2 * i + 1]);
    ReplacePath(g_Cars[car], path);
    ShowFollowPaths();
}

void CColvexDoc::DeletePathPoints(int16_t car)
{
    if (!IsCarIndex(car)) return;
    g_Cars[car].RemoveAllTrackPoints();
    Dde().InvalidateMainFrame();
}

void CColvexDoc::MoveFollowPathXY(int16_t car, double dx, double dy)
{
    if (!IsCarIndex(car)) return;
    CCar& c = g_Cars[car];
    // Moved all at once: moving one point at a time could land it on its
    // neighbour, which the path would then drop.
    std::vector<Tensa::Vector2d> path;
    path.reserve(c.GetNumTrackPoints());
    for (size_t i = 0; i < c.GetNumTrackPoints(); ++i) {
        const Tensa::Vector2d& p = c.GetTrackPoint(i);
        path.emplace_back(p.x + dx, p.y + dy);
    }
    ReplacePath(c, path);
    ShowFollowPaths();
}
