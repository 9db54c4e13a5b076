#pragma once
// The normal of a plane polygon from its first two proper edges, shared by the
// 3D drawings of plane faces and the multibody contacts with vehicle faces.
#include "platform/tensa/Vector3.h"

// Unit normal (P(i) - P0) × (P(j) - P0) of the first i and the first j after it
// whose points lie at least 1e-3 m from P0; +Z for fewer than three points or
// when no such pair exists. With an eye point the normal is turned towards it
// (and a normal pointing almost straight down is turned up first).
Tensa::Vector3d CalcPolyNormal(const Tensa::Vector3d* points, int count, const Tensa::Vector3d* eye = nullptr);
