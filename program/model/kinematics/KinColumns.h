#pragma once
// The two columns of the kinematics bar without the window: the values each
// column shows, their load from and store into the vehicle's kinematics
// record, and the analyses run on them. The bar exchanges these with its
// controls.
#include "program/model/kinematics/AccStopAnalysis.h"
#include "program/model/kinematics/CollisionMomentum.h"
#include "program/model/kinematics/PreImpactReport.h"

#include <string>

class CCar;

enum KinAnalysisType : int {
    kKinPureAcceleration = 0,
    kKinAccelerationStopping = 1,
    kKinPreImpact = 2,
    kKinNoAnalysis = 3,
};

struct KinColumn {
    int vehicle = -1;   // index into g_Cars, −1 for none
    int type = -1;      // KinAnalysisType; −1 before the bar is set up
    PreImpactInput pre; // a kept negative
    double preSr = 0, preSs = 0;
    double v0p = 0; // the vehicle's permitted speed [m/s]
    AccStopInput acc;
    double ta = 0, tb = 0, sa = 0, sb = 0; // results the acceleration panel shows
    // Collision values of the column's vehicle.
    double collV = 0, collVp = 0; // before and after the impact [m/s]
    double collA = 0, collS = 0;  // run-out deceleration [m/s²] and distance [m]
    double collEes = 0;           // [m/s]
    bool collEesGiven = false;
};

struct KinBarValues {
    KinColumn col[2];
    bool takeFromPlanView = false;
    bool updateRunIn = false;
};

// The vehicle's analysis into the column: collision values, type, both
// panels and the permitted speed; takeFromPlanView receives the record's flag.
void LoadKinColumn(KinColumn& col, const CCar& car, bool& takeFromPlanView);
// What a column keeps of the vehicle it leaves: its collision values and type.
void StoreKinColumnCollision(const KinColumn& col, CCar& car, bool takeFromPlanView);

// The pre-impact analysis of the column's vehicle, stored in its record; the
// solved values come back into the column when it produced a result.
PreImpactAnalysis RunKinPreImpact(KinColumn& col, bool germanLabels);
// The acceleration analysis of the column's vehicle, stored in its record;
// the solved values come back into the column.
AccStopAnalysis RunKinAccStop(KinColumn& col, bool germanLabels);

// The collision of the two columns' vehicles at g_ImpactPoint, stored in
// both records; its speeds, EES and distances come back into the columns.
// Nothing when either column has no vehicle; text receives the report.
CollisionAnalysis RunKinCollision(KinBarValues& bar, std::wstring* text = nullptr);

// The column reports after TakeKinCollisionSpeeds; empty where none ran.
struct KinColumnTexts {
    std::wstring text[2];
    bool ran[2] = {};
};
// The impact speeds become the given final speeds of the columns (0 to
// 500 m/s), and each column's analysis runs again.
KinColumnTexts TakeKinCollisionSpeeds(KinBarValues& bar, bool germanLabels);
