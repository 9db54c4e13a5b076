#pragma once
// The tyre-contact analysis: the traces that a rotating wheel of the grazing
// vehicle leaves on the grazed vehicle in a sideswipe, drawn over a photo of
// the damaged side. The values, the photo's placement and the drawing travel
// with the project.
#include "program/core/RasterImages.h"
#include "zeichna/document/DxfDraw.h"
#include "platform/tensa/Units.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Defaults are the analysis's starting values: 30 km/h against a vehicle at
// rest, 14-inch rims on wheels of 0.596 m, five radial traces over one turn.
struct TireContactParams {
    double speed1 = 30.0 / Tensa::kMsToKmh;       // grazing vehicle [m/s], positive to the right
    double speed2 = 0;                            // grazed vehicle [m/s]
    double wheelDiameter1 = 0.596;                // grazing vehicle [m]
    double rimDiameter1 = 0.3556;                 // [m]
    double rimDiameter2 = 0.3556;                 // [m]
    double radialOffset = 0;                      // marking point below the grazing tyre's outer circle [m]
    double wheelDiameter2 = 0.596;                // grazed vehicle [m]
    double initialDistance = 0;                   // grazing wheel's centre from the grazed one's at the start [m]
    float values[4] = {-3.0f, 2.0f, 3.0f, -0.5f}; // view: left, top, right, bottom [m]
    float gridWidth = 0.25f;                      // [m], the dialog keeps it at 0.01 or more
    int32_t traceCount = 5;                       // traces drawn, 1 to 20
    double traceSpacing = 0.02;                   // [m]
    double value = 0;
    double phiStart = 0, phiEnd = 6.283185307179586; // [rad] clockwise from the top of the wheel
    uint32_t traceColor = 0x00FF00;                  // body marks, RGB with red in the low byte
    uint32_t secondColor = 0x0000FF;                 // marks on the grazed wheel
    uint8_t bodyTracesOnly = 1;
    uint32_t colors[3] = {0xC0C0C0, 0x0000FF, 0xC0C0C0}; // grid, grazing wheel, grazed wheel
    // Photo, drawing, grazing wheel, grazed wheel, grid, grazing rim, grazed rim.
    uint8_t toolOptions[7] = {1, 1, 1, 1, 1, 1, 1};
    double further[2] = {};     // tyre deflections of the grazing and the grazed wheel [m]
    int32_t traceDirection = 1; // 0 horizontal, 1 radial, 2 tangential
};

// The analysis as the project keeps it: the values above, the photo of the
// damaged side with its placement, and the drawing laid over it.
class CTireContactImage : public TireContactParams {
public:
    CTireContactImage() { Reset(); }

    // The starting values for a new project: the name is emptied and the
    // drawing cleared; the photo stays loaded.
    void Reset();
    // Takes the picture from the file, keeping the placement; false, with
    // the photo as it was, when the file gives no picture.
    bool LoadPhoto(const std::filesystem::path& path);
    // The file the photo was taken from; empty while none is loaded.
    std::filesystem::path LoadedPhoto() const;

    std::wstring imageName;    // the photo's file as stored
    Zeichna::CDxfDraw drawing; // drawing layer
    C2DBitmap photo;           // photo layer: position, scale, angle [rad] and mirror flag
};

extern CTireContactImage g_TireContactParams;
