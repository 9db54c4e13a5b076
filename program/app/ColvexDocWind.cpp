/*
 * Hands wind force entries to the vehicle at the given table index; an index that IsCarIndex
 * refuses is dropped without any report.
 */
#include "program/app/ColvexDoc.h"

#include "program/model/vehicle/Car.h"

void CColvexDoc::ResetWindForceDef(int16_t car)
{
    if (!IsCarIndex(car)) return;
    g_Cars[car].ResetWindForceDef();
}

void CColvexDoc::AddWindForceDef(int16_t car, double time, double fx, double fy, double fz, double x, double y,
                                 double z)
{
    if (!IsCarIndex(car)) return;
    g_Cars[car].AddWindForceDef({time, fx, fy, fz, x, y, z});
}
