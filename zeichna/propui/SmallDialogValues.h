#pragma once
// The values the options and group-number dialogs exchange, without windows.
#include <cstdint>
#include <optional>
#include <string>

namespace Zeichna {

// The options dialog's lengths, in display units.
constexpr double kOptionLengthMin = 0.0001;
constexpr double kOptionLengthMax = 1000.0;

// What the edit shows for a stored length: metres times the factor, a stored
// value that is not a number or lies outside the bounds shown as the nearest bound.
double OptionLengthShown(double metres, double lengthFactor);
// The metres a confirmed display value stands for; none outside the bounds.
std::optional<double> OptionLengthStored(double shown, double lengthFactor);

// A group number typed into the dialog: an unsigned 32-bit integer, passed on
// in its low 16 bits; none for anything else.
std::optional<uint16_t> ParseGroupNumber(const std::wstring& text);

// The progress bar's position for a fraction done, cut to an integer.
int ProgressPosition(float fraction);

} // namespace Zeichna
