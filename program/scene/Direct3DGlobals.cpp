/*
 * Defines the shared factory and device pointers, both null at start.
 */
#include "program/scene/Direct3DGlobals.h"

IDirect3D9* g_pD3D = nullptr;
IDirect3DDevice9* g_pD3DDevice = nullptr;
