#pragma once
// The circle and ellipse entity: a full circle, or a full ellipse while it
// carries an ellipse record, in the plane of its normal, with an optional
// thickness and a band of left and right widths. Its geometry lies in the
// object coordinates of its normal.
#include "platform/tensa/Ellipse2.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Segment.h"

#include <cstdint>
#include <memory>

namespace Zeichna {

class CBinInputFile;
class CBinOutputFile;

class CDxfCircle : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfCircle)

public:
    static constexpr int32_t kChunkId = 8;

    enum PropertyId : int {
        PropNormal = 2400,
        PropThickness = 2401,
        PropCenter = 2402,
        PropRadius = 2403,
    };

    CDxfCircle();
    // The normal is normalised.
    CDxfCircle(const Tensa::Vector3f& centre, float radius, const Tensa::Vector3f& normal, float thickness);
    // An ellipse in the x-y plane at the elevation z.
    CDxfCircle(const Tensa::Ellipse2f& ellipse, float z);
    CDxfCircle(const CDxfCircle& other);
    CDxfCircle& operator=(const CDxfCircle& other);
    ~CDxfCircle() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfCircle(*this); }

    // --- Data ---
    const Tensa::Vector3f& GetCenter() const { return m_center; } // object coordinates
    float GetRadius() const { return m_fRadius; }
    const Tensa::Vector3f& GetNormal() const { return m_normal; }
    float GetThickness() const { return m_fThickness; }
    float GetLeftWidth() const { return m_fLeftWidth; }
    float GetRightWidth() const { return m_fRightWidth; }
    const Tensa::Ellipse2f* GetEllipse() const { return m_pEllipse.get(); }
    bool IsEllipse() const { return m_pEllipse != nullptr; }
    bool HasNormal() const;

    void SetThickness(float t);
    void SetLeftWidth(float w);
    void SetRightWidth(float w);
    void SetCenter(const Tensa::Vector3f& c);
    // Both radii of an ellipse follow.
    void SetRadius(float r);
    // Null makes a circle; otherwise the centre's x and y and the radius
    // follow the ellipse. Nothing is reported.
    void SetEllipse(const Tensa::Ellipse2f* ellipse);
    // The ellipse's radii; an axis-parallel ellipse is made when there is none.
    void SetEllipseRadius(float r1, float r2);

    // --- Geometry ---
    Tensa::Matrix3f GetObjectToWorld() const;
    // The point at parameter t (radians), object coordinates.
    Tensa::Vector3f GetPoint(double t) const;
    Tensa::Vector3f GetWorldPoint(double t) const;
    Tensa::Vector3f GetWorldCenter() const;
    void SetWorldCenter(const Tensa::Vector3f& p);
    // The corners of the unrotated box about the centre, in world
    // coordinates: P1 (left, top), P2 (right, bottom).
    Tensa::Vector3f GetP1() const;
    Tensa::Vector3f GetP2() const;
    // The circle or axis-parallel ellipse with p1 and p2 as opposite corners.
    void Set2P(const Tensa::Vector3f& p1, const Tensa::Vector3f& p2);

    Tensa::Vector3d GetBasePoint() const override;
    bool GetPlaneAxis(gp::Ax1& axis) const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    // 0 with the parameter over a whole turn (0 to 1); -1, writing nothing,
    // when the point cannot be brought onto the plane or a radius is at most 1e-5.
    int GetParamAtPoint(const Tensa::Vector3f& point, double& param) const override;
    int GetSegmentCount() const override { return 1; }
    util::ref_ptr<Geom2d::Curve> GetSegment(int i) const override;
    util::ref_ptr<Geom::Curve> GetSegment3D(int i) const override;
    void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>& lists) const override;

    // --- Drawing and editing ---
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;

    // --- Storage ---
    void Serialize(fw::CArchive& ar) override;
    int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const override;
    // 0, changing nothing of the circle's own data, when the record is cut short.
    int ReadObject(CBinInputFile& file, uint32_t version) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    // 0, changing nothing of the circle's own data, when the chunk holds too few bytes.
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    // The records of older project files, lengths in centimetres.
    int WriteToProFile(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version) const;
    // 0, changing nothing, when the record is cut short or holds a number no
    // colour, group or layer word can take.
    int ReadFromProFile(CBinInputFile& file, uint32_t version);
    dxfout::EntityObject* DxfOut() const override;

    void UpdateBounds() const override;
    void PropertyChanged(int id, uint64_t index) override;

private:
    Tensa::Vector3f ToWorld(const Tensa::Vector3f& p) const;
    bool ProjectPoint(Tensa::Vector3f& p) const;
    void GetExtrema(Tensa::Vector3f out[4]) const;
    // The placement of the larger radius, for the plane curves and the
    // parameter lookup; false when a radius is at most 1e-5.
    bool GetEllipsePlacement(gp::Ax22d& placement, Tensa::Vector2d& direction, double& major, double& minor) const;

    // Band and chord count of one drawing or pick.
    bool HasBand() const;
    Segment BandRecord() const;
    int CircleChords(DrawContext& dc) const;

    Tensa::Vector3f m_center;
    float m_fRadius = 0.0f;
    Tensa::Vector3f m_normal{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
    float m_fLeftWidth = 0.0f;  // inside
    float m_fRightWidth = 0.0f; // outside
    std::unique_ptr<Tensa::Ellipse2f> m_pEllipse;
};

} // namespace Zeichna
