#pragma once
// The 3D view's values that travel with the project: its eight lights and
// texture picture, the camera (eye, angles, focal length, relative and
// target modes, a further flag), the values it keeps unchanged and the
// settings of its chunk. The 3D view installs its record as its library
// loads; without one the writers store a new view's values and the readers
// keep nothing.
#include "program/scene/LightSourceParams.h"

#include <cstdint>
#include <string>

struct View3DProjectValues {
    LightSourceParams lights[8];
    std::wstring photoFile;
    float eye[3] = {0, 0, 1.8f}; // [m]
    float phiX = 0, phiY = 0;    // [deg]
    float focalLength = 0.05f;   // [m]
    float viewValues[4] = {};
    std::wstring sceneFile;
    int32_t relMode = 0, targetMode = 0; // the camera's relative object and target vehicle
    uint8_t cameraFlag = 0;
    uint32_t groundColor = 0x31AA31; // Windows colours, red in the low byte
    uint32_t fogColor = 0xCCCCCC;
    uint32_t backgroundColor = 0xFFFFFF;
    double animTMin = -1000, animTMax = 1000; // [s]
    double scale = 1.0;                       // 1 / n for the ratio n:1
    float textureAngle = 0;                   // [deg]
    uint8_t photoShown = 1, photoInFront = 0;
    int32_t textureTransparency = 0; // [%]
};

class View3DProjectLink {
public:
    virtual ~View3DProjectLink() = default;
    virtual View3DProjectValues Get() const { return {}; }
    // Takes the values; the camera marks itself changed only where they differ.
    virtual void Set(const View3DProjectValues& values) { (void)values; }
    // The texture picture alone, which the open re-bases and reloads.
    virtual std::wstring GetPhotoFile() const { return {}; }
    virtual void SetPhotoFile(const std::wstring& file) { (void)file; }
};

// Installs the link (not owned); null restores the one that keeps nothing.
void SetView3DProjectLink(View3DProjectLink* link);
View3DProjectLink& View3DProject();
