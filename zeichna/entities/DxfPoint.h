/*
 * Declares a point entity whose whole own state is a position, a size and a style; the size mode
 * lives in the style word inherited from the base class. The getters read these directly, while
 * the setters go through PropertyChanged so that dependent bounds are dropped. Style numbers, the
 * chunk id and the member defaults are part of the stored formats and cannot be changed freely.
 */
#pragma once
// The point entity: a position drawn as a marker of one of six styles, its
// size in drawing units or relative to the screen (style bit 0x2000).
#include "zeichna/entities/DxfObject.h"

namespace Zeichna {

class CDxfPoint : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfPoint)

public:
    // The numbers are written to files as 32-bit integers, so existing values must keep their
    // meaning and new styles need new numbers.
    enum PointStyle : int32_t {
        StyleCross = 0,
        StyleTriangle = 1,
        StyleSquare = 2,
        StyleDiagonalCross = 3,
        StyleCircle = 4,
        StyleDot = 5,
    };
    // Passed to PropertyChanged to say what was altered; the first three also invalidate the
    // bounds.
    enum PropertyId : int {
        PropPosition = 2100,
        PropPointStyle = 2101,
        PropPointSize = 2102,
        PropPointSizeMode = 2103
    };
    static constexpr int32_t kChunkId = 10;

    CDxfPoint();
    CDxfPoint(const Tensa::Vector3f& position, float size, PointStyle style);
    CDxfPoint(const CDxfPoint& other);
    CDxfPoint& operator=(const CDxfPoint& other);
    ~CDxfPoint() override = default;

    // The copy option is ignored: the result is always a full copy made by the copy constructor.
    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfPoint(*this); }

    const Tensa::Vector3f& GetPosition() const { return m_position; }
    void SetPosition(const Tensa::Vector3f& position);
    PointStyle GetPointStyle() const { return m_nPointStyle; }
    void SetPointStyle(PointStyle style);
    float GetPointSize() const { return m_fPointSize; }
    void SetPointSize(float size);
    int GetPointSizeMode() const { return GetDimArrowLengthMode(); }
    void SetPointSizeMode(int mode);

    void Serialize(fw::CArchive& ar) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return Tensa::Vector3d(m_position); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    dxfout::EntityObject* DxfOut() const override;
    void UpdateBounds() const override;
    uint32_t ClipBounds(DrawContext& dc) const override;
    void PropertyChanged(int id, uint64_t index) override;
    int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const override;
    int ReadObject(CBinInputFile& file, uint32_t version) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;

    // Half the marker's width in drawing units for this context.
    float MarkerHalfWidth(const DrawContext& dc) const;

protected:
    // Must match the style word set by the constructors.
    uint16_t DefaultStyleWord() const override { return StyleArrowLengthMode; }

private:
    // Decides between marker and bare point for drawing, picking and clipping. A size of zero or
    // below counts as no marker in any style.
    bool HasMarker() const { return m_nPointStyle != StyleDot && m_fPointSize > 0.0f; }

    Tensa::Vector3f m_position;
    // Serialize omits this size, and StyleCross below, when storing. Changing either default here
    // alone would alter points already saved without them.
    float m_fPointSize = 0.2f;
    PointStyle m_nPointStyle = StyleCross;
};

} // namespace Zeichna
