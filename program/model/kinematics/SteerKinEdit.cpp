/*
 * Moves a vehicle's steered-axle characteristics between the global car table and a working copy,
 * so that edits reach the car only when the copy is stored. The dialog rows are read from and
 * written to that copy, with the knee converted between radians and degrees on the way. A session
 * begins with Start; each later SwitchTo stores the current copy before it loads the next vehicle.
 */
#include "program/model/kinematics/SteerKinEdit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

SteerKinCopy SteerKinCopy::Of(const CCar& car)
{
    SteerKinCopy c;
    std::copy(std::begin(car.m_dSteerCurveA), std::end(car.m_dSteerCurveA), c.inner);
    std::copy(std::begin(car.m_dSteerCurveB), std::end(car.m_dSteerCurveB), c.outer);
    std::copy(std::begin(car.m_dSteerKnee), std::end(car.m_dSteerKnee), c.knee);
    c.on = car.m_bSteeredAxles;
    return c;
}

void SteerKinCopy::StoreInto(CCar& car) const
{
    std::copy(std::begin(inner), std::end(inner), car.m_dSteerCurveA);
    std::copy(std::begin(outer), std::end(outer), car.m_dSteerCurveB);
    std::copy(std::begin(knee), std::end(knee), car.m_dSteerKnee);
    car.m_bSteeredAxles = on;
}

SteerKinRow RowOf(const SteerKinCopy& c, int axle)
{
    SteerKinRow r;
    if (axle < 0 || axle >= kSteerKinRows) return r;
    r.kneeDeg = c.knee[axle] * kRadToDeg;
    // Slopes lie in pairs, k0 at 2·axle and k1 right after it, so axle 3 uses elements 6 and 7.
    r.innerK0 = c.inner[2 * axle], r.innerK1 = c.inner[2 * axle + 1];
    r.outerK0 = c.outer[2 * axle], r.outerK1 = c.outer[2 * axle + 1];
    return r;
}

void PutRow(SteerKinCopy& c, int axle, const SteerKinRow& r)
{
    if (axle < 0 || axle >= kSteerKinRows) return;
    // a value that is no number leaves the field as it was
    auto put = [](double& field, double value) {
        if (std::isfinite(value)) field = value;
    };
    put(c.knee[axle], r.kneeDeg / kRadToDeg);
    put(c.inner[2 * axle], r.innerK0);
    put(c.inner[2 * axle + 1], r.innerK1);
    put(c.outer[2 * axle], r.outerK0);
    put(c.outer[2 * axle + 1], r.outerK1);
}

std::array<SteerKinRowState, kSteerKinRows> SteerKinRows(int wheels, bool trailer, bool on)
{
    std::array<SteerKinRowState, kSteerKinRows> rows;
    rows[0] = {wheels > 1, on && trailer};
    // Row r needs at least 2r + 2 wheels: row 1 shows from four wheels, row 4 from ten.
    for (int r = 1; r < kSteerKinRows; ++r) rows[r] = {wheels > 2 * r + 1, on};
    return rows;
}

bool SteerKinSession::Start()
{
    if (g_nCars <= 0) return false;
    m_vehicle = 0;
    m_copy = SteerKinCopy::Of(g_Cars[0]);
    return true;
}

void SteerKinSession::SwitchTo(int vehicle)
{
    // m_vehicle is -1 until Start succeeds, and then nothing is stored.
    if (m_vehicle >= 0 && m_vehicle < g_nCars) m_copy.StoreInto(g_Cars[m_vehicle]);
    // A bad index returns only after the store, and the old vehicle and its copy stay current.
    if (vehicle < 0 || vehicle >= g_nCars || vehicle >= kCarTableSize) return;
    m_vehicle = vehicle;
    m_copy = SteerKinCopy::Of(g_Cars[vehicle]);
}
