#pragma once
// The backward impact calculation: from the motion of two vehicles right after
// their collision, the impact point and the contact plane, the motion before
// it, the impulse and what the analyst reports (restitution, separation speed,
// velocity changes, deformation energy and its split into energy-equivalent
// speeds, stiffness, deceleration, duration, lever arm, impulse direction).
// The calculation's state is that of the backward impact window; this
// controller holds it while the window is built elsewhere.
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>

class CRurovBackwardsDlg {
public:
    enum Model : int32_t { Momentum = 0, MomentumEnergy = 1, AngularMomentum = 2 };
    // The status when no real solution was found.
    static constexpr uint32_t kNoSolution = 1091;

    CRurovBackwardsDlg();

    // Model 0: both pre-impact speeds from linear momentum, the pre-impact
    // courses being the directions of the vehicles' start velocities.
    void SolveMomentumBackward();
    // Model 1: the speed of the vehicle whose course is given from momentum
    // and the energy of the given energy-equivalent speeds; the other's speed
    // and course from momentum.
    void SolveEnergyBackward();
    // Model 2: both pre-impact velocities and the impulse from linear and
    // angular momentum.
    void SolveAngularMomentumBackward();
    // The solver of the current model.
    void Solve();

    // The result as collision record no and as the current impact.
    void StoreResult(int collisionNo);
    // The post-impact motion from the path-backward data of both vehicles.
    void TakeFromPathBackwards();
    // The angle convention of the impulse directions where the setting asks for it.
    void MirrorImpulseAngles();

    // Per vehicle (index 0 and 1); SI units, angles in rad.
    int32_t m_nCar[2] = {-1, -1};
    double m_dV[2] = {};      // pre-impact speed
    double m_dCourse[2] = {}; // pre-impact course (direction of the velocity)
    double m_dYaw[2] = {};
    double m_dYawRate[2] = {};
    double m_dVPost[2] = {};
    double m_dCoursePost[2] = {};
    double m_dYawPost[2] = {};
    double m_dYawRatePost[2] = {};
    double m_dYawRateInd[2] = {}; // induced yaw rate
    int32_t m_bTakeData = 1;      // post-impact motion from the path-backward calculation
    int32_t m_nModel = Momentum;
    double m_dEES[2] = {}; // [m/s]
    int32_t m_bEESGiven[2] = {};
    double m_dLeverArm[2] = {};
    double m_dImpulseDir[2] = {};  // principal impulse direction relative to the vehicle
    double m_dDeformation[2] = {}; // along the impulse line [m]
    double m_dStiffness[2] = {};   // [N/m]
    double m_dDeltaV[2] = {};
    double m_dImpactPointSpeed[2] = {};
    Tensa::Vector3d m_ImpactPointVel[2];
    double m_dDuration[2] = {}; // [s]
    double m_dDecel[2] = {};    // mean deceleration [m/s²]
    double m_dRestitution = 0;
    double m_dSepSpeed = 0;      // normal component [m/s]
    double m_dFrictionRatio = 0; // tangential to normal impulse
    double m_dPlaneAngleXY = 0;
    double m_dPlaneAngleZ = 0;
    double m_dImpactPoint[3] = {};
    double m_dEnergy = 0; // deformation energy [J]
    Tensa::Vector3d m_Vel[2];
    Tensa::Vector3d m_VelPost[2];
    Tensa::Vector3d m_Impulse; // on vehicle 1; vehicle 2 receives its negative [N s]
    // Beside restitution and separation speed the window shows the ratio of the
    // relative speeds after and before the impact, and the relative speed
    // after it in the display unit.
    double m_dSpeedRatio = 0;
    double m_dRelSpeedShown = 0;
    int32_t m_nGivenCourse = 0; // model 1: 0 the course of vehicle 1 is given, 1 that of vehicle 2
    // The status: 0, or kNoSolution with its text.
    uint32_t m_nStatus = 0;
    // Runs once a result is stored as the current impact, so that the value
    // report shows it; the window links it to the values window.
    std::function<void()> m_ResultStored;
    std::wstring m_strStatus;
    // The impulse directions in the mirrored convention (the English
    // language file's); from the language at construction.
    bool m_bMirrorImpulseAngles = false;

private:
    bool Start(bool courseFromYaw);
    void SetStatus(uint32_t number);
    void Finish(bool splitEES);
};

// The calculation of the open backward impact window; null while none is
// open. The run loop takes a new backward impact over through it.
extern CRurovBackwardsDlg* g_pRurovBackwardsDlg;

// The mirrored convention belongs to the English language file.
bool DefaultMirrorImpulseAngles();
