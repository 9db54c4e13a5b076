#pragma once
#include "fuzzy/ExpertSystem.h"

#include <cmath>

namespace fuzzy_test {

// Input IN with NEG, ZERO, POS (triangles of width 2 around -1, 0, 1) and
// output OUT with DOWN, ZERO, UP (triangles around -10, 0, 10); the rules map
// each input term to the output term of the same sign.
inline void BuildSmallBase(ExpertSystem& es)
{
    es.AddMSFkt(L"in", L"neg", -2, -1, -1, 0, 0, 1, 1, 0);
    es.AddMSFkt(L"in", L"zero", -1, 0, 0, 1, 0, 1, 1, 0);
    es.AddMSFkt(L"in", L"pos", 0, 1, 1, 2, 0, 1, 1, 0);
    es.AddMSFkt(L"out", L"down", -20, -10, -10, 0, 0, 1, 1, 0);
    es.AddMSFkt(L"out", L"zero", -5, 0, 0, 5, 0, 1, 1, 0);
    es.AddMSFkt(L"out", L"up", 0, 10, 10, 20, 0, 1, 1, 0);
    es.AddRule(L"1", L"if in = neg then out = down");
    es.AddRule(L"2", L"if in = zero then out = zero");
    es.AddRule(L"3", L"if in = pos then out = up");
}

// Sets IN, infers and returns OUT (NaN when an operation refuses).
inline double InferOut(ExpertSystem& es, double in)
{
    double out = 0;
    if (!es.SetInput(L"in", in)) return std::nan("");
    es.Infere();
    if (!es.GetOutput(L"out", &out)) return std::nan("");
    return out;
}

} // namespace fuzzy_test
