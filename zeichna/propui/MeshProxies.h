#pragma once
// The grid's copies of meshes, block references and 3D models. Many of their
// values are handed straight to the entity when the dialog applies the item;
// the vertices, base point and placement wait for Apply.
#include "platform/tensa/Vector3.h"
#include "zeichna/document/DXMesh.h"
#include "zeichna/propui/PropertiesDlgModel.h"

#include <vector>

namespace Zeichna {

class BlockRef;
class CDXMeshObject;
class DxfPolyline;

class PropertiesDlgModel::TempPMeshBase : public PropertiesDlgModel::TempObj {
public:
    explicit TempPMeshBase(DxfPolyline* mesh);

    void AddMarkerPoints(std::vector<Tensa::Vector3f>& points) const override;
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    int32_t m_nCurrent = 0;
    int32_t m_nCount = 0;
    std::vector<Tensa::Vector3f> m_vertices;

protected:
    DxfPolyline* Mesh() const;
};

// The stored vertices a mesh's items show: the closing copy is not one.
int32_t MeshVertexCount(const DxfPolyline& mesh);

class PropertiesDlgModel::TempPolygonMesh : public PropertiesDlgModel::TempPMeshBase {
public:
    explicit TempPolygonMesh(DxfPolyline* mesh);

    int32_t GetProxyKind() const override { return PropKindPolygonMesh; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    void Apply() override;

    bool m_bClosedM = false;
    bool m_bClosedN = false;
    int32_t m_nM = 0;
    int32_t m_nN = 0;
};

class PropertiesDlgModel::TempPolyfaceMesh : public PropertiesDlgModel::TempPMeshBase {
public:
    explicit TempPolyfaceMesh(DxfPolyline* mesh);

    int32_t GetProxyKind() const override { return PropKindPolyfaceMesh; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;

    int32_t m_nFaces = 0;
};

class PropertiesDlgModel::TempBlockRef : public PropertiesDlgModel::TempObj {
public:
    explicit TempBlockRef(BlockRef* ref);

    int32_t GetProxyKind() const override { return PropKindBlockRef; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    bool Validate(PropGridItem& item) const override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    Tensa::Vector3d m_base{0, 0, 0};

protected:
    BlockRef* Ref() const;
};

class PropertiesDlgModel::TempDXMeshObject : public PropertiesDlgModel::TempObj {
public:
    explicit TempDXMeshObject(CDXMeshObject* model);

    int32_t GetProxyKind() const override { return PropKindModel; }
    bool IsEqual(const TempObj& other, int id, uint64_t data) const override;
    void GetValue(PropGridItem& item, const CDxfDraw* draw) const override;
    void SetValue(const PropGridItem& item, CDxfDraw* draw) override;
    int OnValueChanged(PropGridItem& item) override;
    void Apply() override;

    // The colour tree's items under `parent`: a caption per child node with
    // its own items below it, then one colour item per colour of the node.
    void AddColorItems(PropGridItem& parent, CDXMesh::ColorItem& node, int& nextId) const;

    Tensa::Vector3f m_position{0, 0, 0};
    Tensa::Vector3d m_rotation{0, 0, 0};
    Tensa::Vector3f m_scale{1, 1, 1};
    CDXMesh::ColorItem m_colors;

private:
    // Where each colour item's value lives in the tree, by its item data.
    mutable std::vector<uint32_t*> m_colorSlots;
};

} // namespace Zeichna
