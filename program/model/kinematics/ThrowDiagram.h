#pragma once
// The throw-distance diagram: throw distance against speed with the three
// curves of the tolerance band, the marked collision speed and the range of
// the collision speed calculated from the braking distance.
#include "program/model/kinematics/ThrowDistance.h"
#include "zeichna/render/DrawContext.h"
#include "platform/tensa/Units.h"

#include <string>
#include <vector>

// The world the diagram shows: 50 m or 150 ft wide, 100 km/h or 60 mph high.
struct ThrowDiagramWorld {
    double xMax = 50;                    // m
    double yMax = 100 / Tensa::kMsToKmh; // m/s
};
// Follows the display units: the metres-to-length and m/s-to-speed factors.
ThrowDiagramWorld ThrowWorld(double lengthFactor, double speedFactor);

// The six x labels (left to right) and the five y labels (bottom to top),
// "km/h" in the y labels replaced by speedUnit.
std::vector<std::wstring> ThrowAxisLabelsX(const ThrowDiagramWorld& world, double lengthFactor);
std::vector<std::wstring> ThrowAxisLabelsY(const ThrowDiagramWorld& world, double speedFactor,
                                           const std::wstring& speedUnit);

// Draws into area (device pixels) on a context whose drawing has begun.
void DrawThrowDiagram(Zeichna::DrawContext& dc, const RECT& area, const ThrowDiagramWorld& world,
                      const ThrowPage& page);
