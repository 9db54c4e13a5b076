#pragma once
// Meshes by name: empty ones the caller fills, and ones a builder fills.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/util/RefBase.h"
#include "program/scene/Mesh.h"
#include "program/scene/ResourceManager.h"

#include <string>

namespace dx {

class MeshBuilder;

class MeshManager : public ResourceManager {
public:
    MeshManager();
    ~MeshManager() override;

    // An empty system-memory mesh (bit 0 of the options: 32-bit indices) to
    // be filled through the locks and then loaded. A name in use returns its
    // mesh as it is.
    util::ref_ptr<Mesh> CreateManual(const std::string& name, ResourceGroup* group, uint32_t faceCount,
                                     uint32_t vertexCount, DWORD fvf, DWORD options);
    // A mesh that the builder fills whenever it is loaded.
    util::ref_ptr<Mesh> CreateFromBuilder(const std::string& name, ResourceGroup* group, MeshBuilder* builder,
                                          DWORD options);
};

} // namespace dx

extern dx::MeshManager* g_pMeshManager;
