/*
 * Builds, places, stores and reloads the contact ellipsoids of one vehicle. The set is either
 * generated from the owner's dimensions and mass or loaded from a definition file or project
 * record; the loaded flag tells the two apart and blocks regeneration. Shapes are kept in vehicle
 * axes with heights counted from the centre of gravity, and each update carries them into the
 * world from the live vehicle or from a stored step. An owner must be set before a set can be
 * generated.
 */
#include "program/model/multibody/RolloverDetector.h"

#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>

namespace {

constexpr double kGravity = 9.81;
// A reference deflection is never taken thinner than this [m].
constexpr double kMinDeflection = 1e-8;
// Tyres below this radius get no disc [m].
constexpr double kMinTyreRadius = 0.01;
// Bytes of one stored ellipsoid: axes, exponent, position and the three
// contact values in doubles, the wheel index; from version 1 two colours
// and three angles.
constexpr uint64_t kStoredSize = 10 * 8 + 4;
constexpr uint64_t kStoredLooksSize = 2 * 3 + 3 * 8;

enum BodyType : int {
    kCar = 0,
    kTruck = 1,
    kWall = 2,
    kTree = 3,
    kMotorcycle = 4,
    kTrailer = 5,
    kTurntableTrailer = 6,
    kSemitrailer = 7,
    kTrailerLoad = 10,
    kPedestrian = 11,
};

// Wheel i's centre offset and travel, from the vehicle or a stored step.
struct WheelPlacement {
    const Tensa::Vector3d* offset;
    const CarWheelState* state;
};

// Both forms of the vehicle's rotation must agree: the matrix serves ellipsoids without own
// angles, phi the others. Position and velocity are in world axes, omega in vehicle axes.
void Place(CROEllipsoid& e, const Tensa::Matrix3d& vehicle, const Tensa::Vector3d& phi, const Tensa::Vector3d& pos,
           const Tensa::Vector3d& vel, const Tensa::Vector3d& omega, const WheelPlacement& wheels)
{
    // Without own angles R is the vehicle's rotation, which its state holds.
    const Tensa::Vector3d& own = e.m_InitPhi;
    if (own.x == 0 && own.y == 0 && own.z == 0)
        e.m_R = vehicle;
    else
        e.UpdateOrientation(&phi);
    e.m_Omega = omega;
    // The centre moves with the body; its own angles do not turn its lever.
    e.m_Vel = vehicle * omega.Cross(e.m_InitPos) + vel;
    Tensa::Vector3d p = e.m_InitPos;
    const int32_t wheel = e.m_nWheelIndex;
    // Body ellipsoids carry index 1000 and skip this. The range test also keeps an index read from
    // a file from reaching past the arrays. Positive travel lowers the disc.
    if (wheel >= 0 && wheel < kMaxWheels) {
        const Tensa::Vector3d& d = wheels.offset[wheel];
        p += Tensa::Vector3d(d.x, d.y, d.z - wheels.state[wheel].travel);
    }
    e.m_Pos = vehicle * p + pos;
}

} // namespace

CRolloverDetector::CRolloverDetector(const CRolloverDetector& o)
{
    *this = o;
}

CRolloverDetector& CRolloverDetector::operator=(const CRolloverDetector& o)
{
    // Without this test, clearing the own list further down would empty the source too.
    if (this == &o) return *this;
    m_dRefDeflection = o.m_dRefDeflection;
    m_dHysteresis = o.m_dHysteresis;
    m_dFriction = o.m_dFriction;
    std::copy(std::begin(o.m_dStoredValues), std::end(o.m_dStoredValues), m_dStoredValues);
    m_nBodyContact = o.m_nBodyContact;
    m_nCarIndex = o.m_nCarIndex;
    m_bLoaded = o.m_bLoaded;
    m_Contacts = o.m_Contacts;
    m_Ellipsoids.clear();
    for (const auto& e : o.m_Ellipsoids) m_Ellipsoids.push_back(std::make_unique<CROEllipsoid>(*e));
    return *this;
}

CRolloverDetector::~CRolloverDetector()
{
    DeleteEllipsoids();
}

double CRolloverDetector::ReferenceStiffness() const
{
    const double mass = m_pCar ? m_pCar->m_dMass : 0.0;
    // For 1500 kg and 0.05 m this gives 1500 * 9.81 / 0.05 = 294300 N/m; without an owner the
    // stiffness is zero.
    return mass * kGravity / std::max(m_dRefDeflection, kMinDeflection);
}

void CRolloverDetector::AddEllipsoid(const CROEllipsoid& e)
{
    auto copy = std::make_unique<CROEllipsoid>();
    copy->CopyFrom(e);
    // CopyFrom leaves the wheel index alone, so it is carried over here; the previous deflection
    // stays at zero, as for a new ellipsoid.
    copy->m_nWheelIndex = e.m_nWheelIndex;
    m_Ellipsoids.push_back(std::move(copy));
}

void CRolloverDetector::DeleteEllipsoids()
{
    m_Ellipsoids.clear();
}

void CRolloverDetector::AddBox(double a, double b, double c, double x, double z, double k)
{
    auto e = std::make_unique<CROEllipsoid>();
    // Exponent 6 squares the shape off towards a box, with a, b and c as half its length, width
    // and height.
    e->SetShape(a, b, c, 6);
    e->m_InitPos = Tensa::Vector3d(x, 0, z);
    e->m_dStiffness = k;
    e->m_dHysteresis = m_dHysteresis;
    e->m_dFrictionGround = m_dFriction;
    e->m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
    m_Ellipsoids.push_back(std::move(e));
}

void CRolloverDetector::CreateEllipsoids()
{
    if (m_bLoaded || !m_pCar) return;
    DeleteEllipsoids();
    const CCar& car = *m_pCar;
    const double L = car.m_dLength, W = car.m_dWidth, H = car.m_dHeight;
    const double h = car.m_dCogHeight;
    // The vehicle's front end in vehicle axes; the boxes below are set back from it.
    const double xf = car.m_dWheelX[0] + car.m_dFrontOverhang;
    const double k0 = ReferenceStiffness();
    const VehShapeParams& s = car.GetVehicleShape();
    const double distB = s.dist[1], distC = s.dist[2], distD = s.dist[3], distF = s.dist[5], distG = s.dist[6];
    const double height4 = s.height[3], height8 = s.height[7];

    switch (car.m_nType) {
    case kCar: {
        // Two boxes, each half the length, fill the body between height8 and height4. With L 4.4,
        // height8 0.2, height4 0.9 and h 0.5, a is 1.1, c 0.35 and z 0.05, the centres lying 1.1
        // and 3.3 behind the front.
        const double a = L / 4, b = W / 2, c = (height4 - height8) / 2, z = height8 + c - h;
        AddBox(a, b, c, xf - a, z, k0);
        AddBox(a, b, c, xf - 3 * a, z, k0);
        // The cabin takes what the front and rear distances leave of the length. With L 4.4, d1
        // 1.4 and d2 0.6, ca is 0.6 and the two boxes span 1.4 to 2.6 and 2.6 to 3.8 behind the
        // front.
        const double d1 = distB + distC + distD, d2 = distF + distG;
        const double ca = (L - d1 - d2) / 4, cb = W / 2 - 0.1, cc = (H - height4) / 2, cz = H - cc - h;
        AddBox(ca, cb, cc, xf - d1 - ca, cz, k0 / 4);
        AddBox(ca, cb, cc, xf - d1 - 3 * ca, cz, k0 / 4);
        break;
    }
    case kTruck: {
        // The cab's height takes the clamped unit, its set-back the plain one.
        const double u = std::min(L / 137, 4.0 / 73);
        const double la = 0.35 * L, lc = (H - height8) / 2;
        AddBox(la, W / 2, lc, xf - L + la, H - lc - h, k0);
        const double ca = 0.15 * L, cc = (60 * u - height8) / 2;
        AddBox(ca, W / 2, cc, xf - ca - L / 137, 60 * u - cc - h, k0);
        break;
    }
    case kWall:
    case kMotorcycle:
    case kPedestrian: {
        const double a = L / 4, c = (H - height8) / 2;
        AddBox(a, W / 2, c, xf - a, H - c - h, k0);
        AddBox(a, W / 2, c, xf - 3 * a, H - c - h, k0);
        break;
    }
    case kTree: {
        // The lower box runs from 0.3 m above the ground to half the height, the upper one from
        // there to the top.
        const double lc = (H / 2 - 0.3) / 2;
        AddBox(L / 2, W / 2, lc, xf - L / 2, H / 2 - lc - h, k0);
        AddBox(L / 2, W / 2, H / 4, xf - L / 2, H - H / 4 - h, k0);
        break;
    }
    case kTrailer:
    case kTurntableTrailer:
    case kSemitrailer:
    case kTrailerLoad: {
        const double a = L / 4, c = std::max((H - height8) / 2, 0.1);
        AddBox(a, W / 2, c, xf - a, H - c - h, k0);
        AddBox(a, W / 2, c, xf - 3 * a, H - c - h, k0);
        break;
    }
    default: break;
    }
    CreateWheelEllipsoids();
}

// Appends to the present set without clearing it, so a second call on the same set would double
// the discs.
void CRolloverDetector::CreateWheelEllipsoids()
{
    if (!m_pCar) return;
    const CCar& car = *m_pCar;
    if (car.m_nType == kWall || car.m_nType == kTree || car.m_nType == kPedestrian) return;
    const bool motorcycle = car.m_nType == kMotorcycle;
    const double k0 = ReferenceStiffness();
    for (int i = 0; i < car.WheelCount(); ++i) {
        if (motorcycle && (i == 1 || i == 3)) continue;
        const double r = car.m_dTireRadius[i / 2];
        // Written as a negated comparison, the test also drops a radius that is not a number.
        if (!(r >= kMinTyreRadius)) continue;
        auto e = std::make_unique<CROEllipsoid>();
        // A 0.3 m tyre gives a disc of 0.27 m radius, which without wheel travel ends 0.03 m above
        // the plane the tyre stands on.
        e->SetShape(0.9 * r, 0.1, 0.9 * r, 2);
        e->m_InitPos = Tensa::Vector3d(car.m_dWheelX[i], motorcycle ? 0.0 : car.m_dWheelY[i], r - car.m_dCogHeight);
        e->m_dStiffness = k0 / 2;
        e->m_dHysteresis = m_dHysteresis;
        e->m_dFrictionGround = 0.8;
        e->m_nWheelIndex = i;
        m_Ellipsoids.push_back(std::move(e));
    }
}

int CRolloverDetector::LoadDefinition(const std::wstring& path)
{
    CMBSystem read;
    if (!read.ReadDefinitionFile(path, 0, nullptr)) {
        m_bLoaded = 0;
        return 0;
    }
    m_bLoaded = 1;
    DeleteEllipsoids();
    const double h = m_pCar ? m_pCar->m_dCogHeight : 0.0;
    for (size_t i = 0; i < read.BodyCount(); ++i) {
        const CMultiBodyElement& body = read.Body(i);
        auto e = std::make_unique<CROEllipsoid>();
        e->SetShape(body.m_dA, body.m_dB, body.m_dC, body.m_dN);
        // Subtracting h moves the heights from a ground-based origin to the centre of gravity;
        // without an owner they stay as read.
        e->m_InitPos = body.m_InitPos - Tensa::Vector3d(0, 0, h);
        e->m_InitQuat = body.m_InitQuat;
        e->m_InitPhi = body.m_InitPhi;
        e->m_dStiffness = body.m_dStiffness;
        e->m_dHysteresis = body.m_dHysteresis;
        e->m_dFrictionGround = body.m_dFrictionGround;
        e->m_Colour1 = body.m_Colour1;
        e->m_Colour2 = body.m_Colour2;
        e->m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
        m_Ellipsoids.push_back(std::move(e));
    }
    CreateWheelEllipsoids();
    return 1;
}

void CRolloverDetector::UpdateEllipsoids(const CCar* car)
{
    if (!car) return;
    const DynParams& d = car->GetDynParams();
    const Tensa::Matrix3d& vehicle = d.GetLocalToWorldTransform().matrix;
    const WheelPlacement wheels{car->m_Sim.wheelOffset, car->m_WheelState};
    for (const auto& e : m_Ellipsoids) Place(*e, vehicle, d.GetPhi(), d.GetPos(), d.GetVel(), d.GetAVel(), wheels);
}

void CRolloverDetector::UpdateEllipsoidsFromState(const CDataSet& set)
{
    static_assert(kDataSetWheels >= kMaxWheels);
    Tensa::Matrix3d vehicle;
    vehicle.RotZYX(set.phi.x, set.phi.y, set.phi.z);
    const WheelPlacement wheels{set.wheelOffset, set.wheelState};
    for (const auto& e : m_Ellipsoids) Place(*e, vehicle, set.phi, set.pos, set.vel, set.avel, wheels);
}

int CRolloverDetector::Write(Zeichna::CBinOutputFile& file) const
{
    file.BWrite(m_bLoaded);
    // A set the vehicle's body gives is made again after the open.
    if (!m_bLoaded) return 1;
    file.lWrite(static_cast<int32_t>(m_Ellipsoids.size()));
    for (const auto& p : m_Ellipsoids) {
        const CROEllipsoid& e = *p;
        // Read takes the fields in exactly this order; a change here must be matched there and in
        // the stored sizes.
        for (const double v : {e.m_dA, e.m_dB, e.m_dC, e.m_dN, e.m_InitPos.x, e.m_InitPos.y, e.m_InitPos.z,
                               e.m_dStiffness, e.m_dHysteresis, e.m_dFrictionGround})
            file.dWrite(v);
        file.lWrite(e.m_nWheelIndex);
        file.WriteColor(e.m_Colour1);
        file.WriteColor(e.m_Colour2);
        for (const double v : {e.m_InitPhi.x, e.m_InitPhi.y, e.m_InitPhi.z}) file.dWrite(v);
    }
    return 1;
}

int CRolloverDetector::Read(RecordSource& in)
{
    if (in.Remaining() < 1) return 0;
    if (in.Byte() == 0) {
        // Without the flag the present set stays.
        m_bLoaded = 0;
        return 1;
    }
    if (in.Remaining() < 4) return 0;
    const int32_t count = in.Int();
    const bool looks = in.Version() >= 1;
    const uint64_t size = kStoredSize + (looks ? kStoredLooksSize : 0);
    // A count is refused before anything is reserved when the bytes left cannot hold it; with 1000
    // bytes left and 114 per ellipsoid, at most 8 pass.
    if (count < 0 || static_cast<uint64_t>(count) > in.Remaining() / size) return 0;
    std::vector<std::unique_ptr<CROEllipsoid>> set;
    set.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto e = std::make_unique<CROEllipsoid>();
        // Separate declarators are read from left to right; as arguments of SetShape the calls
        // would have no fixed order.
        const double a = in.Real(), b = in.Real(), c = in.Real(), n = in.Real();
        e->SetShape(a, b, c, n);
        e->m_InitPos.x = in.Real();
        e->m_InitPos.y = in.Real();
        e->m_InitPos.z = in.Real();
        e->m_dStiffness = in.Real();
        e->m_dHysteresis = in.Real();
        e->m_dFrictionGround = in.Real();
        e->m_nWheelIndex = in.Int();
        if (looks) {
            e->m_Colour1 = in.Color();
            e->m_Colour2 = in.Color();
            e->m_InitPhi.x = in.Real();
            e->m_InitPhi.y = in.Real();
            e->m_InitPhi.z = in.Real();
        }
        set.push_back(std::move(e));
    }
    m_bLoaded = 1;
    m_Ellipsoids = std::move(set);
    return 1;
}
