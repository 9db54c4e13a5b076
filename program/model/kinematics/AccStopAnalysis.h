#pragma once
// A vehicle that accelerates before it reacts: either one phase of constant
// acceleration, possibly running on at a speed limit, or acceleration through
// the reaction, braking built up over the threshold time at half the
// deceleration and full braking down to the final speed.
#include <string>

struct CarKinParams;

struct AccStopInput {
    double v0 = 0;   // initial speed [m/s]
    double aa = 0;   // acceleration [m/s²]; may be negative in pure acceleration
    double ab = 0;   // braking deceleration, a positive magnitude [m/s²]
    double tr = 0;   // reaction time [s]; in pure acceleration the whole time t
    double ts = 0;   // threshold time [s]
    double s = 0;    // whole distance [m]
    double v1 = 0;   // final speed [m/s]
    double vmax = 0; // maximum speed [m/s]
    bool pureAcc = false;
    bool vmaxGiven = false;
    // Which of the five values of pure acceleration are given.
    bool givenV0 = false, givenAa = false, givenS = false, givenV1 = false, givenT = false;
};

struct AccStopResult {
    // The column's values as the bar shows them after a solution: in pure
    // acceleration the solved ones with tr the whole time; ts may be cut
    // where full braking is never reached below the speed limit.
    AccStopInput values;
    double ta = 0, tb = 0, tc = 0; // acceleration, full braking, constant vmax [s]
    double sa = 0, sb = 0, sc = 0; // their distances [m]
    double sr = 0, ss = 0;         // reaction and threshold distances [m]
    double vr = 0, vs = 0, vb = 0; // speeds at reaction, threshold and full braking [m/s]
    double t = 0;                  // whole time of pure acceleration [s]
};

struct AccStopAnalysis {
    bool reported = false; // a report was written; the record is stored
    bool solved = false;   // the bar's fields receive result.values and the times
    AccStopResult result;
    std::wstring text;
};

// Solves the column and writes the report in the display units; nothing for
// pure acceleration without exactly three given values, nor for a value
// that is not finite.
AccStopAnalysis AnalyseAccStop(const AccStopInput& in, bool germanLabels);

// The acceleration group of the record after a report; nothing otherwise.
void StoreAccStop(CarKinParams& record, const AccStopInput& in, const AccStopAnalysis& analysis);
