#pragma once
// Stand-in for the 3D view's records until the 3D view is built: its eight
// light sources and the file name it keeps, as the project file stores them.
#include <cstdint>
#include <string>

struct LightSourceParams {
    float position[3] = {}; // [m]
    double values[10] = {};
    int32_t enabled = 0;
    float intensity = 1.0f;
    uint8_t cameraBound = 0;
};

struct View3DRecords {
    LightSourceParams lights[8];
    std::wstring fileName;
};

inline View3DRecords g_View3DRecords;
