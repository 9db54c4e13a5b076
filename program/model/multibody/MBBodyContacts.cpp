/*
 * Computes the contact between two bodies and loads both with equal and opposite forces. A
 * bounding-sphere test comes first, then a search for the closest points, and from these the
 * normal force and friction.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/multibody/SuperEllipsoidContact.h"

#include <algorithm>
#include <cmath>

void CMBSystem::ContactBodies(CMultiBodyElement& first, CMultiBodyElement& second)
{
    if (first.m_nContactEnabled == 0 || second.m_nContactEnabled == 0) return;
    // A is the body with the larger semi-axis; on a tie the first stays A.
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
    // Dividing by the semi-axes maps the direction onto the unit shape, where the surface angles
    // are taken.
    v = {v.x / a.m_dA, v.y / a.m_dB, v.z / a.m_dC};
    v.Normalize();
    SuperEllipsoidPair pair;
    SuperEllipsoidAngles(a.m_dN, v, pair.eta, pair.omega);
    SuperEllipsoidPairDistance(a, b, pair);
    MinimizeSuperEllipsoidDistance(a, b, pair);

    SuperEllipsoidContact contact;
    if (!SuperEllipsoidContactForce(a, b, pair, b.m_dHysteresis * b.m_dHysteresis, contact)) return;
    const double force = contact.force;
    const Tensa::Vector3d& vt = contact.slip;
    const double slide = vt.Length();
    Tensa::Vector3d friction;
    if (slide > 0) {
        const double mu = std::min(a.m_dFrictionGround, b.m_dFrictionGround);
        // Friction grows with the square of the slip up to 0.1 m/s: at 0.05 the ramp is 0.5,
        // giving a quarter of mu * force.
        const double ramp = std::min(10 * slide, 1.0);
        friction = vt * (mu * force * ramp * ramp / slide);
    }
    a.AddContactLoad(pair.NA * -force + friction, contact.PA);
    b.AddContactLoad(pair.NA * force - friction, contact.PB);
}
