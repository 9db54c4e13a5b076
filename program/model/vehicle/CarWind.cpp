/*
 * Turns wind and air drag into linear and angular accelerations, which WindResistance adds to
 * those already in m_DynParams. If the vehicle has a table of timed forces, that table alone
 * decides; otherwise the forces come from the air flow relative to the body. AddWindForceDef keeps
 * the table sorted by time, which the bisection in InterpolateWindEntry depends on.
 */
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>

int32_t g_bAirDrag = 0;
// Length of the windy phase at the start of each cycle; the cycle lasts the sum of both times.
// With 10 and 999, the wind blows again from 1009 s to 1019 s.
double g_dWindTStart = 10.0;
double g_dWindTEnd = 999.0;
Tensa::Vector3d g_vWindVel;

namespace {

// Half the density of air [kg/m³].
constexpr double kHalfAirDensity = 0.6;

CWindForceEntry Combine(const CWindForceEntry& a, const CWindForceEntry& b, double sign)
{
    return {a.t + sign * b.t,   a.fx + sign * b.fx, a.fy + sign * b.fy, a.fz + sign * b.fz,
            a.px + sign * b.px, a.py + sign * b.py, a.pz + sign * b.pz};
}

} // namespace

CWindForceEntry WindEntryAdd(const CWindForceEntry& a, const CWindForceEntry& b)
{
    return Combine(a, b, 1.0);
}

CWindForceEntry WindEntrySub(const CWindForceEntry& a, const CWindForceEntry& b)
{
    return Combine(a, b, -1.0);
}

CWindForceEntry WindEntryScale(const CWindForceEntry& a, double k)
{
    return {a.t * k, a.fx * k, a.fy * k, a.fz * k, a.px * k, a.py * k, a.pz * k};
}

// Bisects for the two neighbours of t: for times 0, 1 and 3, t = 2 lies halfway between the last
// two. A single entry is returned as it is, and the 1e-4 floor covers equal times. Times outside
// the table extrapolate, so WindResistance rejects them first.
CWindForceEntry InterpolateWindEntry(const std::vector<CWindForceEntry>& entries, double t)
{
    if (entries.empty()) return {};
    size_t lo = 0;
    size_t hi = entries.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (hi + lo) / 2;
        if (t < entries[mid].t)
            hi = mid;
        else
            lo = mid;
    }
    const double span = entries[hi].t - entries[lo].t;
    const double f = (t - entries[lo].t) / (span > 1e-4 ? span : 1e-4);
    return WindEntryAdd(entries[lo], WindEntryScale(WindEntrySub(entries[hi], entries[lo]), f));
}

void CCar::AddWindForceDef(const CWindForceEntry& entry)
{
    std::vector<CWindForceEntry>& entries = m_Wind.entries;
    if (entries.empty() || !(entry.t < entries.back().t)) {
        entries.push_back(entry);
        return;
    }
    // The last entry is later than the new one here, so the search succeeds. Entries with equal
    // times stay in the order they were added.
    const auto later =
        std::find_if(entries.begin(), entries.end(), [&entry](const CWindForceEntry& e) { return e.t > entry.t; });
    entries.insert(later, entry);
}

void CCar::ResetWindParams()
{
    // The force table survives the reset; the other parameters return to their defaults.
    CarWindParams defaults;
    defaults.entries = std::move(m_Wind.entries);
    m_Wind = std::move(defaults);
}

void CCar::WindResistance()
{
    if (!g_bAirDrag) return;
    const double t = m_dLocalTime;

    // Zero mass or inertia would turn a force into an infinite acceleration.
    const auto apply = [this](const Tensa::Vector3d& force, const Tensa::Vector3d& point) {
        // Force and point are in body axes. The force is rotated to world axes for the
        // acceleration, while the moment stays in body axes to match the inertias.
        if (m_dMass != 0.0) m_DynParams.GetAcc() += m_DynParams.GetLocalToWorldTransform().matrix * force / m_dMass;
        const Tensa::Vector3d moment = point.Cross(force);
        Tensa::Vector3d& aacc = m_DynParams.GetAAcc();
        for (int k = 0; k < 3; ++k)
            if (m_dInertia[k] != 0.0) aacc[k] += moment[k] / m_dInertia[k];
    };

    const std::vector<CWindForceEntry>& entries = m_Wind.entries;
    if (!entries.empty()) {
        if (t < entries.front().t || t > entries.back().t) return;
        const CWindForceEntry e = InterpolateWindEntry(entries, t);
        apply({e.fx, e.fy, e.fz}, {e.px, e.py, e.pz});
        return;
    }

    const double period = std::fabs(g_dWindTEnd + g_dWindTStart);
    Tensa::Vector3d wind;
    if (period > 0.001 && t - std::floor(t / period) * period <= g_dWindTStart) wind = g_vWindVel;
    // Air velocity as felt by the body: driving forwards at 10 m/s in still air gives u.x = -10,
    // so the front is hit.
    const Tensa::Vector3d u = m_DynParams.GetWorldToLocalTransform().matrix * (wind - m_DynParams.GetVel());

    const CarWindParams& w = m_Wind;
    const double L = m_dLength;
    const double W = m_dWidth;
    const double Hb = m_dHeight;
    const double h = m_dCogHeight;
    const double xFront = m_dWheelX[0] + m_dFrontOverhang;

    // No area appears in the formula, so the coefficients must include it: cf 0.7 at 10 m/s gives
    // 42 N. The height factors count from the ground, hence the subtraction of h.
    if (u.x < 0)
        apply({-kHalfAirDensity * w.cf * u.x * u.x, 0, 0}, {xFront, (0.5 - w.kfy) * W, w.kfz * Hb - h});
    else
        apply({kHalfAirDensity * w.cr * u.x * u.x, 0, 0}, {xFront - L, (0.5 - w.kry) * W, w.krz * Hb - h});

    const double side = kHalfAirDensity * w.cs * u.y * u.y;
    // ksx 1 puts the force at the front end and 0 at the rear end.
    const double sideX = xFront + (w.ksx - 1.0) * L;
    if (u.y > 0)
        apply({0, side, 0}, {sideX, -0.5 * W, w.ksz * Hb - h});
    else
        apply({0, -side, 0}, {sideX, 0.5 * W, w.ksz * Hb - h});

    // A positive cl presses the body down at roof height, and the whole air speed counts, not one
    // component.
    apply({0, 0, -kHalfAirDensity * w.cl * u.Dot(u)}, {xFront + (w.klx - 1.0) * L, 0, Hb - h});
}
