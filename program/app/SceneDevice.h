#pragma once
// The scene engine's device, created once at start-up for the profile's
// adapter and device type. The application makes it on its adapter list;
// code without an application gets a creation that succeeds without making
// anything, and tests install one that fails.
#include <cstdint>

class SceneDeviceCreator {
public:
    virtual ~SceneDeviceCreator() = default;
    // False when the device could not be made (the engine has told the user why).
    virtual bool CreateDevice(int32_t adapter, int32_t deviceType) = 0;
};

// The creator a caller installed, null while the one that always succeeds is in place.
SceneDeviceCreator* InstalledSceneDeviceCreator();
// Installs a creator (not owned); null restores the one that always succeeds.
void SetSceneDeviceCreator(SceneDeviceCreator* creator);
