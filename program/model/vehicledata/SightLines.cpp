/*
 * Holds the program's one list of sight lines and converts picked points into vehicle coordinates.
 */
#include "program/model/vehicledata/SightLines.h"

#include "program/model/vehicle/Car.h"

CSightLineVector g_SightLines;

bool CSightLineVector::Erase(size_t index)
{
    if (index >= m_lines.size()) return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

Tensa::Vector3d SightPointUnder(const CCar& car, double x, double y, double z)
{
    // The pick is transformed at world height 0.
    const Tensa::Vector3d local = car.GetDynParams().GetWorldToLocalTransform() * Tensa::Vector3d(x, y, 0.0);
    return {local.x, local.y, z};
}
