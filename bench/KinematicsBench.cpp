// All 56 sets of five given values of one pre-impact approach solved, against
// a plain loop that evaluates the three relations forward over the same sets.
#include "program/model/kinematics/CollisionMomentum.h"
#include "program/model/kinematics/PreImpactSolver.h"
#include "program/model/kinematics/StopKinematics.h"
#include "platform/tensa/Units.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Each entry leaves out three distinct values. With i < j < k no triple comes twice, so eight
// values give 8·7·6 / 6 = 56 sets.
std::vector<PreImpactInput> AllSets()
{
    // The eight numbers must agree with one another, or sets with different gaps would describe
    // different motions. Here 20 - 7 · 0.2 / 2 = 19.3 m/s as braking begins, 19.3 - 7 · 1.5 = 8.8
    // at impact, 19.3 · 1.5 - 7 · 1.5² / 2 = 21.075 m braked and 20 · 1.2 - 0.07 + 21.075 = 45.005
    // m in all.
    const std::array<double, PreValueCount> approach = {-7, 45.005, 21.075, 1.5, 1, 0.2, 20, 8.8};
    std::vector<PreImpactInput> sets;
    for (int i = 0; i < PreValueCount; ++i)
        for (int j = i + 1; j < PreValueCount; ++j)
            for (int k = j + 1; k < PreValueCount; ++k) {
                PreImpactInput in;
                // The omitted values keep their numbers here; only the flags mark them as unknown.
                // The plain loop relies on this, as it reads the values without looking at the
                // flags.
                in.values = approach;
                in.given.fill(true);
                in.given[i] = in.given[j] = in.given[k] = false;
                sets.push_back(in);
            }
    return sets;
}

void BM_SolveAllPreImpactSets(benchmark::State& state)
{
    const std::vector<PreImpactInput> sets = AllSets();
    // One iteration covers the whole list, so the reported time is for 56 solves, not for one.
    for (auto _ : state)
        for (const PreImpactInput& in : sets) benchmark::DoNotOptimize(SolvePreImpact(in));
    state.counters["sets"] = static_cast<double>(sets.size());
}
BENCHMARK(BM_SolveAllPreImpactSets)->Unit(benchmark::kMicrosecond);

void BM_ForwardRelationsPlainLoop(benchmark::State& state)
{
    const std::vector<PreImpactInput> sets = AllSets();
    for (auto _ : state)
        for (const PreImpactInput& in : sets) {
            const auto& v = in.values;
            const double vb = v[PreV0] + v[PreA] * v[PreTs] / 2;
            const double v1 = vb + v[PreA] * v[PreTb];
            const double sb = vb * v[PreTb] + v[PreA] * v[PreTb] * v[PreTb] / 2;
            // The build-up time counts as half the deceleration acting throughout, hence a/2 · ts²
            // / 2 = a · ts² / 4, in step with the a · ts / 2 taken for the speed above.
            const double s = v[PreV0] * (v[PreTr] + v[PreTs]) + v[PreA] * v[PreTs] * v[PreTs] / 4 + sb;
            benchmark::DoNotOptimize(v1);
            benchmark::DoNotOptimize(s);
        }
}
BENCHMARK(BM_ForwardRelationsPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_StopKinematics(benchmark::State& state)
{
    // The initialiser goes by position, so it must follow the field order of the struct. The two
    // speeds are written in km/h and divided down to m/s.
    const StopKinematicsInput in{0.2, 50 / Tensa::kMsToKmh, 1, 40, 7.5, 70 / Tensa::kMsToKmh};
    for (auto _ : state) benchmark::DoNotOptimize(ComputeStopKinematics(in, true));
}
BENCHMARK(BM_StopKinematics)->Unit(benchmark::kNanosecond);

} // namespace

namespace {

// The worked collision: 1500 kg along +x towards (1, 1), 1000 kg along +y
// towards (1, 2), with lever arms so that the rotation terms count.
CollisionInput WorkedCollision()
{
    CollisionInput in;
    in.car[0].mass = 1500, in.car[0].inertia = 2500, in.car[0].startVel = {10, 0};
    in.car[0].hasIntermediate = true, in.car[0].intermediate = {1, 1};
    in.car[0].s = 10, in.car[0].a = 7, in.car[0].cog = {0, -1};
    in.car[1].mass = 1000, in.car[1].inertia = 1500, in.car[1].startVel = {0, 5};
    in.car[1].hasRest = true, in.car[1].rest = {1, 2};
    in.car[1].s = 8, in.car[1].a = 6, in.car[1].cog = {1, 0};
    return in;
}

void BM_CollisionMomentum(benchmark::State& state)
{
    const CollisionInput in = WorkedCollision();
    for (auto _ : state) benchmark::DoNotOptimize(AnalyseCollision(in));
}
BENCHMARK(BM_CollisionMomentum)->Unit(benchmark::kNanosecond);

// The analysis with its report text, as the bar writes it.
void BM_CollisionMomentumWithReport(benchmark::State& state)
{
    const CollisionInput in = WorkedCollision();
    // The analysis runs again inside the timed call, so the cost of the text alone is the
    // difference from the benchmark above.
    for (auto _ : state) benchmark::DoNotOptimize(CollisionReport(AnalyseCollision(in)));
}
BENCHMARK(BM_CollisionMomentumWithReport)->Unit(benchmark::kNanosecond);

// The same balance written out by hand without the report: directions, the
// 2 × 2 system by Cramer's rule and the energy.
void BM_CollisionMomentumPlainLoop(benchmark::State& state)
{
    const CollisionInput in = WorkedCollision();
    for (auto _ : state) {
        double v[2], vp[2], e[2][2], ep[2][2];
        for (int i = 0; i < 2; ++i) {
            const CollisionVehicle& c = in.car[i];
            // Only the heading of the start velocity is used; its magnitude plays no part, since
            // the approach speeds are the unknowns.
            const double phi = std::atan2(c.startVel.y, c.startVel.x);
            e[i][0] = std::cos(phi), e[i][1] = std::sin(phi);
            // The first car takes the intermediate position and the second the rest position. The
            // chosen point must differ from the start, because the direction is divided by its
            // length.
            const Tensa::Vector2d d = (c.hasIntermediate ? c.intermediate : c.rest) - c.start;
            const double len = d.Length();
            ep[i][0] = d.x / len, ep[i][1] = d.y / len;
            // Run-out speed from braking to a stop: sqrt(2 · 7 · 10) = 11.83 m/s for the first
            // car, sqrt(2 · 6 · 8) = 9.80 for the second.
            vp[i] = std::sqrt(2 * c.a * c.s);
        }
        const double m1 = in.car[0].mass, m2 = in.car[1].mass;
        const double px = m1 * vp[0] * ep[0][0] + m2 * vp[1] * ep[1][0];
        const double py = m1 * vp[0] * ep[0][1] + m2 * vp[1] * ep[1][1];
        // Equals m1 · m2 times the sine of the angle between the approach directions, so parallel
        // approaches would make it zero. Here they are at right angles, which gives 1.5 million.
        const double det = m1 * e[0][0] * m2 * e[1][1] - m2 * e[1][0] * m1 * e[0][1];
        v[0] = (px * m2 * e[1][1] - m2 * e[1][0] * py) / det;
        v[1] = (m1 * e[0][0] * py - px * m1 * e[0][1]) / det;
        // Translational energy before less after; the inertias and lever arms do not enter.
        const double loss = 0.5 * m1 * (v[0] * v[0] - vp[0] * vp[0]) + 0.5 * m2 * (v[1] * v[1] - vp[1] * vp[1]);
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(loss);
    }
}
BENCHMARK(BM_CollisionMomentumPlainLoop)->Unit(benchmark::kNanosecond);

} // namespace
