#pragma once
// The pre-impact braking approach: reaction at v0, threshold time at half the
// deceleration, full braking until the collision point. Of its eight values
// any five are given and the other three are solved in closed form.
#include <array>

// The order of the record's given flags.
enum PreImpactValue { PreA, PreS, PreSb, PreTb, PreTr, PreTs, PreV0, PreV1, PreValueCount };

struct PreImpactInput {
    std::array<double, PreValueCount> values{}; // SI units; a negative when braking
    std::array<bool, PreValueCount> given{};
};

enum class PreImpactOutcome {
    Incomplete, // not exactly five given values: nothing happens
    Degenerate, // a division by less than 1e-4 or a non-finite value: nothing happens
    Reported,   // a real approach
    Invalid,    // positive deceleration, a negative value, or the set cannot be determined
    Error,      // braking distance longer than the stopping distance from vb
    StoredAsIs, // no deceleration and no solution: values kept without a report
};

struct PreImpactSolution {
    PreImpactOutcome outcome = PreImpactOutcome::Incomplete;
    std::array<double, PreValueCount> values{}; // the solved approach, as the bar shows it
    double sr = 0;                              // reaction distance [m]
    double ss = 0;                              // threshold distance [m]
    double vb = 0;                              // speed at the start of full braking [m/s]
    // What the vehicle record keeps: values not given are 0 for an invalid or
    // erroneous result.
    std::array<double, PreValueCount> recordValues{};
    double recordSr = 0;
    double recordSs = 0;
};

PreImpactSolution SolvePreImpact(const PreImpactInput& in);
