/*
 * Times one fuzzy steering inference two ways: through ExpertSystem, which addresses its variables
 * by name, and through PlainDriver, which holds the terms and rules in fixed arrays. Both timed
 * loops sweep alpha from -170 in steps of 1.3 and feed alpha / 20 as the distance, so they compare
 * equal work. Before its loop the array version is compared with the rule base, and a difference
 * stops that benchmark.
 */
#include "fuzzy/ExpertSystem.h"
#include "program/model/manoeuvres/DriverRuleBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

// One steering step of the fuzzy driver: two inputs, inference, one output.
void BM_DriverSteeringStep(benchmark::State& state)
{
    ExpertSystem rules;
    AddDefaultDriverRules(rules);
    double alpha = -170, lenk = 0;
    for (auto _ : state) {
        rules.SetInput(L"alpha", alpha);
        rules.SetInput(L"dist", alpha / 20);
        rules.Infere();
        rules.GetOutput(L"lenk", &lenk);
        benchmark::DoNotOptimize(lenk);
        alpha = alpha > 170 ? -170 : alpha + 1.3;
    }
}
BENCHMARK(BM_DriverSteeringStep);

// The same inference on plain arrays: the default driver terms (points with
// ordinates 0, 1, 1, 0) and rules written out, no names, no lists.
struct PlainTerm {
    // Corners in ascending order; two equal neighbours make a vertical edge, as at 180 in the
    // first alpha term.
    double x[4];
    double centroid = 0;
};

struct PlainDriver {
    PlainTerm alpha[5] = {
        {{90, 135, 180, 180}}, {{0, 45, 90, 135}}, {{-45, 0, 0, 45}}, {{-135, -90, -45, 0}}, {{-180, -180, -135, -90}}};
    PlainTerm dist[5] = {{{3, 5, 10, 10}}, {{0, 3, 3, 5}}, {{-2, 0, 0, 2}}, {{-5, -3, -3, 0}}, {{-10, -10, -5, -3}}};
    PlainTerm lenk[7] = {{{30, 40, 50, 50}},   {{15, 25, 25, 35}},     {{0, 10, 10, 20}},     {{-5, 0, 0, 5}},
                         {{-20, -10, -10, 0}}, {{-35, -25, -25, -15}}, {{-50, -50, -40, -30}}};
    // The lenk term each dist term and each alpha term concludes.
    int distRule[5] = {0, 1, 3, 5, 6};
    // Runs against distRule: a large positive alpha concludes the most negative lenk term, a large
    // positive dist the most positive one.
    int alphaRule[5] = {6, 5, 3, 1, 0};

    PlainDriver()
    {
        // Centroid as moment over area, summed over the straight pieces y = m x + b. For {30, 40,
        // 50, 50} that is 633.3 / 15 = 42.2; the vertical edge is skipped because its slope would
        // divide by zero.
        for (PlainTerm& t : lenk) {
            const double y[4] = {0, 1, 1, 0};
            double moment = 0, area = 0;
            for (int i = 0; i < 3; ++i) {
                const double xa = t.x[i], xb = t.x[i + 1];
                if (std::fabs(xa - xb) <= 1e-6) continue;
                const double m = (y[i] - y[i + 1]) / (xa - xb);
                const double b = y[i] - m * xa;
                moment += b / 2 * (xb * xb - xa * xa) + m / 3 * (xb * xb * xb - xa * xa * xa);
                area += b * (xb - xa) + m / 2 * (xb * xb - xa * xa);
            }
            t.centroid = std::fabs(area) > 1e-6 ? moment / area : 0;
        }
    }

    // Pieces are open on the left and closed on the right, so a shared corner matches once. An
    // alpha of 100 gives 10 / 45 = 0.22 in the first term and 0.78 in the second.
    static double Degree(const PlainTerm& t, double v)
    {
        const double y[4] = {0, 1, 1, 0};
        for (int i = 0; i < 3; ++i)
            if (t.x[i] < v && v <= t.x[i + 1])
                return std::fabs(t.x[i] - t.x[i + 1]) > 1e-6
                           ? std::clamp(y[i] + (y[i] - y[i + 1]) / (t.x[i] - t.x[i + 1]) * (v - t.x[i]), 0.0, 1.0)
                           : 0.0;
        return 0;
    }

    double Step(double a, double d) const
    {
        // Exactly -180 would match no piece and fire no alpha rule, so inputs are pulled just
        // inside the range.
        a = std::clamp(a, -180 + 1e-5, 180 - 1e-5);
        d = std::clamp(d, -10 + 1e-5, 10 - 1e-5);
        double act[7] = {};
        for (int k = 0; k < 5; ++k) act[distRule[k]] = std::max(act[distRule[k]], Degree(dist[k], d));
        for (int k = 0; k < 5; ++k) act[alphaRule[k]] = std::max(act[alphaRule[k]], Degree(alpha[k], a));
        // Mean of the centroids weighted by activation: a = 100, d = 5 gives (42.2 - 0.22 * 42.2 -
        // 0.78 * 25) / 2, about 6.7.
        double sum = 0, total = 0;
        for (int k = 0; k < 7; ++k) {
            sum += lenk[k].centroid * act[k];
            total += act[k];
        }
        return std::fabs(total) > 1e-6 ? sum / total : 0;
    }
};

void BM_DriverSteeringPlainArrays(benchmark::State& state)
{
    const PlainDriver plain;
    {
        // The baseline must compute what the rule base computes.
        ExpertSystem rules;
        AddDefaultDriverRules(rules);
        // Runs past 180 on both sides so that the clamping is compared too.
        for (double a = -200; a < 200; a += 0.7) {
            double lenk = 0;
            rules.SetInput(L"alpha", a);
            rules.SetInput(L"dist", a / 20);
            rules.Infere();
            rules.GetOutput(L"lenk", &lenk);
            if (std::fabs(lenk - plain.Step(a, a / 20)) > 1e-9) state.SkipWithError("the plain inference differs");
        }
    }
    double alpha = -170;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.Step(alpha, alpha / 20));
        alpha = alpha > 170 ? -170 : alpha + 1.3;
    }
}
BENCHMARK(BM_DriverSteeringPlainArrays);

} // namespace
