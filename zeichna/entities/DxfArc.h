#pragma once
// The arc entity: a circular or elliptic arc in the plane of its normal, run
// counter-clockwise from its start angle to its end angle, with an optional
// thickness, a band of left and right widths, line-end arrows and an angle
// dimension. Its geometry lies in the object coordinates of its normal.
#include "platform/tensa/Ellipse2.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Segment.h"

#include <cstdint>
#include <memory>

namespace Zeichna {

class CBinInputFile;
class CBinOutputFile;

class CDxfArc : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfArc)

public:
    static constexpr int32_t kChunkId = 12;

    enum PropertyId : int {
        PropNormal = 2300,
        PropThickness = 2301,
        PropCenter = 2302,
        PropRadius = 2303,
        PropStartAngle = 2304,
        PropEndAngle = 2305,
    };

    CDxfArc();
    // Angles in radians, stored as given; the normal is normalised.
    CDxfArc(const Tensa::Vector3f& centre, float radius, double start, double end, const Tensa::Vector3f& normal,
            float thickness);
    CDxfArc(const CDxfArc& other);
    CDxfArc& operator=(const CDxfArc& other);
    ~CDxfArc() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfArc(*this); }

    // --- Data ---
    const Tensa::Vector3f& GetCenter() const { return m_center; } // object coordinates
    float GetRadius() const { return m_fRadius; }
    double GetStartAngle() const { return m_dStartAngle; }
    double GetEndAngle() const { return m_dEndAngle; }
    // The sweep from start to end; equal angles give 0.
    double GetTotalAngle() const;
    double GetArcLength() const { return m_fRadius * GetTotalAngle(); }
    const Tensa::Vector3f& GetNormal() const { return m_normal; }
    float GetThickness() const { return m_fThickness; }
    float GetLeftWidth() const { return m_fLeftWidth; }
    float GetRightWidth() const { return m_fRightWidth; }
    float GetDimTextHeight() const override { return m_fDimTextHeight; }
    float GetDimArrowLength() const override { return m_fDimArrowLength; }
    const Tensa::Ellipse2f* GetEllipse() const { return m_pEllipse.get(); }
    bool IsEllipse() const { return m_pEllipse != nullptr; }
    bool HasNormal() const;
    uint32_t GetLocalMenuID() const override { return 0; }

    void SetThickness(float t);
    void SetCenter(const Tensa::Vector3f& c);
    void SetRadius(float r);
    void SetStartAngle(double a);
    void SetEndAngle(double a);
    void SetLeftWidth(float w);
    void SetRightWidth(float w);
    void SetDimTextHeight(float h) override;
    void SetDimArrowLength(float l) override;
    // Null makes the arc circular; otherwise the centre's x and y and the
    // radius follow the ellipse. Nothing is reported.
    void SetEllipse(const Tensa::Ellipse2f* ellipse);
    // The ellipse's radii; an axis-parallel ellipse is made when there is none.
    void SetEllipseRadius(float a, float b);

    // --- Geometry (object coordinates unless named world) ---
    Tensa::Matrix3f GetObjectToWorld() const;
    Tensa::Vector3f GetPointAtParam(double p) const;
    Tensa::Vector3f GetTangentAtParam(double p) const;
    Tensa::Vector3f GetStartPoint() const;
    Tensa::Vector3f GetEndPoint() const;
    Tensa::Vector3f GetStartTangent() const;
    Tensa::Vector3f GetEndTangent() const;
    Tensa::Vector3f GetWorldPointAtParam(double p) const;
    Tensa::Vector3f GetWorldTangentAtParam(double p) const;
    Tensa::Vector3f GetWorldStartPoint() const { return GetWorldPointAtParam(0.0); }
    Tensa::Vector3f GetWorldEndPoint() const { return GetWorldPointAtParam(1.0); }
    Tensa::Vector3f GetWorldStartTangent() const { return GetWorldTangentAtParam(0.0); }
    Tensa::Vector3f GetWorldEndTangent() const { return GetWorldTangentAtParam(1.0); }
    Tensa::Vector3f GetWorldCenter() const;
    // The point at angle 0 in world coordinates.
    Tensa::Vector3f GetWorldAxisPoint() const;
    void SetWorldCenter(const Tensa::Vector3f& w);

    Tensa::Vector3d GetBasePoint() const override;
    bool GetPlaneAxis(gp::Ax1& axis) const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    bool Trim(int i, double p, bool fromStart) override;
    int GetParamAtPoint(const Tensa::Vector3f& point, double& param) const override;
    int GetSegmentCount() const override { return 1; }
    util::ref_ptr<Geom2d::Curve> GetSegment(int i) const override;
    util::ref_ptr<Geom::Curve> GetSegment3D(int i) const override;
    void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>& lists) const override;

    // --- Drawing and editing ---
    // The band's record while the arc has widths; null otherwise.
    const Segment* GetWidthSegment() const
    {
        UpdateSegment();
        return m_pSegment.get();
    }
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;

    // --- Storage ---
    void Serialize(fw::CArchive& ar) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    // 0, changing nothing of the arc's own data, when the chunk holds too few bytes.
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    // The record of older project files; 0, changing nothing, when it is cut
    // short or holds a number no colour, group or layer word can take.
    int ReadFromProFile(CBinInputFile& file, uint32_t version);
    dxfout::EntityObject* DxfOut() const override;

    void UpdateBounds() const override;
    void PropertyChanged(int id, uint64_t index) override;

private:
    Tensa::Vector3f GetArcPoint(double t) const;
    Tensa::Vector3f GetArcTangent(double t) const;
    Tensa::Vector3f ToWorld(const Tensa::Vector3f& p) const;
    bool ProjectPoint(Tensa::Vector3f& p) const;
    void UpdateSegment() const;
    // The ellipse frame the plane curves and the parameter lookup use, with
    // the shift from its parameter to the arc's angle.
    struct EllipseFrame;
    EllipseFrame GetEllipseFrame() const;

    void DrawEllipseChords(DrawContext& dc, const TravContext& ctx, const Linetype* linetype, int fillMode);
    bool PickEllipseChords(DrawContext& dc, const Linetype* linetype, const Tensa::Vector2f* pickPoint,
                           float& distance) const;
    void DrawArrowEnds(DrawContext& dc, const TravContext& ctx);
    void DrawAngleDimension(DrawContext& dc, const TravContext& ctx);
    int ArcChords(DrawContext& dc, double angle) const;

    Tensa::Vector3f m_center;
    float m_fRadius = 1.0f;
    double m_dStartAngle = 0.0; // radians
    double m_dEndAngle = 0.0;
    Tensa::Vector3f m_normal{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
    float m_fLeftWidth = 0.0f;  // centre side
    float m_fRightWidth = 0.0f; // outer side
    float m_fDimTextHeight = 0.6f;
    float m_fDimArrowLength = 0.01f;
    std::unique_ptr<Tensa::Ellipse2f> m_pEllipse;
    mutable std::unique_ptr<Segment> m_pSegment;
};

} // namespace Zeichna
