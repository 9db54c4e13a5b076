#pragma once
// Stand-in for the road surfaces of the terrain subsystem until that
// subsystem builds them: there are no roads, so no ray hits one.
#include "platform/tensa/Vector3.h"

struct RoadList {};

extern RoadList* g_pRoadList;

// The first road surface that the ray from origin along the unit direction
// hits: its distance (in: start value) and normal. False when none is hit.
bool IntersectGround(const RoadList* roads, const Tensa::Vector3d& origin, const Tensa::Vector3d& direction,
                     double& distance, double* second, Tensa::Vector3d& normal);
