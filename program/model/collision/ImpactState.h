#pragma once
// The current impact: one shared set of values that the run loops, the impact
// controllers, the optimiser, automation, the project file and the plan view
// read and write directly. Restitution, contact friction, impact point and
// contact-plane direction live in program/core/ProgramState.h.
#include <cstdint>

#include "program/core/ProgramState.h"

// Vehicle indices of the current pair; -1 none.
extern int32_t g_RurovCar1;
extern int32_t g_RurovCar2;
// Tilt of the contact plane out of the vertical (3D model only) [rad].
extern double g_ContactPlanePsi;

extern double g_PreImpactVel1[3];
extern double g_PreImpactVel2[3];
extern double g_PostImpactVel1[3];
extern double g_PostImpactVel2[3];
// Body frame; the third component is the yaw rate [rad/s].
extern double g_PostImpactAVel1[3];
extern double g_PostImpactAVel2[3];
// Acting on vehicle 1; vehicle 2 receives its negative [N s].
extern double g_ImpactImpulse[3];
// Speeds in the display velocity unit.
extern double g_PreImpactSpeed1;
extern double g_PreImpactSpeed2;
extern double g_PostImpactSpeed1;
extern double g_PostImpactSpeed2;
extern double g_DeltaV1;
extern double g_DeltaV2;
// Energy-equivalent speeds as entered [m/s]; negative: fixed by the user.
extern double g_EESInput1;
extern double g_EESInput2;
extern double g_EES1;
extern double g_EES2;
extern double g_Deformation1;
extern double g_Deformation2;
// Kinetic energy dissipated in the impact [J].
extern double g_DeformationEnergy;

// Collision numbers: the key of the current collision, the highest of the
// run and the one last calculated outside a trial (-1 none).
extern int16_t g_CurRurovNo;
extern int16_t g_LastRurovNo;
extern int16_t g_LastCalcRurovNo;
// The forward impact dialog was open when the project was saved.
extern int16_t g_bRurovFwdDlgOpen;
// A vehicle was moved with the mouse since its post-impact pose was stored.
extern int32_t g_bCarMoved;

// The pose of a vehicle a short time after the impact, drawn as a second
// outline while an impact window is open.
struct PostImpactState {
    double x = 0, y = 0, z = 0;
    double roll = 0, pitch = 0, yaw = 0;
    double vx = 0, vy = 0, vz = 0;
    double steer[40] = {};
    int32_t valid = 0;
    double time = 0;
};

// The reset values of a new or opened project.
void ResetImpactState();
