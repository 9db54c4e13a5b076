#pragma once
// Wheel levels of a braking or acceleration phase from a deceleration the
// user or a client asks for, braking split between the axles by the
// vehicle's braking-force distribution.
class CCar;
struct CNewSeq50;

// A braking or an acceleration phase: the phases whose wheel levels set an intensity.
bool IsIntensityPhase(const CNewSeq50& phase);
// Levels [%] of wheels 0-3 for a deceleration target [m/s²]: braking ratio up
// to maxRatio, each axle's level up to maxLevel (a fraction of the axle load).
void SetWeightedBrakingLevels(const CCar& car, CNewSeq50& phase, double target, double maxRatio, double maxLevel);
// The weighted levels whose deceleration is |a| within 0.001 m/s², or the
// last of 100 passes.
void FitWeightedBrakingLevels(CCar& car, CNewSeq50& phase, double a, double maxRatio, double maxLevel);
// A braking or acceleration phase set to the acceleration a [m/s², negative
// brakes]: its type follows the sign; with a centre-of-gravity height the
// braking is split between the axles, in one pass or fitted to a.
void SetPhaseAcceleration(CCar& car, CNewSeq50& phase, double a, bool fit);
