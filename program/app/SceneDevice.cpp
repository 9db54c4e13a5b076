#include "program/app/SceneDevice.h"

namespace {

class NoSceneDevice : public SceneDeviceCreator {
public:
    bool CreateDevice(int32_t, int32_t) override { return true; }
};

NoSceneDevice g_noDevice;
SceneDeviceCreator* g_pCreator = &g_noDevice;

} // namespace

SceneDeviceCreator* InstalledSceneDeviceCreator()
{
    return g_pCreator == &g_noDevice ? nullptr : g_pCreator;
}

void SetSceneDeviceCreator(SceneDeviceCreator* creator)
{
    g_pCreator = creator ? creator : &g_noDevice;
}
