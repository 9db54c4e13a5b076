/*
 * Reconstructs a vehicle's motion from its rest position back to its start, out of a few path rows
 * with friction and brake factor per interval, and writes it as recorded motion.
 * CalculatePathBackwards runs the steps in a fixed order, because each fills fields the next one
 * reads: courses, dense point list, integration, row results, records. The point list begins at
 * rest, so way and time grow backwards in it; row times and records are turned round to count from
 * the start. Intermediate rows that are not active are passed over.
 */
#include "program/model/collision/KinPathBackwards.h"

#include "program/model/collision/Optimizer.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DefaultTyreModel.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/NormalizeArcNear.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>

namespace {

using Params = CKinPathBackwardsParams;
constexpr double kGravity = 9.81;

CPathBackwardsSimData RowPoint(const Params::Row& r)
{
    CPathBackwardsSimData d;
    d.posX = r.x;
    d.posY = r.y;
    d.psi = r.yaw;
    d.ny = r.course;
    d.speed = r.speed;
    return d;
}

// Stops one step short of the row it leads to, since the next piece begins with that row. The
// whole path therefore ends one step before the start row.
void AppendPiece(std::vector<CPathBackwardsSimData>& points, const Params::Row& from, const Params::Row& to, double mue,
                 double brakeFactor)
{
    for (int j = 0; j < kPathPointsPerPiece; ++j) {
        const double f = static_cast<double>(j) / kPathPointsPerPiece;
        CPathBackwardsSimData d;
        d.posX = from.x + f * (to.x - from.x);
        d.posY = from.y + f * (to.y - from.y);
        d.psi = from.yaw + f * (to.yaw - from.yaw);
        d.ny = from.course + f * (to.course - from.course);
        d.mue = mue;
        d.brakeFactor = brakeFactor;
        points.push_back(d);
    }
}

// The mean deceleration and yaw rate between two result rows; a time step
// not above 1 ms counts as 1 ms.
void IntervalRates(Params& p, int interval, int k, int prev)
{
    double dt = std::fabs(p.rows[k].time - p.rows[prev].time);
    if (!(dt > 0.001)) dt = 0.001;
    // Row k lies earlier in time than prev, so slowing down towards rest gives a positive value:
    // 10 m/s against 4 m/s over 2 s is 3 m/s2.
    p.decel[interval] = (p.rows[k].speed - p.rows[prev].speed) / dt;
    p.omega[interval] = (p.rows[k].yaw - p.rows[prev].yaw) / dt;
}

// The keep flags and the vehicles' statuses of the writing go back on every
// way out, also when a step throws.
class PathWriteScope {
public:
    PathWriteScope()
    {
        g_bKeepBackwardResults = 1;
        g_bKeepForwardResults = 0;
        m_Statuses.Save();
    }
    ~PathWriteScope()
    {
        m_Statuses.Restore();
        // Both flags are cleared, not put back to their earlier values.
        g_bKeepBackwardResults = 0;
        g_bKeepForwardResults = 0;
    }
    PathWriteScope(const PathWriteScope&) = delete;
    PathWriteScope& operator=(const PathWriteScope&) = delete;

private:
    SimStatusBackup m_Statuses;
};

// Needs at least one point. The list is walked from its end, so that the records follow each other
// from start to rest in rising time.
void WriteMotion(Params& p, CCar& car, const std::vector<CPathBackwardsSimData>& points)
{
    {
        // The inner block ends this scope before the plan view command, which is sent with the
        // statuses restored and both flags at 0.
        PathWriteScope scope;
        for (int i = 0; i < ListedCarCount(); ++i) {
            CCar* other = ListedCar(i);
            other->SetSimStatus(other == &car ? CCar::Active : CCar::Deactivated);
        }
        GetOptimizerHost().SendCommand(kCmdResetSimulation);
        car.ReadDataSet(car.GetInitialPos());
        g_dSimDirection = 1.0;

        const double T = points.back().time;
        const double sLast = points.back().way;
        DynParams& dyn = car.GetDynParams();
        const int wheels = car.WheelCount();
        for (int i = static_cast<int>(points.size()) - 1; i >= 0; --i) {
            const CPathBackwardsSimData& d = points[i];
            const bool first = i == static_cast<int>(points.size()) - 1;
            const CPathBackwardsSimData& q = first ? d : points[i + 1];
            const double dt = std::fabs(d.time - q.time);
            // Forwards in time at the start: it replaces the mean of the last interval.
            if (i == static_cast<int>(points.size()) - 2 && dt > 0.0001)
                p.omega[Params::kIntervals - 1] = (d.psi - q.psi) / dt;
            dyn.SetPos(d.posX, d.posY, 0.0);
            dyn.SetPhi(0.0, 0.0, d.psi);
            dyn.SetVel(d.speed * std::cos(d.ny), d.speed * std::sin(d.ny), 0.0);
            // With T = 3 s, the start gets -0.000001 s, and a point 1 s before rest gets 1.999999
            // s.
            car.m_dLocalTime = T - 0.000001 - d.time;
            car.m_dLocalWay = sLast - d.way;
            for (int w = 0; w < wheels; ++w) car.m_Sim.mu[w] = d.mue;
            Tensa::Vector3d& acc = dyn.GetAcc();
            acc.x = d.decel * std::cos(d.ny - d.psi);
            acc.y = d.decel * std::sin(d.ny - d.psi);
            // The rest point stands twice in the list, so the last record has dt 0; the threshold
            // gives it yaw rate 0 instead of dividing by zero.
            dyn.SetAVel(Tensa::Vector3d(0.0, 0.0, dt > 0.0001 ? (d.psi - q.psi) / dt : 0.0));
            car.PositionOntoSlopePolygon(0);
            car.WriteDataSet(1, true);
        }
    }
    GetOptimizerHost().SendCommand(kCmdPlanViewStartPos);
}

} // namespace

// A row's course points to the next used row in time, towards rest. Row 0 has no later row and
// shares the course of the piece that ends there: with row 0 at (10, 0) and the first used row at
// (0, 0), both get 0.
void CalcCourseAngles(Params& p)
{
    for (Params::Row& r : p.rows) r.course = 0.0;
    int first = Params::kStartRow;
    for (int k = 1; k < Params::kStartRow; ++k)
        if (p.rows[k].active) {
            first = k;
            break;
        }
    const auto direction = [&](int to, int from) {
        return MyAtan2(p.rows[to].y - p.rows[from].y, p.rows[to].x - p.rows[from].x);
    };
    p.rows[0].course = direction(0, first);
    int prev = 0;
    for (int k = 1; k < Params::kStartRow; ++k)
        if (p.rows[k].active) {
            p.rows[k].course = direction(prev, k);
            prev = k;
        }
    p.rows[Params::kStartRow].course = direction(prev, Params::kStartRow);
}

// AppendPiece interpolates courses linearly, so neighbours must not differ by a full turn: from
// 3.1 to -3.1 rad the points would sweep 6.2 rad through 0 instead of about 0.08 rad.
void MakeCoursesContinuous(Params& p)
{
    double near = p.rows[Params::kStartRow].course;
    for (int k = Params::kStartRow - 1; k >= 0; --k)
        if (p.rows[k].active) {
            p.rows[k].course = NormalizeArcNear(p.rows[k].course, near);
            near = p.rows[k].course;
        }
}

std::vector<CPathBackwardsSimData> BuildPathPoints(const Params& p)
{
    std::vector<CPathBackwardsSimData> points;
    points.reserve(1 + kPathPointsPerPiece * Params::kRows);
    CPathBackwardsSimData rest = RowPoint(p.rows[0]);
    rest.mue = p.mue[0];
    rest.brakeFactor = p.brakeFactor[0];
    points.push_back(rest);
    int prev = 0;
    for (int k = 1; k < Params::kStartRow; ++k)
        if (p.rows[k].active) {
            // Interval k - 1 belongs to the row that closes the piece. With only rows 1 and 3
            // active, the piece between them takes friction and brake factor 2, and entry 1 is not
            // used.
            AppendPiece(points, p.rows[prev], p.rows[k], p.mue[k - 1], p.brakeFactor[k - 1]);
            prev = k;
        }
    AppendPiece(points, p.rows[prev], p.rows[Params::kStartRow], p.mue[Params::kIntervals - 1],
                p.brakeFactor[Params::kIntervals - 1]);
    return points;
}

void IntegratePathPoints(std::vector<CPathBackwardsSimData>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        CPathBackwardsSimData& d = points[i];
        const CPathBackwardsSimData q = points[i == 0 ? 0 : i - 1];
        // Unbraked, only the sideways share of the motion slows the vehicle; brake factor 1 gives
        // full friction at any angle. Friction 0.8, factor 0.25 and 30 degrees between course and
        // yaw give 7.848 * (0.5 * 0.75 + 0.25) = 4.905 m/s2.
        d.decel = d.mue * kGravity * (std::fabs(std::sin(d.ny - d.psi)) * (1.0 - d.brakeFactor) + d.brakeFactor);
        const double step = std::sqrt((d.posX - q.posX) * (d.posX - q.posX) + (d.posY - q.posY) * (d.posY - q.posY));
        d.way = q.way + step;
        // Going backwards the speed rises: from standstill, 2 m at 4.905 m/s2 give sqrt(19.62) =
        // 4.43 m/s, reached 0.90 s before rest.
        d.speed = std::sqrt(std::fabs(q.speed * q.speed + 2.0 * d.decel * step));
        d.time = std::fabs(d.decel) > 0.001 ? q.time + (d.speed - q.speed) / d.decel : q.time;
    }
}

void FillPathResults(Params& p, const std::vector<CPathBackwardsSimData>& points)
{
    if (points.empty()) return;
    for (int k = 0; k < Params::kIntervals; ++k) {
        p.way[k] = p.decel[k] = p.omega[k] = 0.0;
        p.rows[k].time = 0.0;
        // Row 0 keeps its speed, the given end speed from which the integration started.
        if (k > 0) p.rows[k].speed = 0.0;
    }
    const double T = points.back().time;
    p.rows[0].time = T;
    int prev = 0;
    int piece = 0;
    // A row takes the point two steps before its own: 98 % of the piece.
    for (int k = 1; k < Params::kStartRow; ++k) {
        if (!p.rows[k].active) continue;
        // Counts pieces, not rows: with rows 1 and 3 active, row 3 closes the second piece, so
        // piece is 1 there.
        const size_t index = static_cast<size_t>(kPathPointsPerPiece - 1 + kPathPointsPerPiece * piece);
        if (index >= points.size()) break;
        const CPathBackwardsSimData& d = points[index];
        p.rows[k].speed = d.speed;
        p.rows[k].time = T - d.time;
        // Summed from rest up to this row, not the length of the interval alone.
        p.way[k - 1] = d.way;
        IntervalRates(p, k - 1, k, prev);
        prev = k;
        ++piece;
    }
    const CPathBackwardsSimData& last = points.back();
    Params::Row& start = p.rows[Params::kStartRow];
    start.speed = last.speed;
    start.time = T - last.time;
    p.way[Params::kIntervals - 1] = last.way;
    IntervalRates(p, Params::kIntervals - 1, Params::kStartRow, prev);
}

// False for an invalid index, a vehicle without initial position or one without a valid rest
// target. In the last case p may already hold newly read positions and courses.
bool CalculatePathBackwards(Params& p, int car)
{
    if (!IsCarIndex(car)) return false;
    CCar& c = g_Cars[car];
    if (!c.GetInitialPos()) return false;
    if (p.takeCarPos) {
        g_Optimizer.GetPathBackwardsPositions(car, &p);
        CalcCourseAngles(p);
    }
    if (!c.m_RestTarget.bValid) return false;

    MakeCoursesContinuous(p);
    std::vector<CPathBackwardsSimData> points = BuildPathPoints(p);
    IntegratePathPoints(points);
    FillPathResults(p, points);
    WriteMotion(p, c, points);
    // Copied only after WriteMotion, which still replaces the yaw rate of the last interval.
    c.m_KinBackwards = p;
    return true;
}

// The reciprocal of the wheel's maximum slip angle: 0.125 rad gives 8. The index is checked
// against the array size, not the vehicle's wheel count; outside it the result is 0.
double CCar::GetCharacteristic(int wheel) const
{
    if (wheel < 0 || wheel >= kMaxWheels) return 0.0;
    return 1.0 / MaxSlipAngleRad(m_WheelData[wheel]);
}
