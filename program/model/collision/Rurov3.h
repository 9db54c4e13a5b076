#pragma once
#include "platform/tensa/Units.h"
// A vehicle's RUROV3 record: the stiffness taken from a crash test, the crush
// profile measured on the accident vehicle and the energy worked out from both.
// Lengths in m, masses in kg, test speeds in km/h, other speeds in m/s.
#include <cstdint>

// The crash-test part; the database page copies it as one block.
struct CRurov3Test {
    double vt = 0;           // test speed [km/h]
    double Lt = 0;           // damage width of the test vehicle [m]
    double A = 0;            // [N/m]
    double B = 0;            // [N/m^2]
    double b0 = 0;           // speed that leaves no permanent crush [km/h]
    double b1 = 0;           // slope of speed over average crush [(m/s)/m]
    double C[6] = {};        // test crush, equally spaced across Lt [m]
    double Cavg = 0;         // [m]
    double G = 0;            // A^2 / (2B) [N]
    double mt = 0;           // test mass [kg]
    int32_t pointChoice = 0; // 0: C1, C2; 1: C1..C4; otherwise C1..C6
    int32_t testNo = 0;      // TSTNO of the test the values came from, 0 none
    int32_t makeIndex = 0;   // the database page's make, in memory only

    void Clear() { *this = CRurov3Test(); }
    void Reset()
    {
        Clear();
        b0 = 12.0;
    }
};

struct CRurov3Data {
    static constexpr int kMaxPoints = 12;

    CRurov3Test test;
    double C[kMaxPoints] = {};        // profile crush at measuring point i [m]
    double L[kMaxPoints] = {};        // profile position of measuring point i [m]
    int32_t count = 2;                // profile points in use
    double Ed = 0;                    // deformation energy [J]
    double EBS = 0;                   // energy-based speed [m/s]
    double direction = 0;             // direction of impact [deg], -45..45
    int32_t splitMode = 1;            // 0: k given, 1: separation speed v given
    double k = 0.1;                   // restitution, 0..1
    double v = 4.0 / Tensa::kMsToKmh; // separation speed at the impact point [m/s]
    double EES = 0;                   // [m/s]
    int32_t reserved = 0;             // stored and loaded, never read

    CRurov3Data() { test.b0 = 12.0; }
    void Reset() { *this = CRurov3Data(); }
};

// Cavg, b1, A, B and G of the test from vt, b0, Lt, mt, the point choice and C1..C6.
void CalcRurov3Stiffness(CRurov3Test& test);
// G from A and B alone.
void CalcRurov3G(CRurov3Test& test);

struct Rurov3EnergyResult {
    double Ed = 0;
    double EBS = 0;
    double EES = 0;
    double k = 0;
    double v = 0;
};

// Energy of the profile's first `count` points, corrected for the direction of
// impact [deg], and the speeds for `mass`; `splitMode` 0 takes k as given, 1
// derives k from v. Points are taken in index order, never sorted.
Rurov3EnergyResult CalcRurov3Energy(double A, double B, double G, const double* C, const double* L, int count,
                                    double direction, double mass, int splitMode, double k, double v);

// Stores the energy of the record's own profile and split for `mass`.
void CalcRurov3Energy(CRurov3Data& data, double mass);
