/*
 * Formats coordinates and angles for the status bar. Lengths are scaled and rounded in one helper
 * and angles in another, so the texts share the drawing library's current precisions, and a kind
 * without a text leaves the bar unchanged.
 */
#include "program/windows/planview/ShowCoordinates.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/AppHelpers.h"
#include "zeichna/document/LibSettings.h"

#include <cmath>

namespace {

constexpr wchar_t kPhi = L'\u03C6';

std::wstring Fixed(int precision, double value)
{
    // Digits, sign and point are plain ASCII, so widening each character is enough.
    const std::string text = KZVLib::FormatC("%.*f", precision, value);
    return std::wstring(text.begin(), text.end());
}

std::wstring Length(double metres)
{
    return Fixed(Zeichna::GetLinearPrecision(), metres * g_m2Ft);
}
std::wstring Angle(double degrees)
{
    return Fixed(Zeichna::GetAngularPrecision(), degrees);
}

} // namespace

std::wstring FormatCoordinates(int kind, double x, double y, double dx, double dy, double angleDeg)
{
    switch (kind) {
    case kCoordAngle: return std::wstring(1, kPhi) + L" = " + Angle(angleDeg) + L"\u00B0";
    case kCoordPoint: return L"x = " + Length(x) + L" y = " + Length(y);
    case kCoordPointWay:
        // The direction comes from dx and dy, not from angleDeg: 3 and 4 give 53.13 degrees and,
        // before unit scaling, d = 5.
        return L"x = " + Length(x) + L" y = " + Length(y) + L" dx = " + Length(dx) + L" dy = " + Length(dy) + L" " +
               kPhi + L" = " + Angle(std::atan2(dy, dx) * kRadToDeg) + L"\u00B0 d = " +
               Length(std::sqrt(dx * dx + dy * dy));
    default: return {};
    }
}

void ShowCoordinates(int kind, double x, double y, double dx, double dy, double angleDeg)
{
    const std::wstring text = FormatCoordinates(kind, x, y, dx, dy, angleDeg);
    if (!text.empty()) ShowAppMessage(text, false);
}
