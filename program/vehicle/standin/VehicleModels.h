#pragma once
// Stand-in for the per-step vehicle models until the code that owns them is
// built: each call is counted and the models return the result a test sets.
struct VehicleModelStandIn {
    int dynamicCalls = 0;
    int kinematicCalls = 0;
    int modelResult = 0;
};

extern VehicleModelStandIn g_ModelStandIn;
