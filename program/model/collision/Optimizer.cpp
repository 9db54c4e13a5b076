/*
 * Judges a simulated motion against the vehicles' targets and keeps the parameter sets already
 * tried, with their errors. Both evaluations add weighted squared deviations to one sum and
 * squared weights to another, and return the root of the quotient. They read the end states, start
 * positions and vehicle histories, so these must be filled first. The tried sets form a linked
 * list owned by the optimiser, which is searched for repeats and stored in the project file. The
 * same targets also supply the rows of the backward path and the drawn path.
 */
#include "program/model/collision/Optimizer.h"

#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/NormalizeArcNear.h"
#include "program/core/ProjectRead.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <numbers>
#include <vector>

COptimizer g_Optimizer;

namespace {

// The result block holds the impact point from this project version on.
constexpr int32_t kResultsImpactVersion = 0x1313138E;

// Bounds every loop over vehicles here that indexes the arrays of kOptCars entries, whatever
// g_nCars holds.
int CarsInUse()
{
    return std::clamp<int>(g_nCars, 0, kOptCars);
}

double SquaredDistance(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

double GroundDistance(const Tensa::Vector3d& a, const Tensa::Vector3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The distance between a position and its target relative to the target's
// distance from the start, which counts as at least 1 m.
double RelativeDistance(double d, const Tensa::Vector3d& target, const Tensa::Vector3d& start)
{
    // The floor keeps a target close to the start from blowing up the quotient or dividing by
    // zero. Being 2 m off a target 20 m away gives 0.1; 0.5 m off a target 0.2 m away gives 0.5.
    // The negated test also replaces a distance that is not a number.
    double s = GroundDistance(target, start);
    if (!(s > 1.0)) s = 1.0;
    return d / s;
}

// The angle between two headings, 0 to pi, whole turns folded away. Rounding
// can lift the cosine of equal angles just above 1, where acos has no value.
double HeadingDifference(double a, double b)
{
    // This is the cosine of a - b, so 350 and 10 degrees come out 20 degrees apart.
    const double c = std::sin(a) * std::sin(b) + std::cos(a) * std::cos(b) + 0.0;
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// The distance and heading terms of a reached position against its target.
void AddPositionError(const Tensa::Vector3d& pos, double yaw, const CarTargetPos& t, const Tensa::Vector3d& start,
                      double wd, double wa, double& f, double& w)
{
    // Both terms are fractions, which makes metres and angles comparable. With weights of 1, 2 m
    // off at 20 m and 18 degrees off in heading add 0.01 each to f and 2 to w, an error of 0.1 on
    // their own.
    const double r = RelativeDistance(GroundDistance(pos, t.Pos), t.Pos, start);
    f += wd * wd * r * r;
    const double theta = HeadingDifference(t.Phi.z, yaw);
    w += wd * wd + wa * wa;
    f += wa * wa * (theta / std::numbers::pi) * (theta / std::numbers::pi);
}

// The angle terms of the full-rotation error: each angle the flag word
// compares, its difference in half turns, wrapped into one turn when asked.
void AddFullRotationAngles(const Tensa::Vector3d& actual, const Tensa::Vector3d& target, int flags, double wa,
                           double& f, double& w)
{
    // Index j runs over roll, pitch and yaw: the compare bits are 1, 2 and 4, the wrap bits 8, 16
    // and 32. Without its wrap bit, a vehicle that spun one turn too many has a delta of 2 and
    // adds 4 times the squared weight. Angles not compared add no weight either.
    for (int j = 0; j < 3; ++j) {
        if (!(flags & (1 << j))) continue;
        double delta = (actual[j] - target[j]) / std::numbers::pi;
        if (flags & (8 << j)) delta = dNormalizeArc(delta, 1);
        w += wa * wa;
        f += wa * wa * delta * delta;
    }
}

uint64_t ResultRecordBytes(int cars, int32_t version)
{
    // The error takes 8 bytes, each vehicle five doubles, and friction, restitution and contact
    // angle 24. Two vehicles with the impact point make 136 bytes. This must change together with
    // the fields written and read below.
    return 8 + 40 * static_cast<uint64_t>(cars) + 24 + (version >= kResultsImpactVersion ? 24 : 0);
}

} // namespace

COptimizer::COptimizer()
{
    // The vehicle table may not be built yet: its rest targets start cleared
    // by their own constructor.
    ResetOwnSettings();
    g_bNoScreenUpdate = 0;
    m_bShowSingleResults = 0;
}

COptimizer::~COptimizer()
{
    ClearResults();
}

int* COptimizer::VaryOption(int i)
{
    // The order is the meaning of i for callers, so a new option belongs at the end.
    int COptimizer::*const options[] = {
        &COptimizer::m_bVarySpeeds,       &COptimizer::m_bVaryImpactXY, &COptimizer::m_bVaryImpactZ,
        &COptimizer::m_bVaryContactAngle, &COptimizer::m_bVaryHeadings, &COptimizer::m_bVaryPositions,
        &COptimizer::m_bVaryRestitution,  &COptimizer::m_bVaryFriction,
    };
    if (i < 0 || i >= static_cast<int>(std::size(options))) return nullptr;
    return &(this->*options[i]);
}

void COptimizer::ResetSettings()
{
    for (int i = 0; i < kOptCars; ++i) g_Cars[i].m_RestTarget = CarTargetPos();
    ResetOwnSettings();
}

void COptimizer::ResetOwnSettings()
{
    m_Best = COptParamSet();
    m_Trial = COptParamSet();
    for (int i = 0; i < kOptCars; ++i) {
        m_dVMax[i] = 300.0;
        m_dEESTarget[i] = 0.0;
        m_dRestDistWeight[i] = 1.0;
        m_dRestAngleWeight[i] = 1.0;
        // With a weight of 0 an energy-equivalent speed target adds nothing to the error until a
        // weight is given.
        m_dEESWeight[i] = 0.0;
        for (int k = 0; k < kOptInterTargets; ++k) {
            m_dInterDistWeight[i][k] = 1.0;
            m_dInterAngleWeight[i][k] = 1.0;
            m_nInterAngleFlags[i][k] = kOptCompareYaw;
        }
        m_nRestAngleFlags[i] = kOptCompareYaw;
    }
    m_bVaryImpactZ = m_bVaryContactAngle = m_bVaryHeadings = 0;
    m_bVaryPositions = m_bVaryRestitution = m_bVaryFriction = 0;
    m_dBestError = kOptNoError;
    m_bVarySpeeds = 1;
    m_bVaryImpactXY = 1;
    m_nMethod = kOptMethodPattern;
}

void COptimizer::ClearResults()
{
    while (COptResult* r = g_OptResults) {
        // The head moves on before the record goes, so the list stays valid throughout and ends
        // null.
        g_OptResults = r->pNext;
        delete r;
    }
}

void COptimizer::AddResult(const COptParamSet& set, double error)
{
    auto* record = new (std::nothrow) COptResult;
    // Without memory the result is dropped silently: the set is then just not found later.
    if (!record) return;
    record->Params = set;
    record->dError = error;
    // Walking the links rather than the records lets the empty list need no special case. Each
    // append passes the whole list, and the order of the trials is kept.
    COptResult** tail = &g_OptResults;
    while (*tail) tail = &(*tail)->pNext;
    *tail = record;
}

int COptimizer::GetResultCount() const
{
    int n = 0;
    for (const COptResult* r = g_OptResults; r; r = r->pNext) ++n;
    return n;
}

bool COptimizer::SameTrial(const COptParamSet& p, const COptParamSet& set)
{
    // Vehicles beyond those in use are ignored, so leftover values there cannot prevent a match.
    const int n = CarsInUse();
    // Positions are compared by squared distance: 1e-6 is 1 mm, and the 1e-8 for the impact point
    // below is 0.1 mm. Speeds of 50 and 50.005 km/h count as equal, 50 and 50.02 do not.
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(p.dSpeed[i] - set.dSpeed[i]) < 0.01 && std::fabs(p.dHeading[i] - set.dHeading[i]) <= 0.001 &&
              SquaredDistance(p.Position[i], set.Position[i]) <= 1e-6))
            return false;
    if (!(SquaredDistance(p.ImpactPoint, set.ImpactPoint) < 1e-8)) return false;
    return !(std::fabs(p.dContactAngle - set.dContactAngle) > 0.001 || std::fabs(p.dFriction - set.dFriction) > 0.001 ||
             std::fabs(p.dRestitution - set.dRestitution) > 0.001);
}

int COptimizer::FindResult(const COptParamSet& set, double* error) const
{
    // Set before the search, so that a miss never leaves the caller's old value standing.
    if (error) *error = kOptNoError;
    for (const COptResult* r = g_OptResults; r; r = r->pNext) {
        if (!SameTrial(r->Params, set)) continue;
        if (error) *error = r->dError;
        return 1;
    }
    return 0;
}

void COptimizer::WriteResults(Zeichna::CBinOutputFile* file) const
{
    if (!file) return;
    // The number of vehicles is not part of the block. The reader takes it from its own vehicle
    // table, so both sides must have the same count.
    const int n = CarsInUse();
    file->lWrite(GetResultCount());
    for (const COptResult* r = g_OptResults; r; r = r->pNext) {
        const COptParamSet& p = r->Params;
        file->dWrite(r->dError);
        for (int i = 0; i < n; ++i) {
            // Heading comes before speed, unlike the order in the struct; ReadResults depends on
            // this sequence.
            file->dWrite(p.dHeading[i]);
            file->dWrite(p.dSpeed[i]);
            file->dWrite(p.Position[i].x);
            file->dWrite(p.Position[i].y);
            file->dWrite(p.Position[i].z);
        }
        file->dWrite(p.dFriction);
        file->dWrite(p.dRestitution);
        file->dWrite(p.dContactAngle);
        file->dWrite(p.ImpactPoint.x);
        file->dWrite(p.ImpactPoint.y);
        file->dWrite(p.ImpactPoint.z);
    }
}

void COptimizer::ReadResults(Zeichna::CBinInputFile* file, int32_t version)
{
    if (!file) return;
    RequireProjectBytes(*file, 4);
    const int32_t count = file->lRead();
    // The vehicles must already be loaded here, since their number decides the size of each
    // record.
    const int n = CarsInUse();
    // The whole block must be there before the list changes.
    if (count > 0) RequireProjectBytes(*file, static_cast<uint64_t>(count) * ResultRecordBytes(n, version));
    // Records are read into a buffer first and the present list is replaced only after the final
    // check. A count of 0 or less leaves the list empty.
    std::vector<COptResult> records(count > 0 ? static_cast<size_t>(count) : 0);
    for (COptResult& r : records) {
        COptParamSet& p = r.Params;
        r.dError = file->dRead();
        for (int i = 0; i < n; ++i) {
            p.dHeading[i] = file->dRead();
            p.dSpeed[i] = file->dRead();
            p.Position[i].x = file->dRead();
            p.Position[i].y = file->dRead();
            p.Position[i].z = file->dRead();
        }
        p.dFriction = file->dRead();
        p.dRestitution = file->dRead();
        p.dContactAngle = file->dRead();
        // Records of earlier project versions have no impact point, so the set keeps its default
        // one.
        if (version >= kResultsImpactVersion) {
            p.ImpactPoint.x = file->dRead();
            p.ImpactPoint.y = file->dRead();
            p.ImpactPoint.z = file->dRead();
        }
    }
    CheckProjectNotShort(*file);
    ClearResults();
    for (const COptResult& r : records) AddResult(r.Params, r.dError);
}

double COptimizer::GetCarEES(int car) const
{
    double sum = 0.0;
    // Limits the walk to the first g_LastRurovNo + 1 records, even if the list is longer; -1 means
    // none.
    int left = g_LastRurovNo + 1;
    for (const CRurovData* r = g_RurovList.GetFirst(); r && left > 0; r = r->next, --left) {
        // Contributions add as squares, like energies: 3 and 4 m/s from two collisions give 5 m/s.
        if (r->car1 == car) sum += r->ees1 * r->ees1;
        if (r->car2 == car) sum += r->ees2 * r->ees2;
    }
    return std::sqrt(std::fabs(sum));
}

void COptimizer::CompactTargetPositions(int car)
{
    CarTargetPos* t = g_Cars[car].m_Targets;
    // Passes repeat until nothing moves. Valid targets keep their order: those at 0, 2 and 3 end
    // at 0, 1 and 2. Each move brings a valid target one place down, so the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (int k = 0; k + 1 < kOptInterTargets; ++k) {
            if (t[k].bValid || !t[k + 1].bValid) continue;
            t[k].Pos = t[k + 1].Pos;
            t[k].Phi = t[k + 1].Phi;
            t[k].bValid = t[k + 1].bValid;
            t[k + 1].bValid = 0;
            moved = true;
        }
    }
}

void COptimizer::GetPathBackwardsPositions(int car, CKinPathBackwardsParams* params) const
{
    if (!params) return;
    using Rows = CKinPathBackwardsParams;
    // Only position, yaw and activity are cleared; speeds, friction and brake factors entered by
    // the user survive.
    for (Rows::Row& row : params->rows) {
        row.x = row.y = row.yaw = 0.0;
        row.active = 0;
    }
    const CCar& c = g_Cars[car];
    // After an undo snapshot without time histories the vehicle has no
    // first data set: the start row then stays empty.
    Rows::Row& start = params->rows[Rows::kStartRow];
    if (const CDataSet* first = c.GetInitialPos()) {
        start.x = first->pos.x;
        start.y = first->pos.y;
        start.yaw = first->phi.z;
        start.active = 1;
    }
    Rows::Row& rest = params->rows[0];
    if (c.m_RestTarget.bValid) {
        rest.x = c.m_RestTarget.Pos.x;
        rest.y = c.m_RestTarget.Pos.y;
        rest.yaw = c.m_RestTarget.Phi.z;
        rest.active = 1;
    }
    // Targets fill the rows from 5 down to 1 without gaps, skipping invalid ones; from the sixth
    // valid target on they are left out.
    int row = Rows::kStartRow - 1;
    for (const CarTargetPos& t : c.m_Targets) {
        if (row < 1) break;
        if (!t.bValid) continue;
        Rows::Row& r = params->rows[row];
        r.x = t.Pos.x;
        r.y = t.Pos.y;
        // Each yaw is normalised against the row passed just before it, so the rows must be filled
        // from the start towards the rest.
        r.yaw = NormalizeArcNear(t.Phi.z, params->rows[row + 1].yaw);
        r.active = 1;
        --row;
    }
    // Here row + 1 is the last row filled, or the start row without intermediate targets. With
    // three targets that is row 3. The rest yaw therefore has to wait until the loop is done.
    rest.yaw = NormalizeArcNear(rest.yaw, params->rows[row + 1].yaw);
}

void COptimizer::DrawTargetPositions(Zeichna::DrawContext& dc, int car, int asSpline) const
{
    if (car < 0 || car >= kOptCars) return;
    const CCar& c = g_Cars[car];
    dc.SetPen(Zeichna::PenStyle{0, 0, c.m_Colors[0]});
    if (car >= g_nCars) return;
    const CDataSet* first = c.GetInitialPos();
    if (!first) return;
    Tensa::Vector3d previous(first->pos.x, first->pos.y, 0.0);
    std::vector<Tensa::Vector2f> points{
        Tensa::Vector2f(static_cast<float>(previous.x), static_cast<float>(previous.y))};
    // Lines are drawn as the targets are visited, while the spline needs the complete point list
    // and is drawn afterwards.
    auto visit = [&](const CarTargetPos& t) {
        if (!t.bValid) return;
        if (!asSpline) dc.DrawLine(previous, t.Pos);
        previous = t.Pos;
        points.emplace_back(static_cast<float>(t.Pos.x), static_cast<float>(t.Pos.y));
    };
    for (const CarTargetPos& t : c.m_Targets) visit(t);
    visit(c.m_RestTarget);
    if (!asSpline) return;
    Zeichna::CSpline spline;
    const int n = static_cast<int>(points.size());
    Tensa::Vector2f last;
    // The parameter runs from 0 to just below n: with four points it advances by 0.04 up to 3.96.
    // The 100 samples give 99 segments.
    for (int j = 0; j < 100; ++j) {
        const Tensa::Vector2f p = spline.GetSplinePoint(points.data(), n, static_cast<float>(j / 100.0 * n));
        if (j > 0) dc.DrawLine(last, p, 0.0f);
        last = p;
    }
}

double COptimizer::EvaluateSolution()
{
    const int n = CarsInUse();
    if (n == 0) return 0.0;
    double f = 0.0;
    double w = 0.0;
    for (int i = 0; i < n; ++i) {
        CCar& car = g_Cars[i];
        if (car.m_RestTarget.bValid) {
            CarTargetPos& t = car.m_RestTarget;
            // This writes into the vehicle's own target, not a copy, so the height is gone after
            // an evaluation.
            m_StartPos[i].z = t.Pos.z = m_EndState[i].Pos.z = 0.0;
            AddPositionError(m_EndState[i].Pos, m_EndState[i].Phi.z, t, m_StartPos[i], m_dRestDistWeight[i],
                             m_dRestAngleWeight[i], f, w);
        }
        for (int k = 0; k < kOptInterTargets; ++k) {
            CarTargetPos& t = car.m_Targets[k];
            if (!t.bValid) continue;
            Tensa::Vector3d pos;
            Tensa::Vector3d angles;
            // An intermediate target has no given time, so it is judged at the vehicle position
            // closest to it.
            car.GetClosestCarPosition(t.Pos, pos, angles, nullptr, nullptr);
            m_StartPos[i].z = t.Pos.z = 0.0;
            AddPositionError(pos, angles.z, t, m_StartPos[i], m_dInterDistWeight[i][k], m_dInterAngleWeight[i][k], f,
                             w);
        }
        AddTireMarkErrors(i, &f, &w);
        AddEESError(i, f, w);
    }
    // The floor avoids 0 / 0 when no target is valid or all weights are 0; the result is then 0.
    return std::sqrt(f / std::max(w, 0.001));
}

double COptimizer::EvaluateSolutionFullRotation()
{
    const int n = CarsInUse();
    if (n == 0) return 0.0;
    double f = 0.0;
    double w = 0.0;
    for (int i = 0; i < n; ++i) {
        CCar& car = g_Cars[i];
        if (car.m_RestTarget.bValid) {
            CarTargetPos& t = car.m_RestTarget;
            m_StartPos[i].z = t.Pos.z = m_EndState[i].Pos.z = 0.0;
            const double wd = m_dRestDistWeight[i];
            const double r = RelativeDistance(GroundDistance(m_EndState[i].Pos, t.Pos), t.Pos, m_StartPos[i]);
            f += wd * wd * r * r;
            w += wd * wd;
            // Angle weights are added only per compared angle, whereas EvaluateSolution always
            // counts the heading.
            AddFullRotationAngles(m_EndState[i].Phi, t.Phi, m_nRestAngleFlags[i], m_dRestAngleWeight[i], f, w);
        }
        // Only the first two intermediate positions take part here.
        for (int k = 0; k < 2; ++k) {
            CarTargetPos& t = car.m_Targets[k];
            if (!t.bValid) continue;
            Tensa::Vector3d pos;
            Tensa::Vector3d angles;
            car.GetClosestCarPosition(t.Pos, pos, angles, nullptr, nullptr);
            m_StartPos[i].z = t.Pos.z = 0.0;
            const double wd = m_dInterDistWeight[i][k];
            const double r = RelativeDistance(GroundDistance(pos, t.Pos), t.Pos, m_StartPos[i]);
            f += wd * wd * r * r;
            w += wd * wd;
            AddFullRotationAngles(angles, t.Phi, m_nInterAngleFlags[i][k], m_dInterAngleWeight[i][k], f, w);
        }
        AddTireMarkErrors(i, &f, &w);
        AddEESError(i, f, w);
    }
    return std::sqrt(f / std::max(w, 0.001));
}

void COptimizer::AddEESError(int car, double& f, double& w) const
{
    const double target = m_dEESTarget[car];
    if (!(std::fabs(target) > 0.1)) return;
    const double we = m_dEESWeight[car];
    w += we * we;
    // The target is in km/h and GetCarEES gives m/s, hence the factor in both places. A target of
    // 36 km/h is 10 m/s, so a result of 12 m/s deviates by 0.2 and adds 0.04 times the squared
    // weight.
    const double r = (GetCarEES(car) - target * kKmhToMs) / target / kKmhToMs;
    f += we * we * r * r;
}

void COptimizer::AddTireMarkErrors(int car, double* f, double* w) const
{
    const CCar& c = g_Cars[car];
    for (const util::ref_ptr<Zeichna::COptTireMarkInfo>& mark : c.GetOptTireMarks()) {
        if (!mark) continue;
        const int wheel = mark->GetWheelIndex();
        // A target naming no wheel of this vehicle has nothing to compare.
        if (wheel < 0 || wheel >= c.WheelCount()) continue;
        double weight = mark->GetWeighting();
        const Tensa::Vector3d target(mark->GetPosition().x, mark->GetPosition().y, 0.0);
        Tensa::Vector3d contact;
        double utilisation = 0.0;
        double slip = 0.0;
        c.GetClosestWheelPosition(wheel, target, contact, nullptr, &utilisation, &slip);
        const double d = std::sqrt(SquaredDistance(contact, target));
        *w += 1.0;
        const double threshold = mark->GetThreshold();
        const double penalty = mark->GetPenalty();
        // A negative threshold selects slip as the measure if the vehicle's tyre model is not 0:
        // -0.2 then means a slip limit of 0.2.
        const bool bySlip = threshold < 0.0 && c.m_nTyreModel != 0;
        const double quantity = bySlip ? slip : utilisation;
        const double limit = bySlip ? std::fabs(threshold) : threshold;
        // The sign of the penalty picks the side: positive applies below the limit, negative or
        // zero above it. Squaring removes the sign later, and a zero penalty cancels the mark's
        // distance term. With weight 1, penalty 2, threshold 0.8 and utilisation 0.6, a distance
        // of 0.5 m adds 0.25 * 4 = 1 to f.
        if (penalty > 0.0 ? quantity < limit : quantity > limit) weight *= penalty;
        *f += d * d * weight * weight;
        *w += weight * weight;
    }
}
