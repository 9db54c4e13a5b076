#pragma once
// The four-point survey mesh: a quadrilateral fixed by four measured sides
// and one measured diagonal, corners counter-clockwise. A whole chain is
// stored inside the chunk or record of its root.
#include "zeichna/survey/MeshObject.h"

namespace Zeichna {

class CMesh4Object : public CMeshObject {
    FW_DECLARE_SERIAL(CMesh4Object)

public:
    static constexpr int32_t kChunkId = 5;

    // The parent's side the sub-mesh shares, across it.
    enum InsertionPos : int32_t { Side1 = 0, Side2 = 1, Side3 = 2, Side4 = 3 };

    CMesh4Object();
    CMesh4Object(int32_t insertionPos, double length, int32_t meshType);
    CMesh4Object(const CMesh4Object& other, const util::CopyOp& op);
    ~CMesh4Object() override = default;

    util::RefBase* Clone(const util::CopyOp& op) const override { return new CMesh4Object(*this, op); }

    const CMesh4Data& GetData() const { return m_Data; }
    void SetData(const CMesh4Data& data);
    CMesh4Object* GetParentObject() const { return static_cast<CMesh4Object*>(m_pParent); }
    void AddSubObject(CMesh4Object* sub);
    void SetParentObject(CMesh4Object* parent) { SetParentMesh(parent); }
    CMesh4Object* GetSubObject(int index) const { return static_cast<CMesh4Object*>(GetSubMeshAt(index)); }
    CMesh4Object* GetDxfObject(int index, int* counter)
    {
        return static_cast<CMesh4Object*>(GetDxfMesh(index, counter));
    }
    void UpdateMeshPoints() override;

    void Serialize(fw::CArchive& ar) override;
    int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const override;
    int ReadObject(CBinInputFile& file, uint32_t version) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;

protected:
    // Only a sub-mesh that the parent alone holds joins the parent's block.
    bool AddsSubMeshOnLive(const CMeshObject& sub) const override { return sub.GetRefCount() == 1; }
    size_t GetPickSegments(Tensa::Vector2d (*segments)[2]) const override;

private:
    int ReadChunkNested(CBinInputFile& file, const CKZVChunk& chunk);

    CMesh4Data m_Data;
};

} // namespace Zeichna
