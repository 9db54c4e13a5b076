/*
 * Both calls return 1 for any argument and touch no state.
 */
#include "program/collision/ImpulseModels.h"

int CalcImpulse3D(int) { return 1; }

int CalcImpulse2D(int) { return 1; }
