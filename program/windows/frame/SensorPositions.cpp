/*
 * Copies the sensor positions out of the global vehicles into a working copy and back, so edits
 * reach the vehicles only through StoreSensorPositions. Picking a point changes just the array
 * passed in.
 */
#include "program/windows/frame/SensorPositions.h"

#include "program/model/vehicle/Car.h"

#include <algorithm>

namespace {

int CarsInUse()
{
    // Bounds both copy loops, so a vehicle count beyond the slots can't index past the array.
    return std::clamp<int>(g_nCars, 0, kSensorSlots);
}

} // namespace

SensorPositions LoadSensorPositions()
{
    SensorPositions p;
    for (int c = 0; c < CarsInUse(); ++c)
        for (int i = 0; i < 3; ++i) p.pos[size_t(c)][size_t(i)] = g_Cars[c].m_dAfterRollover[i];
    return p;
}

void StoreSensorPositions(const SensorPositions& p)
{
    for (int c = 0; c < CarsInUse(); ++c)
        for (int i = 0; i < 3; ++i) g_Cars[c].m_dAfterRollover[i] = p.pos[size_t(c)][size_t(i)];
}

void PickSensorPosition(const CCar& car, double worldX, double worldY, std::array<double, 3>& pos)
{
    // The transform is brought up to date by its getter when it is stale.
    const Tensa::Vector3d local =
        car.GetDynParams().GetWorldToLocalTransform().Transform(Tensa::Vector3d(worldX, worldY, 0));
    // The point was taken at world height 0; its local z is dropped.
    pos[0] = local.x;
    pos[1] = local.y;
}
