#include "program/scene/MeshManager.h"

dx::MeshManager* g_pMeshManager = nullptr;

namespace dx {

MeshManager::MeshManager() { g_pMeshManager = this; }

MeshManager::~MeshManager()
{
    if (g_pMeshManager == this) g_pMeshManager = nullptr;
}

} // namespace dx
