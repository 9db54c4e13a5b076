/*
 * Counts each kinematic model call and returns the preset result, ignoring both arguments.
 */
#include "program/vehicle/standin/VehicleModels.h"

#include "program/vehicle/Car.h"

VehicleModelStandIn g_ModelStandIn;

int CCar::modelkin(double, int)
{
    ++g_ModelStandIn.kinematicCalls;
    return g_ModelStandIn.modelResult;
}
