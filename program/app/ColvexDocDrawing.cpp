/*
 * Lets automation add to the shared drawing, read a selected solid, lay out friction polygons, and
 * exchange values with multibody bodies, the camera and a vehicle's sensor. Body values are
 * addressed by number: Body finds the element, then the number leads either to a stored field or,
 * through StateVector, to a component of the state at a given time. Bad indices and unknown
 * numbers raise no error; they are ignored or read as 0.0. The drawing methods ask for a repaint
 * themselves.
 */
#include "program/app/ColvexDoc.h"

#include "program/core/AutomationLinks.h"
#include "program/core/SceneDrawing.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"

namespace {

constexpr float kPointSize = 0.2f;
// x and y of four corners.
constexpr size_t kSolidCoordinates = 8;

// Value numbers of the multibody bodies.
enum MBDefValue : int {
    // The vector values name only their x component; the next two numbers belong to y and z, so
    // 101 is the y position. A new value must not take one of these unnamed numbers.
    kPosX = 100,
    kOrientX = 103,
    kFrictionCars = 106,
    kFrictionGround = 107,
    kStiffness = 108,
    kHysteresis = 109,
    kMass = 110,
    kSemiAxisA = 111,
    kSemiAxisB = 112,
    kSemiAxisC = 113,
    kExponent = 114,
    kVelX = 115,
    kAccX = 118,
    kAngVelX = 121,
    kAngAccX = 124,
};

// Null when there is no multibody system or the index lies outside its list, so callers must test
// the result. The element still belongs to the system.
CMultiBodyElement* Body(int index)
{
    if (!g_pMBSystem || index < 0 || static_cast<size_t>(index) >= g_pMBSystem->m_Bodies.size()) return nullptr;
    return &g_pMBSystem->Body(static_cast<size_t>(index));
}

// The vector of a state that a value number reads and its component; null
// for the stored values and unknown numbers.
const Tensa::Vector3d* StateVector(const CMBBodyState& s, int value, int& component)
{
    // The table holds addresses inside the caller's state, not copies, so a returned pointer also
    // shows values filled in later. GetMBDefVal depends on this.
    const struct {
        int first;
        const Tensa::Vector3d* v;
    } groups[] = {{kPosX, &s.m_Pos},      {kOrientX, &s.m_Phi}, {kVelX, &s.m_Vel},
                  {kAngVelX, &s.m_Omega}, {kAccX, &s.m_Acc},    {kAngAccX, &s.m_AngAcc}};
    // For example, 119 misses the position group (100 to 102) and falls into the acceleration
    // group starting at 118, which gives component 1, its y value.
    for (const auto& g : groups)
        if (value >= g.first && value < g.first + 3) {
            component = value - g.first;
            return g.v;
        }
    return nullptr;
}

} // namespace

void CColvexDoc::AddDxfLine(int16_t scm1, int16_t scm2, float x1, float y1, float x2, float y2, float z1, float z2)
{
    // The conversion keeps the 16 bits, so -1 becomes 65535. Both numbers together select the
    // colour and the style.
    const auto first = static_cast<uint16_t>(scm1);
    const auto second = static_cast<uint16_t>(scm2);
    // The parameters list both z values last, but the drawing takes x, y and z point by point.
    g_DxfDraw.AppendToLine(x1, y1, z1, x2, y2, z2, GetRGB(first, second), GetStyle(first, second), 0, 0.0f, 0.0f, 0.0f,
                           0, 0, nullptr, 1, 0);
    Dde().InvalidateMainFrame();
}

void CColvexDoc::AddDxfPoint(int32_t color, float x, float y, float z)
{
    // This reference ends with the method, so the entity outlives the call only through a
    // reference held by the drawing.
    const util::ref_ptr<Zeichna::CDxfPoint> point(
        new Zeichna::CDxfPoint(Tensa::Vector3f(x, y, z), kPointSize, Zeichna::CDxfPoint::StyleCross));
    point->SetColor(static_cast<uint32_t>(color));
    g_DxfDraw.AddEntityImpl(point.get(), false);
    Dde().RedrawPlanView();
}

void CColvexDoc::AddDxfCircle(int32_t color, float x, float y, float z, float radius)
{
    const util::ref_ptr<Zeichna::CDxfCircle> circle(
        new Zeichna::CDxfCircle(Tensa::Vector3f(x, y, z), radius, Tensa::Vector3f(0, 0, 1), 0.0f));
    circle->SetColor(static_cast<uint32_t>(color));
    g_DxfDraw.AddEntityImpl(circle.get(), false);
    Dde().RedrawPlanView();
}

bool CColvexDoc::GetSolidCoordinates(DocArray& corners)
{
    // A short array would be written past its end.
    if (!corners.Holds(kSolidCoordinates)) return false;
    // The first selected solid in drawing order wins and later ones are not looked at. With none
    // selected, the array stays unchanged.
    for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i) {
        const Zeichna::Entity* entity = g_DxfDraw.GetEntity(i);
        // The class test must come before the cast below, because the list mixes entity types and
        // a static cast checks nothing.
        if (!entity->IsSelected() || !entity->IsKindOf(Zeichna::CDxfSolid::GetThisClass())) continue;
        const auto* solid = static_cast<const Zeichna::CDxfSolid*>(entity);
        for (int k = 0; k < 4; ++k) {
            // Corners are stored as x, y pairs without z: corner 2 goes to places 4 and 5.
            corners.values[2 * size_t(k)] = solid->GetPoint(k).x;
            corners.values[2 * size_t(k) + 1] = solid->GetPoint(k).y;
        }
        return true;
    }
    return false;
}

void CColvexDoc::AddFrictionPoly(double friction, int16_t count, const DocArray& points)
{
    // Fewer numbers than the count names pairs would be read past the end.
    if (!points.Holds(2 * int64_t{count})) return;
    // The polygon is created only after the length test, so a short array leaves no empty polygon
    // behind. A count of 3 uses values 0 to 5.
    SlopePolygon* polygon = g_FrictionPolygons.AddFlatPolygon(friction);
    for (size_t k = 0; k < static_cast<size_t>(count); ++k)
        polygon->AddPoint(points.values[2 * k], points.values[2 * k + 1]);
}

double CColvexDoc::GetMBDefVal(double time, int16_t body, int16_t value)
{
    const CMultiBodyElement* b = Body(body);
    if (!b) return 0.0;
    // The stored values do not depend on time, so they are answered before any state is looked up.
    switch (value) {
    case kFrictionCars: return b->m_dFrictionCars;
    case kFrictionGround: return b->m_dFrictionGround;
    case kStiffness: return b->m_dStiffness;
    case kHysteresis: return b->m_dHysteresis;
    case kMass: return b->m_dMass;
    case kSemiAxisA: return b->m_dA;
    case kSemiAxisB: return b->m_dB;
    case kSemiAxisC: return b->m_dC;
    case kExponent: return b->m_dN;
    default: break;
    }
    CMBBodyState state;
    int component = 0;
    // The pointer is taken while the state is still unfilled and read only after GetStateAtTime
    // has succeeded. An unknown number therefore costs no state lookup.
    const Tensa::Vector3d* v = StateVector(state, value, component);
    // This 0.0 looks the same to the client as a true value of zero.
    if (!v || !b->GetStateAtTime(time, state)) return 0.0;
    return (*v)[component];
}

// Only the stored values can be set; the numbers for position, orientation, velocities and
// accelerations fall through to the default and change nothing.
void CColvexDoc::SetMBDefVal(int16_t body, int16_t index, double value)
{
    CMultiBodyElement* b = Body(body);
    if (!b) return;
    switch (index) {
    case kFrictionCars: b->m_dFrictionCars = value; break;
    case kFrictionGround: b->m_dFrictionGround = value; break;
    case kStiffness: b->m_dStiffness = value; break;
    case kHysteresis: b->m_dHysteresis = value; break;
    case kMass: b->m_dMass = value; break;
    // The semi-axes and the exponent go through the body's own setters, while the values above are
    // written straight into their fields.
    case kSemiAxisA: b->SetSemiAxisA(value); break;
    case kSemiAxisB: b->SetSemiAxisB(value); break;
    case kSemiAxisC: b->SetSemiAxisC(value); break;
    case kExponent: b->SetExponent(value); break;
    default: break;
    }
}

void CColvexDoc::SetCameraParameters(float posX, float posY, float posZ, float rotX, float rotY, float focalLength,
                                     int16_t relMode)
{
    // All seven values are handed over together. A client that wants to change just one must first
    // read the others with GetCameraParameters.
    DdeHost::Camera camera;
    camera.posX = posX;
    camera.posY = posY;
    camera.posZ = posZ;
    camera.rotX = rotX;
    camera.rotY = rotY;
    camera.focalLength = focalLength;
    camera.relMode = relMode;
    Dde().SetCameraParameters(camera);
}

void CColvexDoc::Set3DSensorCone(int16_t car, float x, float y, float z, float phi, float dist, int32_t rgba,
                                 int16_t enabled)
{
    if (!IsCarIndex(car)) return;
    CCar& c = g_Cars[car];
    // The sensor position sits in the three doubles behind the rollover flag.
    c.m_dAfterRollover[0] = x;
    c.m_dAfterRollover[1] = y;
    c.m_dAfterRollover[2] = z;
    c.m_fSensorAngle = phi;
    c.m_fSensorRange = dist;
    c.m_SensorColor = static_cast<uint32_t>(rgba);
    // Zero and negative numbers both switch the sensor off, but the position, angle, range and
    // colour above are stored either way.
    c.m_bSensor = enabled > 0 ? 1 : 0;
}
