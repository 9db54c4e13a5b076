#pragma once
// A vehicle's drive train for acceleration phases of type 30: the full-load
// torque curve, the gearbox with automatic shifting, the drive split between
// the axles and the air resistance.
#include <cstdint>

class CDC;
struct RECT;
struct POINT;

constexpr int kEngineRatios = 17;      // [0] final drive, [1..16] gears 1 to 16
constexpr int kEngineCurvePoints = 42; // full-load torque at 0, 500, 1000, ... 1/min

struct CarEngineData {
    CarEngineData() { SetDefaults(); }

    void SetDefaults();
    // False when anything had to be reset to its default.
    bool Validate();
    // The torque curve from the engine type's full-load shape, scaled to the rated power.
    void CalcTorqueCurve();
    // Picks the gear for the speed v [m/s] and answers its engine speed [1/min];
    // the tyre radii come from the vehicle of that index.
    int32_t CalcGearRpm(int vehicle, double v);
    // The curve interpolated at engine speed rpm [1/min], 0 beyond its points.
    double TorqueAt(double rpm) const;

    // The drive-train pages' curves: the first 40 points at x = 500 i · xScale
    // and y = value · yScale + rect.bottom, clipped to the rectangle less its
    // last column and row. A point whose value is at most 1 is not joined.
    // Torque in N·m; power in kW.
    static void DrawTorqueCurve(CDC* dc, const RECT& rect, const CarEngineData& data, double xScale, double yScale);
    static void DrawPowerCurve(CDC* dc, const RECT& rect, const CarEngineData& data, double xScale, double yScale);

    double power;       // rated power [PS]
    double maxSpeed;    // [km/h]
    double torqueScale; // [N·m] per unit of the full-load shape
    int32_t ratedRpm;   // [1/min] at rated power
    int32_t shiftUpRpm; // [1/min]
    int32_t maxRpm;     // [1/min] no drive force at or above it
    double ratio[kEngineRatios];
    double curve[kEngineCurvePoints]; // full-load torque [N·m]
    int32_t engineType;               // 0 to 3: the full-load shape
    int32_t gearCount;                // 1 to 16
    int32_t gear;
    double reserved;   // 1.0; used outside the drive train
    int32_t shifting;  // 1 while a gear change is under way
    double shiftStart; // [s] simulation time at which it began
    double airK;       // drag force airK · v²
    double frontShare; // part of the drive force on the front axle
    double efficiency; // 0 < value <= 1
};

// Moves the torque point nearest the mouse's x (0 to 38) to the mouse's y,
// erasing and redrawing its two segments with a dotted pen in NOT-XOR mode;
// drawing the same segments twice leaves the picture as it was.
void DragCurvePoint(const POINT& mouse, CDC* dc, const RECT& rect, CarEngineData& data, double xScale, double yScale);

// The engine speed [1/min] at road speed v [m/s] for the tyre radius [m] and
// the two ratios, held in the 32-bit range.
int32_t EngineRpm(double v, double radius, double finalDrive, double gearRatio);
