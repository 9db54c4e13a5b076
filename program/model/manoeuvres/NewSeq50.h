#pragma once
// One manoeuvre phase of a vehicle: a type code, fifty values whose meaning
// the type fixes, the results the simulation step writes while the phase is
// active and the per-wheel levels and steering angles carried in from earlier
// phases. A plain value type, copied whole.
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <string>

struct CDataSet;

// Phase type codes.
namespace SeqType {
constexpr int16_t Braking = 10;
constexpr int16_t Steering = 11; // older data only: now a steering mode
constexpr int16_t Acceleration = 12;
constexpr int16_t EndOfMotion = 14;
constexpr int16_t DiagramZero = 15;
constexpr int16_t Synchronisation = 16;
constexpr int16_t DeltaV = 17;
constexpr int16_t StartPoint = 19;
constexpr int16_t WheelFriction = 20;
constexpr int16_t Reaction = 24;
constexpr int16_t WetFriction = 25;
constexpr int16_t LaneChange = 28; // older data only: now a steering mode
constexpr int16_t SpeedLimits = 29;
constexpr int16_t DriveTrain = 30;
constexpr int16_t WheelGeometry = 31;
constexpr int16_t Event = 32;
constexpr int16_t Uncouple = 33;
} // namespace SeqType

// Steering modes of braking and acceleration phases (values[27]).
namespace SteerMode {
constexpr int None = -1;
constexpr int Angles = 11;
constexpr int LaneChange = 28;
} // namespace SteerMode

constexpr int kSeqValues = 50;
constexpr int kSeqWheels = 10; // per-wheel values of a phase
constexpr int kSeqTableWheels = 40;

// A phase of older project files: its type and 18 values.
struct SeRect {
    int16_t type = 0;
    double values[18] = {};
};

struct CNewSeq50 {
    CNewSeq50() { Reset(); }

    // Everything zero except the icon class.
    void Reset();
    void RSeq2NewSeq50(const SeRect& old);

    // Value i for 0 <= i < 50; outside, 0 and no write.
    double GetLocalWerte(int i) const;
    void SetLocalWerte(int i, double v);
    // Index 0 is values[1]; other indices read 0 and are not written.
    double GetSeqParameter(int i) const;
    void SetSeqParameter(int i, double v);
    double GetVMin() const { return values[0]; }
    void SetVMin(double v) { values[0] = v; }
    double GetVMax() const { return values[1]; }
    void SetVMax(double v) { values[1] = v; }
    double GetShiftUpRpm() const { return values[2]; }
    void SetShiftUpRpm(double v) { values[2] = v; }
    double GetShiftDownRpm() const { return values[3]; }
    void SetShiftDownRpm(double v) { values[3] = v; }
    // Per-wheel value (level in % or friction) of wheel 0..9; outside, 0 and no write.
    double GetFriction(int i) const;
    // The same value read as a braking or drive level [%].
    double GetBrakingLevel(int wheel) const { return GetFriction(wheel); }
    void SetFriction(int i, double v);
    // The steering mode; a stored magnitude below 0.001 becomes -1 first.
    int GetSteeringLaneChange();
    void SetSterringLaneChange(double v) { values[27] = v; }

    double values[kSeqValues];
    int16_t type;
    float sortKey;
    double tBegin;      // [s] time at entry
    double tLast;       // [s] time of the step before the current one; 0 not yet run
    double wayBegin;    // [m]
    double wayLast;     // [m]
    double limitWay;    // [m] 0 none
    double limitTime;   // [s] 0 none
    double rampTime;    // [s]
    double rampEndWay;  // [m]
    double rampEndTime; // [s]
    int32_t isPreStart; // 1 before the start point (run backwards)
    int32_t rampState;
    int32_t hasRamp;
    double levelsAtBegin[kSeqTableWheels]; // level fractions, braking negative
    double steerAtBegin[kSeqTableWheels];  // [rad]
    Tensa::Vector3d velBegin;              // [m/s] world
    Tensa::Vector3d velLast;
    Tensa::Vector3d velRampEnd;
    int32_t listIcon = 0; // 0 instant event, 1 manoeuvre, 2 start point, 3 friction
};

// A node of a vehicle's phase list.
struct SeqList {
    CNewSeq50 seq;
    SeqList* next = nullptr;
    SeqList* prev = nullptr;
};

// A phase-change mark: the phase type and the data set recorded then.
struct SeqLine {
    int32_t type = 0;
    CDataSet* set = nullptr;
};

// The steering angles of a phase in steering mode 11, per wheel [rad]:
// wheel 2a from the left angle of axle a, wheel 2a + 1 from the right one.
void PhaseSteerAngles(const CNewSeq50& p, double out[kSeqTableWheels]);

// Display text of a phase type, the phase (may be null) choosing among the
// steering variants; empty for types without a name.
std::wstring GetSeqTypeName(int type, CNewSeq50* phase);

// A new phase of the type with the defaults the editor and the default
// manoeuvre give it (ramp, length and lane-change values, friction, reaction time).
void SetSeqDefaults(CNewSeq50& p, int16_t type);
