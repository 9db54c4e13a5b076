#pragma once
// The program's one 3D device and its factory: null until the device is
// created and after it is released. The engine's buffers and textures are
// made on this device.
#include "platform/d3d/D3D9.h"

extern IDirect3D9* g_pD3D;
extern IDirect3DDevice9* g_pD3DDevice;
