/*
 * Folds the difference of the two normalized angles to the short way round and adds it to b as
 * given, so the result stays on b's own turn.
 */
#include "program/model/vehicle/NormalizeArcNear.h"

#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <numbers>

double NormalizeArcNear(double a, double b)
{
    constexpr double pi = std::numbers::pi;
    double d = dNormalizeArc(a, 0) - dNormalizeArc(b, 0);
    // In degrees, a difference of 340 leaves a rest of 20 and becomes -20.
    if (std::fabs(d) > pi) {
        const double rest = std::fabs(2.0 * pi - std::fabs(d));
        d = d > 0 ? -rest : rest;
    }
    return b + d;
}
