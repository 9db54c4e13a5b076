/*
 * Declares the trace entity, which stores its corners, direction and thickness by value and plugs
 * into the drawing, picking, editing and storage calls of its base class. Operations that make no
 * sense for it are answered inline with false, 0 or an empty body, and the rest is implemented in
 * the source file. The corner array is handed out only by const reference, so outside changes have
 * to go through the methods that also drop the bounds.
 */
#pragma once
// The DXF trace: a band of four corners drawn as one polygon, with the
// extrusion direction and thickness carried along for the exchange. Moving
// its corners reports no property change; it only drops the bounds.
#include "zeichna/entities/DxfObject.h"

namespace Zeichna {

class CDxfTrace : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfTrace)

public:
    // Identifies the trace's chunks in stored drawings; another value would no longer match chunks
    // already written.
    static constexpr int32_t kChunkId = 9;
    // The id listeners receive from SetThickness. Corner changes have no id of their own.
    enum PropertyId : int { PropThickness = 2602 };

    CDxfTrace();
    CDxfTrace(const Tensa::Vector3f* corners, const Tensa::Vector3f& direction, float thickness);
    CDxfTrace(const CDxfTrace& other);
    CDxfTrace& operator=(const CDxfTrace& other);
    ~CDxfTrace() override = default;

    // Copies through the copy constructor and ignores the copy options. The caller receives a
    // newly allocated object.
    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfTrace(*this); }

    // No range check: i must be 0 to 3. The reference points into the trace and is valid only as
    // long as the trace lives.
    const Tensa::Vector3f& GetPoint(int i) const { return m_points[i]; }
    const Tensa::Vector3f& GetNormal() const { return m_normal; }
    float GetThickness() const { return m_fThickness; }
    bool HasNormal() const;

    void SetThickness(float t);
    void SetPoint(int i, const Tensa::Vector3f& p);
    void SetPoint(int i, float x, float y, float z) { SetPoint(i, Tensa::Vector3f(x, y, z)); }

    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t mode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return Tensa::Vector3d(m_points[0]); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    // A trace offers no axis, cannot be trimmed or extended, has no segments and adds no outline
    // for extrusion; callers see this as a refusal or an empty result.
    bool GetPlaneAxis(gp::Ax1&) const override { return false; }
    bool Trim(int, double, bool) override { return false; }
    bool Extend(int, double, bool) override { return false; }
    int GetSegmentCount() const override { return 0; }
    void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>&) const override {}
    dxfout::EntityObject* DxfOut() const override;
    void UpdateBounds() const override;
    uint32_t GetLocalMenuID() const override { return 0; }

    void Serialize(fw::CArchive& ar) override;
    int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const override;
    int ReadObject(CBinInputFile& file, uint32_t version) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    int WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const;
    // 0, changing nothing, when the record is cut short or holds a number no
    // colour, group or layer word can take.
    int ReadFromProFile(CBinInputFile& file, uint32_t version);

private:
    Tensa::Vector3f m_points[4];
    // Plain Z is the default that Serialize leaves out of the archive, so both places must agree
    // on it.
    Tensa::Vector3f m_normal{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
};

} // namespace Zeichna
