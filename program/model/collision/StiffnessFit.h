#pragma once
// The stiffness dialog's arithmetic: the characteristic fitted to a crash
// test's force over deflection, and the graph's world range.
#include "program/model/collision/CarStiffnessCurve.h"

// The index of the sample within 0.0025 of x in the ascending samples v[0..n),
// or where the binary search ends without one (up to n); 0 for no samples.
int FindSampleIndex(const float* v, int n, double x);

// The end of loading: the first sample from 1 on after which the deflection
// decreases, else the last sample.
int EndOfLoading(const float* w, int n);

// Fits the ten points of curve to the test's n samples of deflection w [m]
// and force F [N]. False, changing nothing, when the test cannot be fitted:
// fewer than two samples, fewer than nine before the end of loading, or a
// point's window holds no sample, or a point would not be finite.
bool FitCurve(const float* w, const float* F, int n, CarStiffnessCurve& curve);

// The graph's world rectangle [m, N].
struct StiffnessGraphRange {
    double minDeflection = 0;
    double maxForce = 0;
    double maxDeflection = 0;
    double minForce = 0;
};

// Covers the test and the points 1..9 of curve (null: none) with a margin,
// rounded up to 1, 2 or 5 in the display unit (force times n2lbf, deflection
// times m2in, at most 2 · m2in). Samples that are not finite are skipped.
StiffnessGraphRange CalcGraphRange(const float* w, const float* F, int n, const CarStiffnessCurve* curve, double n2lbf,
                                   double m2in);

// A point dragged to (deflection, force): the deflection stays between the
// neighbours' (not below point i - 1, not above point i + 1) and at 0 for
// point 0; the force is free. Nothing for an index outside 0..9.
void MoveStiffnessPoint(CarStiffnessCurve& curve, int index, double deflection, double force);

// Where the unloading line meets the axis: d9 · (1 - hysteresis / 100) [m].
double UnloadingFoot(const CarStiffnessCurve& curve);
