#pragma once
// Stand-in for the kinematic per-step model until the code that owns it is
// built: each call is counted and the model returns the result a test sets.
struct VehicleModelStandIn {
    int kinematicCalls = 0;
    int modelResult = 0;
};

extern VehicleModelStandIn g_ModelStandIn;
