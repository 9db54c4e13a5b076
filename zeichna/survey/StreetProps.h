#pragma once
// A street section: straight or curved to the left, one to six lanes between
// two margins, painted lines and pavements on either side.
#include "zeichna/survey/RoadProps.h"

namespace Zeichna {

class StreetProps : public RoadProps {
public:
    static constexpr int kStreetValues = 47;
    static constexpr int kValues = kBaseValues + kStreetValues;
    static constexpr int kMaxLanes = 6;
    static constexpr int kLines = 7;

    // Marking kinds of a line.
    enum Marking : int { MarkNone, MarkSolid, MarkBroken, MarkDouble, MarkSolidRight, MarkBrokenRight };

    StreetProps() = default;
    StreetProps(const StreetProps& other) = default;
    explicit StreetProps(const float* values);

    util::RefBase* Clone(const util::CopyOp&) const override { return new StreetProps(*this); }
    int GetKind() const override { return KindStreet; }
    int GetParams(float* values) const override;
    int SetParams(const float* values);
    void Generate(CDxfDraw& draw) override;

    // Right margin + lanes in use + left margin.
    float TotalWidth() const;

    int m_nLanes = 2;
    float m_aWidths[8] = {0.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 0.0f};
    int m_aMarkings[kLines] = {MarkNone, MarkBroken, MarkBroken, MarkBroken, MarkBroken, MarkBroken, MarkNone};
    float m_fLength = 50.0f;
    float m_fRadius = 100.0f;
    int m_bStraight = 1;
    int m_bLeftPavement = 0;
    int m_bRightPavement = 0;
    int m_bRounded = 0;
    float m_fLeftPavementWidth = 1.0f;
    float m_fRightPavementWidth = 1.0f;
    float m_fTotalWidth = 6.0f;
    COLORREF m_aLineColors[kLines] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

    void AddBand(float x1, float y1, float x2, float y2, float zA, float zB, COLORREF color);
    void AddArcBand(float cx, float cy, float a0, float a1, float r, float w, float zA, float zB, COLORREF color);
    void GenerateStraight();
    void GenerateCurvedSurface();
    void GenerateCurvedMarkings();
    void GenerateCurvedPavements();

private:
    // The line drawn j-th from the left edge inwards and its axis offset.
    template <class Draw>
    void ForEachLine(Draw draw) const;
};

} // namespace Zeichna
