#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/multibody/SuperEllipsoidGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Below 1 when q lies inside the body.
double InsideValue(const CEllipsoidBase& body, const Tensa::Vector3d& q)
{
    Tensa::Vector3d l;
    body.WorldToLocal(q - body.m_Pos, l);
    return std::pow(std::fabs(l.x / body.m_dA), body.m_dN) + std::pow(std::fabs(l.y / body.m_dB), body.m_dN) +
           std::pow(std::fabs(l.z / body.m_dC), body.m_dN);
}

double LargestSemiAxis(const CEllipsoidBase& body)
{
    return std::max({body.m_dA, body.m_dB, body.m_dC});
}

} // namespace

void CMBSystem::ContactBodies(CMultiBodyElement& first, CMultiBodyElement& second)
{
    if (first.m_nContactEnabled == 0 || second.m_nContactEnabled == 0) return;
    const bool swap = LargestSemiAxis(second) > LargestSemiAxis(first);
    CMultiBodyElement& a = swap ? second : first;
    CMultiBodyElement& b = swap ? first : second;
    const Tensa::Vector3d centres = b.m_Pos - a.m_Pos;
    if (!(centres.Length() < a.m_dRadius + b.m_dRadius)) return;

    // Start on A where the line of centres leaves it.
    Tensa::Vector3d towards = centres;
    towards.Normalize();
    Tensa::Vector3d v;
    a.WorldToLocal(towards, v);
    v = {v.x / a.m_dA, v.y / a.m_dB, v.z / a.m_dC};
    v.Normalize();
    SuperEllipsoidPair pair;
    SuperEllipsoidAngles(a.m_dN, v, pair.eta, pair.omega);
    SuperEllipsoidPairDistance(a, b, pair);
    MinimizeSuperEllipsoidDistance(a, b, pair);

    const double depth = pair.NA.Dot(pair.D);
    const double insideB = InsideValue(b, a.m_Pos + pair.PA);
    const double insideA = InsideValue(a, b.m_Pos + pair.PB);
    if (!(depth < -1e-4 && (insideB < 1 || insideA < 1))) return;

    Tensa::Vector3d pa = pair.PA, pb = pair.PB, normal;
    if (insideA >= 1) {
        normal = -pair.NA;
        pb = a.m_Pos + pair.PA + pair.NA * depth - b.m_Pos;
    } else if (insideB >= 1) {
        normal = pair.NB;
        pa = b.m_Pos + pair.PB + pair.NB * depth - a.m_Pos;
    } else {
        normal = pair.D;
    }
    normal.Normalize();

    const Tensa::Vector3d va = a.m_Vel + (a.m_R * a.m_Omega).Cross(pa);
    const Tensa::Vector3d vb = b.m_Vel + (b.m_R * b.m_Omega).Cross(pb);
    const Tensa::Vector3d vr = vb - va;
    const double w = vr.Dot(pair.NA);
    double ka = a.m_dStiffness, kb = b.m_dStiffness;
    if (w > 0) {
        ka *= a.m_dHysteresis * a.m_dHysteresis;
        kb *= b.m_dHysteresis * b.m_dHysteresis;
    }
    // Two springs in series share the overlap.
    double da = 0, db = 0;
    if (ka + kb > 0.1) {
        da = kb * std::fabs(depth) / (ka + kb);
        db = std::fabs(depth) - da;
    }
    const double force = da * ka;
    pa += normal * da;
    pb -= normal * db;

    const Tensa::Vector3d vt = vr - pair.NA * w;
    const double slide = vt.Length();
    Tensa::Vector3d friction;
    if (slide > 0) {
        const double mu = std::min(a.m_dFrictionGround, b.m_dFrictionGround);
        const double ramp = std::min(10 * slide, 1.0);
        friction = vt * (mu * force * ramp * ramp / slide);
    }
    a.AddContactLoad(pair.NA * -force + friction, pa);
    b.AddContactLoad(pair.NA * force - friction, pb);
}
