#pragma once
// The start pitch of vehicles that braked before the start: one pair of
// mean deceleration and pitch per vehicle, edited together and applied to
// the vehicles still at their start.
constexpr int kPitchCars = 32;

struct PitchPair {
    double decel = 0; // [m/s^2]
    double pitch = 0; // [rad]
};

struct PitchPairs {
    PitchPair pair[kPitchCars];
    int count = 0;
};

// The vehicles' stored pairs; a deceleration near 0 is taken from the
// braking phase after the pre-start phase, and every pitch follows from its
// deceleration.
PitchPairs LoadPitchPairs();
// The pitch of vehicle car for a deceleration; 0 for a vehicle not listed.
double PitchForDeceleration(int car, double decel);
// Every listed vehicle at its start and active gets its pitch as start
// pitch, is restarted and keeps the pair; the others stay as they are.
void ApplyPitchPairs(const PitchPairs& pairs);
