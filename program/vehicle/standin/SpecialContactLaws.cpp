/*
 * Counts the calls of each special contact law in one shared record and leaves the vehicle
 * untouched.
 */
#include "program/vehicle/standin/SpecialContactLaws.h"

SpecialContactStandIn g_SpecialContactStandIn;

void ReferenceFrameWheelForces(CCar&, double)
{
    ++g_SpecialContactStandIn.referenceFrameCalls;
}

void RailWheelForces(CCar&, double)
{
    ++g_SpecialContactStandIn.railCalls;
}

void OccupantWheelForces(CCar&, double)
{
    ++g_SpecialContactStandIn.occupantCalls;
}
