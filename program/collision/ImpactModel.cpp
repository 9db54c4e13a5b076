/*
 * Holds the state of the Rurov tool, a flag and a dialog pointer, and answers the impact queries
 * with fixed results.
 */
#include "program/collision/ImpactModel.h"

int32_t g_bRurovToolActive = 0;
RurovDialogView* g_hwndRurovFwdDlg = nullptr;

bool IsRurovToolActive() { return g_bRurovToolActive != 0; }

void CalcRelVelAtImpactPoint(int, int, Tensa::Vector3d& out) { out = Tensa::Vector3d(0, 0, 0); }

// Writes through both speed pointers unconditionally, so neither may be null.
double CalcImpactPointVel(double* speed1, double* speed2, Tensa::Vector3d*, int, Tensa::Vector3d*, Tensa::Vector3d*)
{
    *speed1 = *speed2 = 0;
    return 0;
}

int SnapImpactPointToOverlap(Tensa::Vector2f*, int, int) { return 0; }

double CalcDeformationDepth(int, const Tensa::Vector2d&, const Tensa::Vector2d&) { return 0; }

// Leaves the four outputs untouched, so they keep whatever the caller put there.
void SplitEESByDeformation(double, double, double, double, double, double*, double*, double*, double*) {}

void SetCarSpeed(int, double) {}

// Reports no pair by a count of 0 and sets both indices to -1, which is no valid array index.
int GetDefaultRurovPair(int& car1, int& car2)
{
    car1 = car2 = -1;
    return 0;
}

void FillRurovCarCombos(RurovDialogView*) {}

void ClearAllPostImpactStates() {}

void SetCarPostImpactState(int, double, double, double, double, double, double, double, double, double,
                           const double[40], double)
{
}
