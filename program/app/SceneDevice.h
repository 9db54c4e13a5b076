#pragma once
// The scene engine's device, created once at start-up for the profile's
// adapter and device type. Until the scene engine comes, the creation
// succeeds without making anything; tests install one that fails.
#include <cstdint>

class SceneDeviceCreator {
public:
    virtual ~SceneDeviceCreator() = default;
    // False when the device could not be made (the engine has told the user why).
    virtual bool CreateDevice(int32_t adapter, int32_t deviceType) = 0;
};

SceneDeviceCreator& SceneDevices();
// Installs a creator (not owned); null restores the one that always succeeds.
void SetSceneDeviceCreator(SceneDeviceCreator* creator);
