#pragma once
// The arithmetic of the friction phase dialogs: the wet-friction law between
// its parameters (c, d) and the decelerations it allows at 20 and 80 km/h.
struct CNewSeq50;

// The two decelerations the wet-friction dialog shows [m/s²].
extern double g_WetFrictionDecel20;
extern double g_WetFrictionDecel80;

// The values shown for a wet-friction phase whose c or d is 0.
constexpr double kWetFrictionDefaultC = 11.9;
constexpr double kWetFrictionDefaultD = 2.24;

// The deceleration the wet road allows at speed v [m/s]: 2c / (d · v^|2 − d|).
double WetFrictionDecel(double c, double d, double v);
// c and d of the phase (0 replaced by the defaults) as the two decelerations,
// into g_WetFrictionDecel20 and g_WetFrictionDecel80.
void LoadWetFrictionDecels(const CNewSeq50& phase);
// The law through the two decelerations [m/s²] into the phase: value 0 = −1,
// 1 = c, 2 = d. Nothing without a phase.
void StoreWetFrictionPhase(CNewSeq50* phase, double a20, double a80);
