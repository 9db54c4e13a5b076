/*
 * Gives the shared values of the current impact their storage and start values; no pair is chosen
 * and no collision number is calculated yet.
 */
#include "program/model/collision/ImpactState.h"

int32_t g_RurovCar1 = -1;
int32_t g_RurovCar2 = -1;
double g_ContactPlanePsi = 0;

double g_PreImpactVel1[3] = {};
double g_PreImpactVel2[3] = {};
double g_PostImpactVel1[3] = {};
double g_PostImpactVel2[3] = {};
double g_PostImpactAVel1[3] = {};
double g_PostImpactAVel2[3] = {};
double g_ImpactImpulse[3] = {};
double g_PreImpactSpeed1 = 0;
double g_PreImpactSpeed2 = 0;
double g_PostImpactSpeed1 = 0;
double g_PostImpactSpeed2 = 0;
double g_DeltaV1 = 0;
double g_DeltaV2 = 0;
double g_EESInput1 = 0;
double g_EESInput2 = 0;
double g_EES1 = 0;
double g_EES2 = 0;
double g_Deformation1 = 0;
double g_Deformation2 = 0;
double g_DeformationEnergy = 0;

int16_t g_CurRurovNo = 0;
int16_t g_LastRurovNo = 0;
int16_t g_LastCalcRurovNo = -1;
int32_t g_bCarMoved = 0;
int16_t g_bRurovFwdDlgOpen = 0;

// Resets the inputs and the collision numbers; the velocities, impulse, deformations and energy of
// the last calculation, and g_bCarMoved, keep their values.
void ResetImpactState()
{
    g_RurovCar1 = g_RurovCar2 = -1;
    g_EESInput1 = g_EESInput2 = 0;
    g_CoeffRest = 0.1;
    g_CoeffFriction = 0.6;
    // The impulse models use only its angle: (100, 0) gives 0, so the contact normal points along
    // +y.
    g_ContactPlaneDir = Tensa::Vector2d(100, 0);
    g_ContactPlanePsi = 0;
    g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
    g_CurRurovNo = 0;
    g_LastRurovNo = 0;
    g_LastCalcRurovNo = -1;
    g_bRurovFwdDlgOpen = 0;
}
