#pragma once
// The tyre-contact analysis: the traces that a rotating wheel of the grazing
// vehicle leaves on the grazed vehicle in a sideswipe, drawn over a photo of
// the damaged side. The values, the photo's placement and the drawing travel
// with the project.
#include "zeichna/document/DxfDraw.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct TireContactParams {
    double speed1 = 0;              // grazing vehicle [m/s]
    double speed2 = 0;              // grazed vehicle [m/s]
    double wheelDiameter1 = 0;      // grazing vehicle [m]
    double rimDiameter1 = 0;        // [m]
    double rimDiameter2 = 0;        // [m]
    double radialOffset = 0;        // on the grazing vehicle's wheel [m]
    double wheelDiameter2 = 0;      // grazed vehicle [m]
    double initialDistance = 0;     // [m]
    float values[4] = {};
    float gridWidth = 0.01f;        // [m], the dialog keeps it at 0.01 or more
    int32_t traceCount = 1;         // traces drawn, from 1
    double traceSpacing = 0;        // [m]
    double value = 0;
    double phiStart = 0, phiEnd = 0; // [rad]
    uint32_t traceColor = 0;        // RGB, red in the low byte
    uint32_t secondColor = 0;
    uint8_t bodyTracesOnly = 0;
    uint32_t colors[3] = {};
    uint8_t toolOptions[7] = {};    // the on/off options of the analysis window's tool bar
    double further[2] = {};
    int32_t traceDirection = 0;     // 0 horizontal, 1 radial, 2 tangential
};

// The photo of the damaged side, its placement, and the drawing over it.
struct TireContactImage {
    std::wstring file;              // as stored
    double scale = 1.0;
    double angle = 0;               // [rad]
    double x = 0, y = 0;            // [m]
    // The file the photo was taken from; empty while none is loaded.
    std::filesystem::path loaded;
    Zeichna::CDxfDraw drawing;

    // False, keeping the photo, when the file is not there.
    bool Load(const std::filesystem::path& path);
    void ScaleBy(double factor) { scale *= factor; }
};

extern TireContactParams g_TireContactParams;
extern TireContactImage g_TireContactImage;
