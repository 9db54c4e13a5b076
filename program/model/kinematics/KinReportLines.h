#pragma once
// Pieces of the kinematics reports: numbers in the C locale, unit words
// replaced by the display units.
#include <initializer_list>
#include <string>

namespace KinReport {

// The format filled with the values, each in the C locale.
std::wstring Line(const wchar_t* format, std::initializer_list<double> values);
// "km/h" in the line replaced by the display unit of speed.
std::wstring WithSpeedUnit(std::wstring line);
// "m" in the display unit of length.
std::wstring LengthUnitWord();

} // namespace KinReport
