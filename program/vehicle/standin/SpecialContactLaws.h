#pragma once
// Stand-in for the contact laws that replace tyres (trailers held in a
// reference frame, rail guidance, occupants) until the code that owns them is
// built: each call is counted and the wheel forces are left as they are.
class CCar;

struct SpecialContactStandIn {
    int referenceFrameCalls = 0;
    int railCalls = 0;
    int occupantCalls = 0;
};

extern SpecialContactStandIn g_SpecialContactStandIn;

void ReferenceFrameWheelForces(CCar& car, double dt);
void RailWheelForces(CCar& car, double dt);
void OccupantWheelForces(CCar& car, double dt);
