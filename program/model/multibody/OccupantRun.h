#pragma once
// Seats the occupant model in a vehicle and moves it along with the vehicle's
// stored motion, storing the model's motion as its results. The seated pose
// is temporary: the model gets its former initial states back at the end.
#include <cstdint>

class CMBSystem;

// What the calculation shows while it runs; the window layer fills it in.
class OccupantRunDisplay {
public:
    virtual ~OccupantRunDisplay() = default;
    // The progress bar, 0 to 100.
    virtual void SetProgress(int percent) { (void)percent; }
    // Every tenth step: the display time shows t and the views follow.
    virtual void ShowTime(double t) { (void)t; }
};

enum class OccupantRunResult : int32_t {
    kNoVehicle,    // no vehicle chosen, or one outside the vehicle table
    kNoStartState, // the vehicle has no stored state at the start time
    kFinished,
    kAborted, // Esc or a mouse button ended the stepping
};

// The step of the occupant calculation [s] for the run's step width.
double OccupantStepWidth(double runStep);

// Runs the calculation on the system with vehicle v (an index of the vehicle
// table). The system's active flag, occupant vehicle and initial states are
// restored on every way out once it has started; with no usable vehicle or
// no stored state at the start time it changes nothing.
OccupantRunResult RunOccupantCalculation(CMBSystem& s, int vehicle, bool adjustBeltPoints, OccupantRunDisplay& display);
