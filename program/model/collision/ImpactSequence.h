#pragma once
// The impact sequence: the one calculation of the current impact that every
// caller uses. Around the impulse models it propagates the impulse through
// coupled trains, applies restitution to a whole train at once, records the
// coupling forces of the multi-element train model, finds each vehicle's pose
// shortly after the impact, the energy balance and the EES, and stores the
// collision. The vehicles keep their pre-impact motion; the post-impact
// motion stays beside it in each vehicle.
#include <cstdint>

// Duration of an impact in a coupling [s] (profile IMPACT/CRASHDURATION).
extern double g_RurovDuration;

// The question asked before a pulling impulse inside a train is applied.
inline constexpr const wchar_t* kPullingImpulseQuestion = L"Zugstoß berechnen ?";

// Calculates the current impact as collision g_CurRurovNo. apply also sets
// the post-impact poses of the impact vehicles' trains (unless automatic
// secondary collisions are on and this is not the first collision). Returns
// at once, changing nothing, unless the pair is two different vehicles in
// use. Always 0.
int CalcRurov(int apply);
