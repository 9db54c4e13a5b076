/*
 * Turns a vehicle's entered start data into masses, wheel positions and motion, sets it on the
 * ground and takes it through simulated time in both directions. UserToModel and ModelToUser carry
 * values between m_AxleData and m_DynParams. During a step, DiffParams adds wheel forces and
 * contacts to the accelerations held in m_DynParams, and Integrate turns that state into new
 * motion, path and local time. GoForwModel and GoBackModel either read stored data sets or
 * calculate, with the time of the initial set as the border between the two. A train is handled
 * from the vehicle in front, whose methods walk down the chain of towed trailers.
 */
#include "program/model/collision/CollDetector.h"
#include "program/core/AxleLoads.h"
#include "program/core/ProgramState.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/SimHelpers.h"
#include "program/model/vehicle/SpecialContactLaws.h"
#include "zeichna/document/GeometryHelpers.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kGravity = 9.81;
// Bounds the walks along a train, so that links forming a ring cannot hold the program in an
// endless loop.
constexpr int kMaxChain = kMaxCars;

// Half m v² plus the rotation about the three body axes; the angular velocity is therefore needed
// in the vehicle frame, where m_dInertia applies. 1000 kg at 10 m/s without rotation give 50000 J.
double KineticEnergy(const CCar& car, double mass)
{
    const Tensa::Vector3d& v = car.GetDynParams().GetVel();
    const Tensa::Vector3d& w = car.GetDynParams().GetAVel();
    return 0.5 * (mass * v.SquaredLength() + car.m_dInertia[0] * w.x * w.x + car.m_dInertia[1] * w.y * w.y +
                  car.m_dInertia[2] * w.z * w.z);
}

// The next trailer down the chain, when it may be followed.
CCar* TowedTrailer(const CCar& car)
{
    return LinkedCar(&car, car.m_nTowedTrailer);
}

// Runs f on every trailer down the chain of car, at most once around the table.
template <class F>
void ForEachTowedTrailer(CCar& car, F f)
{
    // The return to car ends a ring that includes it; a ring further down the chain is ended only
    // by the step limit. f is not run on car itself.
    CCar* at = &car;
    for (int step = 0; step < kMaxChain; ++step) {
        at = TowedTrailer(*at);
        if (!at || at == &car) return;
        f(*at);
    }
}

} // namespace

// The order matters: the masses feed the centre of gravity, this feeds the wheel positions, and
// these feed the static axle loads. The energy comes last because it needs mass, inertia, position
// and velocity.
void CCar::UserToModel()
{
    CarAxleData& ax = m_AxleData;
    // The clamped count is written back, since the loops below index fixed arrays with it.
    ax.axles = std::clamp(ax.axles, 0, kMaxAxles);
    m_nWheels = static_cast<uint8_t>(2 * ax.axles);

    double itemsMass = 0.0;
    for (const CLoadObject& item : ax.loads) itemsMass += item.mass;
    m_dLoadMass = ax.occFront + ax.occRear + ax.roofCargo + ax.trunkCargo + itemsMass;
    m_dMass = ax.emptyMass + m_dLoadMass;
    const double mass = m_dMass;

    // An entered height of zero stays zero, whatever the load. Otherwise roof cargo counts at 0.3
    // above the vehicle's height and the remaining mass at the entered height: 1600 kg with 100 kg
    // on the roof, height 1.5 and entered 0.5 give (1500 * 0.5 + 1.8 * 100) / 1600 = 0.58.
    double h = 0.0;
    if (ax.cogHeight != 0.0)
        h = mass != 0.0 ? ((mass - ax.roofCargo) * ax.cogHeight + (m_dHeight + 0.3) * ax.roofCargo) / mass
                        : ax.cogHeight;
    ax.loadedCogHeight = h;
    m_dCogHeight = h;

    const double wheelbase = ax.axleDist[0];
    // Keeps the division for the load items defined when no wheelbase is entered.
    const double base = std::max(wheelbase, 0.01);
    // Positions are percentages of the wheelbase measured back from the front axle, so 110 for the
    // trunk lies behind the second axle. 1500 kg at 45 with 75 kg in front give (67500 + 2625) /
    // 1575 = 44.5.
    double moment =
        ax.emptyMass * ax.cogPos + ax.occFront * 35 + ax.occRear * 70 + ax.roofCargo * 50 + ax.trunkCargo * 110;
    // An item's x is a length behind the front axle and is converted to the same percentage.
    for (const CLoadObject& item : ax.loads) moment += item.mass * (item.x / base * 100);
    ax.loadedCogPos = mass != 0.0 ? moment / mass : ax.cogPos;

    // Even wheel indices are on the left (positive y), odd ones on the right; wheels 2a and 2a + 1
    // belong to axle a.
    for (int a = 0; a < kMaxAxles; ++a) {
        m_dWheelY[2 * a] = 0.5 * ax.track[a];
        m_dWheelY[2 * a + 1] = -0.5 * ax.track[a];
    }

    // The origin of the vehicle frame is the loaded centre of gravity. With a wheelbase of 2.5 and
    // 40 percent, the first axle is at +1.0 and the second at -1.5.
    const double c = ax.loadedCogPos / 100.0;
    auto setAxleX = [this](int a, double x) { m_dWheelX[2 * a] = m_dWheelX[2 * a + 1] = x; };
    if (m_nWheels == 2) {
        setAxleX(0, wheelbase * c);
    } else {
        setAxleX(0, wheelbase * c);
        setAxleX(1, -(1 - c) * wheelbase);
        // Further axles follow behind the one before them; axleDist[k - 1] is the gap between
        // axles k - 1 and k.
        for (int k = 2; k < kMaxAxles && m_nWheels >= 2 * k + 2; ++k)
            setAxleX(k, m_dWheelX[2 * (k - 1)] - ax.axleDist[k - 1]);
    }

    // A first inertia of zero means none was entered. The estimate goes into m_AxleData, so later
    // calls find a value there and keep it even if mass or size has changed since.
    if (ax.inertia[0] == 0.0)
        EstimateInertia(m_nType, ax.emptyMass, wheelbase, m_dLength, m_dWidth, &ax.inertia[0], &ax.inertia[1],
                        &ax.inertia[2]);
    // The inertias describe the empty vehicle and grow with the share of the load: 300 kg of 1800
    // kg give a factor of 1.17.
    const double loadFactor = 1.0 + (mass != 0.0 ? m_dLoadMass / mass : 0.0);
    for (int k = 0; k < 3; ++k) m_dInertia[k] = ax.inertia[k] * loadFactor;

    m_DynParams.SetPos(ax.startPos);
    m_DynParams.SetVel(ax.startVel);
    m_DynParams.SetPhiExactly(ax.startPhi);
    m_DynParams.SetAVel(ax.startAVel);

    // What the trailer puts on the coupling enters the axle loads of this vehicle.
    double force = 0.0, lever = 0.0;
    if (CCar* trailer = TowedTrailer(*this)) trailer->GetSupportForces(force, lever, 1);

    // Only a vehicle that is not towed sets its static loads here. An axle's load is halved
    // between its two wheels.
    if (!LinkedCar(this, m_nTowingVehicle)) {
        double x[kAxleLoadSlots] = {};
        double loads[kAxleLoadSlots] = {};
        for (int a = 0; a < ax.axles; ++a) x[a] = m_dWheelX[2 * a];
        CalcAxleLoads(ax.axles, mass * kGravity, x, force, lever, loads, 0);
        for (int a = 0; a < ax.axles; ++a) m_dStaticLoad[2 * a] = m_dStaticLoad[2 * a + 1] = loads[a] / 2;
    }

    NewFz(1000000.0);

    // The first wheel stands for all: a zero there means no values have been set yet, and the
    // defaults are calculated.
    if (m_WheelData[0].stiffness == 0.0) UpdateCarElasti(0.15);
    if (m_WheelData[0].damping == 0.0) UpdateCarDaempf(0.75);

    // The energy balance starts here, with nothing dissipated and the start state as reference.
    m_dDissEnergy = 0.0;
    m_dCurEnergy = m_dInitEnergy = GetCurrentEnergy();
}

// Takes back only pose and motion; masses, dimensions and inertias in m_AxleData are not touched.
void CCar::ModelToUser()
{
    m_AxleData.startPos = m_DynParams.GetPos();
    m_AxleData.startVel = m_DynParams.GetVel();
    m_AxleData.startPhi = m_DynParams.GetPhi();
    m_AxleData.startAVel = m_DynParams.GetAVel();
}

// The way back replaces the start values by what m_DynParams holds after taking them, so both
// sides agree.
void CCar::ApplyUserValues()
{
    UserToModel();
    ModelToUser();
}

// DiffParams adds to the accelerations instead of setting them, so leftovers of an earlier run
// would act as extra forces.
void CCar::ResetSimParams()
{
    m_DynParams.SetAcc(Tensa::Vector3d());
    m_DynParams.SetAAcc(Tensa::Vector3d());
    m_ContactMesh.ClearContacts();
    m_ContactMesh.ClearShownContacts();
    m_Rollover.ClearContactForces();
}

// Expects m_GroundPoint and m_Sim.level to be set for the start, as both are copied as starting
// values.
void CCar::InitStartPosNewSim()
{
    for (int i = 0; i < WheelCount(); ++i) {
        m_dEspLevel[i] = m_Sim.level[i];
        m_dSoilSinkage[i] = 0.0;
        m_SoilEntry[i] = m_GroundPoint[i];
        m_dAbsHeldForce[i] = 0.0;
    }
    m_dMinSpeed = 0.0;
    m_dMaxSpeed = 500.0;
    // Lies before any local time of a run, whether it goes forward or backward.
    m_dEspLastTime = -1e30;
    m_dAbsTimer = 0.0;
    m_dLastSteer = m_dInitSteer;
    // Each run starts from its own guide memory and may note a coupling fault once.
    ResetWheelGuideMemory(CarTableIndex(this));
    ResetCouplingNote();
}

// The checks run from cheapest to real work: kept results need nothing, times before the initial
// set are read from stored data, a coupled trailer is left to its towing vehicle, and only then is
// a step calculated.
void CCar::GoForwModel(double dt, int n)
{
    if (g_bKeepForwardResults) return;
    if (!m_pInitialSet || m_dLocalTime < m_pInitialSet->time) {
        ReadCarDataForTime(m_dTimeOffset + m_dLocalTime + dt);
        return;
    }
    const bool coupled = LinkedCar(this, m_nTowingVehicle) != nullptr;
    // Applies to the dynamic model only; under the kinematic model a coupled trailer passes on and
    // calls modelkin itself.
    if (coupled && g_nSimModel == 0 && !m_bDecoupled) return;

    // A vehicle at rest is no longer calculated, but its clock and those of its coupled trailers
    // run on by n * dt, so that they keep pace with vehicles still moving.
    if (SimStopCriterion(1)) {
        m_dLocalTime += n * dt;
        // A trailer that broke away keeps its own clock.
        CCar* at = this;
        for (int step = 0; step < kMaxChain; ++step) {
            at = TowedTrailer(*at);
            if (!at || at == this || at->m_bDecoupled) break;
            at->m_dLocalTime += n * dt;
        }
        return;
    }
    const int result = g_nSimModel == 0 ? model(dt, n) : modelkin(dt, n);
    // Result 4 ends the calculation for the whole train, not just for this vehicle.
    if (result == 4) {
        Deactivate();
        ForEachTowedTrailer(*this, [](CCar& t) { t.Deactivate(); });
    }
}

// dir gives the sense of time and dt may have either sign, so path and clock use absolute amounts.
// At 20 m/s and dt 0.001 the path changes by 0.02, downwards when dir is -1.
void CCar::Integrate(double dt, double dir)
{
    m_DynParams.Integrate(dt, false);
    const double way = std::fabs(dt * m_DynParams.GetVel().Length());
    if (dir != -1.0)
        m_dLocalWay += way;
    else
        m_dLocalWay -= way;
    m_dLocalTime += std::fabs(dt) * dir;
}

// Sums forces in world axes and moments about the centre of gravity, then adds the resulting
// accelerations to m_DynParams. The linear acceleration is in world axes, the angular one in the
// vehicle frame.
void CCar::DiffParams()
{
    const Tensa::Matrix3d& rot = m_DynParams.GetLocalToWorldTransform().matrix;
    const Tensa::Vector3d& pos = m_DynParams.GetPos();
    Tensa::Vector3d forceSum, momentSum;
    for (int i = 0; i < WheelCount(); ++i) {
        const Tensa::Vector3d& n = m_GroundNormal[i];
        const double delta = m_Sim.steer[i];
        // The steered wheel's sideways axis crossed with the ground normal gives its rolling
        // direction within the ground plane, even when the body is tilted. On level ground without
        // steering, along is the vehicle's x axis and side its y axis.
        const Tensa::Vector3d lateral = rot * Tensa::Vector3d(-std::sin(delta), std::cos(delta), 0.0);
        Tensa::Vector3d along = lateral.Cross(n);
        along.Normalize();
        Tensa::Vector3d side = n.Cross(along);
        side.Normalize();
        const CarWheelState& w = m_WheelState[i];
        const Tensa::Vector3d f = along * w.fx + side * w.fy + n * w.fz;
        forceSum += f;
        momentSum += (m_GroundPoint[i] - pos).Cross(f);
    }
    if (m_dMass != 0.0) m_DynParams.GetAcc() += forceSum / m_dMass;
    // m_dInertia belongs to the body axes, so the moment is turned into the vehicle frame before
    // the division. An axis with zero inertia gets no angular acceleration from the wheels.
    const Tensa::Vector3d localMoment = m_DynParams.GetWorldToLocalTransform().matrix * momentSum;
    Tensa::Vector3d& aacc = m_DynParams.GetAAcc();
    for (int k = 0; k < 3; ++k)
        if (m_dInertia[k] != 0.0) aacc[k] += localMoment[k] / m_dInertia[k];
    WindResistance();
    if (LinkedCar(this, m_nTowedTrailer) || LinkedCar(this, m_nTowingVehicle)) CalcHitchMoment();
    if (g_pMBSystem) g_pMBSystem->ApplyContactForcesToCar(*this);
    // The ellipsoids must follow the current pose before contacts are looked for.
    m_Rollover.UpdateEllipsoids(this);
    m_Rollover.DetectGroundContact();
    // Ellipsoid contacts take precedence; the mesh is used only when they are switched off.
    if (g_bRolloverContact)
        RolloverContacts();
    else if (g_bMeshContact)
        MeshContact();
    // Comes after the detection of ground and vehicle contacts, so that their forces are included.
    Tensa::Vector3d& acc = m_DynParams.GetAcc();
    m_Rollover.ApplyContactForces(&acc.x, &acc.y, &acc.z, &aacc.x, &aacc.y, &aacc.z);
}

void CCar::RolloverContacts()
{
    // Detection reads both partners, so the others' ellipsoids must match their current pose too.
    for (int i = 0; i < g_nCars; ++i) g_Cars[i].m_Rollover.UpdateEllipsoids(&g_Cars[i]);
    // Only a vehicle of the table meets others; each pair once, from its lower index.
    const int self = CarTableIndex(this);
    if (self < 0 || self >= g_nCars) return;
    // With three vehicles, index 0 tests 1 and 2, index 1 tests 2, and index 2 tests none.
    // Vehicles of one train are skipped unless g_bRurovDetectTrailer is set.
    for (int j = self + 1; j < g_nCars; ++j)
        if (g_bRurovDetectTrailer || !IsSameVehicleTrain(self, j)) m_Rollover.DetectCarContacts(&g_Cars[j].m_Rollover);
}

void CCar::MeshContact()
{
    CarContactMesh& mesh = m_ContactMesh;
    mesh.SetPoseFromCar(*this);
    mesh.UpdateGroundContacts();
    // Hands a vehicle's collected contacts to its accelerations and empties the list at once;
    // contacts left there would be counted again at the next call.
    const auto addInto = [](CCar& car) {
        Tensa::Vector3d& a = car.m_DynParams.GetAcc();
        Tensa::Vector3d& aa = car.m_DynParams.GetAAcc();
        car.m_ContactMesh.AddContactAccelerations(&a.x, &a.y, &a.z, &aa.x, &aa.y, &aa.z);
        car.m_ContactMesh.ClearContacts();
    };
    // Only a vehicle of the table meets others.
    const bool inTable =
        std::less_equal<const CCar*>()(g_Cars, this) && std::less<const CCar*>()(this, g_Cars + kCarTableSize);
    // The pointer difference is defined only inside the array, hence the test before it. std::less
    // also orders unrelated pointers, which a plain comparison does not guarantee.
    const int self = inTable ? static_cast<int>(this - g_Cars) : -1;
    const auto touch = [&](int j) {
        CCar& other = g_Cars[j];
        // Cheap rejection before the mesh test: with radii 2.5 and 3.0, centres 5.5 or more apart
        // cannot touch in plan.
        const double reach = GetEnclosingRadius() + other.GetEnclosingRadius();
        if ((other.m_DynParams.GetPos() - m_DynParams.GetPos()).Length() >= reach) return;
        other.m_ContactMesh.SetPoseFromCar(other);
        mesh.ContactWithMesh(other.m_ContactMesh, 1.0);
        addInto(other);
    };
    // Either direction meets a pair once: of three vehicles, even steps test 0-1, 0-2 and 1-2, the
    // others 1-0, 2-1 and 2-0. Only the order and the vehicle leading the test change.
    if (self >= 0 && self < g_nCars) {
        if (g_bContactEvenStep)
            for (int j = self + 1; j < g_nCars; ++j) touch(j);
        else
            for (int j = self - 1; j >= 0; --j) touch(j);
    }
    addInto(*this);
}

void CCar::PositionOntoSlopePolygon(int toUser)
{
    // A towed vehicle is set down by the vehicle that tows it.
    if (LinkedCar(this, m_nTowingVehicle)) return;
    PlaceOnGround(toUser);
    ForEachTowedTrailer(*this, [toUser](CCar& trailer) { trailer.PlaceOnGround(toUser); });
}

// Keeps x, y and heading, and derives height, roll and pitch from the ground under the first four
// wheels. Previous roll and pitch do not enter, since the wheel positions are turned by the
// heading alone.
void CCar::PlaceOnGround(int toUser)
{
    using V3 = Tensa::Vector3d;
    // Level ground at height zero is filled in first and remains the answer when there is no road
    // list.
    const auto ground = [](const V3& at, V3& point, V3& normal) {
        point = V3(at.x, at.y, 0.0);
        normal = V3(0.0, 0.0, 1.0);
        if (g_pRoadList) g_pRoadList->GetGroundHeight(at, &point, &normal);
    };
    const V3 pos = m_DynParams.GetPos();
    const double heading = m_DynParams.GetPhi().z;
    Tensa::Matrix3d turn;
    turn.RotZ(heading);

    V3 centre, n;
    ground(pos, centre, n);
    double height = centre.z;
    // With fewer than four wheels, height and normal come from the single point below the centre.
    if (WheelCount() > 3) {
        V3 p[4];
        for (int i = 0; i < 4; ++i) {
            V3 local(m_dWheelX[i] + m_Sim.wheelOffset[i].x, m_dWheelY[i] + m_Sim.wheelOffset[i].y, 0.0);
            // The turntable axle turns with its drawbar.
            if (m_nType == 6 && i < 2)
                local = V3(m_dWheelX[i] - m_dWheelY[i] * std::sin(m_Sim.steer[i]),
                           m_dWheelY[i] * std::cos(m_Sim.steer[i]), 0.0);
            V3 normal;
            ground(pos + turn * local, p[i], normal);
        }
        const double* x = m_dWheelX;
        // Runs the line through the ground points of one side's two wheels to x = 0, the centre of
        // gravity. With x 1.0 and -1.5 and heights 0.5 and 0 this gives 0.3. Axles lying at the
        // same x would divide by zero, so the height below the centre is used.
        const double left = x[0] - x[2] > 0.001 ? p[2].z + (p[2].z - p[0].z) * x[2] / (x[0] - x[2]) : centre.z;
        const double right = x[1] - x[3] > 0.001 ? p[3].z + (p[3].z - p[1].z) * x[3] / (x[1] - x[3]) : centre.z;
        height = (left + right) / 2;
        // Four ground points need not lie in one plane, so the upward normals of two triangles are
        // averaged.
        V3 n1 = (p[3] - p[2]).Cross(p[1] - p[3]);
        V3 n2 = (p[0] - p[1]).Cross(p[2] - p[0]);
        n1.Normalize();
        n2.Normalize();
        n = n1 * 0.5 + n2 * 0.5;
        n.Normalize();
    }
    // The position is that of the centre of gravity, not of the ground point.
    m_DynParams.SetPosZ(height + m_dCogHeight);

    const V3 ex(std::cos(heading), std::sin(heading), 0.0);
    const V3 ey(-std::sin(heading), std::cos(heading), 0.0);
    const double halfPi = 1.5707963267948966;
    // Level ground gives atan2(1, 0), a quarter turn, and therefore zero for both angles. A climb
    // of 10 percent ahead gives a pitch of about -0.1, so vz below becomes positive.
    m_DynParams.SetPhiX(std::atan2(n.z, n.Dot(ey)) - halfPi);
    const double pitch = halfPi - std::atan2(n.z, n.Dot(ex));
    m_DynParams.SetPhiY(pitch);

    // The speed stays; the velocity follows the body's pitch.
    const V3& v = m_DynParams.GetVel();
    const double along = MyAtan2(v.y, v.x);
    // The lower limit means that a standing vehicle leaves with 1e-5 and not with zero velocity.
    const double speed = std::max(v.Length(), 1e-5);
    const double vz = -std::sin(pitch) * speed;
    const double horizontal = std::sqrt(std::fabs(speed * speed - vz * vz));
    m_DynParams.SetVel(std::cos(along) * horizontal, std::sin(along) * horizontal, vz);
    if (toUser) ModelToUser();
}

int32_t g_nWheelForceFlags = 0;

namespace {
// The state between the passes of the corrected backward step.
DynParams g_BackwardScratch;
} // namespace

// The linear velocity is not copied; dst keeps its own in both cases.
void CopyDynState(DynParams& dst, const DynParams& src, short withPose)
{
    dst.SetAVel(src.GetAVel());
    if (withPose) {
        dst.SetPos(src.GetPos());
        dst.SetPhi(src.GetPhi());
    }
}

// The angle error is spread over the time span and weighted with 3.5: 10 steps of 0.001 and an
// error of 0.001 rad change the rate by 0.35 rad/s. target may be the same object as cur, because
// only its angular velocity is written.
void CorrectAngularVelocity(const DynParams& ref, const DynParams& cur, DynParams& target, unsigned short n)
{
    const double span = n * g_dCurTimeStep;
    // Without a time span there is no rate to correct by.
    if (!(span > 0)) return;
    target.SetAVel(target.GetAVel() + (cur.GetPhi() - ref.GetPhi()) * (3.5 / span));
}

// Mirrors GoForwModel: kept results are replayed, times after the initial set are read from stored
// data, and only earlier times are calculated. Returns 0 on every path.
int CCar::GoBackModel(double dt, unsigned short n)
{
    if (g_bKeepBackwardResults) {
        g_nWheelForceFlags |= kReplayBackwardResults;
        if (LinkedCar(this, m_nTowingVehicle)) return 0;
        // One call goes back a whole refresh interval: 10 steps of 0.001 from 0.5 lead to 0.49.
        // Without an earlier set to read, the vehicle is deactivated.
        const double t = m_dLocalTime - g_nRefreshSteps * dt;
        if (!m_pCurrentSet || !m_pCurrentSet->prev || !ReadCarDataForTime(t, m_pCurrentSet)) Deactivate();
        return 0;
    }
    if (!m_pInitialSet || m_dLocalTime > m_pInitialSet->time) {
        ReadCarDataForTime(m_dTimeOffset + m_dLocalTime - dt);
        return 0;
    }

    g_dSimDirection = -1.0;
    if (!SimStopCriterion(1)) {
        const auto finish = [this](int result) {
            g_bPhaseBoundary = 1;
            WriteDataSet(-1, true);
            if (result == 4) Deactivate();
        };
        if (g_nSimModel != 0) {
            const int result = modelkin(-dt, 1);
            g_bPhaseBoundary = 1;
            if (result == 4) Deactivate();
        } else if (!(g_nWheelForceFlags & kCorrectedBackwardStep)) {
            // The dynamic model gets a positive dt even here; the backward sense comes from the
            // inverted state and g_dSimDirection. The kinematic model gets a negative dt instead.
            m_DynParams.InvertBoundaryConditions();
            const int result = model(dt, n);
            m_DynParams.InvertBoundaryConditions();
            finish(result);
        } else {
            // A trial run goes back and then forward over the same steps; the orientation by which
            // it misses its start is the error that CorrectAngularVelocity works on.
            const unsigned short steps = static_cast<unsigned short>(g_nRefreshSteps);
            m_DynParams.InvertBoundaryConditions();
            CopyDynState(g_BackwardScratch, m_DynParams, 1);
            const int result = model(dt, steps);
            m_DynParams.InvertBoundaryConditions();
            if (result == 4) {
                finish(result);
            } else {
                g_dSimDirection = 1.0;
                model(dt, steps);
                CorrectAngularVelocity(m_DynParams, g_BackwardScratch, g_BackwardScratch, steps);
                CopyDynState(m_DynParams, g_BackwardScratch, 1);
                g_dSimDirection = -1.0;
                model(dt, steps);
                m_DynParams.InvertBoundaryConditions();
                finish(0);
            }
        }
    }

    // Inactive vehicles count as resting, so one vehicle still moving is enough to keep the others
    // from being deactivated.
    bool allRest = true;
    for (int i = 0; i < g_nCars && allRest; ++i) allRest = g_Cars[i].SimStopCriterion(1) != 0;
    if (allRest)
        for (int i = 0; i < g_nCars; ++i) g_Cars[i].Deactivate();
    return 0;
}

// With the height of the centre of gravity at zero, UserToModel leaves it there, so type 8 starts
// at ground level. Model state and data set 0 are renewed only for those still in their start
// position.
void ResetOccupantCars()
{
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        if (car.m_nType != 8) continue;
        car.m_AxleData.cogHeight = 0;
        car.m_AxleData.startPos.z = 0;
        if (car.CarInStartPos()) {
            car.ApplyUserValues();
            car.WriteDataSet(0, true);
        }
    }
}

int CCar::SimStopCriterion(int withTrain)
{
    if (!IsActive()) return 1;
    int mode = g_bSimStopCriterion;
    // Table control needs at least two rows in one of the tables; otherwise the standstill test
    // decides.
    if (mode == 3 && m_SimTables.m_Steering.size() < 2 && m_SimTables.m_Braking.size() < 2) mode = 0;

    const double t = m_dLocalTime;
    int rest = 0;
    switch (mode) {
    case 0:
        if (g_nSimModel == 1) {
            // The limit is 0.1 km/h. The half second keeps a vehicle starting from standstill from
            // being stopped at once.
            rest = m_DynParams.GetVel().Length() <= 0.1 / Tensa::kMsToKmh && std::fabs(t) > 0.5;
        } else {
            if (m_dMass < 0.001) m_dMass = 0.001;
            // The speed at which the mass alone would hold the entire kinetic energy, so a vehicle
            // spinning on the spot is not at rest: 1000 kg with 1500 about z at 1 rad/s count as
            // 1.22 m/s.
            const double speed = std::sqrt(std::fabs(2 * KineticEnergy(*this, m_dMass) / m_dMass));
            rest = speed <= m_dStopSpeed && std::fabs(t) > 0.5;
        }
        break;
    case 1: rest = std::fabs(t) > g_dMaxSimTime; break;
    case 3:
        rest =
            !CSimTableData::RowsCover(m_SimTables.m_Steering, t) && !CSimTableData::RowsCover(m_SimTables.m_Braking, t);
        break;
    default: rest = 0; break;
    }

    // One moving trailer keeps the train going. Trailers are asked without their own train,
    // because this walk already covers the chain.
    if (rest && withTrain) {
        ForEachTowedTrailer(*this, [&](CCar& trailer) {
            if (rest && !trailer.SimStopCriterion(0)) rest = 0;
        });
    }
    return rest;
}

// The height energy counts from z = 0: 1000 kg standing with the centre of gravity at 0.5 hold
// 4905 J.
double CCar::GetCurrentEnergy() const
{
    return KineticEnergy(*this, m_dMass) + m_dMass * kGravity * m_DynParams.GetPos().z;
}

// Reports 1 when the state has left the current data set by more than small tolerances, or when
// there is no set.
int CCar::StructHasChanged() const
{
    const CDataSet* set = m_pCurrentSet;
    if (!set) return 1;
    const Tensa::Vector3d& pos = m_DynParams.GetPos();
    const Tensa::Vector3d& vel = m_DynParams.GetVel();
    const Tensa::Vector3d& avel = m_DynParams.GetAVel();
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(pos[k] - set->pos[k]) > 0.001) return 1;
        if (std::fabs(vel[k] - set->vel[k]) > 0.15) return 1;
    }
    // Compares rotation matrices and not angles, so angles that differ by a full turn count as
    // equal.
    Tensa::Matrix3d stored;
    stored.RotZYX(set->phi.x, set->phi.y, set->phi.z);
    if (!stored.EpsilonEquals(m_DynParams.GetLocalToWorldTransform().matrix, 0.001)) return 1;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(avel[k] - set->avel[k]) > 0.05) return 1;
    return 0;
}
