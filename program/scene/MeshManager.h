#pragma once
// Meshes by name. The meshes themselves and their loading come with the
// entities; the root owns the manager from the start.
#include "program/scene/ResourceManager.h"

namespace dx {

class MeshManager : public ResourceManager {
public:
    MeshManager();
    ~MeshManager() override;
};

} // namespace dx

extern dx::MeshManager* g_pMeshManager;
