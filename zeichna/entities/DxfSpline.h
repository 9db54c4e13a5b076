#pragma once
// The NURBS spline entity. It keeps the data the user edits (fit points, fit
// tolerance, end tangents, closed flag) beside the rational B-spline that is
// drawn and picked; changing the fit data only marks the curve for a refit,
// which runs before the next drawing or storing. A planar spline keeps every
// point in the frame of its normal's plane.
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/NurbCurve.h"
#include "zeichna/entities/NurbEvaluator.h"

#include <cstdint>

namespace Zeichna {

class DxfSpline : public CDxfObject {
    FW_DECLARE_SERIAL(DxfSpline)

public:
    // The spline flag word (the DXF SPLINE group 70).
    enum SplineFlag : uint16_t {
        SplineClosed = 0x01,
        SplinePeriodic = 0x02,
        SplineRational = 0x04,
        SplinePlanar = 0x08,
        SplineLinear = 0x10,
    };
    // Bits of the entity state word this class keeps for itself.
    enum : uint32_t {
        FlagControlPointsShown = 0x20,
        FlagFitPointsHidden = 0x40,
        FlagCheckWeights = 0x01000000,
        FlagRefitPending = 0x02000000,
    };
    enum PropertyId : int {
        PropControlPoints = 3200,
        PropWeights = 3201,
        PropFitPoints = 3202,
        PropFitTolerance = 3203,
        PropStartTangent = 3204,
        PropEndTangent = 3205,
        PropClosed = 3206,
        PropPlanar = 3207,
        PropNormal = 3208,
    };
    static constexpr uint64_t kAllElements = ~uint64_t{0};

    DxfSpline();
    // From control points and count + degree + 1 knots; the 2D forms make a
    // planar spline, the rational forms check their weights.
    DxfSpline(const E2POINT* points, int count, unsigned stride, const double* knots, int degree);
    DxfSpline(const R2POINT* points, int count, unsigned stride, const double* knots, int degree);
    DxfSpline(const E3POINT* points, int count, unsigned stride, const double* knots, int degree);
    DxfSpline(const R3POINT* points, int count, unsigned stride, const double* knots, int degree);
    // Through fit points, fitted at once.
    DxfSpline(const Tensa::Vector3f* fitPoints, int count, const Tensa::Vector3d& startTangent,
              const Tensa::Vector3d& endTangent, bool closed);
    // The linetype caches are not copied.
    DxfSpline(const DxfSpline& other);
    DxfSpline& operator=(const DxfSpline&) = delete;
    ~DxfSpline() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new DxfSpline(*this); }

    // --- Data ---
    uint16_t GetSplineFlags() const { return m_nSplineFlags; }
    bool IsClosed() const { return (m_nSplineFlags & SplineClosed) != 0; }
    bool IsPeriodic() const { return (m_nSplineFlags & SplinePeriodic) != 0; }
    bool IsRational() const { return (m_nSplineFlags & SplineRational) != 0; }
    bool IsPlanar() const { return (m_nSplineFlags & SplinePlanar) != 0; }
    bool IsLinear() const { return (m_nSplineFlags & SplineLinear) != 0; }
    const Tensa::Vector3d& GetNormal() const { return m_normal; }
    bool HasNormal() const;
    // The arbitrary-axis frame of the normal: world = M·stored for a planar
    // spline with a normal.
    Tensa::Matrix3d GetPlaneFrame() const;
    const NurbCurve& GetCurve() const { return m_curve; }
    int GetDegree() const { return m_curve.GetDegree(); }
    const KnotVector& GetKnots() const { return m_curve.GetKnots(); }
    const util::PodVector<Tensa::Vector3f>& GetFitPoints() const { return m_fitPoints; }
    uint64_t GetNumFitPoints() const { return m_fitPoints.Size(); }
    double GetFitTolerance() const { return m_dFitTolerance; }
    int GetNumControlPoints() const { return m_curve.GetNumControlPoints(); }
    double GetWeight(int i) const { return m_curve.GetControlPoint(i).w; }
    Tensa::Vector3d GetControlPoint(int i) const;
    Tensa::Vector3d GetWorldControlPoint(int i) const;
    Tensa::Vector3d GetFitPoint(int i) const;
    Tensa::Vector3d GetStartPoint() const { return GetFitPoint(0); }
    Tensa::Vector3d GetEndPoint() const { return GetFitPoint(FitCount() - 1); }
    Tensa::Vector3d GetStartTangent() const { return ToWorld(m_startTangent); }
    Tensa::Vector3d GetEndTangent() const { return ToWorld(m_endTangent); }
    // The stored z of the first control point; it must have one.
    double GetElevation() const;
    float GetDimTextHeight() const override { return m_fDimTextHeight; }
    float GetDimArrowLength() const override { return m_fDimArrowLength; }
    uint32_t GetLocalMenuID() const override { return m_fitPoints.Empty() ? 0xF1 : 0xF0; }
    // Degree, control points and knots form a curve that can be evaluated.
    bool IsCurveConsistent() const;

    // --- Editing (points and tangents in world coordinates) ---
    void SetSplineFlags(uint16_t flags);
    void SetClosed(bool closed);
    void SetPlanar(bool planar);
    void SetNormal(const Tensa::Vector3d& n);
    void SetFitTolerance(double t);
    void SetStartTangent(const Tensa::Vector3d& v);
    void SetEndTangent(const Tensa::Vector3d& v);
    void SetFitPoint(int i, const Tensa::Vector3f& p);
    void SetStartPoint(const Tensa::Vector3f& p) { SetFitPoint(0, p); }
    void SetEndPoint(const Tensa::Vector3f& p) { SetFitPoint(FitCount() - 1, p); }
    void InsertFitPoint(int i, const Tensa::Vector3f& p);
    // Before the last fit point, so a spline keeps its end.
    void AddFitPoint(const Tensa::Vector3f& p);
    void RemoveFitPoint(int i, int n);
    void RemoveLastFitPoint(int n);
    void SetFitPoints(const util::PodVector<Tensa::Vector3f>& points);
    void PurgeFitData();
    void SetControlPoint(int i, const Tensa::Vector3d& p, double w);
    void SetControlPoint(int i, const Tensa::Vector3d& p);
    void SetWorldControlPoint(int i, const Tensa::Vector3d& p, double w);
    void SetWorldControlPoint(int i, const Tensa::Vector3d& p);
    void SetWeight(int i, double w);
    // The rational flag from the weights as they are now.
    void CheckWeights() const;
    void AddControlPoint(double u);
    void RemoveControlPoint(int i);
    void ShowControlPoints(bool show);
    void HideFitPoints(bool hide);
    void SetDimTextHeight(float h) override;
    void SetDimArrowLength(float l) override;

    // --- Fitting ---
    // Rebuilds the curve from the fit data when a refit is pending.
    void Refit();
    // The curve parameter of each fit point that lies near the curve.
    void GetParamsAtFitPoints(util::PodVector<double>& params) const;
    // One knot more in the middle of every knot interval; same shape.
    void RefineKnotVector();

    // --- Evaluation (stored coordinates unless named world) ---
    Tensa::Vector3d GetPointAtParam(double u) const;
    Tensa::Vector3d GetWorldPointAtParam(double u) const;
    // out[0 .. d]: the point and its derivatives.
    void GetDerivsAtParam(double u, int d, Tensa::Vector3d* out) const;
    Tensa::Vector3d GetTangentAtParam(double u) const;
    Tensa::Vector3d GetWorldTangentAtParam(double u) const;
    int GetParamAtPoint(const Tensa::Vector3f& point, double& param) const override;
    // The same with an optional parameter; the answer is the knot span.
    int GetParamAtPoint(const Tensa::Vector3f& point, double* param) const;
    int GetNearestFitPoint(const Tensa::Vector3f& point) const;
    int GetNearestControlPoint(const Tensa::Vector3f& point) const;

    // --- Geometry ---
    int GetSegmentCount() const override { return 1; }
    util::ref_ptr<Geom2d::Curve> GetSegment(int i) const override;
    util::ref_ptr<Geom::Curve> GetSegment3D(int i) const override;
    bool GetPlaneAxis(gp::Ax1& axis) const override;
    void UpdateBounds() const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>& lists) const override;
    Tensa::Vector3d GetBasePoint() const override;
    bool Trim(int, double, bool) override { return false; }
    bool Extend(int, double, bool) override { return false; }
    dxfout::EntityObject* DxfOut() const override;

    // --- Drawing and editing ---
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t axes) override;
    Entity* GetClosestObj(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;

    // The linetype caches, curve parameters of dash ends (in pairs) and dots.
    const util::PodVector<double>& GetDashCache() const { return m_dashes; }
    const util::PodVector<double>& GetDotCache() const { return m_dots; }

    // --- Storage ---
    void Serialize(fw::CArchive& ar) override;

    void PropertyChanged(int id, uint64_t index) override;

private:
    // Fit points are counted in int everywhere inside; the public count is 64-bit.
    int FitCount() const { return static_cast<int>(m_fitPoints.Size()); }
    bool InPlaneFrame() const { return IsPlanar() && HasNormal(); }
    Tensa::Vector3d ToWorld(const Tensa::Vector3d& v) const;
    Tensa::Vector3d ToStored(const Tensa::Vector3d& v) const;
    // Every fit point, control point and tangent through m (or its transpose).
    void ConvertStored(const Tensa::Matrix3d& m, bool transpose);
    void CheckWeightsIfDue() const;
    void ClearCaches() const;
    void WeightChanged(double w);
    bool ProjectPoint(Tensa::Vector3d& p) const;
    // The curve as a polyline with the parameter of each point, sampled
    // without a drawing context (nearest-point searches).
    void SampleCurve(util::PodVector<NurbEvaluator::CurvePoint>& out) const;
    // The parameter near the point on the sampled curve, refined on the 2D
    // segment; false when no polyline piece lies beside it.
    bool ParamNear(const util::PodVector<NurbEvaluator::CurvePoint>& polyline, const Geom2d::Curve* segment, double x,
                   double y, double& u) const;
    void UpdateSegments(const Linetype* linetype) const;
    void DrawLengthLabel(DrawContext& dc, const TravContext& ctx, bool inPlane);

    mutable uint16_t m_nSplineFlags = 0; // the rational bit is rechecked before evaluation
    util::PodVector<Tensa::Vector3f> m_fitPoints;
    double m_dFitTolerance = 0.0;
    Tensa::Vector3d m_startTangent; // stored coordinates; zero when not given
    Tensa::Vector3d m_endTangent;
    Tensa::Vector3d m_normal{0.0, 0.0, 1.0}; // world coordinates
    NurbCurve m_curve;
    float m_fDimTextHeight = 0.6f;
    float m_fDimArrowLength = 0.01f;
    mutable util::PodVector<double> m_dashes;
    mutable util::PodVector<double> m_dots;
    mutable const Linetype* m_pCacheLinetype = nullptr;
};

} // namespace Zeichna
