#pragma once
// Fills a mesh from something other than a file: the loader makes the
// system-memory mesh, then the mesh builds its device copy as usual.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/util/RefBase.h"
#include "program/scene/Resource.h"

namespace dx {

class MeshLoader : public ResourceLoader {
public:
    // On reload the old system-memory mesh is dropped and made again.
    void LoadResource(Resource* resource, bool reload) override;
    // A new mesh with one reference for the caller; raises dx::DxError.
    virtual ID3DXMesh* CreateMesh() const = 0;
};

// Builders are shared: each mesh made from one holds a reference.
class MeshBuilder : public util::RefBase, public MeshLoader {};

} // namespace dx
