/*
 * Answers what a road diagram needs to know about each kind of curve: which drawing and curves
 * belong to it, its point spacing, its flags and its axis texts. Everything is looked up in the
 * road by kind, and no state is kept here. ScalingOf ties the axes together: WorldWindow rounds
 * the visible range with it, and YLabel divides that same window into quarters and labels them.
 * The length factor passed to both has to be the same for the labels to match the rounding.
 */
#include "program/model/terrain/RoadDiagram.h"

#include "kzvlib/CLocaleText.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace road_diagram {

namespace {

// Label factor f, smallest half range L and scale factor b of a kind: the
// y labels show y × f, and the range is rounded in units of y × b.
struct Scaling {
    double labelFactor;
    float halfRange;
    double scale;
};

Scaling ScalingOf(int32_t kind, double lf)
{
    switch (kind) {
    case KindRadius: return {lf, 5.0f, lf};
    case KindCurvature: return {1.0 / lf, 0.001f, 100.0 / lf};
    case KindRotation: return {1.0, 0.1f, 100.0};
    case KindSlopeAngle: return {1.0, 0.65f, 1.0};
    default: return {lf, 1.0f, lf};
    }
}

std::wstring Widen(const char* text)
{
    // Widens character by character, which suits the plain ASCII digits that the label functions
    // print.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

std::vector<Offer> OfferedKinds(const CRoadParams& road)
{
    std::vector<Offer> offers;
    // Radius and curvature are offered only in axis mode 0, the one mode whose axis curves the
    // definition file stores.
    if (road.m_nAxisMode == 0) {
        offers.push_back({170, KindRadius});
        offers.push_back({163, KindCurvature});
    }
    offers.push_back({171, KindElevation});
    offers.push_back({172, KindRotation});
    offers.push_back({173, KindWidth});
    if (road.m_bUseSProfile)
        offers.push_back({174, KindSlopeProfile});
    else
        offers.push_back({175, KindSlopeAngle});
    return offers;
}

Zeichna::CDxfDraw& DrawingOf(CRoadParams& road, int32_t kind)
{
    switch (kind) {
    case KindRadius:
    // Both axis kinds share one drawing, which is why ShowCurves has to hide one of the two
    // curves.
    case KindCurvature: return road.m_AxisDraw;
    case KindRotation: return road.m_RotationDraw;
    case KindWidth: return road.m_WidthDraw;
    case KindSlopeProfile: return road.m_SlopeProfileDraw;
    case KindSlopeAngle: return road.m_SlopeAngleDraw;
    default: return road.m_ElevationDraw;
    }
}

SlopeCurve* FirstCurve(CRoadParams& road, int32_t kind)
{
    switch (kind) {
    case KindRadius:
    // For the curvature kind this is still the radius curve; the curvature itself is the second
    // curve.
    case KindCurvature: return road.GetAxisCurve(0);
    case KindRotation: return road.GetRotationCurve(0);
    case KindWidth: return road.GetWidthCurve(0);
    case KindSlopeProfile: return road.GetSlopeProfileCurve(0);
    case KindSlopeAngle: return road.GetSlopeAngleCurve(0);
    default: return road.GetElevationCurve();
    }
}

SlopeCurve* SecondCurve(CRoadParams& road, int32_t kind)
{
    switch (kind) {
    case KindRadius:
    case KindCurvature: return road.GetAxisCurve(1);
    case KindRotation: return road.GetRotationCurve(1);
    case KindWidth: return road.GetWidthCurve(1);
    case KindSlopeProfile: return road.GetSlopeProfileCurve(1);
    case KindSlopeAngle: return road.GetSlopeAngleCurve(1);
    // Elevation has a single curve, so callers must be ready for null.
    default: return nullptr;
    }
}

void ShowCurves(CRoadParams& road, int32_t kind)
{
    SlopeCurve* c1 = FirstCurve(road, kind);
    SlopeCurve* c2 = SecondCurve(road, kind);
    bool hide1 = false, hide2 = false;
    if (kind == KindRadius) {
        hide2 = true;
    } else if (kind == KindCurvature) {
        hide1 = true;
    } else if (kind == KindSlopeProfile) {
        // Each side's profile is shown only while that side's flag is set; both may be hidden at
        // once.
        hide1 = !road.m_bBSLeft;
        hide2 = !road.m_bBSRight;
    } else {
        // The other kinds return early, so the hidden state of their curves is left alone.
        return;
    }
    if (c1) c1->SetHidden(hide1);
    if (c2) c2->SetHidden(hide2);
}

float PointSpacing(const CRoadParams& road, int32_t kind)
{
    switch (kind) {
    case KindRadius:
    case KindCurvature: return road.m_fDiaResolutionRadius;
    case KindElevation: return road.m_fDiaResolutionIncl;
    case KindRotation: return road.m_fDiaResolutionRot;
    case KindWidth: return road.m_fDiaResolutionWidth;
    case KindSlopeAngle: return road.m_fDiaResolutionSAngle;
    // The slope profile has no spacing of its own: it reports a fixed 1.0, and SetPointSpacing
    // ignores it.
    default: return 1.0f;
    }
}

void SetPointSpacing(CRoadParams& road, int32_t kind, float step)
{
    switch (kind) {
    case KindRadius:
    case KindCurvature: road.SetDiaResolutionRadius(step); break;
    case KindElevation: road.SetDiaResolutionIncl(step); break;
    case KindRotation: road.SetDiaResolutionRot(step); break;
    case KindWidth: road.SetDiaResolutionWidth(step); break;
    case KindSlopeAngle: road.SetDiaResolutionSAngle(step); break;
    default: break;
    }
}

int32_t* LeftEqualsRight(CRoadParams& road, int32_t kind)
{
    switch (kind) {
    case KindRotation: return &road.m_bRotLEquR;
    case KindWidth: return &road.m_bWidthLEquR;
    case KindSlopeProfile: return &road.m_bSlopeProfileLEquR;
    case KindSlopeAngle: return &road.m_bSlopeAngleLEquR;
    // Null means that the kind has no left and right pair. Otherwise the pointer leads into the
    // road itself, so writing through it changes the road and it is valid only as long as the road
    // lives.
    default: return nullptr;
    }
}

const wchar_t* UnitText(int32_t kind)
{
    switch (kind) {
    case KindCurvature: return L"[1/m]";
    case KindRotation:
    case KindSlopeAngle: return L"[%]";
    default: return L"[m]";
    }
}

int32_t ChangeSelectionMask(int32_t kind)
{
    switch (kind) {
    case KindElevation: return 398;
    case KindRotation: return 926;
    case KindSlopeAngle: return 990;
    default: return 910;
    }
}

Zeichna::fRect WorldWindow(const Zeichna::fRect& r, int32_t kind, double lf)
{
    const Scaling s = ScalingOf(kind, lf);
    // Adds a fifth of headroom, but never goes below the smallest half range. For rotation, a top
    // of 0.05 gives 0.06 and is raised to 0.1, while a bottom of -0.2 becomes -0.24.
    float top = std::max(1.2f * r.top, s.halfRange);
    float bottom = std::min(1.2f * r.bottom, -s.halfRange);
    // Rounding takes place in scaled units and is then divided back, so the window itself stays in
    // the curve's own units.
    top = static_cast<float>(Conv2even125(static_cast<float>(top * s.scale), 0.0f) / s.scale);
    bottom = static_cast<float>(Conv2even125(static_cast<float>(bottom * s.scale), 0.0f) / s.scale);
    float right = static_cast<float>(Conv2even125(static_cast<float>(r.right * lf), 0.0f) / lf);
    // The larger side sets both, which puts zero exactly in the middle of the window. YLabel
    // relies on this for its middle label.
    const float m = std::max(std::fabs(top), std::fabs(bottom));
    top = top < 0 ? -m : m;
    bottom = bottom < 0 ? -m : m;
    // The last point stays inside, not on the edge.
    right += 0.0001f;
    return Zeichna::fRect(r.left, top, right, bottom);
}

std::wstring YLabel(const Zeichna::fRect& w, int i, int32_t kind, double lf, const std::wstring& straight)
{
    // Label 2 of 0 to 4 is the zero line, and for the radius diagram it carries the given text
    // instead of a number.
    if (kind == KindRadius && i == 2) return straight;
    const double g = (static_cast<double>(w.top) - w.bottom) / 4.0;
    const double y = w.bottom + i * g;
    double shown = y * ScalingOf(kind, lf).labelFactor;
    // The label factor of rotation is 1.0, so the percent conversion happens here: in a window of
    // ±0.2, label 3 lies at 0.1 and reads "10.00".
    if (kind == KindRotation) shown *= 100.0;
    // Decimals follow the unscaled distance between labels. The limits lie just above 0.05 and
    // 0.5, so that float noise on those steps does not cost a decimal.
    const char* format = g < 0.051 ? "%.3f" : g < 0.51 ? "%.2f" : "%.1f";
    const KZVLib::ScopedCLocale cLocale;
    char text[64];
    std::snprintf(text, sizeof text, format, shown);
    return Widen(text);
}

std::wstring XLabel(const Zeichna::fRect& w, int i, double lf)
{
    const KZVLib::ScopedCLocale cLocale;
    char text[64];
    // Quarters are counted from zero, not from the left edge. The 0.0001 that WorldWindow adds
    // vanishes in the single decimal: 100.0001 with factor 1 still reads "100.0".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(w.right) * i / 4.0 * lf);
    return Widen(text);
}

} // namespace road_diagram
