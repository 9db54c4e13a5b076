#pragma once
// The scene engine's device, created once at start-up for the profile's
// adapter and device type. The application makes it on its adapter list
// unless a caller installed a creator of its own, as tests do with one that
// fails.
#include <cstdint>

class SceneDeviceCreator {
public:
    virtual ~SceneDeviceCreator() = default;
    // False when the device could not be made (the engine has told the user why).
    virtual bool CreateDevice(int32_t adapter, int32_t deviceType) = 0;
};

// The creator a caller installed, null when the application uses its own.
SceneDeviceCreator* InstalledSceneDeviceCreator();
// Installs a creator (not owned); null gives the application back its own.
void SetSceneDeviceCreator(SceneDeviceCreator* creator);
