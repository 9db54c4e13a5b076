/*
 * Holds one program-wide creator pointer, null until a caller installs one.
 */
#include "program/app/SceneDevice.h"

namespace {

SceneDeviceCreator* g_pCreator = nullptr;

} // namespace

SceneDeviceCreator* InstalledSceneDeviceCreator()
{
    return g_pCreator;
}

void SetSceneDeviceCreator(SceneDeviceCreator* creator)
{
    g_pCreator = creator;
}
