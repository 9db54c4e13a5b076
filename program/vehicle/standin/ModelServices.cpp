/*
 * Keeps one active set of model services, never null: the built-in defaults stand in when none is
 * installed.
 */
#include "program/vehicle/standin/ModelServices.h"

#include "program/vehicle/Car.h"

namespace {
ModelServices g_defaultServices;
ModelServices* g_services = &g_defaultServices;
} // namespace

ModelServices& GetModelServices()
{
    return *g_services;
}

ModelServices* SetModelServices(ModelServices* services)
{
    // The defaults are reported as null, so passing the result back restores the former state.
    ModelServices* previous = g_services == &g_defaultServices ? nullptr : g_services;
    g_services = services ? services : &g_defaultServices;
    return previous;
}

bool ModelServices::GetTargetPos(const CCar& car, int n, CarTargetPos& out) const
{
    // n counts from 1; out stays untouched on false.
    if (n < 1 || n > 10 || !car.m_Targets[n - 1].valid) return false;
    out = car.m_Targets[n - 1];
    return true;
}
