#include "program/app/ColvexDoc.h"

// Placeholder bodies until the vehicle numbers are written.
bool CColvexDoc::GetVehicleParam(int, int, double&) { return false; }
bool CColvexDoc::SetVehicleParam(int, int, double) { return false; }
void CColvexDoc::SetUserVelDir(CCar&, double) {}
