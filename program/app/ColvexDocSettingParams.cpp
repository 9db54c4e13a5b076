#include "program/app/ColvexDoc.h"

// Placeholder bodies until the accessors are written.
double CColvexDoc::GetParameterDouble(int16_t, int16_t) { return 0.0; }
void CColvexDoc::SetParameterDouble(int16_t, int16_t, double) {}
double CColvexDoc::GetParameterDouble_2(int16_t, int16_t, int16_t) { return 0.0; }
void CColvexDoc::SetParameterDouble_2(int16_t, int16_t, int16_t, double) {}
double CColvexDoc::GetImpactParameter(int16_t, int16_t) { return 0.0; }
double CColvexDoc::GetSlopePolyParam(SlopePolygon*, int16_t) { return 0.0; }
void CColvexDoc::SetSlopePolyParam(SlopePolygon*, int16_t, double) {}
bool CColvexDoc::GetSettingParam(int, int, double&) { return false; }
bool CColvexDoc::SetSettingParam(int, int, double) { return false; }
