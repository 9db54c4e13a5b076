/*
 * Keeps one pointer to the services in use, which is never null because the defaults stand in.
 */
#include "program/model/vehicle/ModelServices.h"

#include "program/model/vehicle/Car.h"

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
    // Null stands for the defaults, so handing the returned value back later restores the earlier
    // state. Nothing is deleted here; the caller keeps ownership.
    ModelServices* previous = g_services == &g_defaultServices ? nullptr : g_services;
    g_services = services ? services : &g_defaultServices;
    return previous;
}
