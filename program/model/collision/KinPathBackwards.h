#pragma once
// A vehicle's motion computed backwards from its rest position along the
// polygon through its intermediate positions to its start position, braking
// by friction all the way, and written into its stored history so that it
// plays forwards like a simulated run. The path dialog runs it on its working
// copy of the vehicle's record; nothing here needs a window.
#include "program/model/collision/KinPathBackwardsParams.h"

#include <vector>

// One point of the computed path.
struct CPathBackwardsSimData {
    double posX = 0, posY = 0; // [m]
    double psi = 0;            // yaw [rad]
    double ny = 0;             // course [rad]
    double speed = 0;          // [m/s]
    double mue = 0;
    double brakeFactor = 0; // 0..1
    double way = 0;         // from the rest position [m]
    double decel = 0;       // [m/s²]
    double time = 0;        // from the rest position, backwards in time [s]
};

// Points per straight piece of the path; the piece's far end is the next
// piece's first point.
constexpr int kPathPointsPerPiece = 100;

// Every row's course: the direction of the piece that leaves it towards the
// rest; the rest row's that of the piece arriving there; 0 for rows not in use.
void CalcCourseAngles(CKinPathBackwardsParams& p);

// Every active row's course brought within pi of the next row's towards the
// start, so that the path turns the short way.
void MakeCoursesContinuous(CKinPathBackwardsParams& p);

// The point list of the record: the rest row, then 100 points per piece
// towards the start; the start position itself is not a point.
std::vector<CPathBackwardsSimData> BuildPathPoints(const CKinPathBackwardsParams& p);
// Speed, path and time of every point, from the rest backwards.
void IntegratePathPoints(std::vector<CPathBackwardsSimData>& points);
// The rows' and intervals' results from the integrated points.
void FillPathResults(CKinPathBackwardsParams& p, const std::vector<CPathBackwardsSimData>& points);

// The whole calculation for vehicle car on the working record p: the
// positions taken from the vehicle when p asks for it, the run-out computed,
// written into the vehicle's history and p copied into the vehicle's record.
// False, with the vehicle untouched, when car is no vehicle, has no stored
// initial state or no valid rest target.
bool CalculatePathBackwards(CKinPathBackwardsParams& p, int car);
