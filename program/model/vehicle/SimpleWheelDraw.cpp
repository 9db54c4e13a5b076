/*
 * Builds two unit wheels out of flat solids, one angular segment at a time, into drawings shared
 * by the whole program. Each segment adds a piece of both side faces and of the tread between
 * them. A builder returns at once when its drawing has content, so repeated calls add no second
 * set of solids. The normals are set up once, after the last solid is in.
 */
#include "program/model/vehicle/SimpleWheelDraw.h"

#include "zeichna/document/DxfDraw.h"

#include <cmath>
#include <cstdint>

namespace {

using V3f = Tensa::Vector3f;

constexpr int kSimpleSegments = 18;
constexpr int kDetailedSegments = 20;
// A fraction of the tyre radius, which is 1 in these drawings.
constexpr float kRimRadius = 0.66f;
constexpr uint32_t kSimpleGrey = 0x808080;
constexpr uint32_t kRimSilver = 0xC0C0C0;
constexpr uint32_t kTyreGrey = 0x404040;
constexpr uint16_t kDetailedStyle = 0x404;

// The function-local static is constructed on the first call, so the drawing exists by the time
// the global reference further down is bound to it.
Zeichna::CDxfDraw& SimpleWheel()
{
    static Zeichna::CDxfDraw drawing;
    return drawing;
}

Zeichna::CDxfDraw& DetailedWheel()
{
    static Zeichna::CDxfDraw drawing;
    return drawing;
}

void AddSolid(Zeichna::CDxfDraw& drawing, const V3f& a, const V3f& b, const V3f& c, const V3f& d, uint32_t color,
              uint16_t style, uint16_t group)
{
    const V3f corners[4] = {a, b, c, d};
    drawing.AppendToSolidP3D(corners, color, style, group, nullptr, nullptr);
}

// Single-precision angles, as the wheels have always been drawn.
void SegmentAngles(int k, int n, float& c1, float& s1, float& c2, float& s2)
{
    constexpr float kTwoPi = 6.2831855f;
    // One segment's end angle comes from the same expression as the next one's start angle, so
    // neighbours share exactly the same points and no gap opens between them.
    const float a1 = float(k) * kTwoPi / float(n), a2 = float(k + 1) * kTwoPi / float(n);
    c1 = std::cos(a1);
    s1 = std::sin(a1);
    c2 = std::cos(a2);
    s2 = std::sin(a2);
}

void BuildDetailedWheelDraw()
{
    Zeichna::CDxfDraw& drawing = g_DetailedWheelDraw;
    if (!drawing.IsEmpty()) return;
    const float r = kRimRadius;
    for (int k = 0; k < kDetailedSegments; ++k) {
        float c1, s1, c2, s2;
        SegmentAngles(k, kDetailedSegments, c1, s1, c2, s2);
        // Half of each face's quarters silver, half black.
        const uint32_t rim = (k % 10) < 5 ? kRimSilver : 0;
        const V3f left(0, 1, 0), right(0, -1, 0);
        const V3f rimL1(r * c1, 1, r * s1), rimL2(r * c2, 1, r * s2);
        const V3f rimR1(r * c1, -1, r * s1), rimR2(r * c2, -1, r * s2);
        const V3f tyreL1(c1, 1, s1), tyreL2(c2, 1, s2), tyreR1(c1, -1, s1), tyreR2(c2, -1, s2);
        // The centre stands first and last, which makes the four-cornered solid a triangle. The
        // right face takes its rim points in the opposite order to the left, since it looks the
        // other way.
        AddSolid(drawing, left, rimL2, rimL1, left, rim, kDetailedStyle, 6);
        AddSolid(drawing, right, rimR1, rimR2, right, rim, kDetailedStyle, 6);
        // The ring between rim and tyre radius, once for each side.
        AddSolid(drawing, tyreL1, rimL1, rimL2, tyreL2, kTyreGrey, kDetailedStyle, 0);
        AddSolid(drawing, tyreR2, rimR2, rimR1, tyreR1, kTyreGrey, kDetailedStyle, 0);
        // The tread, joining both sides at radius 1.
        AddSolid(drawing, tyreL2, tyreR2, tyreR1, tyreL1, kTyreGrey, kDetailedStyle, 0);
    }
    drawing.SetupNVectors(nullptr);
}

} // namespace

// These references are bound during start-up of this translation unit; static initialisers
// elsewhere can't rely on them being set yet.
Zeichna::CDxfDraw& g_SimpleWheelDraw = SimpleWheel();
Zeichna::CDxfDraw& g_DetailedWheelDraw = DetailedWheel();

void BuildSimpleWheelDraw()
{
    Zeichna::CDxfDraw& drawing = g_SimpleWheelDraw;
    if (!drawing.IsEmpty()) return;
    for (int k = 0; k < kSimpleSegments; ++k) {
        float c1, s1, c2, s2;
        SegmentAngles(k, kSimpleSegments, c1, s1, c2, s2);
        const V3f left(0, 1, 0), right(0, -1, 0);
        // A triangle repeats its third corner. Corners run round the face, as
        // the contacts test points inside them and the outlines join them in turn.
        AddSolid(drawing, left, {c2, 1, s2}, {c1, 1, s1}, {c1, 1, s1}, 0, 0, 1);
        AddSolid(drawing, right, {c1, -1, s1}, {c2, -1, s2}, {c2, -1, s2}, 0, 0, 1);
        AddSolid(drawing, {c2, 1, s2}, {c2, -1, s2}, {c1, -1, s1}, {c1, 1, s1}, 0, 0, 1);
    }
    drawing.SetupNVectors(nullptr);
    // The solids went in with colour 0; the grey is applied to the finished drawing here.
    drawing.SetColor(kSimpleGrey, 1, 1);
}

void CreateWheelDrawings()
{
    BuildSimpleWheelDraw();
    BuildDetailedWheelDraw();
}
