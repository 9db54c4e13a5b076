#include "tests/fuzz/UseAccepted.h"

#include "platform/gdi/DC.h"
#include "program/vehicle/Car.h"
#include "platform/gdi/RasterDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContextGDI.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace fuzz {

namespace {

bool FiniteBounds(const Zeichna::Entity& e)
{
    const Tensa::AxisAlignedBox3f& b = e.GetBounds();
    const float values[] = {b.minimum.x, b.minimum.y, b.minimum.z, b.maximum.x, b.maximum.y, b.maximum.z};
    // An empty box keeps its marks of emptiness; only a box with extent counts.
    if (!(b.minimum.x <= b.maximum.x && b.minimum.y <= b.maximum.y && b.minimum.z <= b.maximum.z)) {
        for (float v : values)
            if (std::isnan(v)) return false;
        return true;
    }
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

std::string DrawAndPick(Zeichna::CDxfDraw& draw)
{
    for (size_t i = 0; i < draw.GetNumEntities(); ++i)
        if (!FiniteBounds(*draw.GetEntity(i))) return "entity " + std::to_string(i) + " has bounds that are not finite";
    // A close view of the origin and one of a large area.
    for (const float half : {20.0f, 5000.0f}) {
        CDC cdc(std::make_unique<gdi::RasterDevice>(160, 120));
        Zeichna::DrawContextGDI dc;
        dc.SetMapping(Zeichna::fRect(-half, half, half, -half), RECT{0, 0, 160, 120}, 0);
        dc.BeginDraw(&cdc);
        draw.Draw2D(dc, 0);
        for (const POINT at : {POINT{80, 60}, POINT{10, 10}, POINT{150, 100}, POINT{40, 90}}) {
            dc.BeginSelect(RECT{at.x - 3, at.y - 3, at.x + 4, at.y + 4});
            const Tensa::Vector2f world(-half + 2.0f * half * static_cast<float>(at.x) / 160.0f,
                                        half - 2.0f * half * static_cast<float>(at.y) / 120.0f);
            draw.PickObjects(dc, world, false);
            dc.EndSelect();
        }
        dc.EndDraw();
    }
    return {};
}

std::string VehicleValuesFinite(const CCar& car)
{
    if (car.m_AxleData.axles < 0 || car.m_AxleData.axles > kMaxAxles) return "axle count out of range";
    const CarAxleData& ax = car.m_AxleData;
    std::vector<double> values = {car.m_dLength,        car.m_dWidth,  car.m_dHeight,       car.m_dFrontOverhang,
                                  ax.emptyMass,         ax.cogHeight,  ax.absCycleTime,     car.m_dRestitution,
                                  car.m_dContPlaneAngle, car.m_dContFriction};
    values.insert(values.end(), std::begin(ax.axleDist), std::end(ax.axleDist));
    values.insert(values.end(), std::begin(ax.track), std::end(ax.track));
    values.insert(values.end(), std::begin(car.m_dTireRadius), std::end(car.m_dTireRadius));
    values.insert(values.end(), std::begin(car.GetVehicleShape().dist), std::end(car.GetVehicleShape().dist));
    for (const CarWheelData& w : car.m_WheelData)
        values.insert(values.end(), {w.stiffness, w.damping, w.maxSlipAngle, w.tireWidth, w.twinSpacing});
    for (size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i])) return "value " + std::to_string(i) + " not finite";
    return {};
}

} // namespace fuzz
