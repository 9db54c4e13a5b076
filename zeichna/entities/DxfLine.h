#pragma once
// The line and polyline entity: vertices joined by straight or circular
// pieces, optional widths, a closed flag with a closing copy of the first
// vertex, linetype generation and spline modes. A planar line keeps its
// vertices in the object coordinates of its normal, a 3D polyline in world
// coordinates.
#include "platform/tensa/Matrix3.h"
#include "platform/util/SmallPodVector.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Segment.h"

#include <cstdint>
#include <memory>

namespace Zeichna {

class CBinInputFile;
class CBinOutputFile;
class NurbCurve;

class CDxfLine : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfLine)

public:
    static constexpr float BULGE_EPSILON = 1e-6f;
    static constexpr float RADIUS_EPSILON = 1e-5f;
    static constexpr int32_t kChunkId = 11;

    // Kind bits in the second flag word.
    enum : uint32_t {
        KindPolyline3D = 0x08,
        KindPolygonMesh = 0x10,
        KindPolyfaceMesh = 0x40,
        KindSlopePolygon = 0x800,
    };
    enum : uint16_t { StyleSplineFit = 0x200 };

    enum PropertyId : int {
        PropVertices = 2200,
        PropBulges = 2207,
        PropDefStartWidth = 2209,
        PropDefEndWidth = 2210,
        PropLeftStartWidth = 2212,
        PropRightStartWidth = 2213,
        PropLeftEndWidth = 2215,
        PropRightEndWidth = 2216,
        PropClosed = 2217,
        PropPolyline3D = 2218,
        PropPLineGen = 2219,
        PropSplineMode = 2220,
        PropNormal = 2221,
        PropThickness = 2222,
    };

    // Widths of the piece that starts at a vertex; all four negative is unset.
    struct VertexWidths {
        float leftStart;
        float rightStart;
        float leftEnd;
        float rightEnd;
    };

    static constexpr uint64_t kAllElements = ~uint64_t{0};

    // Most lines have two vertices: those stay inside the line.
    using PointList = util::SmallPodVector<Tensa::Vector3f, 2>;

    CDxfLine();
    // A 3D polyline of two vertices.
    CDxfLine(const Tensa::Vector3f& start, const Tensa::Vector3f& end, const Tensa::Vector3f& normal, float thickness);
    // A 3D polyline.
    CDxfLine(const Tensa::Vector3f* points, size_t count, bool closed);
    // A planar line at an elevation.
    CDxfLine(const Tensa::Vector2f* points, size_t count, float elevation, bool closed, const Tensa::Vector3f& normal,
             float thickness);
    CDxfLine(const CDxfLine& other);
    CDxfLine& operator=(const CDxfLine&) = delete;
    ~CDxfLine() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfLine(*this); }

    // --- Data ---
    const Tensa::Vector3f& GetPoint(size_t i) const { return m_points[i]; }
    const PointList& GetPoints() const { return m_points; }
    const util::PodVector<float>& GetBulges() const { return m_bulges; }
    const util::PodVector<VertexWidths>& GetVertexWidths() const { return m_widths; }
    const util::PodVector<Tensa::Vector3f>& GetCurvePoints() const { return m_curvePoints; }
    int GetNumPoints() const;
    int GetNumSegments() const;
    bool IsClosed() const { return m_bClosed; }
    bool IsPLineGen() const { return m_bPLineGen; }
    uint8_t GetSplineMode() const { return m_nSplineMode; }
    bool IsSplineFit() const { return m_nSplineMode != 0; }
    const Tensa::Vector3f& GetNormal() const { return m_normal; }
    float GetThickness() const { return m_fThickness; }
    float GetElevation() const;
    bool HasNormal() const;
    bool IsPlanar() const { return (m_nFlags2 & (KindPolyline3D | KindPolygonMesh | KindPolyfaceMesh)) == 0; }
    bool IsPolyline3D() const { return (m_nFlags2 & KindPolyline3D) != 0; }
    bool IsSlopePolygon() const { return (m_nFlags2 & KindSlopePolygon) != 0; }
    float GetLeftWidth() const { return m_fLeftWidth; }
    float GetRightWidth() const { return m_fRightWidth; }
    float GetDefStartWidth() const { return m_fDefStartWidth; }
    float GetDefEndWidth() const { return m_fDefEndWidth; }
    float GetDimTextHeight() const override { return m_fDimTextHeight; }
    float GetDimArrowLength() const override { return m_fDimArrowLength; }
    float GetBulge(size_t i) const { return i < m_bulges.Size() ? m_bulges[i] : 0.0f; }
    bool HasBulges() const;
    bool HasWidths() const;
    Tensa::Vector3f GetStartTangent(int i) const { return GetTangentAtParam(i, 0.0); }
    Tensa::Vector3f GetEndTangent(int i) const { return GetTangentAtParam(i, 1.0); }
    uint32_t GetLocalMenuID() const override { return 109; }

    void SetLeftWidth(float w);
    void SetRightWidth(float w);
    void SetDefStartWidth(float w);
    void SetDefEndWidth(float w);
    void SetDimTextHeight(float h) override;
    void SetDimArrowLength(float l) override;
    void SetThickness(float t);
    void SetPLineGen(bool on);
    void SetSplineMode(uint8_t mode);
    void SetSplineFit(int on) { SetSplineMode(on ? 1 : 0); }

    // --- Vertex editing ---
    void SetPoint(size_t i, const Tensa::Vector3f& p);
    void SetWorldPoint(size_t i, const Tensa::Vector3f& w);
    Tensa::Vector3f GetWorldPoint(size_t i) const;
    void GetWorldPoints(util::PodVector<Tensa::Vector3f>& list) const;
    void SetPoints(const util::PodVector<Tensa::Vector3f>& list);
    void InsertPoint(int i, Tensa::Vector3f p, float bulge);
    void InsertWorldPoint(int i, const Tensa::Vector3f& w, float bulge);
    void AddPoint(const Tensa::Vector3f& p, float bulge) { InsertPoint(-1, p, bulge); }
    void AddWorldPoint(const Tensa::Vector3f& w, float bulge) { InsertWorldPoint(-1, w, bulge); }
    void RemovePoint(int i);
    void RemoveLastPoint();
    void RemoveAllPoints();
    void SetClosed(bool closed);
    void CheckClosed();
    void SetPolyline3D(bool on);
    void SetNormal(const Tensa::Vector3f& n);

    // --- Bulges and widths ---
    void SetBulge(size_t i, float b);
    void RemoveAllBulges();
    float GetRadius(size_t i) const { return ToRadius(i, GetBulge(i)); }
    void SetRadius(size_t i, float r, bool minorArc) { SetBulge(i, ToBulge(i, r, minorArc)); }
    float ToBulge(size_t i, float r, bool minorArc) const;
    float ToRadius(size_t i, float b) const;
    void ConvertToBulges();
    bool SetArc3P(size_t i, const Tensa::Vector2d& mid);

    void SetLeftStartWidth(size_t i, float w);
    void SetRightStartWidth(size_t i, float w);
    void SetLeftEndWidth(size_t i, float w);
    void SetRightEndWidth(size_t i, float w);
    float GetLeftStartWidth(size_t i) const;
    float GetRightStartWidth(size_t i) const;
    float GetLeftEndWidth(size_t i) const;
    float GetRightEndWidth(size_t i) const;

    // --- Geometry ---
    // Object to world: the arbitrary axis of the normal for a planar line
    // with a normal, else the identity.
    Tensa::Matrix3f GetObjectToWorld() const;
    void UpdateSegments(const Linetype* linetype) const;
    // The cache built by UpdateSegments; null while there is none.
    const Segment* GetSegmentRecords() const { return m_pSegments.get(); }
    size_t GetSegmentRecordCount() const { return m_nSegments; }
    double GetTotalLength() const { return m_dTotalLength; }
    int GetSegmentCount() const override;
    util::ref_ptr<Geom2d::Curve> GetSegment(int i) const override;
    util::ref_ptr<Geom::Curve> GetSegment3D(int i) const override;
    Tensa::Vector3f GetPointAtParam(int i, double t) const;
    Tensa::Vector3f GetTangentAtParam(int i, double t) const;
    int GetParamAtPoint(const Tensa::Vector3f& p, double& t) const override;
    int GetNearestVertex(const Tensa::Vector3f& p) const;
    bool GetPlaneAxis(gp::Ax1& axis) const override;
    Tensa::Vector3d GetBasePoint() const override;
    void UpdateBounds() const override;
    bool Trim(int i, double t, bool keepEnd) override;
    void AddPointAtParam(int i, double t);
    void MakeOpenAtParam(int i, double t);
    void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>& lists) const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;

    // --- Spline modes ---
    virtual void CalcBSpline() const;
    // The uniform B-spline of modes 2 and 3 over the vertices; false when
    // the line has too few vertices for its degree.
    bool MakeSplineCurve(NurbCurve& curve) const;

    // --- Drawing and editing ---
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t axes) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;

    // --- Storage ---
    void Serialize(fw::CArchive& ar) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    // One record per segment; nothing for fewer than two vertices.
    int WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const;
    // Appends one segment record; 0, changing nothing, when the record is
    // cut short or holds a number no colour, group or layer word can take.
    int ReadFromProFile(CBinInputFile& file, uint32_t version);
    dxfout::EntityObject* DxfOut() const override;

    void PropertyChanged(int id, uint64_t index) override;

protected:
    // Derived state in the first flag word.
    enum : uint32_t {
        FlagWidthsKnown = 0x00040000,
        FlagHasWidths = 0x00080000,
        FlagBulgesKnown = 0x00100000,
        FlagHasBulges = 0x00200000,
        FlagCurvePointsValid = 0x00400000,
    };

    void ClearSegments() const;
    bool CurvePointsInUse() const { return (m_nFlags & FlagCurvePointsValid) != 0; }
    // The points the segments join: curve points while valid, else the vertices.
    util::PodSpan<Tensa::Vector3f> SourcePoints() const
    {
        if (CurvePointsInUse()) return m_curvePoints;
        return m_points;
    }

    PointList m_points;
    mutable util::PodVector<Tensa::Vector3f> m_curvePoints;
    // Lazy evaluation drops lists that hold nothing.
    mutable util::PodVector<float> m_bulges;
    mutable util::PodVector<VertexWidths> m_widths;
    bool m_bClosed = false;
    bool m_bPLineGen = false;
    uint8_t m_nSplineMode = 0;
    mutable std::unique_ptr<Segment[]> m_pSegments;
    mutable size_t m_nSegments = 0;
    float m_fLeftWidth = 0.0f;
    float m_fRightWidth = 0.0f;
    float m_fDefStartWidth = 0.0f;
    float m_fDefEndWidth = 0.0f;
    float m_fDimTextHeight = 0.6f;
    float m_fDimArrowLength = 0.01f;
    Tensa::Vector3f m_normal{0.0f, 0.0f, 1.0f};
    float m_fThickness = 0.0f;
    mutable double m_dTotalLength = 0.0;

private:
    void WidthsChanged();
    void BulgesChanged();
    void CalcFastBSpline() const;
    void RemoveCurveDuplicates() const;
    bool ProjectPoint(Tensa::Vector3f& p) const;
    void ToObject(Tensa::Vector3f& p) const;
    float* WidthSlot(size_t i, int which);
    void SetWidth(size_t i, int which, float w, int id);
    float GetWidth(size_t i, int which) const;

    void DrawLengthText(DrawContext& dc, const TravContext& ctx);
    void DrawArrowEnds(DrawContext& dc, const TravContext& ctx);
    void DrawSegments(DrawContext& dc, const TravContext& ctx, int fillMode, bool closedForDrawing);
    void DrawWithoutCache(DrawContext& dc, const TravContext& ctx, int fillMode, bool closedForDrawing);
    bool PickSegments(DrawContext& dc, const Linetype* linetype, bool closedForDrawing,
                      const Tensa::Vector2f* pickPoint, float& distance) const;
};

} // namespace Zeichna
