#pragma once
// Stand-in for the vehicle outline shapes and default body drawings of the
// plan and 3D views: the default shape and the body rebuild are only counted,
// a shape read from a file is taken as it is.
#include "program/vehicle/Car.h"

struct VehicleShapeStandin {
    static inline int defaultShapes = 0;
    static inline int normalBodies = 0;
};

// The default outline shape of the vehicle's type.
inline void InitVehicleShape_(CCar& car, bool /*fromFile*/)
{
    (void)car;
    ++VehicleShapeStandin::defaultShapes;
}

inline void SetVehicleShape(CCar& car, const VehShapeParams& shape)
{
    car.m_Shape = shape;
}

// Rebuilds the vehicle's default body drawing.
inline void CreateNormalCar(CCar& car)
{
    (void)car;
    ++VehicleShapeStandin::normalBodies;
}
