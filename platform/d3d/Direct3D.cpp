#include "platform/d3d/D3D9.h"

namespace {

d3d::Direct3DFactory g_factory = nullptr;

} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION || !g_factory) return nullptr;
    return g_factory();
}

namespace d3d {

Direct3DFactory InstallDirect3DFactory(Direct3DFactory factory) { return std::exchange(g_factory, factory); }

} // namespace d3d
