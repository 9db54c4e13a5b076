#pragma once
// Stand-in for the drive-train record of the vehicle-data subsystem until
// that subsystem builds it; phases of type 30 set its gear.
#include <cstdint>

struct CarEngineData {
    int32_t gear = 0;
};
