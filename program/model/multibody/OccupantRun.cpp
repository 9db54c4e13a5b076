#include "program/model/multibody/OccupantRun.h"

#include "program/core/MessageBoxes.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/SimHelpers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kStrOccupantDone = 357;
// The longest step of the calculation [s]: the seat springs are stiff.
constexpr double kMaxOccupantStep = 0.0005;

// Puts back what the calculation changed on the system, however it ends.
class SeatedPoseScope {
public:
    SeatedPoseScope(CMBSystem& s, OccupantRunDisplay& display) : m_s(s), m_display(display), m_wasActive(s.IsActive())
    {
        m_s.SaveInitialStates(m_states);
    }
    ~SeatedPoseScope()
    {
        m_display.SetProgress(100);
        m_s.m_nOccupantCar = -1;
        m_s.RestoreInitialStates(m_states);
        m_s.AssembleJoints(true);
        m_s.SetActive(m_wasActive);
    }
    SeatedPoseScope(const SeatedPoseScope&) = delete;
    SeatedPoseScope& operator=(const SeatedPoseScope&) = delete;

private:
    CMBSystem& m_s;
    OccupantRunDisplay& m_display;
    std::vector<MBInitialState> m_states;
    bool m_wasActive;
};

// Moves the model from its reference point P to the seat of the vehicle,
// turned with the vehicle.
Tensa::AffineTransformation3d SeatTransform(const CMBSystem& s, const CCar& car)
{
    Tensa::Vector3d p;
    s.GetSeatReferencePoint(p);
    const Tensa::Vector3d& phi = car.GetDynParams().GetPhi();
    Tensa::AffineTransformation3d carToWorld;
    car.GetCarToWorldTransform(carToWorld);
    // The seat offset x runs backwards from the front end of the body.
    const Tensa::Vector3d seat(car.m_dFrontOverhang + car.m_dWheelX[0] - s.m_SeatOffset[0], s.m_SeatOffset[1],
                               s.m_SeatOffset[2]);
    Tensa::AffineTransformation3d t;
    t.SetTranslation(-p);
    t.RotateX(phi.x);
    t.RotateY(phi.y);
    t.RotateZ(phi.z);
    t.Translate(carToWorld.Transform(seat));
    return t;
}

} // namespace

double OccupantStepWidth(double runStep)
{
    if (!(runStep > 0)) return kMaxOccupantStep;
    return std::min(runStep, kMaxOccupantStep);
}

OccupantRunResult RunOccupantCalculation(CMBSystem& s, int vehicle, bool adjustBeltPoints, OccupantRunDisplay& display)
{
    // A combo without vehicles gives -1; nothing may index the table with it.
    if (vehicle < 0 || vehicle >= g_nCars || vehicle >= kMaxCars) return OccupantRunResult::kNoVehicle;
    CCar& car = g_Cars[vehicle];
    const double t0 = s.m_dOccupantStartTime;
    const double t1 = s.m_dOccupantEndTime;
    if (!car.ReadCarDataForTime(t0, car.GetFirstPos())) return OccupantRunResult::kNoStartState;

    OccupantRunResult result = OccupantRunResult::kFinished;
    {
        const SeatedPoseScope restore(s, display);
        s.SetActive(true);
        s.SetSpringDamperVehicle(vehicle);
        display.SetProgress(0);
        UpdateAllNormalCars();

        s.TransformBodies(SeatTransform(s, car));
        s.AssembleJoints(true);
        s.InitSimulation(t0);
        const Tensa::Vector3d v = car.GetDynParams().GetVel();
        s.SetSubsystemVelocity(-1, v);
        s.AttachSeatSprings(adjustBeltPoints);
        s.InitSimulation(t0);
        s.BuildODEWorld();
        s.m_nOccupantCar = vehicle;

        const double dt = OccupantStepWidth(g_dCurTimeStep);
        const double span = t1 - t0 > 0.001 ? t1 - t0 : 0.001;
        // t from the step count: a sum of steps would drift past the end time.
        for (int64_t k = 0;; ++k) {
            const double t = t0 + static_cast<double>(k) * dt;
            if (t > t1 + dt * 1e-6) break;
            for (int i = 0; i < g_nCars && i < kMaxCars; ++i)
                if (i != vehicle) g_Cars[i].ReadCarDataForTime(t);
            // Times the vehicle has no state for are passed over.
            if (!car.ReadCarDataForTime(t)) continue;
            s.Step(dt, false);
            if (k % 2 == 0) {
                display.SetProgress(static_cast<int>(100.0 * (t - t0) / span));
                s.StoreTimeStep();
            }
            if (k % 10 == 0) {
                display.ShowTime(t);
                if (CheckUserAbort()) {
                    result = OccupantRunResult::kAborted;
                    break;
                }
            }
        }
    }
    InfoBox(nullptr, kStrOccupantDone);
    return result;
}
