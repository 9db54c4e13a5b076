#pragma once
// The arithmetic of the drive-train sheet: drive type and front share, the
// top speed in each gear, the graph's axes and the limits the drive page
// holds its values to.
#include "program/model/manoeuvres/CarEngineData.h"

#include <optional>
#include <string>

class CCar;

// Drive types 0 front, 1 rear, 2 and 3 all-wheel: the front share of the drive force.
double FrontShareOfDriveType(int index);
// The first type whose share lies within 0.01, else 0.
int DriveTypeOfFrontShare(double share);

// Tyre radius of the driven axle [m]: the second axle when the front takes
// less than a tenth of the drive, else the front one.
double DrivenAxleRadius(const CCar& car, double frontShare);
// Top speed in gear 1 .. 16 [m/s] at the maximum engine speed; none for a
// gear (or final drive) of ratio about 0, or a gear beyond the gearbox.
std::optional<double> GearTopSpeed(const CarEngineData& e, int gear, double radius);

// Gears beyond the count get ratio 1.0, as the page shows them disabled.
void ResetUnusedGears(CarEngineData& e);

// The engine-speed axis: the maximum engine speed rounded up to 2500 [1/min].
int SpeedAxisTop(int maxRpm);
// The torque axis's label step in the display unit; at least 10, so that a
// flat curve still gives the graph a scale.
int TorqueAxisStep(double largestTorque, double nm2ftlb);
// Pixels per 1/min and per N·m (negative: upwards) of a graph of that size.
double RpmScale(int width, int maxRpm);
double TorqueScale(int height, double largestTorque, double nm2ftlb);
double LargestTorque(const CarEngineData& e);

// Label 120's text for the loaded language file.
std::wstring EngineSpeedAxisLabel(const std::wstring& languageFile);

// What the drive page accepts, so that the drive-train check keeps every
// value: engine speeds [1/min], maximum speed [km/h], ratios.
constexpr int kMinEngineRpm = 1000, kMaxEngineRpm = 20000;
constexpr double kMinMaxSpeed = 20, kMaxMaxSpeed = 500;
constexpr double kMinRatio = 0.1, kMaxRatio = 500;

struct RECT;
class CDC;
// The torque graph: white area, dotted grid, torque (solid) and power
// (dotted) in the vehicle's colour. Gives the scales the drag uses.
struct TorqueGraphScales {
    double perRpm = 0;  // pixels per 1/min
    double perNm = 0;   // pixels per N·m, negative: upwards
    int rpmTop = 0;     // engine-speed axis end [1/min]
    int torqueStep = 0; // torque label step, display unit
};
TorqueGraphScales TorqueGraphScalesOf(const CarEngineData& e, const RECT& client, double nm2ftlb);
TorqueGraphScales DrawTorqueGraph(CDC& dc, const RECT& client, const CarEngineData& e, double nm2ftlb, uint32_t color);
