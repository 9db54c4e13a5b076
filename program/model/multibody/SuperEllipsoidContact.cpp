/*
 * Works out the contact force between two overlapping super-ellipsoids from the surface points,
 * normals and distance vector that a prior search has put in the pair. Points are levers from each
 * body's centre in world axes, and the overlap is a negative distance along the first body's
 * normal.
 */
#include "program/model/multibody/SuperEllipsoidContact.h"

#include <algorithm>
#include <cmath>

double LargestSemiAxis(const CEllipsoidBase& body)
{
    return std::max({body.m_dA, body.m_dB, body.m_dC});
}

// Below 1 the point lies inside the body, at 1 on its surface, above 1 outside.
double SuperEllipsoidInsideValue(const CEllipsoidBase& body, const Tensa::Vector3d& q)
{
    Tensa::Vector3d l;
    body.WorldToLocal(q - body.m_Pos, l);
    return std::pow(std::fabs(l.x / body.m_dA), body.m_dN) + std::pow(std::fabs(l.y / body.m_dB), body.m_dN) +
           std::pow(std::fabs(l.z / body.m_dC), body.m_dN);
}

bool SuperEllipsoidContactForce(const CEllipsoidBase& a, const CEllipsoidBase& b, const SuperEllipsoidPair& pair,
                                double unloadB, SuperEllipsoidContact& contact)
{
    const double depth = pair.NA.Dot(pair.D);
    const double insideB = SuperEllipsoidInsideValue(b, a.m_Pos + pair.PA);
    const double insideA = SuperEllipsoidInsideValue(a, b.m_Pos + pair.PB);
    if (!(depth < -1e-4 && (insideB < 1 || insideA < 1))) return false;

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
        kb *= unloadB;
    }
    double da = 0, db = 0;
    // The two act as springs in series. With ka 100000, kb 300000 and a depth of 0.04, da is 0.03
    // and db 0.01, and both carry 3000 N.
    if (ka + kb > 0.1) {
        da = kb * std::fabs(depth) / (ka + kb);
        db = std::fabs(depth) - da;
    }
    contact.force = da * ka;
    contact.PA = pa + normal * da;
    contact.PB = pb - normal * db;
    contact.slip = vr - pair.NA * w;
    return true;
}
