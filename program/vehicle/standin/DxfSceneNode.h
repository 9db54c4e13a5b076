#pragma once
// Stands in for the 3D layer's scene nodes and its mesh builder until the 3D
// view builds them: a node holds at most one entity made from a mesh, and the
// builder turns a body drawing into a mesh. Without a builder no mesh is made.
#include <cstddef>
#include <memory>

namespace Zeichna {
class CDxfDraw;
}
class CCar;

// What a mesh built from a drawing keeps: the number of drawing elements it carries.
struct DxfCarMesh {
    size_t elementCount = 0;
};

class DxfSceneNode {
public:
    bool hasEntity = false;
    unsigned renderGroup = 0;   // render-queue group value of the entity
    int renderField = 0;
    bool upToDate = false;
    size_t meshElements = 0;

    std::unique_ptr<DxfSceneNode> CloneTree() const { return std::make_unique<DxfSceneNode>(*this); }
};

class DxfMeshBuilder {
public:
    virtual ~DxfMeshBuilder() = default;
    // Null when the drawing gives no mesh.
    virtual std::unique_ptr<DxfCarMesh> CreateMeshFromDxfDraw(const CCar& car, const Zeichna::CDxfDraw& drawing,
                                                              bool withTextures) = 0;
};

// The builder in use; tests install their own. Null for none.
DxfMeshBuilder* GetDxfMeshBuilder();
void SetDxfMeshBuilder(DxfMeshBuilder* builder);
