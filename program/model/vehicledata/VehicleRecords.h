#pragma once
// The edit buffers of the vehicle property sheet: one record per vehicle and
// page. Each record starts with its pending-change mark (0 after loading, 1
// once the user changed something of that vehicle on that page); a page
// writes back only the records that carry it.
#include "program/model/vehicle/Car.h"

#include <cstdint>
#include <string>

// The sheet's pages in the order they are added; the order is also the bit
// number in the modified-page mask.
enum VehiclePage : int {
    kPageGeometry = 0,
    kPageSuspension = 1,
    kPageLoad = 2,
    kPageBForceDist = 3,
    kPageTrailer = 4,
    kPageVehShape = 5,
    kPageImpact = 6,
    kPageStabCtrl = 7,
    kVehiclePageCount = 8,
};

// Type codes the pages test.
enum VehicleType : int {
    kTypeCar = 0,
    kTypeTruck = 1,
    kTypeSteeredTrailer = 6,
    kTypeOccupant = 8,
};
// Unsteered trailer, semitrailer and load trailer: may have one axle.
bool IsSingleAxleTrailerType(int type);
// 5, 6, 7 and 10.
bool IsTrailerType(int type);

struct GeometryRecord {
    uint8_t mark = 0;
    int32_t type = 0;
    int32_t axles = 2;
    int32_t abs = 0;
    std::wstring name;
    std::wstring driver;
    double wheelbase[4] = {};                 // 1-2, 2-3, 3-4, 4-5 [m]
    double track[5] = {};                     // [m]
    double width = 0, height = 0, length = 0; // [m]
    double mass = 0;                          // empty mass (cars) or total mass [kg]
    double absTime = 0;                       // [s]
    double cogHeight = 0;                     // [m]; 0 or less: a planar vehicle
    double cogDistance = 0;                   // behind the first axle [m]
    double inertia[3] = {};                   // roll, pitch, yaw [kg·m²]
    double frontOverhang = 0;                 // [m]
    double steeringRatio = 0;
    int32_t towedTrailer = -1;
};

// How the vehicle is towed: the vehicle's coupling block, carried whole.
struct CouplingRecord {
    uint8_t mark = 0;
    int32_t towing = -1;
    int32_t decoupled = 0;  // not shown; kept as it is
    double drawbar = 0;     // [m]
    double hitchHeight = 0; // [m]
    double reserved = 0;
    double hitchOverhang = 0; // [m]
    CarCopiedData::HitchLimit stiffness[3];
    double maxForce = 0;       // [N]
    double lateralTowing = 0;  // [m]
    double lateralTrailer = 0; // [m]
};

struct SuspensionRecord {
    uint8_t mark = 0;
    int32_t cls = -1;                  // 0 hard, 1 medium, 2 soft, -1 none
    double springLeft[kMaxAxles] = {}; // [N/m]
    double springRight[kMaxAxles] = {};
    double dampLeft[kMaxAxles] = {}; // [N·s/m]
    double dampRight[kMaxAxles] = {};
    double travel = 0;           // [m]
    double roll[kMaxAxles] = {}; // [N/m]
    int32_t stabiliser = 0;
};

struct LoadRecord {
    uint8_t mark = 0;
    double front = 0, rear = 0, roof = 0, boot = 0; // [kg]
};

struct BrakeDistRecord {
    uint8_t mark = 0;
    double phi = 0; // slope below the knee
    double m = 0;   // slope above the knee
    double z1 = 0;  // the knee's braking ratio
};

struct ShapeRecord {
    uint8_t mark = 0;
    VehShapeParams shape;
};

struct ImpactRecord {
    uint8_t mark = 0;
    // Contact plane, k-factor, contact friction, inclination, impact-point height.
    int32_t fixed[5] = {};
    double values[5] = {}; // [rad], -, -, [rad], [m]
    int32_t cls = 0;       // chassis: 0 hard, 1 medium, 2 soft
    double deflection = 0; // [m]
    double restitution = 0;
    double friction = 0;
    double stiffness = 0; // [N/m]
};

// The stability control's whole block, working state included.
struct StabCtrlBlock {
    int32_t on = 0;
    double threshold = 0; // yaw-rate dead band [rad/s]
    double cycle = 0;     // [s]
    double level[kMaxWheels] = {};
    double lastTime = 0;
    double gain = 0;        // intervention factor
    double latAccPerMu = 0; // [m/s²]
};

struct StabCtrlRecord {
    uint8_t mark = 0;
    StabCtrlBlock block;
};
