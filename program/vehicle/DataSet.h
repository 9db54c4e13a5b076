#pragma once
// One stored time step of a vehicle's history, linked in time order. Only
// the state the vehicle core reads is here yet; the stored histories complete
// it.
#include "platform/tensa/Vector3.h"

struct CDataSet {
    double time = 0.0;
    Tensa::Vector3d pos;
    Tensa::Vector3d vel;
    Tensa::Vector3d phi;
    Tensa::Vector3d avel;
    CDataSet* next = nullptr;
    CDataSet* prev = nullptr;
};
