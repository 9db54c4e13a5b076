#pragma once
// A vehicle-pedestrian collision in closed form from the positions at the
// site: the collision speed with the momentum given to the pedestrian, the
// approach, and whether the collision was avoidable in space or in time.
#include "program/model/kinematics/KinTransfer.h"
#include "program/model/kinematics/KinematicsSettings.h"

#include <string>

struct KinPedCalc {
    bool solved = false;     // false when a quadratic had no answer: nothing stored
    double vkPrime = 0;      // just after the collision [m/s]
    double vk = 0;           // just before [m/s]
    double results[20] = {}; // in the order of the record
    std::wstring text;
};

// mV and mP are the masses of the vehicle and the pedestrian records [kg].
KinPedCalc CalcKinPedestrian(const KinPedData& in, double mV, double mP);

// The record's vehicle or pedestrian index limited to the vehicles there are.
int KinPedVehicle(int stored);

// Calculates with the masses of the chosen records and, when solved, stores
// the indices and results in data; the text for the page.
KinPedCalc CalculateKinPedestrian(KinPedData& data);

// The case as driving programmes of the vehicle and the pedestrian, run
// forwards and backwards for the diagrams; false without vehicles.
bool SimulateKinPedestrian(KinPedData& data, KinResultWindows& windows);
