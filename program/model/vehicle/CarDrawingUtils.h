#pragma once
// Small operations on vehicle drawings that the plan view, the project file
// and the program reset share: colouring a body drawing by part, a rectangle
// appended to a drawing, centring an imported drawing, clearing every drawing
// for a new project and rebuilding every vehicle's generated body.
#include "program/core/AppHelpers.h"

#include <cstdint>

namespace Zeichna {
class CDxfDraw;
}

// The part colours of body drawings (3DCOLORS), RGB with red in the low byte;
// the profile's defaults until the application reads the section.
extern Colors3D g_CarPartColors;

// The body colour that also makes the body transparent (red 0, green 255, blue 255).
constexpr uint32_t kTransparentBodyColor = 0xFFFF00;

// Every entity gets its line and fill colour by its group number (the part
// colours, else `color`) and its filled state from `filled`; windows become
// transparent, the body only under kTransparentBodyColor.
void SetCarDrawingColors(Zeichna::CDxfDraw& drawing, uint32_t color, int filled);

// A closed rectangle from (x - left, y - down) to (x + right, y + up), as one
// new polyline of colour 0, group 0 on the default layer.
void AddRectangleToDrawing(Zeichna::CDxfDraw& drawing, float x, float y, float right, float down, float left, float up);

// Shifts the drawing so that its enclosing rectangle is centred on the
// origin; an empty drawing stays as it is.
void CenterDxfDrawing(Zeichna::CDxfDraw& drawing);

// For a new or opened project: the scene drawing emptied (state code 1) and
// both body drawings of vehicle slots 0 to 31 emptied (state code 0); the
// exchange slot keeps its drawings.
void ClearAllDrawings();

// Rebuilds the generated body drawings of every vehicle in use.
void UpdateAllNormalCars();
// The same at a reset of the simulation, keeping the drawings that are still
// exactly as their last making left them (CCar::RenewNormalCar).
void RenewAllNormalCars();

// Automation's colour command: the 3D part colours read again from the
// profile, the generated bodies rebuilt and every vehicle's 3D body, its
// drawings that change with time and its model recoloured.
void RecolourVehicles3D();
