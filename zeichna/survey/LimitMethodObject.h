#pragma once
// The limit-method diagram of a pedestrian collision: speed over collision
// position, its origin on the vehicle's rest position and its x axis on the
// vehicle's path. It shows the braking curves, the throw-distance models,
// the splinter field and the limits other evidence allows, all computed when
// drawn. A point (d, v) of the diagram lies at (-d, -v) in the object frame.
#include "platform/tensa/AffineTransformation2.h"
#include "zeichna/entities/DxfObject.h"

#include <cstdint>

namespace Zeichna {

// The values the engineer sets, SI units but v-scaling (m of drawing per km/h).
struct LimitMethodValues {
    LimitMethodValues(); // the defaults of the unit system in force
    bool operator==(const LimitMethodValues&) const = default;

    double m_dPedRestX = 2.0; // pedestrian rest position in the frame [m]
    double m_dPedRestY = 0.5;
    double m_dAMin = 5.0; // decelerations [m/s^2]
    double m_dAMax = 7.0;
    double m_dSMin = 0.0;                // the frame reaches x = s-min on the positive side [m]
    double m_dSMax = 50.0;               // [m]
    double m_dVMax = 19.444444444444443; // [m/s]
    double m_dVScaling = 0.2;            // [m per km/h]
    double m_dDist1X1 = 20.0;            // distance limit 1 [m]
    double m_dDist1X2 = 25.0;
    float m_fDistGridMajor = 5.0f;      // [m]
    float m_fVelGridMajor = 1.3888889f; // [m/s]
    float m_fDistGridMinor = 1.0f;
    float m_fVelGridMinor = 0.2777778f;
    float m_fTolBeforeLower = -0.41666667f; // throw model 0 [m/s]
    float m_fTolBeforeUpper = 0.9722222f;
    float m_fTextHeight = 0.4f;           // [m]
    uint32_t m_nFlags = 129;              // DisplayFlag bits
    float m_fTolAfterLower = -1.1111112f; // throw model 1 [m/s]
    float m_fTolAfterUpper = 1.1111112f;
    double m_dDist2X1 = 30.0; // distance limit 2 [m]
    double m_dDist2X2 = 35.0;
    double m_dVel1V1 = 12.5; // speed limit 1 [m/s]
    double m_dVel1V2 = 15.277777777777777;
    double m_dVel2V1 = 18.055555555555554; // speed limit 2 [m/s]
    double m_dVel2V2 = 20.833333333333332;
    double m_dFirstSplinters = -10.0; // x in the frame [m]
    double m_dLastSplinters = 0.0;
    int32_t m_bMirrorX = 0;
    int32_t m_bMirrorY = 0;
    uint32_t m_crCurve = 255; // braking curves
    Tensa::Vector2d m_Origin; // drawing position of the origin [m]
    double m_dRotation = 0.0; // about the origin [rad]
};

class CLimitMethodObject : public CDxfObject {
    FW_DECLARE_SERIAL(CLimitMethodObject)

public:
    enum DisplayFlag : uint32_t {
        ThrowBrakedBefore = 0x01,
        ThrowBrakedAfter = 0x02,
        SplinterField = 0x04,
        SpeedLimit1 = 0x08,
        SpeedLimit2 = 0x10,
        DistanceLimit1 = 0x20,
        DistanceLimit2 = 0x40,
    };
    static constexpr int32_t kChunkId = 6;

    CLimitMethodObject() = default;
    CLimitMethodObject(const CLimitMethodObject& other) : CDxfObject(other), m_v(other.m_v) {}
    CLimitMethodObject& operator=(const CLimitMethodObject& other);
    ~CLimitMethodObject() override = default;
    util::RefBase* Clone(const util::CopyOp&) const override { return new CLimitMethodObject(*this); }

    const LimitMethodValues& GetValues() const { return m_v; }
    // Every value at once, as the property sheet hands them back.
    void SetValues(const LimitMethodValues& values);

    const Tensa::Vector2d& GetOffsetPoint() const { return m_v.m_Origin; }
    double GetRotationAngle() const { return m_v.m_dRotation; }
    double GetSMin() const { return m_v.m_dSMin; }
    double GetSMax() const { return m_v.m_dSMax; }
    double GetVMax() const { return m_v.m_dVMax; }
    double GetVScaling() const { return m_v.m_dVScaling; }
    int GetMirrorX() const { return m_v.m_bMirrorX; }
    int GetMirrorY() const { return m_v.m_bMirrorY; }
    void SetOffsetPoint(const Tensa::Vector2d& p);
    void SetRotationAngle(double angle);
    void SetSMin(double s);
    void SetSMax(double s);
    void SetVMax(double v);
    void SetVScaling(double scaling);
    void SetMirrorX(int mirror);
    void SetMirrorY(int mirror);

    // Object frame to drawing, with or without the scaling of the speed axis.
    void GetTransformation(Tensa::AffineTransformation2d& t, bool withSpeedScaling) const;

    // Collision speed [m/s] from a throw distance s [m] for throw model 0 or 1, plus the tolerance; -1 without one.
    float GetPedDiagVal(float s, float tolerance, int model) const;
    // Collision speed [m/s] from the throw of the first (model 0) or last (1) splinters.
    static float GetGlasDiagVal(float s, int model);
    // Braking speed [m/s] to stop within s at deceleration a.
    static float GetVehDiagVal(float s, float a);

    void Serialize(fw::CArchive& ar) override;
    int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const override;
    int ReadObject(CBinInputFile& file, uint32_t version) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;

    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return Tensa::Vector3d(m_v.m_Origin.x, m_v.m_Origin.y, 0.0); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Rotate3D_(double a, double b, double c, const Tensa::Vector3f& centre) override;
    void Rotate_(double angle, const Tensa::Vector2f& centre) override;
    void Transform3D(const Tensa::AffineTransformation3d&, int) override {}
    void UpdateBounds() const override;

    // Whether a grid spacing or the v-scaling can be drawn: finite, at least
    // the sheet's lower limit and, for a grid, not more lines than its extreme case.
    static bool IsDrawableSpacing(double spacing, double extent);
    bool IsDrawableScaling() const;

private:
    // The frame's corners (s-min, 0), (-s-max, 0), (-s-max, -v-max), (s-min, -v-max) in the drawing.
    void FrameCorners(Tensa::Vector2f corners[4]) const;
    // The upper and lower speed of the region at collision position d.
    float UpperSpeed(float d) const;
    float LowerSpeed(float d) const;

    void DrawHorGrid(DrawContext& dc, bool texts, const Tensa::AffineTransformation2d& t) const;
    void DrawVertGrid(DrawContext& dc, bool texts, const Tensa::AffineTransformation2d& t) const;
    void DrawVehicleDiag(DrawContext& dc, const Tensa::AffineTransformation2d& t, double a) const;
    void DrawPedDiag(DrawContext& dc, const Tensa::AffineTransformation2d& t, float tolerance, int model) const;
    void DrawGlasDiag(DrawContext& dc, const Tensa::AffineTransformation2d& t, double x, int model) const;
    void DrawIntersection(DrawContext& dc, bool texts, const Tensa::AffineTransformation2d& t, double x1,
                          double x2) const;
    void DrawIntersectionVel(DrawContext& dc, bool texts, const Tensa::AffineTransformation2d& t, double v1,
                             double v2) const;
    void SetLabelFont(DrawContext& dc, double angle) const;

    LimitMethodValues m_v;
};

} // namespace Zeichna
