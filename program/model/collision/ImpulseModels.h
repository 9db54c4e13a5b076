#pragma once
// The impulse the two vehicles of the current impact exchange at the impact
// point, and both bodies' motion right after it: in space or in the ground
// plane. Inputs and outputs are the current-impact state; the vehicles
// themselves are not changed.
#include <cstdint>

// 0 when the impact was calculated; 1 when it was declined (incomplete pair,
// no impact work going on, both vehicles at rest). trial 1: an iteration
// of the impact sequence, without bookkeeping.
int CalcImpulse3D(int trial);
int CalcImpulse2D(int trial);
