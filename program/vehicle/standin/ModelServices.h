#pragma once
// Stand-in for what the vehicle models ask of later subsystems until those
// are built: the collision list (time of the first collision of the run), the
// recorder (moving and turning a recorder vehicle's data), the multibody
// system (its subsystem nearest to a point), and the terrain under a vehicle.
// The defaults do what an empty collision list and an absent recorder do;
// tests install their own.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

class CCar;

class ModelServices {
public:
    virtual ~ModelServices() = default;
    // False while no collision is stored.
    virtual bool FirstCollisionTime(double& /*time*/) const { return false; }
    virtual void TransformRecorderData(CCar& /*car*/, const Tensa::Vector3d& /*shift*/, double /*turn*/) {}
    // False when no multibody subsystem lies near q.
    virtual bool NearestMultibodySubsystem(Tensa::Vector2f /*q*/, double& /*distance*/, int& /*element*/,
                                           int& /*subsystem*/)
    {
        return false;
    }
};

ModelServices& GetModelServices();
// Installs services (null: the defaults); returns the previous ones.
ModelServices* SetModelServices(ModelServices* services);
