#pragma once
// The labels of the axle-load view: arrows for the static axle loads, the
// empty and total mass at their centres of gravity, the loads and the load
// on the coupling, in the vehicle's own frame.
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class CDC;
class CCar;

namespace Zeichna {
class DrawContext;
}

struct AxleLoadArrow {
    Tensa::Vector3d tail; // the label stands here
    Tensa::Vector3d tip;
    uint32_t color = 0;
    std::wstring text;
};

// A mass as the view writes it: whole kilograms, C locale.
std::wstring AxleLoadText(double kg);

// The arrows of one vehicle of the vehicle list, in the vehicle's frame; a
// towed index outside the list leaves the coupling arrow out.
std::vector<AxleLoadArrow> AxleLoadArrows(const CCar& car);

// The arrows of every listed vehicle, each under its vehicle-to-world
// transform, through the view's context.
void DrawAxleLoadArrows(CDC* device, Zeichna::DrawContext& dc);
