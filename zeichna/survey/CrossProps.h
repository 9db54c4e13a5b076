/*
 * Keeps the parameters of a junction in public fields, with one array slot per arm, and declares
 * the steps that turn them into drawing objects. The same parameters also travel as a flat float
 * array, through the constructor, GetParams and SetParams. The arm data and the outline are
 * members, so the separate generating steps can share them between calls.
 */
#pragma once
// A crossing of two to six road arms, or a roundabout, around the origin.
#include "platform/util/RefBase.h"
#include "zeichna/survey/RoadProps.h"

namespace Zeichna {

class CDxfLine;

class CrossProps : public RoadProps {
public:
    // Equals the five float arrays of six slots, 30 values, plus the eight single values such as
    // m_nArms and m_bRounded.
    static constexpr int kCrossValues = 38;
    static constexpr int kValues = kBaseValues + kCrossValues;
    static constexpr int kMaxArms = 6;

    struct Point {
        double x = 0.0, y = 0.0;
    };
    // Working data of one run: the arm's edge points and its direction.
    struct Arm {
        Point a, b, c, d, u;
    };

    CrossProps() = default;
    CrossProps(const CrossProps& other);
    explicit CrossProps(const float* values);
    ~CrossProps() override;

    // The copy options are ignored, so a clone holds exactly what the copy constructor carries
    // over.
    util::RefBase* Clone(const util::CopyOp&) const override { return new CrossProps(*this); }
    int GetKind() const override { return KindCross; }
    int GetParams(float* values) const override;
    int SetParams(const float* values);
    void Generate(CDxfDraw& draw) override;

    int m_nArms = 4;
    float m_aWidths[kMaxArms] = {6, 6, 6, 6, 6, 6};
    float m_aRadii[kMaxArms] = {2, 2, 2, 2, 2, 2};
    float m_aPavements[kMaxArms] = {1, 1, 1, 1, 1, 1};
    float m_aOffsets[kMaxArms] = {};
    // Ascending like the arms themselves; the default four arms use the first four slots.
    float m_aDirections[kMaxArms] = {0, 90, 180, 270, 285, 300};
    Arm m_aArms[kMaxArms] = {};
    int m_bRoundabout = 0;
    float m_fInnerRadius = 5.0f;
    float m_fOuterRadius = 10.0f;
    int m_nLanes = 1;
    int m_nMarking = 2;
    COLORREF m_crMarking = 0xFFFFFF;
    int m_bRounded = 0;

    void SetupArm(int i);
    void FindCorners();
    static bool IntersectSegments(const Point& p1, const Point& p2, const Point& p3, const Point& p4, Point& out);
    void StartOutline();
    void AddArcPoints(double cx, double cy, double r, double a0, double a1, float z, int sense, bool reuse,
                      double* memory);
    void AddArcWall(double cx, double cy, double r, double a0, double a1, float zA, float zB, COLORREF color,
                    int sense);
    void GenerateJunction();
    void GenerateRoundabout();

private:
    int Arms() const;
    void AppendPoint(const Point& p, float z);
    void EmitOutline(bool close);
    // a1 is a non-const reference, so a call can change the caller's end angle.
    double ArcStep(double r, double& a1, int sense, double a0) const;

    util::ref_ptr<CDxfLine> m_outline;
};

} // namespace Zeichna
