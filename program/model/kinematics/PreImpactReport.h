#pragma once
// The report and the record of a pre-impact braking analysis of one column
// of the kinematics bar; the bar does the controls and the box.
#include "program/model/kinematics/PreImpactSolver.h"
#include "program/model/kinematics/StopKinematics.h"

#include <string>

struct CarKinParams;

// The label variants of the German language library ("ger64.dll", any case).
bool UsesGermanLabels(const std::wstring& langFile);

struct PreImpactAnalysis {
    PreImpactSolution solution;
    bool stopModelRan = false; // the avoidance figures below are valid
    StopKinematicsResult stop;
    std::wstring text; // the report, the braking-distance error or empty
    // 1 when the analysis ran to its end, 0 when nothing may change.
    int result = 0;
};

// Solves the column, runs the stopping model on the solved values (without
// the zero-distance guard, as the bar does) and writes the report lines in
// the display units. v0p is the permitted speed [m/s].
PreImpactAnalysis AnalysePreImpact(const PreImpactInput& in, double v0p, bool germanLabels);

// The record of a finished analysis: the values, the given flags and, when
// the stopping model ran, its five figures. Nothing for result 0.
void StorePreImpact(CarKinParams& record, const PreImpactInput& in, const PreImpactAnalysis& analysis);
