#include "fuzzy/ExpertSystem.h"
#include "program/app/DriverRuleBase.h"

#include <benchmark/benchmark.h>

// One steering step of the fuzzy driver: two inputs, inference, one output.
static void BM_DriverSteeringStep(benchmark::State& state)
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
