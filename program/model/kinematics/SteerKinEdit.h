#pragma once
// Editing how a vehicle's further axles steer: a working copy of one
// vehicle's steered-axle characteristics at a time, the dialog's rows and
// its five axles in degrees.
#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <array>

constexpr int kSteerKinRows = 5;
using Tensa::kRadToDeg;

struct SteerKinCopy {
    double inner[2 * kMaxAxles] = {}; // k0, k1 per axle
    double outer[2 * kMaxAxles] = {};
    double knee[kMaxAxles] = {}; // rad
    int32_t on = 0;

    static SteerKinCopy Of(const CCar& car);
    void StoreInto(CCar& car) const;
};

// One row of the dialog as it shows: knee in degrees, the two slopes of the
// inner and of the outer wheel.
struct SteerKinRow {
    double kneeDeg = 0, innerK0 = 0, innerK1 = 0, outerK0 = 0, outerK1 = 0;
};
SteerKinRow RowOf(const SteerKinCopy& copy, int axle);
void PutRow(SteerKinCopy& copy, int axle, const SteerKinRow& row);

struct SteerKinRowState {
    bool shown = false;
    bool enabled = false;
};
// Rows by wheel count; the first row steers only on a trailer.
std::array<SteerKinRowState, kSteerKinRows> SteerKinRows(int wheels, bool trailer, bool on);

// The dialog's working copy and the vehicle it belongs to.
class SteerKinSession {
public:
    // False when there is no vehicle to edit.
    bool Start();
    int Vehicle() const { return m_vehicle; }
    SteerKinCopy& Copy() { return m_copy; }
    // Stores the working copy into its vehicle and takes up the other one.
    void SwitchTo(int vehicle);
    // Stores the working copy; Cancel simply drops the session.
    void Ok() { SwitchTo(m_vehicle); }

private:
    int m_vehicle = -1;
    SteerKinCopy m_copy;
};
