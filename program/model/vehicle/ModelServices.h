#pragma once
// What the vehicle models ask of subsystems above them: the recorder (moving
// and turning a recorder vehicle's data) and the multibody system (its
// subsystem nearest to a point). The application installs its services;
// the defaults do what an absent recorder and an empty multibody system do.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

class CCar;

class ModelServices {
public:
    virtual ~ModelServices() = default;
    virtual void TransformRecorderData(CCar& /*car*/, const Tensa::Vector3d& /*shift*/, double /*turn*/) {}
    // False when no multibody subsystem lies near q; element is 1 when q is
    // near the subsystem's centre (a move), 0 otherwise (a turn).
    virtual bool NearestMultibodySubsystem(Tensa::Vector2f /*q*/, double& /*distance*/, int& /*element*/,
                                           int& /*subsystem*/)
    {
        return false;
    }
};

ModelServices& GetModelServices();
// Installs services (null: the defaults); returns the previous ones.
ModelServices* SetModelServices(ModelServices* services);
