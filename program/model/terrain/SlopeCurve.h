#pragma once
// A road profile: a function y(x) held as the points of a polyline in
// ascending x, with an optional B-spline fitted through them and optional
// control points that shape the fit without lying on it. The profile type
// restricts the values (curvature, radius).
#include "platform/tensa/Geom2d/BSplineCurve.h"
#include "platform/tensa/Vector2.h"
#include "platform/util/RefBase.h"
#include "zeichna/entities/DxfLine.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class SlopeCurve : public Zeichna::CDxfLine {
    FW_DECLARE_SERIAL(SlopeCurve)

public:
    enum ProfileType : int32_t { ProfilePlain = 0, ProfileCurvature = 1, ProfileRadius = 2 };
    enum PropertyId : int { PropTolerance = 5000 };
    // SetPoints conversions.
    enum Convert : int32_t { ConvertNone = 0, ConvertCurvatureToRadius = 1, ConvertRadiusToCurvature = 2 };

    struct TableSample {
        double x, y, z, u;
    };

    explicit SlopeCurve(int32_t type = ProfilePlain);
    SlopeCurve(const Zeichna::CDxfLine& line, bool radius);
    SlopeCurve(const SlopeCurve& other);
    ~SlopeCurve() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new SlopeCurve(*this); }

    int32_t GetProfileType() const { return m_nType; }
    double GetTolerance() const { return m_dTolerance; }
    const std::vector<Tensa::Vector2f>& GetControlPoints() const { return m_controlPoints; }
    void AddControlPoint(const Tensa::Vector2f& p) { m_controlPoints.push_back(p); }
    const util::ref_ptr<Geom2d::BSplineCurve>& GetFittedCurve() const { return m_pCurve; }

    float Evaluate(float x) const;
    void SetTolerance(double tolerance);
    void Resample(float length, float step, float defaultValue);
    void Sample(std::vector<Tensa::Vector2f>& out, float step) const;
    void SetPoints(util::PodSpan<Tensa::Vector3f> points, int32_t convert);
    void CopyPoints(const SlopeCurve& other);
    void MergeControlPoints();

    // Interactive editing (combined numbering: plain points, then control points).
    // A refused insertion changes nothing and notifies nothing.
    void InsertPoint(const Tensa::Vector2f& p, bool control);
    void RemovePoint(int32_t index);
    int32_t FindNearestPoint(const Tensa::Vector2f& p) const;
    // The point a grip move marked for removal; -1 when none.
    int32_t GetPendingRemoval() const { return m_nPendingRemoval; }

    // A text block of the road definition file. Reading stops at the end of
    // the file; a short block leaves fewer points.
    void ReadText(FILE* file, float xScale, float yScale);
    void WriteText(FILE* file, const char* caption) const;

    void Draw2D(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx, const Zeichna::TravState& state) override;
    bool Pick(Zeichna::DrawContext& dc, const Zeichna::TravContext& ctx,
              const Zeichna::TravState& state) const override;
    size_t GetGrips(util::PodVector<Zeichna::Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const Zeichna::fRect& rect,
                  uint16_t axes) override;
    void Translate(const Tensa::Vector3f& offset) override;
    void UpdateBounds() const override;
    uint32_t GetLocalMenuID() const override { return m_nSplineMode != 0 ? 244 : 243; }

    void Serialize(fw::CArchive& ar) override;
    void PropertyChanged(int id, uint64_t index) override;
    void CalcBSpline() const override;

private:
    void ApplyTypeRule();
    // The value rule of an inserted or moved point.
    float EditRule(float y) const;
    // Every plain and control point by ascending x: the grip order.
    struct GripPoint {
        Tensa::Vector2f p;
        int32_t index; // combined numbering
    };
    std::vector<GripPoint> SortedPoints() const;
    // The pieces a radius profile is drawn as: horizontal steps at the middle
    // where the bending is straight or changes direction.
    template <class Fn>
    bool ForEachRadiusPiece(Fn&& fn) const;

    double m_dTolerance = 0.01; // largest chord deviation of the tessellation (profile units)
    std::vector<Tensa::Vector2f> m_controlPoints;
    int32_t m_nPendingRemoval = -1;
    mutable util::ref_ptr<Geom2d::BSplineCurve> m_pCurve;
    mutable std::vector<TableSample> m_samples;
    int32_t m_nType = ProfilePlain;
};
