#pragma once
// A closed planar polyline of the terrain drawing that gives the area it
// covers an inclined plane, a friction coefficient and soft-soil values.
// Beside the polyline it keeps its vertices as double (x, y) pairs, which
// the point test of every wheel and step reads.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/RefBase.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/Entity.h"

#include <cstdint>
#include <vector>

class CRoadParams;
class SlopePolygonList;

class SlopePolygon : public Zeichna::CDxfLine {
    FW_DECLARE_DYNAMIC(SlopePolygon)

public:
    // Filled without outline in plan; the selection draws the outline alone.
    static constexpr uint16_t kStyleFilledPolygon = 0x1000;
    static constexpr uint16_t kStyleOutlineOnly = 0x8000;
    static constexpr uint32_t kNeverFoundColor = 0xFFFFFF;
    // A normal whose z part is at most this counts as vertical.
    static constexpr double kMinNormalZ = 1e-6;

    SlopePolygon(SlopePolygonList* owner, const Tensa::Vector3f* points, size_t count);
    SlopePolygon(const SlopePolygon& other);
    ~SlopePolygon() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new SlopePolygon(*this); }

    // --- Plane ---
    void SetPlane(double angleX, double angleY, const Tensa::Vector3d& normal, double d);
    // Turns the plane about the first vertex, which keeps its height.
    void SetSlope(double angleX, double angleY);
    void SetRefHeight(double z);
    void SetPoints3D(const Tensa::Vector3d* points, int count);
    void AddPoint(double x, double y);
    // The plane's height at (x, y) [m].
    double HeightAt(double x, double y) const { return (m_d - m_normal3d.x * x - m_normal3d.y * y) / m_normal3d.z; }

    // --- Queries ---
    bool IsPointInside(double x, double y) const;
    void GetVertices3D(std::vector<Tensa::Vector3d>& out) const;
    void GetVertices3f(std::vector<Tensa::Vector3f>& out) const;
    const std::vector<Tensa::Vector2d>& GetOutline() const { return m_outline; }
    const Tensa::Vector3d& GetPlaneNormal() const { return m_normal3d; }
    double GetPlaneD() const { return m_d; }
    double GetSlopeAngleX() const { return m_dSlopeAngleX; }
    double GetSlopeAngleY() const { return m_dSlopeAngleY; }
    CRoadParams* GetRoad() const { return m_pRoad.get(); }
    void SetRoad(CRoadParams* road);
    SlopePolygonList* GetOwner() const { return m_pOwner; }
    // Writes the group number without releasing the road.
    void SetGroupNrDirect(uint16_t group) { m_nGroupNr = group; }
    // Set while a raster picture of the 3D view lies draped on the polygon,
    // so that its tiles leave the polygon out.
    static constexpr uint32_t FlagPictureDraped = 0x8000000;
    bool IsPictureDraped() const { return (m_nFlags & FlagPictureDraped) != 0; }
    void SetPictureDraped(bool on) const
    {
        m_nFlags = on ? (m_nFlags | FlagPictureDraped) : (m_nFlags & ~FlagPictureDraped);
    }

    // --- Entity operations ---
    void Draw2D(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state) override;
    void Draw3D(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state) override;
    size_t GetGrips(util::PodVector<Zeichna::Grip>& grips) override;
    void PreTransformNotify() override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    void UpdateBounds() const override;
    void InvalidateBounds() override;
    void PropertyChanged(int id, uint64_t index) override;
    void SetGroupNr(uint16_t group) override;

    // The area's values; the soft-soil model reads them only while softSoil is 1.
    double m_dMue = 0.0;            // friction coefficient of the area
    int32_t m_bSoftSoil = 0;        // soft-soil model on
    double m_dK = 1000.0;           // wheel load at which the sinkage equals z0 [N]
    double m_dN = 2.0;              // soil exponent
    double m_dZ0 = 0.05;            // reference sinkage [m]
    double m_dMueMin = 0.4;         // soil friction where the wheel enters
    double m_dMueMax = 1.2;         // soil friction after a long way
    double m_dFrictionLength = 1.0; // way over which the soil friction nears mu max [m]

private:
    // Normal with nz > 0; a vertical one becomes +Z. True when it was replaced.
    static bool LevelNormal(Tensa::Vector3d& n);
    static void CalcSlopeAngles(const Tensa::Vector3d& n, double& ax, double& ay);
    void UpdateOutline();
    void UpdatePlaneFromNormal();
    // The vertices the outline follows, without the closing one, in world coordinates.
    void OutlineSource(util::PodVector<Tensa::Vector3f>& points) const;
    // The road's surface this polygon belongs to (0, 1, 2), or -1.
    int RoadSurfaceIndex() const;

    util::ref_ptr<CRoadParams> m_pRoad;
    SlopePolygonList* m_pOwner = nullptr;
    std::vector<Tensa::Vector2d> m_outline;
    mutable double m_dBounds[4];
    Tensa::Vector3d m_normal3d{0.0, 0.0, 1.0};
    double m_d = 0.0;            // plane: normal · p = d [m]
    double m_dSlopeAngleX = 0.0; // [rad]
    double m_dSlopeAngleY = 0.0; // [rad]
    // Set while the polygon writes its own polyline.
    bool m_bUpdating = false;
};

// Walks the slope polygons of an entity list, passing over whatever else the
// drawing holds (the road list's traces), and the unselected ones when asked.
Zeichna::EntityIterator InitEntityIterator(const util::RefVector<Zeichna::Entity>& entities, bool selectedOnly);
