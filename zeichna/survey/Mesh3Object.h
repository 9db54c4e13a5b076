#pragma once
// The three-point survey mesh: a triangle fixed by its three measured sides,
// P2 to the left of P0->P1 unless mirrored. Stored in the archive form only.
#include "zeichna/survey/MeshObject.h"

namespace Zeichna {

class CMesh3Object : public CMeshObject {
    FW_DECLARE_SERIAL(CMesh3Object)

public:
    // Positions 0 to 2 attach to side 1 to 3 across it, 3 to 5 on the same side.
    enum InsertionPos : int32_t { Side1Across = 0, Side2Across, Side3Across, Side1Over, Side2Over, Side3Over };

    CMesh3Object();
    CMesh3Object(int32_t insertionPos, double length);
    CMesh3Object(const CMesh3Object& other, const util::CopyOp& op);
    ~CMesh3Object() override = default;

    util::RefBase* Clone(const util::CopyOp& op) const override { return new CMesh3Object(*this, op); }

    const CMesh3Data& GetData() const { return m_Data; }
    void SetData(const CMesh3Data& data);
    CMesh3Object* GetParentObject() const { return static_cast<CMesh3Object*>(m_pParent); }
    void AddSubObject(CMesh3Object* sub);
    void UpdateMeshPoints() override;

    void Serialize(fw::CArchive& ar) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;

protected:
    bool AddsSubMeshOnLive(const CMeshObject&) const override { return true; }
    size_t GetPickSegments(Tensa::Vector2d (*segments)[2]) const override;

private:
    CMesh3Data m_Data;
};

} // namespace Zeichna
