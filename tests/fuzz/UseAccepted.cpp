/*
 * Puts data that a reader accepted to use and returns the first fault found as a text, or an empty
 * text if there is none. The small overloaded tests at the top reject nan and infinity in numbers,
 * vectors, matrices and records, and the checks for bodies, vehicles and whole projects are built
 * from them. Drawings are also drawn and picked at offscreen, so that bad values get the chance to
 * fail in use. Ranges and counts are tested before they serve as loop limits or indices. The
 * project check reads the program's global tables, so these must be filled before it is called.
 */
#include "tests/fuzz/UseAccepted.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/SightLines.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace fuzz {

namespace {

// Tells whether an entity's box is usable, treating an empty box and a box with extent
// differently.
bool FiniteBounds(const Zeichna::Entity& e)
{
    const Tensa::AxisAlignedBox3f& b = e.GetBounds();
    const float values[] = {b.minimum.x, b.minimum.y, b.minimum.z, b.maximum.x, b.maximum.y, b.maximum.z};
    // An empty box keeps its marks of emptiness; only a box with extent counts.
    if (!(b.minimum.x <= b.maximum.x && b.minimum.y <= b.maximum.y && b.minimum.z <= b.maximum.z)) {
        // Infinities are let through here, but nan is not. A nan in a corner makes the comparison
        // above false, so such a box lands in this branch and would pass as empty without this
        // search.
        for (float v : values)
            if (std::isnan(v)) return false;
        return true;
    }
    // Ordered corners are not enough: a box from -infinity to +infinity passes the comparison
    // above and is caught here.
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(std::initializer_list<double> values)
{
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const Tensa::Vector3d& v)
{
    return Finite({v.x, v.y, v.z});
}

bool Finite(const Tensa::Matrix3d& m)
{
    for (const auto& row : m.m)
        for (const double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const CMBElementRecord& r)
{
    for (const double v : r)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const CMBBodyState& s)
{
    return Finite({s.m_dTime, s.m_dEnergy}) && Finite(s.m_Pos) && Finite(s.m_Phi) && Finite(s.m_Vel) &&
           Finite(s.m_Omega) && Finite(s.m_Acc) && Finite(s.m_AngAcc) && Finite(s.m_ContactForce);
}

// BodyWhole also uses this overload for the ellipsoid part of a multibody element, and
// ProjectSectionsWhole for the rollover ellipsoids.
bool Finite(const CEllipsoidBase& e)
{
    return Finite(
               {e.m_dFrictionGround, e.m_dStiffness, e.m_dHysteresis, e.m_dRadius, e.m_dA, e.m_dB, e.m_dC, e.m_dN}) &&
           Finite(e.m_InitPos) && Finite(e.m_InitPhi);
}

// Checks the fixed values of a body first and then its history. An empty history is accepted.
std::string BodyWhole(const CMultiBodyElement& b)
{
    if (!Finite(b) || !Finite({b.m_dMass, b.m_dFrictionCars}) || !Finite(b.m_Inertia) || !Finite(b.m_InitVel) ||
        !Finite(b.m_InitOmega))
        return "a body value that is no number";
    for (size_t k = 0; k < b.m_History.size(); ++k) {
        if (!Finite(b.m_History[k])) return "a body state that is no number";
        // The times of both states have been found finite by now, so this tests order alone. Equal
        // times are a fault.
        if (k > 0 && !(b.m_History[k].m_dTime > b.m_History[k - 1].m_dTime)) return "a body history out of time order";
    }
    return {};
}

} // namespace

std::string DrawAndPick(Zeichna::CDxfDraw& draw)
{
    // The bounds are tested before anything is drawn, so a bad entity is reported by its index
    // instead of showing up as trouble somewhere in the drawing.
    for (size_t i = 0; i < draw.GetNumEntities(); ++i)
        if (!FiniteBounds(*draw.GetEntity(i))) return "entity " + std::to_string(i) + " has bounds that are not finite";
    // A close view of the origin and one of a large area.
    for (const float half : {20.0f, 5000.0f}) {
        // The device is owned by cdc, and dc is given a pointer to cdc below. Since cdc is
        // declared first it is destroyed last and outlives dc.
        CDC cdc(std::make_unique<gdi::RasterDevice>(160, 120));
        Zeichna::DrawContextGDI dc;
        // The world square from -half to half is laid over 160 by 120 pixels with y pointing up,
        // so the two axes have different scales. The conversion of the pick points below must
        // match this mapping.
        dc.SetMapping(Zeichna::fRect(-half, half, half, -half), RECT{0, 0, 160, 120}, 0);
        dc.BeginDraw(&cdc);
        draw.Draw2D(dc, 0);
        for (const POINT at : {POINT{80, 60}, POINT{10, 10}, POINT{150, 100}, POINT{40, 90}}) {
            // The rectangle leaves out its right and bottom edge, so -3 and +4 give 7 by 7 pixels
            // with the point in the middle.
            dc.BeginSelect(RECT{at.x - 3, at.y - 3, at.x + 4, at.y + 4});
            // Turns the pixel back into world coordinates. With half = 20 the pixel 80, 60 gives
            // 0, 0, and the pixel 10, 10 gives x = -20 + 40 * 10 / 160 = -17.5 and y = 20 - 40 *
            // 10 / 120, about 16.7.
            const Tensa::Vector2f world(-half + 2.0f * half * static_cast<float>(at.x) / 160.0f,
                                        half - 2.0f * half * static_cast<float>(at.y) / 120.0f);
            // What is hit is not judged, as it depends on the drawing; the pick just has to run
            // through.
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
    // The values are gathered in one list so that a fault can be named by its position: value 0 is
    // the length, value 7 the restitution, and the axle distances start at value 10. Inserting a
    // value shifts the numbers of those behind it.
    std::vector<double> values = {car.m_dLength,         car.m_dWidth,       car.m_dHeight,   car.m_dFrontOverhang,
                                  ax.emptyMass,          ax.cogHeight,       ax.absCycleTime, car.m_dRestitution,
                                  car.m_dContPlaneAngle, car.m_dContFriction};
    // The arrays are taken whole, not just up to the axle count, so a bad number in an unused
    // place is a fault as well.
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

std::string MultibodyWhole(const CMBSystem& system)
{
    // Gives the body for an index, or null if the index is negative or too large. The sign is
    // tested before the cast, because -1 as size_t would become a huge number.
    const auto at = [&](int32_t i) {
        return i >= 0 && size_t(i) < system.BodyCount() ? &system.Body(size_t(i)) : nullptr;
    };
    for (size_t i = 0; i < system.BodyCount(); ++i) {
        if (system.Body(i).Index != int32_t(i)) return "a body out of its place";
        if (std::string fault = BodyWhole(system.Body(i)); !fault.empty()) return fault;
    }
    for (const auto& j : system.m_Joints) {
        // This has to come before the comparison below: a null pointer together with an index out
        // of range would compare equal to the null that at returns.
        if (!j->HasBodies()) return "a joint without its bodies";
        if (j->m_pBody1 != at(j->m_nBody1) || j->m_pBody2 != at(j->m_nBody2)) return "a joint names another body";
        if (!Finite({j->m_dFriction, j->m_dStiffness, j->m_dLoLimit, j->m_dHiLimit}) || !Finite(j->JointPos1) ||
            !Finite(j->JointPos2))
            return "a joint value that is no number";
        for (const CMBElementRecord& r : j->m_History)
            if (!Finite(r)) return "a joint record that is no number";
    }
    for (const auto& s : system.m_SpringDampers) {
        // A null pointer is accepted here, unlike in a joint, since an end may be attached to
        // something other than a body. If a pointer is set, it must be the body its number names.
        if (s->m_pBody1 && s->m_pBody1 != at(s->m_nBody1)) return "a spring-damper names another body";
        if (s->m_pBody2 && s->m_pBody2 != at(s->m_nBody2)) return "a spring-damper names another body";
        if (!Finite({s->m_dC1, s->m_dC2, s->m_dD1, s->m_dD2, s->m_dX1, s->m_dX2, s->m_dMaxForce, s->m_dInitForce}) ||
            !Finite(s->JointPos1) || !Finite(s->JointPos2))
            return "a spring-damper value that is no number";
        for (const CMBElementRecord& r : s->m_History)
            if (!Finite(r)) return "a spring-damper record that is no number";
    }
    if (!Finite({system.m_dTimeStep, system.m_SeatOffset[0], system.m_SeatOffset[1], system.m_SeatOffset[2],
                 system.m_dOccupantStartTime, system.m_dOccupantEndTime}))
        return "a multibody setting that is no number";
    return {};
}

std::string ProjectSectionsWhole()
{
    // The count is tested first because the loop over g_Cars at the end relies on it.
    if (g_nCars < 0 || g_nCars > kMaxCars) return "vehicle count " + std::to_string(g_nCars);
    if (std::string fault = MultibodyWhole(*g_pMBSystem); !fault.empty()) return fault;
    for (const Zeichna::CTrafficLightUnit& unit : Zeichna::CDxfTrafficLight::GetGlobTrafficLights())
        for (const Zeichna::CTrafficLightDef& phase : unit.m_Phases)
            if (!std::isfinite(phase.m_fStart) || !std::isfinite(phase.m_fEnd)) return "a phase time that is no number";
    for (size_t i = 0; i < g_pCustomVehPositions->GetCount(); ++i)
        if (!std::isfinite(g_pCustomVehPositions->GetAt(i).time)) return "a vehicle position time that is no number";
    for (size_t i = 0; i < g_SightLines.size(); ++i)
        if (!Finite(g_SightLines[i].point1) || !Finite(g_SightLines[i].point2))
            return "a sight line point that is no number";
    // Only the vehicles in use are looked at; places beyond g_nCars are left out.
    for (int i = 0; i < g_nCars; ++i) {
        const CCar& car = g_Cars[i];
        for (size_t k = 0; k < car.m_Rollover.GetCount(); ++k)
            if (!Finite(car.m_Rollover.GetAt(k))) return "a rollover ellipsoid value that is no number";
        for (const CLoadObject& load : car.m_AxleData.loads)
            if (!Finite({load.x, load.mass})) return "a load item that is no number";
    }
    return {};
}

} // namespace fuzz
