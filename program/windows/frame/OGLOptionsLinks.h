#pragma once
// What the 3D display options dialog works on: a record of the 3D window's
// values, and the window's own dialogs and camera, each behind a small
// interface until the 3D view exists.
#include "program/windows/frame/OpenGLOptions.h"
#include "program/windows/view3d/3DStatusTextOptions.h"

#include <cstdint>
#include <string>

// The 3D window's values the dialog edits.
struct View3DWindowValues {
    COpenGLOptions options;
    C3DStatusTextOptions status;
    std::wstring skyPath;
    double speedFactor = 1;    // animation speed: 1 / the slow-down ratio
    int32_t cameraVehicle = 0; // 0 free, 1 .. cars a vehicle, cars + 1 the multibody system
    bool cameraChanged = false;
};

// The dialog's copy of them.
struct OGLDialogValues {
    COpenGLOptions options;
    C3DStatusTextOptions status;
    std::wstring skyPath;
    int32_t ratio = 1;
};

// Before the dialog opens: the window's values, the ratio from its speed.
OGLDialogValues ValuesForOGLDialog(const View3DWindowValues& window);
// After OK: the values back into the window; true when the sky path changed
// (the window reloads its sky texture).
bool TakeOGLDialogValues(View3DWindowValues& window, const OGLDialogValues& dialog);

// The 3D window's Direct3D settings dialog over a copy of its device
// settings; true when OK was pressed (the window took and saved them).
class DeviceSettingsDialogLink {
public:
    virtual ~DeviceSettingsDialogLink() = default;
    virtual bool Run(void* parent) = 0;
};

// The camera-relative dialog; true with OK (the window's camera vehicle may have changed).
class CameraRelativeDialogLink {
public:
    virtual ~CameraRelativeDialogLink() = default;
    virtual bool Run(void* parent) = 0;
};

// The camera's film half height [m] (top +h, bottom −h).
class CameraFilmLink {
public:
    virtual ~CameraFilmLink() = default;
    virtual double HalfHeight() const = 0;
    virtual void SetHalfHeight(double h) = 0;
};

struct OGLDialogLinks {
    DeviceSettingsDialogLink* device = nullptr;
    CameraRelativeDialogLink* cameraRelative = nullptr;
    CameraFilmLink* film = nullptr;
};
