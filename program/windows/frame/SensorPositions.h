#pragma once
// The acceleration sensors' positions of the vehicles as the sensor dialog
// edits them: a working copy per vehicle slot, in metres in the vehicle's
// frame relative to its centre of gravity.
#include <array>

class CCar;

constexpr int kSensorSlots = 32;

struct SensorPositions {
    std::array<std::array<double, 3>, kSensorSlots> pos{};
};

// The positions of the vehicles in use; the other slots stay 0.
SensorPositions LoadSensorPositions();
// Back into the vehicles in use.
void StoreSensorPositions(const SensorPositions& positions);
// A point picked in world (X, Y) as the sensor's x and y of the vehicle;
// z is left as it is.
void PickSensorPosition(const CCar& car, double worldX, double worldY, std::array<double, 3>& pos);
