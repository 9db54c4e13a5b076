#include "program/vehicle/SimpleWheelDraw.h"

#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <cmath>

namespace {

constexpr int kSegments = 18;

Zeichna::CDxfDraw& Wheel()
{
    static Zeichna::CDxfDraw drawing;
    return drawing;
}

// A triangle repeats its third corner. Corners run round the face, as the
// contacts test points inside them and the outlines join them in turn.
void AddSolid(Zeichna::CDxfDraw& drawing, const Tensa::Vector3f& a, const Tensa::Vector3f& b, const Tensa::Vector3f& c,
              const Tensa::Vector3f& d)
{
    const Tensa::Vector3f corners[4] = {a, b, c, d};
    const util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(corners, nullptr, false));
    solid->SetGroupNr(1);
    drawing.AddEntityImpl(solid.get(), false);
}

} // namespace

Zeichna::CDxfDraw& g_SimpleWheelDraw = Wheel();

void BuildSimpleWheelDraw()
{
    Zeichna::CDxfDraw& drawing = g_SimpleWheelDraw;
    if (!drawing.IsEmpty()) return;
    // Single-precision angles, as the wheel has always been drawn.
    constexpr float kTwoPi = 6.2831855f;
    for (int k = 0; k < kSegments; ++k) {
        const float a1 = float(k) * kTwoPi / kSegments, a2 = float(k + 1) * kTwoPi / kSegments;
        const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
        const Tensa::Vector3f left(0, 1, 0), right(0, -1, 0);
        AddSolid(drawing, left, {c2, 1, s2}, {c1, 1, s1}, {c1, 1, s1});
        AddSolid(drawing, right, {c1, -1, s1}, {c2, -1, s2}, {c2, -1, s2});
        AddSolid(drawing, {c2, 1, s2}, {c2, -1, s2}, {c1, -1, s1}, {c1, 1, s1});
    }
}
