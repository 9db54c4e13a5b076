#pragma once
// Stand-in for a vehicle's accident-data-recorder values until the recorder
// subsystem builds them.
#include <cstdint>
#include <cstring>
#include <memory>

struct CarRecorderData {
    int32_t flag = 0;
    double values[6] = {};
    uint8_t channels[24];
    std::unique_ptr<double[]> rows;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    double after[3] = {};

    CarRecorderData() { Reset(); }
    void Reset()
    {
        flag = 0;
        for (double& v : values) v = 0.0;
        std::memset(channels, 0xFF, sizeof channels);
        for (double& v : after) v = 0.0;
    }
    void Free()
    {
        rows.reset();
        rowCount = columnCount = 0;
    }
};
