/*
 * Makes Direct3D 9 interfaces through an installed factory and keeps the reason when none can be
 * made, under a lock because threads share it.
 */
#include "platform/d3d/D3D9.h"
#include "platform/d3d/CreationFailure.h"

#include <mutex>

namespace {

d3d::Direct3DFactory g_factory = nullptr;
// Video export makes its devices off the GUI thread.
std::mutex g_failureLock;
std::string g_failure;

} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION) {
        d3d::SetCreationFailure("the 3D device interface of another version was asked for");
        return nullptr;
    }
    if (!g_factory) {
        d3d::SetCreationFailure("the program has no 3D device");
        return nullptr;
    }
    // An old reason must go first: after the factory has run, an empty reason means it gave none,
    // and the general message fills in.
    d3d::SetCreationFailure({});
    IDirect3D9* made = g_factory();
    if (!made && d3d::LastCreationFailure().empty()) d3d::SetCreationFailure("the 3D device could not be made");
    return made;
}

namespace d3d {

Direct3DFactory InstallDirect3DFactory(Direct3DFactory factory)
{
    // The previous factory goes back to the caller, who can install it again later.
    return std::exchange(g_factory, factory);
}

std::string LastCreationFailure()
{
    std::lock_guard lock(g_failureLock);
    return g_failure;
}

void SetCreationFailure(std::string reason)
{
    std::lock_guard lock(g_failureLock);
    g_failure = std::move(reason);
}

} // namespace d3d
