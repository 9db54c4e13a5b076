#pragma once
// The working copies of the tyre sheet: every vehicle's tyre sizes, maximum
// slip angles and TMEasy characteristics, taken when the sheet opens and
// written back at OK, so that Cancel leaves the vehicles as they were.
#include "platform/tensa/Vector2.h"
#include "program/model/vehicle/TMEasyTyreModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTyreSheetAxles = 5; // axles the sheet edits, from the front

// The dimension page's copy of one vehicle; axles beyond the fifth are kept
// as they are.
struct TyreDimensions {
    double radius[kMaxAxles] = {};  // [m]
    double width[kMaxAxles] = {};   // [mm], from the left wheel
    int32_t model = 0;              // 0 the slip-angle limit, 1 TMEasy
    int32_t dual[kMaxAxles] = {};   // dual tyres, from the left wheel
    double spacing[kMaxAxles] = {}; // between the two tyres of a dual wheel [m]
    int listSel[kMaxAxles] = {};    // the size shown in the axle's list
};
TyreDimensions LoadTyreDimensions(const CCar& car);
// Width, dual flag and spacing go to both wheels of each edited axle.
void StoreTyreDimensions(CCar& car, const TyreDimensions& d);

// Maximum slip angles [deg]: entry a for the left, 20 + a for the right wheel of axle a.
using SlipAngles = std::array<double, 2 * kMaxAxles>;
SlipAngles LoadSlipAngles(const CCar& car);
void StoreSlipAngles(CCar& car, const SlipAngles& angles);
constexpr double kMinSlipAngle = 0.1, kMaxSlipAngle = 50;

// The TMEasy page's copy of one vehicle.
struct TMEasyCopy {
    TMEasyParams params;
    int32_t equalWheels = 1; // every wheel gets the values edited on one
};
TMEasyCopy LoadTMEasy(const CCar& car);
void StoreTMEasy(CCar& car, const TMEasyCopy& copy);

// The five values of one slip direction and the wheel's inertia. Direction 1
// is the first set (lateral), direction 0 the second (longitudinal).
struct TMEasyWheelValues {
    double fmax = 0, fslide = 0, df0 = 0, smax = 0, sslide = 0;
    double inertia = 0; // [kg·m²]
};
TMEasyWheelValues GetTMEasyValues(const TMEasyParams& p, int wheel, int direction);
void SetTMEasyValues(TMEasyParams& p, int wheel, int direction, const TMEasyWheelValues& v);
// With the vehicle's flag set, the wheel's values of that direction and its
// inertia go to every wheel; the other direction stays.
void CopyToAllWheels(TMEasyCopy& copy, int wheel, int direction);

// The force coefficient over slip 0, 0.01 ... 0.5 at load 1 and friction 1,
// from the given values rather than the vehicle's own.
std::vector<Tensa::Vector2d> TMEasyCurvePoints(const CCar& car, const TMEasyParams& p, int wheel, int direction);

// The wheel list's name of wheel i: the language file's for the first ten,
// axle number and side for the others.
std::wstring TMEasyWheelName(int wheel);

// Wheel diameter [mm] from the tyre width [mm], the aspect ratio [%] and the rim [inch].
double WheelDiameterMm(double width, double aspect, double rim);

namespace Zeichna {
class DrawContext;
}
struct RECT;
// The curve over slip 0 .. 0.5 and force 0 .. 1.25 in the client, white with
// a light dotted grid, the curve in the vehicle's colour.
void DrawTMEasyCurve(Zeichna::DrawContext& dc, const RECT& client, const std::vector<Tensa::Vector2d>& points,
                     uint32_t color);
