#pragma once
// What the road sheet's diagram page shows of a road, apart from the window:
// the profile kinds it offers, which drawing and curves each kind shows, the
// part of the profile plane in view and the texts of the axis labels.
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <string>
#include <vector>

class CRoadParams;
class SlopeCurve;
namespace Zeichna {
class CDxfDraw;
}

namespace road_diagram {

enum Kind : int32_t {
    KindRadius = 0,
    KindElevation = 1,
    KindRotation = 2,
    KindWidth = 3,
    KindSlopeProfile = 4,
    KindSlopeAngle = 5,
    KindCurvature = 6,
};

// One entry of the kind list: its text in the language file and its kind.
struct Offer {
    uint32_t textId;
    int32_t kind;
};

// The kinds a road offers now, in the order they are added to the list.
std::vector<Offer> OfferedKinds(const CRoadParams& road);

Zeichna::CDxfDraw& DrawingOf(CRoadParams& road, int32_t kind);
// Curve 1 and 2 of the kind's drawing; either may be null.
SlopeCurve* FirstCurve(CRoadParams& road, int32_t kind);
SlopeCurve* SecondCurve(CRoadParams& road, int32_t kind);
// Hides the curve a kind does not show (radius against curvature, the slope
// sides switched off); other kinds leave the visibility as it is.
void ShowCurves(CRoadParams& road, int32_t kind);

// The point spacing of the kind's profile; 1 for the slope cross-section,
// which the general page sets.
float PointSpacing(const CRoadParams& road, int32_t kind);
// Sets it with the road's setter, which resamples the profile.
void SetPointSpacing(CRoadParams& road, int32_t kind, float step);
// The kind's left-equals-right flag; null where it has none.
int32_t* LeftEqualsRight(CRoadParams& road, int32_t kind);

// The y unit as the language file writes it ("[m]", "[1/m]", "[%]").
const wchar_t* UnitText(int32_t kind);
// The mask the object-properties dialog shows a point of the kind with.
int32_t ChangeSelectionMask(int32_t kind);

// The world window for the drawing's enclosing rectangle: a symmetric 1-2-5
// range in y no smaller than the kind's half range, x from the start to a
// 1-2-5 length. lengthFactor is the user's length unit per metre.
Zeichna::fRect WorldWindow(const Zeichna::fRect& extent, int32_t kind, double lengthFactor);
// The text of y label i (0 at the bottom) and x label i (0 at the left) of
// the window; the middle y label of the radius shows `straight`.
std::wstring YLabel(const Zeichna::fRect& window, int i, int32_t kind, double lengthFactor,
                    const std::wstring& straight);
std::wstring XLabel(const Zeichna::fRect& window, int i, double lengthFactor);

} // namespace road_diagram
