/*
 * Holds a null road list; the ray test reports no hit and leaves its outputs unchanged.
 */
#include "program/vehicle/standin/RoadList.h"

RoadList* g_pRoadList = nullptr;

bool IntersectGround(const RoadList*, const Tensa::Vector3d&, const Tensa::Vector3d&, double&, double*,
                     Tensa::Vector3d&)
{
    return false;
}
