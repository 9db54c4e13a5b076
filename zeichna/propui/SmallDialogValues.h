#pragma once
// The lengths the options dialog shows, without windows.

namespace Zeichna {

// The options dialog's lengths, in display units.
constexpr double kOptionLengthMin = 0.0001;
constexpr double kOptionLengthMax = 1000.0;

// What the edit shows for a stored length: metres times the factor, a stored
// value that is not a number or lies outside the bounds shown as the nearest bound.
double OptionLengthShown(double metres, double lengthFactor);

} // namespace Zeichna
