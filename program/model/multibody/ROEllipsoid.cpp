/*
 * Construction, copying and orientation of one contact ellipsoid, whose matrix R turns vectors
 * from its own axes into world axes.
 */
#include "program/model/multibody/ROEllipsoid.h"

#include "zeichna/document/GeometryHelpers.h"

CROEllipsoid::CROEllipsoid()
{
    m_dFrictionGround = 0.5;
    m_R.SetZero();
}

// A copy has touched nothing and shares no deflection of the original.
CROEllipsoid::CROEllipsoid(const CROEllipsoid& o) : CEllipsoidBase(o), m_nWheelIndex(o.m_nWheelIndex) {}

void CROEllipsoid::CopyFrom(const CROEllipsoid& o)
{
    // The whole-object assignment below overwrites these two as well, so the caller's values are
    // saved first and put back after it.
    const int32_t wheel = m_nWheelIndex;
    const double deflection = m_dPrevDeflection;
    *this = o;
    m_nWheelIndex = wheel;
    m_dPrevDeflection = deflection;
}

void CROEllipsoid::UpdateOrientation(const Tensa::Vector3d* vehicleAngles)
{
    Tensa::Matrix3d vehicle;
    if (vehicleAngles)
        vehicle.RotZYX(dNormalizeArc(vehicleAngles->x, 0), dNormalizeArc(vehicleAngles->y, 0),
                       dNormalizeArc(vehicleAngles->z, 0));
    m_R.RotZYX(m_InitPhi.x, m_InitPhi.y, m_InitPhi.z);
    m_R.MulLeft(vehicle);
}
