#pragma once
// The records of the model-level operations on a multibody system: one
// person's body data, the properties of a subsystem and a body's saved
// initial state.
#include "platform/tensa/Vector3.h"

#include <cstdint>

// The kind of a model, told by the block of 10000 its System number lies in.
enum CMBModelKind : int32_t { kModelOther = 0, kModelOccupant = 1, kModelRider = 2, kModelPedestrian = 3 };

// The body segments of a human model; left and right limbs share one.
enum MBSegment : int {
    kSegHead,
    kSegNeck,
    kSegTorso,
    kSegHip,
    kSegFemur,
    kSegKnee,
    kSegLowerLeg,
    kSegUpperArm,
    kSegLowerArm,
    kSegFoot,
    kSegCount
};

// One person's body data: age, height and weight from the user, the masses
// and semi-axes of every segment completed from them.
struct MBPedestrianData {
    uint32_t m_nAge = 30;            // whole years
    double m_dHeight = 1750;         // [mm]
    double m_dWeight = 75;           // [kg]
    double m_Masses[kSegCount] = {}; // [kg]
    double m_SemiB[kSegCount] = {};  // along the segment's y [m]
    double m_SemiA[kSegCount] = {};  // along x [m]
    double m_SemiC[kSegCount] = {};  // along z [m]
};

// The properties of one subsystem, or of all bodies.
struct CMBSystemProps {
    double m_dWidth = 0;  // box extent along y of the heading frame [m]
    double m_dLength = 0; // along x [m]
    double m_dHeight = 0; // along z, or the anatomical height of a human model [m]
    double m_dMass = 0;   // [kg]
    double m_dKFactor = 0;
    double m_dFrictionGround = 0;
    double m_dFrictionCars = 0;
    int32_t m_nDrawingContact = 0;
    int32_t m_nOccupant = 0;
    int32_t m_nEllipsoidContact = 0;
    int32_t m_nTwoSidedContact = 0;
    int32_t m_nAge = 18;
    Tensa::Vector3d m_InitPhi; // [rad]
    Tensa::Vector3d m_InitPos; // [m]
    Tensa::Vector3d m_BoxMin;  // heading frame of the first body [m]
    Tensa::Vector3d m_BoxMax;
    int32_t m_nUseODE = 0;
};

// One body's initial state as the occupant calculation saves it.
struct MBInitialState {
    Tensa::Vector3d m_Pos;   // [m]
    Tensa::Vector3d m_Phi;   // ZYX angles [rad]
    Tensa::Vector3d m_Vel;   // world [m/s]
    Tensa::Vector3d m_Omega; // body axes [rad/s]
};
