/*
 * Searches for the parameter set whose simulated trial has the smallest error. Optimize finds the
 * vehicle pair, takes m_Best from the current start values and runs either random draws or one
 * phase per enabled parameter group, each going on from the best set so far. Candidates are
 * written into m_Trial and pass through PipelinedTrial to a continuation, which updates m_Best and
 * m_dBestError. With workers this happens later, so errors may be read only after DrainTrials. At
 * the end the best set is simulated once more for display.
 */
#include "program/model/collision/Optimizer.h"

#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/OptimizerRandom.h"
#include "program/model/collision/OptimizerProgressView.h"
#include "program/model/collision/OptimizerTrialPool.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/SimHelpers.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kKmhToMph = 0.6213881811967936;
constexpr double kNotEvaluated = kOptNoError;
// Speed steps of the systematic methods [km/h]: 5 and 1 km/h, or 3 and 0.5 mph.
constexpr double kLargeSpeedStep = 5.0, kSmallSpeedStep = 1.0;
constexpr double kLargeSpeedStepMph = 4.8279000000000005, kSmallSpeedStepMph = 0.80465;
// A random search without manual abort counts 100 trials; it gives up after
// this many draws in a row of which none could count.
constexpr int kRandomTrials = 100;
constexpr int kMaxSkippedDraws = 1000;

bool VelocityInMph()
{
    return AppUnitV() == 1;
}

// Halves go up: 2.5 gives 3 and -2.5 gives -2.
double Round0(double x)
{
    return std::floor(x + 0.5);
}

using Point = std::vector<double>;

// The two-dimensional stencil around (a, b), in the order the searches evaluate it.
std::vector<Point> Stencil2D(double a, double b, double h)
{
    // The centre has to come first, because PatternSearch takes index 0 to mean that the centre
    // stays. The eight neighbours follow anticlockwise from (a + h, b).
    return {{a, b},     {a + h, b},     {a + h, b + h}, {a, b + h},    {a - h, b + h},
            {a - h, b}, {a - h, b - h}, {a, b - h},     {a + h, b - h}};
}

std::vector<Point> Stencil1D(double a, double h)
{
    return {{a}, {a + h}, {a - h}};
}

} // namespace

// True only for a point in the overlap of both outlines seen from above; the z coordinate is not
// looked at.
bool COptimizer::InsideBothOutlines(const Tensa::Vector3d& point, const CarOutlines& outlines) const
{
    const Tensa::Vector2f p(static_cast<float>(point.x), static_cast<float>(point.y));
    for (const PointVector2f& outline : outlines) {
        PointVector2f copy = outline;
        if (!PtIsInsideConvexPoly(copy, p)) return false;
    }
    return true;
}

COptimizer::CarOutlines COptimizer::PairOutlines() const
{
    CarOutlines outlines;
    if (IsCarIndex(m_nCar1)) g_Cars[m_nCar1].MyCalcCarBody(outlines[0]);
    if (IsCarIndex(m_nCar2)) g_Cars[m_nCar2].MyCalcCarBody(outlines[1]);
    return outlines;
}

// The outlines with the pair standing where the set puts them. The vehicles
// stand where the last trial left their start, which need not be the set a
// search starts from: each outline is moved and turned from there.
COptimizer::CarOutlines COptimizer::PairOutlines(const COptParamSet& set) const
{
    CarOutlines outlines = PairOutlines();
    for (int k = 0; k < 2; ++k) {
        const int v = k == 0 ? m_nCar1 : m_nCar2;
        if (!IsCarIndex(v)) continue;
        const CCar& car = g_Cars[v];
        const Tensa::Vector3d& from = car.GetCOGPos();
        // Only the difference in heading is turned, about the point where the vehicle stands now.
        // At 90 degrees a corner with dx = 2, dy = 0 lands at the set's position plus (0, 2).
        const double turn = set.dHeading[v] * kDegToRad - car.GetOrient().z;
        const double c = std::cos(turn), s = std::sin(turn);
        for (Tensa::Vector2f& q : outlines[k]) {
            const double dx = q.x - from.x, dy = q.y - from.y;
            q.x = static_cast<float>(set.Position[v].x + c * dx - s * dy);
            q.y = static_cast<float>(set.Position[v].y + s * dx + c * dy);
        }
    }
    return outlines;
}

// With workers the error may be written after this call has returned, so the caller's variable
// must live until DrainTrials. True means that the search may go on, not that the error is already
// there.
bool COptimizer::EvaluateCandidate(int applyHeadings, int applyPositions, double& error)
{
    ResetToStart(0);
    return PipelinedTrial(applyHeadings, applyPositions, [this, &error](double e) {
        CountCandidate(e);
        error = e;
        return true;
    });
}

// Without a pipeline the continuation has run when this returns; with one it may still be waiting.
// Callers have to work with both.
bool COptimizer::PipelinedTrial(int applyHeadings, int applyPositions, std::function<bool(double)> then)
{
    if (m_pPipeline) return m_pPipeline->Trial(applyHeadings, applyPositions, std::move(then));
    return then(RunTrial(applyHeadings, applyPositions));
}

bool COptimizer::PipelinedStep(std::function<bool()> step)
{
    if (m_pPipeline) return m_pPipeline->Later(std::move(step));
    return step();
}

// Without a pipeline nothing is pending and the answer is true even after a stop request, so
// callers check g_bUserAbort themselves.
bool COptimizer::DrainTrials()
{
    return !m_pPipeline || m_pPipeline->Drain();
}

// Has to run while m_Trial is the set that e belongs to; the pipeline sees to that before each
// continuation. A tie goes to the later set: after errors of 0.20, 0.15 and 0.15 the third one is
// the best.
void COptimizer::CountCandidate(double e)
{
    if (e <= m_dBestError) {
        m_Best = m_Trial;
        m_dBestError = e;
    }
    if (g_pOptimizerFrame) g_pOptimizerFrame->ShowProgress(e, m_dBestError, m_nEvaluations);
}

// The best set carries over from the method before, its error does not. A new method therefore
// measures its candidates against each other, beginning with its first counted trial.
void COptimizer::StartMethod()
{
    m_Trial = m_Best;
    m_dBestError = kNotEvaluated;
}

// Pattern steps: the stencil around the centre is evaluated in order; the
// candidates after the first that lower the smallest error so far move the
// centre there. The search ends when the centre stays, or at a stop request.
void COptimizer::PatternSearch(Point centre, const std::function<std::vector<Point>(const Point&)>& stencil,
                               const std::function<bool(const Point&, double&)>& evaluate)
{
    for (;;) {
        const std::vector<Point> candidates = stencil(centre);
        // Filled in the stencil's order, also by trials that come back later.
        std::vector<double> errors(candidates.size(), kNotEvaluated);
        for (size_t k = 0; k < candidates.size(); ++k) {
            // Queued trials still write into the local errors, so the queue is drained before
            // leaving early as well.
            if (g_bUserAbort || !evaluate(candidates[k], errors[k])) {
                DrainTrials();
                return;
            }
        }
        if (!DrainTrials()) return;
        double smallest = errors[0];
        size_t next = 0;
        for (size_t k = 1; k < errors.size(); ++k) {
            // Strictly smaller, so equal errors leave the centre where it is and the search ends.
            // Errors of 0.30, 0.28, 0.31 and 0.25 with nothing lower after them move it to
            // candidate 3.
            if (errors[k] < smallest) {
                smallest = errors[k];
                next = k;
            }
        }
        if (next == 0) return;
        centre = candidates[next];
    }
}

void COptimizer::OptimizeSpeedLine(int vehicle, double step)
{
    m_Trial = m_Best;
    double a = m_Best.dSpeed[vehicle] + step + 0.0001;
    if (a > m_dVMax[vehicle]) return;
    double previous = kNotEvaluated;
    // The next steps are tried before the error of the last is known; the
    // first step whose error is not below its predecessor's ends the line.
    for (;;) {
        if (a < 0.0 || g_bUserAbort) break;
        ResetToStart(0);
        m_Trial.dSpeed[vehicle] = a;
        // With workers this can stay true for steps beyond the turning point; the pipeline
        // discards those once the continuation returns false.
        const bool go = PipelinedTrial(0, 0, [this, &previous](double e) {
            CountCandidate(e);
            if (previous <= e) return false;
            previous = e;
            return true;
        });
        if (!go) break;
        a += step;
        if (a > m_dVMax[vehicle]) break;
    }
    // Queued continuations refer to previous, so none may be left when it goes out of scope.
    DrainTrials();
}

void COptimizer::OptimizeSpeedsPattern(double step)
{
    StartMethod();
    const Point centre{m_Best.dSpeed[m_nCar1] + 0.0001, m_Best.dSpeed[m_nCar2] + 0.0001};
    PatternSearch(
        centre, [step](const Point& c) { return Stencil2D(c[0], c[1], step); },
        [this](const Point& p, double& error) {
            m_Trial.dSpeed[m_nCar1] = p[0];
            m_Trial.dSpeed[m_nCar2] = p[1];
            return EvaluateCandidate(0, 0, error);
        });
}

void COptimizer::OptimizeImpactPointGrid(double spacing)
{
    if (!m_bPairFound) return;
    StartMethod();
    // Copied, because m_Best changes during the walk while the grid has to keep its centre. It has
    // 11 by 11 points, at most 121 trials; a spacing of 0.05 reaches 0.25 to each side.
    const Tensa::Vector3d c = m_Best.ImpactPoint;
    double error = kNotEvaluated;
    bool go = true;
    for (int i = -5; i <= 5 && go; ++i) {
        for (int j = -5; j <= 5 && go; ++j) {
            go = !g_bUserAbort;
            m_Trial.ImpactPoint = Tensa::Vector3d(c.x + i * spacing, c.y + j * spacing, c.z);
            go = go && EvaluateCandidate(0, 0, error);
        }
    }
    DrainTrials();
}

void COptimizer::OptimizeImpactPointPattern(double step)
{
    if (!m_bPairFound) return;
    StartMethod();
    // Adding height levels to the in-plane stencil needs both vehicles to have a centre of gravity
    // above 0.
    const bool withHeight = IsCarIndex(m_nCar1) && IsCarIndex(m_nCar2) && g_Cars[m_nCar1].GetCOGHeight() > 0.0 &&
                            g_Cars[m_nCar2].GetCOGHeight() > 0.0 && m_bVaryImpactZ;
    const bool inPlane = m_bVaryImpactXY != 0;
    auto stencil = [step, withHeight, inPlane](const Point& c) {
        if (!inPlane)
            return std::vector<Point>{{c[0], c[1], c[2]}, {c[0], c[1], c[2] + step}, {c[0], c[1], c[2] - step}};
        std::vector<Point> points;
        // The level of the centre comes first, which keeps the centre at index 0. There are 9
        // points on one level and 27 on three.
        for (const double dz : {0.0, step, -step}) {
            if (dz != 0.0 && !withHeight) break;
            for (Point p : Stencil2D(c[0], c[1], step)) {
                p.push_back(c[2] + dz);
                points.push_back(p);
            }
        }
        return points;
    };
    ResetToStart(0);
    // Only the impact point moves in this method, so one set of outlines serves all its
    // candidates.
    const CarOutlines outlines = PairOutlines(m_Best);
    const Tensa::Vector3d& c = m_Best.ImpactPoint;
    PatternSearch({c.x, c.y, c.z}, stencil, [this, &outlines](const Point& p, double& error) {
        const Tensa::Vector3d point(p[0], p[1], p[2]);
        // A point outside is skipped without a trial and the search goes on; its error stays at
        // kNotEvaluated.
        if (!InsideBothOutlines(point, outlines)) return true;
        m_Trial.ImpactPoint = point;
        return EvaluateCandidate(0, 0, error);
    });
}

void COptimizer::OptimizeContactAngle(double step)
{
    if (!m_bPairFound) return;
    StartMethod();
    // The step comes in degrees while the set holds radians: 2.5 becomes about 0.0436.
    const double h = step * kDegToRad;
    PatternSearch(
        {m_Best.dContactAngle}, [h](const Point& c) { return Stencil1D(c[0], h); },
        [this](const Point& p, double& error) {
            m_Trial.dContactAngle = p[0];
            return EvaluateCandidate(0, 0, error);
        });
}

void COptimizer::OptimizeHeadingsPattern(double step)
{
    StartMethod();
    ResetToStart(0);
    const CarOutlines outlines = PairOutlines(m_Best);
    PatternSearch(
        {m_Best.dHeading[m_nCar1], m_Best.dHeading[m_nCar2]},
        [step](const Point& c) { return Stencil2D(c[0], c[1], step); },
        [this, &outlines](const Point& p, double& error) {
            if (!InsideBothOutlines(m_Trial.ImpactPoint, outlines)) return true;
            m_Trial.dHeading[m_nCar1] = p[0];
            m_Trial.dHeading[m_nCar2] = p[1];
            return EvaluateCandidate(1, 0, error);
        });
}

void COptimizer::OptimizePositionPattern(int vehicle, double step)
{
    StartMethod();
    ResetToStart(0);
    const CarOutlines outlines = PairOutlines(m_Best);
    // Copied, because m_Best changes during the search while the shift of the outline is measured
    // from this fixed position.
    const Tensa::Vector3d start = m_Best.Position[vehicle];
    PatternSearch(
        {start.x, start.y}, [step](const Point& c) { return Stencil2D(c[0], c[1], step); },
        [this, &outlines, start, vehicle](const Point& p, double& error) {
            ResetToStart(0);
            m_Trial.Position[vehicle] = Tensa::Vector3d(p[0], p[1], start.z);
            // The continuation holds outlines and error by reference. Both outlive it, because
            // PatternSearch drains the queue before it takes a new stencil or returns.
            return PipelinedTrial(0, 1, [this, &outlines, &error, start, vehicle, p](double e) {
                // The impact point has to lie in both vehicles where they stand at
                // the candidate's start: the moved vehicle's outline goes with it.
                CarOutlines moved = outlines;
                const auto dx = static_cast<float>(p[0] - start.x), dy = static_cast<float>(p[1] - start.y);
                for (int k = 0; k < 2; ++k) {
                    if ((k == 0 ? m_nCar1 : m_nCar2) != vehicle) continue;
                    for (Tensa::Vector2f& q : moved[k]) {
                        q.x += dx;
                        q.y += dy;
                    }
                }
                // This trial has already been simulated, but it neither becomes the best nor
                // reports an error, so the centre does not move to it.
                if (!InsideBothOutlines(m_Trial.ImpactPoint, moved)) return true;
                CountCandidate(e);
                error = e;
                return true;
            });
        });
}

void COptimizer::OptimizeRestitution(double step)
{
    if (!m_bPairFound) return;
    StartMethod();
    // One parameter, three candidates a round: from 0.10 with step 0.05 they are 0.10, 0.15 and
    // 0.05.
    PatternSearch(
        {m_Best.dRestitution}, [step](const Point& c) { return Stencil1D(c[0], step); },
        [this](const Point& p, double& error) {
            m_Trial.dRestitution = p[0];
            return EvaluateCandidate(0, 0, error);
        });
}

void COptimizer::OptimizeFriction(double step)
{
    if (!m_bPairFound) return;
    StartMethod();
    PatternSearch(
        {m_Best.dFriction}, [step](const Point& c) { return Stencil1D(c[0], step); },
        [this](const Point& p, double& error) {
            m_Trial.dFriction = p[0];
            return EvaluateCandidate(0, 0, error);
        });
}

// Draws around the reference, the set the search started from, and not around the best so far, so
// the draws do not drift. One generator serves all parameters in turn: changing the order or
// number of the Unit calls changes every later draw for the same seed.
void COptimizer::DrawRandomTrial(OptimizerRandom& random, const COptParamSet& reference)
{
    const bool mph = VelocityInMph();
    if (m_bVarySpeeds) {
        for (const int v : {m_nCar1, m_nCar2}) {
            double speed = (m_dVMax[v] - m_dVMin[v]) * random.Unit() + m_dVMin[v];
            // In mph the speed is rounded to half a mile per hour, else to whole km/h. A draw of
            // 50 km/h is 31.07 mph, doubled 62.14, rounded 62, so 31 mph, stored as 49.89 km/h.
            if (mph)
                speed = Round0(std::max(speed * kKmhToMph * 2.0, 0.0001)) / kKmhToMph * 0.5;
            else
                speed = Round0(std::max(speed, 0.0001));
            m_Trial.dSpeed[v] = speed;
        }
    }
    if (m_bVaryHeadings) {
        // Up to 15 degrees to either side of the reference.
        for (const int v : {m_nCar1, m_nCar2})
            m_Trial.dHeading[v] = (random.Unit() - 0.5) * 2.0 * 15.0 + reference.dHeading[v];
    }
    if (m_bVaryPositions) {
        for (const int v : {m_nCar1, m_nCar2}) {
            // Dividing by 5 leaves at most 0.1 m to either side; z is not drawn.
            m_Trial.Position[v].x = (random.Unit() - 0.5) / 5.0 + reference.Position[v].x;
            m_Trial.Position[v].y = (random.Unit() - 0.5) / 5.0 + reference.Position[v].y;
        }
    }
    if (m_bVaryImpactXY) {
        // From -0.25 m to +0.75 m about the starting point.
        m_Trial.ImpactPoint.x = random.Unit() - 0.25 + reference.ImpactPoint.x;
        m_Trial.ImpactPoint.y = random.Unit() - 0.25 + reference.ImpactPoint.y;
    }
    if (m_bVaryImpactZ) {
        double z = 0.0;
        if (g_Cars[m_nCar1].GetCOGHeight() > 0.0 && g_Cars[m_nCar2].GetCOGHeight() > 0.0) {
            // The offset runs from -0.1 m to +0.4 m, and the result is kept from falling below 0.
            // If either centre of gravity is not above 0, no draw is made and z is 0.
            z = (random.Unit() - 0.2) * 0.5 + reference.ImpactPoint.z;
            if (!(z > 0.0)) z = 0.0;
        }
        m_Trial.ImpactPoint.z = z;
    }
    if (m_bVaryContactAngle)
        m_Trial.dContactAngle = (random.Unit() - 0.5) * 2.0 * 15.0 * kDegToRad + reference.dContactAngle;
    if (m_bVaryRestitution) {
        // Up to 0.25 to either side, kept within 0 to 1: a reference of 0.9 and a draw of 1 give
        // 1.15, which becomes 1.
        double k = std::min((random.Unit() - 0.5) * 0.5 + reference.dRestitution, 1.0);
        if (!(k > 0.0)) k = 0.0;
        m_Trial.dRestitution = k;
    }
    if (m_bVaryFriction) {
        // The same spread as for the restitution, but with a lower limit only.
        double mu = (random.Unit() - 0.5) * 0.5 + reference.dFriction;
        if (!(mu > 0.0)) mu = 0.0;
        m_Trial.dFriction = mu;
    }
}

void COptimizer::OptimizeRandom(int manualAbort)
{
    m_Trial = m_Best;
    // Copied, because m_Best is replaced while the draws still have to refer to the starting set.
    const COptParamSet reference = m_Best;
    m_dBestError = kNotEvaluated;
    OptimizerRandom random;
    random.Seed(OptimizerSeed());
    int counted = 0, skippedInRow = 0;
    bool evaluated = false;
    double lastError = kNotEvaluated;
    for (bool first = true; !g_bUserAbort; first = false) {
        ResetToStart(0);
        // The first pass tries the starting set itself, so the draws compete with it.
        if (!first) DrawRandomTrial(random, reference);
        // Applied before the outline test, because PairOutlines without a set takes the vehicles
        // as they stand.
        ApplyParameterSet(0, m_bVaryHeadings, m_bVaryPositions);
        // The progress after each draw, in the order of the draws.
        auto progress = [this, &evaluated, &lastError] {
            // Nothing is shown until a trial has an error; after that a skipped draw shows the
            // last error again.
            if (g_pOptimizerFrame && evaluated)
                g_pOptimizerFrame->ShowProgress(lastError, m_dBestError, m_nEvaluations);
            return true;
        };
        bool go = true;
        if (InsideBothOutlines(m_Trial.ImpactPoint, PairOutlines())) {
            go = PipelinedTrial(m_bVaryHeadings, m_bVaryPositions, [this, &evaluated, &lastError, progress](double e) {
                lastError = e;
                if (lastError <= m_dBestError) {
                    m_Best = m_Trial;
                    m_dBestError = lastError;
                }
                evaluated = true;
                return progress();
            });
            // Counts trials when they are handed over, not when they come back, so the limit of
            // 100 holds with workers as well.
            ++counted;
            skippedInRow = 0;
        } else {
            // No simulation runs, so the user's Esc is looked for here; a
            // search in which no draw can count ends by itself.
            CheckUserAbort();
            // With manual abort neither this limit nor the one on counted trials applies, and the
            // search runs until a stop request.
            if (!manualAbort && ++skippedInRow >= kMaxSkippedDraws) break;
            go = PipelinedStep(progress);
        }
        if (!go) break;
        if (counted >= kRandomTrials && !manualAbort) break;
    }
    // The queued continuations refer to the local variables above, so they have to be run or
    // dropped before returning.
    DrainTrials();
}

void COptimizer::CollectTireMarkTargets()
{
    const int n = std::min<int>(g_nCars, kMaxCars);
    for (int i = 0; i < n; ++i) SceneDrawing().GetOptTiremarkInfo(i, g_Cars[i].GetOptTireMarks());
}

// Converts from the simulation's units to those of the set: 10 m/s becomes 36 km/h and radians of
// heading become degrees, while the contact angle stays in radians. Of the velocity only its
// length is kept.
void COptimizer::TakeStartingSet()
{
    for (const int v : {m_nCar1, m_nCar2}) {
        if (!IsCarIndex(v)) continue;
        const CarAxleData& axle = g_Cars[v].m_AxleData;
        m_Best.dSpeed[v] = axle.startVel.Length() / kKmhToMs;
        m_Best.dHeading[v] = axle.startPhi.z * kRadToDeg;
        m_Best.Position[v] = axle.startPos;
    }
    m_Best.ImpactPoint = g_ImpactPoint;
    // With y = 0 the angle is 0 for either sign of x, and MyAtan2 is not asked about (0, 0).
    m_Best.dContactAngle = g_ContactPlaneDir.y == 0.0 ? 0.0 : MyAtan2(g_ContactPlaneDir.y, g_ContactPlaneDir.x);
    m_Best.dRestitution = g_CoeffRest;
    m_Best.dFriction = g_CoeffFriction;
}

// Runs the enabled groups one after another, each with its coarse step before the fine one. Since
// m_Best passes from group to group, their order affects the result. Returns false if no group is
// enabled, and Optimize then skips the replay.
bool COptimizer::RunSystematicSearch(const double* largeStep, const double* smallStep)
{
    // Method 0 takes lines for the speeds and a grid for the impact point; the other groups use
    // pattern steps with either method.
    const bool lines = m_nMethod == 0;
    bool searched = false;
    if (m_bVarySpeeds) {
        searched = true;
        ResetToStart(0);
        const bool mph = VelocityInMph();
        double large = mph ? kLargeSpeedStepMph : kLargeSpeedStep;
        double small = mph ? kSmallSpeedStepMph : kSmallSpeedStep;
        if (lines) {
            for (const double h : {large, small}) {
                OptimizeSpeedLine(m_nCar1, h);
                OptimizeSpeedLine(m_nCar1, -h);
                OptimizeSpeedLine(m_nCar2, h);
                OptimizeSpeedLine(m_nCar2, -h);
            }
        } else {
            // The caller's steps count only when both are given, and only for the pattern method.
            if (largeStep && smallStep) {
                large = *largeStep;
                small = *smallStep;
            }
            OptimizeSpeedsPattern(large);
            OptimizeSpeedsPattern(small);
        }
    }
    if (m_bVaryImpactXY || m_bVaryImpactZ) {
        searched = true;
        ResetToStart(0);
        for (const double h : {0.05, 0.01}) {
            if (lines)
                OptimizeImpactPointGrid(h);
            else
                OptimizeImpactPointPattern(h);
        }
    }
    if (m_bVaryContactAngle) {
        searched = true;
        ResetToStart(0);
        OptimizeContactAngle(2.5);
        OptimizeContactAngle(0.25);
    }
    if (m_bVaryHeadings) {
        searched = true;
        ResetToStart(0);
        OptimizeHeadingsPattern(2.0);
        OptimizeHeadingsPattern(0.5);
    }
    if (m_bVaryPositions) {
        searched = true;
        ResetToStart(0);
        // Both vehicles take the coarse step before either takes the fine one.
        for (const double h : {0.05, 0.01}) {
            OptimizePositionPattern(m_nCar1, h);
            OptimizePositionPattern(m_nCar2, h);
        }
    }
    if (m_bVaryRestitution) {
        searched = true;
        ResetToStart(0);
        OptimizeRestitution(0.05);
        OptimizeRestitution(0.01);
    }
    if (m_bVaryFriction) {
        searched = true;
        ResetToStart(0);
        OptimizeFriction(0.05);
        OptimizeFriction(0.01);
    }
    return searched;
}

void COptimizer::Optimize(int manualAbort, const double* largeStep, const double* smallStep)
{
    g_bUserAbort = 0;
    m_nCar1 = m_nCar2 = 0;
    if (g_nCars <= 0) return;
    // Declared before the saved switches and so destroyed after them: the switches have their old
    // values again before EndOperation lets waiting commands through.
    OptimizerOperation operation;
    OptimizerHost& host = GetOptimizerHost();

    ResetToStart(0);
    RecordStartPositions();
    CollectTireMarkTargets();

    SavedSwitch detection(g_bCollisionDetection), endSim(g_EndSim), undo(g_bUndoOn), noScreenUpdate(g_bNoScreenUpdate);
    g_bCollisionDetection = 1;
    g_EndSim = 0;
    g_bUndoOn = 0;
    // The switch itself is already 1 here, so the value from before the run is passed on.
    FindTouchingPair(detection.Saved());
    g_bNoScreenUpdate = 1;

    TakeStartingSet();
    m_dBestError = kNotEvaluated;
    m_nCacheHits = 0;
    bool searched = true;
    {
        // The trials of the search go to the workers where there are some;
        // the best set is replayed here.
        OptimizerPipeline pipeline(*this, GetOptimizerTrialPool());
        // Clears m_pPipeline when the block is left, also by an exception. It is destroyed before
        // the pipeline, so the pointer does not outlast its target.
        struct Installed {
            OptimizerPipeline*& slot;
            ~Installed() { slot = nullptr; }
        } installed{m_pPipeline};
        if (pipeline.Parallel()) m_pPipeline = &pipeline;
        if (m_nMethod == 2) {
            // A random search keeps the stored results and counts on from them; the systematic
            // methods begin with an empty list.
            m_nEvaluations = GetResultCount();
            ResetToStart(0);
            OptimizeRandom(manualAbort);
        } else {
            ClearResults();
            m_nEvaluations = 0;
            searched = RunSystematicSearch(largeStep, smallStep);
        }
    }
    // Cleared for the replay, which is meant to be seen; noScreenUpdate puts the caller's value
    // back on return.
    g_bNoScreenUpdate = 0;

    if (searched) {
        // The last trial run need not be the best one, so the vehicles have to be set up and
        // simulated again.
        ResetToStart(0);
        ApplyParameterSet(1, 1, 1);
        UpdateImpactDialog(0);
        SimulateToEnd(0);
        host.SendCommand(kCmdShowFirstStep);
        host.InvalidatePlanView();
        // An error of 1000 or more is not reported. The 0.0 in place of the best error makes
        // OptimizerProgressText leave out the bracketed value.
        if (g_pOptimizerFrame && m_dBestError < 1000.0)
            g_pOptimizerFrame->ShowProgress(m_dBestError, 0.0, m_nEvaluations);
    }
}
