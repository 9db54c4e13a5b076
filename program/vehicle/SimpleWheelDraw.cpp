#include "program/vehicle/SimpleWheelDraw.h"

#include "platform/util/RefBase.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kSegments = 18;

Zeichna::CDxfDraw& Wheel()
{
    static Zeichna::CDxfDraw drawing;
    return drawing;
}

void AddSolid(Zeichna::CDxfDraw& drawing, const Tensa::Vector3f corners[4])
{
    const util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(corners, nullptr, false));
    drawing.AddEntityImpl(solid.get(), false);
}

} // namespace

Zeichna::CDxfDraw& g_SimpleWheelDraw = Wheel();

void BuildSimpleWheelDraw()
{
    Zeichna::CDxfDraw& drawing = g_SimpleWheelDraw;
    if (!drawing.IsEmpty()) return;
    const Tensa::Vector3f centre[2] = {{0, -1, 0}, {0, 1, 0}};
    for (int k = 0; k < kSegments; ++k) {
        const double a0 = 2 * std::numbers::pi * k / kSegments, a1 = 2 * std::numbers::pi * (k + 1) / kSegments;
        const float x0 = float(std::cos(a0)), z0 = float(std::sin(a0));
        const float x1 = float(std::cos(a1)), z1 = float(std::sin(a1));
        // The tread, then a slice of each side wall (a solid with its last two corners equal).
        const Tensa::Vector3f tread[4] = {{x0, -1, z0}, {x1, -1, z1}, {x0, 1, z0}, {x1, 1, z1}};
        AddSolid(drawing, tread);
        for (const Tensa::Vector3f& c : centre) {
            const Tensa::Vector3f wall[4] = {c, {x0, c.y, z0}, {x1, c.y, z1}, {x1, c.y, z1}};
            AddSolid(drawing, wall);
        }
    }
}
