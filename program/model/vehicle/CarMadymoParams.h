#pragma once
// A vehicle's occupant-solver settings: the seat, its stiffness, the occupant
// and the restraints. The field order is the order the project file keeps.
#include <cstdint>

struct CarMadymoParams {
    int32_t collisionIndex = 0;     // 0-based number in the collision list
    double tStart = 0;              // collision time, s
    int32_t pulseDurationIndex = 0; // i · 10 ms; 0 means no smoothing window
    double phi1 = 22.0;             // back rest inclination, degree
    double l1 = 60.0;               // back rest height, cm
    double phi2 = 0;                // head rest inclination, degree
    double l2 = 20.0;               // head rest height, cm
    double h = 0;                   // head rest, horizontal, cm
    double v = 5.0;                 // head rest, vertical, cm
    double mass = 75.0;             // occupant, kg
    int32_t seatSide = 1;           // 0 left, 1 right
    double x = 2.0;                 // seat position, m
    double y = 0.375;
    double z = 0.5;
    int32_t leftHandDrive = 0;
    double phiEl = 7.0;  // end of the seat's elastic range, degree
    double mEl = 1091.0; // restoring moment there, Nm
    double phiPl1 = 15.0;
    double phiPl2 = 20.0;
    double mPl1 = 1818.0;
    double mPl2 = 1846.0;
    double hysteresis = 1091.0 * 1.1 / 7.0; // Nm per degree
    int32_t stiffnessPreset = 0;            // 0 normal, 1 soft, 2 stiff
    int32_t maxSimTimeIndex = 4;
    double airbagTime = -0.025; // ignition, s
    double pretensionerTime = -0.035;
    int32_t airbag = 0;
    int32_t seatBelt = 0;
    int32_t pretensioner = 0;
    int32_t shoulderBeltOnly = 0;
    int32_t lapBeltOnly = 0;
    int32_t sideImpact = 0;
    int32_t sideContact = 0;

    // Every field in the stored order: ints go to f(int32_t&), doubles to
    // f(double&). The project file and the sheet walk the record with it.
    template <class Record, class F>
    static void ForEachField(Record& r, F&& f)
    {
        f(r.collisionIndex), f(r.tStart), f(r.pulseDurationIndex);
        f(r.phi1), f(r.l1), f(r.phi2), f(r.l2), f(r.h), f(r.v), f(r.mass);
        f(r.seatSide), f(r.x), f(r.y), f(r.z), f(r.leftHandDrive);
        f(r.phiEl), f(r.mEl), f(r.phiPl1), f(r.phiPl2), f(r.mPl1), f(r.mPl2), f(r.hysteresis);
        f(r.stiffnessPreset), f(r.maxSimTimeIndex), f(r.airbagTime), f(r.pretensionerTime);
        f(r.airbag), f(r.seatBelt), f(r.pretensioner), f(r.shoulderBeltOnly), f(r.lapBeltOnly);
        f(r.sideImpact), f(r.sideContact);
    }
};
