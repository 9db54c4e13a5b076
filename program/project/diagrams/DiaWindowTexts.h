#pragma once
// Names, unit texts and display factors of the diagram curves, after the
// user's units and language.
#include <cstdint>
#include <string>

class CCar;

std::wstring Format(const wchar_t* format, ...);
// Mask 0x1 of the MABA mode: displacement curves and coupling moments.
bool MabaOn();
// Angular velocity and acceleration in the user's units.
double RadToDisplay();
double AccelToDisplay();
std::wstring AngVelUnit(std::wstring text);
std::wstring AccelUnit(std::wstring text);
std::wstring AccelUnitBr(std::wstring text);
std::wstring VelUnit(std::wstring text);
std::wstring WayUnit(std::wstring text);
// "kN", or "klb" in the imperial length units.
std::wstring ForceUnit();
// The unit text of angles in degrees for the loaded language.
std::wstring DegreeText();
// Into [-180, 180).
double WrapDegrees(double a);
// Legend name of wheel j of vehicle v.
std::wstring WheelName(int v, int j);
bool IsDiaPerWheelType(int32_t type);
// Wheels with stored state.
int WheelCount(const CCar& car);
