#pragma once
// The steering of a braking or acceleration phase as the steering dialog
// edits it: ten wheel angles, the turning circle, the steering wheel and one
// scroll value per axle. The phase keeps the angles in degrees, the vehicle
// mirrors them in radians while they are edited.
class CCar;
struct CNewSeq50;

constexpr int kSteerAxles = 5;
constexpr int kSteerWheels = 2 * kSteerAxles;
constexpr int kSteerScrollMin = -900;
constexpr int kSteerScrollMax = 900;
constexpr int kSteerScrollPage = 10;
constexpr int kSteerTimeValue = 33; // phase value of the steering time [s]

// Phase value of wheel i's angle (left, right of axles 1 .. 5).
extern const int kSteerPhaseValue[kSteerWheels];

// What the dialog shows beside the angles.
struct SteeringView {
    double wheelAngle = 0;        // steering wheel [deg]
    int scroll[kSteerAxles] = {}; // per axle [0.1 deg]; its bar stands at the negative
};

// The requests of a horizontal scroll bar.
enum class ScrollRequest { LineLeft, LineRight, PageLeft, PageRight, Thumb, Left, Right };

// The bar's new position for a request; reported is the thumb's position.
// The line steps stop at the scroll limit, the position a full page leaves.
int NewScrollPosition(ScrollRequest request, int position, int reported);

// Angles of the vehicle into phase values 30 .. 40 [deg].
void StoreSteeringAngles(const CCar& car, CNewSeq50& phase);
// The vehicle's turning circle from its steered wheels.
void UpdateTurningCircle(CCar& car);
// Takes the phase's angles into the vehicle (when there is a phase) and
// derives the turning circle, scroll values and steering wheel.
void LoadSteering(CCar& car, const CNewSeq50* phase, SteeringView& view);
// A turning circle was entered: steers the front axle for it when no other
// axle is steered. False when nothing changed.
bool EnterTurningCircle(CCar& car, CNewSeq50& phase, SteeringView& view, double diameter);
// A steering-wheel angle [deg] was entered: steers the front axle by it.
void EnterSteeringWheel(CCar& car, SteeringView& view, double wheelAngle);
// Axle a's bar (0 .. 4) moved to position p: both its wheels steer by -p / 10 deg.
void ScrollSteeringAxle(CCar& car, SteeringView& view, int axle, int position);
// The number of axle rows the dialog shows (1 .. 5) from the wheel count.
int SteeringAxleRows(const CCar& car);
