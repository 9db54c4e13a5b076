/*
 * Keeps the current body operations behind one pointer that starts at a built-in object, so
 * MBBodies has a valid target from the start.
 */
#include "program/app/standin/MultibodyBodies.h"

#include <algorithm>

namespace {

constexpr double kMinSemiAxis = 0.001; // [m]
constexpr double kMinExponent = 1.0;

MultibodyBodies g_standIn;
MultibodyBodies* g_pBodies = &g_standIn;

} // namespace

bool MultibodyBodies::GetStateAtTime(const CMultiBodyElement&, double, CMBBodyState&)
{
    return false;
}

// Smaller values are raised to the limit: 0 becomes 0.001.
void MultibodyBodies::SetSemiAxisA(CMultiBodyElement& body, double a) { body.a = std::max(a, kMinSemiAxis); }

void MultibodyBodies::SetSemiAxisB(CMultiBodyElement& body, double b) { body.b = std::max(b, kMinSemiAxis); }

void MultibodyBodies::SetSemiAxisC(CMultiBodyElement& body, double c) { body.c = std::max(c, kMinSemiAxis); }

void MultibodyBodies::SetExponent(CMultiBodyElement& body, double n) { body.n = std::max(n, kMinExponent); }

// Only the pointer is kept, so an installed object must outlive its use.
void SetMultibodyBodies(MultibodyBodies* bodies) { g_pBodies = bodies ? bodies : &g_standIn; }

MultibodyBodies& MBBodies() { return *g_pBodies; }
