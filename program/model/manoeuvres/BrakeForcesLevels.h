#pragma once
// The arithmetic of the braking and acceleration phase dialog: the wheel
// levels for a wanted deceleration through the braking-force distribution,
// the deceleration that a rear level stands for, and what the dialog's time
// and level fields show. No window: the dialog calls these and shows the result.
#include <cstdint>

class CCar;
struct CNewSeq50;

// The wanted value: deceleration or acceleration [m/s²] for phase types 10
// and 12, the accelerator position [%] / 10 for type 30.
extern double g_BrakeDlgRequest;
// The mean deceleration or acceleration the present wheel levels give [m/s²].
extern double g_BrakeDlgMeanAcc;
// Position of the wanted-value bar (= g_BrakeDlgRequest x 1000).
extern int32_t g_BrakeDlgPedalPos;

// The highest wanted value the levels are computed for [m/s²].
constexpr double kMaxBrakeDlgDecel = 15.0;

// Makes the phase a drive-train acceleration with the shift defaults.
void SetRealAccPhaseDefaults(CNewSeq50& phase);

// The wanted deceleration (10 x the braking ratio, limited to 0..15) that the rear wheel's level stands for on a
// braking two-axle vehicle with a centre-of-gravity height; x for any other case.
double DecelFromRearLevel(bool accelerating, const CCar& car, double x);

// The mean of the vehicle's present levels [m/s²], taken as braking levels
// (magnitude) or as driving levels.
double MeanAccOfLevels(CCar& car, bool braking);

// Sets the vehicle's levels for the wanted value a [m/s²] and, when phase is
// given, its wheel values 0..9 in percent. Nothing for a drive-train phase.
// A braking two-axle vehicle with a centre-of-gravity height follows its
// braking-force distribution, iterated unless noIteration, and leaves the
// last wanted value in g_BrakeDlgRequest.
void SetLevelsFromDecel(CCar& car, CNewSeq50* phase, double a, bool noIteration);

// What the time fields show: the ramp time, the length of the phase in the
// display length unit or seconds, and the positions of the two bars.
struct BrakeTimeFields {
    double ramp = 0;   // [s]
    double length = 0; // display length unit or [s]
    int lengthPos = 0; // bar 1620
    int pedalPos = 0;  // bar 1621
};
BrakeTimeFields FillBrakeTimeFields(const CNewSeq50& phase);

// What the level fields show: the unit of the length, and per wheel of the
// vehicle's axles (1 to 5) the level in percent and its bar position.
struct BrakeLevelFields {
    bool seconds = false; // the length is a time
    int axles = 1;
    double percent[10] = {};
    int pos[10] = {};
};
BrakeLevelFields FillBrakeLevelFields(const CNewSeq50& phase, const CCar& car);

// The vehicle's axles as the dialog shows them: 1 to 5.
int BrakeDlgAxles(const CCar& car);
